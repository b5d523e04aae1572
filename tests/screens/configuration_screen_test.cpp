// The configuration screen: counts, the processor grid, gathering with its checks and the
// count sync.
#include <QTableWidget>

#include "screens_fixture.h"
#include "support/fit_checks.h"
#include "support/grid_keys.h"
#include "support/text_room.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

// Adds count-typing and processor-table helpers to ScreensTest, whose s1, s2 and s3 are the
// configuration, workloads and LPAR screens.
class ConfigurationScreenTest : public ScreensTest {
  protected:
    // Types a text into a count box and leaves it with Tab.
    void typeCount(QComboBox* box, const QString& text) {
        // Focus comes first so that the Tab at the end leaves the box and triggers its leave
        // handling; selectAll makes the typed text replace the old count.
        focus(s1(), box);
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    // Adds rows to the shared processor table, then reloads the grid so the screen lists them.
    void useProcessors(std::initializer_list<ProcessorRow> rows) {
        for (const ProcessorRow& r : rows)
            app.processors.all.add(r);
        s1()->loadProcessorGrid();
    }
};

// The CPU count is kept between 1 and 64 and shown right-aligned in two characters: "70" shows as
// "64", while "0", "-3" and the non-number "x" all show as " 1".
TEST_F(ConfigurationScreenTest, CpuCountIsKeptWithinOneToSixtyFour) {
    fillAll();
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {{"70", "64"}, {"0", " 1"}, {"x", " 1"}, {"12", "12"}, {"-3", " 1"}};
    for (const auto& c : cases) {
        typeCount(s1()->numcpus(), c.typed);
        EXPECT_EQ(s1()->numcpus()->currentText(), c.shown) << c.typed;
    }
}

// Lowering the CPU count to 1 caps each LPAR's logical CPs at 1, in the model and on the LPAR page
// ("1.00"), while a name already typed on that page stays.
TEST_F(ConfigurationScreenTest, FewerCpusLowerLogicalCpsWithoutLosingTypedLparEdits) {
    fillAll();
    child<QLineEdit>(s3(), "lpnm_1")->setText("typed");
    typeCount(s1()->numcpus(), "1");
    for (int i = 1; i <= 3; ++i)
        EXPECT_FLOAT_EQ(app.model.lpars[i].logicalCpus, 1.0f) << i;
    EXPECT_EQ(child<QLineEdit>(s3(), "LCPUNUM_0")->text(), "1.00");
    EXPECT_EQ(child<QLineEdit>(s3(), "lpnm_1")->text(), "typed");
}

// Raising the LPAR count from 3 to 5 fills rows 4 and 5 with copies of row 3 as stored, so the
// name typed into lpnm_2 reaches the model first. Counts above 60 show 60, and 0 or negative
// counts show "0" while one row is kept.
TEST_F(ConfigurationScreenTest, LparCountGrowsByCopiesOfTheStoredLastRow) {
    fillAll();
    child<QLineEdit>(s3(), "lpnm_2")->setText("LAST");
    typeCount(s1()->numlpars(), "5");
    EXPECT_EQ(app.model.configuration.lparRows, 5);
    EXPECT_EQ(app.model.lpars[4].name, "LAST");
    EXPECT_EQ(app.model.lpars[5].name, "LAST");
    EXPECT_EQ(child<QLineEdit>(s3(), "lpnm_4")->text(), "LAST");

    struct Case {
        const char* typed;
        const char* shown;
        int rows;
    } cases[] = {{"75", "60", 60}, {"0", "0", 1}, {"-7", "0", 1}, {"99999", "60", 60}};
    for (const auto& c : cases) {
        typeCount(s1()->numlpars(), c.typed);
        EXPECT_EQ(s1()->numlpars()->currentText(), c.shown) << c.typed;
        EXPECT_EQ(app.model.configuration.lparRows, c.rows) << c.typed;
    }
}

// The LPAR screen stays on the page the person is on when the LPAR count changes, whether the
// count box is left or a save syncs the counts; a page the table no longer reaches gives way to
// the table's last page.
TEST_F(ConfigurationScreenTest, TheLparScreenKeepsItsPageAcrossACountChange) {
    // Pages here start at 1, 16 and 31. A page that the new row count still reaches stays in
    // place, as 45 to 40 rows keeps 31; otherwise the table's last page is shown, as 45 to 20 rows
    // moves to 16 and 30 to 10 rows moves to 1.
    struct Case {
        int rows, shown;
        const char* typed;
        int firstAfter;
    } cases[] = {{45, 31, "40", 31}, {20, 16, "30", 16}, {45, 31, "50", 31},
                 {45, 31, "20", 16}, {30, 16, "10", 1},  {5, 1, "40", 1}};
    for (bool leave : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (leave ? "leave " : "save ") << c.rows << " LPARs from "
                                            << c.shown << ", " << c.typed << " typed");
            fillLpars(app.model, c.rows);
            fillAll();
            FillLparScreenPage(app, c.shown);
            ASSERT_EQ(s3()->firstShown(), c.shown);
            if (leave) {
                typeCount(s1()->numlpars(), c.typed);
            } else {
                s1()->numlpars()->setEditText(c.typed);
                SyncModelCounts(app);
            }
            ASSERT_EQ(app.model.configuration.lparRows, std::stoi(c.typed));
            EXPECT_EQ(s3()->firstShown(), c.firstAfter);
            // Row 0 shows the name LP<first row>, which proves the page was refilled from the
            // right model row.
            EXPECT_EQ(child<QLineEdit>(s3(), "lpnm_0")->text().toStdString(),
                      "LP" + std::to_string(c.firstAfter));
        }
    }
}

