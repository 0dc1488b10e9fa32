#pragma once
// Names that come partly from downloaded tables and become file names in one of our folders: only a plain
// name inside that folder is let through.
#include <string_view>

// False, with the warning who + " refused key \"" + name + "\"", for an empty name, an absolute one, or
// one holding "/", "\\" or "..".
bool IsPlainFileName(std::string_view name, std::string_view who);
