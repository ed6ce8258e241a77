// configuration_calculations: bond-valence sums with their report and
// summary file, and the cost functions.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_conf_calc.h"
#include "TSLB_geom_calc.h"
#include "TSLB_string_util.h"
#include "fortio.h"

namespace configuration_calculations {

namespace {

// Raises the module-wide flag and stores the message at the fixed length err_conf_mess_len. It
// does not stop the calculation, so a caller has to return by itself afterwards. A later failure
// replaces the message of an earlier one.
void fail(std::string_view message) {
  err_conf = true;
  err_conf_mess = fortio::fixlen(message, err_conf_mess_len);
}

// Nearest integer of a value printed in an integer field; values that do not
// fit print as asterisks in any case.
int nint(float x) {
  // The limit of 2.0e9 lies below the largest 32-bit int, 2147483647, so the cast on the last line
  // cannot overflow. NaN is not below zero and therefore gives the positive value.
  if (!std::isfinite(x) || std::fabs(x) > 2.0e9f) return x < 0.0f ? -2000000000 : 2000000000;
  // Halves round away from zero: 12.5 gives 13 and -12.5 gives -13.
  return static_cast<int>(std::lround(x));
}

// Tol is a percentage: 15 gives 0.15. Values up to 0.001, zero and negatives included, count as
// not set and give 20 percent.
float effective_tolerance(const atoms_conf_list_type& a) {
  return a.Tol <= 0.001f ? 0.2f : a.Tol / 100.0f;
}

// Zero counts as positive, so a neutral atom can bond only to negative partners in for_partners.
float sign_of(float q) { return q >= 0.0f ? 1.0f : -1.0f; }

// The species index of an atom when it addresses the configuration's species
// and the parameter tables, else 0.
int species_of(const atoms_conf_list_type& a, const atom_module::atom_type& at) {
  const int l = at.ind[0];
  // Species indices start at 1. The size tests let callers index Radius, Table_d0 and Table_b with
  // the result without checking again; 0 means the atom must be skipped.
  if (l < 1 || l > a.N_Spec || l > a.Radius.size() || l > Table_d0.size() ||
      l > Table_b.size())
    return 0;
  return l;
}

// Visits the bonding partners of atom i: fn(k, l_of_k, d, sd) for each.
template <class F>
void for_partners(const coordination_view& c, const atoms_conf_list_type& a, int i, int l,
                  float t, F&& fn) {
  // An atom beyond the coordination table has no partners; this is no error.
  if (i > c.num_atoms()) return;
  const atom_module::atom_type& ai = a.Atom(i);
  // A neighbour count larger than the stored columns is cut, so j stays within the arrays.
  const int nc = std::min(c.coord_num(i), c.max_coord());
  for (int j = 1; j <= nc; ++j) {
    const int k = c.n_cooatm(i, j);
    if (k < 1 || k > a.Natoms) continue;
    const atom_module::atom_type& ak = a.Atom(k);
    const int lk = species_of(a, ak);
    if (lk == 0) continue;
    // Bonds join charges of opposite sign only. Contacts of like sign are left to the repulsion
    // sum in cost_bvs_coulombrep_with.
    if (sign_of(ak.charge) == sign_of(ai.charge)) continue;
    const float d = c.dist(i, j);
    // The longest bond is the sum of both radii stretched by t. Radii 0.7 and 1.3 with t = 0.2
    // give 2.4, so a distance of 2.35 is kept and 2.45 is dropped.
    if (d > (a.Radius(l) + a.Radius(lk)) * (1.0f + t)) continue;
    fn(k, lk, d, c.s_dist(i, j));
  }
}

// Whether the cost functions can read the configuration, the parameter
// tables and the coordination table together.
bool tables_match(const coordination_view& c, const atoms_conf_list_type& a) {
  // The parameter tables must have exactly N_Spec species, which refuses tables made for another
  // number of species. Table_ref is not tested because the cost functions never read it.
  return a.Natoms <= a.Atom.size() && Table_d0.size() == a.N_Spec && Table_b.size() == a.N_Spec &&
         c.num_atoms() >= a.Natoms;
}

// The coordination table of geom_calculations as the sums read it: the atoms
// and neighbours that every one of its four arrays holds.
class coord_info_view final : public coordination_view {
 public:
  // Keeps a reference, not a copy, so the coordination table must outlive the view.
  explicit coord_info_view(const geom_calculations::coordination_type& c) : c_(c) {}
  int num_atoms() const override {
    // The smallest row count wins, so an index up to num_atoms() is valid in all the arrays even
    // when they were sized differently.
    return std::min({c_.Num_Atoms, c_.Coord_Num.rows(), c_.N_Cooatm.rows(), c_.Dist.rows(),
                     c_.S_Dist.rows()});
  }
  int max_coord() const override {
    return std::min({c_.Max_Coord, c_.N_Cooatm.cols(), c_.Dist.cols(), c_.S_Dist.cols()});
  }
  // The accessors check no bounds; callers keep i within num_atoms() and j within max_coord(), as
  // for_partners does.
  int coord_num(int i) const override { return c_.Coord_Num(i); }
  int n_cooatm(int i, int j) const override { return c_.N_Cooatm(i, j); }
  float dist(int i, int j) const override { return c_.Dist(i, j); }
  float s_dist(int i, int j) const override { return c_.S_Dist(i, j); }

