/*
 * Drives the Printquest dialog through its widgets and checks what it leaves behind in the shared
 * AppContext: the results destination, which report files are open, the status code, and the
 * messages sent to the scripted user port. Each test gets its own temporary folder and a dialog
 * built on a ReportFixture's model and run. The dialog's choosePrinter hook is replaced by one
 * that counts calls and returns printerChosen, so no real printer dialog appears. Tests set the
 * names and an option, then click the button that ok() clicks (Command1) or Command2, and inspect
 * the result. The last two tests drive PrinterPageWriter straight into PDF files and count the
 * pages with pdfPages.
 */
#include "reports/ui/printquest.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "reports/golden.h"
#include "reports/printed_results_report.h"
#include "reports/report_fixture.h"
#include "reports/ui/printer_page_writer.h"
#include "reports/ui/results_output.h"
#include "shell/app_context.h"
#include "support/file_size_limit.h"
#include "support/scripted_user_port.h"

namespace quellsim {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so CR LF line ends reach the comparisons unchanged. A file
// that cannot be opened gives an empty string.
std::string content(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Pages of a PDF written by Qt: one "/Type /Page" object per page.
int pdfPages(const std::string& pdf) {
    // The negative lookahead keeps the page-tree objects ("/Type /Pages") out of the count, so
    // only leaf page objects are counted. The \s* accepts any spacing between the two names.
    QRegularExpression page("/Type\\s*/Page(?![s])");
    int n = 0;
    // fromLatin1 maps each byte to exactly one character, so the binary stream data inside the PDF
    // survives the conversion and the regex still sees the object dictionaries.
    auto it = page.globalMatch(QString::fromLatin1(pdf.data(), static_cast<qsizetype>(pdf.size())));
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

class PrintquestTest : public ::testing::Test {
  protected:
    // The folder name carries the process id and the test name, so neither parallel test processes
    // nor different tests share files. It is removed before it is created, so each test starts
    // from an empty folder.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("quellsim_printquest_" + std::to_string(::getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The fixture supplies the model and run that go into the AppContext, while its monitor
        // times go to the dialog's constructor.
        test::ReportFixture f;
        app.model = f.model;
        app.run = f.run;
        // The dialog reports through app.port, which points at this fixture's port. port is
        // declared before screen, so it is destroyed after the dialog.
        app.port = &port;
        screen = std::make_unique<Printquest>(app, f.times);
        // Stands in for the printer dialog: it counts each call and answers with printerChosen.
        // Tests that need a real output file replace it with their own lambda.
        screen->choosePrinter = [this](QPrinter&) {
            ++printerDialogs;
            return printerChosen;
        };
        // The dialog is shown so that isVisible() can tell whether OK or Cancel closed it.
        screen->show();
    }
    void TearDown() override {
        // The dialog goes first, then any report file a test left open (a list run keeps its text
        // file open), and only then is the folder removed.
        screen.reset();
        app.reportFiles.closeAll();
        fs::remove_all(dir);
    }
    // Uses EXPECT, not ASSERT, because ASSERT cannot be used in a function that returns a value. A
    // missing widget is reported by its object name and nullptr is returned.
    template <class T> T* child(const char* name) {
        T* w = screen->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* fntext() { return child<QLineEdit>("fntext"); }
    QLineEdit* fnnumeric() { return child<QLineEdit>("fnnumeric"); }
    // The option buttons are named proption_0 to proption_3. Their index is the destination that
    // OK stores: 0 is the printer, 1 the text file, 2 the numeric file and 3 both files.
    QRadioButton* option(int i) { return child<QRadioButton>(("proption_" + std::to_string(i)).c_str()); }
    void names(const fs::path& text, const fs::path& numeric) {
        fntext()->setText(QString::fromStdString(text.string()));
        fnnumeric()->setText(QString::fromStdString(numeric.string()));
    }
    void ok() { child<QPushButton>("Command1")->click(); }
    // Accepted means the dialog closed itself with Accepted. A dialog that stays open after OK
    // keeps isVisible() true and fails this check.
    bool accepted() const { return !screen->isVisible() && screen->result() == QDialog::Accepted; }

    fs::path dir;
    AppContext app;
    test::ScriptedUserPort port;
    std::unique_ptr<Printquest> screen;
    // Counts how often the replacement printer hook ran. Tests expect 1 after OK with option 0 and
    // 0 after Cancel.
    int printerDialogs = 0;
    // What the replacement printer hook answers. false acts as a cancelled printer dialog.
    bool printerChosen = true;
};

// By default option 3 (both files) is checked, and both boxes hold SIM.PRT and SIM.NUM joined to
// the current working folder.
TEST_F(PrintquestTest, LoadsWithBothFilesInTheCurrentFolder) {
    EXPECT_EQ(screen->windowTitle(), "Print Option Screen");
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(fntext()->text().toStdString(), (fs::path(cwd) / "SIM.PRT").string());
    EXPECT_EQ(fnnumeric()->text().toStdString(), (fs::path(cwd) / "SIM.NUM").string());
    EXPECT_TRUE(option(3)->isChecked());
    EXPECT_EQ(option(3)->text(), "Disk File (text && numeric)");
    EXPECT_NE(screen->findChild<QLineEdit*>("label1"), nullptr);
    EXPECT_NE(screen->findChild<QPushButton*>("Command2"), nullptr);
}

// Before each click both boxes are overwritten with "typed", so each case shows that an option
// click rewrites both boxes. A box the option uses gets its default name and a box it does not use
// is emptied.
TEST_F(PrintquestTest, OptionClicksRewriteBothNames) {
    const std::string cwd = fs::current_path().string();
    const QString prt = QString::fromStdString((fs::path(cwd) / "SIM.PRT").string());
    const QString num = QString::fromStdString((fs::path(cwd) / "SIM.NUM").string());
    struct Case {
        int option;
        QString text, numeric;
    };
    // The last case repeats option 1 after option 3, showing that the result depends only on the
    // option clicked, not on the one before it.
    const Case cases[] = {{0, "", ""}, {1, prt, ""}, {2, "", num}, {3, prt, num}, {1, prt, ""}};
    for (const Case& c : cases) {
        fntext()->setText("typed");
        fnnumeric()->setText("typed");
        option(c.option)->click();
        EXPECT_EQ(fntext()->text(), c.text) << c.option;
        EXPECT_EQ(fnnumeric()->text(), c.numeric) << c.option;
    }
}

// In the default run mode OK writes both reports at once, closes both files, stores destination 3
// and shows exactly one success message.
TEST_F(PrintquestTest, SingleRunWritesBothReportsClosesThemAndSaysSo) {
    names(dir / "r.prt", dir / "r.num");
    ok();
    EXPECT_TRUE(accepted());
    EXPECT_EQ(app.run.resultsDestination, 3);
    EXPECT_FALSE(app.reportFiles.text.isOpen());
    EXPECT_FALSE(app.reportFiles.numeric.isOpen());
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "PRINT");
    EXPECT_EQ(port.messages[0].text, "Results Printed Successfully");
    // Everything after the dated first line is the golden section.
    std::string expected;
    const auto golden = test::goldenLines("text_two_workloads.txt");
    for (std::size_t i = 1; i < golden.size(); ++i)
        expected += golden[i] + "\r\n";
    // The text file's first line carries the date and time, so everything up to and including the
    // first CR LF is skipped before comparing.
    const std::string text = content(dir / "r.prt");
    ASSERT_NE(text.find("\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.find("\r\n") + 2), expected);
    const std::string numeric = content(dir / "r.num");
    // The numeric file is only searched for one row of figures from the fixture's run, not
    // compared whole.
    EXPECT_NE(numeric.find("0.01998001998002,8.14000814000814,0"), std::string::npos);
}

// runMode 1: OK only opens the file the option names and leaves it open. Nothing is written and no
// message appears, and the numeric name typed in the box creates no file because option 1 does not
// use it.
TEST_F(PrintquestTest, ListRunOnlyOpensTheChosenFile) {
    app.run.runMode = 1;
    option(1)->click();
    fntext()->setText(QString::fromStdString((dir / "list.prt").string()));
    fnnumeric()->setText(QString::fromStdString((dir / "ignored.num").string()));
    ok();
    EXPECT_TRUE(accepted());
    EXPECT_EQ(app.run.resultsDestination, 1);
    EXPECT_TRUE(app.reportFiles.text.isOpen());
    EXPECT_FALSE(app.reportFiles.numeric.isOpen());
    EXPECT_FALSE(fs::exists(dir / "ignored.num"));
    EXPECT_TRUE(port.messages.empty());
    // The file has to be closed before it is read. It is still empty, since opening it truncated
    // it and nothing was written.
    app.reportFiles.closeAll();
    EXPECT_EQ(content(dir / "list.prt"), "");
}

// With runMode 2 and the printer option, OK only asks for the printer once. Nothing is printed and
// no success message is shown.
TEST_F(PrintquestTest, PrinterInAListRunOnlyChoosesThePrinter) {
    app.run.runMode = 2;
    option(0)->click();
    ok();
    EXPECT_EQ(printerDialogs, 1);
    EXPECT_TRUE(accepted());
    EXPECT_EQ(app.run.resultsDestination, 0);
    EXPECT_TRUE(port.messages.empty());
}

// When the printer hook answers false, the dialog stays open. The destination and status stay 0
// and no message is shown.
TEST_F(PrintquestTest, CancelledPrinterDialogKeepsTheScreenOpenSilently) {
    printerChosen = false;
    option(0)->click();
    ok();
    EXPECT_EQ(printerDialogs, 1);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(app.run.resultsDestination, 0);
    EXPECT_EQ(app.run.statusCode, 0);
    EXPECT_TRUE(port.messages.empty());
}

// First case: option 1 with an empty text box is refused with a single message before any file
// opens.
TEST_F(PrintquestTest, EmptyNameOrFailedOpenKeepsTheScreenOpen) {
    option(1)->click();
    fntext()->clear();
    ok();
    EXPECT_TRUE(screen->isVisible());
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Error! Must Enter a File Name for This Option.");

    port.messages.clear();
    const QString missing = QString::fromStdString((dir / "no" / "SIM.PRT").string());
    fntext()->setText(missing);
    // The open fails because the folder "no" does not exist. The scripted answer Cancel ends the
    // retry prompt, which sets statusCode to 1, keeps the dialog open and leaves the typed name in
    // the box.
    port.answers = {Answer::Cancel};
    ok();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(app.run.statusCode, 1);
    EXPECT_EQ(fntext()->text(), missing);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "ERROR OPENING " + missing.toStdString());
}

// F1 in a file name box lists the box's help lines in the field help window.
TEST_F(PrintquestTest, F1InTheFileNamesGivesFieldHelp) {
    struct Case {
        const char* box;
        std::string first, last;
    };
    const Case cases[] = {
        {"fntext", "Field Name => Disk File Name for Text Report",
         "Description => Location of file that will contain the output results in Text Format"},
        {"fnnumeric", "Field Name => Disk File Name for Numeric Report",
         "Description => Location of file that will contain the output results in Numeric Format"},
    };
    for (const Case& c : cases) {
        QStringList shown;
        // The help window is modal, so keyClick blocks in its event loop. This zero-delay timer
        // runs inside that loop, copies the list and closes the window so keyClick returns. An
        // ASSERT failing here only leaves the lambda, and the size check after keyClick then
        // fails.
        QTimer::singleShot(0, [&] {
            QWidget* help = QApplication::activeModalWidget();
            ASSERT_NE(help, nullptr);
            auto* list = help->findChild<QListWidget*>("helpbox");
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i)
                shown << list->item(i)->text();
            help->close();
        });
        QTest::keyClick(child<QLineEdit>(c.box), Qt::Key_F1);
        ASSERT_EQ(shown.size(), 3) << c.box;
        EXPECT_EQ(shown[0].toStdString(), c.first);
        EXPECT_EQ(shown[1].toStdString(), " ");
        EXPECT_EQ(shown[2].toStdString(), c.last);
    }
}

// Cancel closes the dialog with Rejected. It keeps the destination set before (2), even though
// option 0 was clicked, and it neither calls the printer hook nor shows a message.
TEST_F(PrintquestTest, CancelChangesNothing) {
    app.run.resultsDestination = 2;
    option(0)->click();
    child<QPushButton>("Command2")->click();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(screen->result(), QDialog::Rejected);
    EXPECT_EQ(app.run.resultsDestination, 2);
    EXPECT_EQ(printerDialogs, 0);
    EXPECT_TRUE(port.messages.empty());
}

TEST_F(PrintquestTest, AFailedWriteIsReportedInsteadOfSuccess) {
    const std::string numeric = (dir / "SIM.NUM").string();
    option(2)->click();
    fnnumeric()->setText(QString::fromStdString(numeric));
    {
        test::FileSizeLimit full(0);
        ok();
    }
    // The write failure replaces the success message. It is titled with the numeric file's name,
    // and that file is closed afterwards.
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "ERROR WRITING " + numeric);
    EXPECT_NE(port.messages[0].text, "Results Printed Successfully");
    EXPECT_FALSE(app.reportFiles.numeric.isOpen());
}

TEST_F(PrintquestTest, SingleRunToThePrinterPrintsThroughTheChosenPrinter) {
    const fs::path pdf = dir / "results.pdf";
    // Sends the printer output to a PDF in the test folder, so the printed report can be read
    // back.
    screen->choosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    };
    option(0)->click();
    ok();
    EXPECT_TRUE(accepted());
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Results Printed Successfully");
    const std::string bytes = content(pdf);
    // The file must start with the PDF header at offset 0 and hold exactly one page for the
    // fixture's small model.
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    EXPECT_EQ(pdfPages(bytes), 1);
    // resultsPrinter() keeps the chosen settings between calls, as the list test shows. Its output
    // name and format are put back so later tests do not print into this test's file.
    resultsPrinter().setOutputFileName(QString());
    resultsPrinter().setOutputFormat(QPrinter::NativeFormat);
}

