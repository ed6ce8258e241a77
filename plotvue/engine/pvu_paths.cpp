#include "pvu_paths.h"

#include <filesystem>

#include "fortio.h"

namespace pvu_paths {

namespace {
bool is_separator(char c) { return c == '/' || c == '\\'; }
}  // namespace

std::string join(std::string_view folder, std::string_view name) {
  const std::string f = fortio::trim(folder);
  if (f.empty()) return std::string(name);
  if (is_separator(f.back())) return f + std::string(name);
  return f + static_cast<char>(std::filesystem::path::preferred_separator) + std::string(name);
}

std::string without_one_trailing_separator(std::string_view folder) {
  std::string f = fortio::trim(folder);
  if (!f.empty() && is_separator(f.back())) f.pop_back();
  return f;
}

std::string with_trailing_separator(std::string_view folder) {
  std::string f = fortio::trim(folder);
  if (!f.empty() && !is_separator(f.back()))
    f += static_cast<char>(std::filesystem::path::preferred_separator);
  return f;
}

bool file_exists(std::string_view name) {
  const std::string n = fortio::trim(name);
  if (n.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(n, ec);
}

}  // namespace pvu_paths
