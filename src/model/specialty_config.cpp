/*
 * Turns the XETA or YOTA configuration screen texts and processor grid picks into configuration
 * values. It also resizes a type's LPAR rows in use when the count box changes, and caps logical
 * CPs. Only kYotaType selects YOTA values; every other type is treated as XETA.
 */
#include "model/specialty_config.h"

#include <algorithm>

#include "common/numbers.h"
#include "model/count_sync.h"

namespace quellsim {

namespace {

// The last `n` characters of a text (the whole text when it is shorter).
std::string right(const std::string& s, std::size_t n) {
    return s.size() <= n ? s : s.substr(s.size() - n);
}

} // namespace

void applyUnavailableDefaults(SpecialtyConfiguration& config, int type) {
    // Any type other than YOTA gets the XETA defaults.
    const bool yota = type == kYotaType;
    config.cpuDescription = yota ? "Q334-V20" : "Q226-T10";
    config.cpuSpeed = yota ? 650.0 : 482.0;
    config.cpuCount = 1;
}

void gatherSpecialtyConfiguration(SpecialtyConfiguration& config, const SpecialtyConfigurationTexts& texts,
                                  int type) {
    config.cpuDescription = firstCharacters(texts.cpuDescription, 18);
    config.cpuSpeed = LeadingNumber(texts.cpuSpeed);
    config.cpuCount = leadingInt16(texts.cpuCount);
    const CountReading lpars = readLparCountBox(texts.lparCount);
    config.lparCount = lpars.count;
    config.lparRows = lparRowsForCount(lpars.count);
    config.available = texts.available ? 1 : 0;
    // For YOTA, crossover and honorPriority are left as stored.
    if (type == kXetaType) {
        config.crossover = texts.crossover ? 1 : 0;
        config.honorPriority = texts.honorPriority ? 1 : 0;
    }
}

FixedText<1> cappedFlag(bool capped) {
    return FixedText<1>(capped ? "Y" : "N");
}

bool lowerLogicalCpus(LparTable& table, int rows, float cpus) {
    bool lowered = false;
    // Rows are 1-based and never read past kMaxLpars, whatever `rows` says.
    for (int i = 1; i <= std::min(rows, kMaxLpars); ++i) {
        if (cpus < table[i].logicalCpus) {
            table[i].logicalCpus = cpus;
            lowered = true;
        }
    }
    return lowered;
}

LparCountChange applySpecialtyLparCount(LparTable& table, std::int16_t& rowsInUse,
                                        const CountReading& typed) {
    LparCountChange change;
    // The old count is clamped, so a stored 0 compares as 1.
    const std::int16_t old = std::clamp<std::int16_t>(rowsInUse, 1, kMaxLpars);
    change.capped = typed.typed > kMaxLpars;
    change.rows = lparRowsForCount(typed.count);
    if (change.rows == old) {
        // Even when nothing changes, the clamped count is written back, so a stored 0 becomes 1.
        rowsInUse = old;
        return change;
    }
    change.changed = true;
    // Shrinking only lowers the count; rows past it keep their values.
    if (change.rows > old)
        growLparTable(table, old, change.rows);
    rowsInUse = change.rows;
    return change;
}

std::optional<ProcessorPick> pickProcessor(const std::string& description, const std::string& cpuCount,
                                           const std::string& totalMips) {
    ProcessorPick pick;
    pick.cpuCountText = right(cpuCount, 2);
    pick.cpuCount = leadingInt16(pick.cpuCountText);
    // The zero check keeps the division below from producing an endless speed.
    if (pick.cpuCount <= 0)
        return std::nullopt;
    pick.description = description;
    // For example, a MIPS cell of "1200.00" with a count of 4 gives 300 MIPS per CP.
    pick.cpuSpeed = LeadingNumber(right(totalMips, 8)) / pick.cpuCount;
    return pick;
}

} // namespace quellsim
