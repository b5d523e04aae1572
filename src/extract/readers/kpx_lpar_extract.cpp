/*
 * Turns a KPX CPU activity report, with its partition data when present, into busy extracts for
 * the general type and up to two specialty processor types, each with an optional companion
 * extract of logical processors, weight and capping. KpxLparExtraction first scans the layout for
 * headings, busy value columns and the column shift. It then rewinds, reads the first interval's
 * partition data into one TypeScan per type, and asks the LparChooser to decide the types that
 * have dedicated LPARs. Each chosen type then gets its own pass over the rewound report, and what
 * the scan found picks one of three row writers for that pass.
 */
#include "extract/readers/kpx_lpar_extract.h"

#include <algorithm>
#include <utility>

#include "common/numbers.h"
#include "common/user_port.h"
#include "extract/extract_messages.h"
#include "extract/readers/report_reader.h"
#include "extract/writers/lpar_extract_files.h"
#include "files/text_file.h"

namespace quellsim {

// Each busy extract takes its file name from the options; a companion is made only where
// companionName gives a name for that busy path, so a companion slot may stay empty.
LparExtractOutputs::LparExtractOutputs(const ExtractionOptions& options)
    : busy{ExtractOutput(options.output1FileName), ExtractOutput(options.output2FileName),
           ExtractOutput(options.output3FileName)} {
    for (std::size_t t = 0; t < busy.size(); ++t)
        if (auto name = companionName(busy[t].path()))
            companion[t].emplace(*name);
}

// Busy outputs come first in type order, then whichever companions exist; both overloads build the
// same list.
std::vector<const ExtractOutput*> LparExtractOutputs::all() const {
    std::vector<const ExtractOutput*> out;
    for (const ExtractOutput& b : busy)
        out.push_back(&b);
    for (const auto& c : companion)
        if (c)
            out.push_back(&*c);
    return out;
}

std::vector<ExtractOutput*> LparExtractOutputs::all() {
    std::vector<ExtractOutput*> out;
    for (ExtractOutput& b : busy)
        out.push_back(&b);
    for (auto& c : companion)
        if (c)
            out.push_back(&*c);
    return out;
}

namespace {

constexpr std::string_view kCpuTitle = "C P U  A C T";

// What the first interval's partition data says about one processor type.
struct TypeScan {
    std::vector<ExtractedLpar> lpars; // at most kMaxExtractedLpars
    bool someDedicated = false;
    // Stays true unless a chooser picks a dedicated LPAR, so a type never put to the chooser is
    // handled as all shared.
    bool allShared = true;
    std::string dedicatedName;
    double physicalCount = 0;
    double dedicatedCount = 0;
    // Stays 0 when no chooser ran or a dedicated LPAR was chosen, and for a specialty type whose
    // physical count is 0.
    double factor = 0; // the general factor is kept in single precision
    // Set when any specialty LPAR's name is also in the general list; passes skip a specialty type
    // without it.
    bool sharesGeneralLpar = false;
    bool chooserCancelled = false;

    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const ExtractedLpar& l : lpars)
            n.push_back(l.name);
        return n;
    }
};

// Holds the state that carries from the layout scan to the partition analysis and then to the
// per-type passes. cursor_ gives raw lines, while kpx_ reads through the same cursor with the
// repair installed, and the interval filters test kpx_'s interval fields.
class KpxLparExtraction {
  public:
    KpxLparExtraction(ReportCursor& report, const ExtractionOptions& options, UserPort& port,
                      LparChooser& chooser, LparChooserResult& result, LparExtractOutputs& outputs)
        : cursor_(report), kpx_(cursor_, KpxHeader{}), options_(options), port_(port), chooser_(chooser),
          result_(result), out_(outputs) {
        // The lambda reads col_.shift at each call, so the repair follows the shift that
        // layoutScan sets later.
        kpx_.setLineRepair([this](std::string& line) { repair(line); });
    }

    // Failed comes from a layout scan that misses a heading or a failed analysis, and Cancelled
    // from a cancelled general chooser; every other analysis outcome, including no partition data,
    // goes on to the passes.
    ExtractionEnd run() {
        auto scanned = layoutScan();
        if (scanned != Step::Next)
            return ExtractionEnd::Failed;
        const Step analysed = analysePartitionData();
        if (analysed == Step::Failed)
            return ExtractionEnd::Failed;
        if (analysed == Step::Cancelled)
            return ExtractionEnd::Cancelled;
        return passes();
    }

  private:
    // Stage2 means the analysis is over and the passes follow; Next means the current stage goes
    // on.
    enum class Step { Next, Failed, Cancelled, Stage2 };

    // A line whose character at column 28 has the code 3 gets "xxx" in front of that character,
    // which moves the rest of the line to where the columns expect it.
    void repair(std::string& line) const {
        // Index 27 plus the shift is the zero-based place of column 28; with a shift of 2, index
        // 29 is tested.
        const std::size_t at = static_cast<std::size_t>(27 + col_.shift);
        if (line.size() > at && line[at] == '\x03')
            line.insert(at, "xxx");
    }

