#pragma once
// The LPAR inclusion dialog `incllpar`: the LPARs of one processor type of one image in four
// columns of 15, each with its own Y/N pair; LPAR 1, the image's own partition, is carried "by
// default". The caller fills it, shows it modally and reads the pairs.

#include <QDialog>
#include <array>
#include <vector>

#include "multiimage/multi_image_steps.h"

class QLineEdit;

namespace quellsim {

struct AppContext;
class OptionPair;

class Incllpar : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kRows = kMaxLpars;

    Incllpar(AppContext& app, QWidget* parent = nullptr);

    // Fills every row of the list and hides the others, sets the title, the type words and
    // the column headers.
    void fill(const InclusionList& list);
    // The choice of every row of the last list filled (LPAR 1 never chosen).
    std::vector<bool> choices() const;

  private:
    AppContext& app_;
    int shown_ = 0;
    QLineEdit* title_ = nullptr;
    QLineEdit* proctype_ = nullptr;
    std::array<QLineEdit*, 10> label1_{};
    std::array<QLineEdit*, kRows> number_{};
    std::array<QLineEdit*, kRows> name_{};
    std::array<OptionPair*, kRows> pair_{};
};

} // namespace quellsim
