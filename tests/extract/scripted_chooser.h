#pragma once
// An LPAR chooser answered from a script: each answer is a row number (1-based) to choose, or
// no value for Cancel. It records what it was shown.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "extract/lpar_chooser.h"

namespace quellsim::test {

class ScriptedChooser : public LparChooser {
  public:
    std::deque<std::optional<int>> answers;
    struct Shown {
        std::string title;
        std::vector<ExtractedLpar> lpars;
    };
    std::vector<Shown> shown;

    void choose(ProcessorType type, const std::vector<ExtractedLpar>& lpars,
                LparChooserResult& result) override {
        shown.push_back({lparChooserTitle(type), lpars});
        std::optional<int> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        if (!answer || *answer < 1 || *answer > static_cast<int>(lpars.size())) {
            result.cancelled = 1;
            return;
        }
        const ExtractedLpar& row = lpars[static_cast<std::size_t>(*answer - 1)];
        chooseLparRow(row.name, row.sharing, result);
    }
};

} // namespace quellsim::test
