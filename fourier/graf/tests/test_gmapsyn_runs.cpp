// gmapsyn on the scripted headless kit: whole runs of the program as a process, whose
// transcripts equal the goldens, with the project's fourier or a stand-in that acts as
// each case asks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "test_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;

// Runs the gmapsyn binary on scripted input and checks its exit status, its transcript and the
// files it leaves. Each test prepares a folder of its own, run_gmapsyn writes the script there,
// sets the environment, starts the program and returns the transcript, and expect_golden compares
// that with a stored text. Other helpers decode binary and ASCII maps so that densities can be
// compared record by record. The helpers change the current folder and environment of the test
// process, so runs must follow one another; this path, taken at start-up, is where they return.
const fs::path work = fs::current_path();
const fs::path examples = fs::path(TESS_DATA_DIR).parent_path().parent_path() / "examples" / "fourier";

std::string file_text(const fs::path& p) { return test_fixture::read_file(p.string()); }

void put_file(const fs::path& p, const std::string& text) {
  // Also creates the folder of a golden that is being written for the first time. Binary mode
  // keeps the bytes as given, which matters for the cut maps.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A fresh folder for a case holding the examples' silicon and rock-salt jobs.
fs::path case_folder(const std::string& name) {
  const fs::path f = work / name;
  // Wiping the folder keeps a map or listing of an earlier test session from satisfying the checks
  // on output files, and copy_file would fail on files already there.
  fs::remove_all(f);
  fs::create_directories(f);
  for (const char* file : {"si.inp", "si.fou", "nacl.inp", "nacl.fou"}) fs::copy_file(examples / file, f / file);
  return f;
}

// A folder whose only program "fourier" is the project's, or the stand-in.
fs::path bin_with(const std::string& name, const std::string& program) {
  const fs::path bin = work / name;
  fs::remove_all(bin);
  fs::create_directories(bin);
  // The link carries the name looked up through PATH. The program should be an absolute path,
  // since a relative link target would be resolved from the bin folder. An old link must be gone
  // first, or creating this one throws.
  fs::create_symlink(program, bin / "fourier");
  return bin;
}

// Sets environment variables for a run and puts them back afterwards.
class environment {
 public:
  void set(const char* name, std::optional<std::string> value) {
    // Only the first call for a name saves the value, so setting a variable twice still restores
    // what was there before the run.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      // Copied into a string because the pointer from getenv may no longer be valid after setenv.
      // A null result is kept as nullopt, which keeps an unset variable apart from an empty one.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  // Restoring in the destructor covers an exception thrown during the run as well as the normal
  // end of the block.
  ~environment() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

struct program_run {
  // Starts as -1, so a run that never gets a status does not look like a success.
  int status = -1;
  std::string transcript;
};

// Runs gmapsyn in folder on the script, HOME being the folder and PATH only bin.
program_run run_gmapsyn(const fs::path& folder, const std::string& script, const std::vector<std::string>& args,
                        const fs::path& bin) {
  put_file(folder / "run.script", script);
  program_run r;
  {
    // Lives only in this block, so the variables are back in place before the transcript is read.
    // The child takes them from this process, as run_process gets no environment here.
    environment env;
    env.set("WINTERACTER_BACKEND", "headless");
    env.set("WINTERACTER_SCRIPT", (folder / "run.script").string());
    env.set("WINTERACTER_TRANSCRIPT", (folder / "run.txt").string());
    // The program keeps its .gmapsyn_dir in HOME, so the tests can set and read that file without
    // touching the user's own.
    env.set("HOME", folder.string());
    env.set("PATH", bin.string());
    // Both are removed so that values from the caller's shell cannot alter the run.
    env.set("PRAVON", std::nullopt);
    env.set("GMAPSYN", std::nullopt);
    // The tests pass bare file names such as "si.inp", and out.txt and err.txt are relative too,
    // so the run must start in its folder.
    fs::current_path(folder);
    r.status = test_fixture::run_process(GMAPSYN_BINARY, args, "", "out.txt", "err.txt");
    fs::current_path(work);
  }
  // folders outside the one the run started in are written "<run>"
  r.transcript = file_text(folder / "run.txt");
  // Makes transcripts independent of where the tests are run. Each search starts again from the
  // front, and the loop ends because "<run>" does not contain the absolute path it replaces:
  // <folder>/nowhere/si.ps becomes <run>/nowhere/si.ps.
  for (std::size_t at; (at = r.transcript.find(folder.string())) != std::string::npos;)
    r.transcript.replace(at, folder.string().size(), "<run>");
  return r;
}

// Compares with tests/data/gmapsyn/<name>.txt; GMAPSYN_UPDATE=1 writes the golden instead.
void expect_golden(const std::string& name, const std::string& transcript) {
  const fs::path golden = fs::path(TESS_DATA_DIR) / "gmapsyn" / (name + ".txt");
  // Only the presence of the variable counts, so an empty value or 0 also rewrites the golden. The
  // comparison that follows then reads the text just written.
  if (std::getenv("GMAPSYN_UPDATE")) put_file(golden, transcript);
  EXPECT_EQ(transcript, file_text(golden)) << name;
}

TEST(GmapsynRuns, StartWithoutArgumentsEntersTheWorkFolderAndKeepsItAtTheEnd) {
  const fs::path f = case_folder("golden_start_plain");
  fs::create_directories(f / "jobs");
  // HOME is this folder, so the program finds the jobs folder named here when it starts; the last
  // check expects the same line after closing.
  put_file(f / ".gmapsyn_dir", (f / "jobs").string() + "\n");
  const program_run r =
      run_gmapsyn(f, "expose\nresize 640 480\nclose\n", {}, bin_with("bin_real", FOURIER_BINARY));
  EXPECT_EQ(r.status, 0) << r.transcript;
  expect_golden("start_plain", r.transcript);
  EXPECT_EQ(file_text(f / ".gmapsyn_dir"), (f / "jobs").string() + "\n");
}

TEST(GmapsynRuns, AnInputOnTheCommandLineIsRunThroughFourierAndItsMapHandedToTheViewer) {
  const fs::path f = case_folder("golden_start_si");
  // Output Fourier shows the listing; closing that window and asking again opens a new one.
  const program_run r = run_gmapsyn(f, "command 40033\ncommand 40008\nclose 1\ncommand 40008\ncommand 40008\ncommand 40024\n",
                                    {"si.inp"}, bin_with("bin_real", FOURIER_BINARY));
  EXPECT_EQ(r.status, 0) << r.transcript;
  expect_golden("start_si", r.transcript);
  // The listing must show the cell edge, which proves that fourier really ran on the input and did
  // not just create the file.
  EXPECT_THAT(file_text(f / "si.fout"), HasSubstr("5.4310"));
  EXPECT_TRUE(fs::exists(f / "si.bin"));
}

// The records of an unformatted sequential file (4-byte length markers).
std::vector<std::string> records_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> out;
  // Each record is a length, the data and the same length again, so 8 bytes of data take 16 in the
  // file. The loop condition reads the leading length and ends when the file has no more.
  for (std::int32_t n = 0; in.read(reinterpret_cast<char*>(&n), 4);) {
    std::string r(static_cast<std::size_t>(n), '\0');
    in.read(r.data(), n);
    // Steps over the closing length; its value is overwritten by the next leading one.
    in.read(reinterpret_cast<char*>(&n), 4);
    out.push_back(r);
  }
  return out;
}

// The density records of a map: Nx x Ny records after the ten header records.
std::vector<std::string> density_records(const fs::path& map) {
  const std::vector<std::string> r = records_of(map);
  // A map too short for its header gives an empty list, as does one with missing density records
  // below. Callers must therefore check for an empty or wrong size before comparing two maps.
  if (r.size() < 10) return {};
  std::int32_t grid[2] = {0, 0};
  // The ninth record starts with Nx and Ny as 4-byte integers. Copying them avoids reading
  // integers through a character buffer.
  std::memcpy(grid, r[8].data(), sizeof grid);
  const auto n = static_cast<std::size_t>(grid[0]) * static_cast<std::size_t>(grid[1]);
  // Checked before slicing, so the end iterator stays inside the list. A 16 x 16 grid needs at
  // least 10 + 256 = 266 records; records after those are ignored.
  if (r.size() < 10 + n) return {};
  return {r.begin() + 10, r.begin() + 10 + static_cast<std::ptrdiff_t>(n)};
}

// The silicon job typed into a new input: every tab filled as si.inp says.
const char* const silicon_by_hand =
    "command 40025\n"
    "text 1147 \"Silicon from the editor\"\n"
    "tab 1002 102\ntext 1028 \"si2\"\ntick 1063 1\n"
    "tab 1002 103\ntext 1008 \"5.431\"\ntext 1009 \"5.431\"\ntext 1010 \"5.431\"\n"
    "text 1011 \"90\"\ntext 1012 \"90\"\ntext 1013 \"90\"\n"
    "tab 1002 104\nradio 1022\ncombo 1017 604\n"
    "tab 1002 118\nradio 1005\ntext 1268 \"1\"\ncell 1007 1 1 \"Si\"\ncell 1007 2 1 \"0.125\"\n"
    "cell 1007 3 1 \"0.125\"\ncell 1007 4 1 \"0.125\"\ncell 1007 5 1 \"1\"\ncell 1007 6 1 \"0\"\n"
    "tab 1002 115\npress 1272\nfile \"si.fou\"\ntext 1140 \"0\"\ntext 1131 \"6\"\n"
    "press 1\n"
    "file \"si2.inp\"\n";

TEST(GmapsynRuns, ANewInputTypedInSavedAndRunGivesTheMapOfTheExample) {
  const fs::path f = case_folder("golden_new_save_run");
  // The typed steps end by saving si2.inp; the commands added here run it, go on with the map and
  // quit.
  const program_run r = run_gmapsyn(f, std::string(silicon_by_hand) + "command 40005\ncommand 40033\ncommand 40024\n", {},
                                    bin_with("bin_real", FOURIER_BINARY));
  EXPECT_EQ(r.status, 0) << r.transcript;
  expect_golden("new_save_run", r.transcript);
  // The space group was picked from a list by radio and combo, so this line shows that the choice
  // reached the saved input.
  EXPECT_THAT(file_text(f / "si2.inp"), HasSubstr(" Spgr F D -3 M"));
  EXPECT_TRUE(fs::exists(f / "si2.fout"));
  // fourier's own run of the example gives the same densities
  fs::current_path(f);
  const int status = test_fixture::run_process(FOURIER_BINARY, {"si.inp"});
  fs::current_path(work);
  // Asserted only after the folder is changed back, so that leaving the test here does not strand
  // later tests in this folder.
  ASSERT_EQ(status, 0);
  const auto by_hand = density_records(f / "si2.bin");
  // Two unreadable maps would both give empty lists and compare equal, so this check must come
  // first.
  ASSERT_FALSE(by_hand.empty());
  // Compares the bytes of each density record and leaves out the ten header records. With
  // EXPECT_TRUE a failure does not print the binary data.
  EXPECT_TRUE(by_hand == density_records(f / "si.bin"));
}

TEST(GmapsynRuns, AnOpenedInputIsEditedAndQuitAsksAboutTheEdits) {
  const fs::path f = case_folder("golden_open_edit_quit");
  const std::string before = file_text(f / "si.inp");
  // Open; Plot stays off until a run; an edited cell; Quit asks, No keeps the file.
  const program_run r =
      run_gmapsyn(f, "command 40026\nfile \"si.inp\"\ncommand 40013\ntext 1008 \"5.5\"\npress 1\n"
                     "command 40024\nbox 2\n",
                  {}, bin_with("bin_real", FOURIER_BINARY));
  EXPECT_EQ(r.status, 0) << r.transcript;
  expect_golden("open_edit_quit", r.transcript);
  // The edge 5.5 was typed and accepted in the editor, but answering the quit question with button
  // 2 must leave the input byte for byte as it was.
  EXPECT_EQ(file_text(f / "si.inp"), before);
  // case_folder does not create this file, so the program wrote it itself, naming the folder it
  // worked in.
  EXPECT_EQ(file_text(f / ".gmapsyn_dir"), f.string() + "\n");
}

TEST(GmapsynRuns, ABadInputGivesFourierErrorItsListingAndNoMap) {
  const fs::path f = case_folder("golden_bad_input");
  // The cell line has five numbers where six are needed, so fourier stops with status 1 while
  // still leaving a listing, bad.fout, to be shown.
  put_file(f / "bad.inp", "titl five numbers of a cell\ncell 5.431 5.431 5.431 90 90\nspgr F d -3 m\n"
                          "four fobs\nfile fou si.fou\nfile bin\nend\n");
  const program_run r = run_gmapsyn(f, "box 2\ncommand 40008\ncommand 40024\n", {"bad.inp"},
                                    bin_with("bin_real", FOURIER_BINARY));
  EXPECT_EQ(r.status, 0) << r.transcript;
  expect_golden("bad_input", r.transcript);
  EXPECT_THAT(r.transcript, HasSubstr("Fourier Program failed: exit status 1 (Cell Parameters in Input File)"));
  EXPECT_THAT(r.transcript, HasSubstr("editor_show_file 1 \"bad.fout\""));
  EXPECT_THAT(r.transcript, Not(HasSubstr("stand-in: load the map")));
  // The input asks for a map with "file bin", yet the failed run must not leave one behind.
  EXPECT_FALSE(fs::exists(f / "bad.bin"));
}

TEST(GmapsynRuns, AFailedRunCanBeRepeated) {
  const fs::path f = case_folder("rerun");
  put_file(f / "bad.inp", "cell 5.431 5.431 5.431 90 90\nfile fou si.fou\nfile bin\nend\n");
  // Each "box 2" answers the failure message of the run before it, so the second 40005 is given
  // with no box left open.
  const program_run r = run_gmapsyn(f, "command 40026\nfile \"bad.inp\"\ncommand 40005\nbox 2\ncommand 40005\nbox 2\n"
                                       "command 40024\n",
                                    {}, bin_with("bin_real", FOURIER_BINARY));
  EXPECT_EQ(r.status, 0) << r.transcript;
  std::size_t runs = 0;
  // Counts the starts of the program in the transcript. Moving on by one character after each hit
  // keeps the search from finding the same place again.
  for (std::size_t at = 0; (at = r.transcript.find("start_program \"fourier\" \"bad.inp\"", at)) != std::string::npos; ++at)
    ++runs;
  EXPECT_EQ(runs, 2u) << r.transcript;
}

// ----------------------------------------------------------------- maps

const fs::path map_examples = fs::path(TESS_DATA_DIR).parent_path().parent_path() / "examples" / "gmapsyn";

// A case folder with silicon's map made by the project's fourier and the
// bundled ASCII map and molecule of silicon.
fs::path map_case(const std::string& name) {
  const fs::path f = case_folder(name);
  for (const char* file : {"si_ascii.asc", "si.enl"}) fs::copy_file(map_examples / file, f / file);
  fs::current_path(f);
  // The map is computed anew for each case, so the tests read what the project's fourier writes
  // now and not a stored copy.
  const int status = test_fixture::run_process(FOURIER_BINARY, {"si.inp"});
  fs::current_path(work);
  // EXPECT is used because an ASSERT cannot be placed in a function that returns a value. A
  // failure is recorded, but the calling test goes on.
  EXPECT_EQ(status, 0);
  return f;
}

// Counts occurrences that do not overlap. The sought text must not be empty, since the position
// would then never advance.
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// The densities of an ASCII map: its last Nx Ny lines of Nz values.
std::vector<std::string> ascii_density_records(const fs::path& asc, std::size_t nx, std::size_t ny) {
  std::vector<std::string> lines;
  std::ifstream in(asc);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::vector<std::string> out;
  // Counting back from the end avoids having to know the length of the header. The file must have
  // at least nx * ny lines, or the unsigned difference wraps round, and no blank lines may follow
  // the data.
  for (std::size_t k = lines.size() - nx * ny; k < lines.size(); ++k) {
    std::istringstream values(lines[k]);
    std::string r;
    // Appends the four bytes of each float, giving the same layout as a record of the binary map:
    // 16 values make 64 bytes.
    for (float v; values >> v;) r.append(reinterpret_cast<const char*>(&v), 4);
    out.push_back(r);
  }
  return out;
}

TEST(GmapsynRuns, MapsOnTheCommandLineAreLoadedAndHandedToPlotMode) {
  const fs::path f = map_case("golden_start_maps");
  const program_run bin = run_gmapsyn(f, "command 40033\ncommand 40024\n", {"si.bin"}, bin_with("bin_real", FOURIER_BINARY));
  EXPECT_EQ(bin.status, 0) << bin.transcript;
  expect_golden("start_bin", bin.transcript);
  // A binary map needs no calculation, so fourier must not be started.
  EXPECT_THAT(bin.transcript, Not(HasSubstr("start_program")));
  // The toolbar 30102 serves as the mark of entering plot mode; one line means that the map was
  // handed over once.
  EXPECT_EQ(count_of(bin.transcript, "add_toolbar 30102"), 1u);

  // Kept to show that reading the ASCII map does not change it, although a binary map is written
  // beside it.
  const std::string asc = file_text(f / "si_ascii.asc");
  const program_run a = run_gmapsyn(f, "command 40033\ncommand 40024\n", {"si_ascii.asc"}, bin_with("bin_real", FOURIER_BINARY));
  EXPECT_EQ(a.status, 0) << a.transcript;
  expect_golden("start_asc", a.transcript);
  EXPECT_EQ(count_of(a.transcript, "add_toolbar 30102"), 1u);
  EXPECT_EQ(file_text(f / "si_ascii.asc"), asc);
  // si_ascii.bin holds the values of si_ascii.asc.
  const auto records = density_records(f / "si_ascii.bin");
  // 16 x 16 columns. The size is checked first, so an unreadable map, which gives no records,
  // fails here.
  ASSERT_EQ(records.size(), 256u);
  // Equality is bit for bit: the numbers parsed from the text must be the very floats stored in
  // the map.
  EXPECT_TRUE(records == ascii_density_records(f / "si_ascii.asc", 16, 16));
}

TEST(GmapsynRuns, MapsOpenedFromTheFileMenuAreLoadedAndHandedToPlotMode) {
  const fs::path f = map_case("golden_open_maps");
  const program_run r = run_gmapsyn(f, "command 40026\nfile \"si.bin\"\ncommand 40033\ncommand 40026\nfile \"si_ascii.asc\"\ncommand 40033\ncommand 40024\n",
                                    {}, bin_with("bin_real", FOURIER_BINARY));
  EXPECT_EQ(r.status, 0) << r.transcript;
  expect_golden("open_maps", r.transcript);
  // Both maps are opened in one run, so loading and entering plot mode must each happen twice, the
  // second time after a map is already shown.
  EXPECT_EQ(count_of(r.transcript, "load_dialog 112 \"Loading...\""), 2u);
  EXPECT_EQ(count_of(r.transcript, "add_toolbar 30102"), 2u);
  // map_case does not supply this file, so the program made it from the ASCII map.
  EXPECT_TRUE(fs::exists(f / "si_ascii.bin"));
}

TEST(GmapsynRuns, ACutMapOrAnAsciiMapShortOfAValueIsRefusedWithOneMessage) {
  const fs::path f = map_case("bad_maps");
  // si.bin cut inside its density, and the ASCII map without its last value.
  const std::string whole = file_text(f / "si.bin");
  // Half the bytes keep the start of the file but end inside the density.
  put_file(f / "cut.bin", whole.substr(0, whole.size() / 2));
  std::string asc = file_text(f / "si_ascii.asc");
  // Erasing from the last space drops the final value together with the newline, which is put back
  // in the next line. The 16 x 16 x 16 grid then lacks value 4096, the number in the expected
  // message.
  asc.erase(asc.find_last_of(' '));
  put_file(f / "short.asc", asc + "\n");
  // Stands where the converted map would go, so the test can see that a failed conversion leaves
  // an existing file alone.
  put_file(f / "short.bin", "an older map");
  struct row {
    const char* file;
    const char* message;
  } rows[] = {{"cut.bin", "Error reading the binary file...(Grid size of FFT...)"},
              {"short.asc", "Error reading the Ascii File...(Density value 4096 of 4096: missing)"}};
  for (const auto& c : rows) {
    SCOPED_TRACE(c.file);
    // Taken anew for each row, so that files left by the previous row's run are part of the
    // starting state.
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(f))
      if (e.is_regular_file()) before[e.path().filename().string()] = file_text(e.path());
    const program_run r = run_gmapsyn(f, "box 1\ncommand 40024\n", {c.file}, bin_with("bin_real", FOURIER_BINARY));
    EXPECT_EQ(r.status, 0) << r.transcript;
    // Exactly one box: a refused map must not set off further messages, and the script answers
    // just one.
    EXPECT_EQ(count_of(r.transcript, "message_box"), 1u) << r.transcript;
    EXPECT_THAT(r.transcript, HasSubstr(c.message));
    EXPECT_THAT(r.transcript, Not(HasSubstr("add_toolbar 30102")));
    // Only maps are compared, because run.script, run.txt and the output files are rewritten by
    // each run.
    for (const auto& [name, text] : before)
      if (name.find(".bin") != std::string::npos || name.find(".asc") != std::string::npos) {
        EXPECT_EQ(file_text(f / name), text) << name;
      }
    // No partly written map may remain after the refusal.
    EXPECT_FALSE(fs::exists(f / "short.bin.part"));
  }
}

}  // namespace

