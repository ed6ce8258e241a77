// Test support for the magnetic structure factors: the bodies.
#include "magnetic_support.h"

namespace magnetic_test {

// Reads the fixture line by line, the first word choosing which part of the current case the rest
// fills. A missing file records a failure and gives an empty list.
std::vector<mag_case> load_cases(const std::string& fixture) {
  std::vector<mag_case> out;
  std::ifstream in(std::string(TESS_DATA_DIR) + "/" + fixture);
  EXPECT_TRUE(in.good()) << "missing fixture " << fixture;
  std::string line;
  mag_case c;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string kind;
    is >> kind;
    if (kind == "case") {
      // Starting from an empty case keeps atoms, operators and reflections of the preceding block
      // out of this one.
      c = mag_case{};
      // Skips "case " and splits at the bar: "case helix | calmag" gives what = "helix" and
      // routine = "calmag". The bar with its two spaces must be present.
      const std::string rest = line.substr(5);
      const auto bar = rest.find(" | ");
      c.what = rest.substr(0, bar);
      c.routine = rest.substr(bar + 3);
    } else if (kind == "cell") {
      for (float& v : c.cell) is >> v;
    } else if (kind == "phase") {
      is >> c.Jbt >> c.Cen >> c.K >> c.Nvk >> c.kminus >> c.Hel >> c.MagMat >> c.centre_tr;
    } else if (kind == "op") {
      op_row o;
      is >> o.num >> o.tr[0] >> o.tr[1] >> o.tr[2];
      int code;
      float ph;
      while (is >> code >> ph) o.sets.emplace_back(code, ph);
      c.ops.push_back(o);
    } else if (kind == "kvec") {
      rvec3 k{};
      is >> k[0] >> k[1] >> k[2];
      c.kvecs.push_back(k);
    } else if (kind == "ff") {
      for (float& v : c.ff) is >> v;
    } else if (kind == "table") {
      int n;
      is >> n;
      c.table.resize(static_cast<std::size_t>(n));
      for (auto& p : c.table) is >> p[0] >> p[1];
    } else if (kind == "atom") {
      atom_row a;
      is >> a.label >> a.x[0] >> a.x[1] >> a.x[2] >> a.biso >> a.occ >> a.mag >> a.vek >> a.n_t;
      for (float& v : a.cols) is >> v;
      // The trailing values are optional; an atom without them keeps an empty beta.
      for (float b; is >> b;) a.beta.push_back(b);
      c.atoms.push_back(a);
    } else if (kind == "refl") {
      refl_row r;
      int opp;
      is >> r.H[0] >> r.H[1] >> r.H[2] >> r.ihkl >> r.s2 >> r.value >> opp >> r.hkl[0] >> r.hkl[1] >> r.hkl[2];
      r.opposite = opp != 0;
      c.refl.push_back(r);
    } else if (kind == "end") {
      // A case is stored only here, so a block without its end line is lost.
      out.push_back(c);
    } else {
      // Other keywords are kept by name with their numbers, so a test can use extra rows without a
      // change to this reader.
      std::vector<double> v;
      for (double x; is >> x;) v.push_back(x);
      c.more.emplace_back(kind, v);
    }
  }
  return out;
}

// Rebuilds the state from nothing for one case, so cases do not affect each other. Call it before
// evaluate, which reads the phase, and before to_basis, which converts the matrices stored here.
void set_up(const mag_case& c) {
  refinement_test::fresh_run(1, 1, 500, 64);
  pp::phase_state& ph = rs.phase[1];
  ph.Jbt = c.Jbt;
  ph.Isy = 1;
  ph.Cen = c.Cen;
  ph.Hel = c.Hel;
  ph.MagMat = c.MagMat;
  ph.Nsym = static_cast<int>(c.ops.size());
  for (int s = 1; s <= ph.Nsym; ++s) {
    const op_row& o = c.ops[static_cast<std::size_t>(s - 1)];
    ph.phase_symop(s) = {o.num, o.tr};
    for (std::size_t m = 0; m < o.sets.size(); ++m) {
      auto& mm = ph.mag_matrix(s)[m + 1];
      mm.num = o.sets[m].first;
      // The size of the code picks the rotation and its sign stays in num: code -3 takes index 2.
      // Codes count from 1, so 0 is not allowed.
      mm.m = structure_factors_mod::standard_rotations[static_cast<std::size_t>(std::abs(mm.num) - 1)];
      mm.Ph = o.sets[m].second;
    }
  }
  // The entry after the last operator belongs to the centre of symmetry.
  ph.time_reversal(ph.Nsym + 1) = c.centre_tr;
  ph.sym_factor2 = c.K;
  ph.sym_factor = std::sqrt(static_cast<float>(c.K));
  ph.Nvk = static_cast<int>(c.kvecs.size());
  ph.nvk_negative = c.kminus;
  for (int v = 1; v <= ph.Nvk; ++v) {
    // k and -k are equivalent when 2k is a whole-number vector. For k = (0.5, 0, 0), 2k = (1, 0,
    // 0) and the flag is 1; a component of 0.3 gives 0.6 and the flag is 0. A kminus of 'Y' also
    // forces 0.
    bool lattice = true;
    for (int k = 1; k <= 3; ++k) {
      const float x = c.kvecs[static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(k - 1)];
      ph.phase_kvectors(v)[static_cast<std::size_t>(k)].value = x;
      lattice = lattice && std::fabs(2 * x - std::round(2 * x)) < 1e-5f;
    }
    ph.k_equiv_minus_k(v) = lattice && c.kminus != 'Y' ? 1 : 0;
  }
  crystal_types::set_crystal_cell({c.cell[0], c.cell[1], c.cell[2]}, {c.cell[3], c.cell[4], c.cell[5]}, ph.phase_cell, "A");
  // The same six numbers go into the cell slots, so that the slots agree with the computed phase
  // cell.
  for (int k = 0; k < 6; ++k) rs.phase_pattern[1][1].cell_param(k + 1) = c.cell[static_cast<std::size_t>(k)];

  pp::species_entry& sp = rs.pattern[1].species[1];
  sp = pp::species_entry{};
  sp.species_name = "MFE3";
  for (int k = 0; k < 7; ++k) sp.species_coef(k + 1) = c.ff[static_cast<std::size_t>(k)];
  if (!c.table.empty()) {
    rs.pattern[1].Nsc = -1;
    refinement_test::set_tabulated(1, 1, c.table);
  }
  rs.pattern[1].n_species = 1;
  for (const atom_row& a : c.atoms) {
    const int j = refinement_test::add_atom(1, a.label, "MFE3", a.x, a.biso, a.occ, a.n_t);
    pp::atom_state& at = rs.atom[j];
    at.Mag[0] = a.mag;
    at.Vek[0] = a.vek;
    // The seven columns fill parameters 6 to 12, and the optional beta values follow from 13.
    for (int k = 0; k < 7; ++k) at.atom_param(6 + k).value = a.cols[static_cast<std::size_t>(k)];
    for (std::size_t k = 0; k < a.beta.size(); ++k) at.atom_param[13 + k].value = a.beta[k];
    // Points the atom at species 1 of pattern 1, whose coefficients were filled above.
    at.mag_ff_entry[1] = 1;
  }
  // Indexed by the same one-based reflection number that evaluate passes on as r.
  for (std::size_t r = 0; r < c.refl.size(); ++r) pp::IHKL(static_cast<int>(r + 1), 1) = c.refl[r].ihkl;
  ph.phase_cycle_flags = 0;
}

