#pragma once
// Thin adapters between the screens' Qt texts and the shared number helpers.

#include <QApplication>
#include <QString>

#include "common/number_format.h"
#include "common/numbers.h"
#include "shell/app_context.h"

namespace quellsim {

// The number a field's text begins with, 0 when it begins with none.
inline double val(const QString& text) {
    return LeadingNumber(text.toStdString());
}
inline std::int16_t valInt16(const QString& text) {
    return leadingInt16(text.toStdString());
}
inline QString masked(double value, const char* mask) {
    return QString::fromStdString(formatMask(value, mask));
}
// A value of the program's own making: the mask's digits, or more where the mask would round it.
inline QString maskedExact(double value, const char* mask) {
    return QString::fromStdString(formatMaskExact(value, mask));
}
inline QString qtext(const std::string& s) {
    return QString::fromStdString(s);
}

inline void beep(AppContext& app) {
    if (app.port)
        app.port->beep();
    else
        QApplication::beep();
}

} // namespace quellsim
