#pragma once
// The multi-image LPAR screens `milpar` (general CPs), `xmilpar` (XETA, with the QXECrossover
// and QXEHonorPriority pairs) and `ymilpar` (YOTA): a modal review of one combined LPAR table,
// 15 rows a page. The page fill and store are core (multiimage/lpar_page.h); the screen only
// moves texts between them and its controls.

#include <QDialog>
#include <array>

#include "multiimage/lpar_page.h"

class QLineEdit;
class QPushButton;
class QLabel;

namespace quellsim {

struct AppContext;
class OptionPair;

class MultiImageLparScreen : public QDialog {
    Q_OBJECT
  public:
    MultiImageLparScreen(AppContext& app, int type, QWidget* parent = nullptr);

    // Shows the page that starts at LPAR `first`.
    void fillPage(int first);
    // Stores the page shown into the table.
    void storePage();
    // "Proc #" and the candidate processor's number shown in the header.
    void showProcessorNumber(int processor);
    // True once Cancel left the screen.
    bool cancelled() const { return cancelled_; }

  private:
    struct Row {
        QLineEdit* number = nullptr;
        QLineEdit* name = nullptr;
        QLineEdit* logicalCpus = nullptr;
        QLineEdit* weight = nullptr;
        QLineEdit* mips = nullptr;
        OptionPair* capped = nullptr;
        OptionPair* crossover = nullptr;
        OptionPair* honorPriority = nullptr;
    };
    void page(int step);
    void ok();
    void cancel();
    void capLogicalCpus(int k);
    void markChanged();

    AppContext& app_;
    int type_;
    bool cancelled_ = false;
    bool filling_ = false;
    QLineEdit* lcpunm_ = nullptr;
    QLineEdit* lcpspeed_ = nullptr;
    QLineEdit* lcpnums_ = nullptr;
    QLineEdit* lpohper_ = nullptr;
    QLineEdit* procnum_ = nullptr;
    QLineEdit* procLabel_ = nullptr;
    std::array<Row, kLparPageRows> rows_{};
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
};

// The combined LPAR table of `type` reviewed on its screen, modal, from its first page, naming
// the candidate processor `processor` when it is above 0. True unless the screen was cancelled.
bool reviewMultiImageLparTable(AppContext& app, int type, int processor = 0);

} // namespace quellsim
