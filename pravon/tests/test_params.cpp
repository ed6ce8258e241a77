// The run dimensions from pravon.dim, the sizing of the work arrays and its
// failure path, and the removal of a pattern or a phase.
#include <gtest/gtest.h>

#include "pravon_test_support.h"

namespace {

using namespace pravon_test;
namespace pp = pravon_params;
// Shorthand for the one global run state. The functions under test read and write this same
// object, so a test sets its inputs and checks the results through rs.
pp::refinement_state_type& rs = pp::refinement_state;

// Expected when the file cannot be opened and also when it opens but one of its four values is
// unusable. A missing file gives no warning.
const std::vector<std::string> dimension_warning = {
    "=>       WARNING: error opening file pravon.dim", " =>                  Standard dimensions are adopted"};

struct dim_case {
  const char* what;
  const char* file;  // nullptr: no pravon.dim
  // In the order MaxPOINT, MaxREFLT, MaxPARAM, MaxOVERL, which is also the order of the lines in
  // the file.
  std::array<int, 4> dims;
  bool warning;
};

class Dimensions : public scratch_test, public ::testing::WithParamInterface<dim_case> {};

TEST_P(Dimensions, FromTheFile) {
  const dim_case& c = GetParam();
  if (c.file) write_file("pravon.dim", c.file);
  fortio::capture_output out;
  pp::read_dimensions();
  EXPECT_EQ((std::array<int, 4>{rs.MaxPOINT, rs.MaxREFLT, rs.MaxPARAM, rs.MaxOVERL}), c.dims);
  // Without a warning the output must be empty, so any stray message fails the case as well.
  EXPECT_EQ(out.lines(), c.warning ? dimension_warning : std::vector<std::string>{});
}

// Values go by line position, not by the name before the equals sign. A line that yields no
// positive integer keeps its standard value and the other lines still count: "==7" on line three
// leaves MaxPARAM at 500 while line four sets MaxOVERL to 8. In the last case only the first digit
// of 123456 falls within column 80, so MaxPOINT becomes 1.
const dim_case dim_cases[] = {
    {"none", nullptr, {70000, 20000, 500, 2024}, false},
    {"all four", "MaxPOINT = 120000 ! points\nMaxREFLT=30000\n MaxPARAM =  800 ! parameters\nMaxOVERL= 3000 !\n",
     {120000, 30000, 800, 3000}, false},
    {"lines after the fourth ignored", "a=1\nb=2\nc=3\nd=4\ne=oops\n", {1, 2, 3, 4}, false},
    {"text before = not looked at", "anything at all = 5!x\n=6\n==7\n = 8\n", {5, 6, 500, 8}, true},
    {"three lines", "P=100\nR=200\nQ=300\n", {100, 200, 300, 2024}, true},
    {"no equals sign", "MaxPOINT 100\nMaxREFLT=200\nMaxPARAM=300\nMaxOVERL=400\n", {70000, 200, 300, 400}, true},
    {"not an integer", "P=abc\nR=2.5\nQ=-3\nO=0\n", {70000, 20000, 500, 2024}, true},
    {"only 80 columns read", "MaxPOINT" "                                                                      =123456\n"
                             "R=2\nQ=3\nO=4\n",
     {1, 2, 3, 4}, false},
};

INSTANTIATE_TEST_SUITE_P(Lines, Dimensions, ::testing::ValuesIn(dim_cases), case_name());

class DimensionsFile : public scratch_test {};

TEST_F(DimensionsFile, CurrentFolderBeforeThePravonFolder) {
  fs::create_directory("suite");
  write_file("suite/pravon.dim", "P=1000\nR=1\nQ=1\nO=1\n");
  // The final 1 replaces a PRAVON already set in the environment of the run. The path is relative
  // to the current folder.
  setenv("PRAVON", "suite", 1);
  pp::read_dimensions();
  EXPECT_EQ(rs.MaxPOINT, 1000);
  // PRAVON still names the other file, so both can be found now and 2000 shows which one wins.
  write_file("pravon.dim", "P=2000\nR=1\nQ=1\nO=1\n");
  pp::read_dimensions();
  EXPECT_EQ(rs.MaxPOINT, 2000);
}

TEST_F(DimensionsFile, UnreadableFileGivesTheStandardWithTheWarning) {
  // A folder of that name exists but cannot be read as a file, which separates this case from the
  // silent one of no file at all.
  fs::create_directory("pravon.dim");
  fortio::capture_output out;
  pp::read_dimensions();
  EXPECT_EQ(rs.MaxPOINT, 70000);
  EXPECT_EQ(out.lines(), dimension_warning);
}

class WorkArrays : public scratch_test {
 protected:
  // Only sets the numbers; allocate_arrays must follow to size anything. The four sizes differ, so
  // an array built with the wrong one shows in its extents.
  void small_dimensions(int npatt) {
    rs.MaxPOINT = 100;
    rs.MaxREFLT = 50;
    rs.MaxPARAM = 10;
    rs.MaxOVERL = 20;
    rs.NPATT = npatt;
  }
};

TEST_F(WorkArrays, ExtentsAndMemory) {
  small_dimensions(1);
  pp::allocate_arrays();
  EXPECT_EQ(rs.arrays_allocated, 1);
  EXPECT_EQ(pp::Y.cols(), 2);  // one pattern, still two columns
  EXPECT_EQ(pp::VAR.cols(), 1);
  EXPECT_EQ(pp::TXV.rows(), 101);  // room for the extrapolated X
  // Fatal on a mismatch, because the next lines index the first and last elements.
  ASSERT_EQ(pp::VALX.size(), 11u);  // 0..MaxPARAM
  pp::VALX[0] = 1.0f;
  pp::SVALX[10] = 2.0f;
  EXPECT_EQ(pp::RJAC.rows(), 10);
  EXPECT_EQ(pp::DERSTO.rows(), 20);
  EXPECT_EQ(pp::DERSTO.cols(), 10);
  EXPECT_EQ(pp::SOLUC.cols(), 10);
  EXPECT_EQ(pp::NAMPAR(1), std::string(20, ' '));
  // refs counts the six reals of a reflection from 1 and REFS from 0, so field 6 written here is
  // element 5 read below, in the same storage.
  pp::refs(50, 6, 1) = 3.0f;
  EXPECT_EQ(pp::REFS(50, 1)[5], 3.0f);
  // 46 arrays: 4-byte elements, 20-character names, six reals of REFS, and
  // the 8-byte reflection ranges of KR.
  EXPECT_EQ(rs.memory_total, pp::fixed_part_bytes + 10732 + 100 * 4);
}

TEST_F(WorkArrays, SimulatedAnnealingYHasTwoColumns) {
  small_dimensions(3);
  pp::allocate_arrays();
  const long long before = rs.memory_total;
  pp::reallocate_y();
  EXPECT_EQ(pp::Y.rows(), 100);
  EXPECT_EQ(pp::Y.cols(), 2);
  // With 4-byte elements the three old columns give back 1200 bytes and the two new ones take 800.
  // The total must fall by 400, not grow by 800.
  EXPECT_EQ(rs.memory_total, before - 100 * 3 * 4 + 100 * 2 * 4);
}

TEST_F(WorkArrays, LaterJobWithMorePatternsGetsItsExtent) {
  small_dimensions(1);
  pp::allocate_arrays();
  // Leaves Y with two columns, so the later fit has to widen an array that was already resized
  // once.
  pp::reallocate_y();
  rs.NPATT = 3;
  rs.MaxPOINT = 5000;  // a later pravon.dim has no effect
  pp::fit_pattern_extent();
  EXPECT_EQ(pp::TXV.cols(), 3);
  EXPECT_EQ(pp::TXV.rows(), 101);
  EXPECT_EQ(pp::Y.cols(), 3);
  EXPECT_EQ(pp::REFS.cols(), 3);
  EXPECT_EQ(pp::spec_ref.cols(), 3);
  EXPECT_EQ(pp::IWW.rows(), 100);
  EXPECT_NO_THROW(pp::Y(100, 3) = 1.0f);
  rs.NPATT = 2;  // a smaller job keeps the larger extent
  pp::fit_pattern_extent();
  EXPECT_EQ(pp::TXV.cols(), 3);
}

TEST_F(WorkArrays, AllocationFailureReportsAndStops) {
  const std::pair<const char*, const char*> cases[] = {{"TANN", "TANN"}, {"SPEC_REF", "SPEC_REF"}, {"IWW", "IWW"}};
  for (const auto& [refused, named] : cases) {
    // The round before ended in a stop partway through the allocation, so each name starts from a
    // fresh state.
    reset_program_state();
    small_dimensions(1);
    // The hook makes the named allocation fail without using up memory. It owns a copy of the
    // name.
    pp::allocation_refused = [r = std::string(refused)](std::string_view name) { return name == r; };
    fortio::capture_output out;
    EXPECT_THROW(pp::allocate_arrays(), pravon_inout::program_stop);
    const std::vector<std::string> lines = out.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(" => Error allocating ") + named);
    // memory_total is read after the throw, so the clean-up must leave it at the value that was
    // printed.
    EXPECT_EQ(lines[1], " =>    Already allocated memory: " + fortio::edit("I10", rs.memory_total) + " bytes");
    EXPECT_EQ(lines[2], " =>    Deallocation of memory and stop proceeds");
    EXPECT_EQ(rs.arrays_allocated, 0);
    EXPECT_FALSE(pp::NAMPAR.allocated());
    EXPECT_FALSE(pp::TXV.allocated());
  }
}

