/*
 * Writes each log line to both the file and the log window; the file is opened and closed per
 * call. A file that cannot be opened does not stop the window output.
 */
#include "pvu_log.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "fortio.h"
#include "host.h"
#include "plotvue_params.h"

using plotvue_params::pv;

void write_log_file(std::string_view text) {
  auto& host = plotvue_host::current();
  std::ofstream file(fortio::trim(pv.log_file_name), std::ios::app);
  if (pv.log_file_window == 0 || !host.window_exists(pv.log_file_window))
    pv.log_file_window = host.create_log_window();

  const std::string t = fortio::trim(text);
  auto line = [&](std::string_view file_line, std::string_view window_line) {
    if (file) file << file_line << '\n';
    host.write_scroll_line(pv.log_file_window, window_line);
  };
  // A non-empty t implies a non-empty text, so front() below is valid.
  if (t.empty()) {
    line(" ", " ");
  } else if (text.front() == '>') {
    line(" ", " ");
    line(" " + t, t);
  } else {
    line(" " + t, t);
  }
  file.close();
  host.set_foreground(pv.log_file_window);
}

void start_new_log_file() {
  // Takes the error instead of an exception when removal fails.
  std::error_code ec;
  const std::string name = fortio::trim(pv.log_file_name);
  if (!name.empty()) std::filesystem::remove(name, ec);
}
