#pragma once
// A printer for tests: it offers a chosen list of fonts, may refuse names, and records
// every line and page break in order.

#include <string>
#include <vector>

#include "reports/page_writer.h"

namespace quellsim::test {

inline const char* const kNewPageMark = "<<NEW PAGE>>";

class RecordingPageWriter : public PageWriter {
  public:
    std::vector<std::string> fonts;        // what the printer offers
    std::vector<std::string> refusedNames; // names setFontName refuses
    std::string fontNameSet;               // the last accepted font name
    std::vector<std::string> fontRequests; // every name asked for, accepted or not
    double fontSize = 0;
    std::vector<std::string> transcript; // printed lines, kNewPageMark for a page break
    int documentsEnded = 0;
    bool failAtEnd = false;

    int fontCount() const override { return static_cast<int>(fonts.size()); }
    std::string fontName(int index) const override { return fonts.at(static_cast<std::size_t>(index)); }
    bool setFontName(const std::string& name) override {
        fontRequests.push_back(name);
        for (const auto& r : refusedNames)
            if (r == name)
                return false;
        fontNameSet = name;
        return true;
    }
    void setFontSize(double points) override { fontSize = points; }
    void printLine(const std::string& text) override { transcript.push_back(text); }
    void newPage() override { transcript.push_back(kNewPageMark); }
    bool endDocument() override {
        ++documentsEnded;
        return !failAtEnd;
    }
};

} // namespace quellsim::test
