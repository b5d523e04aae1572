#pragma once
// The second pass every workload extraction shares: reading its scratch text back and copying the
// rows into an extract, interval by interval, with a zero row for every known member an interval
// lacks. The goal-mode and compatibility-mode extracts differ only in their rows and members.
//
//   ScratchSpill spill; spill.open(folder)   the scratch text's rows go on to an unnamed file
//   spill.keepSmall(text)                    once `text` has grown past a chunk
//   ScratchRows rows(scratch) / rows(spill, text)   the rows after the two header lines
//   ScratchItems in(line)           one row's items, in order
//   copyByInterval<Row, Member>(rows, known, out, readRow, memberOf, writeRow, zeroItems)

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/comma_items.h"
#include "common/numbers.h"
#include "extract/writers/extract_files.h"
#include "files/text_file.h"

namespace quellsim {

// An unnamed temporary file that takes a first pass's scratch rows as they come, so that memory
// holds a chunk of them however long the report; the system removes it when it is closed. Until
// open() succeeds the rows stay in memory, and so do those a failed write could not take.
class ScratchSpill {
  public:
    ScratchSpill() = default;
    ScratchSpill(ScratchSpill&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), full_(std::exchange(other.full_, false)) {}
    ScratchSpill& operator=(ScratchSpill&& other) noexcept;
    ScratchSpill(const ScratchSpill&) = delete;
    ~ScratchSpill();
    // In `folder` where the system allows unnamed files there, else in the system's temporary
    // folder.
    void open(const std::filesystem::path& folder);
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Moves the text to the file once it has grown past a chunk.
    void keepSmall(std::string& text) {
        if (fd_ >= 0 && !full_ && text.size() >= kChunk)
            spill(text);
    }

  private:
    static constexpr std::size_t kChunk = 1 << 18;
    void spill(std::string& text);
    int fd_ = -1;
    bool full_ = false;
};

// A workload extraction's two extracts and two scratch texts sent on to files as they grow; the
// scratch files go beside the first extract.
void writeWorkloadOutputsThrough(ExtractOutput& workload, ExtractOutput& report, ScratchSpill& workloadSpill,
                                 ScratchSpill& reportSpill);

// The rows after the two header lines of a scratch text, what went to its spill file first, then
// what stayed in memory; blank lines carry nothing.
class ScratchRows {
  public:
    explicit ScratchRows(std::string_view scratch);
    ScratchRows(const ScratchSpill& spill, std::string_view rest);
    bool next(std::string& row);

  private:
    bool nextLine(std::string& line);
    std::unique_ptr<FileLineReader> file_;
    std::vector<std::string> lines_;
    std::size_t index_ = 0;
    int skip_ = 2; // the header lines still to pass over
};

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

// Whether a figure's text in the general number form (generalNumber(value)), read back as
// ScratchItems reads it and written in that form again, is the same text. Nearly always: reading
// back gives the very value written, or one whose general form is that text again; only in rare
// ties at 7 significant digits does a single come back as another text. A row whose figures all
// read back as written is copied from its scratch text as it stands.
bool rereadsAsWritten(float value, std::string_view text);
bool rereadsAsWritten(double value, std::string_view text);

// An extract row whose first items are its system, date and time and whose member is named by the
// two integers after its fourth text (`"S","D","T","W",1,2,...`): the form copyByInterval takes,
// read without copying from the row's text. Texts written by ExtractRecord hold no double quote.
struct ExtractLine {
    std::string_view sysid, date, time;
    std::pair<std::int16_t, std::int16_t> member;
    std::string_view line; // without its line end
};
ExtractLine readExtractLine(std::string_view line);

// Copies the scratch rows to `out` (after the extract's header the caller wrote), writing after
// each interval a zero row for every known member it lacks. An interval is a run of rows of one
// system with the same date and time, so two systems measured at the same time stay apart and each
// interval's zero rows carry its own system. `memberOf` takes a row and a known entry alike;
// `zeroItems` gives a known entry's zero row after its system, date and time, which are the
// interval's.
template <class Row, class Member, class Known, class Out, class ReadRow, class MemberOf, class WriteRow,
          class ZeroItems>
void copyByInterval(ScratchRows& rows, const std::vector<Known>& known, Out& out, ReadRow readRow,
                    MemberOf memberOf, WriteRow writeRow, ZeroItems zeroItems) {
    // Each known member's number of the interval that met it last, so that an interval's zero rows
    // cost one look per known member whatever the interval holds; and the part of its zero row that
    // is the same in every interval, made once.
    std::map<Member, long> lastMet;
    std::vector<long*> metOf;
    std::vector<std::string> zeroTail;
    metOf.reserve(known.size());
    zeroTail.reserve(known.size());
    for (const Known& k : known) {
        metOf.push_back(&lastMet.emplace(memberOf(k), -1).first->second);
        zeroTail.push_back(zeroItems(k));
    }
    long interval = -1;
    std::string sysid, date, time;
    auto zeros = [&] {
        std::string head = ExtractRecord().text(sysid).text(date).text(time).line();
        head.replace(head.size() - 2, 2, ",");
        for (std::size_t i = 0; i < known.size(); ++i)
            if (*metOf[i] != interval) {
                out.append(head);
                out.append(zeroTail[i]);
            }
    };
    std::string line;
    while (rows.next(line)) {
        const Row row = readRow(line);
        if (interval < 0 || row.sysid != sysid || row.date != date || row.time != time) {
            if (interval >= 0)
                zeros();
            ++interval;
            sysid = row.sysid;
            date = row.date;
            time = row.time;
        }
        if (auto met = lastMet.find(memberOf(row)); met != lastMet.end())
            met->second = interval;
        out.append(writeRow(row));
    }
    if (interval >= 0)
        zeros();
}

} // namespace quellsim