    // plain bypasses kpx_ and its repair; read goes through kpx_.
    std::optional<std::string> plain() { return cursor_.next(); }
    std::optional<std::string> read(int n = 1) { return kpx_.read(n); }

    // The end of the report inside ReadKpxReportLines before any row.
    Step noRecords() {
        ShowNoLparRecords(port_);
        return Step::Failed;
    }

    // Three searches on raw lines in order, each failing with its own message at the end of the
    // report: the CPU activity title, the KRX BUSY heading, and the first interval header, which
    // fixes the reader's header and col_.shift.
    Step layoutScan() {
        for (;;) {
            auto line = plain();
            if (!line) {
                ShowCouldntFind(port_, "CPU REPORT");
                return Step::Failed;
            }
            if (keyShift(*line, 56, kCpuTitle))
                break;
        }
        for (bool found = false; !found;) {
            auto line = plain();
            if (!line) {
                ShowCouldntFind(port_, "KRX BUSY LITERAL");
                return Step::Failed;
            }
            struct Heading {
                int column, krx, other;
            };
            // Each heading position has its own pair of value columns; KRX BUSY at 39, for
            // example, puts the KRX busy figure at 38 and the other busy figure at 22.
            for (Heading h : {Heading{48, 47, 31}, Heading{39, 38, 22}, Heading{42, 41, 25}}) {
                if (keyShift(*line, h.column, "KRX BUSY")) {
                    state_.krxBusyValueColumn = static_cast<std::int16_t>(h.krx);
                    state_.otherBusyValueColumn = static_cast<std::int16_t>(h.other);
                    found = true;
                    break;
                }
            }
        }
        for (;;) {
            auto line = plain();
            if (!line) {
                ShowCouldntFind(port_, "START or DATE");
                return Step::Failed;
            }
            if (auto h = findKpxHeader(*line, 65)) {
                kpx_.setHeader(*h);
                col_.shift = h->shift;
                break;
            }
        }
        return Step::Next;
    }

    Step analysePartitionData() {
        // The layout scan has consumed lines, so the partition search starts again from the top.
        cursor_.rewind();
        // Partition title and its interval header.
        for (;;) {
            auto line = plain();
            // partitionDataFound_ stays false, so only the general type gets a pass, and it writes
            // CPU activity rows.
            if (!line)
                return Step::Stage2; // no partition data: CPU activity figures only
            if (keyShift(*line, 47, "P A R T"))
                break;
        }
        partitionDataFound_ = true;
        for (;;) {
            auto line = plain();
            if (!line) {
                ShowCouldntFind(port_, "START or DATE");
                return Step::Failed;
            }
            // Only the form is taken from this line into the header found by layoutScan;
            // takeHeader must then accept the line or the extraction fails.
            if (auto form = kpxHeaderFormAt(*line, 65, col_.shift)) {
                KpxHeader h = kpx_.header();
                h.form = *form;
                kpx_.setHeader(h);
                if (!kpx_.takeHeader(*line)) {
                    ShowCouldntFind(port_, "START or DATE");
                    return Step::Failed;
                }
                break;
            }
        }

        // processorCounts may return Stage2 after announcing CPU activity processing, which skips
        // the partition lists.
        const Step counts = processorCounts();
        if (counts != Step::Next)
            return counts;

        // Partition data heading and the column of the logical processors.
        for (;;) {
            auto line = plain();
            if (!line) {
                ShowCouldntFind(port_, "LPAR REPORT");
                return Step::Failed;
            }
            if (col_.at(*line, 11, "PARTITION DATA"))
                break;
        }
        std::optional<std::string> current;
        for (;;) {
            auto line = plain();
            if (!line)
                return columnHeadingMissing();
            if (col_.at(*line, 39, "NUMBER") || col_.at(*line, 39, "PROCESSOR")) {
                // NUMBER puts the logical processor figure at 45, PROCESSOR at 40.
                logicalCpuColumn_ = col_.at(*line, 39, "NUMBER") ? 45 : 40;
                current = plain();
                if (!current)
                    return columnHeadingMissing();
                break;
            }
            if (col_.at(*line, 45, "NUM ")) {
                // The column follows from the length of the first row long enough to give one.
                for (;;) {
                    current = plain();
                    if (!current)
                        return columnHeadingMissing();
                    // Example: with a shift of 0, a first row of 130 characters gives column 45;
                    // rows of 85 characters or fewer are passed over.
                    const long k = static_cast<long>(current->size()) - 85 - col_.shift;
                    if (k >= 1) {
                        logicalCpuColumn_ = std::min<long>(k, 32767);
                        break;
                    }
                }
                break;
            }
        }

        // generalList starts with the line already read, which may already be the first LPAR row.
        if (generalList(*current) == Step::Failed)
            return Step::Failed;
        TypeScan& general = scan_[0];
        // With an LPAR listed twice the general chooser is not asked; duplicateRows writes that
        // type's rows instead.
        if (!duplicateMode_ && general.someDedicated) {
            if (!choose(kGeneralType, general))
                return Step::Cancelled;
            if (general.allShared)
                general.factor = toSingle(sharedPoolFactor(general.physicalCount, general.dedicatedCount));
        }
        return specialtyLists();
    }

