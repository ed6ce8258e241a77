// read_pcr_mod: the symmetry records of a phase (explicit operators as text
// or matrices with their magnetic and displacement matrices or basis
// functions), the phase's operator table and the time-reversal record.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "TSLB_math_3D.h"
#include "TSLB_symmetry.h"
#include "pn_pcr.h"
#include "pn_pcr_detail.h"
#include "pravon_inout.h"
#include "pravon_params.h"

namespace read_pcr_mod {

using namespace detail;

namespace {

namespace pp = pravon_params;
namespace cs = crystallographic_symmetry;

// An operator block as read, before it is kept.
struct op_block {
  cs::imat3 rot{};
  cs::rvec3 tr{};
  // Signed number of the rotation in the standard list, as rotation_number returns it; 0 means
  // that no match was found.
  int num = 0;
  fortio::one_based<pp::sym_matrix_type, pp::NMAGM> mag{}, dep{};
  // Basis functions of this operator: [representation 1..9][function 1..12].
  fortio::one_based<fortio::one_based<std::array<std::complex<float>, 3>, pp::NBASIS>, pp::NIREPS> basis{};
};

// The next raw operator line (80 characters), passing over lines beginning
// with "!"; kept in the phase's text lines when keep is set.
// A basis-function line keeps its whole length (twelve functions of three
// components take far more than 80 columns); every other operator line is
// read as a record of 80 characters.
bool operator_line(pp::phase_state& ph, std::string& line, bool keep, bool whole = false) {
  if (!raw_line_skipping(line, false)) {
    error({" => Non FATAL End of file !,  logical unit: " + fortio::edit("I4", pcr_unit)}, -1);
    return false;
  }
  // The text is stored before the cut to 80 characters, padded to at least 132, so long
  // basis-function lines are kept whole.
  if (keep) ph.symm_text.push_back(fortio::fixlen(line, std::max<std::size_t>(132, line.size())));
  if (!whole) line = fortio::fixlen(line, 80);
  return true;
}

// Passes an error of the symmetry library on to the reader's own error handling. It does not clear
// the library's flag, so a caller that tolerates a failure has to call init_err_symm itself or the
// next check here will report it again.
bool library_failed() {
  if (!cs::err_symm) return false;
  error({fortio::trim(cs::err_symm_mess)});
  return true;
}

// A magnetic or displacement matrix as text ("msym u,v,w,ph").
bool matrix_text(pp::phase_state& ph, pp::sym_matrix_type& m) {
  std::string line;
  if (!operator_line(ph, line, true)) return false;
  int phase = 0;
  cs::read_msymm(line, m.m, phase);
  if (library_failed()) return false;
  m.Ph = static_cast<float>(phase);
  return true;
}

// A matrix line "IIIIIIIIIF": nine integers row by row and the phase.
bool matrix_line(pp::sym_matrix_type& m) {
  // The numbers go straight into the matrix, so a failed read may leave it partly filled; the
  // callers give up the phase in that case.
  auto& r = m.m;
  return fields("IIIIIIIIIF", r[0][0], r[0][1], r[0][2], r[1][0], r[1][1], r[1][2], r[2][0], r[2][1], r[2][2], m.Ph);
}

// BASR or BASI: 3 N_Bas numbers from column 5.
bool basis_line(pp::phase_state& ph, int iph, int n_bas, bool imaginary, op_block& b, int rep) {
  std::string line;
  if (!operator_line(ph, line, true, true)) return false;
  std::vector<float> v(static_cast<std::size_t>(3 * n_bas));
  // The first four columns hold the label and are skipped. A line of four characters or fewer
  // leaves nothing to read and is reported as too few functions.
  const std::string numbers = line.size() > 4 ? line.substr(4) : std::string();
  if (!fortio::read_list_str(numbers, std::span<float>(v)).ok()) {
    error({std::string(imaginary ? " Error Reading BASI!" : " Error Reading BASR!") +
           " ...less Basis Functions than asked. Phase: " + fortio::edit("I2", iph)});
    return false;
  }
  for (int f = 1; f <= n_bas; ++f)
    for (int c = 0; c < 3; ++c) {
      // Three numbers per function, one after another: with two functions, numbers 4 to 6 belong
      // to function 2. Real and imaginary parts arrive on separate lines, so the part not on this
      // line is preserved. Without a BASI line the imaginary part stays at its initial zero.
      auto& z = b.basis(rep)(f)[static_cast<std::size_t>(c)];
      const float x = v[static_cast<std::size_t>(3 * (f - 1) + c)];
      z = imaginary ? std::complex<float>(z.real(), x) : std::complex<float>(x, z.imag());
    }
  return true;
}

// Signed number of a standard rotation in first..last; 0 when none matches.
int rotation_number(const cs::imat3& rot, int first, int last) {
  int isym = 0;
  cs::searchop(rot, first, last, isym);
  return isym;
}

// The operator duplicates a kept one shifted by a centring vector.
bool is_duplicate(const std::vector<op_block>& kept, const op_block& b) {
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    if (it->num != b.num) continue;
    for (int c = 0; c < cs::lattice_count; ++c) {
      float d = 0.0f;
      for (int i = 0; i < 3; ++i) {
        // The kept translation plus a centring vector is brought back by at most one cell and
        // compared: (1/2, 0, 0) with centring (1/2, 1/2, 0) gives (0, 1/2, 0). One subtraction is
        // enough when both lie in 0 to 1, and the translation of b is expected in that range too.
        float t = it->tr[static_cast<std::size_t>(i)] + cs::lattice_vectors[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
        if (t >= 1.0f) t -= 1.0f;
        d += std::fabs(t - b.tr[static_cast<std::size_t>(i)]);
      }
      if (d < 0.0001f) return true;
    }
  }
  return false;
}

}  // namespace

// Fills the phase's operator table from explicit records (Isy not 0) or from the space group
// already held in the phase (Isy 0). nmag is the largest number of magnetic or displacement
// matrices the caller allows. Errors are raised through the reader's error state and the function
// simply returns, possibly with the phase half filled, so callers have to check that state.
void read_symmetry(int iph, std::string_view symbol, int nmag) {
  auto& rs = state();
  auto& ph = rs.phase[iph];
  const int jbt = std::abs(ph.Jbt);
  const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15;
  const bool modulated = jbt == 15;
  const bool basis_form = ph.Isy == -2 && magnetic;
  ph.symm_text.clear();
  ph.symm_text_count = 0;
  int nsym_read = 0;
  bool imaginary = false;
  int rep_offset = 0;  // representations of the earlier basis-function phases

  if (ph.Isy != 0) {
    // 1. The count line.
    if (jbt == 15) {
      if (!fields("iiiii", ph.Nsym, ph.Cen, ph.Laue, ph.DepMat, ph.MagMat)) return;
    } else if (ph.Isy == -2) {
      if (!fields("iiiii", ph.Nsym, ph.Cen, ph.Laue, ph.MagMat, ph.N_Bas)) return;
      // Checked before the flags are read, since they go into an array of NBASIS elements.
      if (ph.N_Bas > pp::NBASIS) {
        limit_error("basis functions of a representation", ph.N_Bas, pp::NBASIS);
        return;
      }
      if (ph.N_Bas > 0) {
        std::array<int, pp::NBASIS> ind{};
        if (!fields("iiiiiiiiiiii", std::span<int>(ind.data(), static_cast<std::size_t>(ph.N_Bas)))) return;
        for (int k = 1; k <= ph.N_Bas; ++k) ph.coef_im_flag(k) = ind[static_cast<std::size_t>(k - 1)];
      }
    } else {
      if (!fields("iiii", ph.Nsym, ph.Cen, ph.Laue, ph.MagMat)) return;
    }
    nsym_read = ph.Nsym;
    if (nsym_read > pp::MAX_SYM_BLOCKS) {
      limit_error("explicit symmetry operators", nsym_read, pp::MAX_SYM_BLOCKS);
      return;
    }
    // 2. Checks.
    if (basis_form) {
      // Representations are numbered through all phases, so this one starts after the sum for the
      // earlier phases. With MagMat 2 and -1 before it and -3 here, rep_offset is 3 and the total
      // 6.
      for (int k = 1; k < iph; ++k) rep_offset += std::abs(rs.phase[k].MagMat);
      rs.total_irreps = std::abs(ph.MagMat) + rep_offset;
      if (rs.total_irreps > pp::NIREPS) {
        error({" Too many irreducible representations. Phase: " + fortio::edit("I3", iph)});
        return;
      }
    }
    // Counts that have no meaning for this kind of phase are zeroed before the checks, so they can
    // neither raise an error nor cause matrix records to be expected.
    if (!magnetic) ph.MagMat = 0;
    if (!modulated) ph.DepMat = 0;
    // In basis form MagMat counts representations and was held against NIREPS above, so the matrix
    // limit does not apply.
    if (!basis_form && ph.MagMat > nmag) {
      error({" Too many magnetic rotation matrices in phase " + fortio::edit("I2", iph)});
      return;
    }
    if (ph.DepMat > nmag) {
      error({" Too many atomic shifts rotation matrices in phase " + fortio::edit("I2", iph)});
      return;
    }
    // A negative MagMat announces a BASI line after each BASR line; its magnitude is still the
    // number of representations.
    imaginary = basis_form && ph.MagMat < 0;
  }

  // 3. Lattice, expansion factors and the rotation search range.
  cs::lattice_count = 1;
  cs::latsym(symbol);
  // Saved here because lattice_count may be set back to 1 below, while the factors need the true
  // number of centring vectors.
  const int numlat = cs::lattice_count;
  // Rotations are matched against entries 1 to 24, or 25 to 36 for the hexagonal frame, which
  // explicit operators select by Laue numbers 6 to 12.
  int first = 1, last = 24;
  if (ph.Isy != 0) {
    if (ph.MagMat != 0) {
      // With magnetic matrices or representations the centre is left out of the factor. For four
      // centring vectors and Cen 2 this gives 4 and 16, against 8 and 64 in the other branch.
      ph.sym_factor = static_cast<float>(numlat);
      ph.sym_factor2 = numlat * numlat;
    } else {
      ph.sym_factor = static_cast<float>(numlat * ph.Cen);
      ph.sym_factor2 = numlat * ph.Cen * numlat * ph.Cen;
      cs::lattice_count = 1;  // no centring comparison of the operators below
    }
    if (ph.Laue >= 6 && ph.Laue <= 12) first = 25, last = 36;
  } else {
    const cs::spacegroup_type& g = ph.phase_spacegroup;
    ph.Cen = std::max(g.centre_kind, 1);
    ph.Laue = cs::get_laue_num(g.laue_class);
    if (g.hexagonal) first = 25, last = 36;
    ph.sym_factor = static_cast<float>(numlat * ph.Cen);
    ph.sym_factor2 = numlat * ph.Cen * numlat * ph.Cen;
  }
  std::array<std::string, pp::MAX_SYM_BLOCKS> generator_text;
  generator_text.fill(std::string(80, ' '));
  bool generator_mode = false;

  // 4. One block per operator.
  const int nblocks = ph.Isy != 0 ? nsym_read : ph.phase_spacegroup.multiplicity;
  std::vector<op_block> kept;
  // Clears the library's flag, so that library_failed in the loop reports errors raised by the
  // loop's own calls.
  cs::init_err_symm();
  for (int k = 1; k <= nblocks; ++k) {
    op_block b;
    if (ph.Isy < 0) {
      std::string line;
      if (!operator_line(ph, line, true)) return;
      // The word is looked for on the first operator line alone and decides whether set_spacegroup
      // is told GEN or FIX.
      if (k == 1 && (line.substr(0, 3) == "gen" || line.substr(0, 3) == "GEN")) generator_mode = true;
      cs::read_xsym(line, 6, b.rot, &b.tr);
      if (library_failed()) return;
      // Text from column 6 on, the same part read_xsym was given, is kept for set_spacegroup.
      generator_text[static_cast<std::size_t>(k - 1)] = fortio::fixlen(line.substr(5), 80);
      if (basis_form) {
        for (int r = 1; r <= std::abs(ph.MagMat); ++r) {
          if (!basis_line(ph, iph, ph.N_Bas, false, b, r)) return;
          if (imaginary && !basis_line(ph, iph, ph.N_Bas, true, b, r)) return;
        }
      } else {
        // Displacement matrices come before magnetic ones in the file, so the two loops cannot be
        // exchanged.
        for (int m = 1; modulated && m <= ph.DepMat; ++m)
          if (!matrix_text(ph, b.dep(m))) return;
        for (int m = 1; magnetic && m <= ph.MagMat; ++m)
          if (!matrix_text(ph, b.mag(m))) return;
      }
    } else if (ph.Isy > 0) {
      auto& r = b.rot;
      auto& t = b.tr;
      if (!fields("iiifiiifiiif", r[0][0], r[0][1], r[0][2], t[0], r[1][0], r[1][1], r[1][2], t[1], r[2][0], r[2][1],
                  r[2][2], t[2]))
        return;
      std::string text;
      // set_spacegroup takes text, so an operator given as numbers is written out in symbolic
      // form.
      cs::get_symsymbi(b.rot, b.tr, text);
      generator_text[static_cast<std::size_t>(k - 1)] = fortio::fixlen(text, 80);
      for (int m = 1; modulated && m <= ph.DepMat; ++m)
        if (!matrix_line(b.dep(m))) return;
      for (int m = 1; magnetic && m <= ph.MagMat; ++m)
        if (!matrix_line(b.mag(m))) return;
    } else {
      const cs::symop_type& op = ph.phase_spacegroup.operators[static_cast<std::size_t>(k - 1)];
      b.rot = op.rot;
      b.tr = op.tr;
    }
    b.num = rotation_number(b.rot, first, last);
    // An unmatched rotation ends the phase whether or not the library raised an error; the call is
    // there to pass on its message.
    if (b.num == 0) {
      library_failed();
      return;
    }
    // Tested after the operator's matrices or basis lines have been read, so dropping a duplicate
    // leaves the file at the next operator.
    if (k > 1 && cs::lattice_count > 1 && is_duplicate(kept, b)) continue;
    // A full table brings a warning rather than an error. The loop goes on, so the records of the
    // surplus operators are still consumed.
    if (static_cast<int>(kept.size()) >= pp::N_EQ) {
      pravon_inout::mess_cons(" Warning!!, symmetry op. are possibly wrong!");
      pravon_inout::mess_cons(" Please, supply your own symmetry operators");
      continue;
    }
    for (int m = 1; modulated && m <= ph.DepMat; ++m) {
      auto& d = b.dep(m);
      d.num = rotation_number(d.m, 1, 36);
      // A displacement matrix need not be a standard rotation: its number then stays 0. The
      // library's flag is cleared so that the next operator is not blamed for it.
      cs::init_err_symm();
    }
    for (int m = 1; magnetic && !basis_form && m <= ph.MagMat; ++m) {
      auto& g = b.mag(m);
      g.num = rotation_number(g.m, 1, 36);
      // An unmatched magnetic matrix is kept with number 0 as well, but a message is shown.
      if (g.num == 0) {
        pravon_inout::mess_cons(fortio::fixlen(cs::err_symm_mess, 150));
        cs::init_err_symm();
      }
    }
    kept.push_back(b);
  }

  // 5. The space group of explicit operators.
  if (ph.Isy != 0) {
    // Uses the number of operators in the file, not the number kept after duplicates were dropped,
    // to match the texts collected in the loop.
    cs::set_spacegroup(symbol, ph.phase_spacegroup,
                       std::span<const std::string>(generator_text.data(), static_cast<std::size_t>(std::max(nsym_read, 0))),
                       nsym_read, generator_mode ? "GEN" : "FIX");
    if (library_failed()) return;
  }

  // 6. The operator table.
  int n = 0;
  for (const op_block& b : kept) {
    // With a centre, operators from a space group symbol come in pairs related by inversion. Those
    // with negative numbers are left out and Cen accounts for them: of the operators 1 and -1 of P
    // -1, the identity alone remains.
    if (ph.Isy == 0 && ph.Cen == 2 && b.num < 0) continue;
    ++n;
    ph.phase_symop(n) = {b.num, b.tr};
    ph.mag_matrix(n) = b.mag;
    ph.dep_matrix(n) = b.dep;
    if (basis_form)
      for (int r = 1; r <= std::abs(ph.MagMat); ++r)
        rs.basis_vectors(n)(rep_offset + r) =
            b.basis(r);
  }
  // From here on Nsym is the length of the operator table and no longer the count given in the
  // file.
  ph.Nsym = n;
  ph.symm_text_count = static_cast<int>(ph.symm_text.size());

  // 7. Time reversal of a combined phase with a magnetic symbol line.
  if ((jbt == 10 || jbt == 15) && ph.Isy == 0 && ph.mag_symbol_flag == 1) {
    ph.MagMat = 1;
    // One sign per operator and one more for the centre if there is one, 25 to a line: 48
    // operators with a centre make 49 numbers on two lines, 25 and 24.
    const int count = ph.Nsym + (ph.Cen != 1 ? 1 : 0);
    constexpr int per_line = 25;
    for (int from = 1; from <= count; from += per_line) {
      const int m = std::min(per_line, count - from + 1);
      if (!fields(std::string(static_cast<std::size_t>(m), 'i'),
                  std::span<int>(ph.time_reversal.data() + from, static_cast<std::size_t>(m))))
        return;
    }
    for (int i = 1; i <= ph.Nsym; ++i) {
      const int num = ph.phase_symop(i).num;
      // The list holds proper rotations from index 0, so number n is entry n - 1 and a negative
      // number means that entry with its signs reversed. The number cannot be 0 here, since
      // unmatched operators ended the phase earlier.
      cs::imat3 r = cs::ref_rotations[static_cast<std::size_t>(std::abs(num) - 1)];
      if (num < 0)
        for (auto& row : r)
          for (int& x : row) x = -x;
      const int det = math_3d::determ_a_i(r);
      auto& mm = ph.mag_matrix(i)[1];
      // A magnetic moment is an axial vector, so its matrix is the rotation times its determinant,
      // times the time-reversal sign. For the inversion, number -1 with determinant -1, the sign
      // +1 gives +1 and leaves the moment unchanged, while -1 gives -1 and reverses it.
      mm.num = (det < 0 ? -1 : 1) * ph.time_reversal(i) * num;
      mm.Ph = 0.0f;
    }
  }
}

}  // namespace read_pcr_mod
