// The multi-image run wizard screen on the real widgets, opened as the Run menu opens it: its
// designed state, the image rows, the embedded file picker, the processor buttons' count check,
// field help, Help, Cancel, and its fit on the screen.

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "miwizard_ui_fixture.h"
#include "model/model_file.h"
#include "screens/general/screen1s.h"
#include "shell/file_picker.h"
#include "shell/helpform.h"
#include "shell/label_box.h"
#include "support/fit_checks.h" // names the screens of the fit test by their size
#include "support/text_room.h"
#include "wizard/ui/ngrowth.h"

namespace quellsim::test {
namespace {

// Exercises the multi-image run wizard screen as the Run menu opens it, on top of the shared
// wizard UI fixture. It checks the screen's state on opening, the Delete and Repeat row buttons,
// the embedded file picker, and the count check behind the three processor buttons. It also covers
// field help, Help, Cancel, Run's handing over of entries and its error messages, and the fit of
// the windows on two screen sizes. The helpers change image rows only through Repeat and Delete,
// as a user would, so each test starts from a state the screen can reach. The fit test rebuilds
// the main window for each screen area it is given.
class Mirunwiz1Test : public MiWizardUiTest {
  protected:
    // Reads only the rows up to imageCount, so hidden rows never show up in a comparison.
    QStringList rowTexts(Mirunwiz1* w) {
        QStringList texts;
        for (int r = 0; r < w->imageCount(); ++r)
            texts << w->inpimage(r)->text();
        return texts;
    }
    // Repeating and deleting always act on row 0, and every visible row is then overwritten, so
    // the copies Repeat makes leave nothing behind.
    void setRows(Mirunwiz1* w, const QStringList& texts) {
        // Rows come and go by Repeat and Delete only, as the user makes them.
        while (w->imageCount() < texts.size())
            QTest::mouseClick(named<QPushButton>(w, "imrep", 0), Qt::LeftButton);
        while (w->imageCount() > texts.size())
            QTest::mouseClick(named<QPushButton>(w, "imdel", 0), Qt::LeftButton);
        for (int r = 0; r < texts.size(); ++r)
            w->inpimage(r)->setText(texts[r]);
    }
    // An ASSERT in this helper ends only the helper, not the calling test, so a missing button
    // shows as its own failure followed by the caller's next checks.
    static void click(QWidget* root, const char* name, int index = -1) {
        auto* b = named<QAbstractButton>(root, name, index);
        ASSERT_NE(b, nullptr) << name << " " << index;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

TEST_F(Mirunwiz1Test, TheMenuCommandShowsTheScreenInItsDesignedState) {
    start();
    // What an earlier use of the run wizards left behind.
    app().wizard.processorCount = 5;
    app().growth.rateCount = 3;
    app().growth.lparGrowthPercent[0][4][2] = 12;
    app().run.calibrationRun = 1;
    // Kept so the check at the end can show that filling the candidate rows leaves the model's own
    // XETA description as it was.
    const std::string xetaDescription = app().model.xeta.cpuDescription.str();
    Mirunwiz1* w = openWizard();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Multi Image Run Wizard");
    // Opening records the current file as the original, which Cancel later reads back.
    EXPECT_EQ(app().model.originalFileName, app().model.fileName);
    EXPECT_EQ(app().growth.lparGrowthPercent[0][4][2], 0.0f);
    EXPECT_EQ(app().run.calibrationRun, 0);

    EXPECT_EQ(w->imageCount(), 2);
    // Ten image rows always exist; only the first two show, and each row number box holds its
    // 1-based number.
    for (int r = 0; r < 10; ++r) {
        for (const char* control : {"imdel", "imrep", "imnum", "inpimage", "infptr"})
            EXPECT_EQ(named(w, control, r)->isVisible(), r < 2) << control << " " << r;
        EXPECT_EQ(named<QLineEdit>(w, "imnum", r)->text(), QString::number(r + 1));
    }
    EXPECT_EQ(rowTexts(w), (QStringList{"", ""}));
    EXPECT_EQ(w->period()->currentText(), "Yearly");
    QStringList periods;
    for (int i = 0; i < w->period()->count(); ++i)
        periods << w->period()->itemText(i);
    EXPECT_EQ(periods, (QStringList{"3 Mons", "6 Mons", "Yearly"}));
    EXPECT_EQ(w->numyr()->currentText(), "0");
    // Five interval counts, six growth-rate counts and eight processor counts are on offer, each
    // starting at the text checked just before it.
    EXPECT_EQ(w->numyr()->count(), 5);
    EXPECT_EQ(w->numgr()->currentText(), "0");
    EXPECT_EQ(w->numgr()->count(), 6);
    EXPECT_EQ(w->wruntime()->text(), "400");
    EXPECT_EQ(w->numprocs()->currentText(), "1");
    EXPECT_EQ(w->numprocs()->count(), 8);
    EXPECT_EQ(app().wizard.processorCount, 1);
    EXPECT_EQ(app().growth.rateCount, 0);
    // The picker stays hidden until a row's file button is clicked.
    EXPECT_FALSE(w->picker()->isVisible());
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(named(w, "Line2", i), nullptr) << i;
    for (const char* button : {"procdspl", "xprocdspl", "yprocdspl", "Run", "cancel", "Help"})
        EXPECT_TRUE(named(w, button)->isVisible()) << button;

    // Every candidate starts as the configuration screen's processor; XETA and YOTA as the
    // default specialty processor, without touching the model's own XETA processor.
    Screen1s* s1 = app().screens->find<Screen1s>();
    // The candidate defaults are read from the configuration screen's fields, so it has to be
    // loaded.
    ASSERT_NE(s1, nullptr);
    for (int r = 0; r < 8; ++r) {
        const ProcessorRowText g = w->generalProcessors()->rowText(r);
        EXPECT_EQ(g.description, s1->cpudescr()->text().toStdString()) << r;
        EXPECT_EQ(g.speed, s1->cpuspeed()->text().toStdString()) << r;
        EXPECT_EQ(g.cpus, s1->numcpus()->currentText().toStdString()) << r;
        for (SpecialtyCputablwiz* s : {w->xetaProcessors(), w->yotaProcessors()}) {
            EXPECT_EQ(s->rowText(r).description, "Q334-V20");
            EXPECT_EQ(s->rowText(r).speed, "650.00");
            EXPECT_EQ(s->rowText(r).cpus, "1");
        }
    }
    EXPECT_EQ(app().model.xeta.cpuDescription.str(), xetaDescription);
    // The candidate screens exist but are hidden until a processor button opens them.
    EXPECT_FALSE(w->generalProcessors()->isVisible());
}

TEST_F(Mirunwiz1Test, DeleteAndRepeatKeepTheImageListBetweenOneAndTenRows) {
    Mirunwiz1* w = openWizard();
    struct Case {
        const char* what;
        QStringList before;
        const char* button;
        int row;
        QStringList after;
        bool beep;
    } cases[] = {
        {"Delete the second of three", {"A", "B", "C"}, "imdel", 1, {"A", "C"}, false},
        {"Delete the last row", {"A", "B", "C"}, "imdel", 2, {"A", "B"}, false},
        {"Repeat the first row", {"A", "B"}, "imrep", 0, {"A", "A", "B"}, false},
        {"Repeat the last row", {"A", "B"}, "imrep", 1, {"A", "B", "B"}, false},
        {"Delete the only row", {"A"}, "imdel", 0, {"A"}, true},
        {"Repeat with ten rows",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
         "imrep",
         4,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
         true},
    };
    // Each case builds its starting rows afresh, so no case depends on what the one before left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setRows(w, c.before);
        const int beeps = port.beeps;
        click(w, c.button, c.row);
        EXPECT_EQ(rowTexts(w), c.after);
        // Only a refused click beeps: deleting the only row, or repeating when all ten rows are in
        // use.
        EXPECT_EQ(port.beeps, beeps + (c.beep ? 1 : 0));
        // Visibility has to follow the new count for every one of the ten rows, not just the rows
        // that changed.
        for (int r = 0; r < 10; ++r)
            EXPECT_EQ(w->inpimage(r)->isVisible(), r < c.after.size()) << r;
    }
    // A row hidden by Delete and shown again by Repeat shows the copied text, not its old one.
    setRows(w, {"A", "B", "C"});
    // Row 2's "C" is hidden, and the Repeat of row 0 then shows that slot again with a copied row.
    click(w, "imdel", 2);
    click(w, "imrep", 0);
    EXPECT_EQ(rowTexts(w), (QStringList{"A", "A", "B"}));
}

TEST_F(Mirunwiz1Test, ThePickerFillsTheRowItWasOpenedForAndClosesOnTheOtherActions) {
    const std::filesystem::path work = root / "work";
    std::filesystem::create_directories(work);
    // Two files are written, but the picker lists only the model file.
    writeFile(work / "MODEL.SIM", "");
    writeFile(work / "notes.txt", "");
    Mirunwiz1* w = openWizard();
    setRows(w, {"a", "b", "c", "d"});
    FilePicker* picker = w->picker();

    click(w, "infptr", 3);
    EXPECT_TRUE(picker->isVisible());
    // The picker records the row it was opened for as 0-based 3, and the choice below must land in
    // that row alone.
    EXPECT_EQ(app().picker.target, 3);
    ASSERT_TRUE(picker->setFolderPath(QString::fromStdString(work.string())));
    QListWidget* files = picker->fileList();
    ASSERT_EQ(files->count(), 1) << "model files only";
    EXPECT_EQ(picker->patternBox(), nullptr) << "a type box would list other files";
    // Without the expanded tab mode, a single click on a file chooses it and closes the picker.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(0)).center());
    EXPECT_EQ(w->inpimage(3)->text(),
              FilePicker::joinPath(QString::fromStdString(work.string()), "MODEL.SIM"));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(rowTexts(w).mid(0, 3), (QStringList{"a", "b", "c"}));

    // The next opening starts in the folder chosen last.
    click(w, "infptr", 0);
    // The next opening, even for another row, starts in the last folder chosen.
    EXPECT_EQ(picker->folderPath(), QString::fromStdString(work.string()));

    // Closing without a choice: Delete, Repeat, a heading box, the window's background.
    const std::vector<std::function<void()>> closers = {
        [&] { click(w, "imdel", 3); },
        [&] { click(w, "imrep", 0); },
        [&] { QTest::mouseClick(named<QLineEdit>(w, "label1", 2), Qt::LeftButton); },
        [&] { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2)); },
    };
    for (std::size_t i = 0; i < closers.size(); ++i) {
        click(w, "infptr", 0);
        ASSERT_TRUE(picker->isVisible()) << i;
        const QStringList before = rowTexts(w);
        closers[i]();
        EXPECT_FALSE(picker->isVisible()) << i;
        EXPECT_EQ(rowTexts(w).first(), before.first()) << i;
    }
}

TEST_F(Mirunwiz1Test, WithExpandedTabAClickInTheFileListChoosesNothing) {
    const std::filesystem::path work = root / "work";
    std::filesystem::create_directories(work);
    writeFile(work / "MODEL.SIM", "");
    start();
    // The expanded tab mode is switched on from the main menu before the wizard opens.
    action("mntab")->trigger();
    Mirunwiz1* w = openWizard();
    w->activateWindow();
    click(w, "infptr", 1);
    // Opening the picker in this mode puts the focus on its vollab control.
    EXPECT_EQ(w->picker()->focusWidget(), named(w->picker(), "vollab"));
    ASSERT_TRUE(w->picker()->setFolderPath(QString::fromStdString(work.string())));
    QListWidget* files = w->picker()->fileList();
    const QPoint at = files->visualItemRect(files->item(0)).center();
    // In this mode a single click only selects, so the picker stays open and the row stays empty.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(w->picker()->isVisible());
    EXPECT_EQ(w->inpimage(1)->text(), "");
    // A double click is needed to choose, and it fills row 1.
    QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(w->inpimage(1)->text(),
              FilePicker::joinPath(QString::fromStdString(work.string()), "MODEL.SIM"));
    // The heading box takes focus by Tab in this mode.
    EXPECT_TRUE(named<QLineEdit>(w, "label1", 0)->focusPolicy() & Qt::TabFocus);
}

TEST_F(Mirunwiz1Test, ProcessorButtonsTakeOneToEightProcessorsRoundedHalfToEven) {
    Mirunwiz1* w = openWizard();
    struct Case {
        const char* numprocs;
        int rows; // 0: refused
    } cases[] = {{"0", 0},   {"9", 0},   {"", 0},    {"many", 0}, {"0.9", 0}, {"8.4", 0},
                 {"7.5", 8}, {"2.5", 2}, {"3.5", 4}, {"3", 3},    {"1", 1},   {"8", 8}};
    const struct {
        const char* button;
        const char* screen;
    } buttons[] = {{"procdspl", "cputablwiz"}, {"xprocdspl", "xcputablwiz"}, {"yprocdspl", "ycputablwiz"}};
    for (const auto& b : buttons)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(b.button) + " with \"" + c.numprocs + "\"");
            // Every run starts from six rows, so a refusal can be seen leaving both the count and
            // the rows alone.
            app().wizard.processorCount = 6;
            for (CandidateProcessorScreen* s : {static_cast<CandidateProcessorScreen*>(general()),
                                                static_cast<CandidateProcessorScreen*>(xeta()),
                                                static_cast<CandidateProcessorScreen*>(yota())})
                s->showRows(6);
            w->numprocs()->setEditText(c.numprocs);
            port.messages.clear();
            const int beeps = port.beeps;
            // clickIntoModal returns the object name of the modal window the click opened, or an
            // empty string when none opened.
            const QString shown = clickIntoModal(named<QPushButton>(w, b.button));
            if (c.rows == 0) {
                EXPECT_EQ(shown, "");
                EXPECT_EQ(port.beeps, beeps + 1);
                ASSERT_EQ(port.messages.size(), 1u);
                EXPECT_EQ(port.messages[0].title, "Value Error");
                EXPECT_EQ(port.messages[0].text,
                          "Number of Processors must be between 1 and 8..Press OK to Continue");
                // On a refusal the old count of 6 stays in place.
                EXPECT_EQ(app().wizard.processorCount, 6) << "left as it was";
                continue;
            }
            EXPECT_EQ(shown, b.screen);
            EXPECT_TRUE(port.messages.empty());
            EXPECT_EQ(app().wizard.processorCount, c.rows);
            // Whichever button was clicked, all three candidate screens show exactly the accepted
            // number of rows.
            for (CandidateProcessorScreen* s : {static_cast<CandidateProcessorScreen*>(general()),
                                                static_cast<CandidateProcessorScreen*>(xeta()),
                                                static_cast<CandidateProcessorScreen*>(yota())})
                for (int r = 0; r < 8; ++r)
                    for (QWidget* control :
                         {static_cast<QWidget*>(s->row(r).cpunum), static_cast<QWidget*>(s->row(r).sel),
                          static_cast<QWidget*>(s->row(r).NUMCPUS)})
                        EXPECT_EQ(control->isVisibleTo(s), r < c.rows)
                            << s->objectName().toStdString() << " row " << r;
        }
}

