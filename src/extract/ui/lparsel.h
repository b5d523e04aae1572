#pragma once
// The LPAR chooser `lparsel`: the LPARs of one processor type with their sharing marks, in two
// columns of 30. A click on a name (or Enter released in it) chooses that row; Cancel, Escape
// and the window's close box cancel.

#include <QDialog>
#include <array>
#include <vector>

#include "extract/lpar_chooser.h"

class QLineEdit;
class QPlainTextEdit;

namespace quellsim {

struct ScreenScale;
struct ViewOptions;

class Lparsel : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kRows = kMaxExtractedLpars;

    Lparsel(LparChooserResult& result, const ScreenScale* scale, const ViewOptions& view,
            QWidget* parent = nullptr);

    // Fills the rows, the right column's titles and the title for the type (the caller's steps
    // before showing).
    void fill(ProcessorType type, const std::vector<ExtractedLpar>& lpars);

    QLineEdit* nameBox(int row) const { return lpnames_[static_cast<std::size_t>(row)]; }
    // True once a row was chosen.
    bool chosen() const { return chosen_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void chooseRow(int row);

    LparChooserResult& result_;
    const ScreenScale* scale_;
    std::array<QLineEdit*, kRows> label2_{};
    std::array<QLineEdit*, kRows> lpnames_{};
    std::array<QLineEdit*, kRows> label3_{};
    QLineEdit* title_;
    QLineEdit* rightName_;
    QLineEdit* rightMark_;
    bool chosen_ = false;
};

// The chooser the extractions call: a new `lparsel` for every showing, modal.
class QtLparChooser : public LparChooser {
  public:
    QtLparChooser(const ScreenScale* scale, const ViewOptions& view, QWidget* parent)
        : scale_(scale), view_(view), parent_(parent) {}
    void choose(ProcessorType type, const std::vector<ExtractedLpar>& lpars,
                LparChooserResult& result) override;

  private:
    const ScreenScale* scale_;
    const ViewOptions& view_;
    QWidget* parent_;
};

} // namespace quellsim