// The workload count is kept between 1 and the model's workloadLimit, and a fraction is rounded,
// so "7.5" gives 8.
TEST_F(ConfigurationScreenTest, WorkloadCountRules) {
    struct Case {
        int limit, old;
        const char* typed;
        const char* shown;
        int count;
    } cases[] = {
        {15, 5, "25", "15", 15}, {40, 5, "5", "5", 5},       {40, 5, "0", "1", 1},
        {40, 5, "-4", "1", 1},   {40, 5, "99999", "40", 40}, {40, 5, "7.5", "8", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        app.model.workloadLimit = static_cast<std::int16_t>(c.limit);
        fillWorkloads(app.model, c.old);
        fillAll();
        typeCount(s1()->numwkl(), c.typed);
        EXPECT_EQ(s1()->numwkl()->currentText(), c.shown);
        EXPECT_EQ(app.model.configuration.workloadCount, c.count);
    }
}

// Moving to the second page, editing workload 21 and then lowering the count to 10 stores the edit
// first, returns to the first page and hides Next; workload 25, now beyond the count, stays in the
// model.
TEST_F(ConfigurationScreenTest, LoweringTheWorkloadCountShowsTheFirstPage) {
    fillWorkloads(app.model, 30);
    fillAll();
    s2()->nextButton()->click();
    child<QLineEdit>(s2(), "wklname_0")->setText("W21EDIT");
    typeCount(s1()->numwkl(), "10");
    EXPECT_EQ(s2()->firstShown(), 1);
    EXPECT_TRUE(s2()->nextButton()->isHidden());
    EXPECT_EQ(app.model.workloads[21].name.trimmed(), "W21EDIT"); // stored before the refill
    EXPECT_EQ(app.model.workloads[25].name.trimmed(), "WKL25");   // beyond the count, kept
}

// The speed shown is the row's MIPS divided by its CPs: 252.0 / 4 = 63.00, 100.0 / 2 = 50.00, .5 /
// 1 = .50. Two rows share a description, so the pick must follow the clicked row and not a text
// match.
TEST_F(ConfigurationScreenTest, ProcessorPickUsesTheClickedRow) {
    useProcessors({{"Q900-4", " 4", "   252.0"},
                   {"Q900-4", " 2", "   100.0"},
                   {"Q800", " 0", "   300.0"},
                   {"Q700", " 1", "      .5"}});
    fillAll();
    QTableWidget* grid = s1()->cputable();
    struct Case {
        int row;
        const char* cpus;
        const char* description;
        const char* speed;
    } cases[] = {
        {0, " 4", "Q900-4", "63.00"}, // the same description as row 1, but its own figures
        {1, " 2", "Q900-4", "50.00"},
        {3, " 1", "Q700", ".50"}, // the table's last row can be picked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        s1()->showGrid();
        // The grid is shown and scrolled to the row first so that the click point lands inside the
        // viewport.
        grid->scrollToItem(grid->item(c.row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(c.row, 0)).center());
        EXPECT_EQ(s1()->numcpus()->currentText(), c.cpus);
        EXPECT_EQ(s1()->cpudescr()->text().trimmed(), c.description);
        EXPECT_EQ(s1()->cpuspeed()->text(), c.speed);
        EXPECT_TRUE(grid->isHidden());
    }
    EXPECT_EQ(app.model.configuration.cpuDescription.trimmed(), "Q700");
    // A row without CPs only hides the grid.
    s1()->showGrid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(2, 0)).center());
    EXPECT_EQ(s1()->cpudescr()->text().trimmed(), "Q700");
    EXPECT_TRUE(grid->isHidden());
}

