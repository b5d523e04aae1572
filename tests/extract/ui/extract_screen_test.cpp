// The extraction screen and the LPAR chooser, driven by their control names.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include "extract/kpx_lpar_fixture.h"
#include "extract/ui/extract_screen.h"
#include "extract/ui/lparsel.h"
#include "mainwindow/ui/shell_fixture.h"
#include "screens/general/screen1s.h"
#include "shell/fieldhlp.h"
#include "shell/file_picker.h"
#include "shell/screen_fit.h"
#include "support/fit_checks.h"
#include "support/text_room.h"
#include "support/widget_lookup.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;

namespace {

class ExtractScreenTest : public ShellTest {
  protected:
    // Starts the shell only the first time, then triggers the extraction menu action on each call,
    // so a second call after Cancel finds the same screen object. It returns whatever Extract the
    // screen list holds, which may be null, so callers assert on it.
    Extract* open() {
        if (!window)
            start();
        action("mnextract")->trigger();
        return app().screens->find<Extract>();
    }
    // Looks the screen up again on every call, so after the screen is unloaded and opened anew the
    // controls found are the new screen's, not the old ones.
    template <class W = QWidget> W* control(const char* name, int index = -1) {
        return named<W>(app().screens->find<Extract>(), name, index);
    }
    // Reads every named text through a QLineEdit, labels such as out1lab and label1_2 included.
    QString text(const char* name) { return control<QLineEdit>(name)->text(); }
    // Shown as far as the screen goes (the picker's lists are hidden with the picker).
    bool shown(const char* name, int index = -1) {
        // Visibility is taken relative to the screen, so a control counts as shown even while the
        // screen window itself is hidden, as long as nothing between it and the screen is hidden.
        return control(name, index)->isVisibleTo(app().screens->find<Extract>());
    }
    void click(const char* name, int index = -1) {
        // ASSERT_TRUE in this void helper ends only the helper, not the test, when no button has
        // the name.
        auto* b = control<QAbstractButton>(name, index);
        ASSERT_TRUE(b) << name;
        b->click();
    }
    QString inFolder(const fs::path& folder, const char* name) {
        // Expected paths are built with the same joinPath the screen uses, so the separator rules
        // match; at a root it gives one separator, as the designed-state test checks.
        return FilePicker::joinPath(QString::fromStdString(folder.string()), name);
    }
    // The lines a field's F1 help shows.
    QStringList fieldHelp(QWidget* field) {
        QStringList lines;
        // F1 opens the help dialog modally, so keyClick does not return until it closes; the
        // zero-delay timer runs inside that dialog's event loop, copies its lines and rejects it.
        // When the field has no help no Fieldhlp is active and the list comes back empty. The
        // timer must be queued before the key is sent.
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
};

} // namespace

TEST_F(ExtractScreenTest, TheMenuShowsItInItsDesignedState) {
    // Index 0 of Option1 and optformat and index 1 of Option3 and Option5 are the designed
    // defaults, as the checks below require.
    Extract* screen = open();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(screen->isMaximized());
    EXPECT_EQ(screen->windowTitle(), "KPX Extraction Screen");
    EXPECT_TRUE(control<QRadioButton>("Option1", 0)->isChecked());
    EXPECT_TRUE(control<QRadioButton>("optformat", 0)->isChecked());
    EXPECT_TRUE(control<QRadioButton>("Option3", 1)->isChecked());
    EXPECT_TRUE(control<QRadioButton>("Option5", 1)->isChecked());
    for (const char* hidden : {"ipsfname", "icsfname", "numcptext", "numxetatext", "numyotatext", "sysidtext",
                               "tim1hh", "tim2mm", "Drive1", "Dir1", "File1", "fttext", "vollab"})
        EXPECT_FALSE(shown(hidden)) << hidden;
    for (const char* visible : {"kpxinf", "out1name", "out2name", "out3name", "run", "cancel", "Help"})
        EXPECT_TRUE(shown(visible)) << visible;
    EXPECT_EQ(text("out1name"), inFolder(programFolder, "LPAR.RPT"));
    EXPECT_EQ(text("out2name"), inFolder(programFolder, "XETA.RPT"));
    EXPECT_EQ(text("out3name"), inFolder(programFolder, "YOTA.RPT"));
    // The counts show "0" until the person gives one, and their lists hold it beside 1 to 64.
    for (const char* name : {"numcptext", "numxetatext", "numyotatext"}) {
        auto* count = control<QComboBox>(name);
        EXPECT_EQ(count->currentText(), "0") << name;
        // 65 items: the "0" shown first, then 1 to 64 at items 1 to 64.
        ASSERT_EQ(count->count(), 65) << name;
        EXPECT_EQ(count->itemText(0), "0") << name;
        EXPECT_EQ(count->itemText(1), "1") << name;
        EXPECT_EQ(count->itemText(64), "64") << name;
    }
    EXPECT_EQ(FilePicker::joinPath("/", "LPAR.RPT"), "/LPAR.RPT"); // one separator at a root
}

// The screen and its controls take the program's font size once the screen scale has set one;
// without one they keep the platform's font.
TEST(ExtractScreenLook, TakesTheProgramFontSize) {
    // A size of 0 stands for no program font size set, so the platform font's size is expected;
    // each pass builds its own AppContext and screen so the two sizes do not mix.
    for (double size : {0.0, 11.0}) {
        AppContext app;
        app.scale.fontSize = size;
        Extract screen(app);
        const double want = size > 0 ? size : QApplication::font().pointSizeF();
        EXPECT_EQ(screen.font().pointSizeF(), want) << size;
        EXPECT_EQ(named<QLineEdit>(&screen, "kpxinf")->font().pointSizeF(), want) << size;
    }
}

TEST_F(ExtractScreenTest, TheReportTypeRelabelsAndRenamesTheOutputs) {
    open();
    // Typed before the type changes: the output name must be replaced by each type's default, the
    // IPS name kept through all three.
    control<QLineEdit>("out1name")->setText("typed");
    control<QLineEdit>("ipsfname")->setText("my.ips");
    struct Case {
        int type;
        const char* out1lab;
        const char* out2lab;
        const char* out1;
        const char* out2;
        bool ips, out3, counts, yota;
    } cases[] = {
        {1, "Workload Report File Name", "Reporting Group File Name", "WKL.RPT", "RWKL.RPT", true, false,
         true, false},
        {2, "Workload Report File Name", "Reporting Class File Name", "WGL.RPT", "RWGL.RPT", false, false,
         true, true},
        {0, "LPAR Report File Name", "XETA Report File Name", "LPAR.RPT", "XETA.RPT", false, true, false,
         false},
    };
    // The cases run types 1, 2 and then 0, so the screen ends on the LPAR type and the format
    // check below starts from its names.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        click("Option1", c.type);
        EXPECT_EQ(app().extraction.options.reportType, static_cast<ExtractReportType>(c.type));
        EXPECT_EQ(text("out1lab"), c.out1lab);
        EXPECT_EQ(text("out2lab"), c.out2lab);
        EXPECT_EQ(text("out1name"), inFolder(programFolder, c.out1));
        EXPECT_EQ(text("out2name"), inFolder(programFolder, c.out2));
        EXPECT_EQ(shown("ipsfname"), c.ips);
        EXPECT_EQ(shown("icsin"), c.ips);
        EXPECT_EQ(shown("out3name"), c.out3);
        EXPECT_EQ(shown("numcptext"), c.counts);
        EXPECT_EQ(shown("numxetatext"), c.counts);
        EXPECT_EQ(shown("numyotatext"), c.yota);
        EXPECT_EQ(text("ipsfname"), "my.ips"); // kept
    }
    click("optformat", 1);
    EXPECT_EQ(text("label1_2"), "CMF Input File Name");
    EXPECT_EQ(app().extraction.options.monitorFormat, MonitorFormat::Cmf);
    // Switching to CMF relabels the input only; the output stays at the LPAR type's default.
    EXPECT_EQ(text("out1name"), inFolder(programFolder, "LPAR.RPT")); // the format names nothing
}

