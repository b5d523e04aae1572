#pragma once
// The multi-image screen filled as a person fills it for a Run of two images that model XETA and
// YOTA LPARs beside their general ones, for the tests that walk the windows of that Run.

#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <gtest/gtest.h>

#include "model/model_file.h"
#include "sim/sim_fixtures.h"
#include "support/widget_lookup.h"

namespace quellsim::test {

// An image on 2 CPs of 100 MIPS with two Q334-V20 XETA and two YOTA CPs: its general LPARs `own`
// and `other`, and one XETA and one YOTA LPAR `own`.
inline Model specialtyImageModel(const char* own, const char* other) {
    Model m = makeModel(2, 100, 0.01, 10);
    addLpar(m, kGeneralType, 1, 50, 0);
    addLpar(m, kGeneralType, 1, 50, 20);
    m.lpars[1].name = own;
    m.lpars[2].name = other;
    for (SpecialtyConfiguration* c : {&m.xeta, &m.yota}) {
        c->available = 1;
        c->cpuDescription = "Q334-V20";
        c->cpuCount = 2;
    }
    addLpar(m, kXetaType, 1, 50, 100);
    addLpar(m, kYotaType, 1, 50, 100);
    m.xetaLpars[1].name = m.yotaLpars[1].name = own;
    m.xeta.lparRows = m.yota.lparRows = 1;
    addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 10});
    return m;
}

// The multi-image screen `s` made ready for a Run: the images a.sim (XTEST beside SYSB) and b.sim
// (SYSB beside XTEST) written under `root`, their outputs there, and a target of 4 general CPs with
// two XETA and two YOTA CPs.
inline void fillForSpecialtyRun(QWidget* s, const std::filesystem::path& root) {
    const auto image = [&](const char* file, const char* own, const char* other) {
        const auto path = root / file;
        Model m = specialtyImageModel(own, other);
        EXPECT_FALSE(writeModelFile(m, path).has_value());
        return QString::fromStdString(path.string());
    };
    named<QLineEdit>(s, "inpimage", 0)->setText(image("a.sim", "XTEST", "SYSB"));
    named<QLineEdit>(s, "inpimage", 1)->setText(image("b.sim", "SYSB", "XTEST"));
    named<QLineEdit>(s, "outpimage", 0)->setText(QString::fromStdString((root / "outa").string()));
    named<QLineEdit>(s, "outpimage", 1)->setText(QString::fromStdString((root / "outb").string()));
    named<QLineEdit>(s, "CPUDESCR")->setText("TARGET");
    named<QLineEdit>(s, "CPUSPEED")->setText("100");
    named<QLineEdit>(s, "NUMCPUS")->setText("4");
    named<QRadioButton>(s, "Option1")->click();
    named<QLineEdit>(s, "xcpud")->setText("Q334-V20");
    named<QLineEdit>(s, "xcpuspeed")->setText("650");
    named<QLineEdit>(s, "xnumcpus")->setText("2");
    named<QRadioButton>(s, "Option3")->click();
    named<QLineEdit>(s, "ycpud")->setText("Q334-V20");
    named<QLineEdit>(s, "ycpuspeed")->setText("650");
    named<QLineEdit>(s, "ynumcpus")->setText("2");
}

} // namespace quellsim::test