// The space bar picks the highlighted row, whichever column has focus, hides the grid and returns
// focus to the button that opened it. For example 44.1 / 2 = 22.05 and 84.6 / 4 = 21.15.
TEST_F(ConfigurationScreenTest, SpaceBarPicksTheHighlightedRowAndGivesTheFocusBack) {
    // The CPU counts and the MIPS start with blanks: a search on the space would move down.
    useProcessors({{"Q090-E1", " 1", "    22.5"},
                   {"Q090-E2", " 2", "    44.1"},
                   {"Q090-E3", " 4", "    84.6"},
                   {"Q118-K10", " 1", "    41.0"}});
    fillAll();
    QTableWidget* grid = s1()->cputable();
    struct Case {
        int row, column;
        const char* cpus;
        const char* description;
        const char* speed;
    } cases[] = {
        {1, 1, " 2", "Q090-E2", "22.05"},
        {0, 2, " 1", "Q090-E1", "22.50"},
        {2, 1, " 4", "Q090-E3", "21.15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        QPushButton* sel = openGridFromSel(s1());
        ASSERT_TRUE(grid->isVisible());
        spacePick(grid, c.row, c.column);
        EXPECT_EQ(s1()->numcpus()->currentText(), c.cpus);
        EXPECT_EQ(s1()->cpudescr()->text().trimmed(), c.description);
        EXPECT_EQ(s1()->cpuspeed()->text(), c.speed);
        EXPECT_TRUE(grid->isHidden());
        EXPECT_EQ(QApplication::focusWidget(), sel);
    }
}

// Two values are wrong, the run time 0 and 99 CPUs, yet only the run-time check is reported:
// status 9, one message under the screen 1 title, one beep, and the changed flag left as it was.
TEST_F(ConfigurationScreenTest, GatheringReportsTheFirstFailedCheck) {
    fillAll();
    app.model.changed = 1;
    s1()->totime()->setText("0");
    s1()->numcpus()->setEditText("99");
    StoreAndValidateModel(app);
    EXPECT_EQ(app.run.statusCode, 9);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "SCREEN 1 ERROR");
    EXPECT_EQ(port.messages[0].text, "Total Run Time must be a positive number");
    EXPECT_EQ(port.beeps, 1);
    EXPECT_EQ(app.model.changed, 1);
}

// Gathering stores each page's edits into the model and clamps the counts on the boxes (15
// workloads against the limit of 15, 60 LPARs) and in lparRows, and leaves changed at 0.
TEST_F(ConfigurationScreenTest, GatheringStoresEveryPageAndClampsCounts) {
    app.model.workloadLimit = 15;
    fillAll();
    child<QLineEdit>(s2(), "plnth_1")->setText("7.25");
    child<QLineEdit>(s3(), "lpwt_0")->setText("42");
    s1()->numwkl()->setEditText("25");
    s1()->numlpars()->setEditText("75");
    app.model.changed = 0;
    StoreAndValidateModel(app);
    EXPECT_EQ(app.run.statusCode, 0);
    EXPECT_EQ(app.model.workloads[2].pathLength, 7.25);
    EXPECT_FLOAT_EQ(app.model.lpars[1].weight, 42.0f);
    EXPECT_EQ(s1()->numwkl()->currentText(), "15");
    EXPECT_EQ(s1()->numlpars()->currentText(), "60");
    EXPECT_EQ(app.model.configuration.lparRows, 60);
    EXPECT_EQ(app.model.changed, 0);
}

// Without fillAll having run, gathering keeps the model's values and its changed flag as they
// were.
TEST_F(ConfigurationScreenTest, GatheringScreensNeverFilledKeepsTheModel) {
    app.model.changed = 1;
    StoreAndValidateModel(app);
    EXPECT_EQ(app.run.statusCode, 0);
    EXPECT_EQ(app.model.configuration.title.trimmed(), "Test model");
    EXPECT_EQ(app.model.workloads[2].name.trimmed(), "WKL2");
    EXPECT_EQ(app.model.lpars[3].name, "LP3");
    EXPECT_EQ(app.model.changed, 1);
}

