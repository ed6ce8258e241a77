// propagation_vectors: equivalence of propagation vectors, the group of k,
// its star and coset decomposition, and their listing.
#include "TSLB_propagk.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "TSLB_math_gen.h"
#include "TSLB_reflct_util.h"
#include "fortio.h"

namespace propagation_vectors {

namespace ru = reflections_utilities;

namespace {

// Sorts the operators of a space group by what they do to a propagation vector k, and uses the
// result. k_star fills a group_k_type record, putting each operator's image of k either on an arm
// already found or on a new one; hk_equiv and write_group_k read that record, so it has to be
// built first. The equivalence tests on vectors all come down to one question: is a difference
// made of integers, and do these obey the rule of the lattice letter?
rvec3 negated(const rvec3& v) { return {-v[0], -v[1], -v[2]}; }

// Kinds 0 and 2 both count as centric here, but hk_equiv singles out kind 2, so the two must stay
// distinct.
bool centric(const spacegroup_type& sg) { return sg.centre_kind == 0 || sg.centre_kind == 2; }

// The rule of one lattice letter on the integer difference n.
bool reciprocal_translation(const std::array<long, 3>& n, char letter) {
  // Comparing the remainder with 0 also works for negative sums, where an odd number leaves -1.
  const auto even = [](long x) { return x % 2 == 0; };
  switch (letter) {
    case 'P': return true;
    case 'A': return even(n[1] + n[2]);
    case 'B': return even(n[0] + n[2]);
    case 'C': return even(n[0] + n[1]);
    case 'I': return even(n[0] + n[1] + n[2]);
    // The difference (1,0,1) gives -1+0+1 = 0 and passes, while (1,0,0) gives -1 and fails.
    case 'R': return (-n[0] + n[1] + n[2]) % 3 == 0;
    // The three pair sums are even only when the indices are all even or all odd: (1,1,1) passes,
    // (1,0,0) does not.
    case 'F': return even(n[0] + n[1]) && even(n[0] + n[2]) && even(n[1] + n[2]);
    default: return false;
  }
}

// Integrality is tested first, then rounding removes the float residue so that the parity rules
// work on exact integers. An empty lattice text yields a blank letter, which no rule accepts.
bool difference_is_translation(const rvec3& d, std::string_view lattice) {
  if (!math_gen::zbelongv(d)) return false;
  const std::array<long, 3> n{std::lround(d[0]), std::lround(d[1]), std::lround(d[2])};
  const std::string adjusted = fortio::adjustl(lattice);
  const char letter =
      adjusted.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(adjusted[0])));
  return reciprocal_translation(n, letter);
}

// Converts an operator number counted from 1 into an array index without a range check, so callers
// must bound the number first. The reference lives only as long as sg.
const crystallographic_symmetry::imat3& rot_of(const spacegroup_type& sg, int number) {
  return sg.operators[static_cast<std::size_t>(number - 1)].rot;
}

}  // namespace

bool k_equiv(const rvec3& k1, const rvec3& k2, std::string_view lattice) {
  return difference_is_translation({k1[0] - k2[0], k1[1] - k2[1], k1[2] - k2[2]}, lattice);
}

// Uses k - (-k) = 2k. For k = (1/2,0,0) the difference is (1,0,0): a translation for P, but not
// for C, where 1+0 is odd.
bool k_equiv_minus_k(const rvec3& k, std::string_view lattice) {
  return difference_is_translation({2.0f * k[0], 2.0f * k[1], 2.0f * k[2]}, lattice);
}

