// The workload definition screen: paging, what a store takes back, field help and names.
#include "screens_fixture.h"
#include "shell/label_box.h"
#include "support/fit_checks.h"
#include "support/text_room.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

using WorkloadScreenTest = ScreensTest;

// Each case gives the workload count, the first workload shown, how many rows show, and whether
// the page button shows with which caption under which row; 21 workloads show 20 rows with Next
// under row 19 on page one, then 1 row with Back under row 0, and a first of 21 with only 20
// workloads shows no rows and no button.
TEST_F(WorkloadScreenTest, PagesAndTheirButton) {
    struct Case {
        int count, first;
        int shown;
        bool button;
        const char* caption;
        int underRow;
    } cases[] = {
        {20, 1, 20, false, "", 0},      {21, 1, 20, true, "Next", 19}, {21, 21, 1, true, "Back", 0},
        {40, 21, 20, true, "Back", 19}, {20, 21, 0, false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " first " << c.first);
        fillWorkloads(app.model, c.count);
        FillWorkloadScreenPage(app, c.first);
        // A row counts as shown when its workload number field is visible.
        int shown = 0;
        for (int r = 0; r < Screen2s::kRows; ++r)
            if (!s2()->row(r).wklnum->isHidden())
                ++shown;
        EXPECT_EQ(shown, c.shown);
        QPushButton* next = s2()->nextButton();
        EXPECT_EQ(!next->isHidden(), c.button);
        if (c.button) {
            EXPECT_EQ(next->text(), c.caption);
            const QRect row = s2()->row(c.underRow).wklname->geometry();
            // The page button's top edge sits on the bottom edge of the last shown row's name
            // field.
            EXPECT_EQ(next->y(), row.y() + row.height());
        }
    }
}

// Row 3 of the first page is workload 4, so the edit must be stored into workloads[4] before page
// two is filled; paging leaves changed at 1, whereas a bare store leaves it at 0, as a later test
// checks.
TEST_F(WorkloadScreenTest, PagingStoresWhatWasTypedAndComesBack) {
    fillWorkloads(app.model, 25);
    fillAll();
    QLineEdit* name = child<QLineEdit>(s2(), "wklname_3");
    name->setText("EDITED");
    s2()->nextButton()->click();
    EXPECT_EQ(app.model.workloads[4].name.trimmed(), "EDITED");
    EXPECT_EQ(s2()->row(0).wklnum->text(), "21");
    EXPECT_EQ(s2()->nextButton()->text(), "Back");
    EXPECT_EQ(app.model.changed, 1);
    s2()->nextButton()->click();
    // The same line edit is reused for every page, so coming back refills it from the model with
    // the stored edit.
    EXPECT_EQ(name->text(), "EDITED");
}

// The store parses what the field shows: "abc" gives 0, " 2 4" gives 24 with its spaces dropped,
// and ".0300" gives 0.03.
TEST_F(WorkloadScreenTest, StoreTakesTheDisplayedTexts) {
    fillAll();
    struct Case {
        const char* field;
        const char* typed;
        // A pointer to a member lets one loop check several double fields of workload 1.
        double Workload::*number;
        double expected;
    } cases[] = {
        {"plnth_0", "1.23456", &Workload::pathLength, 1.23456},
        {"arriv_0", "abc", &Workload::arrivalRate, 0},
        {"iorate_0", " 2 4", &Workload::ioRate, 24},
        {"dskrate_0", ".0300", &Workload::diskResponseTime, 0.03},
    };
    for (const auto& c : cases) {
        child<QLineEdit>(s2(), c.field)->setText(c.typed);
        StoreWorkloadScreenPage(app);
        EXPECT_DOUBLE_EQ(app.model.workloads[1].*c.number, c.expected) << c.field;
    }
    struct PriorityCase {
        const char* typed;
        int priority;
    } priorities[] = {{"2.5", 2}, {"3.5", 4}, {"999", 999}, {"-5", -5}};
    for (const auto& p : priorities) {
        child<QLineEdit>(s2(), "prty_1")->setText(p.typed);
        StoreWorkloadScreenPage(app);
        EXPECT_EQ(app.model.workloads[2].priority, p.priority) << p.typed;
    }
    // Users typed as 2.4 set both user counts, and an empty type is stored as one space.
    child<QLineEdit>(s2(), "numterm_2")->setText("2.4");
    child<QLineEdit>(s2(), "type_2")->setText("");
    StoreWorkloadScreenPage(app);
    EXPECT_FLOAT_EQ(app.model.workloads[3].userCount, 2.4f);
    EXPECT_FLOAT_EQ(app.model.workloads[3].simulatedUserCount, 2.4f);
    EXPECT_EQ(app.model.workloads[3].transactionType.str(), " ");
}

