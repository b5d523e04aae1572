#pragma once
// Clicking the program's buttons by name in widget tests.

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

#include "support/widget_lookup.h"

namespace quellsim::test {

// A left click on the named button (an element of a button array with its index); the test
// fails when the screen has no such button.
inline void click(QWidget* root, const char* name, int index = -1) {
    auto* b = named<QAbstractButton>(root, name, index);
    ASSERT_NE(b, nullptr) << name << (index >= 0 ? " " + std::to_string(index) : std::string());
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace quellsim::test