TEST_F(Mirunwiz1Test, FieldHelpNamesTheFieldAndTheImageRow) {
    Mirunwiz1* w = openWizard();
    // Four rows, so the help for row index 3 can be seen to name the 1-based "# 4".
    setRows(w, {"a", "b", "c", "d"});
    struct Case {
        QWidget* field;
        QStringList lines;
    } cases[] = {
        {w->inpimage(3),
         {"Field Name => Input Filename # 4", " ", "Description => Input Configuration Filename"}},
        {w->numgr(),
         {"Field Name => # of Growth Rates", " ",
          "Description => The # of different growth rates to be modeled"}},
        {w->numyr(),
         {"Field Name => # of time intervals", " ",
          "Description => The # of time intervals that will be modeled"}},
        {w->period(),
         {"Field Name => Interval Type", " ",
          "Description => The type of time interval between growth projections"}},
        {w->wruntime(), {}},
        {w->numprocs(), {}},
    };
    // The run time and processor count boxes give no help lines.
    for (const Case& c : cases)
        EXPECT_EQ(fieldHelp(c.field), c.lines) << c.field->objectName().toStdString();
}

TEST_F(Mirunwiz1Test, HelpShowsItem4900) {
    // The help file has a category and item 4900, so Help has to pick the item rather than the
    // first entry.
    writeFile(dataFolder / "QLSMOD.HLP",
              "<cat\r\nCONFIGUR Configuration screen\r\nThe configuration line.\r\n"
              "<item  4900\r\nMulti Image Run Wizard\r\nCombines images on candidate processors.\r\n");
    Mirunwiz1* w = openWizard();
    click(w, "Help");
    Helpform* help = openHelpform();
    ASSERT_NE(help, nullptr);
    QStringList lines;
    for (int i = 0; i < help->helpbox()->count(); ++i)
        lines << help->helpbox()->item(i)->text().trimmed();
    // The helpbox puts an empty line between the item's title and its text.
    EXPECT_EQ(lines, (QStringList{"Multi Image Run Wizard", "", "Combines images on candidate processors."}));
    help->close();
}

