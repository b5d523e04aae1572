#pragma once
// A window of the controls Space acts on, each counting what it does: a check box, an option button
// of a pair (the other one chosen), a push button, a tool button and a grid whose rows Space picks as
// it comes up, as the processor grids do.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <initializer_list>
#include <vector>

#include "shell/field_conventions.h"

namespace quellsim::test {

struct SpaceControls {
    QWidget window;
    QCheckBox* box = nullptr;
    QRadioButton* option = nullptr;
    QRadioButton* otherOption = nullptr;
    QPushButton* button = nullptr;
    QToolButton* tool = nullptr;
    QTableWidget* grid = nullptr;
    int boxActs = 0;
    int optionActs = 0;
    int buttonActs = 0;
    int toolActs = 0;
    int gridActs = 0;

    SpaceControls() {
        auto* layout = new QVBoxLayout(&window);
        box = new QCheckBox("Graph");
        option = new QRadioButton("Y");
        otherOption = new QRadioButton("N");
        button = new QPushButton("Repeat");
        tool = new QToolButton;
        tool->setText("...");
        tool->setFocusPolicy(Qt::StrongFocus);
        grid = new QTableWidget(3, 2);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column)
                grid->setItem(row, column, new QTableWidgetItem(QString::number(row * 10 + column)));
        grid->setCurrentCell(1, 0);
        for (QWidget* w : std::initializer_list<QWidget*>{box, option, otherOption, button, tool, grid})
            layout->addWidget(w);
        QObject::connect(FieldConventions::attach(grid), &FieldConventions::keyUp, [this](int key) {
            if (key == Qt::Key_Space)
                ++gridActs;
        });
        otherOption->setChecked(true);
        QObject::connect(box, &QCheckBox::clicked, [this] { ++boxActs; });
        QObject::connect(option, &QRadioButton::clicked, [this] { ++optionActs; });
        QObject::connect(button, &QPushButton::clicked, [this] { ++buttonActs; });
        QObject::connect(tool, &QToolButton::clicked, [this] { ++toolActs; });
    }

    struct Control {
        const char* name;
        QWidget* control;
        const int* acts;
    };
    std::vector<Control> controls() const {
        return {{"check box", box, &boxActs},
                {"option button", option, &optionActs},
                {"push button", button, &buttonActs},
                {"tool button", tool, &toolActs},
                {"grid row", grid, &gridActs}};
    }
};

} // namespace quellsim::test
