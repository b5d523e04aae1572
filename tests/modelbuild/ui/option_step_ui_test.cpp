#include <QRadioButton>

#include "build_ui_fixture.h"
#include "shell/file_picker.h"
#include "shell/processor_grid.h"

namespace quellsim::test {
namespace {

class OptionStepTest : public BuildUiTest {
  protected:
    void SetUp() override {
        BuildUiTest::SetUp();
        start();
        app().model.changed = 0;
        build = openBuild();
        ASSERT_NE(build, nullptr);
    }

    // Opens the type's step from the build screen and runs `inside` on it while it is up.
    void inStep(int type, const std::function<void(OptionStep*)>& inside) {
        whileModal([&] { click(build, type == kXetaType ? "xreport" : "yreport"); },
                   [&](QWidget* modal) {
                       auto* step = qobject_cast<OptionStep*>(modal);
                       ASSERT_NE(step, nullptr);
                       inside(step);
                   });
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QRadioButton* option(QWidget* step, int n) {
        return child<QRadioButton>(step, QString("Option%1").arg(n));
    }
    void clickRow(ProcessorGrid* grid, int listRow) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(listRow - 1, 1)).center());
    }

    Build2* build = nullptr;
};

TEST_F(OptionStepTest, FirstOpeningWritesTheTypesDefaultProcessor) {
    struct Case {
        int type;
        const char* description;
        double speed;
        const char* speedText;
        int currentRow; // the last capable row with the default description
    };
    const Case cases[] = {{kXetaType, "Q226-T10", 482.0, "482.00", 4},
                          {kYotaType, "Q334-V20", 650.0, "650.00", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SpecialtyConfiguration& config = c.type == kXetaType ? app().model.xeta : app().model.yota;
        config.cpuDescription = "OTHER";
        config.cpuSpeed = 1;
        config.cpuCount = 9;
        inStep(c.type, [&](OptionStep* step) {
            EXPECT_EQ(config.cpuDescription.str(), std::string(c.description) + std::string(20 - 8, ' '));
            EXPECT_EQ(config.cpuSpeed, c.speed);
            EXPECT_EQ(config.cpuCount, 1);
            EXPECT_EQ(text(step->cpudescr()), c.description);
            EXPECT_EQ(text(step->cpuspeed()), c.speedText);
            EXPECT_EQ(step->numcpus()->currentText().toStdString(), "1");
            EXPECT_TRUE(option(step, 2)->isChecked());
            EXPECT_EQ(app().processors.currentRow, c.currentRow);
            // Only the available pair, the CP count, OK and Help react.
            for (const char* name : {"cpudescr", "CPUSPEED", "sel", "xreport", "label1_2"})
                EXPECT_FALSE(child(step, name)->isEnabled()) << name;
            for (const char* name : {"Option1", "numcpus", "OK", "help"})
                EXPECT_TRUE(child(step, name)->isEnabled()) << name;
            click(step, "OK");
        });
        // OK only hid the step: the second opening shows it as it was and writes no defaults.
        config.cpuSpeed = 7;
        inStep(c.type, [&](OptionStep* step) {
            EXPECT_EQ(config.cpuSpeed, 7);
            click(step, "OK");
        });
    }
}

TEST_F(OptionStepTest, YesAndOkHandTheChoicesToTheBuild) {
    app().model.configuration.lparRows = 3;
    build->xetatext()->setText("kept");
    inStep(kXetaType, [&](OptionStep* step) {
        option(step, 1)->click();
        EXPECT_EQ(app().build.xetaOptions.available, 1);
        EXPECT_EQ(app().model.xeta.lparRows, 3);
        EXPECT_TRUE(step->cpudescr()->isEnabled());
        EXPECT_TRUE(child(step, "Picture2")->isEnabled());
        option(step, 3)->click();
        option(step, 5)->click();
        option(step, 4)->click();
        click(step, "OK");
    });
    EXPECT_EQ(app().build.xetaOptions.crossover, 0);
    EXPECT_EQ(app().build.xetaOptions.honorPriority, 1);
    EXPECT_EQ(app().build.xetaOptions.cpuCount, 1);
    EXPECT_EQ(app().build.xetaOptions.cpuSpeed, 482.0);
    EXPECT_TRUE(build->xetatext()->isEnabled());
    EXPECT_TRUE(child(build, "label1_9")->isEnabled());
    EXPECT_TRUE(build->xetatext()->text().isEmpty());

    // "N" afterwards: the box and its label are disabled and keep their text; the count, the speed
    // and the XETA LPAR rows stay.
    build->xetatext()->setText("kept");
    app().model.configuration.lparRows = 5;
    inStep(kXetaType, [&](OptionStep* step) {
        step->numcpus()->setEditText("7");
        option(step, 2)->click();
        click(step, "OK");
    });
    EXPECT_EQ(app().build.xetaOptions.available, 0);
    EXPECT_EQ(app().build.xetaOptions.cpuCount, 1);
    EXPECT_EQ(app().model.xeta.lparRows, 3);
    EXPECT_FALSE(build->xetatext()->isEnabled());
    EXPECT_FALSE(child(build, "label1_9")->isEnabled());
    EXPECT_EQ(text(build->xetatext()), "kept");
}

TEST_F(OptionStepTest, CountTextsAreRoundedHalfToEven) {
    const std::pair<const char*, int> cases[] = {{"12.5", 12}, {"13.5", 14}, {"abc", 0}};
    for (const auto& c : cases) {
        const char* typed = c.first;
        SCOPED_TRACE(typed);
        inStep(kYotaType, [&](OptionStep* step) {
            option(step, 1)->click();
            step->numcpus()->setEditText(typed);
            click(step, "OK");
        });
        EXPECT_EQ(app().build.yotaOptions.cpuCount, c.second);
    }
}

TEST_F(OptionStepTest, GridClickWritesTheModelAndTheSpaceBarOnlyTheFields) {
    inStep(kXetaType, [&](OptionStep* step) {
        option(step, 1)->click();
        click(step, "sel");
        EXPECT_TRUE(step->grid()->isVisible());
        // Q226-T13: 3 CPs of 100 MIPS in all.
        clickRow(step->grid(), 3);
        EXPECT_FALSE(step->grid()->isVisible());
        EXPECT_NEAR(app().model.xeta.cpuSpeed, 100.0 / 3, 1e-12);
        EXPECT_EQ(app().model.xeta.cpuCount, 3);
        EXPECT_EQ(app().model.xeta.cpuDescription.str(), "Q226-T13" + std::string(12, ' '));
        EXPECT_EQ(text(step->cpuspeed()), "33.33");
        EXPECT_EQ(text(step->cpudescr()), "Q226-T13    ");

        // The space bar on Q226-T11 fills the fields; the model keeps the row clicked.
        click(step, "sel");
        step->grid()->setCurrentCell(1, 0);
        QTest::keyClick(step->grid(), Qt::Key_Space);
        EXPECT_EQ(text(step->cpuspeed()), "482.00");
        EXPECT_EQ(step->numcpus()->currentText().toStdString(), " 2");
        EXPECT_EQ(app().model.xeta.cpuCount, 3);
        click(step, "OK");
    });
    EXPECT_EQ(app().build.xetaOptions.cpuSpeed, 482.0);
    EXPECT_EQ(app().build.xetaOptions.cpuCount, 2);
}

TEST_F(OptionStepTest, SpaceBarPicksTheHighlightedRowAndGivesTheFocusBack) {
    for (int type : {kXetaType, kYotaType}) {
        SCOPED_TRACE(type);
        inStep(type, [&](OptionStep* step) {
            option(step, 1)->click();
            auto* sel = child<QPushButton>(step, "sel");
            sel->setFocus();
            QTest::keyClick(sel, Qt::Key_Space);
            ASSERT_TRUE(step->grid()->isVisible());
            // XETA list row 2 is Q226-T11 (2 CPs, 964 MIPS), YOTA row 2 Q334-V21 (2 CPs, 1300).
            spacePick(step->grid(), 1, 1);
            EXPECT_EQ(text(step->cpudescr()), type == kXetaType ? "Q226-T11    " : "Q334-V21    ");
            EXPECT_EQ(text(step->cpuspeed()), type == kXetaType ? "482.00" : "650.00");
            EXPECT_EQ(step->numcpus()->currentText().toStdString(), " 2");
            EXPECT_FALSE(step->grid()->isVisible());
            EXPECT_EQ(step->focusWidget(), sel);
            click(step, "OK");
        });
    }
}

TEST_F(OptionStepTest, ClickOnARowWithoutCpusClosesTheGridAndZeroesTheCount) {
    inStep(kYotaType, [&](OptionStep* step) {
        option(step, 1)->click();
        click(step, "sel");
        clickRow(step->grid(), 3); // Q334-V0: no CP count
        EXPECT_FALSE(step->grid()->isVisible());
        EXPECT_EQ(app().model.yota.cpuCount, 0);
        EXPECT_EQ(text(step->cpuspeed()), "650.00");
        click(step, "OK");
    });
}

// A processor typed on the step is the processor the built model gets.
TEST_F(OptionStepTest, TypedDescriptionReachesTheModel) {
    inStep(kYotaType, [&](OptionStep* step) {
        option(step, 1)->click();
        step->cpudescr()->setText("MY-YOTA");
        click(step, "OK");
    });
    EXPECT_EQ(app().model.yota.cpuDescription.str(), "MY-YOTA" + std::string(13, ' '));
}

TEST_F(OptionStepTest, CloseBoxDiscardsTheStepButKeepsTheClickedOptions) {
    inStep(kXetaType, [&](OptionStep* step) {
        option(step, 1)->click();
        step->cpudescr()->setText("typed");
        step->close();
    });
    EXPECT_EQ(app().build.xetaOptions.available, 1);
    EXPECT_FALSE(build->xetatext()->isEnabled());
    EXPECT_EQ(screens().find<Xetaopt>(), nullptr);
    // The next opening loads afresh: defaults in the model and on the step, "N" selected.
    app().model.xeta.cpuSpeed = 5;
    inStep(kXetaType, [&](OptionStep* step) {
        EXPECT_EQ(app().model.xeta.cpuSpeed, 482.0);
        EXPECT_EQ(text(step->cpudescr()), "Q226-T10");
        EXPECT_TRUE(option(step, 2)->isChecked());
        click(step, "OK");
    });
}

// With its report file picker or its processor grid open, Escape folds that and nothing else: the
// step stays up with the choices made in it, and OK hands them to the build.
TEST_F(OptionStepTest, EscapeFoldsTheOpenPickerOrGridAndKeepsTheStep) {
    for (const char* opener : {"xreport", "sel"}) {
        SCOPED_TRACE(opener);
        inStep(kXetaType, [&](OptionStep* step) {
            option(step, 1)->click();
            QWidget* part = std::string(opener) == "sel" ? static_cast<QWidget*>(step->grid())
                                                         : static_cast<QWidget*>(step->picker());
            auto* button = child<QPushButton>(step, opener);
            // The step in front, as a person has it at the key.
            QApplication::setActiveWindow(step);
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(part->isVisible());
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_Escape);
            EXPECT_FALSE(part->isVisible());
            ASSERT_TRUE(step->isVisible()) << "Escape closed the step";
            EXPECT_FALSE(step->discarded());
            EXPECT_TRUE(option(step, 1)->isChecked());
            click(step, "OK");
        });
        EXPECT_EQ(app().build.xetaOptions.available, 1);
        EXPECT_TRUE(build->xetatext()->isEnabled());
    }
}

// Steps 3 and 4 open modal and maximised, with their fields where a window of the step's own
// size has them: the room beyond stays empty.
TEST_F(OptionStepTest, StepsOpenModalAndMaximisedWithTheirFieldsInPlace) {
    for (int type : {kXetaType, kYotaType}) {
        SCOPED_TRACE(type);
        inStep(type, [&](OptionStep* step) {
            QApplication::processEvents();
            EXPECT_TRUE(step->isMaximized());
            EXPECT_TRUE(step->isModal());
            EXPECT_EQ(QApplication::activeModalWidget(), step);
            option(step, 1)->click();
            const auto maximised = placesIn(step);
            step->showNormal();
            ASSERT_FALSE(step->isMaximized());
            EXPECT_EQ(movedControls(maximised, placesIn(step)), "");
            click(step, "OK");
        });
    }
}

} // namespace
} // namespace quellsim::test
