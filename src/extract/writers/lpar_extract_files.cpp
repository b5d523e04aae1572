/*
 * Builds the text pieces of the LPAR busy extract and its companion: item forms, the companion's
 * file name, the shared-pool factor and both header lines. Both headers start with Sysid, Date and
 * Time, take their LPAR names from headerNames and end with Total, so the two files name the same
 * LPARs in the same order. The busy extract gives each LPAR one column; the companion gives each
 * three: LCPs, WGT and CAP.
 */
#include "extract/writers/lpar_extract_files.h"

#include <charconv>

#include "common/comma_items.h"
#include "common/number_format.h"
#include "extract/writers/extract_files.h"

namespace quellsim {

std::string quotedItem(std::string_view text) {
    std::string s = "\"";
    for (char c : text)
        s += c == '"' ? kQuoteReplacement : c;
    return s + "\"";
}

std::string bareItem(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (c == '"')
            c = kQuoteReplacement;
        else if (c == ',')
            c = ' ';
    }
    return s;
}

std::string printItem(double value) {
    return printNumber(value);
}
std::string printItem(float value) {
    return printNumber(value);
}

std::string maskedItem(double value) {
    return formatMask(value, "###.00");
}

std::string maskedItem(float value) {
    // Rounded from the single's own shortest decimal form, so that 0.125f is 0.13 as written, not
    // from the nearby double the single widens to.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    double widened = value;
    // If to_chars fails, or from_chars cannot read its form back, widened keeps the plain widening
    // of the single and is rounded from that.
    if (ec == std::errc())
        std::from_chars(buf, end, widened);
    return formatMask(widened, "###.00");
}

std::optional<std::string> companionName(const std::string& busyExtract) {
    if (busyExtract.size() < 4 || busyExtract.compare(busyExtract.size() - 4, 4, ".RPT") != 0)
        return std::nullopt;
    // Keeps the dot and swaps only the three letters, so "BUSY.RPT" (size 8) becomes "BUSY." plus
    // "LPR", giving "BUSY.LPR".
    return busyExtract.substr(0, busyExtract.size() - 3) + "LPR";
}

double sharedPoolFactor(double physical, double excluded) {
    // For example, physical 10 and excluded 2 give 10 / 8 = 1.25, and physical 4 and excluded 4
    // give 1.0.
    return physical > 0 && physical - excluded > 0 ? physical / (physical - excluded) : 1.0;
}

std::string lparRowStart(std::string_view sysid, std::string_view date, std::string_view time) {
    return quotedItem(sysid) + "," + quotedItem(date) + "," + quotedItem(time) + ",";
}

std::vector<std::string> lparColumnNames(const std::vector<std::string>& names, bool skipRepeats) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!skipRepeats || i == 0 || names[i] != names[i - 1])
            out.push_back(names[i]);
    return out;
}

namespace {

std::vector<std::string> headerNames(LparHeaderVariant variant, const std::vector<std::string>& names,
                                     bool skipRepeats) {
    switch (variant) {
    case LparHeaderVariant::AllShared:
        return lparColumnNames(names, skipRepeats);
    case LparHeaderVariant::OneDedicated:
        // An empty list still gives one blank-named column, so a one-LPAR header always has one
        // LPAR column.
        return names.empty() ? std::vector<std::string>{""} : std::vector<std::string>{names.front()};
    default:
        // CpuActivityOnly and OneDedicatedCmf get no LPAR columns, only Sysid, Date, Time and
        // Total.
        return {};
    }
}

} // namespace

std::string lparBusyHeader(LparHeaderVariant variant, const std::vector<std::string>& names,
                           bool skipRepeats) {
    std::vector<std::string> columns{"Sysid", "Date", "Time"};
    for (const std::string& n : headerNames(variant, names, skipRepeats))
        columns.push_back(n);
    columns.push_back("Total");
    return extractHeader(columns);
}

std::string lparCompanionHeader(LparHeaderVariant variant, const std::vector<std::string>& names,
                                bool skipRepeats) {
    if (variant == LparHeaderVariant::CpuActivityOnly || variant == LparHeaderVariant::OneDedicatedCmf)
        return std::string(kQuotedBlankLine);
    std::vector<std::string> columns{"Sysid", "Date", "Time"};
    for (const std::string& n : headerNames(variant, names, skipRepeats)) {
        columns.push_back(n + " LCPs");
        columns.push_back(n + " WGT");
        columns.push_back(n + " CAP");
    }
    columns.push_back("Total");
    return extractHeader(columns);
}

} // namespace quellsim
