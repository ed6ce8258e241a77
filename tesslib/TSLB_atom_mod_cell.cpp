// atom_module: the atoms of a unit cell (atoms_cell_type), its allocation and
// the copies between it and atom lists, the expansion of an asymmetric unit
// into the cell, the atoms of the cell with their multiplicities, and the
// merging of an atom list with the peaks of a density map.
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "TSLB_atom_mod.h"
#include "TSLB_math_gen.h"
#include "fortio.h"

namespace atom_module {

namespace cs = crystallographic_symmetry;

namespace {

// Raises the shared error flag and stores the message at its fixed length. Each caller returns
// right after it, before changing its output arguments. No routine here lowers the flag, so a
// caller that tests it must clear it beforehand.
void set_error(std::string_view message) {
  err_atmd = true;
  err_atmd_mess = fortio::fixlen(message, err_atmd_mess_len);
}

// Operators 1..n of the group that generate the cell: every operator of the
// list for the conventional cell; otherwise the reduced set, with its
// inverted copies for a centric group (centre at the origin or away from
// it), which generate the primitive cell. Never more than the list holds.
int operators_used(const cs::spacegroup_type& g, bool conventional) {
  // The clamp keeps every later index into the operator array within bounds, even when the group
  // is empty or states too large a multiplicity.
  const int listed = std::clamp(g.multiplicity, 0, cs::max_operators);
  if (conventional) return listed;
  // Callers take the first n operators, so the list must begin with the reduced set, followed by
  // its inverted copies and then the centred ones. With 4 reduced operators, centre_kind 0 and a
  // multiplicity of 16, the primitive cell uses operators 1 to 8 and the conventional cell all 16.
  int n = g.num_reduced_ops;
  if (g.centre_kind == 0 || g.centre_kind == 2) n *= 2;
  return std::clamp(n, 0, listed);
}

rvec3 minus(const rvec3& a, const rvec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// True when v is a translation of the group's lattice: an integer vector or,
// with centring, an integer vector plus one of the group's own centring
// vectors (so that an unconventional lattice is tested against its vectors).
bool lattice_translation(const rvec3& v, const cs::spacegroup_type& g, bool with_centring) {
  if (math_gen::zbelongv(v)) return true;
  if (!with_centring) return false;
  // Entry 0 is skipped, since integer vectors have already been accepted above. With a centring
  // vector (1/2, 1/2, 0), the difference (0.5, -0.5, 0) leaves (0, -1, 0), an integer vector, and
  // so counts as a lattice translation.
  const int L = std::min(g.num_lattice_points, cs::max_lattice_points);
  for (int k = 1; k < L; ++k)
    if (math_gen::zbelongv(minus(v, g.centring_vectors[static_cast<std::size_t>(k)]))) return true;
  return false;
}

// Label of copy k of an atom: the label without trailing blanks (at most 10
// characters), "_" when there is room, then k; cut to 10 characters.
std::string copy_label(std::string_view lab, int k) {
  // "Fe1" with k = 2 becomes "Fe1_2", padded with blanks to 10 characters. A one-digit number
  // survives the final cut only when the trimmed label has at most 8 characters.
  std::string s = fortio::trim(lab.substr(0, std::min(lab.size(), cell_name_len)));
  if (s.size() < cell_name_len) s += '_';
  s += std::to_string(k);
  return fortio::fixlen(s, cell_name_len);
}

// The number of atoms that the arrays named by the mask all hold.
enum : unsigned { a_noms = 1, a_xyz = 2, a_charge = 4, a_moment = 8, a_varf = 16 };
// Arrays that are not in the mask put no limit on the result, so a routine must name each array it
// indexes, and only those. An empty mask returns the largest int.
int room(const atoms_cell_type& ac, unsigned mask) {
  int n = std::numeric_limits<int>::max();
  if (mask & a_noms) n = std::min(n, ac.noms.size());
  if (mask & a_xyz) n = std::min(n, ac.xyz.size());
  if (mask & a_charge) n = std::min(n, ac.charge.size());
  if (mask & a_moment) n = std::min(n, ac.moment.size());
  if (mask & a_varf) n = std::min(n, ac.var_free.size());
  return n;
}

// A negative count passes this test; callers that go on to size or loop with the count first raise
// it to 0.
bool list_holds(const atom_list_type& list, const char* routine) {
  if (list.natoms <= list.atom.size()) return true;
  set_error(std::string(" The atom list holds fewer atoms than its count in ") + routine);
  return false;
}

}  // namespace

// The smallest extent decides, because an atom index must be valid in all of these arrays at once.
// ddist and ddlab are left out: they are flat arrays of atoms times neighbours, so their length is
// not a number of atoms.
int atoms_cell_type::atom_capacity() const {
  int n = std::min({noms.size(), xyz.size(), charge.size(), moment.size(), var_free.size(),
                    neighb.size()});
  return std::min({n, neighb_atom.rows(), distance.rows(), trans.rows()});
}

// ------------------------------------------------------------- allocation

void allocate_atoms_cell(int n_asym, int mult, float dmax, atoms_cell_type& ac) {
  constexpr std::int64_t max32 = std::numeric_limits<std::int32_t>::max();
  // The product is formed in 64 bits so that it can be tested before it is narrowed: 50,000,000
  // atoms times 192 operators is 9.6e9, far beyond a 32-bit integer.
  const std::int64_t nat64 = static_cast<std::int64_t>(n_asym) * mult;
  if (nat64 > max32 || nat64 < -max32) {
    set_error(" Too many atoms asked in ALLOCATE_ATOMS_CELL");
    return;
  }
  const int nat = static_cast<int>(nat64);
  // Neighbours of a sphere of radius dmax at a packing density of 0.74048
  // with atoms 1.1 angstrom apart; the product is a 32-bit real.
  const float r = 0.90909088f * dmax;
  const float estimate = 0.74048f * (r * r * r);
  // As a float, max32 rounds up to 2147483648, so the test must be >= for the rounded estimate to
  // fit an int. The finiteness test also stops a NaN, which would pass the comparison.
  if (!std::isfinite(estimate) || estimate >= static_cast<float>(max32)) {
    set_error(" Distance limit too large in ALLOCATE_ATOMS_CELL");
    return;
  }
  int ndist = static_cast<int>(std::lround(estimate));
  // There are at least as many neighbour columns as atoms. With dmax = 3.3 the estimate is about
  // 20, but a cell of 80 atoms still gets 80 columns.
  if (ndist <= nat) ndist = nat;
  const int rows = std::max(nat, 0), cols = std::max(ndist, 0);
  // Length of the flat arrays ddist and ddlab. Since cols is never below rows, more than 46340
  // atoms are refused whatever dmax is, because 46341 squared exceeds the 32-bit range.
  const std::int64_t flat = static_cast<std::int64_t>(rows) * cols;
  if (flat > max32) {
    set_error(" Too many neighbours asked in ALLOCATE_ATOMS_CELL");
    return;
  }
  // Arrays that are allocated keep their extents: they must hold the atoms.
  const auto short_vec = [rows](const auto& v) { return v.allocated() && v.size() < rows; };
  const auto short_mat = [rows](const auto& m) { return m.allocated() && m.rows() < rows; };
  if (short_vec(ac.noms) || short_vec(ac.xyz) || short_vec(ac.charge) || short_vec(ac.moment) ||
      short_vec(ac.var_free) || short_vec(ac.neighb) || short_mat(ac.neighb_atom) ||
      short_mat(ac.distance) || short_mat(ac.trans)) {
    set_error(" The arrays of the atoms in the cell are allocated for fewer atoms:"
              " deallocate them first (ALLOCATE_ATOMS_CELL)");
    return;
  }
  // New arrays are first built in a local object. If memory runs out halfway, the local object
  // frees what it got and ac stays exactly as it was.
  atoms_cell_type fresh;
  try {
    const auto need_vec = [](auto& mine, auto& copy, int n, const auto& value) {
      if (!mine.allocated()) copy.allocate(n, value);
    };
    const auto need_mat = [rows, cols](auto& mine, auto& copy, const auto& value) {
      if (!mine.allocated()) copy.allocate(rows, cols, value);
    };
    need_vec(ac.noms, fresh.noms, rows, std::string(cell_name_len, ' '));
    need_vec(ac.xyz, fresh.xyz, rows, rvec3{});
    need_vec(ac.charge, fresh.charge, rows, 0.0f);
    need_vec(ac.moment, fresh.moment, rows, 0.0f);
    need_vec(ac.var_free, fresh.var_free, rows, std::array<float, 10>{});
    need_vec(ac.neighb, fresh.neighb, rows, 0);
    need_mat(ac.neighb_atom, fresh.neighb_atom, 0);
    need_mat(ac.distance, fresh.distance, 0.0f);
    need_mat(ac.trans, fresh.trans, rvec3{});
    need_vec(ac.ddist, fresh.ddist, static_cast<int>(flat), 0.0f);
    need_vec(ac.ddlab, fresh.ddlab, static_cast<int>(flat), std::string(cell_dlab_len, ' '));
  } catch (const std::bad_alloc&) {
    set_error(" Not enough memory for the atoms in the cell (ALLOCATE_ATOMS_CELL)");
    return;
  } catch (const std::length_error&) {
    set_error(" Not enough memory for the atoms in the cell (ALLOCATE_ATOMS_CELL)");
    return;
  }
  // Reached only when every allocation has succeeded. Arrays that ac already had are kept, and the
  // others are moved in without copying their contents.
  const auto take = [](auto& mine, auto& copy) {
    if (!mine.allocated()) mine = std::move(copy);
  };
  take(ac.noms, fresh.noms);
  take(ac.xyz, fresh.xyz);
  take(ac.charge, fresh.charge);
  take(ac.moment, fresh.moment);
  take(ac.var_free, fresh.var_free);
  take(ac.neighb, fresh.neighb);
  take(ac.neighb_atom, fresh.neighb_atom);
  take(ac.distance, fresh.distance);
  take(ac.trans, fresh.trans);
  take(ac.ddist, fresh.ddist);
  take(ac.ddlab, fresh.ddlab);
  ac.nat = nat;
  // The local ndist only sized the columns; the member restarts at 0.
  ac.ndist = 0;
  // The fills matter for the arrays that were kept: without them, values of a previous cell would
  // remain, also beyond the new nat.
  ac.noms.fill(std::string(cell_name_len, ' '));
  ac.xyz.fill(rvec3{});
  ac.charge.fill(0.0f);
  ac.moment.fill(0.0f);
  ac.var_free.fill(std::array<float, 10>{});
  ac.neighb.fill(0);
  ac.neighb_atom.fill(0);
  ac.distance.fill(0.0f);
  ac.trans.fill(rvec3{});
  ac.ddist.fill(0.0f);
  ac.ddlab.fill(std::string(cell_dlab_len, ' '));
}

// Has to be called before asking allocate_atoms_cell for more atoms than the arrays hold, since
// that routine refuses to enlarge them. nat and ndist are not changed here.
void deallocate_atoms_cell(atoms_cell_type& ac) {
  ac.noms.deallocate();
  ac.xyz.deallocate();
  ac.charge.deallocate();
  ac.moment.deallocate();
  ac.var_free.deallocate();
  ac.neighb.deallocate();
  ac.neighb_atom.deallocate();
  ac.distance.deallocate();
  ac.trans.deallocate();
  ac.ddist.deallocate();
  ac.ddlab.deallocate();
}

// ------------------------------------------------------------------ copies

void atoms_cell_to_list(const atoms_cell_type& ac, atom_list_type& list) {
  // The list must already have room for nat atoms, as it is not allocated here. On failure neither
  // its count nor its atoms are touched.
  const int n = ac.nat;
  if (n > list.atom.size() || n > room(ac, a_noms | a_xyz | a_charge | a_moment | a_varf)) {
    set_error(" The atom list or the atoms in the cell hold fewer atoms than nat (ATOMS_CELL_TO_LIST)");
    return;
  }
  list.natoms = n;
  for (int i = 1; i <= n; ++i) {
    atom_type& at = list.atom(i);
    const std::string& name = ac.noms(i);
    at.lab = fortio::fixlen(name, cell_name_len);
    // The symbol is derived from the first two characters of the name: "Fe1_2" gives "Fe".
    at.chem_symb = fortio::fixlen(std::string_view(name).substr(0, std::min<std::size_t>(2, name.size())), 2);
    at.x = ac.xyz(i);
    // Occupancy, Biso, multiplicity and atomic number are not taken from the cell and get neutral
    // values. Fields not assigned in this loop, such as the active flag, keep what the list entry
    // held before.
    at.occ = 1.0f;
    at.biso = 0.0f;
    at.mult = 1;
    at.z = 0;
    at.varf = ac.var_free(i);
    at.charge = ac.charge(i);
    at.moment = ac.moment(i);
  }
}

void atom_list_to_cell(const atom_list_type& list, atoms_cell_type& ac) {
  // Only names, positions and var_free are transferred, so the size check leaves out charge and
  // moment, whose arrays keep their contents.
  const int n = list.natoms;
  if (n > list.atom.size() || n > room(ac, a_noms | a_xyz | a_varf)) {
    set_error(" The atom list or the atoms in the cell hold fewer atoms than natoms (ATOM_LIST_TO_CELL)");
    return;
  }
  ac.nat = n;
  for (int i = 1; i <= n; ++i) {
    const atom_type& at = list.atom(i);
    ac.noms(i) = fortio::fixlen(at.lab, cell_name_len);
    ac.xyz(i) = at.x;
    ac.var_free(i) = at.varf;
  }
}

// --------------------------------------------------------------- expansion

void atlist1_extencell_atlist2(const cs::spacegroup_type& spg, const atom_list_type& a,
                               atom_list_type& b, bool conventional) {
  // All results are gathered in work, and a is no longer read once b is allocated, so the same
  // list may be passed for both.
  if (!list_holds(a, "ATLIST1_EXTENCELL_ATLIST2")) return;
  const int na = std::max(a.natoms, 0);
  const int n_op = operators_used(spg, conventional);
  std::vector<atom_type> work;
  work.reserve(static_cast<std::size_t>(na) * static_cast<std::size_t>(std::max(n_op, 1)));
  std::vector<rvec3> positions;
  std::vector<std::size_t> copy_of;  // work entry of each position
  positions.reserve(static_cast<std::size_t>(std::max(n_op, 1)));
  copy_of.reserve(positions.capacity());
  for (int i = 1; i <= na; ++i) {
    const atom_type& at = a.atom(i);
    // Inactive atoms are dropped with all their images, so b can hold fewer atoms than a even
    // without symmetry.
    if (!at.active) continue;
    const rvec3 x = math_gen::modulo_lat(at.x);
    work.push_back(at);
    work.back().x = x;
    // positions and copy_of run in parallel and restart for each atom. Images are therefore
    // compared only with those of the same atom; two different atoms on one site are never merged.
    // Indices are stored, not pointers, so they stay valid as work grows.
    positions.assign(1, x);
    copy_of.assign(1, work.size() - 1);
    // The atom itself stands for operator 1, so the operator list must begin with the identity.
    for (int j = 2; j <= n_op; ++j) {
      const rvec3 p = math_gen::modulo_lat(cs::applyso(spg.operators[static_cast<std::size_t>(j - 1)], x));
      std::size_t k = 0;
      while (k < positions.size() && !lattice_translation(minus(p, positions[k]), spg, !conventional)) ++k;
      // An image that falls on a known position adds its occupancy there and makes no new atom. An
      // atom on an inversion centre with occupancy 0.5 and 2 operators gives one entry of 0.5 +
      // 0.5 = 1.0.
      if (k < positions.size()) {
        work[copy_of[k]].occ += at.occ;
        continue;
      }
      positions.push_back(p);
      atom_type copy = at;
      copy.x = p;
      copy.active = true;
      copy.mult = 1;
      // The size is read after the push, so the first new image is number 2: "Fe1" keeps its label
      // and is followed by "Fe1_2", "Fe1_3" and so on.
      copy.lab = copy_label(at.lab, static_cast<int>(positions.size()));
      work.push_back(std::move(copy));
      copy_of.push_back(work.size() - 1);
    }
  }
  const int nt = static_cast<int>(work.size());
  allocate_atom_list(nt, b);
  for (int i = 1; i <= nt; ++i) b.atom(i) = std::move(work[static_cast<std::size_t>(i - 1)]);
}

void multi(int lun, bool print, bool conventional, const cs::spacegroup_type& spg,
           atom_list_type& a, atoms_cell_type& ac) {
  if (!list_holds(a, "MULTI")) return;
  const int na = std::max(a.natoms, 0);
  const int n_op = operators_used(spg, conventional);
  struct copy_entry {
    int atom;  // 1..na
    int copy;  // 1..
    rvec3 x;
  };
  std::vector<copy_entry> copies;
  std::vector<rvec3> positions;
  // Multiplicities wait here until the room check has passed, so a failure leaves both a and ac
  // unchanged.
  std::vector<int> counts(static_cast<std::size_t>(na), 0);
  for (int i = 1; i <= na; ++i) {
    // The atom's own position is kept as given, while its images go through modulo_lat. The
    // comparison ignores integer shifts, so it works for both. The active flag is not consulted:
    // every atom is expanded.
    const rvec3 x = a.atom(i).x;
    positions.assign(1, x);
    copies.push_back({i, 1, x});
    for (int j = 2; j <= n_op; ++j) {
      const rvec3 p = math_gen::modulo_lat(cs::applyso(spg.operators[static_cast<std::size_t>(j - 1)], x));
      bool known = false;
      for (std::size_t k = 0; k < positions.size() && !known; ++k)
        known = lattice_translation(minus(positions[k], p), spg, !conventional);
      if (known) continue;
      positions.push_back(p);
      copies.push_back({i, static_cast<int>(positions.size()), p});
    }
    counts[static_cast<std::size_t>(i - 1)] = static_cast<int>(positions.size());
  }
  const int m = static_cast<int>(copies.size());
  // var_free is not written by this routine, so its size does not count.
  if (m > room(ac, a_noms | a_xyz | a_charge | a_moment)) {
    set_error(" The atoms in the cell have no room for every copy of the atoms (MULTI)");
    return;
  }
  if (print) {
    if (conventional) {
      fortio::write(lun, "(/,a)", "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
      fortio::write(lun, "(a,/)", "     =============================================== ");
    } else {
      fortio::write(lun, "(/,a)", "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ");
      fortio::write(lun, "(a,/)", "     =========================================== ");
    }
  }
  for (int e = 1; e <= m; ++e) {
    const copy_entry& c = copies[static_cast<std::size_t>(e - 1)];
    const atom_type& at = a.atom(c.atom);
    const std::string s = fortio::fixlen(at.lab, 5);
    if (print && c.copy == 1) fortio::write(lun, "(/,a,a)", " => Equivalent positions of atom: ", s);
    // The edit width follows the number of digits so that no blank gets into the name: copy 3 of
    // "Fe1" is "Fe1_3" and copy 12 is "Fe1_12". Unlike in the list expansion, the first copy is
    // numbered too.
    const std::string number = fortio::edit(c.copy < 10 ? "I1" : "I2", c.copy);
    ac.noms(e) = fortio::fixlen(fortio::trim(s) + "_" + number, cell_name_len);
    ac.xyz(e) = c.x;
    ac.charge(e) = at.charge;
    ac.moment(e) = at.moment;
    if (print)
      fortio::write(lun, "(7x,a5,2x,3f10.5,a,f6.3,a,f6.3)", std::string_view(ac.noms(e)).substr(0, 5),
                    c.x, "   M = ", at.moment, " Q = ", at.charge);
  }
  // The multiplicity is the number of distinct positions in the chosen cell. In P-1 an atom on an
  // inversion centre gets 1 and one in a general position gets 2.
  for (int i = 1; i <= na; ++i) a.atom(i).mult = counts[static_cast<std::size_t>(i - 1)];
  if (print) {
    fortio::write(lun, "(a)", "");
    fortio::write(lun, "(a)", "");
  }
  ac.nat = m;
}

// ------------------------------------------------------------------- peaks

void merge_atoms_peaks(const crystal_types::crystal_cell_type& cell, const atom_list_type& a,
                       int np, std::span<const peak_type> peaks, const cs::spacegroup_type& spg,
                       atom_list_type& b) {
  if (!list_holds(a, "MERGE_ATOMS_PEAKS")) return;
  // The span size is capped at the largest int before the cast, so a huge span cannot turn into a
  // negative limit.
  if (np > static_cast<int>(std::min<std::size_t>(peaks.size(), std::numeric_limits<int>::max()))) {
    set_error(" More peaks asked than given in MERGE_ATOMS_PEAKS");
    return;
  }
  const int na = std::max(a.natoms, 0);
  np = std::max(np, 0);
  // The full operator list already includes the centring translations, which is why the distance
  // test below needs to try integer translations only.
  const int n_op = operators_used(spg, true);
  const auto& C = cell.Cr_Orth_cel;
  constexpr float near = 0.25f;  // angstrom
  // True when some lattice image of d is within 0.25 angstrom of the origin:
  // d is first brought to its nearest integer image, then the neighbouring
  // cells are tried (an oblique cell may put the shortest image there).
  const auto close = [&C](const rvec3& d0) {
    // Example: a difference of 0.98 along a 10 angstrom axis becomes -0.02, or 0.2 angstrom, and
    // counts as close although the raw difference is 9.8 angstrom.
    const rvec3 d{d0[0] - std::round(d0[0]), d0[1] - std::round(d0[1]), d0[2] - std::round(d0[2])};
    for (int t0 = -1; t0 <= 1; ++t0)
      for (int t1 = -1; t1 <= 1; ++t1)
        for (int t2 = -1; t2 <= 1; ++t2) {
          const rvec3 v{d[0] + static_cast<float>(t0), d[1] + static_cast<float>(t1), d[2] + static_cast<float>(t2)};
          float len2 = 0.0f;
          for (int r = 0; r < 3; ++r) {
            const float c = C[r][0] * v[0] + C[r][1] * v[1] + C[r][2] * v[2];
            len2 += c * c;
          }
          if (std::sqrt(len2) <= near) return true;
        }
    return false;
  };
  // Peaks are numbered from 1 so that 0 can mean that no peak matches the atom.
  std::vector<int> match(static_cast<std::size_t>(na), 0);
  std::vector<char> peak_taken(static_cast<std::size_t>(np), 0);
  for (int i = 1; i <= na; ++i) {
    const rvec3 av = math_gen::modulo_lat(a.atom(i).x);
    for (int j = 1; j <= np; ++j) {
      const peak_type& pk = peaks[static_cast<std::size_t>(j - 1)];
      const rvec3 px{pk[0], pk[1], pk[2]};
      for (int k = 1; k <= n_op; ++k) {
        const rvec3 p = math_gen::modulo_lat(cs::applyso(spg.operators[static_cast<std::size_t>(k - 1)], px));
        if (close(minus(p, av))) {
          // The break leaves only the loop over operators, so the remaining peaks are still tried.
          // When several lie near one atom, the last one gives the match, but each is marked as
          // taken and none of them is added as a new atom later. One peak may also match several
          // atoms.
          match[static_cast<std::size_t>(i - 1)] = j;
          peak_taken[static_cast<std::size_t>(j - 1)] = 1;
          break;
        }
      }
    }
  }
  // Gives the exact final size for the reserve: each atom appears once, matched or not, plus the
  // peaks nobody took.
  int free_peaks = 0;
  for (char t : peak_taken) free_peaks += t ? 0 : 1;
  std::vector<atom_type> out;
  out.reserve(static_cast<std::size_t>(na + free_peaks));
  // Output order is matched atoms, then unmatched atoms, then free peaks, with the input order
  // kept inside each group.
  for (int i = 1; i <= na; ++i)
    if (const int j = match[static_cast<std::size_t>(i - 1)]; j > 0) {
      out.push_back(a.atom(i));
      // The symbol of a matched atom is replaced by the number of its peak, right-justified in two
      // columns: peak 7 gives " 7".
      out.back().chem_symb = fortio::edit("I2", j);
    }
  for (int i = 1; i <= na; ++i)
    if (match[static_cast<std::size_t>(i - 1)] == 0) out.push_back(a.atom(i));
  for (int j = 1; j <= np; ++j) {
    if (peak_taken[static_cast<std::size_t>(j - 1)]) continue;
    const peak_type& pk = peaks[static_cast<std::size_t>(j - 1)];
    atom_type at;
    // The number in the label is the place in the merged list, not the peak number: after 3 atoms
    // the first free peak is "Pk_4". The blanks left by the I4 edit are stripped before joining.
    const int n = static_cast<int>(out.size()) + 1;
    at.lab = fortio::fixlen("Pk_" + fortio::trim(fortio::adjustl(fortio::edit("I4", n))), cell_name_len);
    at.chem_symb = "**";
    at.x = {pk[0], pk[1], pk[2]};
    // The fourth value of the peak is carried in the occupancy.
    at.occ = pk[3];
    at.active = true;
    at.mult = cs::get_multip_pos(at.x, spg);
    out.push_back(std::move(at));
  }
  const int nt = static_cast<int>(out.size());
  // out is complete before b is allocated, so a and b may be the same list here as well.
  allocate_atom_list(nt, b);
  for (int i = 1; i <= nt; ++i) b.atom(i) = std::move(out[static_cast<std::size_t>(i - 1)]);
}

}  // namespace atom_module
