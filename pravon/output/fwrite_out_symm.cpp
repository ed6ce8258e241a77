// write_out_mod::write_symm_info: the space group, the lattice and the
// reduced set of operators of a phase, with the magnetic matrices, phases or
// basis vectors of magnetic phases.
//
// The operator texts are the library's reference lists (the general
// positions of P m -3 m and P 6/m m m in International Tables order): the
// symmetry symbols, the rotation parts and the action on a moment; the
// action on a displacement is the same text in Dx, Dy, Dz.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "TSLB_symmetry.h"
#include "fwrite_out_detail.h"

namespace write_out_mod {

namespace cs = crystallographic_symmetry;

// Writes a phase's symmetry block to an output unit and holds the table lookups that block is
// built from. The lookups take 1-based numbers and return empty text outside their range, so a bad
// number leaves a blank field instead of reading past a table. write_symm_info turns each
// operator's signed code into such a number, then prints the operator followed by its matrices or
// basis vectors. It also changes the phase: for a phase described by its space group symbol it
// sets Laue and Cen.
std::string_view symmetry_symbol(int it, bool hexagonal) {
  if (hexagonal) return it >= 1 && it <= 24 ? cs::element_texts_hexa[static_cast<std::size_t>(it - 1)] : "";
  return it >= 1 && it <= 48 ? cs::element_texts_cubic[static_cast<std::size_t>(it - 1)] : "";
}

// Takes the same number as symmetry_symbol, so one value of it fills both columns of an operator
// line.
std::string_view rotation_part(int it, bool hexagonal) {
  if (hexagonal) return it >= 1 && it <= 24 ? cs::seitz_rot_hexa[static_cast<std::size_t>(it - 1)] : "";
  return it >= 1 && it <= 48 ? cs::seitz_rot_cubic[static_cast<std::size_t>(it - 1)] : "";
}

// Entries 1 to 48 are reached by cubic codes and 49 to 72 by hexagonal ones; matrix_entry does
// that mapping.
std::string_view magnetic_matrix_text(int entry) {
  return entry >= 1 && entry <= 72 ? cs::magnetic_texts[static_cast<std::size_t>(entry - 1)] : "";
}

// Works on a copy, since the reference text is shared; an entry out of range stays empty.
std::string displacement_matrix_text(int entry) {
  std::string t(magnetic_matrix_text(entry));
  std::replace(t.begin(), t.end(), 'M', 'D');
  return t;
}

std::string lattice_text(int lattice_index) {
  static constexpr const char* texts[8] = {
      "  P: { 000 }",
      "  A: { 000;  0  1/2 1/2 }+",
      "  B: { 000; 1/2  0  1/2 }+",
      "  C: { 000; 1/2 1/2  0  }+",
      "  I: { 000; 1/2 1/2 1/2 }+",
      "  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+",
      "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+",
      "  Z: { 000;  Unconventional Z-centering vectors  }+",
  };
  // An index outside 1 to 8 gives 51 blanks, so the field keeps its width.
  return fortio::fixlen(lattice_index >= 1 && lattice_index <= 8 ? texts[lattice_index - 1] : "", 51);
}

namespace {

using namespace detail;

// Entry of a signed rotation code in the magnetic / displacement texts.
int matrix_entry(int c, bool hexagonal) {
  const int a = std::abs(c);
  // Negative codes follow the 24 positive ones: 3 gives entry 3 and -3 gives 27.
  if (!hexagonal || a < 24) return a + (c < 0 ? 24 : 0);
  // Hexagonal codes above 24 go behind the 48 cubic entries, twelve per sign: 25 gives 49, -25
  // gives 61 and -36 gives 72, the last entry.
  return 48 + a - 24 + (c < 0 ? 12 : 0);
}

// Six vectors "( f8.4 f8.4 f8.4) " per line, continuation lines after 26 blanks.
void basis_lines(int unit, std::string_view head, const std::vector<std::array<float, 3>>& vectors) {
  std::string line = " " + std::string(head);
  for (std::size_t j = 0; j < vectors.size(); ++j) {
    // The full line is flushed before the next vector is added, not after the sixth, so exactly
    // six vectors leave no empty continuation line. Thirteen vectors give lines of 6, 6 and 1.
    if (j > 0 && j % 6 == 0) {
      fortio::write_record(unit, line);
      // The width matches the leading blank plus the 25-character heads passed below, which keeps
      // the columns aligned.
      line = std::string(26, ' ');
    }
    line += fortio::write_str("(a,3f8.4,a)", "(", vectors[j], ") ");
  }
  fortio::write_record(unit, line);
}

}  // namespace

void write_symm_info(int phase_number, int unit) {
  const pp::refinement_state_type& rs = state();
  pp::phase_state& f = phase(phase_number);
  const cs::spacegroup_type& g = f.phase_spacegroup;
  const int jbt = std::abs(f.Jbt);
  const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15;
  // A basis phase prints vectors in place of matrices, and the indicator block after the
  // operators.
  const bool basis = magnetic && f.Isy == -2;
  bool hexagonal = false;
  auto line = [unit](std::string_view t) { fortio::write_record(unit, t); };
  if (f.Isy == 0) {
    f.Laue = cs::get_laue_num(g.laue_class);
    // A centre off the origin counts as acentric, as the operator table does.
    f.Cen = std::max(g.centre_kind, 1);
    line("");
    line(" => Symmetry information on space group: " + fortio::fixlen(f.spgr_symbol, 20));
    if (g.number == 0) {
      const std::string symbol = fortio::trim(f.spgr_symbol).substr(0, 60);
      // The fixed words take 65 of the 80 characters, so a symbol longer than 15 pushes the end of
      // the message out.
      stop((" Space Group Symbol " + symbol + " is illegal: reflections cannot be generated!").substr(0, 80));
    }
    cs::latsym(f.spgr_symbol);
    fortio::write(unit, "(a,i4)", " -> The multiplicity of the general position is:", g.multiplicity);
    line(" -> The space group is " + fortio::fixlen(g.centrosymmetry, 25));
    line(" -> Lattice type" + lattice_text(cs::lattice_kind));
    line(" -> Reduced set of symmetry operators:");
    line("");
    hexagonal = g.hexagonal;
  } else {
    line("");
    line(" => Symmetry operators read from file");
    line("");
    fortio::write(unit, "(a,i3,a,i3)", "  => NUMSPG:", f.Laue, " NMAGR:", f.MagMat);
    line("");
    fortio::write(unit, "(a,i4)", " -> The multiplicity of the general position is:", f.Nsym);
    line(" -> The structure is treated as" +
         std::string(f.Cen == 1 ? " non-centrosymmetric     " : " centrosymmetric         ").substr(0, 20));
    line("");
    // No space group entry is consulted here, so the hexagonal tables are chosen from the Laue
    // number.
    hexagonal = f.Laue >= 6 && f.Laue <= 12;
  }
  line("  No.  IT   Symmetry symbol    Rotation part     Associated Translation");

  const int nbasis = f.N_Bas;
  // The representations of basis-function phases are counted over the run.
  int rep_offset = 0;
  // With MagMat 2 and -3 in two earlier phases the offset is 5, and this phase starts at
  // representation 6.
  for (int q = 1; q < phase_number; ++q) rep_offset += std::abs(phase(q).MagMat);
  for (int k = 1; k <= f.Nsym && k <= pp::N_EQ; ++k) {
    const pp::phase_symop_type& op = f.phase_symop(k);
    const int c = op.num, a = std::abs(c);
    // The symbol tables hold only 24 hexagonal entries, so this numbering differs from
    // matrix_entry: code 25 gives 1 and -25 gives 13. Cubic codes number alike in both.
    const int it = hexagonal ? (c < 0 ? a - 12 : a - 24) : a + (c < 0 ? 24 : 0);
    const std::string rot(rotation_part(it, hexagonal));
    fortio::write(unit, "(i4,a,i2,a,a14,a,a,a,3f8.4,a)", k, ": (", it, ") ", fortio::fixlen(symmetry_symbol(it, hexagonal), 14),
                  " --> ", fortio::fixlen(rot, hexagonal ? 14 : 10), " + {", op.tr, "}");
    if (basis) {
      for (int j = 1; j <= std::abs(f.MagMat); ++j) {
        const int rep = rep_offset + j;
        if (rep > pp::NIREPS) break;
        std::vector<std::array<float, 3>> re, im;
        for (int b = 1; b <= nbasis && b <= pp::NBASIS; ++b) {
          const auto& v = rs.basis_vectors(k)(rep)(b);
          re.push_back({v[0].real(), v[1].real(), v[2].real()});
          im.push_back({v[0].imag(), v[1].imag(), v[2].imag()});
        }
        basis_lines(unit, "  Basis Vectors (Real) : ", re);
        // The sign of MagMat is a switch: a negative value adds the imaginary parts, and its size
        // is the number of representations.
        if (f.MagMat < 0) basis_lines(unit, "  Basis Vectors (Imag) : ", im);
      }
      // Skips the matrix output below, which a positive MagMat would otherwise trigger for a basis
      // phase too.
      continue;
    }
    if (jbt == 15)
      for (int j = 1; j <= f.DepMat && j <= pp::NMAGM; ++j) {
        const pp::sym_matrix_type& d = f.dep_matrix(k)(j);
        fortio::write(unit, "(4x,a,i2,a,a,a,f12.4)", "  (", j, "): ", displacement_matrix_text(matrix_entry(d.num, hexagonal)),
                      " DPhas: ", d.Ph);
      }
    if (magnetic && f.MagMat > 0)
      for (int j = 1; j <= f.MagMat && j <= pp::NMAGM; ++j) {
        const pp::sym_matrix_type& m = f.mag_matrix(k)(j);
        fortio::write(unit, "(4x,a,i2,a,a,a,f12.4)", "  (", j, "): ",
                      fortio::fixlen(magnetic_matrix_text(matrix_entry(m.num, hexagonal)), 19), " MPhas: ", m.Ph);
      }
  }

  if (basis) {
    line("");
    line(" => Real(0)-Imaginary(1) indicators of basis functions coefficients");
    std::string l = "    ";
    for (int b = 1; b <= nbasis && b <= pp::NBASIS; ++b) {
      // Vector numbers from 10 on take the two characters they need.
      l += "  C" + std::to_string(b) + ":" + std::to_string(f.coef_im_flag(b)) + "  ";
      // Breaks after nine flags only if more follow; with 18 functions the second line is left to
      // the write after the loop.
      if (b % 9 == 0 && b < nbasis) {
        line(l);
        l = "    ";
      }
    }
    line(l);
  }
  // The flag is read from the slot just after the last operator, so Nsym may equal N_EQ at most.
  // Cen was set above for symbol phases, and a value of 1 leaves centre at 0, which prints
  // nothing.
  const int centre = (f.mag_symbol_flag == 1 && f.Cen != 1 && f.Nsym + 1 <= pp::N_EQ + 1)
                         ? f.time_reversal(f.Nsym + 1)
                         : 0;
  if (centre == -1 || centre == 1) {
    line("");
    line(centre == -1 ? " => The magnetic structure is non-centrosymmetric" : " => The magnetic structure is centrosymmetric");
    line("");
  }
}

}  // namespace write_out_mod