namespace {

// The draw lines of a transcript kept only for the picture that follows the line start:
// the others are counted, so that the golden holds one whole display list.
std::string one_picture(const std::string& transcript, const std::string& start) {
  // Copies the transcript line by line. Lines that are not draw lines are kept, while draw lines
  // are kept only between the start line and the next put_bitmap. The flag taken stops a later
  // start line from opening a second picture.
  std::istringstream in(transcript);
  std::string out, line;
  bool in_picture = false, taken = false;
  int dropped = 0;
  while (std::getline(in, line)) {
    const bool draw = line.rfind("draw ", 0) == 0;
    // The count is written when the next other line arrives, so it stands where the lines were:
    // three draw lines before a put_bitmap become "(3 draw lines)" above it.
    if (!draw && dropped) out += "(" + std::to_string(dropped) + " draw lines)\n", dropped = 0;
    if (!taken && line.rfind(start, 0) == 0) in_picture = true;
    // Tested before the draw check; the put_bitmap line itself is still copied, as it is not a
    // draw line.
    if (in_picture && line.rfind("put_bitmap", 0) == 0) in_picture = false, taken = true;
    if (draw && !in_picture) {
      ++dropped;
      continue;
    }
    out += line + "\n";
  }
  return out;
}

TEST(GmapsynRuns, TheIsosurfaceOfSiliconTurnsZoomsAndGoesToItsFiles) {
  const fs::path f = case_folder("golden_iso_si");
  const fs::path gm = fs::path(TESS_DATA_DIR).parent_path().parent_path() / "examples" / "gmapsyn";
  fs::copy_file(gm / "si.enl", f / "si.enl");
  fs::current_path(f);
  // Here the input is named without its extension, unlike in the other runs. An assertion that
  // fails on this line ends the test before the folder is changed back.
  ASSERT_EQ(test_fixture::run_process(FOURIER_BINARY, {"si"}), 0);
  fs::current_path(work);
  // Kept to show that turning, zooming and saving pictures leave the map file as it was.
  const std::string map = file_text(f / "si.bin");
  const program_run r = run_gmapsyn(
      f,
      "command 40076\n"
      "mouse down 1 400 300\nmouse move 1 480 300\nmouse move 1 480 260\nmouse up 1 480 260\n"  // turns
      "mouse down 2 400 300\nmouse move 2 420 280\nmouse up 2 420 280\n"  // turns in the screen, zooms
      "command 40047\ntext 1256 \"1.0\"\npress 1\n"                       // a level of one sigma
      "command 40035\ntext 1261 \"0.125\"\ntext 1262 \"0.125\"\ntext 1263 \"0.125\"\npress 1\n"
      "command 40044\n"
      "command 40042\nfile \"si\"\ncommand 40041\nfile \"si.wmf\"\n"
      "command 40042\nfile \"nowhere/si\"\nbox 1\n"  // a folder that is not there
      "command 40072\ncommand 40043\nfile \"si_z0\"\n"
      "command 40033\ncommand 40024\n",
      {"si.bin"}, bin_with("bin_real", FOURIER_BINARY));
  EXPECT_EQ(r.status, 0) << r.transcript;
  // The one display list kept whole is the first after command 40076, before the mouse turns;
  // later pictures appear in the golden as counts.
  expect_golden("iso_si", one_picture(r.transcript, "message 2 window 0 40076"));
  EXPECT_EQ(file_text(f / "si.bin"), map);
  // Saving into a folder that does not exist must end in the message checked next, not in creating
  // the folder.
  EXPECT_FALSE(fs::exists(f / "nowhere"));
  EXPECT_THAT(r.transcript, HasSubstr("message_box \"Error Message\" \"The file <run>/nowhere/si.ps cannot be written\""));
  // the section file: two header lines and the 33 x 33 nodes of the 32 x 32 layer
  std::ifstream section(f / "si_z0.asc");
  int lines = 0;
  for (std::string l; std::getline(section, l);) ++lines;
  // A layer of 32 intervals has 33 nodes along each side, both edges included, so the file has 2 +
  // 1089 = 1091 lines.
  EXPECT_EQ(lines, 2 + 33 * 33);
  // Searching backwards from position 0 can match only at the start, so this tests the header as a
  // prefix.
  EXPECT_EQ(file_text(f / "si.ps").rfind("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 794 596\n", 0), 0u);
#ifdef GHOSTSCRIPT
  // Built only where the tool is defined: an independent reader must accept the PostScript file
  // and complain of nothing on its error output.
  const int gs = test_fixture::run_process(GHOSTSCRIPT,
                                           {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dEPSCrop", "-sDEVICE=png16m",
                                            "-r72", "-sOutputFile=" + (f / "si_ps.png").string(), (f / "si.ps").string()},
                                           "", (f / "gs.out").string(), (f / "gs.err").string());
  EXPECT_EQ(gs, 0);
  EXPECT_EQ(file_text(f / "gs.err"), "");
#endif
#ifdef WMF2SVG
  const int wmf = test_fixture::run_process(WMF2SVG, {"-o", (f / "si.svg").string(), (f / "si.wmf").string()}, "",
                                            (f / "wmf.out").string(), (f / "wmf.err").string());
  EXPECT_EQ(wmf, 0);
  // Converting without an error would also suit an empty picture, so the number of polygons shows
  // that the surface was really drawn.
  EXPECT_GT(count_of(file_text(f / "si.svg"), "<polygon"), 500u);
#endif
}

}  // namespace
