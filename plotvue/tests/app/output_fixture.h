// Plots for the tests of the plot outputs (PostScript, HPGL, bitmap): a started program
// with patterns in the state, redrawn, and the output's file written through its save
// dialog answered with a name.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "plot_fixture.h"
#include "pvu_output.h"

namespace output_test {

using plot_test::pv;

// The lines of a text.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The PostScript creation date masked, for goldens.
inline std::string masked(std::string text) {
  return std::regex_replace(text, std::regex("%%CreationDate: .*"), "%%CreationDate: <date>");
}

// Runs a program by its argument vector (standard output and error to /dev/null), in the
// folder given (else the current one); its exit status, or -1 when it cannot start or does
// not end normally (each told on standard error). Outside readers are given names relative
// to their folder: hp2xx aborts on an output path of about 90 characters or more.
inline int run_program(std::vector<std::string> argv, const std::filesystem::path& folder = {}) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (started != 0) {
    std::cerr << args[0] << " does not start: " << std::strerror(started) << '\n';
    return -1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  std::cerr << args[0] << " ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << '\n';
  return -1;
}

// A picture of 8-bit RGB pixels read from a binary PPM (P6) or PBM (P4) file.
struct picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  int colour(int x, int y) const {  // packed r + 256 g + 65536 b
    const std::size_t k = 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
    return rgb[k] + 256 * rgb[k + 1] + 65536 * rgb[k + 2];
  }
  // Pixels of the colour (within tolerance per component) in the rectangle.
  int count(int colour, int x0, int y0, int x1, int y1, int tolerance = 40) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
        const int c = this->colour(x, y);
        bool near = true;
        for (int s = 0; s < 24; s += 8)
          near = near && std::abs(((c >> s) & 255) - ((colour >> s) & 255)) <= tolerance;
        n += near ? 1 : 0;
      }
    return n;
  }
};
inline bool read_pnm(const std::filesystem::path& p, picture& out) {
  std::ifstream in(p, std::ios::binary);
  // The header's numbers, past the comment lines.
  auto number = [&in] {
    int v = 0;
    while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
    in >> v;
    return v;
  };
  std::string magic;
  in >> magic;
  out.width = number();
  out.height = number();
  if (magic == "P6") number();
  in.get();
  if (!in || out.width <= 0 || out.height <= 0) return false;
  const std::size_t n = static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height);
  out.rgb.assign(3 * n, 0);
  if (magic == "P6") {
    in.read(reinterpret_cast<char*>(out.rgb.data()), static_cast<std::streamsize>(out.rgb.size()));
    return static_cast<bool>(in);
  }
  if (magic != "P4") return false;
  const int row = (out.width + 7) / 8;
  std::vector<unsigned char> bits(static_cast<std::size_t>(row) * static_cast<std::size_t>(out.height));
  in.read(reinterpret_cast<char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const bool black = bits[static_cast<std::size_t>(y * row + x / 8)] & (0x80 >> (x % 8));
      for (int s = 0; s < 3; ++s)
        out.rgb[3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)) + static_cast<std::size_t>(s)] = black ? 0 : 255;
    }
  return static_cast<bool>(in);
}

class output_fixture : public plot_test::plot_fixture {
 public:
  // Two patterns over 10-60 degrees: peaks on a background, drawn as a red line, and the
  // background points as blue circles.  Legends, title and the file names are shown.
  void powder_scene() {
    std::vector<float> x, y, bx, by;
    for (int i = 0; i <= 200; ++i) {
      const float t = 10.0f + 0.25f * static_cast<float>(i);
      x.push_back(t);
      y.push_back(100.0f + 900.0f * std::exp(-std::pow((t - 28.4f) / 0.4f, 2.0f)) +
                  500.0f * std::exp(-std::pow((t - 47.3f) / 0.5f, 2.0f)));
    }
    for (int i = 0; i <= 10; ++i) {
      bx.push_back(10.0f + 5.0f * static_cast<float>(i));
      by.push_back(100.0f);
    }
    pattern(1, x, y, "si_cu.xy", 1, 255);
    pattern(2, bx, by, "si_cu.bgr", 0, 16711680);
    pv.pattern(2).type = pv.set_pattern(2).type = 4;
    pv.pattern(2).size = pv.set_pattern(2).size = 2.0f;
    pv.legend_X.text = "2 Theta (deg.)";
    pv.legend_Y.text = "Intensity (counts)";
    pv.legend_main.text = "Silicon \xE9t\xE9 \xE0 \xC5";
    pv.legend_filename.write = true;
  }
  void redraw() {
    pv.Lecture_ok = true;
    dessin();
  }
  // Writes the output through its dialog answered with name; returns the file's text.
  template <class F>
  std::string written(F&& create, const std::string& name, const std::string& path) {
    realwin::headless::script().file(name).message_box(realwin::id_ok);
    create();
    return slurp(dir_ / path);
  }
};

}  // namespace output_test
