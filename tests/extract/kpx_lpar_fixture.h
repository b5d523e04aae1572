/*
 * Shared helpers for the extraction tests. slurpFile and spill read and write whole files in
 * binary mode, and firstDifference finds the first differing line for golden-file messages.
 * LparExtractionTest makes a scratch folder in SetUp and points the input and the three .RPT
 * outputs into it. extract then writes the given report text as the input and runs
 * ExtractKpxLparReport with the fixture's port, chooser and result. Tests read the outputs through
 * out and exists, and the recorded message texts through texts.
 */
#pragma once
// A temporary folder for one LPAR extraction: the report goes in, the six extracts come out.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "extract/extraction_options.h"
#include "extract/readers/kpx_lpar_extract.h"
#include "extract/scripted_chooser.h"
#include "extract/writers/extract_files.h"
#include "support/scripted_user_port.h"

namespace quellsim::test {

// Binary mode keeps CR LF line ends byte for byte, so golden comparisons see the exact bytes
// written.
inline std::string slurpFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces any existing file with exactly these bytes; no line-end translation.
inline void spill(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// The six extract names, each .RPT with a .LPR partner; SetUp names only the three .RPT outputs,
// so the .LPR names are for tests that check the folder.
inline const char* const kLparFiles[] = {"LPAR.RPT", "LPAR.LPR", "XETA.RPT",
                                         "XETA.LPR", "YOTA.RPT", "YOTA.LPR"};

// The first line where two texts differ, for golden-file messages.
inline std::string firstDifference(const std::string& got, const std::string& want) {
    std::istringstream g(got), w(want);
    std::string gl, wl;
    // Lines are counted from 1. getline splits only on '\n', so a CR stays at the end of its line
    // and shows inside the brackets.
    for (int n = 1;; ++n) {
        const bool gm = static_cast<bool>(std::getline(g, gl));
        const bool wm = static_cast<bool>(std::getline(w, wl));
        // Both texts ran out together. Texts that differ only by a final line end also reach here,
        // since getline reads the same lines from both.
        if (!gm && !wm)
            return "no difference";
        if (gl != wl || gm != wm)
            return "line " + std::to_string(n) + ": got [" + (gm ? gl : "<end>") + "] want [" +
                   (wm ? wl : "<end>") + "]";
    }
}

class LparExtractionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        auto made = ScratchFolder::create(error);
        ASSERT_TRUE(made) << error;
        dir.emplace(std::move(*made));
        // Only the input and the three outputs are set; every other option keeps its default
        // unless a test changes it before extract.
        options.inputFileName = path("REPORT.TXT");
        options.output1FileName = path("LPAR.RPT");
        options.output2FileName = path("XETA.RPT");
        options.output3FileName = path("YOTA.RPT");
    }
    std::string path(const char* name) const { return dir->file(name).string(); }
    std::string out(const char* name) const { return slurpFile(dir->file(name)); }
    bool exists(const char* name) const { return std::filesystem::exists(dir->file(name)); }

    // Each call overwrites REPORT.TXT, so one test can run several reports. port is never cleared
    // here, so messages pile up across calls.
    void extract(const std::string& report) {
        spill(options.inputFileName, report);
        ExtractKpxLparReport(options, port, chooser, result);
    }
    // Only the message texts, in the order they were recorded; titles are dropped.
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& m : port.messages)
            t.push_back(m.text);
        return t;
    }

    std::optional<ScratchFolder> dir;
    ExtractionOptions options;
    ScriptedUserPort port;
    ScriptedChooser chooser;
    LparChooserResult result;
};

} // namespace quellsim::test