TEST_F(ExtractScreenTest, PickingAnInputReportFillsTheDefaultNamesOfTheType) {
    Extract* screen = open();
    const fs::path reports = root / "reports";
    fs::create_directories(reports);
    writeFile(reports / "KPX.TXT", "report");
    writeFile(reports / "other.dat", "");
    // Type 1 shows the IPS and ICS fields, so picking a report below fills their names too.
    click("Option1", 1);
    click("kpxin");
    ASSERT_TRUE(shown("File1"));
    EXPECT_EQ(text("fttext"), "*.txt");
    ASSERT_TRUE(screen->picker()->setFolderPath(QString::fromStdString(reports.string())));
    auto* files = control<QListWidget>("File1");
    ASSERT_EQ(files->count(), 1); // the pattern ignores case and leaves other.dat out
    // Clicking the single listed file chooses it: the report's folder then holds every default
    // name derived from it, IPS.TXT, ICS.TXT and the type's two outputs, and the picker closes.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(0)).center());
    EXPECT_EQ(text("kpxinf"), inFolder(reports, "KPX.TXT"));
    EXPECT_EQ(text("ipsfname"), inFolder(reports, "IPS.TXT"));
    EXPECT_EQ(text("icsfname"), inFolder(reports, "ICS.TXT"));
    EXPECT_EQ(text("out1name"), inFolder(reports, "WKL.RPT"));
    EXPECT_EQ(text("out2name"), inFolder(reports, "RWKL.RPT"));
    EXPECT_FALSE(shown("File1"));

    // An output button lists *.rpt files and fills its own field only.
    writeFile(reports / "OLD.RPT", "");
    // Back to the LPAR type so the third output and its button are shown; its default names land
    // in the picked report's folder, as the out1name check shows.
    click("Option1", 0);
    click("rep3out");
    EXPECT_EQ(text("fttext"), "*.rpt");
    ASSERT_EQ(files->count(), 1);
    files->setCurrentRow(0);
    // Space on the current row chooses it as a click does.
    QTest::keyClick(files, Qt::Key_Space);
    EXPECT_EQ(text("out3name"), inFolder(reports, "OLD.RPT"));
    EXPECT_EQ(text("out1name"), inFolder(reports, "LPAR.RPT"));
}

