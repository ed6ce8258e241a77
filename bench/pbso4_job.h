// A PbSO4-like structural job as a run meets it (the cycle benchmark and
// the driver time_cycle): one P n m a phase of five sites (Pb, S, O1, O2 on
// the mirror, O3 in the general position), Cu K-alpha1 X-rays, 2theta 10 to
// 115 degrees in steps of 0.02 (5,251 points), the TCH profile; 29 refined
// parameters numbered by the program (Aut 1): x and z of the four mirror
// sites, x, y, z of O3, the five B, the scale, U, V, W, Y, a, b, c, the zero
// point and four background coefficients. The observed counts are the
// program's own pattern at the values of the file; then every refined
// coordinate moves by 0.002 and every B by 0.1.
#pragma once

#include <string>

#include "atom_job_support.h"

namespace pbso4_job {

namespace pp = pravon_params;

inline atom_job::job_size size() {
  atom_job::job_size s;
  s.atoms = 5;
  s.refined_atoms = 5;
  s.thmin = 10.0f;
  s.step = 0.02f;
  s.thmax = 115.0f;
  s.max_reflections = 1000;
  s.max_overlap = 256;
  return s;
}

inline void write_files(const std::string& name) {
  const atom_job::job_size s = size();
  std::string t;
  const auto line = [&t](const std::string& l) { t += l + "\n"; };
  line("COMM PbSO4-like P n m a phase (benchmark)");
  line("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
  line("   0   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1");
  line("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
  line("   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0");
  line("! lambda1 Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz ->Patt# 1");
  line(" 1.540560 1.540560  0.0000   60.000  8.0000  0.0000  0.0000    0.00    0.0000");
  line("!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0");
  line(fortio::write_str("(i3,a,3f11.4,a)", 1, "  0.10  1.00  1.00  1.00  1.00", s.thmin, s.step, s.thmax,
                         "   0.000   0.000"));
  line("       0    !Number of refined parameters");
  line("!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1");
  line("  0.01000    1.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   0");
  line("!   Background coefficients/codes  for Pattern#  1");
  line("    100.0000    -10.0000      5.0000      1.0000      0.0000      0.0000");
  line("       1.000        1.000        1.000        1.000        0.000        0.000");
  line("!-------------------------------------------------------------------------------");
  line("!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#   1:     0.00");
  line("!-------------------------------------------------------------------------------");
  line("PbSO4");
  line("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth           ATZ    Nvk Npr More");
  line("   5   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   7   0");
  line("P n m a                  <--Space group symbol");
  line("!Atom Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes");
  struct site {
    const char *label, *type;
    float x, y, z, b, occ;
  };
  const site sites[] = {{"Pb    ", "PB   ", 0.18790f, 0.25f, 0.16700f, 1.40f, 0.5f},
                        {"S     ", "S    ", 0.06540f, 0.25f, 0.68440f, 0.35f, 0.5f},
                        {"O1    ", "O    ", 0.90820f, 0.25f, 0.59540f, 1.80f, 0.5f},
                        {"O2    ", "O    ", 0.19350f, 0.25f, 0.54320f, 1.40f, 0.5f},
                        {"O3    ", "O    ", 0.08110f, 0.02720f, 0.80860f, 1.20f, 1.0f}};
  for (const site& a : sites) {
    line(std::string(a.label) + a.type + fortio::write_str("(5f9.5,a)", a.x, a.y, a.z, a.b, a.occ, "   0   0   0    0"));
    line(a.occ < 1.0f ? "                 1.00     0.00     1.00     1.00     0.00"
                      : "                 1.00     1.00     1.00     1.00     0.00");
  }
  line("!-------> Profile Parameters for Pattern #  1");
  line("!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model");
  line("   0.00100000       0.00000   0.00000   0.00000   0.00000   0.00000       0");
  line("      1.00000     0.000     0.000     0.000     0.000     0.000");
  line("!       U         V          W           X          Y        GauSiz   LorSiz Size-Model");
  line("   0.010000  -0.005000   0.003000   0.005000   0.010000   0.000000   0.000000    0");
  line("      1.000      1.000      1.000      0.000      1.000      0.000      0.000");
  line("!     a          b         c        alpha      beta       gamma      #Cell Info");
  line("   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000");
  line("    1.00000    1.00000    1.00000    0.00000    0.00000    0.00000");
  line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
  line("  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000");
  line("     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00");
  atom_job::write_job_files(name, t, s);
}

// Writes, reads and sets up the job as name in the current folder; then the
// refined coordinates move by 0.002 and every B by 0.1.
inline void set_up(const std::string& name) {
  write_files(name);
  atom_job::read_job(name, size(), 40);
  auto& rs = pp::refinement_state;
  for (int a = 1; a <= rs.phase[1].Nat; ++a) {
    auto& p = rs.atom(a).atom_param;
    for (int k = 1; k <= 3; ++k)
      if (p[static_cast<std::size_t>(k)].number > 0) p[static_cast<std::size_t>(k)].value += 0.002f;
    p[4].value += 0.1f;
  }
}

}  // namespace pbso4_job