// A run list printing into a PDF file keeps every run's document.
TEST_F(PrintquestTest, AListPrintingToAFileKeepsEveryRunsDocument) {
    const fs::path pdf = dir / "list.pdf";
    screen->choosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    };
    app.run.runMode = 1;
    option(0)->click();
    ok();
    ASSERT_TRUE(accepted());
    // Each call stands for one run of the list. With file output, the first run keeps list.pdf and
    // the later runs write list-2.pdf and list-3.pdf, each one page long.
    for (int run = 0; run < 3; ++run)
        EXPECT_TRUE(printRunResults(app, test::ReportFixture().times));
    for (const char* name : {"list.pdf", "list-2.pdf", "list-3.pdf"}) {
        EXPECT_EQ(pdfPages(content(dir / name)), 1) << name;
    }
    // The shared printer keeps the name chosen in the dialog, not the numbered names of the later
    // runs.
    EXPECT_EQ(resultsPrinter().outputFileName().toStdString(), pdf.string());
    resultsPrinter().setOutputFileName(QString());
    resultsPrinter().setOutputFormat(QPrinter::NativeFormat);
}

// The printer adapter on a PDF: the report's own page breaks, without an empty sheet where two
// breaks follow each other.
TEST(PrinterPageWriter, PdfHasTheReportsPages) {
    // The file name carries the process id, so concurrent test processes do not collide. Any file
    // left over is removed first.
    const fs::path pdf =
        fs::temp_directory_path() / ("quellsim_pages_" + std::to_string(::getpid()) + ".pdf");
    fs::remove(pdf);
    test::ReportFixture f;
    f.model.configuration.workloadCount = 40;
    for (int i = 4; i <= 40; ++i)
        f.workload(i, "MORE", 1, 1, 1, 1, 0, 0.01, 0, 10, "S");
    f.model.configuration.lparCount = 1;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setPageSize(QPageSize(QPageSize::A4));
    // PrinterPageWriter draws straight onto this printer, so the page breaks it starts appear as
    // PDF pages.
    PrinterPageWriter writer(printer);
    ASSERT_TRUE(PrintResultsReport(writer, f.model, f.run, f.stamp, f.times));
    // Check A breaks before the LPAR table, check B before the results, and check C's
    // request right after B's adds no sheet.
    EXPECT_EQ(writer.pagesStarted(), 3);
    const std::string bytes = content(pdf);
    // More than 1000 bytes shows that content was actually written, not just an empty PDF shell.
    EXPECT_GT(bytes.size(), 1000u);
    EXPECT_EQ(pdfPages(bytes), 3);
    fs::remove(pdf);
}