TEST_F(ExtractScreenTest, RunCopiesTheFiltersAndRefusesAWorkloadRunWithoutCps) {
    open();
    click("Option3", 0);
    EXPECT_TRUE(shown("sysidtext"));
    click("Option5", 0);
    EXPECT_TRUE(shown("tim1hh"));
    control<QLineEdit>("sysidtext")->setText("ab");
    control<QLineEdit>("tim1hh")->setText("7");
    control<QLineEdit>("tim1mm")->setText("30");
    control<QLineEdit>("tim2hh")->setText("17");
    control<QLineEdit>("tim2mm")->setText("");
    click("Option1", 1);
    struct Case {
        const char* count;
        std::int16_t read;
    } cases[] = {{"0", 0}, {"", 0}, {"abc", 0}, {" 4", 4}, {"4.4", 4}, {"4.5", 4}, {"5.5", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        port.messages.clear();
        control<QComboBox>("numcptext")->setEditText(c.count);
        click("run");
        const ExtractionOptions& o = app().extraction.options;
        EXPECT_EQ(o.generalCpuCount, c.read);
        ASSERT_FALSE(port.messages.empty());
        // Only the zero counts have their message checked; the others run an extraction whose
        // first message may be anything.
        if (c.read == 0) {
            EXPECT_EQ(port.messages[0].title, "Error!");
            EXPECT_EQ(port.messages[0].text, "Number Of General CPUs cannot be 0. ");
        }
    }
    const ExtractionOptions& o = app().extraction.options;
    // The typed "ab" is upper-cased and padded with blanks to four characters.
    EXPECT_EQ(o.sysid, "AB  ");
    // Start 7:30 gives 7 × 60 + 30 = 450; stop 17 with its minutes left empty gives 17 × 60 =
    // 1020.
    EXPECT_EQ(o.startMinute, 450);
    EXPECT_EQ(o.stopMinute, 1020);

    // Filters off: the flags go to 0, the window keeps its minutes.
    click("Option5", 1);
    click("Option3", 1);
    click("run");
    // o refers to the live options, so these checks read what the second Run left: flags cleared,
    // the stop minute still 1020 from the first.
    EXPECT_EQ(o.timeFilterOn, 0);
    EXPECT_EQ(o.sysidFilterOn, 0);
    EXPECT_EQ(o.stopMinute, 1020);
    EXPECT_FALSE(shown("tim1hh"));
}

TEST_F(ExtractScreenTest, RunExtractsAnLparReportWithTheChooserAnswered) {
    open();
    const fs::path data = QUELLSIM_TEST_DATA "/extract";
    const fs::path out = root / "out";
    fs::create_directories(out);
    const fs::path input = out / "CPU.TXT";
    writeFile(input, slurpFile(data / "kpx_dedicated.txt"));
    control<QLineEdit>("kpxinf")->setText(QString::fromStdString(input.string()));
    control<QLineEdit>("out1name")->setText(inFolder(out, "LPAR.RPT"));
    control<QLineEdit>("out2name")->setText(inFolder(out, "XETA.RPT"));
    control<QLineEdit>("out3name")->setText(inFolder(out, "YOTA.RPT"));
    QString title;
    // Run shows the chooser modally; the timer fires inside its event loop, records the title and
    // clicks the second row's name box, which closes it with that row chosen.
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<Lparsel*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        title = named<QLineEdit>(chooser, "labels", 5)->text();
        QTest::mouseClick(chooser->nameBox(1), Qt::LeftButton);
    });
    port.messages.clear(); // start-up's own
    click("run");
    // The LPAR report asks for the general-purpose CPs, and the extracts must match those recorded
    // for a choice of the second, shared row.
    EXPECT_EQ(title, "For General Purpose CPs");
    ASSERT_EQ(port.messages.size(), 1u) << port.messages[0].text;
    EXPECT_EQ(port.messages[0].text, "Processing Completed");
    for (const char* name : kLparFiles)
        EXPECT_EQ(slurpFile(out / name), slurpFile(data / "expected/dedicated_shared_chosen" / name)) << name;
    EXPECT_TRUE(app().screens->find<Extract>()->isVisible()); // Run leaves the screen as it was
}

