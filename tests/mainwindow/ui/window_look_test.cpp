// How every window of the program is drawn, read from its picture as a person sees it: the colour
// each caption and column heading draws its text in (and the grey behind it where the window is
// grey), the fields of the tools, run and report windows and dialogs drawn blue and red while they
// have the focus, the dividers each window shows between its parts, and the bold fonts and the
// program's font size where the windows are drawn so. The windows come up as a person opens them:
// by their menu items and their parents' buttons.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "extract/ui/lparsel.h"
#include "modelbuild/build_fixtures.h"
#include "modelbuild/ui/build2.h"
#include "modelbuild/ui/build_lpar_screen.h"
#include "modelbuild/ui/datimsel.h"
#include "modelbuild/ui/wkldsel.h"
#include "multiimage/ui/multiim.h"
#include "run/ui/graphs.h"
#include "run/ui/run_control.h"
#include "run/ui/srunfrmm.h"
#include "shell/file_picker.h"
#include "shell_fixture.h"
#include "sim/sim_fixtures.h"
#include "support/modal_script.h"
#include "support/multi_image_screen.h"
#include "support/shown_window.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);      // the toolkit's colour 255
const QColor kBlue(0, 0, 255);     // the toolkit's colour 16711680
const QColor kGrey(224, 224, 224); // &H00E0E0E0, the grey of the program's screens

// A caption, heading or row number and the colour its text is drawn in; where the window is grey,
// the grey behind it.
struct CaptionLook {
    const char* window;
    const char* control;
    QColor ink;
    std::optional<QColor> behind;
};

const CaptionLook kCaptions[] = {
    // The definition screens: black captions and headings on the grey; the specialty workload
    // screens' note in red.
    {"screen1s", "label1_1", kBlack, kGrey},
    {"screen2s", "label1_3", kBlack, kGrey},
    {"screen3s", "label1_2", kBlack, kGrey},
    {"xconfig", "label1_0", kBlack, kGrey},
    {"xworkl", "label1_2", kRed, kGrey},
    {"xworkl", "label1_1", kBlack, kGrey},
    {"xlparscr", "label1_0", kBlack, kGrey},
    {"yconfig", "label1_1", kBlack, kGrey},
    {"yworkl", "label1_2", kRed, kGrey},
    {"ylparscr", "label1_4", kBlack, kGrey},
    {"multplier", "label1", kBlack, {}},
    {"multall", "label1", kBlack, {}},
    {"multlpar", "label1", kBlack, {}},
    // The tools and the run windows.
    {"merge", "label1", kBlack, {}},
    {"calibrat", "label1_1", kBlack, {}},
    {"extract", "label1_3", kBlack, {}},
    {"smultiru", "label1", kBlack, {}},
    {"srunfRMM", "label1_6", kBlack, {}},
    {"printquest", "label1", kBlack, {}},
    {"sgraphin", "label1_0", kBlack, kGrey},
    // The graphs: white, with grey value boxes; the logical capacity mark blue.
    {"sgraphou", "getime", kBlack, kGrey},
    {"sgrapho2", "GCPU", kBlack, kGrey},
    {"sgrapho2", "lcpulab", kBlue, QColor(255, 255, 255)},
    // The help windows' lists on the grey.
    {"helpform", "helpbox", kBlack, kGrey},
    {"fieldhlp", "helpbox", kBlack, kGrey},
    {"lparsel", "label2_0", kBlack, {}},
    // The multi-image screen: title and step headings black, the column headings red.
    {"multiim", "label1_0", kBlack, kGrey},
    {"multiim", "label1_1", kBlack, kGrey},
    {"multiim", "label1_3", kBlack, kGrey},
    {"multiim", "label1_5", kBlack, kGrey},
    {"multiim", "label1_9", kBlack, kGrey},
    {"multiim", "label1_6", kRed, kGrey},
    {"multiim", "label1_2", kRed, kGrey},
    {"multiim", "label1_4", kRed, kGrey},
    {"multiim", "label1_7", kRed, kGrey},
    {"multiim", "label1_8", kRed, kGrey},
    {"incllpar", "title", kBlack, {}},
    {"incllpar", "proctype", kBlue, {}},
    {"incllpar", "label1_9", kRed, {}},
    {"incllpar", "lpnm_0", kBlue, {}},
    // The run wizard: its captions on the grey, the column heads of Step 3 black.
    {"runwizard", "label1_0", kBlack, kGrey},
    {"runwizard", "label1_6", kBlack, kGrey},
    {"runwizard", "label1_9", kBlack, kGrey},
    {"ngrowth", "label1_0", kBlack, {}},
    {"lparwiz", "label1_0", kBlack, {}},
    // The multi-image run wizard and its processor screens: titles black, column headings and row
    // numbers red.
    {"mirunwiz1", "label1_0", kBlack, kGrey},
    {"cputablwiz", "label1_5", kBlack, kGrey},
    {"cputablwiz", "cpunum_0", kRed, kGrey},
    {"xcputablwiz", "label1_4", kBlack, kGrey},
    {"xcputablwiz", "label1_1", kRed, kGrey},
    {"xcputablwiz", "cpunum_0", kRed, kGrey},
    {"ycputablwiz", "label1_5", kRed, kGrey},
    {"ycputablwiz", "cpunum_0", kRed, kGrey},
    // The model build and its steps.
    {"build2", "label1_0", kBlack, {}},
    {"xetaopt", "label1_0", kBlack, {}},
    {"xetaopt", "label1_5", kRed, {}},
    {"yotaopt", "label1_5", kRed, {}},
    {"datimsel", "label1", kRed, {}},
    {"WKLDSEL", "label2_0", kBlack, {}},
    {"WKLDSEL", "label2_4", kRed, {}},
    {"lparscr", "label1_0", kBlack, kGrey},
    {"xblparscr", "label1_0", kBlack, kGrey},
    {"yblparscr", "label1_0", kBlack, kGrey},
};