TEST_F(Mirunwiz1Test, CancelReadsTheOriginalModelAgainAndTheEntriesStayForTheNextUse) {
    start();
    // The save-as answer has no extension, and the model is saved as orig.SIM.
    dialogs.answers = {(root / "orig").string()};
    action("mnas")->trigger();
    const std::string original = (root / "orig.SIM").string();
    ASSERT_EQ(app().model.fileName, original);
    const std::string savedTitle = app().model.configuration.title.str();
    // An edit that is not saved at the wizard's prompt.
    app().model.configuration.title = "Edited, never saved";
    app().model.changed = 1;
    // The wizard asks to save the changed model, and No keeps the edit only in memory.
    port.answers = {Answer::No};
    Mirunwiz1* w = openWizard();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(port.messages.empty());
    EXPECT_EQ(port.messages.back().title, "Open New Model");
    EXPECT_EQ(port.messages.back().text, "Model has changed. Save Model first? ");
    // Even after No, the original is the saved file and not the edited one.
    EXPECT_EQ(app().model.originalFileName, original);

    setRows(w, {"one.SIM", "two.SIM", "three.SIM"});
    w->numgr()->setEditText("2");
    w->numyr()->setEditText("3");
    w->period()->setEditText("6 Mons");
    w->wruntime()->setText("900");
    w->numprocs()->setEditText("2");
    w->generalProcessors()->setRowText(1, {"KEPT", "10.00", "2"});
    app().wizard.processorCount = 2;
    // The growth screen was used; the next use loads it afresh.
    app().screens->get<Ngrowth>();
    // A run reads images into memory, so Cancel has to read the original back from its file.
    app().model.fileName = (root / "one.SIM").string(); // as a Run leaves it

    click(w, "cancel");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(app().model.fileName, original);
    // The title comes back from the file, so the unsaved edit is gone.
    EXPECT_EQ(app().model.configuration.title.str(), savedTitle);
    EXPECT_FALSE(app().screens->find<Screen1s>()->isHidden());
    QApplication::processEvents();
    // The growth screen is deleted deferred, so posted deletes are delivered before checking that
    // the registry no longer finds it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app().screens->find<Ngrowth>(), nullptr);

    // Reopening gives the same window, with every entry made before Cancel.
    ASSERT_EQ(openWizard(), w);
    EXPECT_EQ(rowTexts(w), (QStringList{"one.SIM", "two.SIM", "three.SIM"}));
    EXPECT_EQ(w->numgr()->currentText(), "2");
    EXPECT_EQ(w->numyr()->currentText(), "3");
    EXPECT_EQ(w->period()->currentText(), "6 Mons");
    EXPECT_EQ(w->wruntime()->text(), "900");
    EXPECT_EQ(w->numprocs()->currentText(), "2");
    EXPECT_EQ(w->generalProcessors()->rowText(1).description, "KEPT");
    EXPECT_EQ(app().wizard.processorCount, 2);
}

