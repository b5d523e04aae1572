#pragma once
// Base of the definition screens: a child window of the main window that is never unloaded
// while the program runs. Its close box ends the program through the Quit command, which
// asks to save an edited model first.

#include <QWidget>

namespace quellsim {

struct AppContext;

class DefinitionScreen : public QWidget {
    Q_OBJECT
  public:
    static constexpr bool kMdiChild = true;
    DefinitionScreen(AppContext& app, QWidget* parent);
    // Cuts every connection from the screen's own controls to the screen before Qt deletes them.
    ~DefinitionScreen() override;

    AppContext& app() const { return app_; }
    // Whether a fill has put the model on the screen yet.
    bool filled() const { return filled_; }
    void markFilled() { filled_ = true; }

    // Pixels of a designed position in twips, stretched by the start-up layout factors.
    int scaledX(double twips) const;
    int scaledY(double twips) const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void applyScreenFont();

    AppContext& app_;

  private:
    bool quitting_ = false;
    bool filled_ = false;
};

} // namespace quellsim