// Needs set_up for the same case first, and r counts from 1. A routine name other than the two
// tested here goes to calmag.
float evaluate(const mag_case& c, int r) {
  const refl_row& row = c.refl[static_cast<std::size_t>(r - 1)];
  const pp::phase_state& ph = rs.phase[1];
  float v = 0;
  if (c.routine == "calmag_helix") {
    calmag_helix(1, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, row.H, row.s2, v);
  } else if (c.routine == "magmod") {
    magmod(1, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, row.hkl, row.H, row.s2, v);
  } else {
    const int one = 1;
    // The last argument is a pointer used as an option: null means that the opposite reflection is
    // not requested.
    calmag(1, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, row.H, row.s2, v, row.opposite ? &one : nullptr);
  }
  return v;
}

// Rewrites the matrices from set_up as six basis vectors per operator, three for the real and
// three for the imaginary components. Both settings of imaginary_mi describe the same moments: the
// factor i sits either in the coefficient, marked by its flag, or in the vectors themselves.
void to_basis(bool imaginary_mi) {
  pp::phase_state& ph = rs.phase[1];
  ph.Isy = -2;
  ph.N_Bas = 6;
  for (int b = 4; b <= 6; ++b) ph.coef_im_flag(b) = imaginary_mi ? 1 : 0;
  for (int s = 1; s <= ph.Nsym; ++s)
    for (int m = 1; m <= ph.MagMat; ++m) {
      const auto& mm = ph.mag_matrix(s)(m);
      const auto& R = structure_factors_mod::standard_rotations[static_cast<std::size_t>(std::abs(mm.num) - 1)];
      const double sign = mm.num < 0 ? -1 : 1;
      const double c = std::cos(6.283185307179586 * mm.Ph), sn = std::sin(6.283185307179586 * mm.Ph);
      auto& bv = rs.basis_vectors(s)(m);
      for (int b = 1; b <= 3; ++b)
        for (int k = 0; k < 3; ++k) {
          // Basis vector b is column b of the signed rotation, the image of the unit vector along
          // axis b.
          const double r = sign * R[static_cast<std::size_t>(k)][static_cast<std::size_t>(b - 1)];
          // This is r exp(-2 pi i Ph): with Ph = 0.25 it becomes (0, -r).
          bv[static_cast<std::size_t>(b)][static_cast<std::size_t>(k)] = {static_cast<float>(r * c), static_cast<float>(-r * sn)};
          // Without the flag the vector is i times the one above, (r sn, r c), so Ph = 0.25 gives
          // (r, 0).
          bv[static_cast<std::size_t>(b + 3)][static_cast<std::size_t>(k)] =
              imaginary_mi ? std::complex<float>(static_cast<float>(r * c), static_cast<float>(-r * sn))
                           : std::complex<float>(static_cast<float>(r * sn), static_cast<float>(r * c));
        }
    }
}

// Reads the fixture anew at each call and returns the first case of that name. An unknown name
// records a failure but returns an empty case, so the calling test goes on.
mag_case find_case(const std::string& what, const std::string& fixture) {
  for (const mag_case& c : load_cases(fixture))
    if (c.what == what) return c;
  ADD_FAILURE() << "no reference case " << what;
  return {};
}

}  // namespace magnetic_test
