/*
 * Builds and takes apart file names as text, and looks files up on disk. Folder names go through
 * fortio::trim first, so blank padding does no harm; both slash kinds count as separators, but the
 * native one is added. Only file_exists and existing_file_any_case touch the disk, and they pass
 * error codes so that a missing path gives a plain negative answer.
 */
#include "pvu_paths.h"

#include <algorithm>
#include <filesystem>

#include "fortio.h"

namespace pvu_paths {

namespace {
bool is_separator(char c) { return c == '/' || c == '\\'; }
std::string lower(std::string text) {
  // Only A to Z are folded, whatever the locale; other bytes stay as they are and so must match
  // exactly.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); });
  return text;
}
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

std::string stem(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string existing_file_any_case(const std::string& name) {
  if (name.empty()) return {};
  std::error_code ec;
  if (std::filesystem::is_regular_file(name, ec)) return name;
  const std::filesystem::path path(name);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const std::string wanted = lower(path.filename().string());
  // A folder that cannot be opened gives an iterator already at its end, so the result is empty. A
  // bare name comes back bare, without "./" in front.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (lower(entry.path().filename().string()) == wanted && entry.is_regular_file(ec))
      return path.has_parent_path() ? entry.path().string() : entry.path().filename().string();
  return {};
}

}  // namespace pvu_paths
