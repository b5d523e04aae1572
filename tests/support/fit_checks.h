#pragma once
// What the program measures its windows against: the font it ships with, which main() makes
// the application font, and the screens people use most, 4:3 and 16:9.

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QRect>
#include <QStyle>
#include <QTableWidget>
#include <QWidget>
#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include "files/text_file.h"
#include "model/processor_table.h"
#include "shell/screen_scale.h"
#include "support/text_room.h"

namespace quellsim::test {

// Makes the shipped font the application font for the guard's life, as main() does.
class ShippedFont {
  public:
    ShippedFont() : previous_(QApplication::font()) {
        QFont font("Liberation Sans");
        font.setStyleHint(QFont::SansSerif);
        QApplication::setFont(font);
    }
    ~ShippedFont() { QApplication::setFont(previous_); }
    ShippedFont(const ShippedFont&) = delete;
    ShippedFont& operator=(const ShippedFont&) = delete;

  private:
    QFont previous_;
};

inline const std::array<ScreenArea, 3> kCommonScreens = {ScreenArea{1024, 768, 1024, 768, 96},
                                                         ScreenArea{1366, 768, 1366, 768, 96},
                                                         ScreenArea{1920, 1080, 1920, 1080, 96}};

inline std::string screenName(const ScreenArea& area) {
    return std::to_string(static_cast<int>(area.width)) + "x" + std::to_string(static_cast<int>(area.height));
}

// Two controls' places overlap, both taken in the window's coordinates.
inline bool overlap(const QWidget* a, const QWidget* b) {
    const QWidget* window = a->window();
    const QRect ra(a->mapTo(window, QPoint(0, 0)), a->size());
    const QRect rb(b->mapTo(window, QPoint(0, 0)), b->size());
    return ra.intersects(rb);
}

// Every heading and cell of a table shows whole in its column: its text and the margins the
// style keeps each side of it.
inline ::testing::AssertionResult columnsShowTheirTexts(const QTableWidget* grid) {
    const int cellMargins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const int headerMargins = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid);
    // A heading over a selected cell is drawn bold.
    QFont headingFont = grid->horizontalHeader()->font();
    headingFont.setBold(true);
    const QFontMetrics headingMetrics(headingFont);
    int columns = 0;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const int width = grid->columnWidth(c);
        columns += width;
        const QString heading =
            grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : QString();
        if (headingMetrics.horizontalAdvance(heading) + headerMargins > width)
            return ::testing::AssertionFailure()
                   << grid->objectName().toStdString() << ": heading \"" << heading.toStdString()
                   << "\" does not fit its column of " << width << " px";
        for (int r = 0; r < grid->rowCount(); ++r) {
            const QTableWidgetItem* item = grid->item(r, c);
            if (item && grid->fontMetrics().horizontalAdvance(item->text()) + cellMargins > width)
                return ::testing::AssertionFailure()
                       << grid->objectName().toStdString() << ": \"" << item->text().toStdString()
                       << "\" needs " << grid->fontMetrics().horizontalAdvance(item->text()) + cellMargins
                       << " px, its column has " << width;
        }
    }
    if (columns > grid->viewport()->width())
        return ::testing::AssertionFailure() << grid->objectName().toStdString() << ": its columns need "
                                             << columns << " px, it shows " << grid->viewport()->width();
    return ::testing::AssertionSuccess();
}

// An editable combo box shows whole each value of its list, and a count also with the blank of its
// sign before it (" 1"), as the program writes a count it corrects.
inline ::testing::AssertionResult showsEveryValueWhole(const QComboBox* box) {
    for (int row = 0; row < box->count(); ++row) {
        const QString item = box->itemText(row);
        QStringList values{item};
        bool count = false;
        item.toInt(&count);
        if (count)
            values << " " + item;
        for (const QString& value : values)
            if (::testing::AssertionResult fit = fits(box->lineEdit(), value); !fit)
                return fit << " (" << box->objectName().toStdString() << ", " << box->width() << " px wide)";
    }
    return ::testing::AssertionSuccess();
}

// The processor name of the shipped table that is widest in `metrics`.
inline QString widestShippedProcessorName(const QFontMetrics& metrics) {
    ProcessorTable table;
    const FileLines file =
        readFileLines(std::filesystem::path(QUELLSIM_SOURCE_DATA) / "CPUMIPSZ.DAT", kMaxProcessorRows);
    loadProcessorTable(file.lines, table);
    QString widest;
    for (int i = 1; i <= table.all.rowCount(); ++i) {
        const QString name = QString::fromStdString(table.all.row(i).description.trimmed());
        if (metrics.horizontalAdvance(name) > metrics.horizontalAdvance(widest))
            widest = name;
    }
    return widest;
}

} // namespace quellsim::test

namespace quellsim {
// Parameterised tests name a screen by its size.
inline void PrintTo(const ScreenArea& area, std::ostream* out) {
    *out << test::screenName(area);
}
} // namespace quellsim
