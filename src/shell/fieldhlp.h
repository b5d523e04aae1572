#pragma once
// The field help window: F1 in any input field lists that field's help lines here and
// waits until the user closes the window.

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace quellsim {

struct ScreenScale;

class Fieldhlp : public QDialog {
    Q_OBJECT
  public:
    // scale may be null: the window then keeps its designed size and the default font.
    explicit Fieldhlp(const ScreenScale* scale = nullptr, QWidget* parent = nullptr);

    void addLine(const std::string& line);
    QListWidget* helpbox() const { return helpbox_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QListWidget* helpbox_;
    QPushButton* helpquit_;
    double listLeft_ = 8;
    double listTop_ = 16;
};

// Shows the lines, one list item each, in a new modal `fieldhlp` window and returns when it is
// closed. Each call starts with an empty list, so a help shows only the lines of the field that
// asked.
void ShowFieldHelp(const std::vector<std::string>& lines, QWidget* parent = nullptr,
                   const ScreenScale* scale = nullptr);

} // namespace quellsim
