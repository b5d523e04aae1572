/*
 * Reads a start-up file from the current folder and, failing that, from the data folder, handing
 * its lines to a loader. Only when both attempts fail is the user told, and the file's fileMissing
 * is set to 1.
 */
#include "model/two_path_read.h"

#include "files/text_file.h"

namespace quellsim {

namespace fs = std::filesystem;

fs::path defaultDataFolder(const fs::path& programFolder) {
    // lexically_normal collapses the ".." as text, without touching the disk.
    return (programFolder / ".." / "share" / "quellsim").lexically_normal();
}

namespace {
// One attempt: the file's lines go to `load` once the file is open (which clears what an earlier
// attempt stored); any failure is described.
template <typename Load>
std::optional<std::string> readOne(const fs::path& path, std::size_t maxLines, std::size_t maxBytes,
                                   Load load) {
    FileLines file = readFileLines(path, maxLines, maxBytes);
    // On an open or read failure the loader is not called, so what an earlier attempt stored
    // stays.
    if (!file.ok())
        return file.error;
    return load(file.lines);
}

template <typename Load>
std::int16_t readTwoPaths(const char* name, const fs::path& currentFolder, const fs::path& dataFolder,
                          std::size_t maxLines, std::size_t maxBytes, UserPort& port, Load load) {
    // readOne gives no error on success. A first-path success returns 0 at once, and a first-path
    // failure is never reported.
    if (!readOne(currentFolder / name, maxLines, maxBytes, load))
        return 0;
    const fs::path second = dataFolder / name;
    if (auto error = readOne(second, maxLines, maxBytes, load)) {
        // Only the second path and its error are shown.
        port.message("ERROR OPENING <" + second.string() + ">", *error);
        return 1;
    }
    return 0;
}
} // namespace

void readHelpTextFile(HelpText& help, const fs::path& currentFolder, const fs::path& dataFolder,
                      UserPort& port) {
    // The 0 or 1 from the two attempts becomes fileMissing.
    help.fileMissing =
        readTwoPaths(kHelpFileName, currentFolder, dataFolder, kMaxHelpLines, kMaxHelpFileBytes, port,
                     [&](const std::vector<std::string>& lines) { return loadHelpText(lines, help); });
}

void readProcessorTableFile(ProcessorTable& table, const fs::path& currentFolder, const fs::path& dataFolder,
                            UserPort& port) {
    table.fileMissing = readTwoPaths(
        kProcessorFileName, currentFolder, dataFolder, kMaxProcessorRows, kMaxProcessorFileBytes, port,
        [&](const std::vector<std::string>& lines) { return loadProcessorTable(lines, table); });
}

} // namespace quellsim
