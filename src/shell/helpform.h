#pragma once
// The help viewer `helpform`: the lines of one help category or item in a list, with a
// Cancel button. One viewer at a time: a new request replaces the open one.

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace quellsim {

struct AppContext;
struct ScreenScale;

class Helpform : public QDialog {
    Q_OBJECT
  public:
    // scale may be null: the window then keeps its designed size and font.
    explicit Helpform(const ScreenScale* scale = nullptr, QWidget* parent = nullptr);

    QListWidget* helpbox() const { return helpbox_; }

    // Widens the window, within the screen, until the list shows its longest line whole.
    void fitWidthToLines();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QListWidget* helpbox_;
    QPushButton* helpquit_;
    const ScreenScale* scale_;
    int listLeft_ = 0;
};

// Closes an open viewer and shows `lines` in a new one: without blocking, unless a modal
// window is open, in which case the viewer is modal too and this returns when it closes.
void showHelpLines(const std::vector<std::string>& lines, const ScreenScale* scale,
                   QWidget* parent = nullptr);

// The help category with this 8-character key, or the numbered item, in the viewer; the
// help text's own messages when it holds no such help.
void showHelpCategory(AppContext& app, const std::string& key, QWidget* parent = nullptr);
void showHelpItem(AppContext& app, int number, QWidget* parent = nullptr);

// The viewer currently open, if any.
Helpform* openHelpform();

} // namespace quellsim
