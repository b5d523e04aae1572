/*
 * Drives the workload analysis print option screen as a user would. It builds a table widget from
 * a fixture grid, opens the screen on it, sets radio options and file names through named child
 * widgets, and presses OK. It then checks the written files against golden files, the messages
 * sent to the scripted port and the run state left in the application context. A callback replaces
 * the printer dialog, so printing goes to a PDF file or nowhere. Each test gets its own temporary
 * directory and a fresh screen, and tableCellTexts is checked on its own at the end.
 */
#include "reports/ui/wprintquest.h"

#include <QApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "reports/golden.h"
#include "reports/ui/printquest.h"
#include "reports/ui/results_output.h"
#include "reports/workload_analysis_fixture.h"
#include "shell/app_context.h"
#include "support/file_size_limit.h"
#include "support/scripted_user_port.h"
#include "support/shown_window.h"

namespace quellsim {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary so line endings survive for comparison.
std::string content(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Joins the golden lines with CR LF, the ending the writers use.
std::string goldenFile(const char* name) {
    std::string out;
    for (const auto& l : test::goldenLines(name))
        out += l + "\r\n";
    return out;
}

// The fixture grid as the selection screen would show it.
std::unique_ptr<QTableWidget> tableOf(const WorkloadAnalysisReportInput& in) {
    // The table starts with no columns and widens to the longest row; empty cells get no item, so
    // the screen has to read cells without items as empty.
    auto table = std::make_unique<QTableWidget>(static_cast<int>(in.cells.size()), 0);
    for (std::size_t r = 0; r < in.cells.size(); ++r) {
        if (table->columnCount() < static_cast<int>(in.cells[r].size()))
            table->setColumnCount(static_cast<int>(in.cells[r].size()));
        for (std::size_t c = 0; c < in.cells[r].size(); ++c)
            if (!in.cells[r][c].empty())
                table->setItem(static_cast<int>(r), static_cast<int>(c),
                               new QTableWidgetItem(QString::fromStdString(in.cells[r][c])));
    }
    return table;
}

class WprintquestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Named by process id and test name so tests do not share files; any leftover directory is
        // removed first.
        dir = fs::temp_directory_path() /
              ("quellsim_wprintquest_" + std::to_string(::getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Messages from the screen reach the scripted port through the context.
        app.port = &port;
        grid = tableOf(test::serviceClassGrid());
        open();
    }
    void TearDown() override {
        // If the screen has already closed, the QPointer is null and deleting it does nothing.
        delete screen.data();
        app.reportFiles.closeAll();
        fs::remove_all(dir);
    }
    void open() {
        WorkloadAnalysisReportInput interval = test::serviceClassGrid();
        // Only the interval fields are passed; the rows come from the table widget.
        interval.cells.clear();
        screen = openWorkloadAnalysisPrintOptions(app, grid.get(), interval);
        ASSERT_NE(screen, nullptr);
        // Stands in for the printer dialog: it counts each call, sends output to a PDF file when
        // pdf is set, and returns true so printing goes ahead.
        screen->choosePrinter = [this](QPrinter& printer) {
            ++printerDialogs;
            if (!pdf.empty()) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(QString::fromStdString(pdf.string()));
            }
            return true;
        };
    }
    template <class T> T* child(const char* name) {
        // Null once the screen is gone, and the expectation names the missing widget.
        T* w = screen ? screen->findChild<T*>(name) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* fntext() { return child<QLineEdit>("fntext"); }
    QLineEdit* fnnumeric() { return child<QLineEdit>("fnnumeric"); }
    QRadioButton* option(int i) { return child<QRadioButton>(("proption_" + std::to_string(i)).c_str()); }
    void ok() {
        child<QPushButton>("Command1")->click();
        // Runs pending deleteLater deletions so that a screen closed by OK is actually destroyed
        // and screen reads as null.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    fs::path dir;
    fs::path pdf;
    AppContext app;
    test::ScriptedUserPort port;
    std::unique_ptr<QTableWidget> grid;
    QPointer<Wprintquest> screen;
    int printerDialogs = 0;
};

TEST_F(WprintquestTest, LoadsWithTheNumericFileAndTheWorkloadAnalysisNames) {
    EXPECT_EQ(screen->objectName(), "wprintquest");
    EXPECT_EQ(screen->windowTitle(), "Workload Analysis Print Option Screen");
    EXPECT_FALSE(screen->isModal());
    EXPECT_TRUE(screen->isVisible());
    const std::string cwd = fs::current_path().string();
    const QString prt = QString::fromStdString((fs::path(cwd) / "WKL.PRT").string());
    const QString num = QString::fromStdString((fs::path(cwd) / "WKL.NUM").string());
    // Option 2, numeric only, is the default, so only the numeric name is filled in, from the
    // current directory.
    EXPECT_TRUE(option(2)->isChecked());
    EXPECT_EQ(fntext()->text(), "");
    EXPECT_EQ(fnnumeric()->text(), num);

    struct Case {
        int option;
        QString text, numeric;
    };
    // Each click replaces the typed text: option 0 clears both names, 1 gives only WKL.PRT, 3
    // gives both, and 2 gives only WKL.NUM.
    const Case cases[] = {{0, "", ""}, {1, prt, ""}, {3, prt, num}, {2, "", num}};
    for (const Case& c : cases) {
        fntext()->setText("typed");
        option(c.option)->click();
        EXPECT_EQ(fntext()->text(), c.text) << c.option;
        EXPECT_EQ(fnnumeric()->text(), c.numeric) << c.option;
    }
    // A second Print raises the open screen instead of opening another.
    EXPECT_EQ(openWorkloadAnalysisPrintOptions(app, grid.get(), {}), screen.data());
}

// A second Print while the screen is open brings it up where the person left it, in the file name
// the focus was left in, not on its first field: the screen is switched back to, not opened anew.
TEST_F(WprintquestTest, ASecondPrintBringsTheOpenScreenUpWhereItsFocusWasLeft) {
    ASSERT_TRUE(test::makeActive(screen));
    // Puts the focus in the numeric name rather than the first field, so the reopened screen shows
    // whether it kept that focus.
    QTest::mouseClick(fnnumeric(), Qt::LeftButton);
    ASSERT_TRUE(fnnumeric()->hasFocus());
    ASSERT_EQ(openWorkloadAnalysisPrintOptions(app, grid.get(), {}), screen.data());
    QWidget* focus = screen->focusWidget();
    EXPECT_EQ(focus, fnnumeric()) << (focus ? focus->objectName().toStdString() : "nothing");
}

// The grid is read when OK is pressed; the destination stays for the results print option screen.
TEST_F(WprintquestTest, NumericOptionWritesTheGridAsItIsAtOkAndCloses) {
    const auto edited = test::performanceGroupSpecialtyGrid();
    grid = tableOf(edited);
    // Reopens the screen on the performance-group grid in place of the fixture's service-class
    // one.
    delete screen.data();
    WorkloadAnalysisReportInput interval = edited;
    interval.cells.clear();
    screen = openWorkloadAnalysisPrintOptions(app, grid.get(), interval);
    // Row 2 column 1 is the PG12 workload name; changing it after opening shows that OK reads the
    // grid as it is then.
    grid->item(2, 1)->setText("PG99");
    fnnumeric()->setText(QString::fromStdString((dir / "w.num").string()));
    ok();
    EXPECT_TRUE(screen.isNull());
    EXPECT_EQ(app.run.resultsDestination, 2);
    EXPECT_FALSE(app.reportFiles.numeric.isOpen());
    std::string expected = goldenFile("wkl_performance_group_specialty.num");
    // The quoted name is six characters long, so the replacement swaps exactly the workload name
    // in the golden text.
    expected.replace(expected.find("\"PG12\""), 6, "\"PG99\"");
    EXPECT_EQ(content(dir / "w.num"), expected);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "PRINT");
    EXPECT_EQ(port.messages[0].text, "Workload Analysis Table Printed Successfully");

    // A results print option screen opened afterwards keeps destination 2 when Command2 is
    // clicked.
    Printquest results(app, {});
    results.show();
    results.findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(app.run.resultsDestination, 2);
}

// Both files; the selection screen closed before OK leaves the grid it showed at Print.
TEST_F(WprintquestTest, BothFilesFromAGridClosedBeforeOk) {
    option(3)->click();
    fntext()->setText(QString::fromStdString((dir / "w.prt").string()));
    fnnumeric()->setText(QString::fromStdString((dir / "w.num").string()));
    // Destroying the table before OK must still give the full golden files, so the rows the screen
    // had at opening are what get written.
    grid.reset();
    ok();
    EXPECT_TRUE(screen.isNull());
    EXPECT_EQ(content(dir / "w.prt"), goldenFile("wkl_service_class.prt"));
    EXPECT_EQ(content(dir / "w.num"), goldenFile("wkl_service_class.num"));
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Workload Analysis Table Printed Successfully");
}

TEST_F(WprintquestTest, PrinterShowsOnlyThePrintedTablesMessage) {
    pdf = dir / "wkl.pdf";
    option(0)->click();
    ok();
    EXPECT_EQ(printerDialogs, 1);
    EXPECT_TRUE(screen.isNull());
    EXPECT_EQ(app.run.resultsDestination, 0);
    // rfind at position 0 checks that the file starts with the PDF signature.
    EXPECT_EQ(content(pdf).rfind("%PDF", 0), 0u);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "WORKLOAD ANALYSIS TABLE PRINTED SUCCESSFULLY");
    // Restores the printer returned by resultsPrinter() to native output with no file name, so the
    // PDF setting does not carry into later tests.
    resultsPrinter().setOutputFileName(QString());
    resultsPrinter().setOutputFormat(QPrinter::NativeFormat);
}

TEST_F(WprintquestTest, AMissingNameOrAFailedOpenOrWriteIsReported) {
    option(3)->click();
    // Option 3 needs both names; with one missing, the screen stays open and reports it.
    fnnumeric()->clear();
    ok();
    ASSERT_FALSE(screen.isNull());
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Error! Must Enter Both File Names for This Option.");

    port.messages.clear();
    const std::string missing = (dir / "no" / "WKL.NUM").string();
    option(2)->click();
    fnnumeric()->setText(QString::fromStdString(missing));
    // The open error asks a question, answered here with Cancel; the screen stays open and the
    // status code becomes 1.
    port.answers = {Answer::Cancel};
    ok();
    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(app.run.statusCode, 1);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "ERROR OPENING " + missing);

