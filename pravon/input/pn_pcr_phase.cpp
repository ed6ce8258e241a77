// read_pcr_mod: the header records of a phase (name, command block, phase
// line, extension, contributions, distance and bond-valence request, space
// group), its soft constraints and its special reflections.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include "TSLB_symmetry.h"
#include "pn_pcr.h"
#include "pn_pcr_detail.h"
#include "pravon_params.h"

namespace read_pcr_mod {

using namespace detail;

namespace {

namespace pp = pravon_params;
namespace cs = crystallographic_symmetry;

// Reads a phase's header, its soft constraints and its special reflections. read_phcond works
// through numbered steps in the order of the records, since the layout and counts found in one
// step decide which records come next. Its results drive the other two readers: Dis, Ang and Mom
// say how many constraint lines read_constrain takes, and Nsp_Ref how many reflections
// read_special_refl takes. read_constrain also looks up atom labels, so the atoms of the phase
// must be in place before it runs.
bool starts_with(std::string_view s, std::string_view key) { return s.substr(0, key.size()) == key; }

// Step 2: the optional command block.
bool read_commands(int iph) {
  auto& ph = state().phase[iph];
  const std::string read_failure = " Error reading the command lines of Phase: " + fortio::edit("I3", iph);
  std::string line, test;
  for (;;) {
    if (!raw_line(line)) {
      error({read_failure});
      return false;
    }
    test = string_utilities::u_case(fortio::adjustl(line));
    // Comment lines ahead of the block are skipped for good; only the first other line can be
    // given back.
    if (!test.empty() && (test[0] == '!' || test[0] == '#')) continue;
    break;
  }
  if (!starts_with(test, "COMMANDS")) {
    // The line belongs to the next record, so it is returned for the phase line's reader to find.
    step_back();
    return true;
  }
  for (;;) {
    if (!raw_line(line)) {
      error({read_failure});
      return false;
    }
    test = string_utilities::u_case(fortio::adjustl(line));
    // Any line whose text begins with END, in either case, closes the block and is not stored.
    if (starts_with(test, "END")) return true;
    if (ph.n_command_lines >= pp::MAX_COMMAND_LINES) {
      error({" Too many command lines for Phase: " + fortio::edit("I3", iph) + " # limited to: " +
             fortio::edit("I3", pp::MAX_COMMAND_LINES)});
      return false;
    }
    // The line is kept as written; the upper-case copy serves only to find the keywords.
    ph.command_lines(++ph.n_command_lines) = fortio::fixlen(line, 132);
    static const char* const layers[] = {"LAYER_A", "LAYER_B", "LAYER_C"};
    for (int k = 0; k < 3; ++k) {
      const std::size_t at = test.find(layers[k]);
      if (at == std::string::npos) continue;
      ph.layer_axis = k + 1;
      // The order is read from the text right after the keyword, whose length is 7. Only the first
      // of the three keywords found on a line is used.
      if (!fortio::read_list_str(test.substr(at + 7), ph.layer_order).ok()) {
        error({" Error reading the order of the supercell in layered structure. Phase: " + fortio::edit("I3", iph)});
        return false;
      }
      break;
    }
  }
}

// Step 5 (multi-pattern layout): the contribution flags, as many per line as
// the writer puts there, and the two lines of each contributing pattern.
bool read_contributions(int iph) {
  auto& rs = state();
  constexpr int per_line = 40;
  for (int first = 1; first <= rs.NPATT; first += per_line) {
    // With 45 patterns the first line holds 40 flags and the second 5.
    const int n = std::min(per_line, rs.NPATT - first + 1);
    std::array<int, per_line> flags{};
    if (!fields(std::string(static_cast<std::size_t>(n), 'i'), std::span<int>(flags.data(), static_cast<std::size_t>(n))))
      return false;
    for (int k = 0; k < n; ++k) rs.phase_pattern[iph][first + k].contrib = flags[static_cast<std::size_t>(k)];
  }
  for (int p = 1; p <= rs.NPATT; ++p) {
    auto& q = rs.phase_pattern[iph][p];
    // A pattern without a contribution has no lines of its own, so trying to read them would take
    // those of the next pattern.
    if (q.contrib == 0) continue;
    if (!fields("iiiii", q.Irf, q.Npr, q.Jtyp, q.Nsp_Ref, q.Ph_Shift)) return false;
    if (!fields("fffffff", q.Pr1, q.Pr2, q.Pr3, q.Brind, q.Rmua, q.Rmub, q.Rmuc)) return false;
  }
  return true;
}

// Step 7: the distance record and the bond-valence request.
bool read_distance_request(int iph) {
  auto& ph = state().phase[iph];
  std::string flag(3, ' ');
  if (!fields("ff3", ph.Max_dst, ph.Max_ang, flag)) return false;
  ph.BVS_flag = string_utilities::u_case(flag);
  // Without the BVS flag the request ends here, and no ion lines may be read.
  if (fortio::trim(ph.BVS_flag) != "BVS") return true;
  if (!fields("iif", ph.N_cations, ph.N_anions, ph.Tolerance)) return false;
  for (auto [count, names, what] : {std::tuple{ph.N_cations, &ph.cation_names, "cations of the BVS request"},
                                    std::tuple{ph.N_anions, &ph.anion_names, "anions of the BVS request"}}) {
    // The count is tested before the names are read, because ions has room for MAX_BVS_IONS names
    // only.
    if (count > pp::MAX_BVS_IONS) {
      limit_error(what, count, pp::MAX_BVS_IONS);
      return false;
    }
    std::array<std::string, pp::MAX_BVS_IONS> ions;
    ions.fill(std::string(4, ' '));
    // The names line is taken for both kinds of ion, even when the count is 0; a negative count
    // reads no names.
    if (!record("4444444444444444")) return false;
    const std::string fmt = fortio::trim(data_format());
    if (!fortio::read_str(data_line(), fmt, std::span<std::string>(ions.data(), static_cast<std::size_t>(std::max(count, 0)))).ok()) {
      error({" Error reading the PCR file at line " + std::to_string(string_utilities::findfmt_lines_read)});
      return false;
    }
    for (int k = 1; k <= count; ++k) (*names)[static_cast<std::size_t>(k)] = ions[static_cast<std::size_t>(k - 1)];
  }
  return true;
}

// The symbol of the space-group line: cut at "<", repeated blanks reduced to one.
std::string clean_symbol(std::string s) {
  // "P n m a  <-- text" becomes "P n m a" padded with blanks to 20 characters.
  if (const std::size_t lt = s.find('<'); lt != std::string::npos) s.resize(lt);
  std::string out;
  for (char c : s) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return fortio::fixlen(out, 20);
}

}  // namespace

void read_phcond(int iph, int& nat) {
  auto& rs = state();
  auto& ph = rs.phase[iph];
  // The caller sees 0 atoms if any step up to the space group fails; the real number is handed
  // over only near the end.
  nat = 0;

  // 1. The phase name.
  std::string line;
  if (!raw_line_skipping(line, false)) {
    error({" Error reading the phase name in PCR file. Phase: " + fortio::edit("I3", iph)});
    return;
  }
  ph.phase_name = fortio::fixlen(line, 164);

  // 2. Commands.
  if (!read_commands(iph)) return;

  // 3. The phase line.
  const bool one = rs.NPATT == 1 && rs.single_layout == 1;
  // This column has two meanings, and the phase type that decides between them stands later on the
  // same line, so it is held here until step 6.
  int third = 0;
  auto& q1 = rs.phase_pattern[iph][1];
  if (one) {
    if (!fields("iiifffiiiiifiii", ph.Nat, ph.Dis, third, q1.Pr1, q1.Pr2, q1.Pr3, ph.Jbt, q1.Irf, ph.Isy, ph.Str,
                ph.Furth, ph.ATZ, ph.Nvk, q1.Npr, ph.More))
      return;
    // The pattern's job is the default, which the extension line may replace.
    q1.Jtyp = rs.pattern[1].Job;
  } else {
    if (!fields("iiiiiiifii", ph.Nat, ph.Dis, third, ph.Jbt, ph.Isy, ph.Str, ph.Furth, ph.ATZ, ph.Nvk, ph.More)) return;
  }

  // 4. The extension line.
  if (ph.More != 0) {
    if (one) {
      if (!fields("iiiiiiffffiii", ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom_ext, ph.Ter, q1.Brind, q1.Rmua, q1.Rmub,
                  q1.Rmuc, q1.Jtyp, q1.Nsp_Ref, q1.Ph_Shift))
        return;
    } else {
      if (!fields("iiiiii", ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom_ext, ph.Ter)) return;
    }
  }
  // The one pattern of a single-pattern file always has the phase.
  if (one) q1.contrib = 1;

  // 5. Contributions to the patterns.
  if (!one && !read_contributions(iph)) return;

  // 6. Conditions.
  const int jbt = std::abs(ph.Jbt);
  // Types 1 and 5, of either sign, count moment constraints in the shared column; the other types
  // count angle constraints.
  if (jbt != 1 && jbt != 5) {
    ph.Ang = third;
    ph.Mom = 0;
  } else {
    // A magnetic phase has no angle constraints in its file: it reads as a
    // fresh run would, whatever an earlier job of the process left.
    ph.Mom = third;
    ph.Ang = 0;
  }
  for (int p = 1; p <= rs.NPATT; ++p) {
    auto& q = rs.phase_pattern[iph][p];
    // This must come first, as the tests below use the corrected value: with Cry = 1 an Irf of 0
    // becomes 4, and the pattern then counts as integrated data.
    if (std::abs(q.Irf) != 4 && rs.Cry != 0 && rs.Cry != 4) q.Irf = 4;
    const bool integrated = std::abs(q.Irf) == 4 || rs.Cry == 4;
    if (integrated) rs.has_integrated_data = 1;
    // A vector of zeros has no direction, so (0, 0, 1) is taken.
    if (std::fabs(q.Pr1) + std::fabs(q.Pr2) + std::fabs(q.Pr3) < 0.01f) q.Pr3 = 1.0f;
    // The test comes before Sol is cleared below. Sol belongs to the whole phase, so once one
    // integrated pattern has cleared it, later patterns see 0.
    if (ph.Sol == 1 && q.Irf == 1) rs.pattern[p].Fou = 0;
    if (integrated) ph.Sol = 0;
    if (std::abs(q.Irf) == 4 && q.Rmua < 1.0e-5f) q.Rmua = 1.0f;
    // Zero and negative values both become 1.
    if (q.Brind < 1.0e-15f) q.Brind = 1.0f;
    if (q.Npr == 0) q.Npr = rs.pattern[p].Npr;
    // When there is an extension line, a Jtyp of 0 is left as it was read.
    if (q.Jtyp == 0 && ph.More == 0) q.Jtyp = rs.pattern[p].Job;
  }
  if (ph.Dis != 0 || ph.Ang != 0 || ph.Mom != 0) rs.soft_restraints_present = 1;
  ph.nvk_negative = 'N';
  // The sign is moved into nvk_negative, and Nvk holds a plain count from here on.
  if (ph.Nvk < 0) {
    ph.nvk_negative = 'Y';
    ph.Nvk = -ph.Nvk;
  }
  // A negative count needs two places per vector, so only half of N_EQ is available; the message
  // therefore reports twice the count. Nvk = -3 takes six places.
  const int nvk_room = ph.nvk_negative == 'Y' ? pp::N_EQ / 2 : pp::N_EQ;
  if (ph.Nvk > nvk_room) {
    limit_error("propagation vectors of a phase", ph.nvk_negative == 'Y' ? 2 * ph.Nvk : ph.Nvk, pp::N_EQ);
    return;
  }

  // 7. Distance record.
  if (ph.More != 0 && (ph.Jdi == 3 || ph.Jdi == 4) && !read_distance_request(iph)) return;

  // 8. The space-group line.
  if (!record("999999999999")) {
    append_error("  Error reading the space group symbol of phase" + fortio::edit("I2", iph));
    return;
  }
  // The first 20 characters hold the symbol and the next 10 the remark. Padding to 30 keeps both
  // substr calls in range on a short line.
  const std::string sg_line = fortio::fixlen(data_line(), 30);
  ph.spgr_symbol = clean_symbol(sg_line.substr(0, 20));
  ph.spgr_remark = sg_line.substr(20, 10);

  // 9. Type rules.
  if (jbt == 2) {
    rs.Ias = 1;
    if (rs.Dum == 0) rs.Dum = 1;
  }
  // The search is case-sensitive and covers only the first 8 characters of the remark.
  ph.mag_symbol_flag = (jbt == 10 || jbt == 15) && ph.spgr_remark.substr(0, 8).find("Mag") != std::string::npos ? 1 : 0;

  // 10. The source of the symmetry.
  cs::init_err_symm();
  // With Isy nonzero the symbol is not looked up, and Nsym and the space group are not set in this
  // step.
  if (ph.Isy != 0) {
    ph.symbol_form = 2;
  } else {
    const std::string adjusted = fortio::adjustl(ph.spgr_symbol);
    if (string_utilities::u_case(adjusted.substr(0, 4)) == "HALL") {
      ph.symbol_form = 1;
      // The word HALL is dropped from the stored symbol, and symbol_form = 1 is what remembers it:
      // "HALL -P 2ybc" is kept as "-P 2ybc".
      ph.spgr_symbol = fortio::fixlen(fortio::adjustl(adjusted.substr(4)), 16);
      cs::set_spacegroup(ph.spgr_symbol, ph.phase_spacegroup, std::nullopt, std::nullopt, "HAL");
    } else {
      ph.symbol_form = 0;
      cs::set_spacegroup(ph.spgr_symbol, ph.phase_spacegroup);
    }
    if (cs::err_symm) {
      error({fortio::trim(cs::err_symm_mess),
             "  Error reading the space group symbol of phase" + fortio::edit("I2", iph)});
      return;
    }
    ph.Nsym = ph.phase_spacegroup.multiplicity;
  }

  // 11. Laue class and expansion factors.
  ph.Laue = ph.symbol_form == 2 ? 0 : cs::get_laue_num(ph.phase_spacegroup.laue_class);
  ph.sym_factor = 1.0f;
  ph.sym_factor2 = 1;
  // nat must be set before the symmetry records, which are the last thing read here.
  nat = ph.Nat;

  // 12. The symmetry records.
  read_symmetry(iph, fortio::fixlen(ph.spgr_symbol, 20), pp::NMAGM);
}

void read_constrain(int iph) {
  auto& rs = state();
  auto& ph = rs.phase[iph];
  // Constraints store atom numbers of the whole run: with 10 atoms in earlier phases, the third
  // atom of this one is 13.
  const int base = atom_offset(iph);
  const int nat = std::max(ph.Nat, 0);
  auto label_of = [&](int i) { return fortio::fixlen(rs.atom[base + i].label, 4); };

  ph.dist_constraints.clear();
  for (int k = 1; k <= ph.Dis; ++k) {
    pp::distance_constraint c;
    std::string a1(4, ' '), a2(4, ' ');
    if (!fields("44ifffff", a1, a2, c.ITnum, c.T[0], c.T[1], c.T[2], c.DIST, c.SIGMA)) return;
    c.At1 = a1;
    c.At2 = a2;
    // A sigma that is zero, negative or tiny is replaced by 1.0e-5, which is larger than the
    // threshold itself.
    if (c.SIGMA < 1.0e-8f) c.SIGMA = 1.0e-5f;
    ph.dist_constraints.push_back(c);
  }
  // The labels are resolved only after all distance lines have been read, so a failed line leaves
  // none of them resolved.
  std::vector<std::array<bool, 2>> found(ph.dist_constraints.size());
  for (int i = 1; i <= nat; ++i) {
    const std::string lab = label_of(i);
    for (std::size_t k = 0; k < ph.dist_constraints.size(); ++k) {
      auto& c = ph.dist_constraints[k];
      // Once both ends are known, a later atom with the same label no longer changes the
      // constraint.
      if (found[k][0] && found[k][1]) continue;
      if (lab == c.At1) {
        c.atom[0] = base + i;
        found[k][0] = true;
      } else if (lab == c.At2) {
        c.atom[1] = base + i;
        found[k][1] = true;
      }
    }
  }

  ph.angle_constraints.clear();
  for (int k = 1; k <= ph.Ang; ++k) {
    pp::angle_constraint c;
    std::string a1(4, ' '), a2(4, ' '), a3(4, ' ');
    if (!fields("444iiffffffff", a1, a2, a3, c.ITnum[0], c.ITnum[1], c.T[0][0], c.T[0][1], c.T[0][2], c.T[1][0],
                c.T[1][1], c.T[1][2], c.angle, c.sigma))
      return;
    c.label = {a1, a2, a3};
    // The angle limits differ from the distance ones: below 1.0e-7 the value becomes 1.0e-4.
    if (c.sigma < 1.0e-7f) c.sigma = 1.0e-4f;
    ph.angle_constraints.push_back(c);
  }
  // The same search as for distances, with three labels for each constraint.
  std::vector<std::array<bool, 3>> afound(ph.angle_constraints.size());
  for (int i = 1; i <= nat; ++i) {
    const std::string lab = label_of(i);
    for (std::size_t k = 0; k < ph.angle_constraints.size(); ++k) {
      auto& c = ph.angle_constraints[k];
      auto& f = afound[k];
      if (f[0] && f[1] && f[2]) continue;
      for (int j = 0; j < 3; ++j) {
        if (lab == c.label[static_cast<std::size_t>(j)]) {
          c.atom[static_cast<std::size_t>(j)] = base + i;
          f[static_cast<std::size_t>(j)] = true;
          break;
        }
      }
    }
  }

  ph.moment_constraints.clear();
  for (int k = 1; k <= ph.Mom; ++k) {
    pp::moment_constraint c;
    std::string lab(2, ' ');
    if (!fields("2ff", lab, c.value, c.sigma)) return;
    // A moment constraint keeps its two-character label as text and is not tied to atom numbers
    // here.
    c.label = lab;
    ph.moment_constraints.push_back(c);
  }
}

void read_special_refl(int iph, int ipat) {
  auto& rs = state();
  const int n = rs.phase_pattern[iph][ipat].Nsp_Ref;
  if (n <= 0) return;
  // Created for the first phase and pattern with special reflections, grown
  // when a later one has more.
  rs.SPEC_REF.reserve(rs.SPEC_REF.exists() ? n : std::max(n, 80));
  int s = pp::prof_slot::SpecialRefl;
  // Earlier phases take three slots per special reflection in this pattern: two reflections in
  // phase 1 make phase 2 start 6 slots further on. Their Nsp_Ref must therefore already be read,
  // and negative counts take no room.
  for (int m = 1; m < iph; ++m) s += 3 * std::max(rs.phase_pattern[m][ipat].Nsp_Ref, 0);
  auto& prof = rs.phase_pattern[iph][ipat].prof_param;
  for (int j = 1; j <= n; ++j, s += 3) {
    // The last of the three slots is tested before the line is read, so nothing is stored beyond
    // MPAR.
    if (s + 2 > pp::MPAR) {
      limit_error("special-reflection parameters (slots)", s + 2, pp::MPAR);
      return;
    }
    int h = 0, k = 0, l = 0, nvk = 0;
    float v[6]{};
    if (!fields("iiiiffffff", h, k, l, nvk, v[0], v[1], v[2], v[3], v[4], v[5])) return;
    rs.SPEC_REF(1, j, iph, ipat) = h;
    rs.SPEC_REF(2, j, iph, ipat) = k;
    rs.SPEC_REF(3, j, iph, ipat) = l;
    rs.SPEC_REF(4, j, iph, ipat) = nvk;
    // The six reals are pairs of a value and its code: v[2] and v[3] go to the second slot.
    for (int t = 0; t < 3; ++t) {
      prof[static_cast<std::size_t>(s + t)].value = v[2 * t];
      prof[static_cast<std::size_t>(s + t)].code = v[2 * t + 1];
    }
  }
}

}  // namespace read_pcr_mod
