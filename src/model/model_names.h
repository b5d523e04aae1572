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

// The question asked before Save As replaces another existing file.
std::string replaceFileQuestion(const std::string& name);

} // namespace quellsim