// One pass over the operators, in number order. With a P lattice, k = (1/2,0,0) and a fourfold
// axis along z, the image (-1/2,0,0) differs from k by an integer and joins G_k, (0,1/2,0) opens
// arm 2, and (0,-1/2,0) falls on that arm.
void k_star(const rvec3& k, const spacegroup_type& sg, group_k_type& gk) {
  // The record is cleared before the inputs are copied, so k and sg must not refer to members of
  // gk.
  gk = group_k_type{};
  gk.space_group = sg;
  // Operator 1 is taken to be the identity: it is entered by hand in G_k, arm 1 and coset 1, and
  // the loop starts at 2.
  gk.num_gk = 1;
  gk.gk_ops[0] = 1;
  gk.num_arms = 1;
  gk.arms[0] = k;
  gk.cosets[0][0] = 1;
  gk.minus_k_equiv = true;
  const std::string_view lattice = sg.lattice_letter;
  int n = std::clamp(sg.num_reduced_ops, 0, crystallographic_symmetry::max_reduced_ops);
  if (!centric(sg)) {
    gk.minus_k_equiv = k_equiv(k, negated(k), lattice);
  } else {
    // Operator n + 1 is the first of the inversion copies, the one that turns k into -k. It has to
    // be read before n is doubled.
    const rvec3 kp = ru::hr_r(k, rot_of(sg, n + 1));
    gk.minus_k_equiv = k_equiv(kp, k, lattice);
    n *= 2;
  }
  // The tables hold 48 entries per direction; 24 reduced operators of a centric group fill them
  // exactly.
  n = std::min(n, max_arms);
  // Since rows are indexed from 0, the member count of a column is also the row where its next
  // member goes.
  std::array<int, max_arms> filled{};  // members of each column
  filled[0] = 1;
  for (int i = 2; i <= n; ++i) {
    const rvec3 kp = ru::hr_r(k, rot_of(sg, i));
    if (k_equiv(kp, k, lattice)) {
      gk.gk_ops[static_cast<std::size_t>(gk.num_gk)] = i;
      gk.cosets[static_cast<std::size_t>(gk.num_gk)][0] = i;
      ++gk.num_gk;
      filled[0] = gk.num_gk;
      continue;
    }
    // Holds the arm number counted from 1, with 0 meaning that no arm matches. Stored arms are
    // inequivalent to one another, so the first hit decides.
    int arm = 0;
    for (int j = 0; j < gk.num_arms; ++j)
      if (k_equiv(kp, gk.arms[static_cast<std::size_t>(j)], lattice)) {
        arm = j + 1;
        break;
      }
    if (arm > 0) {
      const std::size_t j = static_cast<std::size_t>(arm - 1);
      gk.cosets[static_cast<std::size_t>(filled[j])][j] = i;
      ++filled[j];
    } else {
      const std::size_t j = static_cast<std::size_t>(gk.num_arms);
      // The image is kept as computed, without bringing it back into a unit cell, and later images
      // are compared with it.
      gk.arms[j] = kp;
      gk.cosets[0][j] = i;
      filled[j] = 1;
      ++gk.num_arms;
    }
  }
}

// Tries the operators of G_k in turn and stops at the first image of h that equals k.
bool hk_equiv(const rvec3& h, const rvec3& k, const group_k_type& gk,
              std::optional<bool> friedel) {
  const spacegroup_type& sg = gk.space_group;
  // With centre_kind 2 and k equivalent to -k, the inversion copies are already in G_k and produce
  // the opposites themselves, so the extra test would add nothing.
  const bool opposite = sg.centre_kind != 2 && friedel.value_or(false) && gk.minus_k_equiv;
  const int n = std::clamp(gk.num_gk, 0, max_gk_ops);
  for (int i = 0; i < n; ++i) {
    const int p = gk.gk_ops[static_cast<std::size_t>(i)];
    // Entries outside the operator table are passed over, so a record filled by other means cannot
    // index beyond it.
    if (p < 1 || p > crystallographic_symmetry::max_operators) continue;
    const rvec3 hp = ru::hr_r(h, rot_of(sg, p));
    if (ru::hkl_equalr(k, hp)) return true;
    if (opposite && ru::hkl_equalr(k, negated(hp))) return true;
  }
  return false;
}

