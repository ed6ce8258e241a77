// Bond-valence sums: report, summary file, parameter lines, cost functions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TSLB_conf_calc.h"
#include "fortio.h"
#include "test_conf_calc_fixture.h"

namespace cc = configuration_calculations;
using conf_calc_test::file_lines;

namespace {

// A coordination table held in the test: per atom, (atom, distance, sigma).
struct nb {
  // 1-based position of the neighbour in the atom list: {2, 2.0f, 0.001f} in the first row is a
  // contact of atom 1 with atom 2.
  int atom;
  float d, sd;
};
// Feeds hand-written contacts to the bond-valence routines through the coordination_view
// interface. Atoms and neighbours count from 1 there while rows is 0-based, so the accessors
// subtract 1. Indexes are not checked: i must lie in 1..num_atoms() and j in 1..coord_num(i).
class table_view : public cc::coordination_view {
 public:
  std::vector<std::vector<nb>> rows;
  // The count comes from rows, so an atom without neighbours still needs an empty row to keep row
  // i in step with atom i.
  int num_atoms() const override { return static_cast<int>(rows.size()); }
  // A fixed bound, not the length of the longest row; a row with more than 60 entries would
  // contradict it.
  int max_coord() const override { return 60; }
  int coord_num(int i) const override { return static_cast<int>(rows[i - 1].size()); }
  int n_cooatm(int i, int j) const override { return rows[i - 1][j - 1].atom; }
  float dist(int i, int j) const override { return rows[i - 1][j - 1].d; }
  float s_dist(int i, int j) const override { return rows[i - 1][j - 1].sd; }
};

struct atom_in {
  // Both pointers are borrowed: the strings behind them must live until prepare() has turned them
  // into fixed-length text.
  const char* label;
  const char* symbol;
  float charge;
  float occ = 1.0f;
  int mult = 1;
};

// Besides returning the atom list, this fills the species and parameter tables shared by the whole
// library. They describe the configuration prepared last, so the order of two calls in one test
// matters.
cc::atoms_conf_list_type prepare(const std::vector<atom_in>& atoms, float tol = 20.0f) {
  // The error flag is global; without this reset a failure provoked by an earlier test would trip
  // the checks below.
  cc::init_err_conf();
  cc::atoms_conf_list_type a;
  cc::allocate_atoms_conf_list(static_cast<int>(atoms.size()), a);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    auto& at = a.Atom(static_cast<int>(i + 1));
    // Labels are held at a width of 10, which is why the warnings expected below have a run of
    // blanks after "Fe1".
    at.lab = fortio::fixlen(atoms[i].label, 10);
    at.chem_symb = fortio::fixlen(atoms[i].symbol, 2);
    at.charge = atoms[i].charge;
    at.occ = atoms[i].occ;
    at.mult = atoms[i].mult;
  }
  // The species must be known before set_table_d0_b, because the parameter tables are indexed by
  // species number and not by atom number.
  cc::species_on_list(a, std::nullopt, tol);
  // EXPECT and not ASSERT: the fatal form returns without a value and cannot be used in a function
  // that returns one. A failure is recorded and the test goes on.
  EXPECT_FALSE(cc::err_conf) << cc::err_conf_mess;
  cc::set_table_d0_b(a);
  EXPECT_FALSE(cc::err_conf) << cc::err_conf_mess;
  return a;
}

// The report of calc_bvs for the file code (each test its own: the tests of
// this file may run at the same time in the same folder).
std::vector<std::string> run_report(const std::string& code, const table_view& t,
                                    const cc::atoms_conf_list_type& a,
                                    std::optional<int> n_lines = std::nullopt,
                                    std::optional<std::span<const std::string>> lines = std::nullopt) {
  // Opening with replace drops the report of an earlier run, so the lines read back come from this
  // call alone.
  fortio::open(21, code + ".out", fortio::file_status::replace);
  // code also names the summary file: "job" gives job_sum.bvs next to job.out.
  cc::calc_bvs_with(t, a, 21, n_lines, lines, code);
  // The unit has to be closed before the file is read back, so that the whole report is on disk
  // and unit 21 is free for the next run.
  fortio::close(21);
  return file_lines(code + ".out");
}

// Fe3+ with four oxygens at 2.0 A, O with one Fe at 2.0 A, one O at 2.5 A
// (same sign) and one Fe at 3.5 A (beyond the radii).
table_view feo_table() {
  table_view t;
  // The radii 0.640 and 1.400 add up to 2.04, so the bonds of 2.0 count while the Fe at 3.5 stays
  // out. The table need not be symmetric: O lists one Fe at 2.0 although Fe lists four O.
  t.rows = {{{2, 2.0f, 0.001f}, {2, 2.0f, 0.001f}, {2, 2.0f, 0.001f}, {2, 2.0f, 0.001f}},
            {{1, 2.0f, 0.001f}, {2, 2.5f, 0.0f}, {1, 3.5f, 0.0f}}};
  return t;
}

