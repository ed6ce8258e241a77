/*
 * Puts a test in an empty folder of its own with a fresh program state, runs data files through
 * the reader and gets the results back from the transcript of the headless kit. The program state
 * pv, the kit, the recorded calls and the menu are shared by the whole process, so
 * scratch_test::SetUp() resets them before a test; reading_test::SetUp() then starts the program
 * on top of that. The transcript helpers filter whatever was recorded since the last clear, so a
 * test that reads twice has to clear in between. The remaining functions load the reference,
 * golden and example files found from PLOTVUE_DATA.
 */
#include "plotvue_test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_box0.h"
#include "pvu_ini.h"
#include "realwin_headless.h"
#include "realwin_host.h"

namespace plotvue_test {

namespace {
// Registered by address for each test, so it has static storage and outlives them.
plotvue_app::realwin_host test_host;
}

void scratch_test::SetUp() {
  // Saved before the folder changes, because the scratch folder is built from it and TearDown()
  // returns to it. The folder is named after suite and test, as in "VendorReaders.LongScans"; it
  // is emptied here and not at the end, so its files remain after the run.
  previous_ = std::filesystem::current_path();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  dir_ = previous_ / (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  std::filesystem::current_path(dir_);
  unsetenv("PLOTVUE");
  unsetenv("PRAVON");
  realwin::headless::reset();
  realwin::initialize_realwin();
  // Replaces the whole state, so limits changed by an earlier test, such as MaxPoints, do not
  // carry over.
  plotvue_params::pv = plotvue_params::state_type{};
  plotvue_app::shell_calls().clear();
  plotvue_standins::standin_calls().clear();
  plotvue_standins::on_call = nullptr;
  menu_module::clear();
  pvu_box0::reset_format_dialogs();
  plotvue_host::set_host(&test_host);
}

void scratch_test::TearDown() {
  // The current folder belongs to the process: without this the next test would create its folder
  // inside this one.
  std::filesystem::current_path(previous_);
  unsetenv("PLOTVUE");
  unsetenv("PRAVON");
}

std::string scratch_test::write_file(const std::string& name, const std::string& text) {
  const std::filesystem::path p = std::filesystem::path(name).is_absolute() ? std::filesystem::path(name) : dir_ / name;
  std::filesystem::create_directories(p.parent_path());
  // The temporary stream is closed at the end of the statement, so the file is complete when its
  // path is returned.
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

std::string scratch_test::read_file(const std::string& name) const {
  const std::filesystem::path p = std::filesystem::path(name).is_absolute() ? std::filesystem::path(name) : dir_ / name;
  // A file that cannot be opened gives an empty text, not an error.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void reading_test::SetUp() {
  scratch_test::SetUp();
  start_plotvue();
  plotvue_params::pv.run_Plotvue_by_command_line = true;
  // Comes last, so that boxes shown while the program starts are not counted as those of a read.
  realwin::headless::clear_transcript();
}

bool reading_test::read(const std::string& path, int format) {
  // The reader takes its arguments from pv and leaves its result there.
  plotvue_params::pv.file_name = path;
  plotvue_params::pv.Num_file_format = format;
  lecture_fichier();
  return plotvue_params::pv.Lecture_ok;
}

std::vector<std::string> reading_test::boxes() const { return transcript_lines_with("message_box"); }

std::string reading_test::boxes_text() const {
  std::string s;
  for (const auto& b : boxes()) s += b + "\n";
  return s;
}

void answer_format(int format) {
  namespace hl = realwin::headless;
  if (format == 0) {
    hl::script().dialog(realwin::id_cancel);
    return;
  }
  // Formats from 100 and from 51 are numbered anew from button 1: 101 gives button 2, 53 gives
  // button 3, and 14 stays 14. The test for 100 must come first, as those formats are above 50
  // too. The control set is one higher than the button.
  const int button = format >= 100 ? format - 99 : format > 50 ? format - 50 : format;
  hl::script().dialog(realwin::id_ok, {hl::set_value(button + 1, 1)});
}

std::vector<std::string> reference_lines(const std::string& name) {
  std::ifstream in(std::string(PLOTVUE_DATA) + "/" + name);
  std::vector<std::string> lines;
  std::string l;
  std::getline(in, l);
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

std::vector<std::string> lines_of_text(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

void expect_golden(const std::string& name, const std::string& text) {
  const std::string golden = std::string(PLOTVUE_DATA) + "/" + name;
  // Any value of the variable counts, even an empty one. The file is written before it is read
  // back below, so the comparison then passes.
  if (std::getenv("PLOTVUE_WRITE_GOLDEN")) std::ofstream(golden, std::ios::binary) << text;
  std::ifstream in(golden, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  EXPECT_EQ(text, s.str()) << "golden " << name;
}

std::string small_profile() {
  return "title\n  1      3     1.54056     1.54056     0.00000     0.00000     0.00000    0\n"
         "    1    0    0\n 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n"
         "     10.0000\t    1.00\t    1.00\t    0.00\t    0.00\n"
         "     11.0000\t    2.00\t    1.00\t    1.00\t    0.00\n"
         "     12.0000\t    1.00\t    1.00\t    0.00\t    0.00\n"
         "     10.5000\t        \t        \t        \t        \t       0\t(  1  0  0)\t  0\n";
}

std::vector<std::string> transcript_lines_with(const std::string& text) {
  std::vector<std::string> out;
  for (const auto& line : realwin::headless::transcript())
    if (line.find(text) != std::string::npos) out.push_back(line);
  return out;
}

std::string examples_dir() { return std::string(PLOTVUE_DATA) + "/../../../examples/plotvue"; }

std::vector<xy_point> si_cu_points() {
  std::ifstream in(examples_dir() + "/si_cu.xy");
  std::vector<xy_point> points;
  std::string line;
  while (std::getline(in, line)) {
    // Rows that do not start with two numbers are dropped below as well, and further columns are
    // ignored.
    if (line.empty() || line[0] == '!') continue;
    std::istringstream s(line);
    xy_point p{};
    if (s >> p.x >> p.y) points.push_back(p);
  }
  return points;
}

std::vector<std::string> reading_box_calls() {
  std::vector<std::string> out;
  for (const auto& line : realwin::headless::transcript()) {
    // Both the start and the end of the line must match, so the same words elsewhere in the
    // transcript are not counted.
    if (!line.starts_with("  1 ")) continue;
    if (line.ends_with("\"Plotvue is reading the data\"")) out.push_back("create_reading_data_box read");
    if (line.ends_with("\"Processing data for plot. Please wait ...\"")) out.push_back("create_reading_data_box process");
  }
  return out;
}

}  // namespace plotvue_test

namespace plotvue_test {

namespace {
// The next line that is not a comment.
std::string next_line(std::istream& in) {
  std::string line;
  while (std::getline(in, line)) {
    const auto first = line.find_first_not_of(' ');
    // Lines that are empty or only blanks are skipped too, and a "!" may be indented. At the end
    // of the file the result is empty.
    if (first != std::string::npos && line[first] != '!') return line;
  }
  return "";
}
}  // namespace

pvu_pik::tof_block read_tof_block(const std::string& path) {
  std::ifstream in(path);
  pvu_pik::tof_block b;
  b.title = next_line(in);
  std::istringstream control(next_line(in));
  // The control line gives the numbers of background points and peaks, which size the two lists
  // before their rows are read. The order of the reads is the order of the lines in the file.
  int nbac = 0, npeak = 0, constr = 0;
  control >> b.tof_init >> b.tof_fin >> nbac >> npeak >> b.ncyc >> b.inst >> b.jobt >> b.cont >> b.weight >> b.corr >>
      constr >> b.percent;
  b.constr = constr != 0;
  std::istringstream(next_line(in)) >> b.dtt;
  for (int j = 0; j < 6; ++j) std::istringstream(next_line(in)) >> b.global[j] >> b.global_code[j];
  b.background.resize(static_cast<std::size_t>(nbac));
  for (auto& p : b.background) std::istringstream(next_line(in)) >> p.tof >> p.value >> p.code;
  b.peaks.resize(static_cast<std::size_t>(npeak));
  for (auto& p : b.peaks) {
    std::istringstream row(next_line(in));
    // A peak's row holds all its values first and then all its codes.
    for (float& v : p.values) row >> v;
    for (int& c : p.codes) row >> c;
  }
  return b;
}

}  // namespace plotvue_test