void write_group_k(const group_k_type& gk, std::optional<int> unit) {
  const int lun = unit.value_or(6);
  const spacegroup_type& sg = gk.space_group;
  const rvec3& K = gk.arms[0];
  // Gives an empty text for a number outside the table, which lets the listing continue.
  const auto text_of = [&](int op) -> std::string {
    if (op < 1 || op > crystallographic_symmetry::max_operators) return std::string();
    return sg.operator_texts[static_cast<std::size_t>(op - 1)];
  };

  fortio::write(lun, "(a)", "");
  fortio::write(lun, "(a)", "      PROPAGATION VECTOR GROUP INFORMATION");
  fortio::write(lun, "(a)", "      ====================================");
  fortio::write(lun, "(a)", "");
  fortio::write(lun, "(a,3f8.4,a)", " => The input propagation vector is: K=(", K, " )");
  fortio::write(lun, "(a)",
                gk.minus_k_equiv ? " => K .. IS .. equivalent to -K "
                                 : " => K .. IS NOT .. equivalent to -K ");
  fortio::write(lun, "(a)",
                " => The operators following the k-vectors constitute the co-set decomposition "
                "G[Gk]");
  fortio::write(lun, "(a)",
                "    The list of equivalent k-vectors are also given on the right of operators.  "
                "   ");
  fortio::write(lun, "(a,i3,a)", " => The star of K is formed by the following ", gk.num_arms,
                " vectors:");
  fortio::write(lun, "(a)", "");

  // The widest operator text sets the field width, so that the vectors to the right of the
  // operators line up.
  int width = 0;
  const int nops = std::clamp(sg.multiplicity, 0, crystallographic_symmetry::max_operators);
  for (int i = 0; i < nops; ++i)
    width = std::max(width, fortio::len_trim(sg.operator_texts[static_cast<std::size_t>(i)]));
  // An empty widest text still prints a field of one character.
  const fortio::format member("(a,i3,a,a" + std::to_string(std::max(width, 1)) + ",a,3f8.4,a)");

  const int arms = std::clamp(gk.num_arms, 0, max_arms);
  for (int j = 1; j <= arms; ++j) {
    const std::size_t jj = static_cast<std::size_t>(j - 1);
    const std::string label = fortio::fixlen("k_" + std::to_string(j), 4);
    // Marks the arm that -K belongs to; when K is equivalent to -K this is arm 1.
    const std::string prefix =
        k_equiv(negated(K), gk.arms[jj], sg.lattice_letter) ? "  Eqv. -K: " : std::string(11, ' ');
    const int first = gk.cosets[0][jj];
    fortio::write(lun, "(a)", "");
    fortio::write(lun, "(a,3f8.4,a,i3,a,a)", prefix + label + " = (", gk.arms[jj], " )    Op: (",
                  first, ") ", fortio::trim(text_of(first)));
    // Starts at 2 because the first member was printed with the arm. A 0 ends the column, whereas
    // other numbers out of range are only skipped.
    for (int m = 2; m <= max_arms; ++m) {
      const int o = gk.cosets[static_cast<std::size_t>(m - 1)][jj];
      if (o == 0) break;
      if (o < 1 || o > crystallographic_symmetry::max_operators) continue;
      // The image is computed again from K because it may differ from the arm by a lattice vector,
      // and the listing shows the actual image.
      const rvec3 kp = ru::hr_r(K, rot_of(sg, o));
      // The 49 blanks match what stands before "Op:" on the arm's line: 11 for the prefix, 4 for
      // the label, 4 for " = (", 24 for the vector and 6 for " )" and its blanks.
      fortio::write(lun, member, std::string(49, ' ') + "Op: (", o, ") ",
                    fortio::fixlen(text_of(o), static_cast<std::size_t>(width)), "  -> ( ", kp,
                    " )");
    }
  }

  fortio::write(lun, "(a)", "");
  fortio::write(lun, "(a)", " => G_k has the following symmetry operators: ");
  fortio::write(lun, "(a)", "");
  const int ngk = std::clamp(gk.num_gk, 0, max_gk_ops);
  for (int i = 1; i <= ngk; ++i) {
    const int p = gk.gk_ops[static_cast<std::size_t>(i - 1)];
    fortio::write(lun, "(4x,i3,a,i3,a,a)", i, " SYMM(", p, ") = ", fortio::trim(text_of(p)));
  }
  if (sg.centre_kind == 1 && !gk.minus_k_equiv) {
    fortio::write(lun, "(a)", "");
    fortio::write(lun, "(a)",
                  " => The original space group is non-centrosymmetric and K is not equivalent "
                  "to -K");
    fortio::write(lun, "(a)",
                  "    If the vector k=-K does not appear within the arm of the K-vector, the "
                  "propagation");
    fortio::write(lun, "(a)",
                  "    vector k=-K should be included in applications where final vector "
                  "components have ");
    fortio::write(lun, "(a)", "    to be real values.   ");
    fortio::write(lun, "(a)", "");
  }
}

}  // namespace propagation_vectors