// A field a person types in, outside the definition screens (whose fields have tests of their own):
// its text drawn blue, and red while it has the focus. A row is looked at where its field is shown.
struct FieldLook {
    const char* window;
    const char* field;
};

const FieldLook kFields[] = {
    // The merge tool and the multiple-run screen: the file names.
    {"merge", "mcnames_0"},
    {"merge", "mcout"},
    {"smultiru", "mcnames_0"},
    // The calibration screen: targets, differences and the seconds of a pass.
    {"calibrat", "ctarg_0"},
    {"calibrat", "maxd_0"},
    {"calibrat", "numint"},
    // The extraction screen: the file names, the filters and the CP counts, each where its report
    // type or filter shows it.
    {"extract", "kpxinf"},
    {"extract", "ipsfname"},
    {"extract", "icsfname"},
    {"extract", "out1name"},
    {"extract", "out2name"},
    {"extract", "out3name"},
    {"extract", "sysidtext"},
    {"extract", "tim1hh"},
    {"extract", "tim1mm"},
    {"extract", "tim2hh"},
    {"extract", "tim2mm"},
    {"extract", "numcptext"},
    {"extract", "numxetatext"},
    {"extract", "numyotatext"},
    // The print option screens of a run and of the build's workload analysis.
    {"printquest", "fntext"},
    {"printquest", "fnnumeric"},
    {"wprintquest", "fntext"},
    {"wprintquest", "fnnumeric"},
    // The LPAR chooser's names, the wizards' growth screen's rate count and the build's YOTA step's
    // report name.
    {"lparsel", "lpnames_0"},
    {"ngrowth", "numgr"},
    {"yotaopt", "yotatext"},
};

// The dividers a window shows: `name`, elements 0.. in order from the top, each across the window
// between the two controls of its pair.
struct DividerLook {
    const char* window;
    const char* name;
    std::vector<std::pair<const char*, const char*>> between;
};

const DividerLook kDividers[] = {
    // Under the title, above Step 3, above the buttons (Steps 1 and 2 stand side by side).
    {"multiim", "Line2", {{"label1_0", "label1_1"}, {"inpimage_1", "label1_5"}, {"ynumcpus", "Run"}}},
    // Between the title, the three steps and the buttons.
    {"runwizard",
     "Line2",
     {{"label1_0", "label1_1"}, {"wruntime", "label1_2"}, {"tabldspl", "label1_6"}, {"numcpus_0", "Run"}}},
    {"mirunwiz1",
     "Line2",
     {{"label1_0", "label1_1"}, {"inpimage_1", "label1_2"}, {"wruntime", "label1_7"}, {"numprocs", "Run"}}},
    // Eight dividers part the build screen's groups of fields, its steps and its buttons.
    {"build2",
     "divider",
     {{"label1_0", "label1_1"},
      {"numcpus", "label1_4"},
      {"cputext", "label1_9"},
      {"xetatext", "label1_10"},
      {"yotatext", "label1_5"},
      {"wkltext", "label1_6"},
      {"timlab", "cpu"},
      {"yreport", "help"}}},
};

