/*
 * Loads the measured extracts for the interval the analyst chose and lays out the workload
 * selection grid from them. LoadWorkloadSelection first tidies every extract it will read, then
 * loads the XETA and YOTA LPAR extracts, then the workload extract. The specialty loads set the
 * interval's per-type LPAR busy figures, which the workload load later subtracts its captured sums
 * from. The workload load fills the selection rows, sorts them and builds running cumulative
 * percentages. workloadGridCells then turns that state into rows of text cells, with summary rows
 * below the workload rows.
 */
#include "modelbuild/workload_selection.h"

#include <cmath>
#include <utility>

#include "common/fixed_text.h"
#include "common/number_format.h"
#include "common/numbers.h"
#include "files/file_replacement.h"
#include "files/replacement_folder.h"
#include "modelbuild/extract_lines.h"

namespace quellsim {

namespace {

// If the text is shorter than the prefix the comparison is nonzero, so the result is false rather
// than an out-of-range read.
bool startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Shows the message and yields false, so that a loader can report and fail in one `return`.
bool refuse(UserPort& port, const std::string& title, const std::string& text) {
    port.message(title, text);
    return false;
}

constexpr const char* kWorkloadFileError =
    "Error Reading Workload Activity Report File..Press OK to Continue";

// kYotaType gives "YOTA"; any other type gives "XETA".
std::string specialtyFileError(int type) {
    return std::string("Error Reading ") + (type == kYotaType ? "YOTA" : "XETA") +
           " Report File..Press OK to Continue";
}

// The field number where the cumulative percentage stands: after the general figures and the
// specialty pairs the extract carries.
int cumulativeField(const WorkloadSelection& sel) {
    // With no XETA columns the field is 10. With XETA columns it is 12, or 14 when YOTA columns
    // are also present. The YOTA flag is consulted only when XETA columns exist.
    if (sel.hasXetaColumns == 0)
        return 10;
    return sel.hasYotaColumns != 0 ? 14 : 12;
}

// The priority is inverted as 256 - priority and formatted with the mask "0000". A higher priority
// therefore gives a smaller key and sorts first. Example: priority 10 gives 246, ahead of priority
// 5, which gives 251.
std::string performanceGroupKey(const WorkloadSelectionRow& row) {
    return formatMask(256 - row.priority, "0000") + lastCharacters(numberText(row.performanceGroup), 4) +
           lastCharacters(numberText(row.period), 4);
}

// Unlike the performance-group key, the priority is not inverted here, so a lower priority value
// sorts first, then the service class name, then the period.
std::string serviceClassKey(const WorkloadSelectionRow& row) {
    return lastCharacters(numberText(row.priority), 4) + row.serviceClass.str() +
           lastCharacters(numberText(row.period), 4);
}

} // namespace

// Unmarked gives a blank, marked but not yet typed gives "X", and a confirmed type gives "X " plus
// the type, for example "X M".
std::string markText(const WorkloadSelectionRow& row) {
    if (!row.marked)
        return " ";
    return row.typeConfirmed ? "X " + row.workloadType.str() : "X";
}

// The grid column that receives a typed name: column 2 (the service class cell) in class-name
// mode, otherwise column 1 (the workload name cell).
int nameColumn(const WorkloadSelection& selection) {
    return selection.classNameMode == 1 ? 2 : 1;
}

// Grid column c shows extract field c + 3, because the grid drops the first three fields after its
// "Sel" column. Example: cumulative field 12 appears in grid column 9.
int cumulativeColumn(const WorkloadSelection& selection) {
    return cumulativeField(selection) - 3;
}

// A file that could not be read is refused before any parsing; otherwise its bytes are parsed line
// by line.
bool loadSpecialtyLparExtract(BuildState& state, Model& model, int type, const FileContent& file,
                              UserPort& port) {
    if (!file.ok())
        return refuse(port, "File Error", specialtyFileError(type));
    ExtractLines lines{std::string_view(file.bytes)};
    return loadSpecialtyLparExtract(state, model, type, lines, port);
}

// The header gives the LPAR names in fields 4 through the next-to-last, and the last field is the
// type's total. Example: 7 fields give 3 LPARs in fields 4 to 6. An LPAR named in field 5 sets
// chosenField to 5 and lparIndex to 2.
bool loadSpecialtyLparExtract(BuildState& state, Model& model, int type, ExtractLines& lines,
                              UserPort& port) {
    const std::string kind = type == kYotaType ? "YOTA" : "XETA";
    const std::string fileError = specialtyFileError(type);
    const std::string noMatch = "No Matches Found in " + kind + " Report File!";
    std::string_view line;
    // An empty extract is a file error only if the read failed; otherwise it is reported as having
    // no matches.
    if (!lines.next(line))
        return lines.failed() ? refuse(port, "File Error", fileError) : refuse(port, "Error", noMatch);
    const auto header = splitExtractLine(line, QuoteRule::QuotesProtectCommas, kMaxExtractFields);
    if (!header)
        return refuse(port, "File Error", fileError);
    const int fieldCount = static_cast<int>(header->size());

    IntervalSelection& sel = state.interval;
    SpecialtyConfiguration& config = type == kYotaType ? model.yota : model.xeta;
    IntervalLparTable& lpars = state.intervalLpars[static_cast<std::size_t>(type)];
    double& lparBusy = type == kYotaType ? sel.yotaLparBusyPercent : sel.xetaLparBusyPercent;
    double& totalBusy = type == kYotaType ? sel.yotaTotalBusyPercent : sel.xetaTotalBusyPercent;
    std::int16_t& lparIndex = type == kYotaType ? sel.yotaLparIndex : sel.xetaLparIndex;

    // A four-field header is the single-image form, whose fourth field must begin with "Total".
    const bool singleImage = fieldCount == 4;
    int chosenField = 0;
    if (singleImage) {
        if (!startsWith((*header)[3], "Total"))
            return refuse(port, "Error", kind + " Report File is Wrong Format!");
        // Two entries: the chosen LPAR and the "Other" entry filled in when the matching line is
        // read.
        config.lparCount = 2;
    } else {
        // More LPAR columns than the interval table holds is treated as an unreadable file.
        if (fieldCount - 4 > kMaxIntervalLpars)
            return refuse(port, "File Error", fileError);
        const int lparColumns = fieldCount > 4 ? fieldCount - 4 : 0;
        config.lparCount = static_cast<std::int16_t>(lparColumns);
        for (int i = 1; i <= lparColumns; ++i) {
            lpars[static_cast<std::size_t>(i)].name = TrimTrailingBlanks(extractField(*header, i + 3));
        }
        // The search runs through the last field as well, so a name equal to the total's header
        // also matches.
        for (int c = 4; c <= fieldCount; ++c) {
            if (TrimTrailingBlanks(extractField(*header, c)) == sel.lparName) {
                chosenField = c;
                break;
            }
        }
        if (chosenField == 0) {
            return refuse(port, "Error",
                          "Selected LPAR " + sel.lparName + " not found in " + kind + " Report File!");
        }
        lparIndex = static_cast<std::int16_t>(chosenField - 3);
    }

    // A data line matches when its date text equals the chosen date and its time lies within 30
    // seconds of the chosen time. The first such line ends the load.
    const double chosenSeconds = secondsOfTime(sel.time.str());
    while (lines.next(line)) {
        if (isShortExtractLine(line))
            continue;
        const auto fields = splitExtractLine(line, QuoteRule::QuotesProtectCommas, kMaxExtractFields);
        if (!fields)
            return refuse(port, "File Error", fileError);
        if (extractField(*fields, 2) != sel.date.str())
            continue;
        if (std::fabs(secondsOfTime(extractField(*fields, 3)) - chosenSeconds) > 30)
            continue;
        const double lastValue = LeadingNumber(fields->back());
        if (singleImage) {
            // The single-image form knows only the type's total: the chosen LPAR carries all of
            // it and the second LPAR the count gives is an "Other" with none, so nothing of an
            // extract loaded before this one reaches the Build.
            lparBusy = lastValue;
            // Resetting the whole table drops LPAR names and figures left by an earlier load.
            lpars = IntervalLparTable{};
            lpars[1].name = sel.lparName;
            lpars[1].busyPercent = toSingle(lastValue);
            lpars[2].name = "Other";
            lparIndex = 1;
        } else {
            for (int i = 1; i <= fieldCount - 4; ++i) {
                lpars[static_cast<std::size_t>(i)].busyPercent =
                    toSingle(LeadingNumber(extractField(*fields, i + 3)));
            }
            lparBusy = LeadingNumber(extractField(*fields, chosenField));
        }
        // The type's total busy always comes from the line's last field, in both forms.
        totalBusy = lastValue;
        return true;
    }
    // Running out of lines means either a read failure or no line of the chosen interval.
    if (lines.failed())
        return refuse(port, "File Error", fileError);
    return refuse(port, "Error", noMatch);
}

bool loadWorkloadExtract(BuildState& state, const FileContent& file, UserPort& port) {
    if (!file.ok())
        return refuse(port, "File Error", kWorkloadFileError);
    ExtractLines lines{std::string_view(file.bytes)};
    return loadWorkloadExtract(state, lines, port);
}

// The header is split with quotes dropped, while data lines keep quoted commas together. A
// trailing "Key" column is removed before the fields are counted.
bool loadWorkloadExtract(BuildState& state, ExtractLines& lines, UserPort& port) {
    const std::string fileError = kWorkloadFileError;
    const std::string noMatch = "No Matches Found in Workload Report File!";
    std::string_view line;
    if (!lines.next(line))
        return lines.failed() ? refuse(port, "File Error", fileError) : refuse(port, "Error", noMatch);
    auto header = splitExtractLine(line, QuoteRule::DropQuotes, kMaxExtractFields);
    if (!header)
        return refuse(port, "File Error", fileError);
    if (startsWith(header->back(), "Key"))
        header->pop_back();
    const int fieldCount = static_cast<int>(header->size());
    int sschField = 0;
    int responseField = 0;
    // Both columns are found by prefix; if several headers match, the last one wins. A zero means
    // the column is absent, and rows then get 0 for it.
    for (int c = 1; c <= fieldCount; ++c) {
        if (startsWith(extractField(*header, c), "SSCHRT"))
            sschField = c;
        if (startsWith(extractField(*header, c), "Resp"))
            responseField = c;
    }

    WorkloadSelection& sel = state.selection;
    const std::string& field10 = extractField(*header, 10);
    // XETA columns are recognised by field 10 and YOTA columns by field 12; these flags decide
    // where the cumulative field stands.
    sel.hasXetaColumns = startsWith(field10, "QXE") || startsWith(field10, "XET") ? 1 : 0;
    sel.hasYotaColumns = startsWith(extractField(*header, 12), "YOT") ? 1 : 0;
    if (fieldCount < 9)
        return refuse(port, "Error", "Workload File is Wrong Format!");
    const std::string& field5 = extractField(*header, 5);
    // Field 5 headed with an S (either case) means rows carry service class names there; otherwise
    // they carry performance group numbers.
    sel.classNameMode = !field5.empty() && (field5[0] == 'S' || field5[0] == 's') ? 1 : 0;
    sel.header = *header;

    const bool xetaOn = state.xetaOptions.available == 1;
    const bool yotaOn = state.yotaOptions.available == 1;
    const bool readXeta = sel.hasXetaColumns == 1;
    // YOTA figures are read only alongside XETA figures, matching the field layout cumulativeField
    // assumes.
    const bool readYota = readXeta && sel.hasYotaColumns == 1;
    const int p = cumulativeField(sel);
    sel.rows = {};
    // Row 0 is kept for the "Uncaptured Time" row, so workload rows start at 1 and rowCount stays
    // one past the last filled row.
    sel.rowCount = 1;
    sel.totalPercentSum = 0;
    sel.xetaCpuPercentSum = 0;
    sel.xetaBusySum = 0;
    sel.yotaBusySum = 0;

    IntervalSelection& interval = state.interval;
    const double chosenSeconds = secondsOfTime(interval.time.str());
    bool taken = false;
    while (lines.next(line)) {
        if (isShortExtractLine(line))
            continue;
        const auto fields = splitExtractLine(line, QuoteRule::QuotesProtectCommas, kMaxExtractFields);
        if (!fields)
            return refuse(port, "File Error", fileError);
        const auto number = [&](int k) {
            return LeadingNumber(extractField(*fields, static_cast<std::size_t>(k)));
        };
        // More fields than the cumulative, MPL, rate and extra values can hold is treated as an
        // unreadable file.
        if (static_cast<int>(fields->size()) > p + 2 + kMaxExtraValues)
            return refuse(port, "File Error", fileError);

        WorkloadSelectionRow row;
        row.sysid = extractField(*fields, 1);
        row.date = extractField(*fields, 2);
        row.time = extractField(*fields, 3);
        row.workloadName = extractField(*fields, 4);
        if (sel.classNameMode == 1) {
            row.serviceClass = extractField(*fields, 5);
        } else {
            row.performanceGroup = roundToInt16(number(5));
        }
        row.period = roundToInt16(number(6));
        row.priority = roundToInt16(number(7));
        row.cpuPercent = number(8);
        row.totalPercent = number(9);
        if (readXeta) {
            row.xetaCpuPercent = toSingle(number(10));
            row.xetaPercent = toSingle(number(11));
            // Busy measured for a processor type the model has none of stops the load, since the
            // Build would have nowhere to put it.
            if (row.xetaPercent > 0 && !xetaOn) {
                return refuse(port, "Error", "No XETAs defined while Workloads show QXE/XET Busy!");
            }
            if (readYota) {
                row.yotaCpuPercent = toSingle(number(12));
                row.yotaPercent = toSingle(number(13));
                if (row.yotaPercent > 0 && !yotaOn) {
                    return refuse(port, "Error", "No YOTAs defined while Workloads show YOT Busy!");
                }
            }
        }
        row.cumulativePercent = number(p);
        row.mpl = number(p + 1);
        row.transactionRate = number(p + 2);
        for (int k = 1; k <= kMaxExtraValues; ++k)
            row.extraValue[static_cast<std::size_t>(k)] = number(p + 2 + k);
        row.sschRate = sschField > 0 ? number(sschField) : 0;
        row.responseTime = responseField > 0 ? number(responseField) : 0;

        // Here the tolerance is under 31 seconds. Once a row of the interval has been taken, the
        // first row outside it ends the walk, so the interval's rows must stand together in the
        // file.
        const bool inInterval =
            row.date == interval.date && std::fabs(secondsOfTime(row.time.str()) - chosenSeconds) < 31;
        if (!inInterval) {
            if (taken)
                break;
            continue;
        }
        // Rows with no total percentage are skipped and take no place in the selection.
        if (row.totalPercent == 0)
            continue;
        // The bound is checked before storing, so at most kMaxSelectionRows workload rows are
        // kept.
        if (sel.rowCount > kMaxSelectionRows)
            return refuse(port, "File Error", fileError);
        // Every new row starts as type "M" until the analyst chooses otherwise in the type dialog.
        row.workloadType = "M";
        row.sortKey = sel.classNameMode == 1 ? serviceClassKey(row) : performanceGroupKey(row);
        sel.totalPercentSum += row.totalPercent;
        sel.xetaCpuPercentSum += row.xetaCpuPercent;
        // Specialty busy counts toward a sum only when that type is defined for the model.
        if (readXeta && xetaOn)
            sel.xetaBusySum += row.xetaPercent;
        if (sel.hasYotaColumns == 1 && yotaOn)
            sel.yotaBusySum += row.yotaPercent;
        sel.rows[static_cast<std::size_t>(sel.rowCount)] = std::move(row);
        ++sel.rowCount;
        taken = true;
    }
    // The interval's rows end where the next interval begins; a file that could not be read to
    // there is no extract to build from.
    if (lines.failed())
        return refuse(port, "File Error", fileError);
    if (!taken)
        return refuse(port, "Error", noMatch);

    // Uncaptured is the LPAR's measured busy less the sum of the workload rows. Example: 80 busy
    // and 72.5 captured give 7.5. Row 0 carries that value so that the cumulative column starts
    // from it.
    interval.uncapturedPercent = interval.lparBusyPercent - sel.totalPercentSum;
    interval.xetaUncapturedPercent = interval.xetaLparBusyPercent - sel.xetaBusySum;
    interval.yotaUncapturedPercent = interval.yotaLparBusyPercent - sel.yotaBusySum;
    sel.rows[0].cumulativePercent = interval.uncapturedPercent;

    // An exchange sort rather than std::sort: rows of equal keys end in the order this walk
    // leaves them, which the analyst knows from the grid.
    const int n = sel.rowCount - 1;
    // After each inner pass, position i holds the smallest remaining key and is final. Its
    // cumulative can therefore be set in the same pass from the row above. Example: uncaptured 7.5
    // then rows of 40 and 20 give 47.5 and 67.5.
    for (int i = 1; i <= n; ++i) {
        for (int j = i + 1; j <= n; ++j) {
            if (sel.rows[static_cast<std::size_t>(j)].sortKey.str() <
                sel.rows[static_cast<std::size_t>(i)].sortKey.str()) {
                std::swap(sel.rows[static_cast<std::size_t>(i)], sel.rows[static_cast<std::size_t>(j)]);
            }
        }
        sel.rows[static_cast<std::size_t>(i)].cumulativePercent =
            sel.rows[static_cast<std::size_t>(i - 1)].cumulativePercent +
            sel.rows[static_cast<std::size_t>(i)].totalPercent;
    }

    // The grid needs a column for the cumulative, MPL and rate values of every row.
    if (fieldCount < p + 2)
        return refuse(port, "File Error", fileError);
    return true;
}

// The status code is 0 on success and 1 after any refusal. Each failure has already been reported
// through the port when the function returns.
void LoadWorkloadSelection(BuildState& state, Model& model, RunState& run, UserPort& port) {
    run.statusCode = 0;
    // The extracts of a report are written as one set; one that a kill cut short is completed
    // before any of it is read, and one that cannot be completed now is not read at all.
    std::vector<std::string> names = {state.fields.workloadReportFile};
    for (const int type : {kXetaType, kYotaType})
        if (state.options(type).available == 1)
            names.push_back(type == kXetaType ? state.fields.xetaReportFile : state.fields.yotaReportFile);
    // One wait allowance for the reads together, as for one operation.
    replacement::WaitBudget budget;
    for (const std::string& name : names) {
        // An unnamed extract is skipped here; an empty workload file name still reaches the open
        // and load below.
        if (name.empty())
            continue;
        // When an extract cannot be made ready, the load stops before any extract is read, showing
        // the reason given.
        if (const auto told = tidyBeforeReading(name, budget); !told.mayRead()) {
            port.message("File Error", told.refusal());
            run.statusCode = 1;
            return;
        }
    }
    // Each extract is read line by line, only as far as its load needs.
    const auto open = [](const std::string& name) { return ExtractLines(std::filesystem::path(name)); };
    // XETA is loaded before YOTA, and both before the workload extract, whose uncaptured figures
    // use the LPAR busy values these loads set.
    for (const int type : {kXetaType, kYotaType}) {
        if (state.options(type).available != 1)
            continue;
        ExtractLines lines =
            open(type == kXetaType ? state.fields.xetaReportFile : state.fields.yotaReportFile);
        if (!loadSpecialtyLparExtract(state, model, type, lines, port)) {
            run.statusCode = 1;
            return;
        }
    }
    ExtractLines lines = open(state.fields.workloadReportFile);
    if (!loadWorkloadExtract(state, lines, port))
        run.statusCode = 1;
}

// Grid row 0 holds the headers and row 1 the "Uncaptured Time" row. Workload rows follow from row
// 2, with summary rows from n + 3 to n + 6 and "All LPARs" at n + 8. Example: 3 workload rows give
// 12 grid rows.
std::vector<std::vector<std::string>> workloadGridCells(const BuildState& state) {
    const WorkloadSelection& sel = state.selection;
    const IntervalSelection& interval = state.interval;
    const int fieldCount = static_cast<int>(sel.header.size());
    const int p = cumulativeField(sel);
    // A header too short for the fixed fields and the cumulative group gives an empty grid.
    if (fieldCount < 9 || fieldCount < p + 2)
        return {};
    const int columns = fieldCount - 2;
    const int n = sel.rowCount - 1;
    std::vector<std::vector<std::string>> grid(static_cast<std::size_t>(n + 9),
                                               std::vector<std::string>(static_cast<std::size_t>(columns)));
    const auto cell = [&](int r, int c) -> std::string& {
        return grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    };
    const auto percent = [](double v) { return formatMask(v, "###.00"); };

    cell(0, 0) = "Sel";
    // Header cell c takes header entry c + 2, the same field-to-column shift as the data rows.
    for (int c = 1; c < columns; ++c)
        cell(0, c) = sel.header[static_cast<std::size_t>(c + 2)];
    const int cumulative = p - 3;
    cell(1, 1) = "Uncaptured Time";
    cell(1, cumulative) = percent(interval.uncapturedPercent);

    const bool xetaPair = sel.hasXetaColumns == 1;
    const bool yotaPair = xetaPair && sel.hasYotaColumns == 1;
    for (int k = 1; k <= n; ++k) {
        const WorkloadSelectionRow& row = sel.rows[static_cast<std::size_t>(k)];
        const int r = k + 1;
        cell(r, 0) = markText(row);
        cell(r, 1) = row.workloadName.str();
        cell(r, 2) = sel.classNameMode == 1 ? row.serviceClass.str() : std::to_string(row.performanceGroup);
        cell(r, 3) = std::to_string(row.period);
        cell(r, 4) = std::to_string(row.priority);
        cell(r, 5) = percent(row.cpuPercent);
        cell(r, 6) = percent(row.totalPercent);
        if (xetaPair) {
            cell(r, 7) = percent(row.xetaCpuPercent);
            cell(r, 8) = percent(row.xetaPercent);
        }
        if (yotaPair) {
            cell(r, 9) = percent(row.yotaCpuPercent);
            cell(r, 10) = percent(row.yotaPercent);
        }
        cell(r, cumulative) = percent(row.cumulativePercent);
        cell(r, cumulative + 1) = percent(row.mpl);
        cell(r, cumulative + 2) = percent(row.transactionRate);
        // Extra values fill the columns after the transaction rate as far as the grid reaches. A
        // "Resp" column gets four decimals.
        for (int c = cumulative + 3, e = 1; c < columns && e <= kMaxExtraValues; ++c, ++e) {
            cell(r, c) = formatMask(row.extraValue[static_cast<std::size_t>(e)],
                                    cell(0, c) == "Resp" ? "###.0000" : "####.00");
        }
    }

    // A processor type without measured busy has no capture ratio: its cell stays empty rather
    // than showing the result of a division by zero.
    const auto ratio = [&](double sum, double busy) {
        return busy != 0 ? percent(sum * 100 / busy) : std::string();
    };
    // A summary whose column lies beyond the grid is left out.
    const auto summary = [&](int column, double sum, double actual, double uncaptured) {
        if (column >= columns)
            return;
        cell(n + 3, column) = percent(sum);
        cell(n + 4, column) = percent(actual);
        cell(n + 5, column) = percent(uncaptured);
        cell(n + 6, column) = ratio(sum, actual);
    };
    // The labels stand in column 5, beside the values they name in column 6.
    cell(n + 3, 5) = "Total";
    cell(n + 4, 5) = "Actual";
    cell(n + 5, 5) = "Uncaptured";
    cell(n + 6, 5) = "C.R. (%)";
    cell(n + 8, 5) = "All LPARs";
    summary(6, sel.totalPercentSum, interval.lparBusyPercent, interval.uncapturedPercent);
    cell(n + 8, 6) = percent(interval.totalBusyPercent);
    const bool xetaShown = xetaPair && state.xetaOptions.available == 1;
    if (xetaShown) {
        summary(8, sel.xetaBusySum, interval.xetaLparBusyPercent, interval.xetaUncapturedPercent);
        cell(n + 8, 8) = percent(interval.xetaTotalBusyPercent);
    }
    // YOTA summaries also need the grid to reach column 10.
    if (xetaShown && yotaPair && state.yotaOptions.available == 1 && columns > 10) {
        summary(10, sel.yotaBusySum, interval.yotaLparBusyPercent, interval.yotaUncapturedPercent);
        cell(n + 8, 10) = percent(interval.yotaTotalBusyPercent);
    }
    // The analyst's marks and typed names; a row other than a workload row shows a mark only
    // while it is marked.
    const int named = nameColumn(sel);
    // Grid row r shows selection row r - 1, so the "Uncaptured Time" row pairs with row 0 and
    // workload row k with grid row k + 1. The walk stops at kSelectionGridRows. A typed name
    // replaces the name cell of its row.
    for (int r = 1; r < static_cast<int>(grid.size()) && r <= kSelectionGridRows; ++r) {
        const WorkloadSelectionRow& row = sel.rows[static_cast<std::size_t>(r - 1)];
        if (row.marked)
            cell(r, 0) = markText(row);
        if (row.typedName)
            cell(r, named) = *row.typedName;
    }
    return grid;
}

} // namespace quellsim