TEST_F(Mirunwiz1Test, RunHandsEveryEntryToTheWizardRunAsTyped) {
    start();
    ASSERT_TRUE(action("mnmiwiz")->isEnabled());
    action("mnmiwiz")->trigger();
    Mirunwiz1* w = app().screens->find<Mirunwiz1>();
    ASSERT_NE(w, nullptr);
    setRows(w, {"  first ", "second.SIM", "third"});
    w->period()->setEditText("6 Mons");
    w->numyr()->setEditText(" 3");
    w->numgr()->setEditText("2");
    w->wruntime()->setText("900");
    w->numprocs()->setEditText("2");
    // General row 1 is processor 2, because rows are 0-based and processors 1-based; the padded
    // texts test that nothing is trimmed.
    general()->setRowText(1, {"BIG-8       ", "250.00", " 8"});
    // Row 7 is past the processor count of 2 and hidden, but is handed over all the same.
    general()->setRowText(7, {"HIDDEN", "1.00", "1"});
    // Choosing XETA on row 1 and YOTA on row 0 puts XETA on processor 2 and YOTA on processor 1.
    xeta()->choose(1, true);
    xeta()->setRowText(1, {"TWIN", "50.00", "2"});
    yota()->choose(0, true);

    // runInputs copies the screens' texts as they stand; checking and conversion happen later, in
    // the wizard run.
    const MiWizardInputs in = w->runInputs();
    EXPECT_EQ(in.imageCount, 3);
    EXPECT_EQ(in.imageRow[1], "  first ");
    EXPECT_EQ(in.imageRow[2], "second.SIM");
    EXPECT_EQ(in.imageRow[3], "third");
    EXPECT_EQ(in.imageRow[4], "") << "rows beyond the count are not handed over";
    EXPECT_EQ(in.intervalType, "6 Mons");
    EXPECT_EQ(in.intervalCount, " 3");
    EXPECT_EQ(in.rateCount, "2");
    EXPECT_EQ(in.runTime, "900");
    EXPECT_EQ(in.processorCount, "2");
    EXPECT_EQ(in.processor(2).description, "BIG-8       ");
    EXPECT_EQ(in.processor(2).speed, "250.00");
    EXPECT_EQ(in.processor(2).cpus, " 8");
    EXPECT_EQ(in.processor(8).description, "HIDDEN") << "all eight rows, as the screens hold them";
    EXPECT_FALSE(in.processor(1).xeta);
    EXPECT_TRUE(in.processor(2).xeta);
    EXPECT_EQ(in.processor(2).xetaDescription, "TWIN");
    EXPECT_EQ(in.processor(2).xetaSpeed, "50.00");
    EXPECT_EQ(in.processor(2).xetaCpus, "2");
    EXPECT_TRUE(in.processor(1).yota);
    // YOTA's row 0 was never edited, so processor 1 carries the default specialty description.
    EXPECT_EQ(in.processor(1).yotaDescription, "Q334-V20");
    EXPECT_FALSE(in.processor(2).yota);
}