TEST_F(ExtractScreenTest, CancelHidesItAndTheNextShowFindsItAsItWasLeft) {
    Extract* screen = open();
    // Type 2, CMF, a typed report name and an open picker: all of it must survive Cancel.
    click("Option1", 2);
    click("optformat", 1);
    control<QLineEdit>("kpxinf")->setText("report.txt");
    click("kpxin");
    click("cancel");
    EXPECT_FALSE(screen->isVisible());
    // Cancel returns to the Screen1s screen while the extraction screen is only hidden.
    EXPECT_FALSE(app().screens->find<Screen1s>()->isHidden());
    // The same object comes back, not a new one.
    EXPECT_EQ(open(), screen);
    EXPECT_TRUE(control<QRadioButton>("Option1", 2)->isChecked());
    EXPECT_EQ(text("label1_2"), "CMF Input File Name");
    EXPECT_EQ(text("kpxinf"), "report.txt");
    // The picker opened before Cancel is not shown again.
    EXPECT_FALSE(shown("File1"));

    // The close box unloads it; the next show loads the designed state, the options stay.
    screen->close();
    // Deferred deletes are run so the closed screen is really gone and open() builds a fresh one.
    flushDeletes();
    Extract* fresh = open();
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(control<QRadioButton>("Option1", 0)->isChecked());
    EXPECT_EQ(text("kpxinf"), "");
    // The report type lives in the application's extraction options, not in the screen, so it
    // outlasts the unloaded screen.
    EXPECT_EQ(app().extraction.options.reportType, ExtractReportType::GoalModeWorkload);
}

TEST_F(ExtractScreenTest, FieldHelpFollowsTheReportType) {
    open();
    EXPECT_EQ(fieldHelp(control("out2name")),
              (QStringList{"Field Name => XETA Report File Name", " ",
                           "Description => This field specifies the location for the Extracted Reports.",
                           "These reports are the XETA utilization extracts."}));
    click("Option1", 2);
    // Under type 2 the second output is the reporting class or group file, and its help says so.
    EXPECT_EQ(fieldHelp(control("out2name")),
              (QStringList{"Field Name => Reporting Class/Group Name", " ",
                           "Description => This field specifies the location for the Extracted Reports.",
                           "These reports are the Reporting Group or Reporting Class extracts."}));
    // F1 is sent to the combo box's line edit, where the key goes when a person types in the
    // count.
    EXPECT_EQ(fieldHelp(control<QComboBox>("numcptext")->lineEdit()),
              (QStringList{"Field Name => # of General CPUs", " ",
                           "Description => # of general purpose CPUs for this processor"}));
    // The stop minutes field takes F1 only once the time filter shows it.
    click("Option5", 0);
    EXPECT_EQ(
        fieldHelp(control("tim2mm")),
        (QStringList{"Field Name => Filter on Time Stop (MM)", " ",
                     "Description => The Stopping Time in minutes (MM) for the filtered extract report"}));
    // The third output, hidden under type 2, brings up no help dialog, so no lines come back.
    EXPECT_TRUE(fieldHelp(control("out3name")).isEmpty());
}

