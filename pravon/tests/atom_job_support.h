// A structural powder job as a run meets it: a control file and a data file
// written into the current folder, read and set up by the program itself,
// then the observed counts replaced by the program's own pattern at the
// generating values and the refined atoms moved off them. One P -1 phase of
// n atoms (O, Si and Fe in general positions, quasi-random), Cu K-alpha1
// X-rays, the TCH profile; x, y, z and B of the first atoms refined with the
// scale, the zero point, U, V, W and Y (codes numbered by the program, Aut 1).
// Shared by the cycle benchmark and the cycle's allocation test.
#pragma once

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "fcal1.h"
#include "fortio.h"
#include "fwrite_out.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "spread_positions.h"
#include "pn_pcr.h"
#include "TSLB_string_util.h"

namespace atom_job {

namespace pp = pravon_params;

struct job_size {
  int atoms = 50;          // atoms of the phase
  int refined_atoms = 36;  // atoms with x, y, z and B refined
  float thmin = 5.0f, step = 0.0075f, thmax = 80.0f;
  int cycles = 1;          // NCY
  int max_reflections = 4000, max_overlap = 1024;
  int phases = 1;  // 2: a second P -1 phase of two fixed atoms follows
};

// The six refined parameters beside the atoms.
inline constexpr int profile_refined = 6;

inline std::string f(const char* fmt, float v) { return fortio::write_str(fmt, v); }

// The control file name.pcr of the lines of text and a flat data file
// name.dat of the points of s.
inline void write_job_files(const std::string& name, const std::string& text, const job_size& s) {
  fortio::open(21, name + ".pcr", fortio::file_status::replace);
  for (std::size_t a = 0, b; a < text.size(); a = b + 1) {
    b = text.find('\n', a);
    fortio::write_record(21, text.substr(a, b - a));
  }
  fortio::close(21);
  const int n = static_cast<int>((s.thmax - s.thmin) / s.step + 1.5f);
  fortio::open(21, name + ".dat", fortio::file_status::replace);
  fortio::write_record(21, fortio::write_str("(3f10.4)", s.thmin, s.step, s.thmax));
  for (int i = 0; i < n; i += 10) fortio::write_record(21, fortio::write_str("(10f8.1)", std::vector<float>(std::min(10, n - i), 100.0f)));
  fortio::close(21);
}

// The control file of the job (name.pcr) and a flat data file (name.dat).
inline void write_files(const std::string& name, const job_size& s) {
  std::string t;
  const auto line = [&t](const std::string& l) { t += l + "\n"; };
  line("COMM P -1 phase of " + std::to_string(s.atoms) + " atoms (benchmark and cycle checks)");
  line("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
  line(fortio::write_str("(a,i4,a)", "   0   7", s.phases, "   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1"));
  line("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
  line("   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0");
  line("! lambda1 Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz ->Patt# 1");
  line(" 1.540560 1.540560  0.0000   50.000  8.0000  0.0000  0.0000    0.00    0.0000");
  line("!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0");
  line(fortio::write_str("(i3,a,3f11.4,a)", s.cycles, "  0.10  1.00  1.00  1.00  1.00", s.thmin, s.step, s.thmax,
                         "   0.000   0.000"));
  line("       0    !Number of refined parameters");
  line("!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1");
  line("  0.01000    1.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   0");
  line("!   Background coefficients/codes  for Pattern#  1");
  line("    100.0000    -10.0000      5.0000      0.0000      0.0000      0.0000");
  line("       0.000        0.000        0.000        0.000        0.000        0.000");
  // Phase ph of the given atoms (the first refined ones with codes) and cell.
  const auto phase = [&](int ph, int atoms, int refined, const char* scale, const char* cell) {
    line("!-------------------------------------------------------------------------------");
    line(fortio::write_str("(a,i4,a)", "!  Data for PHASE number:", ph, "  ==> Current R_Bragg for Pattern#   1:     0.00"));
    line("!-------------------------------------------------------------------------------");
    line("Triclinic");
    line("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth           ATZ    Nvk Npr More");
    line(fortio::write_str("(i4,a)", atoms, "   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   7   0"));
    line("P -1                     <--Space group symbol");
    line("!Atom Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes");
    static const char* types[] = {"O", "SI", "O", "FE"};
    static const char* elements[] = {"O", "Si", "O", "Fe"};
    for (int i = 0; i < atoms; ++i) {
      const std::string typ = types[i % 4];
      const std::string label = fortio::fixlen(elements[i % 4] + std::to_string(i + 1), 6);
      const std::array<float, 3> x = spread_positions::position(i);
      const float b = 0.4f + 0.02f * static_cast<float>(i);
      line(label + fortio::fixlen(typ, 5) + fortio::write_str("(5f9.5,a)", x, b, 1.0f, "   0   0   0    0"));
      line(i < refined ? "                 1.00     1.00     1.00     1.00     0.00"
                       : "                 0.00     0.00     0.00     0.00     0.00");
    }
    line(fortio::write_str("(a,i3)", "!-------> Profile Parameters for Pattern #", 1));
    line("!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model");
    line(std::string(scale) + "       0.00000   0.00000   0.00000   0.00000   0.00000       0");
    line(ph == 1 ? "      1.00000     0.000     0.000     0.000     0.000     0.000"
                 : "      0.00000     0.000     0.000     0.000     0.000     0.000");
    line("!       U         V          W           X          Y        GauSiz   LorSiz Size-Model");
    line("   0.010000  -0.005000   0.003000   0.005000   0.010000   0.000000   0.000000    0");
    line(ph == 1 ? "      1.000      1.000      1.000      0.000      1.000      0.000      0.000"
                 : "      0.000      0.000      0.000      0.000      0.000      0.000      0.000");
    line("!     a          b         c        alpha      beta       gamma      #Cell Info");
    line(cell);
    line("    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000");
    line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
    line("  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000");
    line("     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00");
  };
  phase(1, s.atoms, s.refined_atoms, "   0.00100000", "   9.100000  10.200000  10.900000  92.000000  97.000000 104.000000");
  if (s.phases == 2)
    phase(2, 2, 0, "   0.00050000", "   7.300000   8.400000   9.700000  91.000000  95.000000 101.000000");
  write_job_files(name, t, s);
}

// Reads and sets up the job of the files name.pcr and name.dat in the
// current folder (of the points and reflections of s, with max_param
// parameters at most), with the listing on unit 7 and the summary on unit 8;
// then the observed counts (and their variances) become the calculated
// pattern plus background at the values read.
inline void read_job(const std::string& name, const job_size& s, int max_param) {
  pravon_inout::job_code = name;
  pravon_inout::pattern_data_file[1] = name;
  auto& rs = pp::refinement_state;
  // The points share their arrays with the reflections of the phases.
  rs.MaxPOINT = static_cast<int>((s.thmax - s.thmin) / s.step) + s.max_reflections + 16;
  rs.MaxREFLT = s.max_reflections;
  rs.MaxPARAM = max_param;
  rs.MaxOVERL = s.max_overlap;
  pp::allocate_arrays();
  if (!fortio::open(7, name + ".out", fortio::file_status::replace).ok() ||
      !fortio::open(8, name + ".sum", fortio::file_status::replace).ok())
    throw std::runtime_error("cannot open the listing and summary");
  fortio::close(1);
  if (!fortio::open(1, name + ".pcr", fortio::file_status::old).ok()) throw std::runtime_error("cannot open " + name + ".pcr");
  read_pcr_mod::read_pcr();
  if (string_utilities::findfmt_error_code != 0) throw std::runtime_error("the control file was refused");
  write_out_mod::write_out();
  if (pravon_inout::inout_error_state.flag != 0) throw std::runtime_error(pravon_inout::inout_error_state.message);
  auto& pat = rs.pattern[1];
  assignk(1, pat.NPTS);
  pat.points_in_range = pat.points_with_peaks = 0;
  int hg = 0, hl = 0;
  calc_patterns_2theta(1, hg, hl);
  for (int i = 1; i <= pat.NPTS; ++i) {
    pp::Y(i, 1) = pp::YC(i, 1) + backa(i, 1);
    pp::VAR(i, 1) = std::max(pp::Y(i, 1), 1.0f);
  }
}

// Writes, reads and sets up the job as name in the current folder (read_job);
// then the refined atoms move by 0.002 in x, y and z and 0.1 in B.
inline void set_up(const std::string& name, const job_size& s) {
  write_files(name, s);
  read_job(name, s, 4 * s.refined_atoms + profile_refined + 4);
  auto& rs = pp::refinement_state;
  for (int a = 1; a <= s.refined_atoms; ++a) {
    auto& p = rs.atom(a).atom_param;
    for (int k = 1; k <= 3; ++k) p[static_cast<std::size_t>(k)].value += 0.002f;
    p[4].value += 0.1f;
  }
}

// The refined values of the state (atoms, profile and global slots) and the
// reflections' squared structure factors, to start every cycle alike.
struct saved_values {
  std::vector<float> v;
  void save() {
    v.clear();
    walk([this](float& x) { v.push_back(x); });
  }
  void restore() {
    std::size_t i = 0;
    walk([&](float& x) { x = v[i++]; });
  }

 private:
  template <class F>
  static void walk(F&& f) {
    auto& rs = pp::refinement_state;
    for (int r = 1; r <= rs.MaxREFLT; ++r) f(pp::FF(r, 1));
    for (int a = 1; a <= rs.phase[1].Nat; ++a)
      for (auto& c : rs.atom(a).atom_param) f(c.value);
    for (auto& c : rs.phase_pattern[1][1].prof_param) f(c.value);
    for (auto& c : rs.pattern[1].pattern_params) f(c.value);
  }
};

}  // namespace atom_job