TEST_F(Mirunwiz1Test, RunReportsABadEntryAndLeavesTheScreenAsItWas) {
    Mirunwiz1* w = openWizard();
    struct Case {
        const char* runTime;
        QStringList images;
        const char* title;
        const char* text;
    } cases[] = {
        {"5",
         {"a.SIM", "b.SIM"},
         "Value Error",
         "Model Run Time must be between 10 and 10,000..Press OK to Continue"},
        {"400", {"a.SIM", "   "}, "Error", "Bad File Name for Input Image # 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setRows(w, c.images);
        w->wruntime()->setText(c.runTime);
        // The picker and a processor screen are opened first, so the test can see that Run hides
        // both even when it then refuses.
        click(w, "infptr", 0);
        xeta()->show();
        port.messages.clear();
        click(w, "Run");
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].title, c.title);
        EXPECT_EQ(port.messages[0].text, c.text);
        EXPECT_FALSE(w->picker()->isVisible());
        EXPECT_FALSE(xeta()->isVisible()) << "Run hides the processor screens";
        EXPECT_TRUE(w->isVisible());
        // A refused Run leaves the rows and the run time as they were typed.
        EXPECT_EQ(rowTexts(w), c.images);
        EXPECT_EQ(w->wruntime()->text(), c.runTime);
    }
}

