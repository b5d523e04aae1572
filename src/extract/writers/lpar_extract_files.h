#pragma once
// The LPAR busy extracts and their LPAR definition companions: item forms, header variants,
// companion names. The busy extract holds per interval one busy figure per LPAR and the total;
// the companion holds the same interval's logical processors, weights and capping fields.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellsim {

// A quoted text item: the text unchanged between double quotes (a double quote inside it would
// end the item early for every reader, so it is written as an apostrophe).
std::string quotedItem(std::string_view text);
// A bare text item (the capping field): the text unquoted, but with a double quote written as an
// apostrophe and a comma as a blank, since either would move every later item of the row for a
// reader of the line.
std::string bareItem(std::string_view text);
// A number item: blank or minus, the shortest digits without a zero before the point, blank.
std::string printItem(double value);
std::string printItem(float value);
// A number rounded to two decimals with the mask "###.00" (52.3 -> 52.30, 0.5 -> .50).
std::string maskedItem(double value);
std::string maskedItem(float value);

// The companion of a busy extract named ...".RPT" (upper case exactly) is ..."LPR"; other
// names have none.
std::optional<std::string> companionName(const std::string& busyExtract);

// The factor that rescales a shared LPAR's busy, a percentage of all `physical` processors, to
// the processors left to the shared LPARs once `excluded` are taken out: P / (P - excluded).
// With none left (P - excluded of 0 or below, or P not above 0, which a report can claim) there
// is nothing to rescale and the factor is 1; it is never negative and never divides by zero.
double sharedPoolFactor(double physical, double excluded);

// The three quoted texts and commas that begin every row: system id, date, time.
std::string lparRowStart(std::string_view sysid, std::string_view date, std::string_view time);

// The LPARs that get a column of their own, in order: with `skipRepeats` a name equal to the one
// just before it shares that LPAR's column.
std::vector<std::string> lparColumnNames(const std::vector<std::string>& names, bool skipRepeats);

enum class LparHeaderVariant { CpuActivityOnly, AllShared, OneDedicated, OneDedicatedCmf };

// Line 1 and line 2 of a busy extract. `names` are the LPARs of the list (AllShared) or the one
// chosen LPAR (OneDedicated); `skipRepeats` leaves out a name equal to the one just before it.
std::string lparBusyHeader(LparHeaderVariant variant, const std::vector<std::string>& names,
                           bool skipRepeats);
// The companion's lines 1 and 2 for the same variant and names (line 2 alone for CPU activity only).
std::string lparCompanionHeader(LparHeaderVariant variant, const std::vector<std::string>& names,
                                bool skipRepeats);

} // namespace quellsim