// A count box that agrees with the model makes the sync store nothing, so the typed name is not
// taken. In the second half, raising workloads from 3 to 5 copies workload 3 (its YOTA path of
// 7.5) into the new rows and shows row 4, and lowering the LPARs to 2 moves page 16 back to page
// 1.
TEST_F(ConfigurationScreenTest, CountSyncAppliesTheBoxesWithoutLeavingThem) {
    fillAll();
    app.model.workloads[3].yotaPathLength = 7.5;
    s1()->numwkl()->setEditText("5"); // agrees with the model: nothing happens
    child<QLineEdit>(s2(), "wklname_0")->setText("typed");
    SyncModelCounts(app);
    EXPECT_EQ(app.model.workloads[1].name.trimmed(), "WKL1"); // no store without a change
    EXPECT_EQ(app.model.configuration.lparRows, 3);

    fillWorkloads(app.model, 3);
    app.model.workloads[3].yotaPathLength = 7.5;
    fillAll();
    s1()->numwkl()->setEditText("5");
    s1()->numlpars()->setEditText("2");
    fillLpars(app.model, 20);
    FillLparScreenPage(app, 16);
    SyncModelCounts(app);
    EXPECT_EQ(app.model.configuration.workloadCount, 5);
    EXPECT_EQ(app.model.workloads[5].yotaPathLength, 7.5);
    EXPECT_FALSE(s2()->row(4).wklnum->isHidden());
    EXPECT_EQ(app.model.configuration.lparRows, 2);
    EXPECT_EQ(s3()->firstShown(), 1); // the page left beyond the rows falls back to the last page
}

TEST_F(ConfigurationScreenTest, EveryCountRuleReadsTheLparBoxTheSameWay) {
    // However the count reaches the model (leaving the box, or a save that syncs the counts and
    // gathers without the box being left) the same text gives the same count, and the LPARs
    // added are copies of the last one, never stale rows from an earlier, longer model.
    struct Case {
        const char* typed;
        int count, rows;
        const char* shown;
    } cases[] = {{"4x", 4, 4, "4x"},
                 {"5.0", 5, 5, "5.0"},
                 {"abc", 0, 1, "0"},
                 {"-2", 0, 1, "0"},
                 {"75", 60, 60, "60"}};
    // The box's leading number is read, so "4x" counts 4 and the text stays as typed. "abc" and
    // "-2" give a count of 0 with one row and show "0", and "75" is clamped to 60. New rows copy
    // LP3 and never the STALE rows.
    for (bool leave : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (leave ? "leave " : "save ") << c.typed);
            fillLpars(app.model, 3);
            for (int i = 4; i <= kMaxLpars; ++i)
                app.model.lpars[i].name = "STALE";
            fillAll();
            if (leave) {
                typeCount(s1()->numlpars(), c.typed);
            } else {
                s1()->numlpars()->setEditText(c.typed);
            }
            SyncModelCounts(app);
            StoreAndValidateModel(app);
            ASSERT_EQ(app.run.statusCode, 0);
            EXPECT_EQ(app.model.configuration.lparCount, c.count);
            EXPECT_EQ(app.model.configuration.lparRows, c.rows);
            EXPECT_EQ(s1()->numlpars()->currentText(), c.shown);
            for (int i = 4; i <= c.rows; ++i)
                EXPECT_EQ(app.model.lpars[i].name, "LP3") << i;
        }
    }
}

TEST_F(ConfigurationScreenTest, EveryCountRuleReadsTheWorkloadBoxTheSameWay) {
    struct Case {
        const char* typed;
        int count;
    } cases[] = {{"7x", 7}, {"7.4", 7}, {"0", 1}, {"99", 40}};
    // "7x" and "7.4" count 7, "0" is raised to 1 and "99" is capped at 40, and the box then shows
    // the number as counted. The STALE names beyond row 5 must be replaced by copies of WKL5.
    for (bool leave : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (leave ? "leave " : "save ") << c.typed);
            fillWorkloads(app.model, 5);
            for (int i = 6; i <= kMaxWorkloads; ++i)
                app.model.workloads[i].name = "STALE";
            fillAll();
            if (leave) {
                typeCount(s1()->numwkl(), c.typed);
            } else {
                s1()->numwkl()->setEditText(c.typed);
            }
            SyncModelCounts(app);
            StoreAndValidateModel(app);
            ASSERT_EQ(app.run.statusCode, 0);
            EXPECT_EQ(app.model.configuration.workloadCount, c.count);
            EXPECT_EQ(s1()->numwkl()->currentText(), QString::number(c.count));
            for (int i = 6; i <= c.count; ++i)
                EXPECT_EQ(app.model.workloads[i].name.trimmed(), "WKL5") << i;
        }
    }
}

