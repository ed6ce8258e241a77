// look_scatt: species look-up in the element tables and tabulated factors.
#include "look_scatt.h"

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "TSLB_chem_scatt.h"
#include "TSLB_string_util.h"
#include "fortio.h"
#include "pravon_inout.h"
#include "pravon_params.h"

namespace look_scatt {

namespace {

namespace pp = pravon_params;
namespace sct = scattering_chemical_tables;
// Every function here reads and writes this one shared state through the reference, so species
// added for one phase are still there when the next phase is looked up.
pp::refinement_state_type& rs = pp::refinement_state;
using pravon_inout::mess_cons;
using pravon_inout::stop_cond;

constexpr int listing = 7;

// Names and keys are compared at a fixed width of four characters, so padding has to be the same
// on both sides before any ==.
std::string four(std::string_view s) { return fortio::fixlen(s, 4); }

// Returns the 1-based position in object_keywords, or 0 for an ordinary atom type. The callers
// split on this number, so the order of that array matters. The comparison is case-sensitive.
int keyword_number(std::string_view typ) {
  for (int k = 0; k < 15; ++k)
    if (four(typ) == object_keywords[k]) return k + 1;
  return 0;
}

// The cast is needed because std::isdigit is undefined for negative char values other than EOF.
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The chemical key of a magnetic atom of a combined phase: characters 2-3 of
// its type, the second blanked when it is a digit (MFE3 -> "FE  ").
std::string combined_key(std::string_view typ) {
  std::string k = four(typ).substr(1, 2);
  if (is_digit(k[1])) k[1] = ' ';
  return four(k);
}

// The element of a form-factor object: the first two characters of its
// label, the second blanked when it is a digit.
std::string object_element(std::string_view label) {
  // Label "Fe1" gives "Fe  ", while "O12" gives "O1" and then "O   ". The case is left as typed;
  // the caller converts it.
  std::string k = four(label).substr(0, 2);
  if (is_digit(k[1])) k[1] = ' ';
  return four(k);
}

// Returns the first exact match among species 1..ns, or 0. The key must already be four characters
// wide and in the case of the stored names. The second bound keeps the scan inside the array when
// ns exceeds N_SPE.
int find_species(int p, int ns, const std::string& name) {
  for (int s = 1; s <= ns && s <= pp::N_SPE; ++s)
    if (four(rs.pattern[p].species[s].species_name) == name) return s;
  return 0;
}

// Loads the table on first use. Entries count from 1, which leaves 0 free to mean absent, and
// callers test the result directly as a condition. Both callers pass lower-case keys.
int find_xray(const std::string& key) {
  if (sct::Xray_Form.empty()) sct::set_xray_form();
  for (int e = 1; e <= sct::xray_form_entries; ++e)
    if (four(sct::Xray_Form(e).symb) == key) return e;
  return 0;
}

// Only the first two characters count, in upper case, so a charge or number from the third
// character on is ignored: "FE+3" is searched as "FE".
int find_chem(std::string_view two) {
  if (sct::Chem_Info.empty()) sct::set_chem_info();
  const std::string key = fortio::fixlen(string_utilities::u_case(two.substr(0, 2)), 2);
  for (int e = 1; e <= sct::chem_info_entries; ++e)
    if (fortio::fixlen(sct::Chem_Info(e).symb, 2) == key) return e;
  return 0;
}

// Unlike find_chem, this matches all four characters and does not change the case, so the ion's
// charge is part of the key.
int find_magnetic(const std::string& key) {
  if (sct::Magnetic_Form.empty()) sct::set_magnetic_form();
  for (int e = 1; e <= sct::magnetic_form_entries; ++e)
    if (four(sct::Magnetic_Form(e).symb) == key) return e;
  return 0;
}

// A new species of the pattern, cleared; the run stops past N_SPE.
pp::species_entry& add_species(int p, int& ns) {
  // ns is the caller's counter, taken by reference. After the call it is the number of the new
  // species, which callers then store in the atom.
  ++ns;
  if (ns > pp::N_SPE) {
    mess_cons(" => Maximum number of chemical species: 16");
    stop_cond(" Too many chemical species", 1);
  }
  pp::species_entry& sp = rs.pattern[p].species[ns];
  // Clearing matters because callers fill only some of the fields; a neutron species, for example,
  // sets just its name and Dfp.
  sp = pp::species_entry{};
  return sp;
}

// Copies the X-ray coefficients of table entry e and f', f'' of its element.
void fill_xray(pp::species_entry& sp, int e, int column) {
  const sct::xray_form_type& x = sct::Xray_Form(e);
  // Interleaves the two table arrays: i = 0 fills slots 1 and 2, i = 3 fills slots 7 and 8, and
  // the constant follows in slot 9.
  for (int i = 0; i < 4; ++i) {
    sp.species_coef(2 * i + 1) = x.a[i];
    sp.species_coef(2 * i + 2) = x.b[i];
  }
  sp.species_coef[9] = x.c;
  if (sct::Anomalous_ScFac.empty()) sct::set_delta_fp_fpp();
  // The anomalous table is indexed by x.z. When x.z or the column is out of range, Dfp and Dfpp
  // keep the values they had before the call.
  if (x.z >= 1 && x.z <= sct::anomalous_scfac_entries && column >= 1 && column <= 5) {
    sp.Dfp = sct::Anomalous_ScFac(x.z).f_prime[static_cast<std::size_t>(column - 1)];
    sp.Dfpp = sct::Anomalous_ScFac(x.z).f_double_prime[static_cast<std::size_t>(column - 1)];
  }
}

void xray_line(const pp::species_entry& sp) {
  std::array<float, 11> v{};
  for (int i = 0; i < 9; ++i) v[static_cast<std::size_t>(i)] = sp.species_coef(i + 1);
  v[9] = sp.Dfp;
  v[10] = sp.Dfpp;
  fortio::write(listing, "(1x,a4,1x,11f9.4)", four(sp.species_name), v);
}

// first selects the block of seven coefficients to print: 1, 8, 15 or 22.
void magnetic_line(const std::string& name, std::string_view tag, const pp::species_entry& sp, int first) {
  std::array<float, 7> v{};
  for (int i = 0; i < 7; ++i) v[static_cast<std::size_t>(i)] = sp.species_coef(first + i);
  fortio::write(listing, "(1x,a4,1x,a,7f9.4)", name, std::string(tag), v);
}

[[noreturn]] void not_found(std::string_view what, std::string_view name, std::string_view stop) {
  const std::string line = std::string(what) + "*" + std::string(name) + "*";
  fortio::write(listing, "(a)", line);
  mess_cons(line);
  stop_cond(stop, 1);
  throw pravon_inout::program_stop{1};  // stop_cond with a nonzero flag does not return
}

}  // namespace

// Each atom first tries to reuse a species of the pattern, then a table, then the object keywords,
// and otherwise stops the run. X-rays take one pass and return. Neutrons take a scattering-length
// pass, a magnetic pass, or both for a combined phase.
void lookup(int p, int ph, int nat, int n_user, int column, int radiation) {
  pp::phase_state& phase = rs.phase[ph];
  const int ajbt = std::abs(phase.Jbt);
  const bool combined = ajbt == 10 || ajbt == 15;
  const bool neutrons = radiation == 1 || radiation == 3;
  const int off = pp::atom_offset(ph);
  // Phase 1 restarts the count and later phases continue from the stored one, so the phases of a
  // pattern must be looked up in order, beginning with phase 1.
  int ns = ph == 1 ? 0 : rs.pattern[p].n_species;
  // Indexed by atom from 1. A combined phase can visit the same object in both neutron passes, and
  // this flag makes it count once in n_ff_objects.
  std::vector<char> counted(static_cast<std::size_t>(nat + 1), 0);
  phase.n_ff_objects = 0;
  auto count_object = [&](int i) {
    if (!counted[static_cast<std::size_t>(i)]) ++phase.n_ff_objects;
    counted[static_cast<std::size_t>(i)] = 1;
  };
  auto magnetic_of_combined = [&](const pp::atom_state& at) {
    return (at.N_t == 1 || at.N_t == 3) && combined;
  };

  fortio::write(listing, "(a)", std::string(" => Scattering coefficients from internal table"));
  fortio::write(listing, "(a)", std::string());

  if (!neutrons) {
    fortio::write(listing, "(a)", std::string());
    fortio::write(listing, "(a)", std::string(" => X-ray scattering coeff. (A1,B1,A2,...C,Dfp,Dfpp)"));
    fortio::write(listing, "(a)", std::string());
    for (int i = 1; i <= nat; ++i) {
      pp::atom_state& at = rs.atom[off + i];
      // Reserves the control file's species before anything is appended: with n_user = 2 in phase
      // 1, ns goes from 0 to 2 and the first new species is number 3.
      ns = std::max(ns, n_user);
      const std::string key =
          string_utilities::l_case(magnetic_of_combined(at) ? combined_key(at.Typ) : four(at.Typ));
      if (int s = find_species(p, ns, key)) {
        at.ff_entry[p] = s;
        continue;
      }
      if (int e = find_xray(key)) {
        pp::species_entry& sp = add_species(p, ns);
        sp.species_name = four(sct::Xray_Form(e).symb);
        fill_xray(sp, e, column);
        at.ff_entry[p] = ns;
        xray_line(sp);
        continue;
      }
      const int kw = keyword_number(at.Typ);
      // Keywords 9 to 15 are not accepted with X-rays; they fall through to not_found.
      if (kw >= 1 && kw <= 8) {
        count_object(i);
        const std::string element = string_utilities::l_case(object_element(at.label));
        fortio::write(listing, "(1x,a4,1x,a)", four(at.Typ), std::string("  Form-factor of an user-supplied object"));
        if (int s = find_species(p, ns, element)) {
          at.ff_entry[p] = -s;
          continue;
        }
        pp::species_entry& sp = add_species(p, ns);
        sp.species_name = element;
        // This value remains if the element has no X-ray entry, which is not an error for an
        // object. Otherwise fill_xray may replace it with f', so the assignment must come first.
        sp.Dfp = 1.0f;
        at.ff_entry[p] = -ns;
        if (int e = find_xray(element)) {
          fill_xray(sp, e, column);
          fortio::write(listing, "(a)", std::string(" => X-ray chemical Species form-factor associated to the object:"));
          xray_line(sp);
        }
        continue;
      }
      not_found(" => Scattering coefficients NOT FOUND for ", four(at.Typ), " Some scattering coefficients NOT FOUND");
    }
    rs.pattern[p].n_species = ns;
    return;
  }

  // Phases with |Jbt| 1 or 5 skip the scattering lengths and go straight to the magnetic pass.
  if (ajbt != 1 && ajbt != 5) {
    fortio::write(listing, "(a)", std::string(" => Scattering lengths:"));
    fortio::write(listing, "(a)", std::string());
    for (int i = 1; i <= nat; ++i) {
      pp::atom_state& at = rs.atom[off + i];
      ns = std::max(ns, n_user);
      const std::string key = magnetic_of_combined(at) ? combined_key(at.Typ) : four(at.Typ);
      if (int s = find_species(p, ns, key)) {
        at.ff_entry[p] = s;
        continue;
      }
      if (int e = find_chem(key)) {
        pp::species_entry& sp = add_species(p, ns);
        // The species is named by the full key, not the table symbol, so types "FE2" and "FE3" get
        // separate entries holding the same length.
        sp.species_name = key;
        sp.Dfp = sct::Chem_Info(e).fermi_length;
        at.ff_entry[p] = ns;
        fortio::write(listing, "(1x,a4,1x,f8.4)", key, sp.Dfp);
        continue;
      }
      const int kw = keyword_number(at.Typ);
      if (kw >= 1) {
        count_object(i);
        const std::string element = string_utilities::u_case(object_element(at.label));
        int s = find_species(p, ns, element);
        // Only decides whether the length is printed below. An element missing from the table
        // still gets a species, with its length left as cleared.
        bool known = s != 0;
        if (!known) {
          pp::species_entry& sp = add_species(p, ns);
          sp.species_name = element;
          if (int e = find_chem(element)) {
            sp.Dfp = sct::Chem_Info(e).fermi_length;
            sp.species_name = four(sct::Chem_Info(e).symb);
            known = true;
          }
          s = ns;
        }
        at.ff_entry[p] = -s;
        fortio::write(listing, "(1x,a4,3x,a4,1x,a)", four(at.label), four(at.Typ),
                      std::string(kw <= 8 ? "  Form-factor of an user-supplied object"
                                          : "  User-supplied Refinable Magnetic Form-factor  "));
        if (known) {
          const pp::species_entry& sp = rs.pattern[p].species[s];
          fortio::write(listing, "(a,a4,1x,f9.4)",
                        std::string(kw <= 8 ? " => Fermi length of the Chemical Species of the object: "
                                            : " => Associated Fermi length: "),
                        four(sp.species_name), sp.Dfp);
        }
        continue;
      }
      not_found(" => scattering length NOT FOUND for ", key, " Some scattering length NOT FOUND");
    }
    // Stored before the magnetic pass, which goes on from the same ns and appends its species
    // after the nuclear ones.
    rs.pattern[p].n_species = ns;
    if (!combined) return;
  }

  // Magnetic form factors (|Jbt| 1, 5, 10, 15). In a combined phase only its
  // magnetic atoms (N_t 1 or 3, or a magnetic form-factor object) have one.
  fortio::write(listing, "(a)", std::string());
  fortio::write(listing, "(a)", std::string(" => Magnetic form-factor coeff. (A,a,B,b,C,c,D)"));
  fortio::write(listing, "(a)", std::string());
  for (int i = 1; i <= nat; ++i) {
    pp::atom_state& at = rs.atom[off + i];
    if (combined && !magnetic_of_combined(at) && keyword_number(at.Typ) < 9) continue;
    ns = std::max(ns, n_user);
    // The whole type is the key here. In a combined phase "MFE3" therefore has two species: "FE  "
    // from the pass above and "MFE3" from this one.
    const std::string typ = four(at.Typ);
    if (int s = find_species(p, ns, typ)) {
      at.mag_ff_entry[p] = s;
      continue;
    }
    if (int e = find_magnetic(typ)) {
      pp::species_entry& sp = add_species(p, ns);
      sp.species_name = four(sct::Magnetic_Form(e).symb);
      rs.mag_form_index(ns) = e;
      // Only the first seven coefficients are set for an ordinary ion; fill_magnetic is used for
      // keyword 9 alone.
      for (int k = 0; k < 7; ++k) sp.species_coef(k + 1) = sct::Magnetic_Form(e).coef[static_cast<std::size_t>(k)];
      at.mag_ff_entry[p] = ns;
      magnetic_line(sp.species_name, "", sp, 1);
      continue;
    }
    std::string ion = four(at.label).substr(0, 3);
    // Label "Fe3a" gives "Fe3" and then "MFE3". With a one-letter element the digit comes second,
    // so "V3a" becomes "V3 " and then "MV3 ".
    if (is_digit(ion[1])) ion[2] = ' ';
    ion = string_utilities::u_case("M" + ion);
    const int kw = keyword_number(typ);
    if (kw >= 9) {
      count_object(i);
      if (kw != 9) continue;  // the model computes its own magnetic form factor
      if (int s = find_species(p, ns, ion)) {
        at.mag_ff_entry[p] = -s;
        fortio::write(listing, "(a)", std::string(" => Spin component of the magnetic moment <j0> :"));
        magnetic_line(ion, "", rs.pattern[p].species[s], 1);
        continue;
      }
      if (int e = find_magnetic(ion)) {
        pp::species_entry& sp = add_species(p, ns);
        sp.species_name = four(sct::Magnetic_Form(e).symb);
        rs.mag_form_index(ns) = e;
        at.mag_ff_entry[p] = -ns;
        fill_magnetic(sp, e);
        fortio::write(listing, "(1x,a4,1x,a)", typ, std::string("  Magnetic Form-factor of an user-supplied object"));
        magnetic_line(sp.species_name, "<j0>: ", sp, 1);
        if (e <= sct::magnetic_j2_entries) {
          magnetic_line(sp.species_name, "<j2>: ", sp, 8);
          magnetic_line(sp.species_name, "<j4>: ", sp, 15);
        }
        if (e >= 58 && e - 57 <= sct::magnetic_j6_entries) magnetic_line(sp.species_name, "<j6>: ", sp, 22);
        continue;
      }
    }
    not_found(" => Scattering coefficients NOT FOUND for ", typ, " Some scattering coefficients NOT FOUND");
  }
  rs.pattern[p].n_species = ns;
}

void fill_magnetic(pp::species_entry& sp, int e) {
  auto copy = [&](const sct::magnetic_form_type& row, int first) {
    for (int k = 0; k < 7; ++k) sp.species_coef(first + k) = row.coef[static_cast<std::size_t>(k)];
  };
  copy(sct::Magnetic_Form(e), 1);
  // One bound guards both the second and third blocks, and lookup repeats these conditions when
  // printing, so the two places must change together.
  if (e <= sct::magnetic_j2_entries) {
    copy(sct::Magnetic_j2(e), 8);
    copy(sct::Magnetic_j4(e), 15);
  }
  // This table starts at entry 58 of the main one: e = 58 reads row 1 and e = 60 reads row 3.
  if (e >= 58 && e - 57 <= sct::magnetic_j6_entries) copy(sct::Magnetic_j6(e - 57), 22);
}

// The arguments are species then pattern, the reverse of sfint. Dfp and Dfpp are not touched.
void look_for(int s, int p) {
  pp::species_entry& sp = rs.pattern[p].species[s];
  const std::string key = string_utilities::l_case(four(sp.species_name));
  const int e = find_xray(key);
  if (e == 0) not_found(" => Scattering coefficients NOT FOUND for ", key, " Some scattering coefficients NOT FOUND");
  const sct::xray_form_type& x = sct::Xray_Form(e);
  for (int i = 0; i < 4; ++i) {
    sp.species_coef(2 * i + 1) = x.a[i];
    sp.species_coef(2 * i + 2) = x.b[i];
  }
  sp.species_coef[9] = x.c;
  // Storing the lower-case name lets the X-ray pass of lookup, which searches with lower-case
  // keys, find this species instead of appending another.
  sp.species_name = key;
}

// With no tabulated points f is left unchanged. The abscissae must be in ascending order.
void sfint(int p, int s, float x, float& f) {
  const pp::species_entry& sp = rs.pattern[p].species[s];
  const int n = sp.sc_npoints;
  if (n < 1) return;
  const auto& S = sp.sc_abscissa;
  const auto& F = sp.species_coef;
  // The two end tests also cover a table of one point, so the loop below always has an interval to
  // search.
  if (x <= S[1]) {
    f = F[1];
    return;
  }
  if (x >= S[static_cast<std::size_t>(n)]) {
    f = F[static_cast<std::size_t>(n)];
    return;
  }
  for (int k = 1; k < n; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    // The half-open test passes only when S[i + 1] is greater than S[i], so repeated abscissae
    // never cause a division by zero. With points (100, 8) and (200, 6), x = 150 gives 8 + (-2 /
    // 100) * 50 = 7.
    if (S[i] <= x && x < S[i + 1]) {
      f = F[i] + (F[i + 1] - F[i]) / (S[i + 1] - S[i]) * (x - S[i]);
      return;
    }
  }
}

}  // namespace look_scatt
