#pragma once
// Small pieces shared by the two graph windows: pixel ratios, masked figures and the
// placing of their labels, value boxes and buttons on the 1024 × 768 design grid.

#include <QLabel>
#include <QPushButton>
#include <QString>

#include "shell/app_context.h"
#include "shell/screen_registry.h"

namespace quellsim {

// The ratios of the graphs' 1024 × 768 design grid to the screen: the screen's pixel ratios (1
// before start-up has measured the screen), but no more than the usable area less a window's
// title bar and frame gives, so that a graph shown maximised lies wholly on the screen with its
// lowest row of controls in view.
double graphPixelWidthRatio(const AppContext& app);
double graphPixelHeightRatio(const AppContext& app);

// Gives a graph window the size of its design grid, which is its least size, within the usable
// screen area.
void sizeGraphWindow(QWidget* graph, const AppContext& app);

// A figure written with a number mask such as "##0.00".
QString graphMask(double value, const char* mask);

// Places controls at designed positions of the 1024 × 768 grid, scaled to the screen, in
// the program's font as far as one line fits the grid's smallest text boxes.
class GraphPlacer {
  public:
    GraphPlacer(const AppContext& app, QWidget* parent);
    QLabel* label(const QString& text, const char* name, int index, int left, int top, int width,
                  int height) const;
    // A framed, right-aligned, light grey figure box; index < 0 for a single control.
    QLabel* valueBox(const char* name, int left, int top, int width, int height, int index = -1) const;
    QPushButton* button(const QString& text, const char* name, int index, int left, int top, int width,
                        int height) const;

  private:
    QRect scaled(int left, int top, int width, int height) const;
    void named(QWidget* w, const char* name, int index) const;
    QWidget* parent_;
    double pwr_, phr_;
    QFont font_;
};

// Unloads a graph window: through the screen registry when there is one, so the next use
// creates it afresh; the window itself is deleted once control is back in the event loop.
template <class T> void unloadGraphScreen(AppContext& app, T* screen) {
    if (app.screens && app.screens->template find<T>() == screen)
        app.screens->template unload<T>();
    else
        screen->deleteLater();
}

} // namespace quellsim