TEST_F(ConfigurationScreenTest, LogicalCpsAreCappedByTheCpCountEntered) {
    fillLpars(app.model, 20);
    // The LPAR logical CPs are checked against the count typed on screen 1, not against this model
    // count of 2.
    app.model.configuration.cpuCount = 2; // the model's count until the screens are gathered
    for (int i = 1; i <= kMaxLpars; ++i)
        app.model.lpars[i].logicalCpus = 1;
    fillAll();
    typeCount(s1()->numcpus(), "8");
    QLineEdit* lcps = child<QLineEdit>(s3(), "LCPUNUM_1");
    // Row index 1 on the first LPAR page is LPAR 2 in the model.
    lcps->setText("6");

    // Merely passing through the CPU box stores nothing: the value typed stays as typed.
    typeCount(s1()->numcpus(), "8");
    EXPECT_EQ(lcps->text(), "6");
    EXPECT_FLOAT_EQ(app.model.lpars[2].logicalCpus, 1.0f);

    // A page change stores the page against the 8 CPs entered.
    s3()->nextButton()->click();
    s3()->backButton()->click();
    EXPECT_FLOAT_EQ(app.model.lpars[2].logicalCpus, 6.0f);
    EXPECT_EQ(lcps->text(), "6.00");

    // Entering fewer CPs than some LPAR has lowers it, keeping the other edits of the page.
    child<QLineEdit>(s3(), "lpnm_0")->setText("typed");
    typeCount(s1()->numcpus(), "4");
    EXPECT_FLOAT_EQ(app.model.lpars[2].logicalCpus, 4.0f);
    EXPECT_EQ(lcps->text(), "4.00");
    EXPECT_EQ(child<QLineEdit>(s3(), "lpnm_0")->text(), "typed");
}

// Each screen's title carries its "n of 3" place and the model file name; the interval is shown
// with four decimals, and an LPAR count of 0 shows as "0". The description box takes at most 18
// characters, and the model holds them padded with blanks to 20.
TEST_F(ConfigurationScreenTest, FillShowsTheModelAndItsCaptions) {
    app.model.configuration.lparCount = 0;
    app.model.configuration.cpuCount = 4;
    fillAll();
    EXPECT_EQ(s1()->windowTitle(), "Configuration Screen (1 of 3)  Config Filename = /models/test.sim");
    EXPECT_EQ(s2()->windowTitle(), "Workloads Screen (2 of 3)  Config Filename = /models/test.sim");
    EXPECT_EQ(s3()->windowTitle(), "LPAR Screen (3 of 3)  Config Filename = /models/test.sim");
    EXPECT_EQ(s1()->interval()->text(), "0.0050");
    EXPECT_EQ(s1()->numlpars()->currentText(), "0");
    EXPECT_EQ(s1()->numcpus()->currentText(), "4");
    s1()->cpudescr()->setText("A description of more than 18");
    EXPECT_EQ(app.model.configuration.cpuDescription.str(), "A description of m  ");
}

// At the scale of each common screen every caption and the widest value of each response time
// show whole, and no caption reaches into a field.
class ConfigurationFitTest : public ScreensTest, public ::testing::WithParamInterface<ScreenArea> {
  protected:
    ShippedFont font;
};

// At each common screen's scale, captions 1 to 11 fit their own text, the three fields fit their
// widest values, and each listed caption stays clear of its field.
TEST_P(ConfigurationFitTest, CaptionsAndResponseTimesShowWholeAndApart) {
    app.scale = screenScaleFor(GetParam());
    Screen1s* screen = s1();
    for (int i = 1; i <= 11; ++i) {
        auto* caption = named<QLineEdit>(screen, "label1", i);
        EXPECT_TRUE(fits(caption, caption->text()));
    }
    struct Field {
        const char* name;
        const char* widest;
    } fields[] = {{"PGRESP", "999999"}, {"ESRESP", "99999999"}, {"CPUSPEED", "99999999"}};
    for (const Field& f : fields)
        EXPECT_TRUE(fits(named<QLineEdit>(screen, f.name), f.widest));
    struct Pair {
        int caption;
        const char* field;
    } pairs[] = {{7, "PGRESP"}, {11, "ESRESP"}, {10, "numcpus"}, {6, "CPUSPEED"}};
    for (const Pair& p : pairs)
        EXPECT_FALSE(overlap(named(screen, "label1", p.caption), named(screen, p.field)))
            << "label1_" << p.caption << " and " << p.field;
}

// Runs the fit test once for each screen area in kCommonScreens.
INSTANTIATE_TEST_SUITE_P(CommonScreens, ConfigurationFitTest, ::testing::ValuesIn(kCommonScreens));

} // namespace
} // namespace quellsim::test
