#pragma once

#include <QMainWindow>

namespace quellsim {

// The main window: a multiple-document frame whose children are the definition screens.
class Mdistart : public QMainWindow {
    Q_OBJECT
  public:
    explicit Mdistart(QWidget* parent = nullptr);
};

} // namespace quellsim