    Step columnHeadingMissing() {
        ShowCouldntFind(port_, "NUMBER or PROCESSOR literal");
        return Step::Failed;
    }

    // Reads through kpx_ to the first count line of an interval the sysid filter lets through,
    // then the type lines below it, which set xetaMark_ and the specialty physical counts; the
    // general count is rounded to a whole number, the specialty counts are kept as read.
    Step processorCounts() {
        TypeScan& general = scan_[0];
        std::optional<std::string> line;
        for (;;) {
            line = read();
            if (!line) {
                ShowCouldntFind(port_, "NUMBER OF PHYSICAL Literal");
                port_.message("ERROR", "Processing Continues Using CPU Activity Reports");
                partitionDataFound_ = false;
                return Step::Stage2;
            }
            // With sysidFilterOn at 0 every interval counts; otherwise only the chosen sysid's.
            const bool ours = options_.sysidFilterOn == 0 || kpx_.interval.sysid == options_.sysid.str();
            if (!ours)
                continue;
            struct CountLine {
                int literal, value;
            };
            bool found = false;
            // Three layouts of the count line, each with its own value column; the first match
            // wins.
            for (CountLine c : {CountLine{1, 41}, CountLine{65, 105}, CountLine{51, 90}}) {
                if (col_.at(*line, c.literal, "NUMBER OF PHYSICAL")) {
                    general.physicalCount = roundToInt16(col_.number(*line, c.value, 2));
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
        // Specialty counts restart at 0 so that only the lines below can set them.
        scan_[1].physicalCount = 0;
        scan_[2].physicalCount = 0;
        line = read();
        if (!line)
            return noRecords();
        // A CP line at 20 is the layout without specialty lines, which leaves xetaMark_ empty.
        if (col_.at(*line, 20, "CP ")) {
            general.physicalCount = roundToInt16(col_.number(*line, 41, 2));
            xetaMark_.clear();
            return Step::Next;
        }
        // KLV is the default mark whenever the CP line is not at 20.
        xetaMark_ = "KLV";
        if (col_.at(*line, 84, "CP ")) {
            general.physicalCount = roundToInt16(col_.number(*line, 105, 2));
            line = read();
            if (!line)
                return noRecords();
            // A KLV, QXE or XET line gives the first specialty count; only QXE or XET replace the
            // KLV mark.
            for (const char* mark : {"KLV", "QXE", "XET"}) {
                if (col_.at(*line, 84, mark)) {
                    scan_[1].physicalCount = col_.number(*line, 105, 2);
                    if (std::string_view(mark) != "KLV")
                        xetaMark_ = mark;
                }
            }
            // XET also brings the YOT type, whose line must carry YOT or the extraction fails.
            if (xetaMark_ == "XET") {
                line = read(3);
                if (!line)
                    return noRecords();
                if (!col_.at(*line, 84, "YOT")) {
                    port_.message("ERROR", "Could not find YOT Literal in column 85");
                    return Step::Failed;
                }
                scan_[2].physicalCount = col_.number(*line, 105, 2);
            }
        }
        // A third layout with the CP line at 61; when it matches, it resets the first specialty
        // count and mark before reading its own.
        if (col_.at(*line, 61, "CP ")) {
            general.physicalCount = roundToInt16(col_.number(*line, 90, 2));
            scan_[1].physicalCount = 0;
            line = read();
            if (!line)
                return noRecords();
            xetaMark_ = "KLV";
            for (const char* mark : {"KLV", "QXE"}) {
                if (col_.at(*line, 61, mark)) {
                    scan_[1].physicalCount = col_.number(*line, 90, 2);
                    if (std::string_view(mark) == "QXE")
                        xetaMark_ = "QXE";
                }
            }
        }
        return Step::Next;
    }

    // Columns 1 to 8 hold the LPAR name.
    std::string lparName(std::string_view line) const { return std::string(col_.text(line, 1, 8)); }
    // Four characters starting two before logicalCpuColumn_, so columns 43 to 46 for column 45.
    float logicalCpusOf(std::string_view line) const {
        return toSingle(col_.number(line, static_cast<long>(logicalCpuColumn_) - 2, 4));
    }

    // Collects the general LPAR rows up to the TOTAL line; rows without the " A" marker at 13 or
    // 11 are read past, and the end of the report before TOTAL fails.
    Step generalList(std::string line) {
        TypeScan& general = scan_[0];
        for (;;) {
            if (col_.at(line, 3, "TOTAL"))
                return Step::Next;
            // The marker at 13 means layout A: dedicated mark at 21, and a KLV coupling type at 44
            // also counts as dedicated; the other layout has only the mark at 16. The last row
            // read sets the columns that partitionRows uses later.
            const bool layoutA = col_.at(line, 13, " A");
            if (layoutA || col_.at(line, 11, " A")) {
                bool dedicated;
                if (layoutA) {
                    dedicatedMarkColumn_ = 21;
                    couplingTypeColumn_ = 44;
                    dedicated = col_.at(line, 21, "DED") || col_.at(line, 44, "KLV");
                } else {
                    dedicatedMarkColumn_ = 16;
                    couplingTypeColumn_ = 0;
                    dedicated = col_.at(line, 16, "DED");
                }
                // The tables hold 60 LPARs; rows beyond them are read past.
                if (general.lpars.size() < kMaxExtractedLpars) {
                    ExtractedLpar l{lparName(line), dedicated ? "DED" : "SHR", logicalCpusOf(line)};
                    if (dedicated) {
                        // The running count is rounded to a whole number at each addition.
                        general.dedicatedCount = roundToInt16(general.dedicatedCount + l.logicalCpus);
                        general.someDedicated = true;
                    }
                    // A dedicated row followed by a row of the same name marks the LPAR listed
                    // twice; duplicateCpus_ keeps both rows' logical processors, and a later pair
                    // replaces an earlier one.
                    if (!general.lpars.empty() && general.lpars.back().sharing == "DED" &&
                        general.lpars.back().name == l.name) {
                        duplicateMode_ = true;
                        duplicateCpus_ =
                            roundToInt16(double(general.lpars.back().logicalCpus) + l.logicalCpus);
                        duplicateName_ = l.name;
                    }
                    general.lpars.push_back(std::move(l));
                }
            }
            auto next = plain();
            if (!next) {
                ShowCouldntFind(port_, "TOTAL Line");
                return Step::Failed;
            }
            line = std::move(*next);
        }
    }

    // Specialty rows are judged dedicated by the mark at 16 alone; the dedicated count adds the
    // unrounded processors, while the stored LPAR keeps its count rounded.
    void addSpecialtyLpar(TypeScan& type, const std::string& line) {
        const bool dedicated = col_.at(line, 16, "DED");
        const double cpus = col_.number(line, static_cast<long>(logicalCpuColumn_) - 2, 4);
        if (dedicated) {
            type.dedicatedCount += cpus;
            type.someDedicated = true;
        }
        ExtractedLpar l{lparName(line), dedicated ? "DED" : "SHR", static_cast<float>(roundToInt16(cpus))};
        for (const ExtractedLpar& g : scan_[0].lpars)
            if (g.name == l.name)
                type.sharesGeneralLpar = true;
        type.lpars.push_back(std::move(l));
    }

    // result_.cancelled is cleared before each call so that a cancellation from an earlier type is
    // not read again; sharedChosen at 1 means all shared, otherwise dedicatedName becomes the
    // single column of that type's pass.
    bool choose(ProcessorType type, TypeScan& scan) {
        result_.cancelled = 0;
        chooser_.choose(type, scan.lpars, result_);
        if (result_.cancelled == 1)
            return false;
        scan.allShared = result_.sharedChosen == 1;
        scan.dedicatedName = result_.chosenLparName;
        return true;
    }

    // A specialty type's choice; a cancelled chooser leaves that type without an extract.
    void chooseSpecialty(ProcessorType type, TypeScan& scan) {
        if (!choose(type, scan)) {
            scan.chooserCancelled = true;
            return;
        }
        if (scan.allShared && scan.physicalCount != 0)
            scan.factor = sharedPoolFactor(scan.physicalCount, scan.dedicatedCount);
    }

    // Reads on past the general TOTAL. Rows marked at 51 with xetaMark_ go to the first specialty
    // list until a TOTAL line, the list limit, or, with XET, the first YOT row, which starts the
    // second list. Every path ends with Stage2, the end of the report included.
    Step specialtyLists() {
        TypeScan& xeta = scan_[1];
        TypeScan& yota = scan_[2];
        std::optional<std::string> yotaFirst;
        for (;;) {
            auto line = plain();
            if (!line)
                return Step::Stage2;
            if (col_.at(*line, 3, "TOTAL"))
                break;
            if (!col_.at(*line, 11, " A"))
                continue;
            if (xetaMark_ == "XET" && col_.at(*line, 51, "YOT")) {
                yotaFirst = std::move(line);
                break;
            }
            if (xetaMark_.empty() || col_.text(*line, 51, 3) != xetaMark_)
                continue;
            addSpecialtyLpar(xeta, *line);
            if (xeta.lpars.size() >= kMaxExtractedLpars)
                break;
        }
        // The chooser runs for the first specialty type only when it has dedicated LPARs and
        // shares a name with the general list.
        if (xeta.sharesGeneralLpar && xeta.someDedicated)
            chooseSpecialty(kXetaType, xeta);
        if (xetaMark_ != "XET")
            return Step::Stage2;

        // Reuses the YOT row found above, or else searches on for the first one.
        std::optional<std::string> row = std::move(yotaFirst);
        while (!row) {
            auto line = plain();
            if (!line)
                return Step::Stage2;
            if (col_.at(*line, 11, " A") && col_.at(*line, 51, "YOT"))
                row = std::move(line);
        }
        // Each YOT row is added, then lines are read up to the next YOT row or the TOTAL line; the
        // end of the report returns without asking the chooser.
        for (bool more = true; more;) {
            addSpecialtyLpar(yota, *row);
            if (yota.lpars.size() >= kMaxExtractedLpars)
                break;
            for (;;) {
                auto line = plain();
                if (!line)
                    return Step::Stage2;
                if (col_.at(*line, 3, "TOTAL")) {
                    more = false;
                    break;
                }
                if (col_.at(*line, 11, " A") && col_.at(*line, 51, "YOT")) {
                    row = std::move(line);
                    break;
                }
            }
        }
        if (yota.someDedicated)
            chooseSpecialty(kYotaType, yota);
        return Step::Stage2;
    }

    // ---- the passes ----

    ExtractionEnd passes() {
        // Type 0 always gets a pass. A specialty type gets one only when partition data was found,
        // it shares a general LPAR and its chooser was not cancelled. rowWritten_ is never reset,
        // so the check fails only when no pass so far has written a row.
        for (int t = 0; t < 3; ++t) {
            TypeScan& scan = scan_[t];
            if (t > 0 && (!scan.sharesGeneralLpar || scan.chooserCancelled || !partitionDataFound_))
                continue;
            pass(t);
            if (!rowWritten_) {
                ShowNoLparRecords(port_);
                return ExtractionEnd::Failed;
            }
        }
        return ExtractionEnd::Completed;
    }

    ExtractOutput& busy(int t) { return out_.busy[static_cast<std::size_t>(t)]; }
    // Null for a type without a companion.
    ExtractOutput* companion(int t) {
        auto& c = out_.companion[static_cast<std::size_t>(t)];
        return c ? &*c : nullptr;
    }
    void toCompanion(int t, std::string_view text) {
        if (ExtractOutput* c = companion(t))
            c->append(text);
    }
    // Both outputs start with the same sysid, date and time items of the current interval; the
    // companion only when asked for and present.
    void beginRows(int t, bool withCompanion) {
        const std::string start = lparRowStart(kpx_.interval.sysid, kpx_.interval.date, kpx_.interval.time);
        busy(t).beginRow();
        busy(t).append(start);
        if (ExtractOutput* c = companion(t); c && withCompanion) {
            c->beginRow();
            c->append(start);
        }
    }
    // Tests the interval kpx_ last read, together with state_.
    bool intervalPasses() {
        return PassesIntervalFilters(options_, kpx_.interval.sysid, kpx_.interval.time, state_);
    }

    // Each pass rewinds and clears the interval, so every type reads the whole report anew.
    void pass(int t) {
        const TypeScan& scan = scan_[t];
        cursor_.rewind();
        kpx_.interval = KpxInterval{};
        // Example: partition data with one dedicated LPAR chosen gives OneDedicated, whose header
        // holds only that LPAR's name.
        LparHeaderVariant variant = !partitionDataFound_ ? LparHeaderVariant::CpuActivityOnly
                                    : scan.allShared     ? LparHeaderVariant::AllShared
                                                         : LparHeaderVariant::OneDedicated;
        const std::vector<std::string> names = variant == LparHeaderVariant::OneDedicated
                                                   ? std::vector<std::string>{scan.dedicatedName}
                                                   : scan.names();
        busy(t).append(lparBusyHeader(variant, names, true));
        toCompanion(t, lparCompanionHeader(variant, names, true));

        // The twice-listed LPAR affects only the general type; a dedicated choice, or a report
        // without partition data, takes its figures from the CPU activity lines, and only an
        // all-shared type with partition data walks the partition rows.
        if (t == 0 && duplicateMode_ && partitionDataFound_)
            duplicateRows();
        else if (!partitionDataFound_ || !scan.allShared)
            cpuActivityRows(t, partitionDataFound_);
        else
            partitionRows(t);

        // A row the end of the report cut short is not kept.
        busy(t).discardRow();
        if (ExtractOutput* c = companion(t))
            c->discardRow();
    }

    // Example: a trimmed line ending "  12.34" gives 12.34 from its last six characters; a line
    // shorter than six is parsed whole.
    static float lastSixNumber(std::string_view trimmed) {
        return toSingle(LeadingNumber(trimmed.substr(trimmed.size() >= 6 ? trimmed.size() - 6 : 0)));
    }

    // The next line of the partition rows: trailing blanks removed, lines under 10 characters
    // passed over. No value at the end of the report.
    std::optional<std::string> partitionLine() {
        for (;;) {
            auto line = read();
            if (!line)
                return std::nullopt;
            std::string trimmed(trimTrailingBlanks(*line));
            if (trimmed.size() >= 10)
                return trimmed;
        }
    }

    // rowWritten_ is set only when a busy row is ended.
    void endBusyRow(int t, const std::string& last) {
        busy(t).append(last);
        busy(t).endRow();
        rowWritten_ = true;
    }

    // One header column's figures in an interval's row.
    struct ColumnFigures {
        bool met = false;
        bool dedicated = false; // the first row's sharing decides the companion's weight
        bool shared = false;    // a shared row gave a busy figure
        float busy = 0;
        float cpus = 0;
        float weight = 0;
        std::string capping;
    };

    // An LPAR that the partition data lists on consecutive rows has one column (the header lists
    // it once): its rows add up there, busy and logical processors, as the total line adds them
    // up, so its busy is never given to another LPAR; its weight and capping are its first row's.
    void partitionRows(int t) {
        const TypeScan& scan = scan_[t];
        // n counts the header columns from lparColumnNames, not the listed rows.
        const std::vector<std::string> columns = lparColumnNames(scan.names(), true);
        const std::size_t n = columns.size();
        // Specialty rows are told apart by the mark at column 51: xetaMark_ for type 1, YOT for
        // type 2.
        const std::string_view mark = t == 1 ? std::string_view(xetaMark_) : std::string_view("YOT");
        const bool layoutA = dedicatedMarkColumn_ == 21;
        const std::string zero = printItem(0.0f);
        for (;;) {
            auto heading = read();
            if (!heading)
                return;
            // Only partition headings of intervals that pass the filters start a row.
            if (!col_.at(*heading, 11, "PARTITION DATA") || !intervalPasses())
                continue;
            float excluded = 0;
            // k is the next header column, counted from 1, that a new name may match.
            std::size_t k = 1;
            std::size_t previous = 0; // the column of the row just before, 0 when it had none
            bool typeMet = false;
            std::vector<ColumnFigures> figures(n);
            std::optional<std::string> total;
            for (;;) {
                auto line = partitionLine();
                if (!line)
                    return;
                if (col_.at(*line, 3, "TOTAL")) {
                    // A specialty type's rows come after the general list's TOTAL, so TOTAL lines
                    // before the type's first row are passed over.
                    if (t > 0 && !typeMet)
                        continue;
                    // When no column was matched, nothing was begun and the interval writes
                    // nothing.
                    if (k == 1)
                        break;
                    total = std::move(line);
                    break;
                }
                if (t > 0) {
                    if (mark.empty() || col_.text(*line, 51, 3) != mark)
                        continue;
                    typeMet = true;
                }
                const std::string name = lparName(*line);
                std::size_t column = 0;
                // Consecutive rows of one name go to the same column.
                if (previous != 0 && name == columns[previous - 1]) {
                    column = previous;
                } else {
                    // An LPAR of the list missing from the interval keeps its 0s; the row is
                    // compared with the next one.
                    while (k > 1 && k <= n && name != columns[k - 1])
                        ++k;
                    // Example: with columns A, B, C and rows A then C, the loop moves k from 2 to
                    // 3 at C, so C takes column 3 and B keeps its zeros.
                    if (k <= n && name == columns[k - 1])
                        column = k++;
                }
                previous = column;
                if (column == 0)
                    continue; // not an LPAR of the list, or one after the list is complete
                // The row begins at the first column's first row.
                if (column == 1 && !figures[0].met)
                    beginRows(t, true);
                ColumnFigures& f = figures[column - 1];
                const bool dedicated = col_.at(*line, dedicatedMarkColumn_, "DED") ||
                                       (layoutA && col_.at(*line, couplingTypeColumn_, "KLV"));
                const float busyFigure = lastSixNumber(*line);
                if (!f.met) {
                    f.met = true;
                    f.dedicated = dedicated;
                    // Capping, weight and sharing come from the column's first row only.
                    f.capping = bareItem(col_.text(*line, layoutA ? 38 : 33, 3));
                    if (!dedicated)
                        f.weight = toSingle(col_.number(*line, layoutA ? 19 : 14, 5));
                }
                f.cpus += logicalCpusOf(*line);
                // A dedicated row's busy goes to excluded, which comes off the total later, so its
                // column shows 0 unless a shared row of the same column added to it.
                if (dedicated) {
                    excluded += busyFigure;
                } else {
                    f.busy += busyFigure;
                    f.shared = true;
                }
            }
            if (!total)
                continue;
            // Each column gives one busy item and three companion items, zeros for a column the
            // interval lacked.
            for (const ColumnFigures& f : figures) {
                if (!f.met) {
                    busy(t).append(zero + ",");
                    toCompanion(t, zero + "," + zero + "," + zero + ",");
                    continue;
                }
                busy(t).append((f.shared ? sharedFigure(t, f.busy) : zero) + ",");
                toCompanion(t, printItem(f.cpus) + "," + (f.dedicated ? zero : printItem(f.weight)) + "," +
                                   f.capping + ",");
            }
            // Example: a total of 80 with 30 from dedicated rows gives the rescaled 50 when the
            // type has dedicated LPARs; otherwise 80 is written unchanged.
            const float t0 = lastSixNumber(*total);
            endBusyRow(t, scan.someDedicated ? sharedTotal(t, t0 - excluded) : printItem(t0));
            if (ExtractOutput* c = companion(t)) {
                // The companion row closes with the quoted X item.
                c->append(quotedItem("X"));
                c->endRow();
            }
        }
    }

    // A shared LPAR's figure: rescaled to the shared pool when the type has dedicated LPARs.
    std::string sharedFigure(int t, float busyFigure) const {
        const TypeScan& scan = scan_[t];
        if (!scan.someDedicated)
            return printItem(busyFigure);
        // The general factor is multiplied in single precision; a specialty product stays a double
        // before maskedItem.
        if (t == 0)
            return maskedItem(static_cast<float>(scan.factor) * busyFigure);
        return maskedItem(scan.factor * busyFigure);
    }
    // Like sharedFigure without its no-dedicated case; its only caller uses it only when the type
    // has dedicated LPARs.
    std::string sharedTotal(int t, float value) const {
        const TypeScan& scan = scan_[t];
        if (t == 0)
            return maskedItem(static_cast<float>(scan.factor) * value);
        return maskedItem(scan.factor * value);
    }

    enum class Figure { None, TotalAverage, CpTotal, Average };

    // Type 0 takes TOTAL/AVERAGE or its CP TOTAL line, type 1 TOTAL/AVERAGE or its XET AVERAG
    // line, type 2 only its YOT AVERAG line.
    Figure figureLine(int t, std::string_view line) const {
        const bool totalAverage = col_.at(line, 1, "TOTAL/AVERAGE");
        switch (t) {
        case 0:
            return totalAverage ? Figure::TotalAverage
                                : (col_.at(line, 1, "CP   TOTAL/") ? Figure::CpTotal : Figure::None);
        case 1:
            return totalAverage ? Figure::TotalAverage
                                : (col_.at(line, 1, "XET  AVERAG") ? Figure::Average : Figure::None);
        default:
            return col_.at(line, 1, "YOT  AVERAG") ? Figure::Average : Figure::None;
        }
    }

    // An Average line counts only when it is no longer than 50 plus the shift, for example 50
    // characters at a shift of 0; the other kinds need eight blanks from column 53.
    bool usable(Figure f, std::string_view line) const {
        if (f == Figure::Average)
            return line.size() <= static_cast<std::size_t>(50 + col_.shift);
        const std::string_view gap = col_.text(line, 53, 8);
        return gap.size() == 8 && gap.find_first_not_of(' ') == std::string_view::npos;
    }

    // For each CPU activity title only the first figure line is looked at, used or not; it gives
    // one busy row from the KRX busy column when it is usable and the interval passes. In
    // dedicatedMode the figure is written twice.
    void cpuActivityRows(int t, bool dedicatedMode) {
        const TypeScan& scan = scan_[t];
        for (;;) {
            auto title = read();
            if (!title)
                return;
            if (!col_.at(*title, 56, kCpuTitle))
                continue;
            for (;;) {
                auto line = read();
                if (!line)
                    return;
                const Figure f = figureLine(t, *line);
                if (f == Figure::None)
                    continue;
                if (usable(f, *line) && intervalPasses()) {
                    const float figure = toSingle(col_.number(*line, state_.krxBusyValueColumn, 6));
                    // The companion gets a row only in dedicated mode and not for TOTAL/AVERAGE
                    // lines: the first listed LPAR's logical processors, rounded for specialty
                    // types, then DED and NO.
                    const bool companionRow = dedicatedMode && f != Figure::TotalAverage && companion(t);
                    beginRows(t, companionRow);
                    endBusyRow(t, dedicatedMode ? printItem(figure) + "," + printItem(figure)
                                                : printItem(figure));
                    if (companionRow) {
                        const float cpus = scan.lpars.empty() ? 0.0f : scan.lpars.front().logicalCpus;
                        toCompanion(t, (t == 0 ? printItem(cpus) : printItem(double(roundToInt16(cpus)))) +
                                           "," + quotedItem("DED") + "," + quotedItem("NO"));
                        companion(t)->endRow();
                    }
                }
                break;
            }
        }
    }

    // For the general type with an LPAR listed twice: each CPU activity interval gives that LPAR's
    // busy from the KRX and other busy figures. The next partition block then writes one value per
    // listed row, leaving out the second row of the twice-listed LPAR, and adds the *PHYSICAL*
    // line's figure to the row total.
    void duplicateRows() {
        const TypeScan& general = scan_[0];
        const std::size_t n = general.lpars.size();
        for (;;) {
            auto title = read();
            if (!title)
                return;
            if (!col_.at(*title, 56, kCpuTitle))
                continue;
            std::optional<std::string> line;
            Figure f = Figure::None;
            while (f == Figure::None) {
                line = read();
                if (!line)
                    return;
                f = figureLine(0, *line);
            }
            if (!usable(f, *line) || !intervalPasses())
                continue;
            const double P = general.physicalCount;
            const double C = duplicateCpus_;
            // Without a physical processor count the listed-twice LPAR's share cannot be told.
            const double vk = P > 0 ? col_.number(*line, state_.krxBusyValueColumn, 6) * C / P : 0;
            const double vo = P > 0 ? col_.number(*line, state_.otherBusyValueColumn, 6) * C / P : 0;
            float duplicateBusy = toSingle(vo);
            if (vk > 0 && vk < duplicateBusy)
                duplicateBusy = toSingle(vk);

            bool rowDone = false;
            while (!rowDone) {
                auto heading = read();
                if (!heading)
                    return;
                if (!col_.at(*heading, 11, "PARTITION DATA"))
                    continue;
                // A filtered interval leaves this title and goes on to the next.
                if (!intervalPasses())
                    break;
                // k walks general.lpars, which holds the twice-listed LPAR as two entries.
                std::size_t k = 1;
                float running = 0;
                long busyColumn = 1;
                for (;;) {
                    auto row = partitionLine();
                    if (!row)
                        return;
                    if (col_.at(*row, 3, "TOTAL")) {
                        // Before the first LPAR: the next heading is looked for. After it, an
                        // LPAR missing from the list leaves the row unfinished, and it is dropped.
                        if (k > 1) {
                            busy(0).discardRow();
                            rowDone = true;
                        }
                        break;
                    }
                    const std::string name = lparName(*row);
                    // Rows that are not the next expected LPAR are read past.
                    if (k > n || name != general.lpars[k - 1].name)
                        continue;
                    // The start of the last six characters of the latest matched row, where the
                    // *PHYSICAL* figure is read; a 120-character row gives 115.
                    busyColumn = static_cast<long>(row->size()) - 5;
                    if (k == 1)
                        beginRows(0, false);
                    if (k > 1 && general.lpars[k - 2].name == general.lpars[k - 1].name) {
                        // the second row of the LPAR listed twice
                    } else if (name == duplicateName_) {
                        busy(0).append(printItem(duplicateBusy) + ",");
                        running += duplicateBusy;
                    } else {
                        const float v = lastSixNumber(*row);
                        busy(0).append(printItem(v) + ",");
                        running += v;
                    }
                    ++k;
                    // Once every listed row is met, the *PHYSICAL* line's figure joins the running
                    // total that ends the row.
                    if (k == n + 1) {
                        for (;;) {
                            auto physical = read();
                            if (!physical)
                                return;
                            if (col_.at(*physical, 1, "*PHYSICAL*")) {
                                running += toSingle(LeadingNumber(columnText(*physical, busyColumn, 6)));
                                break;
                            }
                        }
                        endBusyRow(0, printItem(running));
                        rowDone = true;
                        break;
                    }
                }
            }
        }
    }

    ReportCursor& cursor_;
    KpxReader kpx_;
    Columns col_;
    const ExtractionOptions& options_;
    UserPort& port_;
    LparChooser& chooser_;
    LparChooserResult& result_;
    LparExtractOutputs& out_;
    // Holds the busy value columns set by layoutScan and goes to the interval filters.
    ExtractionState state_;

    std::array<TypeScan, 3> scan_;
    bool partitionDataFound_ = false;
    long logicalCpuColumn_ = 45;
    // 21 marks layout A, which partitionRows tests.
    int dedicatedMarkColumn_ = 16;
    int couplingTypeColumn_ = 0;
    // Empty when the counts show no specialty lines, otherwise KLV, QXE or XET; XET also brings
    // the YOT type.
    std::string xetaMark_;
    bool duplicateMode_ = false;
    std::string duplicateName_;
    // Both rows' logical processors of the twice-listed LPAR; duplicateRows scales the busy
    // figures by it.
    std::int16_t duplicateCpus_ = 0;
    bool rowWritten_ = false;
};

} // namespace

ExtractionEnd extractKpxLpar(ReportCursor& report, const ExtractionOptions& options, UserPort& port,
                             LparChooser& chooser, LparChooserResult& chooserResult,
                             LparExtractOutputs& outputs) {
    KpxLparExtraction extraction(report, options, port, chooser, chooserResult, outputs);
    return extraction.run();
}

// The text and its cursor are local, living only for this call.
ExtractionEnd extractKpxLparText(std::string_view report, const ExtractionOptions& options, UserPort& port,
                                 LparChooser& chooser, LparChooserResult& chooserResult,
                                 LparExtractOutputs& outputs) {
    const ReportText text(report);
    ReportCursor cursor(text);
    return extractKpxLpar(cursor, options, port, chooser, chooserResult, outputs);
}

// The outputs are checked against the input name before anything is written, then every output is
// switched to write through before the report is read; the callback reports success only for
// Completed.
void ExtractKpxLparReport(const ExtractionOptions& options, UserPort& port, LparChooser& chooser,
                          LparChooserResult& chooserResult) {
    LparExtractOutputs outputs(options);
    if (!checkOutputs(options.inputFileName, std::as_const(outputs).all(), port))
        return;
    for (ExtractOutput& b : outputs.busy)
        b.writeThrough();
    for (auto& c : outputs.companion)
        if (c)
            c->writeThrough();
    extractReportFile(options.inputFileName, outputs.all(), port,
                      [&](ReportCursor& report, UserPort& reading) {
                          return extractKpxLpar(report, options, reading, chooser, chooserResult, outputs) ==
                                 ExtractionEnd::Completed;
                      });
}

} // namespace quellsim