// Lines that run off the sheet continue on a new one; page breaks with no line after them add
// no empty sheet.
TEST(PrinterPageWriter, BreaksFullSheetsAndSkipsEmptyOnes) {
    struct Case {
        int breaksFirst; // page breaks asked for before the first line
        int lines;
        bool breakAfter; // a page break after the last line
        bool moreThanOnePage;
    };
    // First case: two breaks before any line and one after the last line all add no sheet, so 3
    // lines give one page. Second case: 400 lines at 10 points do not fit one A4 sheet, so more
    // pages follow.
    const Case cases[] = {{2, 3, true, false}, {0, 400, false, true}};
    for (const Case& c : cases) {
        const fs::path pdf =
            fs::temp_directory_path() / ("quellsim_sheets_" + std::to_string(::getpid()) + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        printer.setPageSize(QPageSize(QPageSize::A4));
        PrinterPageWriter writer(printer);
        writer.setFontSize(10);
        for (int i = 0; i < c.breaksFirst; ++i)
            writer.newPage();
        for (int i = 0; i < c.lines; ++i)
            writer.printLine("line " + std::to_string(i));
        if (c.breakAfter)
            writer.newPage();
        ASSERT_TRUE(writer.endDocument());
        const int pages = pdfPages(content(pdf));
        // The writer's own count of pages started has to match the pages really in the PDF.
        EXPECT_EQ(pages, writer.pagesStarted()) << c.lines;
        EXPECT_EQ(pages > 1, c.moreThanOnePage) << c.lines;
        fs::remove(pdf);
    }
}

} // namespace
} // namespace quellsim
