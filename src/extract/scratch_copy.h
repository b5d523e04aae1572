#pragma once
// The second pass every workload extraction shares: reading its scratch text back and copying the
// rows into an extract, interval by interval, with a zero row for every known member an interval
// lacks. The goal-mode and compatibility-mode extracts differ only in their rows and members.
//
//   scratchRows(scratch)            the rows after the two header lines
//   ScratchItems in(line)           one row's items, in order
//   copyByInterval<Row, Member>(scratch, known, header, readRow, memberOf, writeRow, writeZero)

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/comma_items.h"
#include "common/numbers.h"
#include "common/text_file.h"

namespace quellsim {

// The rows after the two header lines; blank lines carry nothing.
inline std::vector<std::string> scratchRows(std::string_view scratch) {
    std::vector<std::string> lines = splitLines(scratch).lines;
    std::vector<std::string> rows;
    for (std::size_t i = 2; i < lines.size(); ++i)
        if (!lines[i].empty())
            rows.push_back(std::move(lines[i]));
    return rows;
}

// One scratch line's items: texts without their quotes, numbers by their leading number, an
// empty item as no value where the row allows one.
class ScratchItems {
  public:
    explicit ScratchItems(const std::string& line) : reader_(line) {}
    std::string text() { return reader_.nextText().value_or(""); }
    double number() { return LeadingNumber(text()); }
    std::optional<double> optionalNumber() {
        const std::string item = text();
        if (item.empty())
            return std::nullopt;
        return LeadingNumber(item);
    }
    std::int16_t integer() { return roundToInt16(number()); }
    float single() { return toSingle(number()); }

  private:
    CommaItemReader reader_;
};

// Copies the scratch rows after `out` (the extract's header), writing after each interval a zero
// row for every known member it lacks. An interval is a run of rows of one system with the same
// date and time, so two systems measured at the same time stay apart and each interval's zero
// rows carry its own system. `memberOf` takes a row and a known entry alike.
template <class Row, class Member, class Known, class ReadRow, class MemberOf, class WriteRow,
          class WriteZero>
std::string copyByInterval(std::string_view scratch, const std::vector<Known>& known, std::string out,
                           ReadRow readRow, MemberOf memberOf, WriteRow writeRow, WriteZero writeZero) {
    std::vector<Member> members;
    std::string sysid, date, time;
    bool first = true;
    auto zeros = [&] {
        for (const Known& k : known)
            if (std::find(members.begin(), members.end(), memberOf(k)) == members.end())
                out += writeZero(k, sysid, date, time);
    };
    for (const std::string& line : scratchRows(scratch)) {
        const Row row = readRow(line);
        if (first || row.sysid != sysid || row.date != date || row.time != time) {
            if (!first)
                zeros();
            first = false;
            sysid = row.sysid;
            date = row.date;
            time = row.time;
            members.clear();
        }
        members.push_back(memberOf(row));
        out += writeRow(row);
    }
    if (!first)
        zeros();
    return out;
}

} // namespace quellsim
