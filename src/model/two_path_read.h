#pragma once
// Start-up files that are looked up in the current folder first and then in the default data folder
// (the help text and the processor table).

#include <filesystem>

#include "common/user_port.h"
#include "model/help_text.h"
#include "model/processor_table.h"

namespace quellsim {

inline constexpr const char* kHelpFileName = "QLSMOD.HLP";
inline constexpr const char* kProcessorFileName = "CPUMIPSZ.DAT";
inline constexpr const char* kDefaultModelFileName = "default.sim";

// The installed data folder: <folder of the executable>/../share/quellsim/.
std::filesystem::path defaultDataFolder(const std::filesystem::path& programFolder);

// Reads QLSMOD.HLP from `currentFolder`, else from `dataFolder`. When both fail, fileMissing = 1 and
// a message titled "ERROR OPENING <second path>" with the failure's description goes through `port`;
// lines stored from the second path before its failure stay loaded.
void readHelpTextFile(HelpText& help, const std::filesystem::path& currentFolder,
                      const std::filesystem::path& dataFolder, UserPort& port);

// The same for CPUMIPSZ.DAT into the processor table.
void readProcessorTableFile(ProcessorTable& table, const std::filesystem::path& currentFolder,
                            const std::filesystem::path& dataFolder, UserPort& port);

} // namespace quellsim
