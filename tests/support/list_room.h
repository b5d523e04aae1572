#pragma once
// Whether a person reads every line of an item list whole: the list does not scroll sideways, and
// each line with the margins the items keep lies within the list's visible width.

#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <gtest/gtest.h>

namespace quellsim::test {

inline ::testing::AssertionResult namesShowWhole(const QListWidget* list) {
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    if (list->horizontalScrollBar()->maximum() > 0)
        return ::testing::AssertionFailure() << list->objectName().toStdString() << " scrolls sideways by "
                                             << list->horizontalScrollBar()->maximum() << " px";
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        const QRect place = list->visualItemRect(item);
        const int needed = list->fontMetrics().horizontalAdvance(item->text()) + margins;
        if (place.left() < 0 || place.left() + needed > list->viewport()->width())
            return ::testing::AssertionFailure()
                   << list->objectName().toStdString() << ": \"" << item->text().toStdString() << "\" needs "
                   << needed << " px, the list shows " << list->viewport()->width() - place.left();
    }
    return ::testing::AssertionSuccess();
}

} // namespace quellsim::test