// ---- the chooser ----

namespace {

std::vector<ExtractedLpar> lpars(int n) {
    // Row i is named "LP" followed by i and padded with blanks to eight characters, so row 12 is
    // "LP12" with four blanks; odd rows are DED and even rows SHR.
    std::vector<ExtractedLpar> list;
    for (int i = 1; i <= n; ++i)
        list.push_back({"LP" + std::to_string(i) + std::string(8 - 2 - std::to_string(i).size(), ' '),
                        i % 2 ? "DED" : "SHR", 1});
    return list;
}

// Shows the chooser for `list` and lets `act` answer it once it is up.
template <class Act>
void showChooser(LparChooserResult& result, const std::vector<ExtractedLpar>& list, Act act) {
    ViewOptions view;
    // The chooser has no parent window; the timer answers the modal dialog once it is up.
    QtLparChooser chooser(nullptr, view, nullptr);
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<Lparsel*>(QApplication::activeModalWidget()))
            act(dialog);
    });
    // Only cancelled is reset between calls; the other result fields keep what the previous choice
    // left, which the tests below rely on.
    result.cancelled = 0;
    chooser.choose(kXetaType, list, result);
}

} // namespace

TEST(LparselTest, ChoicesCancelAndTheClosedWindow) {
    LparChooserResult result;
    // Row 1 is dedicated, so choosing it records its name and clears the shared flag.
    showChooser(result, lpars(3), [](Lparsel* d) { QTest::mouseClick(d->nameBox(0), Qt::LeftButton); });
    EXPECT_EQ(result.cancelled, 0);
    EXPECT_EQ(result.sharedChosen, 0);
    EXPECT_EQ(result.chosenLparName, "LP1     ");

    // Return on row 2, a shared row, sets the shared flag.
    showChooser(result, lpars(3), [](Lparsel* d) { QTest::keyClick(d->nameBox(1), Qt::Key_Return); });
    EXPECT_EQ(result.sharedChosen, 1);
    EXPECT_EQ(result.chosenLparName, "LP1     "); // a shared choice leaves the earlier name

    showChooser(result, lpars(3), [](Lparsel* d) { named<QPushButton>(d, "Cancel")->click(); });
    // Cancel sets cancelled and leaves the shared flag from the previous choice.
    EXPECT_EQ(result.cancelled, 1);
    EXPECT_EQ(result.sharedChosen, 1);

    // Closing the window and pressing Escape count as Cancel too.
    showChooser(result, lpars(3), [](Lparsel* d) { d->close(); });
    EXPECT_EQ(result.cancelled, 1);
    showChooser(result, lpars(3), [](Lparsel* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(result.cancelled, 1);
}

TEST(LparselTest, RowsColumnsTitleAndFieldHelp) {
    struct Case {
        int n;
        bool rightTitles;
    } cases[] = {{1, false}, {30, false}, {31, true}, {60, true}};
    for (const Case& c : cases) {
        LparChooserResult result;
        ViewOptions view;
        Lparsel dialog(result, nullptr, view);
        dialog.fill(kYotaType, lpars(c.n));
        EXPECT_EQ(named<QLineEdit>(&dialog, "labels", 5)->text(), "For yOTA CPs");
        EXPECT_EQ(!named(&dialog, "labels", 3)->isHidden(), c.rightTitles) << c.n;
        EXPECT_FALSE(named(&dialog, "lpnames", c.n - 1)->isHidden());
        // With fewer than 60 rows the first unused name box and mark are hidden; 60 fills every
        // row, so nothing is left to check.
        if (c.n < 60) {
            EXPECT_TRUE(named(&dialog, "lpnames", c.n)->isHidden());
            EXPECT_TRUE(named(&dialog, "label3", c.n)->isHidden());
        }
        // Row 1 is odd in lpars, so its mark is DED.
        EXPECT_EQ(named<QLineEdit>(&dialog, "label3", 0)->text(), "DED");
    }
    LparChooserResult result;
    ViewOptions view;
    Lparsel dialog(result, nullptr, view);
    dialog.fill(kGeneralType, lpars(60));
    EXPECT_EQ(named<QLineEdit>(&dialog, "labels", 5)->text(), "For General Purpose CPs");
    EXPECT_TRUE(
        named<QPlainTextEdit>(&dialog, "labels", 0)->toPlainText().startsWith("Processor Includes LPARs "));
    QStringList lines;
    QTimer::singleShot(0, [&] {
        auto* help = qobject_cast<Fieldhlp*>(QApplication::activeModalWidget());
        if (!help)
            return;
        for (int i = 0; i < help->helpbox()->count(); ++i)
            lines << help->helpbox()->item(i)->text();
        help->reject();
    });
    // The help names the 45th LPAR for name box 44: the number shown is 1-based.
    QTest::keyClick(dialog.nameBox(44), Qt::Key_F1);
    EXPECT_EQ(lines, (QStringList{"Field Name => LPAR Name - (LPAR # 45)", " ",
                                  "Description => The name of the LPAR"}));
    // Neither filling nor the help closes the dialog with a choice.
    EXPECT_FALSE(dialog.chosen());
}

// Its 60 rows scroll: the window with its title bar stays within the screen, 16:9 ones too.
TEST(LparselTest, TheWindowFitsTheScreen) {
    ShippedFont font;
    // The height check adds the allowance for the title bar that the dialog's own height leaves
    // out.
    for (const ScreenArea& area : kCommonScreens) {
        const ScreenScale scale = screenScaleFor(area);
        LparChooserResult result;
        ViewOptions view;
        Lparsel dialog(result, &scale, view);
        dialog.fill(kGeneralType, lpars(60));
        dialog.show();
        EXPECT_LE(dialog.height() + kWindowFrameAllowance, area.availableHeight) << screenName(area);
        EXPECT_LE(dialog.width(), area.availableWidth) << screenName(area);
        // Row 30, the last of the first column, is visible within the dialog, so reaching it needs
        // no more than scrolling.
        EXPECT_TRUE(dialog.nameBox(29)->isVisibleTo(&dialog));
    }
}

// On each common screen, for two rows and for all 60: the window is the size its rows and the
// instructions need (two rows do not open a screen-high window), within the screen; each line of
// the instructions shows whole, breaking only where the text does; and every name, number, mark and
// caption shows whole.
TEST(LparselTest, AWindowOfItsRowsSizeWithEveryTextWhole) {
    ShippedFont font;
    for (const ScreenArea& area : kCommonScreens) {
        for (int n : {2, 60}) {
            SCOPED_TRACE(screenName(area) + ", " + std::to_string(n) + " rows");
            const ScreenScale scale = screenScaleFor(area);
            LparChooserResult result;
            ViewOptions view;
            Lparsel dialog(result, &scale, view);
            dialog.fill(kGeneralType, lpars(n));
            dialog.show();
            QApplication::processEvents();
            // No larger than its size hint, so two rows give a small window rather than one as
            // high as the screen.
            EXPECT_LE(dialog.width(), dialog.sizeHint().width());
            EXPECT_LE(dialog.height(), dialog.sizeHint().height());
            EXPECT_LE(dialog.width() + 2 * 4, area.availableWidth);
            EXPECT_LE(dialog.height() + kWindowFrameAllowance, area.availableHeight);

            auto* text = named<QPlainTextEdit>(&dialog, "labels", 0);
            // Neither scroll bar has any range, so the instructions show whole.
            EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);
            EXPECT_EQ(text->verticalScrollBar()->maximum(), 0);
            // Each paragraph lays out as one line, so lines break only where the text itself does.
            for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next())
                EXPECT_EQ(b.layout()->lineCount(), 1) << b.text().toStdString();

            auto* rows = dialog.findChild<QScrollArea*>();
            ASSERT_NE(rows, nullptr);
            EXPECT_EQ(rows->horizontalScrollBar()->maximum(), 0);
            // Two rows need no vertical scrolling; 60 rows may scroll.
            if (n == 2) {
                EXPECT_EQ(rows->verticalScrollBar()->maximum(), 0);
            }
            for (auto* box : dialog.findChildren<QLineEdit*>())
                if (box->isVisibleTo(&dialog)) {
                    EXPECT_TRUE(fits(box, box->text()));
                }
            // Eight W's, among the widest characters, stand for the longest name a box must show
            // whole.
            EXPECT_TRUE(fits(dialog.nameBox(0), "WWWWWWWW"));
            // Numbers, marks and column titles are in the dialog's font, as the names are.
            for (const char* name : {"label2_0", "label3_0", "labels_1", "lpnames_0"})
                EXPECT_EQ(dialog.findChild<QLineEdit*>(name)->font().pointSizeF(), scale.fontSize) << name;
        }
    }
}

