/*
 * Converts between a kind's LPAR table in the Model and the text page the wizard's LPAR steps
 * show, and holds the steps' rules that need no window. Small helpers choose the general
 * configuration or the XETA or YOTA configuration by kind. FillWizardLparPage writes up to 15 rows
 * from a first LPAR number, and it may also repair the model's rows-in-use count.
 * StoreWizardLparPage writes the shown rows back, numbered from row 0's LPAR number.
 * noteBaselineLcpuRatios must run on the baseline before rescaleLogicalCpus applies its ratios to
 * the candidate.
 */
#include "wizard/wizard_lpar_page.h"

#include <algorithm>
#include <cmath>

#include "common/fixed_text.h"
#include "common/number_format.h"
#include "common/numbers.h"

namespace quellsim {

namespace {

// Any kind other than kXetaType gives the YOTA configuration, so callers must rule out the general
// kind first.
SpecialtyConfiguration& specialty(Model& model, ProcessorType kind) {
    return kind == kXetaType ? model.xeta : model.yota;
}
const SpecialtyConfiguration& specialty(const Model& model, ProcessorType kind) {
    return kind == kXetaType ? model.xeta : model.yota;
}

std::int16_t cpuCountOf(const Model& model, ProcessorType kind) {
    return kind == kGeneralType ? model.configuration.cpuCount : specialty(model, kind).cpuCount;
}

// Only spaces are trimmed; text that is all blanks gives an empty string, for example "  Q1  "
// gives "Q1".
std::string trimBoth(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Text of n characters or fewer comes back whole; for example, "  12" with n = 2 gives "12".
std::string lastChars(const std::string& text, std::size_t n) {
    return text.size() > n ? text.substr(text.size() - n) : text;
}

} // namespace

std::int16_t& wizardLparRows(Model& model, ProcessorType kind) {
    return kind == kGeneralType ? model.configuration.lparRows : specialty(model, kind).lparRows;
}

void FillWizardLparPage(WizardLparPage& page, Model& model, ProcessorType kind, int first) {
    // rowsInUse is a reference into the model, so a count of zero or below becoming 1, or a count
    // above kMaxLpars being cut back, stays in the model.
    std::int16_t& rowsInUse = wizardLparRows(model, kind);
    if (rowsInUse <= 0)
        rowsInUse = 1;
    rowsInUse = std::min<std::int16_t>(rowsInUse, kMaxLpars);
    // For example, with 20 rows in use and first = 16, rows 0 to 4 show LPARs 16 to 20. Rows 5 to
    // 14 are marked hidden, and their text is left as it was.
    first = std::clamp(first, 1, static_cast<int>(rowsInUse));
    const LparTable& table = lparTable(model, kind);
    for (int r = 0; r < WizardLparPage::kRows; ++r) {
        WizardLparPage::Row& row = page.rows[r];
        const int n = first + r;
        row.shown = n <= rowsInUse;
        if (!row.shown)
            continue;
        const Lpar& l = table[n];
        row.number = std::to_string(n);
        row.name = l.name;
        row.logicalCpus = formatMask(l.logicalCpus, "#0.00");
        row.weight = formatMask(l.weight, "####0.0");
        // Only the exact text "Y" counts as capped.
        row.capped = l.capped == "Y";
    }
    page.buttons = lparPageButtons(first, rowsInUse);
    if (kind == kXetaType) {
        page.crossover = model.xeta.crossover == 1;
        page.honorPriority = model.xeta.honorPriority == 1;
    }
    // The general fill leaves the page's overhead text as it was.
    if (kind != kGeneralType)
        page.overhead = formatMask(specialty(model, kind).lparOverhead, "##0");
}

SpecialtyProcessorText specialtyProcessorText(const Model& model, ProcessorType kind) {
    const SpecialtyConfiguration& s = specialty(model, kind);
    return {s.cpuDescription.trimmed(), formatMask(s.cpuSpeed, "###0.00"), formatMask(s.cpuCount, "#####0")};
}

void StoreWizardLparPage(WizardLparPage& page, Model& model, ProcessorType kind) {
    // The general overhead comes from the page text; a specialty overhead is stored by
    // storeSpecialtyProcessor instead.
    if (kind == kGeneralType)
        model.configuration.lparOverhead = LeadingNumber(page.overhead);
    LparTable& table = lparTable(model, kind);
    const std::int16_t cap = cpuCountOf(model, kind);
    // LPAR numbers come from row 0's text alone, and each following row takes the next number. An
    // out-of-range number skips that row but still advances n, and the loop stops at the first
    // hidden row.
    int n = roundToInt16(LeadingNumber(page.rows[0].number));
    for (WizardLparPage::Row& row : page.rows) {
        if (!row.shown)
            break;
        if (n >= 1 && n <= kMaxLpars) {
            Lpar& l = table[n];
            l.logicalCpus = toSingle(LeadingNumber(row.logicalCpus));
            // For example, with a cap of 4 a typed "6" stores 4 and rewrites the row's text, which
            // is why the page is taken by non-const reference. The name is never stored.
            if (l.logicalCpus > cap) {
                l.logicalCpus = cap;
                row.logicalCpus = blankLedNumber(cap);
            }
            l.weight = toSingle(LeadingNumber(row.weight));
            l.capped = row.capped ? "Y" : "N";
        }
        ++n;
    }
    if (kind == kXetaType) {
        model.xeta.crossover = page.crossover ? 1 : 0;
        model.xeta.honorPriority = page.honorPriority ? 1 : 0;
    }
}

bool storeSpecialtyProcessor(Model& model, ProcessorType kind, const std::string& overhead,
                             const SpecialtyProcessorText& processor) {
    // Both fields must parse before anything is written, so a bad speed or count leaves the model
    // untouched. The overhead goes through LeadingNumber and cannot fail.
    const std::optional<double> speed = strictNumber(processor.speed);
    const std::optional<double> cpus = strictNumber(processor.cpus);
    const std::optional<std::int16_t> count = cpus ? roundToInt16Checked(*cpus) : std::nullopt;
    if (!speed || !count)
        return false;
    SpecialtyConfiguration& s = specialty(model, kind);
    s.lparOverhead = LeadingNumber(overhead);
    s.cpuDescription = processor.description;
    s.cpuSpeed = *speed;
    s.cpuCount = *count;
    return true;
}

void noteBaselineLcpuRatios(const Model& baseline, WizardState& wizard) {
    // Ratio entries above the baseline's rows in use keep whatever they held before.
    const int rows = std::clamp<int>(baseline.configuration.lparRows, 0, kMaxLpars);
    const float cpus = baseline.configuration.cpuCount;
    for (int l = 1; l <= rows; ++l)
        wizard.lcpuRatio[l] = cpus > 0 ? baseline.lpars[l].logicalCpus / cpus : 1.0f;
}

void rescaleLogicalCpus(Model& model, const WizardState& wizard) {
    ModelConfiguration& c = model.configuration;
    // The rows in use are reset from the LPAR count clamped to 1..kMaxLpars, and that count sets
    // how many LPARs are rescaled.
    c.lparRows = static_cast<std::int16_t>(std::clamp<int>(c.lparCount, 1, kMaxLpars));
    const float cpus = c.cpuCount;
    for (int l = 1; l <= c.lparRows; ++l) {
        // The product in single precision: a third of 3 CPs times 6 is exactly 2, not 3.
        const float p = cpus * wizard.lcpuRatio[l];
        // The ceiling is taken as truncation plus one when a fraction is left. For example, 4 CPs
        // times 0.3 gives 1.2, which truncates to 1 and becomes 2. A non-finite product gives 0.
        double whole = std::trunc(static_cast<double>(p));
        if (!std::isfinite(whole))
            whole = 0;
        if (static_cast<double>(p) > whole)
            whole += 1;
        model.lpars[l].logicalCpus = static_cast<float>(std::min(whole, static_cast<double>(c.cpuCount)));
    }
}

void switchSpecialtyOn(Model& model, ProcessorType kind) {
    if (kind == kGeneralType)
        return;
    SpecialtyConfiguration& s = specialty(model, kind);
    // A type that is already available keeps its settings, so a second call does not reset them.
    if (s.available == 1)
        return;
    s.available = 1;
    s.lparOverhead = 0;
    s.cpuDescription = "Q334-V20";
    // The specialty table gets as many rows as the general table, and each row copies the weight
    // of the general LPAR with the same number.
    s.lparRows = static_cast<std::int16_t>(std::clamp<int>(model.configuration.lparRows, 1, kMaxLpars));
    s.cpuSpeed = 650.0;
    s.cpuCount = 1;
    if (kind == kXetaType) {
        s.honorPriority = 0;
        s.crossover = 0;
    }
    LparTable& table = lparTable(model, kind);
    for (int l = 1; l <= s.lparRows; ++l) {
        table[l].logicalCpus = s.cpuCount;
        table[l].weight = model.lpars[l].weight;
        table[l].mips = 50.0;
        table[l].capped = "N";
    }
}

std::optional<std::string> cappedLogicalCpuText(const std::string& logicalCpus, const std::string& cpuCount) {
    const double cap = LeadingNumber(cpuCount);
    // Both texts are read with LeadingNumber, and only a value strictly above the count changes.
    // For example, "6" against "4" gives "4.00", while "4" against "4" gives nothing.
    if (cap < LeadingNumber(logicalCpus))
        return formatMask(cap, "#0.00");
    return std::nullopt;
}

std::int16_t processorRowCpus(const ProcessorRow& row) {
    // Only the last two characters of the CP column are read; for example, "    12" gives 12.
    return roundToInt16(LeadingNumber(lastChars(row.cpuCount.str(), 2)));
}

std::optional<ProcessorPick> pickProcessor(const ProcessorRow& row) {
    // The description is cut to its first 12 characters before the pick.
    return pickProcessor(row.description.str().substr(0, 12), row.cpuCount.str(), row.totalMips.str());
}

int lastMatchingProcessorRow(const ProcessorList& list, std::string_view description, int fallback) {
    const std::string wanted = trimBoth(description);
    int found = fallback;
    // Rows run from 1, and the scan does not stop at a match, so among duplicates the last one
    // wins. With no match, fallback is returned.
    for (int i = 1; i <= list.rowCount(); ++i)
        if (trimBoth(list.row(i).description.str()) == wanted)
            found = i;
    return found;
}

} // namespace quellsim
