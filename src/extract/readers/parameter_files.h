#pragma once
// The IPS and ICS parameter files of a measured system, as the compatibility-mode workload
// extractions read them: performance group entries ("PGN=") with one dispatching priority
// ("DP=F3", "DP=M5") and one name (the line's /* comment */) per period, and report
// performance group entries ("RPGN=") with their names. Lines the readers do not understand
// are passed over.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quellsim {

inline constexpr std::size_t kMaxParameterEntries = 1200;
inline constexpr int kMaxGroupPeriods = 30;

// The longest parameter file read. The fullest IPS file the tables take is 1200 entries of 30
// periods, a line each, on card images of 80 columns: 3.05 MB with their CR LF (an ICS file of
// 1200 entries is far shorter). 16 MiB leaves room five times over for comment lines and longer
// lines than cards; a longer file is no parameter file, and is refused before it is read. The
// readers below go through the text in place, so a read holds the file once.
inline constexpr std::size_t kMaxParameterFileBytes = std::size_t{16} << 20;

struct IpsEntry {
    std::int16_t performanceGroup = 0;
    std::array<std::int16_t, kMaxGroupPeriods + 1> priority{}; // by period 0..30
    std::array<std::string, kMaxGroupPeriods + 1> name;
};

struct IcsEntry {
    std::int16_t reportGroup = 0;
    std::string name;
};

// How a period gets its name. KeptName: the comment of the entry's "PGN=" line, else the comment
// of the first "DP=" line that has one, for that period and every later one. LineComment: the
// comment of the period's own "DP=" line, else the comment of the "PGN=" line; a "DP=" line's
// comment names that period alone. Either way a period without a name is "PGN <group> PER <p>".
enum class IpsPeriodNaming { KeptName, LineComment };

// Entry 1 is built in: group 0, period 1 with priority 255 named "Highest Priority". At most 1200
// entries; the entries of a fuller file are passed over, periods above 30 too.
std::vector<IpsEntry> ReadIpsParameterFile(std::string_view text,
                                           IpsPeriodNaming naming = IpsPeriodNaming::KeptName);
// At most 1200 entries.
std::vector<IcsEntry> ReadIcsParameterFile(std::string_view text);

// The first entry of the group, or none.
const IpsEntry* FindIpsEntry(const std::vector<IpsEntry>& table, int group);
const IcsEntry* FindIcsEntry(const std::vector<IcsEntry>& table, int group);

// The text between the first "/*" at or after `from` (0-based) and the next "*/", or the end of
// the line; double quotes become blanks. Empty when there is no "/*".
std::string commentName(std::string_view line, std::size_t from = 0);

} // namespace quellsim
