#include <QRadioButton>

#include "build_ui_fixture.h"
#include "model/model_file.h"
#include "screens/general/general_screens.h"
#include "screens/general/screen3s.h"
#include "shell/field_conventions.h"
#include "shell/program_commands.h"
#include "support/lpar_row_checks.h"

namespace quellsim::test {
namespace {

class BuildLparScreenTest : public BuildUiTest {
  protected:
    void SetUp() override {
        BuildUiTest::SetUp();
        start();
    }

    LparTable& table(int type) {
        Model& m = app().model;
        return type == kXetaType ? m.xetaLpars : type == kYotaType ? m.yotaLpars : m.lpars;
    }
    std::int16_t& rows(int type) {
        Model& m = app().model;
        return type == kXetaType   ? m.xeta.lparRows
               : type == kYotaType ? m.yota.lparRows
                                   : m.configuration.lparRows;
    }
    void fillTable(int type, int count) {
        rows(type) = static_cast<std::int16_t>(count);
        for (int i = 1; i <= kMaxLpars; ++i) {
            Lpar& l = table(type)[i];
            l.name = "LP" + std::to_string(i);
            l.logicalCpus = 1;
            l.weight = 10.0f * i;
            l.mips = 100.0 * i;
            l.capped = "N";
        }
    }
    // Leaves a box as the user does: focus in, then focus elsewhere.
    void leave(QWidget* screen, QLineEdit* box, QWidget* next) {
        screen->show();
        QApplication::setActiveWindow(screen);
        box->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        next->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
};

TEST_F(BuildLparScreenTest, CaptionsAndNamesByType) {
    const std::tuple<int, const char*, const char*> cases[] = {
        {kGeneralType, "lparscr", "LPAR Definition Screen for General Purpose CPs"},
        {kXetaType, "xblparscr", "XETA LPAR Definition Screen"},
        {kYotaType, "yblparscr", "YOTA LPAR Definition Screen"}};
    for (const auto& [type, name, caption] : cases) {
        BuildLparScreen s(app(), type);
        EXPECT_EQ(s.objectName().toStdString(), name);
        EXPECT_EQ(s.windowTitle().toStdString(), caption);
    }
}

// Paging is the same on all three screens; each pages only its own table.
TEST_F(BuildLparScreenTest, PagesOfTwentyLparsStoreEditsAcrossMoves) {
    for (int type : {kGeneralType, kXetaType, kYotaType}) {
        SCOPED_TRACE(type);
        fillTable(kGeneralType, 3);
        fillTable(kXetaType, 3);
        fillTable(kYotaType, 3);
        fillTable(type, 20);
        app().model.configuration.cpuCount = 8;
        app().model.xeta.cpuCount = 8;
        app().model.yota.cpuCount = 8;
        BuildLparScreen s(app(), type);
        EXPECT_TRUE(s.nextButton()->isEnabled());
        EXPECT_FALSE(s.backButton()->isEnabled());
        EXPECT_FALSE(s.row(0).LPMIPS->isVisibleTo(&s));
        EXPECT_TRUE(s.row(1).LPMIPS->isVisibleTo(&s));
        s.row(2).lpnm->setText("EDITED3");
        s.nextButton()->click();
        EXPECT_EQ(s.row(0).LPNUM->text().toStdString(), "16");
        EXPECT_TRUE(s.row(0).LPMIPS->isVisibleTo(&s));
        EXPECT_TRUE(s.row(4).LPNUM->isVisibleTo(&s));
        EXPECT_FALSE(s.row(5).LPNUM->isVisibleTo(&s));
        EXPECT_FALSE(s.nextButton()->isEnabled());
        EXPECT_TRUE(s.backButton()->isEnabled());
        s.row(4).lpwt->setText("77");
        s.backButton()->click();
        EXPECT_EQ(s.row(0).LPNUM->text().toStdString(), "1");
        EXPECT_EQ(table(type)[3].name, "EDITED3");
        EXPECT_EQ(table(type)[20].weight, 77.0f);
        s.accept();
        // The other types' tables are not touched.
        for (int other : {kGeneralType, kXetaType, kYotaType})
            if (other != type) {
                EXPECT_EQ(table(other)[3].name, "LP3");
            }
    }
}

// A last page of one LPAR is reached like any other: 16 LPARs show LPAR 16 alone after Next,
// 31 show LPAR 31 alone on page 3, where Next is off and Back brings the page before it.
TEST_F(BuildLparScreenTest, NextReachesALastPageOfOneLpar) {
    for (int type : {kGeneralType, kXetaType, kYotaType})
        for (int count : {16, 31}) {
            SCOPED_TRACE(std::to_string(type) + " " + std::to_string(count));
            fillTable(type, count);
            BuildLparScreen s(app(), type);
            for (int first = 16; first <= count; first += 15) {
                s.nextButton()->click();
                ASSERT_EQ(s.row(0).LPNUM->text().toStdString(), std::to_string(first));
            }
            EXPECT_EQ(s.row(0).lpnm->text().toStdString(), "LP" + std::to_string(count));
            EXPECT_FALSE(s.row(1).LPNUM->isVisibleTo(&s));
            EXPECT_FALSE(s.nextButton()->isEnabled());
            EXPECT_TRUE(s.backButton()->isEnabled());
            s.backButton()->click();
            EXPECT_EQ(s.row(0).LPNUM->text().toStdString(), std::to_string(count - 15));
        }
}

TEST_F(BuildLparScreenTest, EmptyTableShowsOneRowAndFifteenHideThePaging) {
    for (int type : {kGeneralType, kXetaType}) {
        fillTable(type, 0);
        BuildLparScreen s(app(), type);
        EXPECT_EQ(rows(type), 1);
        EXPECT_TRUE(s.row(0).LPNUM->isVisibleTo(&s));
        EXPECT_FALSE(s.row(1).LPNUM->isVisibleTo(&s));
        EXPECT_FALSE(s.nextButton()->isVisibleTo(&s));
        EXPECT_FALSE(s.backButton()->isVisibleTo(&s));
    }
}

TEST_F(BuildLparScreenTest, RowsTabThroughTheirFieldsAndEveryEditCounts) {
    fillTable(kXetaType, 15);
    BuildLparScreen s(app(), kXetaType);
    auto* grid = s.findChild<QGridLayout*>();
    ASSERT_NE(grid, nullptr);
    for (int r : {0, 14}) {
        SCOPED_TRACE(r);
        ASSERT_NE(s.row(r).LPMIPS, nullptr);
        test::expectLparRowInOrder(s.row(r), &s, grid, r + 1);
        EXPECT_FALSE(s.row(r).lpnm->isReadOnly());
        test::expectLparRowEditsMarkChanged(s.row(r), app());
    }
}

TEST_F(BuildLparScreenTest, WeightMasksDifferByType) {
    for (int type : {kGeneralType, kXetaType}) {
        fillTable(type, 2);
        table(type)[1].weight = 0.5f;
        table(type)[2].weight = 0;
        BuildLparScreen s(app(), type);
        const bool general = type == kGeneralType;
        EXPECT_EQ(s.row(0).lpwt->text().toStdString(), general ? "0.5" : ".5");
        EXPECT_EQ(s.row(1).lpwt->text().toStdString(), general ? "0.0" : ".0");
        s.storePage();
        EXPECT_EQ(table(type)[1].weight, 0.5f);
        EXPECT_EQ(table(type)[2].weight, 0.0f);
    }
}

TEST_F(BuildLparScreenTest, StoreCapsLogicalCpusAtTheTypesCount) {
    // The XETA store keeps the changed flag as it was; the general store does not restore it.
    for (int type : {kGeneralType, kXetaType}) {
        SCOPED_TRACE(type);
        fillTable(type, 2);
        (type == kXetaType ? app().model.xeta.cpuCount : app().model.configuration.cpuCount) = 4;
        BuildLparScreen s(app(), type);
        s.row(1).LCPUNUM->setText("6");
        app().model.changed = 0;
        s.storePage();
        EXPECT_EQ(table(type)[2].logicalCpus, 4.0f);
        EXPECT_EQ(s.row(1).LCPUNUM->text().toStdString(), " 4");
        EXPECT_EQ(app().model.changed, type == kXetaType ? 0 : 1);
    }
}

TEST_F(BuildLparScreenTest, LeavingALogicalCpuBoxCapsItAtTheShownCount) {
    fillTable(kGeneralType, 2);
    app().model.configuration.cpuCount = 4;
    child<QComboBox>(screens().get<Screen1s>(), "numcpus")->setEditText("4");
    BuildLparScreen s(app(), kGeneralType);
    s.row(1).LCPUNUM->setText("9");
    leave(&s, s.row(1).LCPUNUM, s.row(1).lpwt);
    EXPECT_EQ(s.row(1).LCPUNUM->text().toStdString(), "4");
    s.row(0).LCPUNUM->setText("abc");
    leave(&s, s.row(0).LCPUNUM, s.row(1).lpwt);
    EXPECT_EQ(s.row(0).LCPUNUM->text().toStdString(), "abc");
    s.accept();
    EXPECT_EQ(app().model.lpars[2].logicalCpus, 4.0f);
    EXPECT_EQ(app().model.lpars[1].logicalCpus, 0.0f);
}

// OK takes the LPAR overhead off the workloads: batch work by its path length, the rest by its
// arrival rate; no overhead scales nothing.
TEST_F(BuildLparScreenTest, OkAppliesTheOverheadToTheWorkloads) {
    // The overhead box shows whole percents, so 0.4 is stored back as 0.
    const std::tuple<double, double, double, double> cases[] = {
        {5, 1.9, 9.5, 4.75}, {0, 2.0, 10.0, 5.0}, {0.4, 2.0, 10.0, 5.0}};
    for (const auto& [overhead, path, rate, lowerCaseRate] : cases) {
        SCOPED_TRACE(overhead);
        Model& m = app().model;
        fillTable(kGeneralType, 2);
        m.configuration.workloadCount = 3;
        m.workloads[1].transactionType = "B";
        m.workloads[1].pathLength = 2.0;
        m.workloads[2].transactionType = "S";
        m.workloads[2].arrivalRate = 10.0;
        m.workloads[3].transactionType = "b";
        m.workloads[3].arrivalRate = 5.0;
        m.configuration.lparOverhead = overhead;
        BuildLparScreen s(app(), kGeneralType);
        s.accept();
        EXPECT_TRUE(s.confirmed());
        EXPECT_DOUBLE_EQ(m.workloads[1].pathLength, path);
        EXPECT_DOUBLE_EQ(m.workloads[2].arrivalRate, rate);
        EXPECT_DOUBLE_EQ(m.workloads[3].arrivalRate, lowerCaseRate);
    }
}

// OK lets the selected workload go; the LPAR selected on the LPAR screen stays selected there.
TEST_F(BuildLparScreenTest, OkClearsTheSelectedWorkloadAndKeepsTheSelectedLpar) {
    fillTable(kGeneralType, 3);
    app().model.configuration.workloadCount = 5;
    app().rows.workload = 2;
    app().rows.lpar = 1;
    FillWorkloadScreenPage(app(), 1);
    FillLparScreenPage(app(), 1);
    auto* name = child(screens().get<Screen2s>(), "wklname_2");
    auto* lpar = child(screens().get<Screen3s>(), "lpnm_1");
    ASSERT_TRUE(FieldConventions::of(name)->rowSelected());
    ASSERT_TRUE(FieldConventions::of(lpar)->rowSelected());
    BuildLparScreen s(app(), kGeneralType);
    s.accept();
    EXPECT_FALSE(FieldConventions::of(name)->rowSelected());
    EXPECT_EQ(app().rows.workload, -1);
    EXPECT_TRUE(FieldConventions::of(lpar)->rowSelected());
    EXPECT_EQ(app().rows.lpar, 1);
}

// Every store of the general page (Back, Next, OK) puts the rows in use into the configuration
// screen's LPAR count box, from which a save or a run takes the LPARs; the rest of that screen
// keeps what it shows. The XETA and YOTA stores leave the box alone.
TEST_F(BuildLparScreenTest, TheGeneralStoresPutTheRowsInUseIntoTheCountBox) {
    for (int type : {kGeneralType, kXetaType, kYotaType}) {
        SCOPED_TRACE(type);
        fillTable(type, 18);
        app().model.configuration.lparCount = 1;
        FillConfigurationScreen(app());
        auto* s1 = screens().get<Screen1s>();
        s1->titleField()->setText("Typed title");
        const bool general = type == kGeneralType;
        BuildLparScreen s(app(), type);
        for (const char* button : {"Next", "back", "Command1"}) {
            SCOPED_TRACE(button);
            s1->numlpars()->setEditText("1");
            click(&s, button);
            EXPECT_EQ(s1->numlpars()->currentText().toStdString(), general ? "18" : "1");
        }
        EXPECT_EQ(s1->titleField()->text().toStdString(), "Typed title");
    }
}

// The general review's OK leaves the general LPAR screen at the page the review showed; its close
// box at its first page, where the Build put it. The XETA and YOTA reviews, however they end,
// leave the general LPAR screen where it is (here at LPAR 16, where the general review left it).
TEST_F(BuildLparScreenTest, OkLeavesTheGeneralLparScreenAtThePageReviewed) {
    const struct Case {
        int type;
        bool ok;
        int shownBefore;
        int shown;
    } cases[] = {{kGeneralType, true, 1, 16}, {kGeneralType, false, 1, 1}, {kXetaType, true, 16, 16},
                 {kXetaType, false, 16, 16},  {kYotaType, true, 16, 16},   {kYotaType, false, 16, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.ok ? " OK" : " close box"));
        fillTable(kGeneralType, 20);
        fillTable(c.type, 20);
        auto* lpars = screens().get<Screen3s>();
        FillLparScreenPage(app(), c.shownBefore);
        BuildLparScreen s(app(), c.type);
        s.nextButton()->click();
        ASSERT_EQ(s.row(0).LPNUM->text(), "16");
        if (c.ok) {
            s.accept();
        } else {
            s.show();
            s.close();
        }
        EXPECT_EQ(lpars->firstShown(), c.shown);
    }
}

// The close box stores nothing more: what Back and Next stored on the way stays in the model, the
// page on the screen is dropped, and the workloads keep their load.
TEST_F(BuildLparScreenTest, CloseBoxKeepsWhatPageMovesStoredAndDropsThePageShown) {
    for (int type : {kGeneralType, kYotaType}) {
        SCOPED_TRACE(type);
        Model& m = app().model;
        double& overhead = type == kYotaType ? m.yota.lparOverhead : m.configuration.lparOverhead;
        fillTable(type, 20);
        overhead = 2;
        m.configuration.workloadCount = 1;
        m.workloads[1].transactionType = "S";
        m.workloads[1].arrivalRate = 10;
        m.changed = 0;
        BuildLparScreen s(app(), type);
        s.row(1).lpnm->setText("EDITED");
        s.lpohper()->setText("9");
        s.nextButton()->click();
        ASSERT_EQ(s.row(0).LPNUM->text(), "16");
        s.row(0).lpnm->setText("UNSTORED");
        s.row(1).lpwt->setText("99");
        s.lpohper()->setText("7");
        s.show();
        s.close();
        EXPECT_FALSE(s.confirmed());
        EXPECT_EQ(table(type)[2].name, "EDITED");
        EXPECT_EQ(overhead, 9);
        EXPECT_EQ(table(type)[16].name, "LP16");
        EXPECT_EQ(table(type)[17].weight, 170);
        EXPECT_EQ(rows(type), 20);
        EXPECT_DOUBLE_EQ(m.workloads[1].arrivalRate, 10);
        EXPECT_EQ(m.changed, 1);
    }
}

// A later page looks like the first: the headings keep their height, its rows stand where the
// first page's first rows stand, Back and Next come right under its last row, and OK, Help and
// the window stay where they were. Each screen shown as the Build shows it (the XETA and YOTA
// ones maximised), with 18 LPARs: 15 on the first page, 3 on the second.
TEST_F(BuildLparScreenTest, EveryPageIsDrawnAsTheFirstIs) {
    struct Look {
        std::vector<int> headingHeights;
        std::vector<int> rowTops;
        int pagingGap = 0;
        QRect ok, help, window;
    };
    for (int type : {kGeneralType, kXetaType, kYotaType}) {
        SCOPED_TRACE(type);
        fillTable(type, 18);
        app().model.configuration.cpuCount = 8;
        app().model.xeta.cpuCount = 8;
        app().model.yota.cpuCount = 8;
        BuildLparScreen s(app(), type);
        s.show();
        const auto look = [&](int shown) {
            QApplication::processEvents();
            Look l;
            const auto top = [&](const QWidget* w) { return w->mapTo(&s, QPoint(0, 0)).y(); };
            for (int i = 1; i <= 5; ++i)
                l.headingHeights.push_back(child(&s, QString("label1_%1").arg(i))->height());
            for (int r = 0; r < shown; ++r)
                l.rowTops.push_back(top(s.row(r).lpnm));
            const QWidget* last = s.row(shown - 1).lpnm;
            l.pagingGap = top(s.backButton()) - (top(last) + last->height());
            for (auto [name, place] : {std::pair{"Command1", &l.ok}, std::pair{"help", &l.help}}) {
                const QWidget* button = child(&s, name);
                *place = QRect(button->mapTo(&s, QPoint(0, 0)), button->size());
            }
            l.window = s.geometry();
            return l;
        };
        const Look first = look(15);
        s.nextButton()->click();
        ASSERT_EQ(s.row(0).LPNUM->text().toStdString(), "16");
        const Look second = look(3);
        EXPECT_EQ(second.headingHeights, first.headingHeights);
        EXPECT_EQ(second.rowTops, std::vector<int>(first.rowTops.begin(), first.rowTops.begin() + 3));
        EXPECT_EQ(second.pagingGap, first.pagingGap);
        EXPECT_EQ(second.ok, first.ok);
        EXPECT_EQ(second.help, first.help);
        EXPECT_EQ(second.window, first.window);
        for (int r = 3; r < BuildLparScreen::kRows; ++r)
            EXPECT_FALSE(s.row(r).lpnm->isVisible()) << r;
        s.hide();
    }
}

// A table that fits one page gets the room of its own rows, with OK and Help right under its last
// row, however few rows it has: no room is kept for rows it does not have.
TEST_F(BuildLparScreenTest, AOnePageTableHasRoomForItsOwnRowsOnly) {
    const auto gapUnderRows = [&](int count) {
        fillTable(kGeneralType, count);
        BuildLparScreen s(app(), kGeneralType);
        s.show();
        QApplication::processEvents();
        const QWidget* last = s.row(count - 1).lpnm;
        const int gap = child(&s, "Command1")->mapTo(&s, QPoint(0, 0)).y() -
                        (last->mapTo(&s, QPoint(0, 0)).y() + last->height());
        s.hide();
        return gap;
    };
    const int full = gapUnderRows(15);
    for (int count : {1, 3, 14})
        EXPECT_EQ(gapUnderRows(count), full) << count << " LPARs";
}

// Room beyond what the screen's fields need, as a maximised screen has, stays empty at the right
// and bottom: every control keeps its place and size.
TEST_F(BuildLparScreenTest, RoomBeyondTheFieldsStaysEmpty) {
    for (int type : {kGeneralType, kXetaType, kYotaType}) {
        SCOPED_TRACE(type);
        fillTable(type, 18);
        BuildLparScreen s(app(), type);
        s.showNormal();
        const auto places = placesIn(&s);
        ASSERT_GT(places.size(), 50u);
        s.resize(s.size() + QSize(400, 300));
        EXPECT_EQ(movedControls(places, placesIn(&s)), "");
        s.hide();
    }
}

// What the page moves stored is what File > Save As saves, however the screen is closed: the
// definition screens, which the save gathers, show the model again. The close box drops the page
// on the screen; OK stores it. Escape does nothing on a screen without a Cancel: the page typed is
// still there for the OK after it.
TEST_F(BuildLparScreenTest, WhatThePageMovesStoredIsWhatSaveAsSaves) {
    enum class Way { CloseBox, Escape, Ok };
    const std::pair<Way, const char*> ways[] = {
        {Way::CloseBox, "close box"}, {Way::Escape, "Escape, then OK"}, {Way::Ok, "OK"}};
    int saved = 0;
    for (int type : {kGeneralType, kXetaType, kYotaType})
        for (const auto& [way, how] : ways) {
            SCOPED_TRACE(std::to_string(type) + " " + how);
            Model& m = app().model;
            for (int t : {kGeneralType, kXetaType, kYotaType})
                fillTable(t, 18);
            m.configuration.cpuCount = 8;
            m.configuration.lparCount = 18;
            for (SpecialtyConfiguration* c : {&m.xeta, &m.yota}) {
                c->available = 1;
                c->cpuCount = 8;
                c->lparCount = 18;
            }
            // As the Build leaves them before its review.
            app().commands->showModelOnDefinitionScreens();

            BuildLparScreen s(app(), type);
            s.show();
            s.row(1).lpwt->setText("77");
            s.nextButton()->click();
            ASSERT_EQ(s.row(0).LPNUM->text().toStdString(), "16");
            s.row(0).lpwt->setText("66");
            switch (way) {
            case Way::CloseBox:
                s.close();
                break;
            case Way::Escape:
                QTest::keyClick(s.row(0).lpwt, Qt::Key_Escape);
                ASSERT_TRUE(s.isVisible());
                click(&s, "Command1");
                break;
            case Way::Ok:
                click(&s, "Command1");
                break;
            }
            ASSERT_FALSE(s.isVisible());

            const std::filesystem::path file = root / ("saved" + std::to_string(++saved) + ".sim");
            dialogs.answers = {file.string()};
            action("mnas")->trigger();
            Model read;
            read.fileName = file.string();
            ASSERT_TRUE(ReadModelFile(read, port, false).ok);
            const LparTable& lpars = type == kXetaType   ? read.xetaLpars
                                     : type == kYotaType ? read.yotaLpars
                                                         : read.lpars;
            EXPECT_EQ(lpars[2].weight, 77.0f) << "page 1, stored by Next";
            EXPECT_EQ(lpars[16].weight, way == Way::CloseBox ? 160.0f : 66.0f) << "page 2";
        }
}

} // namespace
} // namespace quellsim::test