// A control drawn bold or not, and whether at the program's font size (the screen scale's).
struct FontLook {
    const char* window;
    const char* control;
    std::optional<bool> bold;
    bool programSize;
};

const FontLook kFonts[] = {
    // The configuration screens: captions, fields, count boxes, "S" and the Y/N pairs bold.
    {"screen1s", "label1_1", true, true},
    {"screen1s", "numcpus", true, true},
    {"screen1s", "numwkl", true, true},
    {"screen1s", "sel", true, true},
    {"xconfig", "numcpus", true, true},
    {"xconfig", "sel", true, true},
    {"xconfig", "Option1", true, true},
    {"xconfig", "Option6", true, true},
    {"yconfig", "numlpars", true, true},
    {"yconfig", "Option2", true, true},
    // The multiplication dialogs at the program's size, caption and factor alike.
    {"multplier", "label1", {}, true},
    {"multplier", "multfactor", {}, true},
    {"multplier", "OK1", {}, true},
    {"multlpar", "label1", {}, true},
    // The run wizard and its steps at the program's size.
    {"runwizard", "label1_0", {}, true},
    {"runwizard", "basename", true, true},
    {"ngrowth", "label1_0", {}, true},
    {"lparwiz", "label1_0", {}, true},
    {"xlparwiz", "label1_0", {}, true},
    {"ylparwiz", "label1_0", {}, true},
    // The build's LPAR reviews: every control bold but Back and Next.
    {"xblparscr", "label1_0", true, true},
    {"xblparscr", "LPNUM_0", true, true},
    {"xblparscr", "Command1", true, true},
    {"xblparscr", "Option1_0", true, true},
    {"xblparscr", "back", false, true},
    {"yblparscr", "label1_0", true, true},
    {"lparscr", "Command1", true, true},
    // The processor screens of the multi-image run wizard, in bold.
    {"xcputablwiz", "cpunum_0", true, true},
    {"xcputablwiz", "OK", true, true},
    {"ycputablwiz", "Option1_0", true, true},
};

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 40 && std::abs(a.green() - b.green()) <= 40 &&
           std::abs(a.blue() - b.blue()) <= 40;
}

// The colours a control is drawn in, read from its window's picture where the control lies: the
// colour most of it has (what lies behind its text), and its text's: of the colours there, the one
// farthest from that (the core of the strokes; their edges blend into what is behind). `leaveOut`,
// in the control's own coordinates, is no part of the text (a field's text cursor, which the style
// draws in a colour of its own).
struct Drawn {
    QColor behind;
    QColor ink;
};

Drawn drawnColours(QWidget* control, const QRect& leaveOut = {}) {
    QWidget* window = control->window();
    const QImage picture =
        window->grab(QRect(control->mapTo(window, QPoint(0, 0)), control->size())).toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (!leaveOut.contains(x, y))
                ++counts[picture.pixel(x, y)];
    Drawn drawn;
    int most = -1;
    for (const auto& [rgb, n] : counts)
        if (n > most) {
            most = n;
            drawn.behind = QColor::fromRgb(rgb);
        }
    int farthest = -1;
    for (const auto& [rgb, n] : counts) {
        const QColor c = QColor::fromRgb(rgb);
        const int d = std::abs(c.red() - drawn.behind.red()) + std::abs(c.green() - drawn.behind.green()) +
                      std::abs(c.blue() - drawn.behind.blue());
        if (d > farthest) {
            farthest = d;
            drawn.ink = c;
        }
    }
    return drawn;
}

std::string name(const QColor& c) {
    return c.name().toStdString();
}