// A goal-mode run of either monitor writes both extracts and leaves the model alone: the XETA
// CPs stay available and the model is not marked changed.
TEST_F(ExtractScreenTest, RunExtractsAGoalModeReportAndLeavesTheModelAlone) {
    open();
    // Set before the runs so the checks after each run show the run did not touch them.
    app().model.xeta.available = 1;
    app().model.changed = 0;
    const fs::path data = QUELLSIM_TEST_DATA "/extract";
    struct Case {
        int format;
        const char* report;
        const char* expected;
    } cases[] = {{0, "kpx_goal_trans_dasd.txt", "goal_trans_dasd"},
                 {1, "cmf_goal_first_layout.txt", "cmf_goal_first_layout"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        const fs::path out = root / c.expected;
        fs::create_directories(out);
        // Type 2 with format 0 for KPX and 1 for CMF; both runs give 4 general, 2 XETA and 1 yOTA
        // CPs.
        click("Option1", 2);
        click("optformat", c.format);
        control<QLineEdit>("kpxinf")->setText(QString::fromStdString((data / c.report).string()));
        control<QLineEdit>("out1name")->setText(inFolder(out, "WGL.RPT"));
        control<QLineEdit>("out2name")->setText(inFolder(out, "RWGL.RPT"));
        control<QComboBox>("numcptext")->setEditText("4");
        control<QComboBox>("numxetatext")->setEditText("2");
        control<QComboBox>("numyotatext")->setEditText("1");
        port.messages.clear();
        click("run");
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].text, "Processing Completed");
        for (const char* name : {"WGL.RPT", "RWGL.RPT"})
            EXPECT_EQ(slurpFile(out / name), slurpFile(data / "expected" / c.expected / name)) << name;
        EXPECT_EQ(app().model.xeta.available, 1);
        EXPECT_EQ(app().model.changed, 0);
    }
}

