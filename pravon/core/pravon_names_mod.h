// pravon_names_mod: the names of the refined parameters (NAMPAR), at most 20
// characters, built from the slot a parameter number is attached to:
//   phase-pattern slot   stem + "_ph" + phase + "_pat" + pattern   (Bover_ph1_pat2)
//   atom slot            stem + label + "_ph" + phase             (X_Fe1_ph1, FF2_Fe1_ph1)
//   global slot          stem + "_pat" + pattern                  (Zero_pat1, Bck_0_pat1)
//   propagation vector   "Kx_" + vector + "_ph" + phase            (Kx_1_ph1)
// Numbers take the digits they need. Names are fixed texts of 20 characters
// (blank-padded); a slot whose conditions select no stem gets a blank name.
// Every name fits into 20 characters: a special-reflection stem ("DHG2_ref",
// "DHLo_ref", "Shft_ref" and its running number) whose name would need more
// drops the underscore of its stem ("DHLo_ref12_ph11_pat10" is written
// "DHLoref12_ph11_pat10"), so no two slots share a name; a user-given
// further-parameter name is cut to fit.
//
// The module also lists the names of every parameter that could be refined
// (get_namelist) and parses a name back into its slot (get_indices_from_name).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pravon_names_mod {

inline constexpr std::size_t name_length = 20;

// The list of get_namelist and its allocation status (nonzero: failed).
extern std::vector<std::string> name_list;
extern int name_list_status;

// A stem of the parse tables and the slot it denotes.
struct stem_entry {
  std::string_view stem;
  int slot;
};
extern const std::array<stem_entry, 133> profile_stems;  // phase-pattern slots
extern const std::array<stem_entry, 48> atom_stems;      // atom slots
extern const std::array<stem_entry, 16> global_stems;    // global slots

// Fills NAMPAR(n) for every parameter number 1 <= n <= maxpar that some slot
// carries, with the name of the first slot visited in the order of the code
// treatment (atoms and vectors of each phase, then per pattern the
// phase-pattern slots of each phase and the global slots). Before the codes
// are treated (codes_treated = 0) a slot's number is trunc(|code| x 0.1).
void get_nampar(int maxpar);

// Names of single slots (20 characters).
void get_namepar_glb(int slot, int pattern, std::string& name);
void get_namepar_xl(int atom, int slot, int phase, std::string& name);
void get_namepar_par(int phase, int slot, int pattern, std::string& name);
void get_namepar_propg(int phase, int vector, int component, std::string& name);

// Rebuilds name_list with the names of every parameter of the run that could
// be refined; count receives the number of names stored.
void get_namelist(int& count);

// Parses a name (its first length characters). indices: (1) kind, 1 global,
// 2 atom, 3 phase-pattern slot, 4 propagation-vector component; (2) slot or
// component; (3) atom number over all phases; (4) vector; (5) phase; (6)
// pattern. error 0 on success; 1 when the name is not recognised (the
// indices are then 0); the read status when a number in it cannot be read.
// A name as the naming routines write it for the run's state gives its slot
// exactly; other names (the control-file forms "U-cagl", "X-tan", ...) are
// resolved by the first stem of the parse tables that fits: the stem that
// begins the name for phase-pattern slots, one contained anywhere in it for
// global and atom slots, the first atom of the phase whose label it contains.
void get_indices_from_name(std::string_view name, std::array<int, 6>& indices, int& error,
                           int length);

}  // namespace pravon_names_mod