// Where `w` lies in its window, top to bottom.
int topIn(QWidget* w) {
    return w->mapTo(w->window(), QPoint(0, 0)).y();
}
int bottomIn(QWidget* w) {
    return topIn(w) + w->height() - 1;
}

class WindowLookTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        writeFile(dataFolder / "CPUMIPSZ.DAT", "Q118-K40           1     63.0\r\n"
                                               "Q900-A4            4    600.0\r\n"
                                               "Q334-V20           1   650.0 XY\r\n");
        startMaximised();
    }
    void TearDown() override {
        hideOtherWindows();
        ShellTest::TearDown();
    }

    // Checks every row of the tables that names `w`'s window.
    void look(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        const QString window = w->objectName();
        const std::string where = window.toStdString() + " \"" + w->windowTitle().toStdString() + "\"";
        for (std::size_t i = 0; i < std::size(kCaptions); ++i) {
            const CaptionLook& c = kCaptions[i];
            if (window != c.window)
                continue;
            seenCaptions.insert(i);
            auto* control = named(w, c.control);
            if (!control || !control->isVisible()) {
                ADD_FAILURE() << where << ": no " << c.control << " in sight";
                continue;
            }
            const Drawn drawn = drawnColours(control);
            EXPECT_TRUE(near(drawn.ink, c.ink))
                << where << ": " << c.control << " drawn in " << name(drawn.ink) << ", not " << name(c.ink);
            if (c.behind) {
                EXPECT_EQ(name(drawn.behind), name(*c.behind)) << where << ": behind " << c.control;
            }
        }
        for (std::size_t i = 0; i < std::size(kFields); ++i) {
            const FieldLook& f = kFields[i];
            if (window != f.window)
                continue;
            auto* field = named(w, f.field);
            if (!field) {
                ADD_FAILURE() << where << ": no " << f.field;
                continue;
            }
            if (!field->isVisible())
                continue;
            seenFields.insert(i);
            checkFocusColours(w, field, where + ": " + f.field);
        }
        for (std::size_t i = 0; i < std::size(kDividers); ++i) {
            const DividerLook& d = kDividers[i];
            if (window != d.window)
                continue;
            seenDividers.insert(i);
            checkDividers(w, d, where);
        }
        for (std::size_t i = 0; i < std::size(kFonts); ++i) {
            const FontLook& f = kFonts[i];
            if (window != f.window)
                continue;
            seenFonts.insert(i);
            auto* control = named(w, f.control);
            if (!control) {
                ADD_FAILURE() << where << ": no " << f.control;
                continue;
            }
            if (f.bold) {
                EXPECT_EQ(control->font().bold(), *f.bold) << where << ": " << f.control << " bold";
            }
            if (f.programSize) {
                EXPECT_DOUBLE_EQ(control->font().pointSizeF(), app().scale.fontSize)
                    << where << ": " << f.control << " at the program's font size";
            }
        }
    }

    // The field's text drawn blue without the focus and red with it, the window having the keys.
    void checkFocusColours(QWidget* w, QWidget* field, const std::string& where) {
        auto* combo = qobject_cast<QComboBox*>(field);
        auto* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(field);
        ASSERT_NE(edit, nullptr) << where << ": a text field";
        // Something to draw: an empty field shows no colour.
        if (edit->text().isEmpty())
            edit->setText("HIM 12");
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, 10000)) << where;
        field->clearFocus();
        QApplication::processEvents();
        const Drawn left = drawnColours(edit);
        EXPECT_TRUE(near(left.ink, kBlue)) << where << " without the focus drawn in " << name(left.ink);
        field->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(field->hasFocus()) << where;
        // Selected text is drawn in the selection's colours, not the field's; the blinking cursor
        // (put after the text) in the style's. The field reports a band around the cursor: its
        // middle is the cursor's line.
        edit->deselect();
        edit->end(false);
        const QRect around = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QRect cursor(around.center().x() - 2, 0, 5, edit->height());
        const Drawn focused = drawnColours(edit, cursor);
        EXPECT_TRUE(near(focused.ink, kRed)) << where << " with the focus drawn in " << name(focused.ink);
        field->clearFocus();
    }

    // The window's dividers of the row's name: as many as the row has pairs, each a drawn line across
    // the window between its pair's controls.
    void checkDividers(QWidget* w, const DividerLook& d, const std::string& where) {
        std::vector<QFrame*> lines;
        for (QFrame* f : w->findChildren<QFrame*>())
            if (f->objectName().startsWith(QString(d.name) + "_"))
                lines.push_back(f);
        EXPECT_EQ(lines.size(), d.between.size()) << where << ": " << d.name << " dividers";
        for (std::size_t k = 0; k < d.between.size(); ++k) {
            const std::string line = std::string(d.name) + "_" + std::to_string(k);
            auto* f = named<QFrame>(w, QString::fromStdString(line));
            if (!f || !f->isVisible()) {
                ADD_FAILURE() << where << ": no " << line << " in sight";
                continue;
            }
            EXPECT_EQ(f->frameShape(), QFrame::HLine) << where << ": " << line;
            EXPECT_GE(f->width(), w->width() * 9 / 10) << where << ": " << line << " across the window";
            QWidget* above = named(w, d.between[k].first);
            QWidget* below = named(w, d.between[k].second);
            if (!above || !below) {
                ADD_FAILURE() << where << ": " << line << ": no " << d.between[k].first << " or "
                              << d.between[k].second;
                continue;
            }
            EXPECT_LT(bottomIn(above), topIn(f) + f->height() / 2)
                << where << ": " << line << " below " << d.between[k].first;
            EXPECT_GT(topIn(below), topIn(f) + f->height() / 2)
                << where << ": " << line << " above " << d.between[k].second;
            // Drawn: along its middle a line of the window's text colour.
            const QImage picture = f->grab().toImage();
            int dark = 0;
            for (int x = 0; x < picture.width(); ++x)
                for (int y = 0; y < picture.height(); ++y)
                    if (qGray(picture.pixel(x, y)) < 100) {
                        ++dark;
                        break;
                    }
            EXPECT_GE(dark, picture.width() * 9 / 10) << where << ": " << line << " drawn";
        }
    }

    QWidget* frontScreen() {
        QMdiSubWindow* sub = window->mdiArea()->currentSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    // Looks at the modal window `name` that `act` opens, then closes it.
    void lookAtModal(const std::function<void()>& act, const QString& name) {
        whileModal(act, name, [&](QWidget* modal) {
            look(modal);
            closeModal(modal);
        });
    }

    std::set<std::size_t> seenCaptions, seenFields, seenDividers, seenFonts;
};

