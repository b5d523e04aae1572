// The Build never reads a set of extracts that a kill cut short between two of its renames: the
// interval selection and the workload selection each complete it before they read, and read the
// wholly new set.

#include <sys/wait.h>
#include <unistd.h>

#include <QRadioButton>

#include "build_ui_fixture.h"
#include "files/file_replacement.h"
#include "files/text_file.h"
#include "modelbuild/build_fixtures.h"

namespace quellsim::test {
namespace {

// The check of the rename the kill comes before: the first rename is made, the process dies when
// asked about the second, as a process killed there would.
bool dieAtTheSecondRename(std::size_t) {
    static int renames = 0;
    if (++renames == 2)
        ::_exit(0);
    return true;
}

class BuildCutSetTest : public BuildUiTest {
  protected:
    void SetUp() override {
        BuildUiTest::SetUp();
        start();
        app().model.changed = 0;
        extracts = root / "extracts";
        std::filesystem::create_directories(extracts);
        writeFile(extracts / "WKL.RPT",
                  compatibilityExtract({workloadRow("09.45.00", "ONLINE", 1, 1, 250, 20),
                                        workloadRow("10.00.00", "ONLINE", 1, 1, 250, 25),
                                        workloadRow("10.00.00", "NIGHTLY", 2, 1, 100, 10)}));
    }

    // Replaces the files of `set` (in order) by their new texts in another process, killed between
    // the first and the second rename; the files as the kill left them.
    void replaceKilledBetweenRenames(const std::vector<std::pair<std::string, std::string>>& set) {
        const pid_t child = ::fork();
        if (child == 0) {
            FileSetReplacement files;
            for (const auto& [name, text] : set)
                files.add(extracts / name);
            if (files.begin())
                ::_exit(2);
            for (std::size_t i = 0; i < set.size(); ++i)
                files.write(i, set[i].second);
            FileSetReplacement::setRenameCheckForTesting(dieAtTheSecondRename);
            files.commit();
            ::_exit(3); // the kill did not come
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0) << "the replacement was not cut short between its renames";
    }

    std::string contentOf(const char* name) { return readWholeFile(extracts / name).bytes; }

    std::filesystem::path extracts;
};

// Step 6 opens the interval selection on the CPU-activity extract: a kill that left the old
// extract beside its new companion is completed first, and the grid shows the new extract.
TEST_F(BuildCutSetTest, TheIntervalSelectionReadsTheWhollyNewSet) {
    writeFile(extracts / "LPAR.RPT", lparExtract({"OLDA", "OLDB"}, {{"12/01/2026", "10.00.00", {1, 2, 3}}}));
    writeFile(extracts / "LPAR.LPR", "the old companion\r\n");
    const std::string newExtract = lparExtract({"PROD", "TEST"}, {{"12/01/2026", "09.45.00", {30, 10, 40}},
                                                                  {"12/01/2026", "10.00.00", {40, 10, 50}}});
    const std::string newCompanion = "the new companion\r\n";
    const std::string oldExtract = contentOf("LPAR.RPT");
    replaceKilledBetweenRenames({{"LPAR.LPR", newCompanion}, {"LPAR.RPT", newExtract}});
    ASSERT_EQ(contentOf("LPAR.LPR"), newCompanion);
    ASSERT_EQ(contentOf("LPAR.RPT"), oldExtract) << "the kill left the set mixed";

    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    b->cputext()->setText(QString::fromStdString((extracts / "LPAR.RPT").string()));
    port.messages.clear();
    click(b, "seldatim");
    EXPECT_TRUE(port.messages.empty()) << port.messages.front().text;
    Datimsel* d = screens().find<Datimsel>();
    ASSERT_NE(d, nullptr);
    QTableWidget* grid = d->grid();
    ASSERT_EQ(grid->columnCount(), 6);
    EXPECT_EQ(grid->horizontalHeaderItem(3)->text().trimmed().toStdString(), "PROD");
    EXPECT_EQ(grid->horizontalHeaderItem(4)->text().trimmed().toStdString(), "TEST");
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(contentOf("LPAR.RPT"), newExtract);
    EXPECT_EQ(contentOf("LPAR.LPR"), newCompanion);
}

// Step 7 loads the workload selection from the XETA and workload extracts: an LPAR extraction
// killed after the interval was picked, between the renames of its CPU-activity and XETA extracts,
// is completed first, and the XETA figures are the new extract's (the old one has no PROD).
TEST_F(BuildCutSetTest, TheWorkloadSelectionReadsTheWhollyNewSet) {
    writeFile(extracts / "LPAR.RPT",
              lparExtract({"PROD", "TEST"}, {{"12/01/2026", "10.00.00", {40, 10, 50}}}));
    writeFile(extracts / "XETA.RPT", lparExtract({"OLDA", "OLDB"}, {{"12/01/2026", "10.00.00", {1, 2, 3}}}));
    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    b->cputext()->setText(QString::fromStdString((extracts / "LPAR.RPT").string()));
    b->wkltext()->setText(QString::fromStdString((extracts / "WKL.RPT").string()));
    chooseXetaReport(b, extracts / "XETA.RPT");
    click(b, "seldatim");
    ASSERT_NE(screens().find<Datimsel>(), nullptr);
    screens().find<Datimsel>()->pick(1, 3); // PROD at 10.00.00
    ASSERT_EQ(app().build.interval.lparName, "PROD");

    const std::string newExtract = lparExtract({"PROD", "TEST"}, {{"12/01/2026", "10.00.00", {40, 12, 52}}});
    const std::string newXeta = lparExtract({"PROD", "TEST"}, {{"12/01/2026", "10.00.00", {6, 2, 8}}});
    const std::string oldXeta = contentOf("XETA.RPT");
    replaceKilledBetweenRenames({{"LPAR.RPT", newExtract}, {"XETA.RPT", newXeta}});
    ASSERT_EQ(contentOf("LPAR.RPT"), newExtract);
    ASSERT_EQ(contentOf("XETA.RPT"), oldXeta) << "the kill left the set mixed";

    port.messages.clear();
    click(b, "selwkl");
    EXPECT_TRUE(port.messages.empty()) << port.messages.front().title << ": " << port.messages.front().text;
    EXPECT_EQ(app().run.statusCode, 0);
    Wkldsel* w = screens().find<Wkldsel>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(app().build.interval.xetaLparBusyPercent, 6);
    EXPECT_EQ(app().build.interval.xetaTotalBusyPercent, 8);
    EXPECT_EQ(contentOf("XETA.RPT"), newXeta);
}

} // namespace
} // namespace quellsim::test