 private:
  const geom_calculations::coordination_type& c_;
};

const char* const note_lines[] = {
    " => Lines concerning predicted average distances and single",
    "    bond-valence values, as well as the deviations from the",
    "    Equal Valence Rule,  apply only to those central atoms",
    "    having N coordination-atoms of the same chemical species. ",
    "    (The term 'single bond-valence' refers to the valence value",
    "    of a single bond for a regular polyhedron, so S=Valence/N)",
};
const char* const gii_notes[] = {
    " => The Old Global Instability Index (GII) is calculated with the atoms of the asymetric "
    "unit (Num_Atoms).",
    "    The normalized GII(a,b,c) below are calculated using the sum over asymmetric unit but "
    "multiplying ",
    "    differences by the multiplicity of the site. N_Atoms_UCell is the total number of atoms "
    "in the ",
    "    conventional unit cell. In all cases the result of the different expressions is "
    "multiplied by 100.0",
};
// Entry k here belongs to gii[k] and gii_ends[k], so the order of the three must be changed
// together. The third index is a percentage because it sums relative deviations.
const char* const gii_texts[] = {
    " =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =",
    " =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell =",
    " =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell =",
    " =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}=",
};
const char* const gii_ends[] = {" /100", " /100", " %", " /100"};

void write_gii(int unit, const float (&gii)[4]) {
  for (int k = 0; k < 4; ++k)
    fortio::write(unit, "(a,f7.2,a)", fortio::fixlen(gii_texts[k], 80), gii[k], gii_ends[k]);
}

// Applies one parameter line; false after a failure.
bool apply_parameter_line(const atoms_conf_list_type& a, const std::string& line,
                          std::optional<int> unit) {
  std::array<std::string, 5> words{};
  int nw = 0;
  string_utilities::getword(line, words, nw);
  // A blank line changes nothing and counts as success.
  if (nw <= 0) return true;
  if (nw < 3) {
    fail("Cation-Anion d0 and B0 parameters must be provided");
    return false;
  }
  int i1 = 0, i2 = 0;
  // Names are brought to four upper-case characters before the comparison, so the species list
  // must hold its names in that same form.
  const std::string s1 = string_utilities::u_case(fortio::fixlen(words[0], 4));
  const std::string s2 = string_utilities::u_case(fortio::fixlen(words[1], 4));
  for (int k = 1; k <= a.N_Spec && k <= a.Species.size(); ++k) {
    // The first matching species wins; an index of 0 means not found yet.
    if (i1 == 0 && a.Species(k) == s1) i1 = k;
    if (i2 == 0 && a.Species(k) == s2) i2 = k;
  }
  if (i1 == 0 || i2 == 0) {
    fail("The given Cation or Anion cannot be found in the atom list");
    return false;
  }
  // Cations hold the indices 1 to N_Cations and anions follow them. Sorting the pair lets a line
  // name its two species in either order.
  if (i1 > i2) std::swap(i1, i2);
  // After the swap the smaller index must be a cation, so a pair of two anions stops here.
  if (i1 > a.N_Cations) {
    fail("A given cation is not found in the atom list");
    return false;
  }
  float d0 = 0.0f;
  float b = 0.37f;  // the conventional B when the line gives none
  // A free-format real that is the whole word (no value separators in it).
  const auto number = [](const std::string& w, float& v) {
    // Separators are refused first because a list-directed read would accept part of such a word:
    // "1.9,5" would read as 1.9, and "2*1.9" as a repeat count with a value.
    return fortio::trim(w).find_first_of(",;/*") == std::string::npos &&
           fortio::read_list_str(w, v).ok() && std::isfinite(v);
  };
  if (!number(words[2], d0) || (nw > 3 && !number(words[3], b))) {
    fail("The d0 and B0 parameters must be numbers: " + fortio::trim(line));
    return false;
  }
  // Both triangles are set because the sums look up (l, lk) with either a cation or an anion as
  // the central atom.
  Table_d0(i1, i2) = Table_d0(i2, i1) = d0;
  Table_b(i1, i2) = Table_b(i2, i1) = b;
  Table_ref(i1, i2) = Table_ref(i2, i1) = 0;
  if (nw == 3 && unit) {
    fortio::write(*unit, "(a)",
                  "   (no B0 given for " + fortio::trim(a.Species(i1)) + "-" +
                      fortio::trim(a.Species(i2)) + ": the conventional B0 = 0.37 is used)");
  }
  return true;
}

}  // namespace

// Checks the tables, applies the parameter lines, opens the summary file and then runs over the
// atoms once, collecting the index sums while it prints. Failures are reported through err_conf
// alone, so a caller has to test it after the call. Without unit there is no report, but the
// summary file is still created.
void calc_bvs_with(const coordination_view& coord, const atoms_conf_list_type& a,
                   std::optional<int> unit, std::optional<int> n_lines,
                   std::optional<std::span<const std::string>> lines,
                   std::optional<std::string_view> file_code) {
  // Clears the error of an earlier call, so that err_conf afterwards speaks of this call only.
  init_err_conf();
  const float t = effective_tolerance(a);
  const std::string hyphens48(48, '-');

  if (unit) {
    const int u = *unit;
    fortio::write_record(u, "");
    fortio::write_record(u, "  " + hyphens48);
    fortio::write_record(u, "  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}");
    fortio::write_record(u, "  " + hyphens48);
    fortio::write_record(u, "");
    fortio::write_record(
        u, " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}");
    // The heading depends on n_lines alone, while parameters are applied only when lines is given
    // too.
    fortio::write_record(u, n_lines ? "   (read from external conditions)"
                                    : "   (data read from internal table)");
    fortio::write_record(u, "");
  }

  // The parameter tables must describe this configuration.
  if (a.N_Spec <= 0 || Table_d0.size() != a.N_Spec || Table_b.size() != a.N_Spec ||
      Table_ref.size() != a.N_Spec || a.Species.size() < a.N_Spec ||
      a.Radius.size() < a.N_Spec || a.Natoms > a.Atom.size()) {
    fail("The species tables do not match the configuration (species_on_list and "
         "set_table_d0_b first)");
    return;
  }
  // Without this test, atoms past the end of the coordination table would be passed over by
  // for_partners and appear as non-coordinated.
  if (coord.num_atoms() < a.Natoms) {
    fail("The coordination table does not cover the atoms of the configuration "
         "(calc_dist_angle_sigma of the same atoms first)");
    return;
  }

  if (n_lines && lines) {
    // The count is limited to the lines really passed; zero or a negative count applies none. The
    // tables are changed in place, so new values stay in force for later calls, the cost functions
    // included, and lines applied before a failing one remain applied.
    const int n = std::min<int>(*n_lines, static_cast<int>(lines->size()));
    for (int k = 0; k < n; ++k)
      if (!apply_parameter_line(a, (*lines)[static_cast<std::size_t>(k)], unit)) return;
  }

  // Printed after the external lines were applied, so the list shows the parameters that the sums
  // really use.
  if (unit) {
    for (int i = 1; i <= a.N_Cations; ++i) {
      for (int j = a.N_Cations + 1; j <= a.N_Spec; ++j) {
        int ref = Table_ref(i, j);
        // A reference number outside the list falls back to entry 0.
        if (ref < 0 || ref >= static_cast<int>(bvs_references.size())) ref = 0;
        fortio::write(*unit,
                      "('   Type',i3,': ',a4,' with type',i3,': ',a4,' d0=',f5.3,'    B0=',"
                      "f5.3,'   => Reference: ',a)",
                      i, a.Species(i), j, a.Species(j), Table_d0(i, j), Table_b(i, j),
                      fortio::trim(bvs_references[static_cast<std::size_t>(ref)]));
        fortio::write(*unit,
                      "('   Cation (Eff. radius): ',a4,'(',f5.3,')   ',"
                      "'   Anion  (Eff. radius): ',a4,'(',f5.3,')')",
                      a.Species(i), a.Radius(i), a.Species(j), a.Radius(j));
        fortio::write_record(*unit, "");
      }
    }
  }

  // The summary file, written anew.
  const std::string code = file_code ? fortio::trim(*file_code) : std::string();
  // A file code of "abc" gives abc_sum.bvs.
  const std::string summary_name = file_code ? code + "_sum.bvs" : std::string("summary.bvs");
  int lun = -1;
  string_utilities::get_logunit(lun);
  // The unit number stays negative when no unit could be found.
  if (lun < 0) {
    fail("No free logical unit for the bond-valence summary file");
    return;
  }
  if (!fortio::open(lun, summary_name, fortio::file_status::replace).ok()) {
    fail("The bond-valence summary file cannot be created: " + summary_name);
    return;
  }
  fortio::write_record(lun, "  ------ Bond-valence sums: configuration_calculations::calc_bvs, "
                            "Tesslib 1.0 ------");
  if (file_code)
    fortio::write_record(lun, "  Title: Summary of Bond-Valence calculations for file: " + code +
                                  ".tsf");
  else
    fortio::write_record(lun, "  Title: Summary of Bond-Valence calculations ");
  fortio::write_record(
      lun, "   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)");

  const std::string hyphens66(66, '-');
  float g = 0.0f, ga = 0.0f, gb = 0.0f, gc = 0.0f;
  for (int i = 1; i <= a.Natoms; ++i) {
    const atom_module::atom_type& ai = a.Atom(i);
    const std::string label = fortio::fixlen(ai.lab, 10);
    const float q = ai.charge;
    const float oi = ai.varf[0];
    const float soi = ai.varf[1];
    // Weight of the atom in the normalized indices: occupancy 0.5 on a site of multiplicity 8
    // counts as 4 atoms.
    const float w = oi * static_cast<float>(ai.mult);
    const int l = species_of(a, ai);

    if (unit) {
      const int u = *unit;
      fortio::write_record(u, "");
      fortio::write_record(u, "");
      fortio::write_record(u, "    " + hyphens66);
      // The uncertainty is printed in units of the last digit of the occupancy: 0.012 appears as
      // (12).
      fortio::write(u, "(a,a4,a,f5.3,a,i3,a)", " => Bond-valence and coordination of atom: ",
                    label, " occupancy: ", oi, "(", nint(soi * 1000.0f), ")");
      fortio::write_record(u, "    " + hyphens66);
      fortio::write_record(u, "");
    }
    // An atom without a species of the configuration, or with no occupancy,
    // takes no part in the sums.
    if (l == 0 || !(oi > 0.0f)) {
      if (unit)
        fortio::write_list(*unit, " => Warning!! atom: ", label,
                           l == 0 ? " has no species of the configuration and is left out"
                                  : " has zero occupancy and is left out");
      continue;
    }

    int nb = 0;
    // Species of the last partner visited, needed for the predicted distance. It is meaningful
    // only when all partners share one species, as the printed notes say.
    int l_last = l;
    float e = 0.0f, sd = 0.0f, sd2 = 0.0f, ssd2 = 0.0f, ss = 0.0f, ss2 = 0.0f, sss2 = 0.0f;
    for_partners(coord, a, i, l, t, [&](int k, int lk, float d, float sdd) {
      const atom_module::atom_type& ak = a.Atom(k);
      // Partner occupancy relative to the central atom's: 0.5 against 1.0 counts as half a bond,
      // and 0.5 against 0.5 as a full one. The sum e is thus the effective coordination number,
      // while nb counts neighbours.
      const float ratio = ak.varf[0] / oi;
      ++nb;
      e += ratio;
      float s0 = 0.0f, ss0 = 0.0f;
      bond_valence(Table_d0(l, lk), Table_b(l, lk), d, sdd, s0, ss0);
      const float s = s0 * ratio;
      const float sgs = ss0 * ratio;
      sd += d;
      sd2 += d * d;
      // Uncertainties are added as squares, which treats the errors of the bonds as independent.
      ssd2 += sdd * sdd;
      ss += s;
      ss2 += s * s;
      sss2 += sgs * sgs;
      l_last = lk;
      if (unit)
        fortio::write(*unit, "(a,a4,a,a4,a,f8.4,a,i4,a,f6.3,a,i3,a)", " (", label, ")-(",
                      fortio::fixlen(ak.lab, 4), ") :", d, "(", nint(sdd * 1.0e4f), ")  ", s, "(",
                      nint(sgs * 1000.0f), ")");
    });
    // No partner, or only partners of zero occupancy: not coordinated.
    if (nb == 0 || !(e > 0.0f)) {
      if (unit) {
        fortio::write_list(*unit, " => Warning!! atom: ", label, " is non-coordinated");
        fortio::write_list(*unit, "    Increase the tolerance factor for ionic radii");
      }
      // The atom then adds nothing to the index sums, though Natoms still counts it in the old
      // GII. The cost functions differ here: an atom without partners enters them with its full
      // charge as deviation.
      continue;
    }
    const float fn = static_cast<float>(nb);
    const float dav = sd / fn;
    // Uncertainty of the mean distance. Six bonds of 0.003 each give sqrt(6 x 0.000009) / 6 =
    // 0.0012, printed as (12).
    const float sdav = std::sqrt(ssd2) / fn;
    // Mean of the squares over the square of the mean, less one, times 10000. Distances 2.0 and
    // 2.2 give 4.42 / 4.41 - 1, about 22.7; equal distances give 0.
    const float dist = 1.0e4f * ((sd2 / fn) / (dav * dav) - 1.0f);
    const float v = ss;
    const float sv = std::sqrt(sss2);
    const float sav = v / fn;
    // The absolute value keeps the root defined when rounding makes the difference slightly
    // negative, as can happen with equal bonds.
    const float r2 = std::sqrt(std::fabs(ss2 / fn - sav * sav));
    const float r1 = v - std::fabs(q);
    // Percentage of the charge: r1 = 0.15 on a charge of -2 gives 7.5. A neutral atom gets 0
    // instead of a division by zero.
    const float dev = q != 0.0f ? 100.0f * std::fabs(r1 / q) : 0.0f;
    // The charge is shared over the effective number of bonds, not over nb.
    const float sbv = std::fabs(q) / e;
    // Inverts s = exp{(d0-d)/B0} for the ideal bond. Charge 4 over 6 bonds gives s = 0.667; with
    // d0 = 1.8 and B0 = 0.37 the distance is 1.8 + 0.15 = 1.95. A neutral atom has no logarithm to
    // take and gets 0.
    const float dpred =
        sbv > 0.0f ? Table_d0(l, l_last) - Table_b(l, l_last) * std::log(sbv) : 0.0f;
    // Only this sum is unweighted; the other three carry occupancy times multiplicity.
    g += r1 * r1;
    ga += std::fabs(r1) * w;
    gb += dev * w;
    gc += r1 * r1 * w;

    if (unit) {
      const int u = *unit;
      fortio::write_record(u, "");
      fortio::write(u, "(a,i5,a,f5.2,a,a4)", " Coordination number: ", nb,
                    "      Eff.Coor. number: ", e, "  for atom: ", label);
      fortio::write(u, "(a,f8.4,a,i4,a,f8.3,a)", " Average distance  :", dav, "(",
                    nint(sdav * 1.0e4f), ")  Distortion:  ", dist, " xE-04");
      fortio::write(u, "(a,f8.4,a,f6.3)", " Predicted distance:", dpred,
                    "        Single bond-valence S=", sbv);
      fortio::write(u, "(a,f8.3)", "                                      Valence: ", q);
      fortio::write(u, "(a,f8.3,a,i3,a)", "                                         Sums: ", v,
                    "(", nint(sv * 1000.0f), ")");
      fortio::write(u, "(a,2f8.3)", " Deviation from the Valence Sum Rule (r1,%dev):", r1, dev);
      fortio::write_record(u, " {r1=Sumj(sij)-Vi, %dev=100abs(r1)/Vi} ");
      fortio::write(u, "(a,f8.3)", " Deviation from the Equal Valence Rule    (r2):", r2);
      fortio::write_record(u, " {r2=<sij-<sij>>rms}");
      fortio::write(lun, "(4x,a4,4x,f6.2,f8.4,a,i4,a,f14.3,f12.3,f12.3,a,i3,a)", label, e, dav,
                    "(", nint(sdav * 1.0e4f), ")", dist, q, v, "(", nint(sv * 1000.0f), ")");
    }
  }

  float gii[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (a.Natoms > 0) gii[0] = 100.0f * std::sqrt(g / static_cast<float>(a.Natoms));
  // The normalized indices stay 0 when the cell's atom total is not set.
  if (a.Totatoms > 0.0f) {
    gii[1] = 100.0f * ga / a.Totatoms;
    // No factor of 100 here, because dev is a percentage already.
    gii[2] = gb / a.Totatoms;
    gii[3] = 100.0f * std::sqrt(gc / a.Totatoms);
  }
  if (unit) {
    const int u = *unit;
    fortio::write_record(u, "");
    for (const char* n : note_lines) fortio::write_record(u, n);
    fortio::write_record(u, "");
    fortio::write_record(u, "");
    for (const char* n : gii_notes) fortio::write_record(u, n);
    fortio::write_record(u, "");
    write_gii(u, gii);
  }
  write_gii(lun, gii);
  // The result of closing is the one check made on the file after it was opened.
  if (!fortio::close(lun).ok()) fail("The bond-valence summary file cannot be written: " + summary_name);
}

// Computes one index from the same partners as calc_bvs_with, with no printing and no file.
// Mismatched tables or a total of atoms that is not positive leave gii at 0, and err_conf is not
// touched.
void cost_bvs_with(const coordination_view& coord, const atoms_conf_list_type& a, float& gii,
                   bool selector) {
  gii = 0.0f;
  const float t = effective_tolerance(a);
  if (!tables_match(coord, a)) return;
  float ga = 0.0f, gc = 0.0f;
  for (int i = 1; i <= a.Natoms; ++i) {
    const atom_module::atom_type& ai = a.Atom(i);
    const int l = species_of(a, ai);
    if (l == 0) continue;
    float sum = 0.0f;
    for_partners(coord, a, i, l, t, [&](int k, int lk, float d, float) {
      float s = 0.0f, ss = 0.0f;
      bond_valence(Table_d0(l, lk), Table_b(l, lk), d, 0.0f, s, ss);
      // The partner's occupancy is not divided by the central atom's here, unlike in
      // calc_bvs_with. With both sites half occupied, a bond counts 0.5 here and 1 there.
      sum += s * a.Atom(k).varf[0];
    });
    const float r1 = sum - std::fabs(ai.charge);
    const float w = ai.varf[0] * static_cast<float>(ai.mult);
    ga += std::fabs(r1) * w;
    gc += r1 * r1 * w;
  }
  if (!(a.Totatoms > 0.0f)) return;
  // True selects the root mean square form, GII(c) of the report; false selects the mean absolute
  // form, GII(a).
  gii = selector ? 100.0f * std::sqrt(gc / a.Totatoms) : 100.0f * ga / a.Totatoms;
}

// Returns the GII(a) form and, separately, the repulsion of like charges, leaving it to the caller
// to combine them. Both are 0 when the tables do not match.
void cost_bvs_coulombrep_with(const coordination_view& coord, const atoms_conf_list_type& a,
                              float& gii, float& repulsion) {
  gii = 0.0f;
  repulsion = 0.0f;
  const float t = effective_tolerance(a);
  if (!tables_match(coord, a)) return;
  for (int i = 1; i <= a.Natoms; ++i) {
    const atom_module::atom_type& ai = a.Atom(i);
    const int l = species_of(a, ai);
    if (l == 0 || i > coord.num_atoms()) continue;
    // Same-sign neighbours: Coulomb repulsion, at any distance of the table.
    const int nc = std::min(coord.coord_num(i), coord.max_coord());
    for (int j = 1; j <= nc; ++j) {
      const int k = coord.n_cooatm(i, j);
      if (k < 1 || k > a.Natoms) continue;
      const atom_module::atom_type& ak = a.Atom(k);
      const float d = coord.dist(i, j);
      // Like signs make the product positive or zero, so the sum never falls: charges 2 and 2 at a
      // distance of 4 add 1. Zero distances are passed over to avoid the division. Neither
      // occupancy nor multiplicity weights this sum, and a contact listed under both of its atoms
      // is added twice.
      if (sign_of(ak.charge) == sign_of(ai.charge) && d > 0.0f)
        repulsion += ai.charge * ak.charge / d;
    }
    float sum = 0.0f;
    for_partners(coord, a, i, l, t, [&](int k, int lk, float d, float) {
      float s = 0.0f, ss = 0.0f;
      bond_valence(Table_d0(l, lk), Table_b(l, lk), d, 0.0f, s, ss);
      sum += s * a.Atom(k).varf[0];
    });
    // Serves as the running sum until the normalization after the loop.
    gii += std::fabs(sum - std::fabs(ai.charge)) * ai.varf[0] * static_cast<float>(ai.mult);
  }
  gii = a.Totatoms > 0.0f ? 100.0f * gii / a.Totatoms : 0.0f;
}

void calc_bvs(const atoms_conf_list_type& a, std::optional<int> unit, std::optional<int> n_lines,
              std::optional<std::span<const std::string>> lines,
              std::optional<std::string_view> file_code) {
  // Reads the shared coordination table, so that table must have been filled for the same atoms
  // beforehand. The temporary view lives until the call returns.
  calc_bvs_with(coord_info_view(geom_calculations::coord_info), a, unit, n_lines, lines, file_code);
}

void cost_bvs(const atoms_conf_list_type& a, float& gii, bool selector) {
  cost_bvs_with(coord_info_view(geom_calculations::coord_info), a, gii, selector);
}

void cost_bvs_coulombrep(const atoms_conf_list_type& a, float& gii, float& repulsion) {
  cost_bvs_coulombrep_with(coord_info_view(geom_calculations::coord_info), a, gii, repulsion);
}

}  // namespace configuration_calculations