    {
        port.messages.clear();
        const std::string full = (dir / "WKL.NUM").string();
        fnnumeric()->setText(QString::fromStdString(full));
        {
            // The write fails while disk is in scope; the screen reports it under the file name
            // and leaves the numeric file closed.
            test::FileSizeLimit disk(0);
            ok();
        }
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].title, "ERROR WRITING " + full);
        EXPECT_FALSE(app.reportFiles.numeric.isOpen());
    }
}

TEST(TableCellTexts, HeadingsFromTheFirstRowOrTheHeader) {
    QTableWidget table(2, 3);
    table.setHorizontalHeaderLabels({"", "Workload", "Class"});
    table.setItem(0, 1, new QTableWidgetItem("BATCH"));
    table.setItem(1, 2, new QTableWidgetItem("X"));
    using Rows = std::vector<std::vector<std::string>>;
    // By default only the rows are read, and cells without items give empty text; passing true
    // puts the header labels first as an extra row.
    EXPECT_EQ(tableCellTexts(table), (Rows{{"", "BATCH", ""}, {"", "", "X"}}));
    EXPECT_EQ(tableCellTexts(table, true),
              (Rows{{"", "Workload", "Class"}, {"", "BATCH", ""}, {"", "", "X"}}));
}

} // namespace
} // namespace quellsim