// Worked numbers: s = exp((1.759 - 2.0) / 0.37) = 0.521. Fe has four such bonds, 2.085, which
// misses its charge of 3 by 0.915 or 30.5 %. O has one, which misses 2 by 1.479. The predicted Fe
// distance is 1.759 - 0.37 ln(3/4) = 1.8654.
TEST(calc_bvs, report_and_summary_of_a_regular_polyhedron) {
  auto a = prepare({{"Fe1", "Fe", 3, 1.0f, 2}, {"O1", "O", -2, 1.0f, 4}});
  const auto rep = run_report("job", feo_table(), a);
  ASSERT_FALSE(cc::err_conf) << cc::err_conf_mess;
  const std::vector<std::string> head = {
      "",
      "  ------------------------------------------------",
      "  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}",
      "  ------------------------------------------------",
      "",
      " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}",
      "   (data read from internal table)",
      "",
      "   Type  1: FE+3 with type  2: O-2  d0=1.759    B0=0.370   => Reference: Brown and "
      "Altermatt, (1985), Acta Cryst. B41, 244-247 (empirical)",
      "   Cation (Eff. radius): FE+3(0.640)      Anion  (Eff. radius): O-2 (1.400)",
      "",
      "",
      "",
      "    ------------------------------------------------------------------",
      " => Bond-valence and coordination of atom: Fe1  occupancy: 1.000(  0)",
      "    ------------------------------------------------------------------",
      "",
      " (Fe1 )-(O1  ) :  2.0000(  10)   0.521(  1)",
      " (Fe1 )-(O1  ) :  2.0000(  10)   0.521(  1)",
      " (Fe1 )-(O1  ) :  2.0000(  10)   0.521(  1)",
      " (Fe1 )-(O1  ) :  2.0000(  10)   0.521(  1)",
      "",
      " Coordination number:     4      Eff.Coor. number:  4.00  for atom: Fe1 ",
      " Average distance  :  2.0000(   5)  Distortion:     0.000 xE-04",
      " Predicted distance:  1.8654        Single bond-valence S= 0.750",
      "                                      Valence:    3.000",
      "                                         Sums:    2.085(  3)",
      " Deviation from the Valence Sum Rule (r1,%dev):  -0.915  30.488",
      " {r1=Sumj(sij)-Vi, %dev=100abs(r1)/Vi} ",
      " Deviation from the Equal Valence Rule    (r2):   0.000",
      " {r2=<sij-<sij>>rms}",
      "",
      "",
      "    ------------------------------------------------------------------",
      " => Bond-valence and coordination of atom: O1   occupancy: 1.000(  0)",
      "    ------------------------------------------------------------------",
      "",
      " (O1  )-(Fe1 ) :  2.0000(  10)   0.521(  1)",
      "",
      " Coordination number:     1      Eff.Coor. number:  1.00  for atom: O1  ",
      " Average distance  :  2.0000(  10)  Distortion:     0.000 xE-04",
      " Predicted distance:  1.5025        Single bond-valence S= 2.000",
      "                                      Valence:   -2.000",
      "                                         Sums:    0.521(  1)",
      " Deviation from the Valence Sum Rule (r1,%dev):  -1.479  73.933",
      " {r1=Sumj(sij)-Vi, %dev=100abs(r1)/Vi} ",
      " Deviation from the Equal Valence Rule    (r2):   0.000",
      " {r2=<sij-<sij>>rms}",
      "",
      " => Lines concerning predicted average distances and single",
      "    bond-valence values, as well as the deviations from the",
      "    Equal Valence Rule,  apply only to those central atoms",
      "    having N coordination-atoms of the same chemical species. ",
      "    (The term 'single bond-valence' refers to the valence value",
      "    of a single bond for a regular polyhedron, so S=Valence/N)",
      "",
      "",
  };
  // A lower bound only: it keeps the indexes of the loop and those counted back from the end
  // inside the report.
  ASSERT_GE(rep.size(), head.size() + 4 + 1 + 4);
  for (std::size_t k = 0; k < head.size(); ++k) EXPECT_EQ(rep[k], head[k]) << "line " << k + 1;
  // GII = 100 sqrt((0.915^2 + 1.479^2) / 2); the weights are 2 and 4 of 6 atoms.
  const auto& x = rep;
  // The four index lines are found from the end, so the text between them and the compared head is
  // free to vary.
  const std::size_t n = x.size();
  EXPECT_EQ(x[n - 4],
            " =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) = "
            "122.94 /100");
  // (0.915*2 + 1.479*4) / 6 = 1.2907, printed times 100.
  EXPECT_EQ(x[n - 3],
            " =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell = "
            "129.07 /100");
  // Each deviation is first divided by the charge: (0.915*2/3 + 1.479*4/2) / 6 = 0.5945.
  EXPECT_EQ(x[n - 2],
            " =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell =  "
            "59.45 %");
  // The root of the weighted mean square: sqrt((0.915^2*2 + 1.479^2*4) / 6) = 1.3178.
  EXPECT_EQ(x[n - 1],
            " =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}= "
            "131.78 /100");
  const auto sum = file_lines("job_sum.bvs");
  // Three heading lines, one line for each of the two atoms and the four index lines.
  ASSERT_EQ(sum.size(), 9u);
  EXPECT_EQ(sum[1], "  Title: Summary of Bond-Valence calculations for file: job.tsf");
  EXPECT_EQ(sum[2], "   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)");
  EXPECT_EQ(sum[3], "    Fe1       4.00  2.0000(   5)         0.000       3.000       2.085(  3)");
  EXPECT_EQ(sum[4], "    O1        1.00  2.0000(  10)         0.000      -2.000       0.521(  1)");
  for (int k = 0; k < 4; ++k) EXPECT_EQ(sum[5 + k], x[n - 4 + k]);
}