TEST_F(Mirunwiz1Test, CancelAndTheCloseBoxWaitForTheRunToEnd) {
    Mirunwiz1* w = openWizard();
    const std::string current = (root / "image.SIM").string();
    app().model.fileName = current; // as a run reading an image leaves it
    // While a run is active, Cancel and the close box both beep and change nothing.
    app().multiImage.runActive = true;
    int beeps = port.beeps;
    click(w, "cancel");
    EXPECT_EQ(port.beeps, beeps + 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(app().model.fileName, current) << "the run's model stays in memory";
    beeps = port.beeps;
    // close() returns false because the close is refused, and the window stays up.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(port.beeps, beeps + 1);
    EXPECT_TRUE(w->isVisible());
    app().multiImage.runActive = false;
    // Once the run has ended, closing is allowed and reads the original model back.
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(app().model.fileName, app().model.originalFileName);
}

// The screen and its processor screens fit the usable screen area, and their texts their boxes.
class MiWizardFitTest : public Mirunwiz1Test, public ::testing::WithParamInterface<ScreenArea> {};

TEST_P(MiWizardFitTest, WindowsFitTheScreenAndTextsTheirBoxes) {
    const ScreenArea area = GetParam();
    // A fresh main window is built for the given screen area, so the windows size themselves to
    // it.
    window = std::make_unique<Mdistart>(StartupOptions{programFolder, dataFolder, &port, &dialogs, area});
    Mirunwiz1* w = openWizard();
    // Ten rows with the picker open on the last one is the tallest the screen gets.
    setRows(w, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    QTest::mouseClick(named<QPushButton>(w, "infptr", 9), Qt::LeftButton);
    ASSERT_TRUE(w->picker()->isVisible());
    // Window heights exclude the frame, so a 32-pixel title bar is added before comparing with the
    // usable height.
    constexpr int kTitleBar = 32;
    auto within = [&](QWidget* win) {
        QApplication::processEvents();
        const std::string name = win->objectName().toStdString();
        EXPECT_LE(win->height() + kTitleBar, area.availableHeight) << name;
        EXPECT_LE(win->width(), area.availableWidth) << name;
        for (QWidget* child : win->findChildren<QWidget*>()) {
            // The picker is a window of its own over the screen.
            if (!child->isVisibleTo(win) || child->window() != win)
                continue;
            const QRect r(child->mapTo(win, QPoint(0, 0)), child->size());
            EXPECT_LE(r.bottom(), win->height()) << name << " " << child->objectName().toStdString();
            EXPECT_LE(r.right(), win->width()) << name << " " << child->objectName().toStdString();
        }
        for (QLineEdit* box : win->findChildren<QLineEdit*>())
            if (box->objectName() == "label1" || box->objectName().startsWith("label1_")) {
                EXPECT_TRUE(fits(box, box->text()));
            }
    };
    within(w);
    // A typical path and the two-digit row number must fit in the last row while the picker is
    // open.
    EXPECT_TRUE(fits(w->inpimage(9), kTypicalPath)) << "with the picker open";
    EXPECT_TRUE(fits(named<QLineEdit>(w, "imnum", 9), "10"));
    for (CandidateProcessorScreen* s : {static_cast<CandidateProcessorScreen*>(general()),
                                        static_cast<CandidateProcessorScreen*>(xeta())}) {
        // All eight candidate rows are shown, since eight is the most any screen can hold.
        app().wizard.processorCount = 8;
        s->showRows(8);
        s->show();
        within(s);
        EXPECT_TRUE(fits(s->row(7).CPUSPEED, "99999.00"));
        EXPECT_TRUE(fits(s->row(7).CPUDESCR, "Q334-V20    "));
        s->hide();
    }
}

// A large area with a shorter usable height, and a 1024 by 768 one.
INSTANTIATE_TEST_SUITE_P(Screens, MiWizardFitTest,
                         ::testing::Values(ScreenArea{1920, 1080, 1920, 1040, 96},
                                           ScreenArea{1024, 768, 1024, 768, 96}));

} // namespace
} // namespace quellsim::test