// The users mask follows the type: type B shows 2.4 users as "2.40", type M as "2"; a path length
// of 0.5 shows as ".5000", and an I/O rate of 2.4 shows as "2", so a store then takes back 2 and
// the fraction is lost.
TEST_F(WorkloadScreenTest, FillFormatsAndTheUsersMaskFollowsTheType) {
    app.model.workloads[1].userCount = 2.4f;
    app.model.workloads[1].transactionType = "B";
    app.model.workloads[2].userCount = 2.4f;
    app.model.workloads[2].transactionType = "M";
    app.model.workloads[1].pathLength = 0.5;
    app.model.workloads[1].ioRate = 2.4;
    fillAll();
    EXPECT_EQ(child<QLineEdit>(s2(), "numterm_0")->text(), "2.40");
    EXPECT_EQ(child<QLineEdit>(s2(), "numterm_1")->text(), "2");
    EXPECT_EQ(child<QLineEdit>(s2(), "plnth_0")->text(), ".5000");
    EXPECT_EQ(child<QLineEdit>(s2(), "iorate_0")->text(), "2");
    StoreWorkloadScreenPage(app);
    EXPECT_EQ(app.model.workloads[1].ioRate, 2);
    EXPECT_EQ(app.model.changed, 0); // a store never marks the model
}

// A typed "m" becomes "M" while "x" stays as typed; a name takes at most eight characters, and
// workloadNameChanged reports the row and the capped text.
TEST_F(WorkloadScreenTest, TypeIsUpperCasedAndNamesAreCappedAtEight) {
    fillAll();
    QLineEdit* type = child<QLineEdit>(s2(), "type_0");
    focus(s2(), type);
    QTest::keyClicks(type, "m");
    EXPECT_EQ(type->text(), "M");
    type->setText("");
    QTest::keyClicks(type, "x");
    EXPECT_EQ(type->text(), "x");

    QLineEdit* name = child<QLineEdit>(s2(), "wklname_4");
    std::vector<std::pair<int, QString>> copies;
    QObject::connect(s2(), &Screen2s::workloadNameChanged,
                     [&](int row, const QString& text) { copies.emplace_back(row, text); });
    name->clear();
    focus(s2(), name);
    QTest::keyClicks(name, "ABCDEFGHIJ");
    EXPECT_EQ(name->text(), "ABCDEFGH");
    ASSERT_FALSE(copies.empty());
    EXPECT_EQ(copies.back(), std::make_pair(4, QString("ABCDEFGH")));
}

// The cap counts characters, not bytes: eight accented letters fill the name and the ninth is
// refused, and the model keeps each character's bytes whole.
TEST_F(WorkloadScreenTest, AccentedNamesTypesAndDescriptionsReachTheModelWhole) {
    fillAll();
    const QString eight = QString("a") + QString(7, QChar(0x00C5)); // eight letters, fifteen bytes
    QLineEdit* name = child<QLineEdit>(s2(), "wklname_0");
    focus(s2(), name);
    name->clear();
    QTest::keyClicks(name, eight + QChar(0x00C5));
    EXPECT_EQ(name->text(), eight);
    child<QLineEdit>(s2(), "type_1")->setText(QString(QChar(0x00C5)));
    StoreWorkloadScreenPage(app);
    EXPECT_EQ(app.model.workloads[1].name.str(), eight.toStdString());
    EXPECT_EQ(app.model.workloads[2].transactionType.str(), QString(QChar(0x00C5)).toStdString());

    // The description keeps its first 18 characters, typed or gathered.
    const QString description(20, QChar(0x00E9));
    // Text set in screen 1's description field reaches the model at once, cut to 18 characters;
    // after clearing it, StoreAndValidateModel gathers the same 18 again.
    child<QLineEdit>(s1(), "cpudescr")->setText(description);
    EXPECT_EQ(app.model.configuration.cpuDescription.trimmed(), description.left(18).toStdString());
    app.model.configuration.cpuDescription = "";
    StoreAndValidateModel(app);
    EXPECT_EQ(app.model.configuration.cpuDescription.trimmed(), description.left(18).toStdString());

    // Filling page one from the model gives back the eight-letter name exactly.
    FillWorkloadScreenPage(app, 1);
    EXPECT_EQ(name->text(), eight);
}