// A report name typed in fills neither parameter file's name: Run with one of them left empty
// stops the extraction at that file, on either monitor, as a file that cannot be opened does. No
// name stands in the message, and the old extracts stay; with both named the same report is
// extracted.
TEST_F(ExtractScreenTest, AParameterFileLeftWithoutANameStopsTheExtraction) {
    open();
    const fs::path data = QUELLSIM_TEST_DATA "/extract/cmf";
    const QString ips = QString::fromStdString((data / "cmf_ips.txt").string());
    const QString ics = QString::fromStdString((data / "cmf_ics.txt").string());
    // Two blanks after "Opening" because the empty name stands between them.
    const std::string noName = "Error while Opening  - Bad file name: no name given";
    const struct {
        int format;
        QString ips, ics;
        std::string title, text;
    } cases[] = {
        {0, "", ics, "ERROR", noName}, {0, ips, "", "ERROR", noName},
        {1, "", ics, "ERROR", noName}, {1, ips, "", "ERROR", noName},
        {1, "", "", "ERROR", noName},  {1, ips, ics, "", "Processing Completed"},
    };
    const fs::path out = root / "out";
    fs::create_directories(out);
    // Type 1, a compatibility workload run, the type that reads the parameter files.
    click("Option1", 1);
    control<QComboBox>("numcptext")->setEditText("8");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", IPS \"" << c.ips.toStdString()
                                        << "\", ICS \"" << c.ics.toStdString() << "\"");
        // The old extracts are written anew in each case, so the check below shows what this run
        // alone did.
        for (const char* name : {"WKL.RPT", "RWKL.RPT"})
            writeFile(out / name, "old extract\r\n");
        click("optformat", c.format);
        control<QLineEdit>("kpxinf")->setText(
            QString::fromStdString((data / "cmf_workload_activity.txt").string()));
        control<QLineEdit>("ipsfname")->setText(c.ips);
        control<QLineEdit>("icsfname")->setText(c.ics);
        control<QLineEdit>("out1name")->setText(inFolder(out, "WKL.RPT"));
        control<QLineEdit>("out2name")->setText(inFolder(out, "RWKL.RPT"));
        port.messages.clear();
        click("run");
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].title, c.title);
        EXPECT_EQ(port.messages[0].text, c.text);
        // Only the completed run may replace the extracts; each refused run must leave both old.
        const bool extracted = c.text == "Processing Completed";
        for (const char* name : {"WKL.RPT", "RWKL.RPT"})
            EXPECT_EQ(slurpFile(out / name) == "old extract\r\n", !extracted) << name;
    }
}
