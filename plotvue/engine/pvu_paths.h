// Folder and file names of the plotting program, joined natively.
#pragma once

#include <string>
#include <string_view>

namespace pvu_paths {

// folder + name with the native separator; a blank folder gives the name alone.
std::string join(std::string_view folder, std::string_view name);
// The text without trailing blanks and without one trailing separator ("/" or "\").
std::string without_one_trailing_separator(std::string_view folder);
// The folder with one trailing separator (a blank folder stays blank).
std::string with_trailing_separator(std::string_view folder);
bool file_exists(std::string_view name);
// The name up to its last "." (the whole name when it has none), and what follows that ".".
std::string stem(std::string_view name);
std::string extension(std::string_view name);
// The file of that name, or the one of its folder whose name differs only in the case of
// its letters (the refinement program writes lower-case names); "" when there is none.
std::string existing_file_any_case(const std::string& name);

}  // namespace pvu_paths
