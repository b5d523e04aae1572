#pragma once
// How a model file name typed or chosen by the user becomes the name that is read or written.

#include <string>

namespace quellsim {

// Save As: an all-blank name gives the previous file name back; a name whose fourth character
// from the end (trailing blanks removed) is "." stays exactly as given; any other name loses its
// trailing blanks and gets ".SIM".
std::string completeSaveAsName(const std::string& name, const std::string& previousFileName);

// Open and the recent-file items: trailing blanks go; an empty name gives the previous file name
// back; a name without any "." (its folders included) gets ".SIM".
std::string completeOpenName(const std::string& name, const std::string& previousFileName);

// The file a model name stands for on a file system that tells the case of letters apart.
// The name as the rules above give it when that file exists; otherwise, when exactly one file in
// its folder differs from it only in the case of its extension ("plan.sim" for "plan.SIM"), that
// file, so that it is opened and saved over instead of a second file beside it. Any other name
// (none or several such files, no extension, an unreadable folder) comes back unchanged.
std::string matchExtensionCase(const std::string& name);

// The question asked before Save As replaces another existing file.
std::string replaceFileQuestion(const std::string& name);

} // namespace quellsim