TEST(calc_bvs, summary_without_report_unit_and_replaced_by_the_next_call) {
  auto a = prepare({{"Fe1", "Fe", 3}, {"O1", "O", -2}});
  cc::calc_bvs_with(feo_table(), a);
  ASSERT_FALSE(cc::err_conf);
  auto sum = file_lines("summary.bvs");
  // Two lines fewer than with a report: without a unit the summary has no atom lines, so the
  // indexes follow the heading directly.
  ASSERT_EQ(sum.size(), 7u);
  EXPECT_EQ(sum[1], "  Title: Summary of Bond-Valence calculations ");
  EXPECT_EQ(sum[3].substr(0, 35), " =>  Old Global Instability Index (");
  table_view lone;
  // Two empty rows, one per atom, so the table still matches the list a.
  lone.rows = {{}, {}};
  cc::calc_bvs_with(lone, a);
  sum = file_lines("summary.bvs");
  // Still 7 lines: the second call has replaced summary.bvs and not appended to it.
  ASSERT_EQ(sum.size(), 7u);
  // Position 80 is the blank after the equals sign, so the comparison covers just the value and
  // its unit.
  EXPECT_EQ(sum[3].substr(80), "   0.00 /100");  // nothing coordinated: no deviations summed
}

TEST(calc_bvs, non_coordinated_and_left_out_atoms) {
  auto a = prepare({{"Fe1", "Fe", 3}, {"O1", "O", -2}, {"O2", "O", -2, 0.0f}});
  table_view t;
  // O2 has no occupancy; Fe1 and O1 see only O2, so they have no partner of
  // any weight.
  t.rows = {{{3, 2.0f, 0.0f}}, {}, {{1, 2.0f, 0.0f}}};
  const auto rep = run_report("lone", t, a);
  ASSERT_FALSE(cc::err_conf);
  // The lines are joined with newlines so that a warning spread over two lines can be searched for
  // as one string.
  std::string all;
  for (const auto& l : rep) all += l + "\n";
  EXPECT_NE(all.find(" => Warning!! atom: Fe1        is non-coordinated\n"
                     "     Increase the tolerance factor for ionic radii\n"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find(" => Warning!! atom: O1         is non-coordinated"), std::string::npos);
  EXPECT_NE(all.find(" => Warning!! atom: O2         has zero occupancy and is left out"),
            std::string::npos);
  // Valences are scaled by a ratio of occupancies with that of the central atom below the line; an
  // atom of occupancy 0 must be left out before this division.
  EXPECT_EQ(all.find("nan"), std::string::npos);
  // Heading and indexes alone: none of the three atoms earns a line of its own, although a report
  // was asked for.
  EXPECT_EQ(file_lines("lone_sum.bvs").size(), 7u);
  // A species index left over from elsewhere: the atom takes no part.
  a.Atom(2).ind[0] = 9;
  t.rows = {{{2, 2.0f, 0.0f}}, {{1, 2.0f, 0.0f}}, {}};
  const auto rep2 = run_report("lone", t, a);
  all.clear();
  for (const auto& l : rep2) all += l + "\n";
  EXPECT_NE(all.find(" => Warning!! atom: O1         has no species of the configuration and is "
                     "left out"),
            std::string::npos);
  EXPECT_NE(all.find(" => Warning!! atom: Fe1        is non-coordinated"), std::string::npos);
}

TEST(calc_bvs, parameter_lines) {
  auto a = prepare({{"Fe1", "Fe", 3}, {"O1", "O", -2}, {"Cl1", "Cl", -1}});
  table_view t = feo_table();
  t.rows.emplace_back();  // Cl1: no neighbours
  {
    // The lines cover a blank one, lower case, the anion written first and a missing B0. The count
    // passed is 3 with the blank one included, so the fourth line must leave d0 at 1.70.
    const std::vector<std::string> lines = {"  ", "fe+3 o-2 1.70 0.40", "CL-1 FE+3 2.10",
                                            "FE+3 O-2 9.9 9.9"};
    const auto rep = run_report("plines", t, a, 3, std::span<const std::string>(lines));
    ASSERT_FALSE(cc::err_conf) << cc::err_conf_mess;
    EXPECT_EQ(rep[6], "   (read from external conditions)");
    EXPECT_EQ(rep[8], "   (no B0 given for FE+3-CL-1: the conventional B0 = 0.37 is used)");
    // Species numbers do not follow the atom order: CL-1 is type 2 and O-2 type 3, although O1
    // stands before Cl1.
    EXPECT_EQ(rep[9].substr(0, 61), "   Type  1: FE+3 with type  2: CL-1 d0=2.100    B0=0.370   =>");
    EXPECT_EQ(rep[9].substr(61), " Reference: Unknown");
    EXPECT_EQ(rep[12].substr(0, 50), "   Type  1: FE+3 with type  3: O-2  d0=1.700    B0");
    EXPECT_EQ(cc::Table_d0(1, 3), 1.70f);
    // Read with the indexes swapped on purpose: the entry of a pair must be filled in both
    // directions.
    EXPECT_EQ(cc::Table_b(3, 1), 0.40f);
    // Reference 0 is the "Unknown" text; it replaces the source that the internal table gives for
    // this pair.
    EXPECT_EQ(cc::Table_ref(1, 3), 0);
    EXPECT_EQ(cc::Table_b(1, 2), 0.37f);
  }
  struct c {
    std::string line;
    const char* message;
  };
  const std::vector<c> cases = {
      {"FE+3 O-2", "Cation-Anion d0 and B0 parameters must be provided"},
      {"FE+2 O-2 1.7", "The given Cation or Anion cannot be found in the atom list"},
      {"O-2 CL-1 1.7", "A given cation is not found in the atom list"},
      {"FE+3 O-2 1,7x 0.37", "The d0 and B0 parameters must be numbers: FE+3 O-2 1,7x 0.37"},
      {"FE+3 O-2 1.7 abc", "The d0 and B0 parameters must be numbers: FE+3 O-2 1.7 abc"},
  };
  for (const auto& k : cases) {
    // Removes the summary left by the successful run above, so that its absence afterwards shows
    // that the refused call wrote none. A missing file is no problem here.
    std::remove("plines_sum.bvs");
    const std::vector<std::string> lines = {k.line};
    run_report("plines", t, a, 1, std::span<const std::string>(lines));
    EXPECT_TRUE(cc::err_conf) << k.line;
    // The flag may still be set from the case before, but the five messages differ, so the text
    // ties the error to this line. Messages are held at a width of 150.
    EXPECT_EQ(cc::err_conf_mess, fortio::fixlen(k.message, 150));
    EXPECT_FALSE(fortio::file_exists("plines_sum.bvs")) << k.line;
  }
}

TEST(calc_bvs, tables_of_another_configuration_are_refused) {
  auto a = prepare({{"Fe1", "Fe", 3}, {"O1", "O", -2}});
  // Must come after a: this call leaves tables for three species, which do not fit the two of a.
  auto b = prepare({{"Fe1", "Fe", 3}, {"O1", "O", -2}, {"Cl1", "Cl", -1}});
  cc::calc_bvs_with(feo_table(), a, std::nullopt, std::nullopt, std::nullopt, "other");  // tables of b
  EXPECT_TRUE(cc::err_conf);
  // Starts at a value the function cannot leave by accident: reading 0 afterwards proves that the
  // refused call set it.
  float g = -1.0f;
  cc::cost_bvs_with(feo_table(), a, g);
  EXPECT_EQ(g, 0.0f);
}

TEST(cost_bvs, agrees_with_calc_bvs_at_full_occupancy_and_differs_otherwise) {
  auto a = prepare({{"Fe1", "Fe", 3, 1.0f, 2}, {"O1", "O", -2, 1.0f, 4}});
  float g = 0.0f, gc = 0.0f;
  cc::cost_bvs_with(feo_table(), a, g);
  cc::cost_bvs_with(feo_table(), a, gc, true);
  // The default cost is GII(a) of the report above, and the flag selects GII(c).
  EXPECT_NEAR(g, 129.07f, 0.005f);
  EXPECT_NEAR(gc, 131.78f, 0.005f);
  float gr = 0.0f, rep = 0.0f;
  cc::cost_bvs_coulombrep_with(feo_table(), a, gr, rep);
  EXPECT_FLOAT_EQ(gr, g);
  // 4 / 2.5 = 1.6. The Fe-O pairs have opposite signs and add nothing to the repulsion.
  EXPECT_FLOAT_EQ(rep, (-2.0f) * (-2.0f) / 2.5f);  // the O-O contact only
  // A half-occupied oxygen: calc_bvs scales by o(k)/o(i), cost_bvs by o(k).
  auto b = prepare({{"Fe1", "Fe", 3, 1.0f, 2}, {"O1", "O", -2, 0.5f, 4}});
  float gb = 0.0f;
  cc::cost_bvs_with(feo_table(), b, gb);
  // For Fe both rules halve the bonds, 0.5/1 and 0.5. For O they part: calc_bvs would use 1/0.5 =
  // 2, cost_bvs 1.
  EXPECT_GT(std::fabs(gb - g), 1.0f);
}

// Sums of pymatgen's calculate_bv_sum through calc_bvs, with pymatgen's
// parameters given as parameter lines and its neighbours as the table.
TEST(calc_bvs, sums_agree_with_pymatgen_on_oxides) {
  const auto structures = conf_calc_test::load_pymatgen_bvs();
  // Guards against data that failed to load: with an empty list the loop would pass without
  // checking anything.
  ASSERT_EQ(structures.size(), 7u);
  for (const auto& pst : structures) {
    const auto& st = pst.sites;
    std::vector<atom_in> atoms;
    // The c_str() pointers refer to strings owned by structures, which outlives the call of
    // prepare().
    for (const auto& s : st) atoms.push_back({s.label.c_str(), s.element.c_str(),
                                              static_cast<float>(s.charge), 1.0f, s.mult});
    auto a = prepare(atoms, 100.0f);  // every listed neighbour within the radii
    table_view t;
    std::vector<std::string> lines;
    for (const auto& s : st) {
      std::vector<nb> row;
      for (const auto& b : s.bonds) {
        // Takes the last site with the neighbour's element, not the actual neighbour. That is
        // enough, since the sum depends on the species and distance and the occupancies are all 1.
        // A k left at 0 would mean that no site has the element.
        int k = 0;
        for (std::size_t j = 0; j < st.size(); ++j)
          if (st[j].element == b.element) k = static_cast<int>(j + 1);
        row.push_back({k, static_cast<float>(b.d), 0.0f});
      }
      t.rows.push_back(row);
      if (s.charge > 0) {
        // The position follows from the address, which works because s is a reference into the
        // vector; a copy would give a meaningless difference.
        const int i = static_cast<int>(&s - &st[0]) + 1;
        // The parameters of the first bond stand for the whole cation, so it needs at least one
        // bond, and its partner is taken to be O-2.
        lines.push_back(a.Species(a.Atom(i).ind[0]) + " O-2 " + std::to_string(s.bonds[0].r0) +
                        " " + std::to_string(s.bonds[0].b));
      }
    }
    run_report("pmg", t, a, static_cast<int>(lines.size()), std::span<const std::string>(lines));
    ASSERT_FALSE(cc::err_conf) << cc::err_conf_mess;
    const auto sum = file_lines("pmg_sum.bvs");
    ASSERT_EQ(sum.size(), 3 + st.size() + 4);
    for (std::size_t k = 0; k < st.size(); ++k) {
      // These 12 columns hold the sum without the sigma in brackets; in the Fe1 line shown above
      // they read "       2.085".
      const float v = std::stof(sum[3 + k].substr(58, 12));
      // The report gives sums without sign, hence fabs. It prints three decimals, so rounding
      // alone may cost 0.0005; the rest is float slack.
      EXPECT_NEAR(v, std::fabs(st[k].bvsum), 0.0006) << st[k].label;
    }
  }
}

}  // namespace
