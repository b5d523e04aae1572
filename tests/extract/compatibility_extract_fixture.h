#pragma once
// What the CMF and KPX compatibility-mode extraction tests share: the parameter files and the
// files of a whole extraction.

#include <string>

#include "extract/kpx_lpar_fixture.h"

namespace quellsim::test {

// Groups 5 and 6 are workloads, 100 a report group.
inline const std::string kIps = "PGN=5,(DP=F3) /* ONLINE */\r\nPGN=6,(DP=M5) /* BATCH */\r\n";
inline const std::string kIcs = "RPGN=100 /* PROD */\r\n";

// Options for a whole extraction in `dir`: the report `reportName`, the parameter files IPS.TXT
// and ICS.TXT (written with kIps and kIcs), the extracts WKL.RPT and RWKL.RPT, eight general CPs.
inline ExtractionOptions compatibilityFileOptions(const ScratchFolder& dir, const char* reportName) {
    ExtractionOptions o;
    o.generalCpuCount = 8;
    o.inputFileName = dir.file(reportName).string();
    o.ipsFileName = dir.file("IPS.TXT").string();
    o.icsFileName = dir.file("ICS.TXT").string();
    o.output1FileName = dir.file("WKL.RPT").string();
    o.output2FileName = dir.file("RWKL.RPT").string();
    spill(o.ipsFileName, kIps);
    spill(o.icsFileName, kIcs);
    return o;
}

} // namespace quellsim::test
