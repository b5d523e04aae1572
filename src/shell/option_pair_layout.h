#pragma once
// Lays a Y/N option pair out in a row, "Y" then "N", each with its own indicator, for the
// screens that place their rows with layouts (others set the two buttons' places themselves).

namespace quellsim {

class OptionPair;

void layOutSideBySide(OptionPair* pair);

} // namespace quellsim