TEST_F(WorkArrays, FailedSimulatedAnnealingReallocation) {
  small_dimensions(1);
  pp::allocate_arrays();
  // Set after allocate_arrays, and for the name that reallocate_y reports, so only the second
  // sizing of Y fails.
  pp::allocation_refused = [](std::string_view name) { return name == "Y_SimAnneal"; };
  fortio::capture_output out;
  EXPECT_THROW(pp::reallocate_y(), pravon_inout::program_stop);
  EXPECT_EQ(out.lines().at(0), " => Error allocating Y_SimAnneal");
}

TEST_F(WorkArrays, DeletePatternMovesLaterPatternsDown) {
  small_dimensions(3);
  pp::allocate_arrays();
  // Every stored value tells its pattern number, so after the move each entry shows where it came
  // from.
  for (int p = 1; p <= 3; ++p) {
    rs.pattern[p].Thmin = static_cast<float>(p);
    rs.pattern[p].pattern_params[9].value = 10.0f * p;
    rs.phase_pattern[2][p].prof_param[1].value = 100.0f * p;
    pravon_inout::pattern_data_file[p] = "data" + std::to_string(p);
    pravon_inout::pattern_data_ext[p] = p == 3 ? ".xy" : ".dat";
    pp::calc_mode_table[p] = p;
    pp::Y(100, p) = static_cast<float>(p);
    pp::TXV(101, p) = static_cast<float>(p);
    pp::refs(7, 2, p) = static_cast<float>(p);
    pp::IREFS(50, p) = p;
    pp::spec_ref(1, p) = p;
  }
  // Slot 3 is copied onto slot 2. Slot 1 stays, slot 3 is not cleared, and NPATT is not lowered.
  pp::delete_pattern(2);
  EXPECT_EQ(rs.NPATT, 3);
  EXPECT_EQ(rs.pattern[2].Thmin, 3.0f);
  EXPECT_EQ(rs.pattern[2].pattern_params[9].value, 30.0f);
  EXPECT_EQ(rs.phase_pattern[2][2].prof_param[1].value, 300.0f);
  EXPECT_EQ(pravon_inout::pattern_data_file[2], "data3");
  EXPECT_EQ(pravon_inout::pattern_data_ext[2], ".xy");
  EXPECT_EQ(pp::calc_mode_table[2], 3);
  EXPECT_EQ(pp::Y(100, 2), 3.0f);
  EXPECT_EQ(pp::TXV(101, 2), 3.0f);
  EXPECT_EQ(pp::refs(7, 2, 2), 3.0f);
  EXPECT_EQ(pp::IREFS(50, 2), 3);
  EXPECT_EQ(pp::spec_ref(1, 2), 2);  // not moved
  // The last pattern keeps its entries.
  EXPECT_EQ(rs.pattern[3].Thmin, 3.0f);
  EXPECT_EQ(pravon_inout::pattern_data_file[3], "data3");
  EXPECT_EQ(rs.pattern[1].Thmin, 1.0f);
}

TEST_F(WorkArrays, DeletePhase) {
  rs.Nph = 2;
  rs.phase[1].Nat = 5;
  rs.phase[2].Nat = 7;
  rs.phase_pattern[2][4].Jtyp = 9;
  pp::delete_phase(2);  // the last phase: nothing moves
  EXPECT_EQ(rs.phase[1].Nat, 5);
  // Phase 2 is copied over phase 1 with its per-pattern data, while its own slot and Nph stay as
  // they were.
  pp::delete_phase(1);
  EXPECT_EQ(rs.phase[1].Nat, 7);
  EXPECT_EQ(rs.phase_pattern[1][4].Jtyp, 9);
  EXPECT_EQ(rs.phase[2].Nat, 7);
  EXPECT_EQ(rs.Nph, 2);
  pp::delete_phase(0);  // out of range: nothing
  pp::delete_phase(3);
  EXPECT_EQ(rs.phase[1].Nat, 7);
}

}  // namespace
