/*
 * Gives the option pair a zero-margin horizontal layout holding its yes button, then its no
 * button, so the pair sizes to them.
 */
#include "shell/option_pair_layout.h"

#include <QHBoxLayout>
#include <QRadioButton>

#include "shell/field_conventions.h"

namespace quellsim {

void layOutSideBySide(OptionPair* pair) {
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(pair->yes());
    row->addWidget(pair->no());
}

} // namespace quellsim
