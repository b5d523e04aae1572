#pragma once
// Checks of one LPAR row as the screens that page through LPARs build it: its fields in Tab order
// along one grid row, and every edit of the row marking the model changed.

#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/lpar_row.h"

namespace quellsim::test {

// The row's fields (MIPS when the row has one) stand in columns 0, 1, ... of `gridRow` and come
// in that order in the window's Tab chain.
inline void expectLparRowInOrder(const LparRowFields& row, QWidget* window, QGridLayout* grid, int gridRow) {
    std::vector<QWidget*> fields{row.LPNUM, row.lpnm, row.LCPUNUM, row.lpwt};
    if (row.LPMIPS)
        fields.push_back(row.LPMIPS);
    fields.push_back(row.capping);
    std::vector<QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
        chain.push_back(w);
    int column = 0;
    long lastPlace = -1;
    for (QWidget* w : fields) {
        SCOPED_TRACE(w->objectName().toStdString());
        int r = -1, c = -1, rowSpan = 0, colSpan = 0;
        const int index = grid->indexOf(w);
        ASSERT_GE(index, 0);
        grid->getItemPosition(index, &r, &c, &rowSpan, &colSpan);
        EXPECT_EQ(r, gridRow);
        EXPECT_EQ(c, column++);
        const long place = std::find(chain.begin(), chain.end(), w) - chain.begin();
        EXPECT_GT(place, lastPlace);
        lastPlace = place;
    }
}

// Typing into any of the row's boxes, and choosing Yes on capping, marks the model changed; No
// does not.
inline void expectLparRowEditsMarkChanged(const LparRowFields& row, AppContext& app) {
    for (QLineEdit* box : {row.lpnm, row.LCPUNUM, row.lpwt, row.LPMIPS}) {
        if (!box)
            continue;
        SCOPED_TRACE(box->objectName().toStdString());
        app.model.changed = 0;
        box->setText(box->text() + "7");
        EXPECT_EQ(app.model.changed, 1);
    }
    app.model.changed = 0;
    row.capping->no()->click();
    EXPECT_EQ(app.model.changed, 0);
    row.capping->yes()->click();
    EXPECT_EQ(app.model.changed, 1);
}

} // namespace quellsim::test
