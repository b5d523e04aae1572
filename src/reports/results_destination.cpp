/*
 * Turns the chosen results destination into open report files. defaultReportPath joins a folder
 * and a file name. openResultsFiles checks the names that the destination needs and opens the text
 * file before the numeric one, asking the user again after each failed open.
 */
#include "reports/results_destination.h"

#include <filesystem>

namespace quellsim {

std::string defaultReportPath(const std::string& folder, const std::string& fileName) {
    // As with std::filesystem's / operator, an absolute fileName replaces the folder.
    return (std::filesystem::path(folder) / fileName).string();
}

bool openResultsFiles(int destination, const std::string& textName, const std::string& numericName,
                      ReportFiles& files, UserPort& port, RunState& run) {
    // The printer, or any other value, needs no file and returns true at once.
    const bool wantText = destination == kToTextFile || destination == kToBothFiles;
    const bool wantNumeric = destination == kToNumericFile || destination == kToBothFiles;
    if (!wantText && !wantNumeric)
        return true;

    // A name counts as missing only when it is empty; blanks go to the open as they are.
    if (destination == kToBothFiles && (textName.empty() || numericName.empty())) {
        port.message("Error", "Error! Must Enter Both File Names for This Option.", MessageButtons::Ok);
        return false;
    }
    if ((wantText && destination != kToBothFiles && textName.empty()) ||
        (wantNumeric && destination != kToBothFiles && numericName.empty())) {
        port.message("Error", "Error! Must Enter a File Name for This Option.", MessageButtons::Ok);
        return false;
    }

    for (;;) {
        std::string error;
        std::string failedName;
        // When the text file fails, the numeric file is not tried, and failedName is the name
        // shown in the message.
        if (wantText && !files.text.open(textName, error))
            failedName = textName;
        else if (wantNumeric && !files.numeric.open(numericName, error))
            failedName = numericName;
        if (failedName.empty())
            return true;

        port.beep();
        Answer a = port.message("ERROR OPENING " + failedName, error, MessageButtons::RetryCancel);
        // Every file that did open is closed before the next attempt, so Retry starts over from
        // nothing.
        files.closeAll();
        // Any answer other than Retry counts as Cancel.
        if (a != Answer::Retry) {
            run.statusCode = 1;
            return false;
        }
    }
}

} // namespace quellsim
