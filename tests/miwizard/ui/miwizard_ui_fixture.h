#pragma once
// The started program with a processor table of our own, for the multi-image run wizard's
// screens: the wizard screen opened as the Run menu opens it, and its three processor screens.

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "mainwindow/ui/shell_fixture.h"
#include "miwizard/ui/cputablwiz.h"
#include "miwizard/ui/mirunwiz1.h"
#include "miwizard/ui/specialty_cputablwiz.h"
#include "shell/fieldhlp.h"
#include "shell/wizard_processor_grid.h"
#include "support/grid_keys.h"
#include "support/modal_script.h"
#include "support/widget_lookup.h"

namespace quellsim::test {

// A processor table line: description in columns 1-12, CPs in 19-20, total MIPS in 21-28, "X"
// in column 30 for XETA-capable and "Y" in 31 for YOTA-capable.
inline std::string processorLine(std::string description, const std::string& cpus, const std::string& mips,
                                 bool xeta, bool yota) {
    description.resize(18, ' ');
    std::string m = mips;
    if (m.size() < 8)
        m.insert(0, 8 - m.size(), ' ');
    return description + cpus + m + " " + (xeta ? "X" : " ") + (yota ? "Y" : " ");
}

class MiWizardUiTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // List rows, all / XETA / YOTA:
        //   1 SMALL-1   1 CP,    50 MIPS  general only
        //   2 TWIN      2 CPs,  100 MIPS  X
        //   3 BIG-8     8 CPs, 2000 MIPS  X Y
        //   4 TWIN      4 CPs,    3 MIPS  X Y   (the later TWIN)
        //   5 NOCPU     no CP count        X
        //   6 HUGE      1 CP, 123456 MIPS   Y
        std::string table;
        for (const std::string& l : {processorLine("SMALL-1", " 1", "50.0", false, false),
                                     processorLine("TWIN", " 2", "100.0", true, false),
                                     processorLine("BIG-8", " 8", "2000.0", true, true),
                                     processorLine("TWIN", " 4", "3.0", true, true),
                                     processorLine("NOCPU", "  ", "500.0", true, false),
                                     processorLine("HUGE", " 1", "123456.0", false, true)})
            table += l + "\r\n";
        writeFile(dataFolder / "CPUMIPSZ.DAT", table);
    }

    // Starts the program (unless started) and opens the wizard as Run > Multi Image Run Wizard.
    Mirunwiz1* openWizard() {
        if (!window)
            start();
        multiImageRunWizardCommand(app());
        return app().screens->find<Mirunwiz1>();
    }
    Cputablwiz* general() { return app().screens->find<Cputablwiz>(); }
    SpecialtyCputablwiz* xeta() { return app().screens->find<Xcputablwiz>(); }
    SpecialtyCputablwiz* yota() { return app().screens->find<Ycputablwiz>(); }

    // The lines a control's F1 help shows.
    static QStringList fieldHelp(QWidget* field) {
        QStringList lines;
        QTimer::singleShot(0, [&] {
            auto* help = qobject_cast<Fieldhlp*>(QApplication::activeModalWidget());
            if (!help)
                return;
            for (int i = 0; i < help->helpbox()->count(); ++i)
                lines << help->helpbox()->item(i)->text();
            help->reject();
        });
        QTest::keyClick(field, Qt::Key_F1);
        return lines;
    }

    // Clicks `button` and, once a modal window is up, runs `inside` on it and closes it.
    // Returns the modal window's name, empty when none came up.
    static QString clickIntoModal(QWidget* button, const std::function<void(QWidget*)>& inside = {}) {
        QString seen;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            seen = modal->objectName();
            // A screen unloaded inside is gone.
            const QPointer<QWidget> shown = modal;
            if (inside)
                inside(modal);
            if (auto* dialog = qobject_cast<QDialog*>(shown.data()))
                dialog->accept();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        return seen;
    }

    // Picks list row `listRow` (1-based) of a processor screen's grid for row `r`: "S", then a
    // click on the grid row.
    static void pickRow(CandidateProcessorScreen* screen, int r, int listRow) {
        QTest::mouseClick(named<QAbstractButton>(screen, "sel", r), Qt::LeftButton);
        QTableWidget* grid = screen->grid();
        ASSERT_TRUE(grid->isVisible());
        QTableWidgetItem* cell = grid->item(listRow - 1, 1);
        ASSERT_NE(cell, nullptr);
        grid->scrollToItem(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(cell).center());
    }

    // The wizard's first candidate processor: T-A, of 4 CPs at 100 MIPS.
    static void setFirstCandidate(Mirunwiz1* w) {
        clickIntoModal(named<QPushButton>(w, "procdspl"), [](QWidget* screen) {
            named<QLineEdit>(screen, "CPUDESCR", 0)->setText("T-A");
            named<QLineEdit>(screen, "CPUSPEED", 0)->setText("100");
            named<QLineEdit>(screen, "NUMCPUS", 0)->setText("4");
        });
    }

    // The steps of a run that come before its results destination, each taken as offered.
    static void acceptTheStepsBeforeTheResults(ModalScript& script) {
        script.answers["incllpar"] = [](QWidget* d) {
            QTest::mouseClick(named<QPushButton>(d, "Command1"), Qt::LeftButton);
        };
        script.answers["ngrowth"] = [](QWidget* g) {
            QTest::mouseClick(named<QPushButton>(g, "OK"), Qt::LeftButton);
        };
        script.answers["milpar"] = [](QWidget* s) {
            QTest::mouseClick(named<QPushButton>(s, "Command1"), Qt::LeftButton);
        };
    }
};

} // namespace quellsim::test