// rows.workload 24 is the 25th workload, which is not on the first page, so no row there is
// highlighted; on the page starting at 21 it falls in row 4, and that field keeps the normal Base
// colour.
TEST_F(WorkloadScreenTest, SelectedRowIsReversedOnlyWhereItsWorkloadIsShown) {
    fillWorkloads(app.model, 30);
    app.rows.workload = 24;
    fillAll();
    for (int r = 0; r < Screen2s::kRows; ++r)
        EXPECT_FALSE(FieldConventions::of(s2()->row(r).arriv)->rowSelected()) << r;
    FillWorkloadScreenPage(app, 21);
    EXPECT_TRUE(FieldConventions::of(s2()->row(4).arriv)->rowSelected());
    EXPECT_EQ(s2()->row(4).arriv->palette().color(QPalette::Base), normalTextColour());
}

// Unlike the row buttons' help, field help gives the workload's own number, so arriv_0 on the
// second page says #21; the type field's help runs to 11 lines.
TEST_F(WorkloadScreenTest, FieldHelpNumbersTheWorkload) {
    fillWorkloads(app.model, 25);
    fillAll();
    s2()->nextButton()->click();
    EXPECT_EQ(
        f1Lines(s2(), child(s2(), "arriv_0")),
        (std::vector<std::string>{"Field Name =>Arrival Rate - (Workload #21)", " ",
                                  "Description => Average # of transactions per second that are generated by "
                                  "the model.",
                                  "For batch workloads, this value should be 0."}));
    EXPECT_EQ(f1Lines(s2(), child(s2(), "type_0")).size(), 11u);
}

// On every workload screen, at the scale of each common screen: an 8-character name of the widest
// letter shows whole, and the row's buttons, number and name stand side by side.
class WorkloadRowFitTest : public ScreensTest, public ::testing::WithParamInterface<ScreenArea> {
  protected:
    ShippedFont font;
};

// At the scale of each common screen, 40 workloads all get the widest name; on the main workload
// screen and both specialty screens, the first and last rows must show the whole name, fit "40" in
// the number field, and keep neighbouring controls apart.
TEST_P(WorkloadRowFitTest, TheWidestNameShowsWholeBesideTheRowNumber) {
    app.scale = screenScaleFor(GetParam());
    fillWorkloads(app.model, 40);
    for (int i = 1; i <= kMaxWorkloads; ++i)
        app.model.workloads[i].name = kWidestWorkloadName.toStdString();
    fillAll();
    struct Screen {
        QWidget* screen;
        std::vector<const char*> row; // the row's controls from the left
    } screens[] = {
        {s2(), {"del", "rep", "sel", "wklnum", "wklname", "prty"}},
        {specialtyWorkloadScreen(app, kXetaType), {"wklnum", "wklname", "plnth"}},
        {specialtyWorkloadScreen(app, kYotaType), {"wklnum", "wklname", "plnth"}},
    };
    for (const Screen& c : screens) {
        const std::string screen = c.screen->objectName().toStdString();
        // Rows 0 and 19 are the first and last rows of a page.
        for (int r : {0, 19}) {
            auto* name = named<QLineEdit>(c.screen, "wklname", r);
            name->setText(kWidestWorkloadName);
            EXPECT_TRUE(fits(name, kWidestWorkloadName)) << screen;
            EXPECT_TRUE(fits(named<QLineEdit>(c.screen, "wklnum", r), "40")) << screen;
            // Only neighbours in the left-to-right list are compared.
            for (std::size_t i = 1; i < c.row.size(); ++i)
                EXPECT_FALSE(overlap(named(c.screen, c.row[i - 1], r), named(c.screen, c.row[i], r)))
                    << screen << ": " << c.row[i - 1] << " and " << c.row[i];
        }
    }
}

// One instance of the fit test runs for each entry of kCommonScreens.
INSTANTIATE_TEST_SUITE_P(CommonScreens, WorkloadRowFitTest, ::testing::ValuesIn(kCommonScreens));

} // namespace
} // namespace quellsim::test