TEST_F(WindowLookTest, EveryWindowDrawsItsCaptionsFieldsDividersAndFontsAsDesigned) {
    // A model with XETA and YOTA CPs, so that every definition screen is in reach.
    const auto model = root / "two.sim";
    Model specialty = specialtyImageModel("PROD", "TEST");
    ASSERT_FALSE(writeModelFile(specialty, model).has_value());
    dialogs.answers.push_back(model.string());
    action("mnopen")->trigger();
    for (const char* item : {"mnscr1", "mnscr2", "mnscr3", "mnxConfig", "mnXWklds", "mnXLPARs", "mnYconfig",
                             "mnYWklds", "mnylpars"}) {
        ASSERT_TRUE(action(item)->isEnabled()) << item;
        action(item)->trigger();
        look(frontScreen());
    }
    // The multiplication dialogs of the workload and LPAR screens.
    for (const auto& [menu, button, dialog] :
         {std::tuple{"mnscr2", "mult_0", "multplier"}, std::tuple{"mnscr2", "multsys", "multall"},
          std::tuple{"mnscr3", "mult_1", "multlpar"}}) {
        action(menu)->trigger();
        named<QPushButton>(frontScreen(), button)->click();
        QWidget* d = shownWindow(dialog);
        look(d);
        if (d)
            named<QPushButton>(d, "cancel")->click();
    }

    // The tools and wizards of the menus.
    for (const char* item : {"mnmerge", "mnucalib", "mnextract", "mnuwiz", "mnumi", "mnmiwiz"}) {
        action(item)->trigger();
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible() && !w->inherits("QMenu"))
                look(w);
        hideOtherWindows();
    }
    lookAtModal([&] { action("mnmrun")->trigger(); }, "smultiru");

    // A run: the monitor, its print options and its graph selection.
    action("mnsrun")->trigger();
    Srunfrmm* monitor = runMonitor(app());
    ASSERT_TRUE(monitor->isVisible());
    look(monitor);
    lookAtModal([&] { monitor->button(kPrintButton)->click(); }, "printquest");
    whileModal([&] { openPerformanceGraph(app(), monitor); }, "sgraphin",
               [&](QWidget* modal) {
                   look(modal);
                   named<QPushButton>(modal, "Command2")->click();
               });
    look(shownWindow("sgraphou"));
    closeGraphs(app());
    openUtilizationGraph(app(), monitor);
    look(shownWindow("sgrapho2"));
    closeGraphs(app());
    hideOtherWindows();

    // The help of a category and of a field.
    action("mnuh1")->trigger();
    look(shownWindow("helpform"));
    hideOtherWindows();
    action("mnscr1")->trigger();
    lookAtModal([&] { QTest::keyClick(named(frontScreen(), "TOTIME"), Qt::Key_F1); }, "fieldhlp");

    // The extraction's LPAR chooser, as an extraction opens it.
    action("mnextract")->trigger();
    QWidget* extract = shownWindow("extract");
    ASSERT_NE(extract, nullptr);
    // The fields the filters and the workload report types show.
    named<QRadioButton>(extract, "Option3_0")->click();
    named<QRadioButton>(extract, "Option5_0")->click();
    for (const char* type : {"Option1_1", "Option1_2"}) {
        named<QRadioButton>(extract, type)->click();
        look(extract);
    }
    QtLparChooser chooser(&app().scale, app().view, extract);
    LparChooserResult chosen;
    ModalScript chooserScript;
    chooserScript.answers["lparsel"] = [&](QWidget* modal) {
        look(modal);
        named<QPushButton>(modal, "Cancel")->click();
    };
    chooser.choose(kGeneralType, {{"PROD", "SHR", 2}, {"TEST", "DED", 2}}, chosen);
    hideOtherWindows();

    // The multi-image run wizard's processor screens.
    action("mnmiwiz")->trigger();
    QWidget* mi = shownWindow("mirunwiz1");
    ASSERT_NE(mi, nullptr);
    for (const auto& [button, screen] :
         {std::pair{"procdspl", "cputablwiz"}, std::pair{"xprocdspl", "xcputablwiz"},
          std::pair{"yprocdspl", "ycputablwiz"}})
        lookAtModal([&, button = button] { named<QPushButton>(mi, button)->click(); }, screen);
    hideOtherWindows();

    // The multi-image Run: the inclusion dialog, as it asks about the general LPARs (the caller
    // draws the type words of the specialty ones in its own colour).
    action("mnumi")->trigger();
    Multiim* multi = app().screens->find<Multiim>();
    ASSERT_NE(multi, nullptr);
    fillForSpecialtyRun(multi, root);
    ModalScript runScript;
    runScript.answers["incllpar"] = [&](QWidget* modal) {
        if (named<QLineEdit>(modal, "proctype")->text() == "General Purpose CPs")
            look(modal);
        named<QPushButton>(modal, "Command1")->click();
    };
    for (const char* screen : {"milpar", "xmilpar", "ymilpar"})
        runScript.answers[screen] = [](QWidget* modal) { named<QPushButton>(modal, "Command1")->click(); };
    named<QPushButton>(multi, "Run")->click();
    hideOtherWindows();

    // The run wizard's growth screen and LPAR steps.
    action("mnuwiz")->trigger();
    QWidget* wizard = shownWindow("runwizard");
    ASSERT_NE(wizard, nullptr);
    named<QLineEdit>(wizard, "basename")->setText(QString::fromStdString(model.string()));
    named<QComboBox>(wizard, "numgr")->setEditText("2");
    lookAtModal([&] { named<QPushButton>(wizard, "tabldspl")->click(); }, "ngrowth");
    ModalScript steps;
    steps.answers["lparwiz"] = [&](QWidget* step) {
        look(step);
        named<QRadioButton>(step, "opt1")->click();
        named<QRadioButton>(step, "Opt3")->click();
        named<QPushButton>(step, "OK")->click();
        step->close();
    };
    steps.answers["xlparwiz"] = [&](QWidget* step) {
        look(step);
        named<QPushButton>(step, "Command1")->click();
    };
    steps.answers["ylparwiz"] = [&](QWidget* step) {
        look(step);
        step->close();
    };
    named<QPushButton>(wizard, "Run")->click();
    hideOtherWindows();

    // The model build from two extracts: the build screen, its option steps, the interval and
    // workload selections and the general LPAR review.
    const auto extracts = root / "extracts";
    std::filesystem::create_directories(extracts);
    writeFile(extracts / "LPAR.RPT",
              lparExtract({"PROD", "TEST"}, {{"12/01/2026", "09.45.00", {30, 10, 40}},
                                             {"12/01/2026", "10.00.00", {40, 10, 50}}}));
    writeFile(extracts / "WKL.RPT", compatibilityExtract({workloadRow("10.00.00", "ONLINE", 1, 1, 250, 25)}));
    app().model.changed = 0;
    action("mnbuild")->trigger();
    QApplication::processEvents();
    Build2* b = app().screens->find<Build2>();
    ASSERT_NE(b, nullptr);
    look(b);
    b->cpudescr()->setText("Q900-A4");
    b->cpuspeed()->setText("150.00");
    b->numcpus()->setEditText("4");
    b->cputext()->setText(QString::fromStdString((extracts / "LPAR.RPT").string()));
    b->wkltext()->setText(QString::fromStdString((extracts / "WKL.RPT").string()));
    for (const auto& [step, dialog] : {std::pair{"xreport", "xetaopt"}, std::pair{"yreport", "yotaopt"}})
        whileModal([&, step = step] { named<QPushButton>(b, step)->click(); }, dialog,
                   [&](QWidget* modal) {
                       // The YOTA step's fields switched on for a look ("Y"), and off again.
                       const bool yota = modal->objectName() == "yotaopt";
                       if (yota)
                           named<QRadioButton>(modal, "Option1")->click();
                       look(modal);
                       if (yota)
                           named<QRadioButton>(modal, "Option2")->click();
                       named<QPushButton>(modal, "OK")->click();
                   });
    named<QPushButton>(b, "seldatim")->click();
    Datimsel* d = app().screens->find<Datimsel>();
    ASSERT_NE(d, nullptr);
    look(d);
    d->pick(2, 3);
    named<QPushButton>(b, "selwkl")->click();
    Wkldsel* w = app().screens->find<Wkldsel>();
    ASSERT_TRUE(w && w->isVisible());
    look(w);
    named<QPushButton>(w, "Command3")->click();
    QWidget* print = shownWindow("wprintquest");
    look(print);
    if (print)
        print->close();
    whileModal([&] { w->toggleMark(1); }, "seltype",
               [&](QWidget* modal) {
                   named<QRadioButton>(modal, "Option1")->click();
                   named<QPushButton>(modal, "Command1")->click();
               });
    ModalScript reviews;
    reviews.answers["lparscr"] = [&](QWidget* modal) {
        look(modal);
        named<QPushButton>(modal, "Command1")->click();
    };
    named<QPushButton>(w, "Command1")->click();
    QApplication::processEvents();
    EXPECT_EQ(reviews.seen, std::vector<QString>{"lparscr"});
    hideOtherWindows();
    // The XETA and YOTA reviews, over the LPARs of the model in memory.
    for (const int type : {kXetaType, kYotaType}) {
        BuildLparScreen review(app(), type, window.get());
        review.show();
        look(&review);
        review.hide();
    }

    // Every row of the tables was looked at.
    for (std::size_t i = 0; i < std::size(kCaptions); ++i)
        EXPECT_TRUE(seenCaptions.count(i))
            << kCaptions[i].window << " " << kCaptions[i].control << " not seen";
    for (std::size_t i = 0; i < std::size(kFields); ++i)
        EXPECT_TRUE(seenFields.count(i)) << kFields[i].window << " " << kFields[i].field << " not seen";
    for (std::size_t i = 0; i < std::size(kDividers); ++i)
        EXPECT_TRUE(seenDividers.count(i)) << kDividers[i].window << " not seen";
    for (std::size_t i = 0; i < std::size(kFonts); ++i)
        EXPECT_TRUE(seenFonts.count(i)) << kFonts[i].window << " " << kFonts[i].control << " not seen";
}

} // namespace
} // namespace quellsim::test
