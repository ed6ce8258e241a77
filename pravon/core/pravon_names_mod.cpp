// pravon_names_mod: names of the refined parameters, the list of every name
// and the parser of a name.
#include "pravon_names_mod.h"

#include <cstdlib>
#include <new>

#include "TSLB_string_util.h"
#include "fortio.h"
#include "pravon_codes.h"
#include "pravon_params.h"

namespace pravon_names_mod {

// Filled by get_namelist. Each entry has passed through as_name, and a slot without a name still
// takes an entry, a blank one.
std::vector<std::string> name_list;
// 0 after a normal get_namelist, 1 when the storage could not be reserved; the list is then empty
// and the count 0.
int name_list_status = 0;

// clang-format off
const std::array<stem_entry, 133> profile_stems{{
    {"Scale1", 1}, {"Scale", 1}, {"Scale2", 2}, {"Bover", 2},
    {"Scale3", 3}, {"Sig-2", 3}, {"U-left", 3}, {"U-cagl", 3},
    {"Scale4", 4}, {"Sig-1", 4}, {"V-left", 4}, {"V-cagl", 4},
    {"Scale5", 5}, {"Sig-0", 5}, {"W-left", 5}, {"W-cagl", 5},
    {"Cell_A", 6}, {"Cell_B", 7}, {"Cell_C", 8}, {"Cell_D", 9}, {"Cell_E", 10}, {"Cell_F", 11},
    {"Scale6", 12}, {"Or1", 12}, {"Ext1", 13}, {"Or2", 13},
    {"Ext2", 14}, {"Alpha0", 14}, {"Asym1", 14},
    {"Ext3", 15}, {"XTOF", 15}, {"Xleft", 15}, {"X-tan", 15},
    {"Ext4", 16}, {"YTOF", 16}, {"Y-left", 16}, {"Y-cos", 16},
    {"Ext5", 17}, {"ExtTOF", 17}, {"EtaPV", 17}, {"MPears", 17},
    {"Ext6", 18}, {"Strain1", 18}, {"Ext7", 19}, {"Strain2", 19},
    {"Strain3", 20}, {"Strain4", 21}, {"Strain5", 22}, {"Strain6", 23}, {"Strain7", 24},
    {"Strain8", 25}, {"Strain9", 26}, {"Strain10", 27}, {"Strain11", 28}, {"Strain12", 29},
    {"Strain13", 30}, {"Strain14", 31}, {"Strain15", 32},
    {"LorStr", 33}, {"Z1", 34}, {"G-Size", 34},
    {"Beta0", 35}, {"Asym2", 35}, {"Alpha1", 36}, {"Asym3", 36}, {"Beta1", 37}, {"Asym4", 37},
    {"Shift1", 38}, {"Shift2", 39}, {"Shift3", 40},
    {"TOF_Abs1", 41}, {"SL_asym", 41}, {"Shp1", 41}, {"TOF_Abs2", 42}, {"DL_asym", 42}, {"Shp2", 42},
    {"U-Lam2", 43}, {"V-Lam2", 44}, {"W-Lam2", 45},
    {"Gam-2", 46}, {"U-Rght", 46}, {"Gam-1", 47}, {"V-Rght", 47}, {"Gam-0", 48}, {"W-Rght", 48},
    {"LStr", 49}, {"EtaRght0", 49}, {"LSiz", 50}, {"X-Rght", 50},
    {"Z0", 51}, {"LSize", 51}, {"Size1", 51},
    {"Size2", 52}, {"Size3", 53}, {"Size4", 54}, {"Size5", 55}, {"Size6", 56}, {"Size7", 57},
    {"Size8", 58}, {"Size9", 59},
    {"Alph0t", 60}, {"Beta0t", 61}, {"Alph1t", 62}, {"Beta1t", 63},
    {"D2_Shf", 64}, {"D4_Shf", 70}, {"Shf", 64}, {"PO_MDol_", 85}, {"PO_Frac_", 86},
    {"phZero", 95}, {"phSyCos", 96}, {"phSySin", 97},
    {"DHG2_ref", 98}, {"DHLo_ref", 99}, {"Shft_ref", 100},
    {"Scale7", 20}, {"Scale8", 21}, {"Scale9", 22}, {"Scale10", 23}, {"Scale11", 24},
    {"Scale12", 25}, {"Scale13", 26}, {"Scale14", 27}, {"Scale15", 28}, {"Scale16", 29},
    {"Scale17", 30}, {"Scale18", 31}, {"Scale19", 32}, {"Scale20", 33}, {"Scale21", 34},
    {"Scale22", 36}, {"Scale23", 37}, {"Scale24", 38},
}};

// The parser searches this table only after no generated name has matched exactly. Several stems
// share a slot because xl_stem picks among them by the phase's settings. The slot 19 of "FF" is
// only a mark: the parser reads the number behind the stem and adds 18.
const std::array<stem_entry, 48> atom_stems{{
    {"X_", 1}, {"Y_", 2}, {"Z_", 3}, {"Biso_", 4}, {"Occ_", 5},
    {"C1_", 6}, {"Rx_", 6}, {"Rmom_", 6}, {"Mr_", 6},
    {"C2_", 7}, {"Ry_", 7}, {"RPhi_", 7}, {"ThRGB_", 7}, {"Mi_", 7},
    {"C3_", 8}, {"Rz_", 8}, {"RThet_", 8}, {"PhRGB_", 8}, {"HChi_", 8},
    {"C4_", 9}, {"Ix_", 9}, {"Imon_", 9}, {"Dm_In_", 9}, {"HPhi_", 9},
    {"C5_", 10}, {"Iy_", 10}, {"IPhi_", 10}, {"TheIn_", 10}, {"HThet_", 10},
    {"C6_", 11}, {"Iz_", 11}, {"IThet_", 11}, {"PhiIn_", 11},
    {"Mphas_", 12}, {"X_RGB_", 12},
    {"C7_", 13}, {"bet11_", 13}, {"Y_RGB_", 13}, {"C8_", 14}, {"bet22_", 14}, {"Z_RGB_", 14},
    {"C9_", 15}, {"bet33_", 15}, {"ChRGB_", 15}, {"bet12_", 16}, {"bet13_", 17}, {"bet23_", 18},
    {"FF", 19},
}};

// Also the parser's second resort. Slots 2, 3 and 9 have two stems each, chosen in glb_name by
// Uni. The 13 of "Bck_" marks a numbered stem: the number behind it plus 13 is the slot.
const std::array<stem_entry, 16> global_stems{{
    {"Zero", 1}, {"SyCos", 2}, {"Dtt1", 2}, {"SySin", 3}, {"Dtt2", 3}, {"Ztherm", 4},
    {"Dtt1t", 5}, {"Dtt2t", 6}, {"Xcross", 7}, {"Wcross", 8}, {"Lambda", 9}, {"TOF_2Theta", 9},
    {"P0_mabs", 10}, {"Cp_mabs", 11}, {"Tau_mabs", 12}, {"Bck_", 13},
}};
// clang-format on

namespace {

namespace pp = pravon_params;
pp::refinement_state_type& rs = pp::refinement_state;
using std::to_string;

// The naming routines, get_nampar and get_namelist store names through here, so those all have the
// one width name_length. The parser compares with the unpadded builders instead, after trimming
// its input.
std::string as_name(std::string_view text) { return fortio::fixlen(text, name_length); }

// The phase must come before the pattern: the parser reads the phase number from the characters
// between "_ph" and "_pat".
std::string ph_pat(int phase, int pattern) { return "_ph" + to_string(phase) + "_pat" + to_string(pattern); }

// The stem of a phase-pattern slot ("" when the conditions select none).
std::string par_stem(int ph, int slot, int p) {
  const pp::phase_pattern_state& pps = rs.phase_pattern[ph][p];
  const bool integ = pps.Irf == 4;
  const int uni = rs.pattern[p].Uni;
  const bool tof = uni == 1, tth = uni == 0;
  const int npr = pps.Npr;
  // Irf 4 wins over Uni here: the tof and tth stems are reached only when integ is false, and
  // if_other serves a Uni that is neither 0 nor 1.
  auto pick = [&](const char* if_integ, const char* if_tof, const char* if_tth, const char* if_other) {
    if (integ) return std::string(if_integ);
    if (tof) return std::string(if_tof);
    return std::string(tth ? if_tth : if_other);
  };
  if (slot == 1) return integ ? "Scale1" : "Scale";
  if (slot == 2) return integ ? "Scale2" : "Bover";
  // Three slots with one meaning per kind of pattern. Slot 4 is "Scale4" with Irf 4, "Sig-1" with
  // Uni 1, and with Uni 0 "Vleft" if Npr is 11, else "V". A different Uni gives no stem and so a
  // blank name.
  if (slot >= 3 && slot <= 5) {
    static const char* sig[] = {"Sig-2", "Sig-1", "Sig-0"};
    static const char* left[] = {"Uleft", "Vleft", "Wleft"};
    static const char* uvw[] = {"U", "V", "W"};
    const int i = slot - 3;
    if (integ) return "Scale" + to_string(slot);
    if (tof) return sig[i];
    if (tth) return npr == 11 ? left[i] : uvw[i];
    return "";
  }
  if (slot >= 6 && slot <= 11) return std::string("Cell_") + static_cast<char>('A' + slot - 6);
  if (slot == 12) return integ ? "Scale6" : "Or1";
  if (slot == 13) return integ ? "Ext1" : "Or2";
  if (slot == 14) return pick("Ext2", "Alpha0", "Asym1", "Asym1");
  if (slot == 15 || slot == 16) {
    const int i = slot - 15;
    if (integ) return i == 0 ? "Ext3" : "Ext4";
    if (tof) return i == 0 ? "Xt" : "Yt";
    if (tth) return npr == 11 ? (i == 0 ? "Xleft" : "Yleft") : (i == 0 ? "Xpar" : "Ypar");
    return "";
  }
  // With Uni 0 only Npr 5, 6 and 12 give this slot a name; other values return an empty stem,
  // which par_name turns into an empty name.
  if (slot == 17) {
    if (integ) return "Ext5";
    if (tof) return "ExtTOF";
    if (tth) return (npr == 5 || npr == 12) ? "EtaPV" : npr == 6 ? "MPears" : "";
    return "";
  }
  // The Strain numbers run on from this line to the next (slot 18 is Strain1, slot 20 Strain3),
  // but the Irf 4 stems change series: slot 19 is Ext7 and slot 20 is Scale7.
  if (slot == 18 || slot == 19) return integ ? "Ext" + to_string(slot - 12) : "Strain" + to_string(slot - 17);
  if (slot >= 20 && slot <= 32) return integ ? "Scale" + to_string(slot - 13) : "Strain" + to_string(slot - 17);
  if (slot == 33) return integ ? "Scale20" : "LorStr";
  if (slot == 34) return pick("Scale21", "Z1", "GSize", "GSize");
  // Uni is tested before Irf here, the reverse of the order in pick, so pick cannot replace this
  // line without changing names.
  if (slot == 35) return tof ? "Beta0" : integ ? "x-Lamb1_2" : "Asym2";
  if (slot == 36) return pick("Scale22", "Alpha1", "Asym3", "Asym3");
  if (slot == 37) return pick("Scale23", "Beta1", "Asym4", "Asym4");
  if (slot >= 38 && slot <= 40) {
    if (integ) return slot == 38 ? "Scale24" : slot == 39 ? "Chir_frac" : "";
    return "Shift" + to_string(slot - 37);
  }
  if (slot == 41 || slot == 42) {
    const int i = slot - 40;
    if (tof) return "TOF_Abs" + to_string(i);
    if (npr == 7 || npr == 12) return i == 1 ? "SL_asym" : "DL_asym";
    return "Shp" + to_string(i);
  }
  if (slot >= 43 && slot <= 45) return std::string(1, "UVW"[slot - 43]) + "Lam2";
  if (slot >= 46 && slot <= 50) {
    static const char* t[] = {"Gam-2", "Gam-1", "Gam-0", "LStr", "LSiz"};
    static const char* c[] = {"URght", "VRght", "WRght", "EtaRght0", "XRght"};
    return tof ? t[slot - 46] : c[slot - 46];
  }
  if (slot == 51) return tof ? "Z0" : "LSize";
  if (slot >= 52 && slot <= 59) return "Size" + to_string(slot - 50);
  if (slot >= 60 && slot <= 63) {
    static const char* t[] = {"Alph0t", "Beta0t", "Alph1t", "Beta1t"};
    return t[slot - 60];
  }
  // A ModS of magnitude below 100 numbers the 21 slots straight through, Shf1 to Shf21. From 100
  // on they split into D2_Shf1 to D2_Shf6 (slots 64 to 69) and D4_Shf1 to D4_Shf15 (slots 70 to
  // 84).
  if (slot >= 64 && slot <= 84) {
    if (std::abs(rs.phase[ph].ModS) < 100) return "Shf" + to_string(slot - 63);
    return slot <= 69 ? "D2_Shf" + to_string(slot - 63) : "D4_Shf" + to_string(slot - 69);
  }
  // Slots go in pairs, odd then even, with one number per pair: 85 and 86 both give (slot - 83) /
  // 2 = 1 by integer division, 87 and 88 give 2, up to 5 for 93 and 94.
  if (slot >= 85 && slot <= 94)
    return (slot % 2 == 1 ? "PO_MDol_" : "PO_Frac_") + to_string((slot - 83) / 2);
  if (slot == 95) return "phZer";
  if (slot == 96) return "phSyCos";
  if (slot == 97) return "phSySin";
  if (slot >= 98 && slot <= pp::MPAR) {
    const pp::phase_state& phase = rs.phase[ph];
    // Without further parameters the slots run in groups of three. Slot 102 is 4 places past 98: 4
    // % 3 = 1 picks "DHLo_ref" and 4 / 3 + 1 = 2 numbers it, giving "DHLo_ref2".
    if (phase.Furth < 1) {
      static const char* t[] = {"DHG2_ref", "DHLo_ref", "Shft_ref"};
      return t[(slot - 98) % 3] + to_string((slot - 98) / 3 + 1);
    }
    // Further names count from 1, so slot 98 reads further_name[1]. Both Furth and the size of the
    // list bound the access; a slot beyond either has no name. The name is cut at 9 characters
    // before trimming.
    const std::size_t i = static_cast<std::size_t>(slot - 97);
    if (static_cast<int>(i) <= phase.Furth && i < phase.further_name.size())
      return fortio::trim(phase.further_name[i].substr(0, std::min<std::size_t>(9, phase.further_name[i].size())));
    return "";
  }
  // Reached only by a slot below 1 or above MPAR.
  return "PAR_unknown";
}

// The stem of an atom slot below 19 ("" for a slot below 1).
std::string xl_stem(int m, const pp::phase_state& ph) {
  // The sign of Jbt matters only for slots 6 to 11, where 1 and -1 select different stems; the
  // later slots go by its magnitude.
  const int jbt = ph.Jbt, ajbt = std::abs(jbt);
  if (m >= 1 && m <= 5) {
    static const char* t[] = {"X_", "Y_", "Z_", "Biso_", "Occ_"};
    return t[m - 1];
  }
  if (m >= 6 && m <= 11) {
    const int i = m - 6;
    static const char* isy[] = {"C1_", "C2_", "C3_", "C4_", "C5_", "C6_"};
    static const char* hel[] = {"Mr_", "Mi_", "HChi_", "HPhi_", "HThet_"};
    static const char* j1[] = {"Rx_", "Ry_", "Rz_", "Ix_", "Iy_", "Iz_"};
    static const char* jm1[] = {"Rmom_", "RPhi_", "RThet_", "Imon_", "IPhi_", "IThet_"};
    static const char* j5[] = {"Rmom_", "RPhi_", "Mphas_", "PhCon_", "ThCon_", "PhiIn_"};
    static const char* other[] = {"Rmom_", "ThRGB_", "PhRGB_", "Dm_In_", "TheIn_", "PhiIn_"};
    // The order of these tests is the precedence: Isy -2 first, then Hel 2, then Jbt. The Hel
    // table has five entries, so the bound m <= 10 keeps slot 11 from reading past its end and
    // lets Jbt decide there.
    if (ph.Isy == -2) return isy[i];
    if (ph.Hel == 2 && m <= 10) return hel[i];
    if (jbt == 1 || jbt == 10) return j1[i];
    if (jbt == -1 || jbt == -10) return jm1[i];
    if (jbt == 5) return j5[i];
    return other[i];
  }
  if (m == 12) return (ajbt == 1 || ajbt == 10) ? "Mphas_" : "X_RGB_";
  if (m >= 13 && m <= 15) {
    const int i = m - 13;
    static const char* isy[] = {"C7_", "C8_", "C9_"};
    static const char* rgb[] = {"Y_RGB_", "Z_RGB_", "ChRGB_"};
    static const char* bet[] = {"bet11_", "bet22_", "bet33_"};
    // Isy -2 takes precedence here as in slots 6 to 11, but slot 12 above does not look at it.
    if (ph.Isy == -2) return isy[i];
    return ajbt == 4 ? rgb[i] : bet[i];
  }
  if (m >= 16 && m <= 18) {
    static const char* t[] = {"bet12_", "bet13_", "bet23_"};
    return t[m - 16];
  }
  return "";
}

std::string glb_name(int slot, int p) {
  const bool tth = rs.pattern[p].Uni == 0;
  if (slot < 1) return "GLB_unknown_pat" + to_string(p);
  // The empty places are slots 2, 3 and 9, whose stems depend on Uni and are settled before the
  // table is read.
  static const char* t[] = {"Zero",   "",       "",       "Ztherm",  "Dtt1t",   "Dtt2t",
                            "Xcross", "Wcross", "",       "P0_mabs", "Cp_mabs", "Tau_mabs"};
  std::string stem;
  if (slot == 2)
    stem = tth ? "SyCos" : "Dtt1";
  else if (slot == 3)
    stem = tth ? "SySin" : "Dtt2";
  else if (slot == 9)
    stem = tth ? "Lambda" : "TOF_2Theta";
  else if (slot <= 12)
    stem = t[slot - 1];
  else
    stem = "Bck_" + to_string(slot - 13);
  // Backgrounds count from 0: slot 13 of pattern 1 is "Bck_0_pat1" and slot 16 is "Bck_3_pat1".
  // There is no upper limit on the slot here.
  return stem + "_pat" + to_string(p);
}

std::string xl_name(int atom, int m, int ph) {
  const pp::atom_state& at = rs.atom[atom];
  // Only the first four characters of the label go into a name, so two atoms of a phase whose
  // labels agree that far get the same names.
  const std::string label = fortio::trim(at.label.substr(0, std::min<std::size_t>(4, at.label.size())));
  const std::string suffix = "_ph" + to_string(ph);
  // Slot 19 is FF1, so with label Fe1 in phase 2 it reads "FF1_Fe1_ph2". These slots must be taken
  // before xl_stem, which knows only 1 to 18.
  if (m >= 19) return "FF" + to_string(m - 18) + "_" + label + suffix;
  const std::string stem = xl_stem(m, rs.phase[ph]);
  return stem.empty() ? std::string() : stem + label + suffix;
}

std::string par_name(int ph, int slot, int p) {
  std::string stem = par_stem(ph, slot, p);
  if (stem.empty()) return "";
  const std::string suffix = ph_pat(ph, p);
  // When the full name would exceed the fixed width, dropping the underscore of a "_ref" stem
  // saves one character of the suffix. It is done here and not in as_name so that the parser,
  // which compares with par_name, meets the same shortened form.
  if (stem.size() + suffix.size() > name_length && stem.size() > 5 && stem.compare(4, 4, "_ref") == 0)
    stem.erase(4, 1);  // "DHLo_ref12" -> "DHLoref12"
  return stem + suffix;
}

std::string propg_name(int ph, int v, int c) {
  // Vector 2 of phase 1 gives "Kx_2_ph1" for component 1. Having no "_pat", such a name is told
  // from an atom name by its first two letters alone.
  if (c >= 1 && c <= 3) return std::string("K") + "xyz"[c - 1] + "_" + to_string(v) + "_ph" + to_string(ph);
  return "PVK_unknown" + to_string(v) + "_ph" + to_string(ph);
}

// The name of a slot of the code treatment's order.
std::string slot_name(const pravon_codes::slot_id& id) {
  using pravon_codes::slot_family;
  switch (id.family) {
    case slot_family::atom:
      return xl_name(id.atom, id.slot, id.phase);
    case slot_family::kvector:
      return propg_name(id.phase, id.vector, id.slot);
    case slot_family::phase_pattern:
      return par_name(id.phase, id.slot, id.pattern);
    case slot_family::global:
    default:
      return glb_name(id.slot, id.pattern);
  }
}

// The integer of text (list-directed read); the read status when it fails.
int read_int(std::string_view text, int& value) {
  // Blank text counts as a failed read, so a name whose number is absent is refused instead of
  // passing with the 0 the caller started from.
  if (fortio::trim(text).empty()) return fortio::iostat_end;
  return fortio::read_list_str(text, value).iostat;
}

// Number of background names of a pattern in the list of every name.
int background_names(int p) {
  // The sign is kept apart in Nba_sign and put back first: Nba 3 with a negative sign gives -3 and
  // so 12 names. Values not listed below, such as 1 or -2, give no background names.
  const int nba = rs.pattern[p].Nba * (rs.pattern[p].Nba_sign < 0 ? -1 : 1);
  if (nba == 0) return 6;
  if (nba == -1) return 18;
  if (nba == -3 || nba == -4) return 12;
  if (nba >= 2) return nba;
  return 0;
}

// With nvk_negative 'Y' only half the vectors count, so Nvk 4 gives 2.
int independent_vectors(const pp::phase_state& ph) { return ph.nvk_negative == 'Y' ? ph.Nvk / 2 : ph.Nvk; }

// The result is the highest atom slot to be listed, going by the magnitude of N_t. The largest,
// 32, covers FF1 to FF14 and is what get_namelist reserves per atom; raising it means raising that
// figure too.
int atom_names(const pp::atom_state& at, const pp::phase_state& ph) {
  switch (std::abs(at.N_t)) {
    case 0:
      return std::abs(ph.Jbt) == 4 ? 15 : 5;
    case 1:
      return 12;
    case 2:
    case 3:
      return 18;
    default:
      return 32;
  }
}

}  // namespace

// ----------------------------------------------------------------- naming
void get_namepar_glb(int slot, int pattern, std::string& name) { name = as_name(glb_name(slot, pattern)); }

// A slot without a stem gives a blank name here, not an error; the same holds for the
// phase-pattern routine below.
void get_namepar_xl(int atom, int slot, int phase, std::string& name) { name = as_name(xl_name(atom, slot, phase)); }

void get_namepar_par(int phase, int slot, int pattern, std::string& name) {
  name = as_name(par_name(phase, slot, pattern));
}

void get_namepar_propg(int phase, int vector, int component, std::string& name) {
  name = as_name(propg_name(phase, vector, component));
}

void get_nampar(int maxpar) {
  // Element 0 stays unused so that parameter numbers index directly; a negative maxpar still gives
  // a valid one-element table.
  std::vector<char> name_done(static_cast<std::size_t>(std::max(maxpar, 0) + 1), 0);
  const bool treated = rs.codes_treated == 1;
  pravon_codes::for_each_slot([&](const pravon_codes::slot_id& id, pp::coded_value& s) {
    // Once the codes are treated the number is stored with the value; before that it has to be
    // worked out from the code word.
    const int n = treated ? s.number : pravon_codes::code_number(s.code);
    // Several slots may carry one parameter number. The first met in the order of for_each_slot
    // names it, even with a blank name, and later ones are passed over. Numbers that no slot
    // carries keep their old NAMPAR.
    if (n < 1 || n > maxpar || name_done[static_cast<std::size_t>(n)]) return;
    pp::NAMPAR(n) = as_name(slot_name(id));
    name_done[static_cast<std::size_t>(n)] = 1;
  });
}

void get_namelist(int& count) {
  // This sum is both the reservation and the hard limit tested in add, so it must not fall below
  // what the loops produce. It is summed in long long to keep the products from overflowing int.
  // Atoms are counted over all NPHT phases, though only the first Nph are listed.
  long long size = 0;
  for (std::size_t ph = 1; ph <= pp::NPHT; ++ph) size += 32LL * rs.phase.peek(ph).Nat;
  if (rs.Cry < 1) {
    for (int p = 1; p <= rs.NPATT; ++p) size += 12 + background_names(p);
    for (int ph = 1; ph <= rs.Nph; ++ph) size += 3LL * independent_vectors(rs.phase[ph]);
    size += 350LL * rs.NPATT * rs.Nph;
  } else {
    size += 20LL * rs.Nph;
  }
  size = std::max(size, 0LL);
  count = 0;
  // The old list is dropped before the new one is reserved, so that the two need not be held in
  // memory together.
  name_list.clear();
  name_list.shrink_to_fit();
  name_list_status = 0;
  try {
    name_list.reserve(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    // Failure is reported only through this status: the routine returns normally with an empty
    // list, so a caller has to test it.
    name_list_status = 1;
    return;
  } catch (const std::length_error&) {
    name_list_status = 1;
    return;
  }
  // Returns false once the limit is reached, and each loop then leaves the whole routine, keeping
  // the names listed so far. count and the list grow together.
  auto add = [&](const std::string& n) {
    if (count >= size) return false;
    name_list.push_back(as_name(n));
    ++count;
    return true;
  };
  // Slots 1 to 12 come first and the backgrounds follow: 6 background names means slots 13 to 18,
  // Bck_0 to Bck_5.
  if (rs.Cry < 1)
    for (int p = 1; p <= rs.NPATT; ++p)
      for (int k = 1; k <= 12 + background_names(p); ++k)
        if (!add(glb_name(k, p))) return;
  // Runs on across phases and is never reset, because the atoms of all phases lie one after
  // another in rs.atom.
  int a = 0;
  for (int ph = 1; ph <= rs.Nph; ++ph) {
    const pp::phase_state& phase = rs.phase[ph];
    for (int i = 1; i <= phase.Nat; ++i) {
      ++a;
      for (int m = 1; m <= atom_names(rs.atom[a], phase); ++m)
        if (!add(xl_name(a, m, ph))) return;
    }
    if (rs.Cry < 1)
      for (int v = 1; v <= independent_vectors(phase); ++v)
        for (int c = 1; c <= 3; ++c)
          if (!add(propg_name(ph, v, c))) return;
  }
  if (rs.Cry < 1) {
    // The pattern is the outer loop and the phase the inner one. All MPAR slots are added, unnamed
    // ones as blanks, so each phase and pattern takes a block of the same length.
    for (int p = 1; p <= rs.NPATT; ++p)
      for (int ph = 1; ph <= rs.Nph; ++ph)
        for (int k = 1; k <= pp::MPAR; ++k)
          if (!add(par_name(ph, k, p))) return;
  } else {
    // With Cry 1 or more only the first 19 slots are listed, under pattern 1; the global and
    // vector names are left out as well.
    for (int ph = 1; ph <= rs.Nph; ++ph)
      for (int k = 1; k <= 19; ++k)
        if (!add(par_name(ph, k, 1))) return;
  }
}

// ----------------------------------------------------------------- parsing
void get_indices_from_name(std::string_view name_in, std::array<int, 6>& indices, int& error, int length) {
  // The places are: 0 the kind (1 global, 2 atom, 3 phase-pattern, 4 vector), 1 the slot or vector
  // component, 2 the atom, 3 the vector, 4 the phase, 5 the pattern. Places that do not apply to
  // the kind stay 0.
  indices.fill(0);
  error = 0;
  const std::string name = fortio::trim(
      fortio::adjustl(name_in.substr(0, static_cast<std::size_t>(std::max(0, std::min<int>(length, static_cast<int>(name_in.size())))))));
  const std::string lead = name.substr(0, 2);
  // Only the stem search ignores case. The marks "_pat" and "_ph", the K letters and the exact
  // comparisons use the name as given.
  const std::string upper = string_utilities::u_case(name);
  const int pos_pat = fortio::index(name, "_pat");
  const int pos_ph = fortio::index(name, "_ph");
  // The marks decide the kind: "Zero_pat1" is 1, "X_Fe1_ph1" is 2, "Scale_ph1_pat1" is 3 and
  // "Kx_1_ph1" is 4.
  int kind;
  if (pos_pat == 0)
    kind = (lead == "Kx" || lead == "Ky" || lead == "Kz") ? 4 : 2;
  else
    kind = pos_ph == 0 ? 1 : 3;
  indices[0] = kind;
  // Clears indices already filled in, so a failed parse never leaves a partial result. The status
  // is 1 for an unknown name, else that of the failed number read.
  auto fail = [&](int status) {
    indices.fill(0);
    error = status;
  };
  auto after = [&](int pos, int skip) { return std::string_view(name).substr(static_cast<std::size_t>(pos - 1 + skip)); };
  // Characters first..last (1-based, inclusive).
  auto chars = [&](int first, int last) {
    // An empty range yields empty text, which read_int refuses: in "Bck_pat1" the mark starts at
    // character 4, so characters 5 to 3 are asked for and the parse fails.
    if (first < 1 || last < first || static_cast<std::size_t>(first) > name.size()) return std::string_view();
    return std::string_view(name).substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
  };
  // The first match in table order wins, so the order of the entries is part of the result. 0
  // means no match, which is why no slot may be 0.
  auto find_stem = [&](auto& table, bool at_start) -> int {
    for (const stem_entry& e : table) {
      const std::string st = string_utilities::u_case(e.stem);
      const std::size_t at = upper.find(st);
      if (at_start ? at == 0 : at != std::string::npos) return e.slot;
    }
    return 0;
  };

  if (kind == 1) {
    int p = 0;
    if (int st = read_int(after(pos_pat, 4), p)) return fail(st);
    indices[5] = p;
    // Exact comparison with the generated names comes first because it honours the pattern's
    // settings. A pattern number outside the table skips it, to avoid indexing out of range, and
    // goes on to the stems.
    if (p >= 1 && p <= pp::NPATT)
      for (int k = 1; k <= pp::NGL; ++k)
        if (glb_name(k, p) == name) {
          indices[1] = k;
          return;
        }
    const int s = find_stem(global_stems, false);
    if (s == 0) return fail(1);
    if (s < 13) {
      indices[1] = s;
      return;
    }
    int n = 0;
    // In "Bck_3_pat1" the mark is at character 6, so character 5 is read: 3, giving slot 16, the
    // inverse of glb_name.
    if (int st = read_int(chars(5, pos_pat - 1), n)) return fail(st);
    indices[1] = n + 13;
    return;
  }

  if (kind == 2) {
    int ph = 0;
    if (pos_ph == 0) return fail(1);
    if (int st = read_int(after(pos_ph, 3), ph)) return fail(st);
    indices[4] = ph;
    // Unlike the pattern in kind 1, an unknown phase is refused here, since the atom offset and
    // Nat below depend on it.
    if (ph < 1 || ph > rs.Nph) return fail(1);
    const int off = pp::atom_offset(ph);
    for (int a = off + 1; a <= off + rs.phase[ph].Nat; ++a)
      for (int m = 1; m <= pp::NAT_P; ++m)
        if (xl_name(a, m, ph) == name) {
          indices[1] = m;
          indices[2] = a;
          return;
        }
    const int s = find_stem(atom_stems, false);
    if (s == 0) return fail(1);
    if (s < 19) {
      indices[1] = s;
    } else {
      int n = 0;
      if (int st = read_int(chars(3, fortio::index(name, "_") - 1), n)) return fail(st);
      indices[1] = n + 18;
    }
    for (int a = off + 1; a <= off + rs.phase[ph].Nat; ++a) {
      const std::string label = fortio::trim(rs.atom[a].label);
      // The exact search has failed, so the atom is the first of the phase whose whole label
      // occurs in the name. Blank labels are skipped because an empty string would be found in
      // every name.
      if (!label.empty() && name.find(label) != std::string::npos) {
        indices[2] = a;
        return;
      }
    }
    return fail(1);
  }

  if (kind == 3) {
    int ph = 0, p = 0;
    // In "Scale_ph2_pat1" the marks are at 6 and 10, so character 9 gives phase 2. With "_pat"
    // before "_ph" the range is empty and the parse fails.
    if (int st = read_int(chars(pos_ph + 3, pos_pat - 1), ph)) return fail(st);
    if (int st = read_int(after(pos_pat, 4), p)) return fail(st);
    indices[4] = ph;
    indices[5] = p;
    if (ph >= 1 && ph <= pp::NPHT && p >= 1 && p <= pp::NPATT)
      for (int k = 1; k <= pp::MPAR; ++k)
        if (par_name(ph, k, p) == name) {
          indices[1] = k;
          return;
        }
    // The stem must open the name here, while the global and atom searches accept it anywhere.
    // Phase and pattern numbers outside the tables can still come back by this route.
    const int s = find_stem(profile_stems, true);
    if (s == 0) return fail(1);
    indices[1] = s;
    return;
  }

  // kind 4
  indices[1] = lead[1] - 'x' + 1;
  int ph = 0, v = 0;
  if (pos_ph == 0) return fail(1);
  if (int st = read_int(after(pos_ph, 3), ph)) return fail(st);
  // The vector number stands between the first underscore and "_ph": in "Kx_2_ph1" that is
  // character 4. Neither it nor the phase is checked against the vectors that exist.
  if (int st = read_int(chars(fortio::index(name, "_") + 1, pos_ph - 1), v)) return fail(st);
  indices[4] = ph;
  indices[3] = v;
}

}  // namespace pravon_names_mod
