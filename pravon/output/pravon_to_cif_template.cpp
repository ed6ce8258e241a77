// The structure CIF: a submission template with the refined structure of
// every phase filled in.
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "TSLB_cryst_types.h"
#include "fortio.h"
#include "pravon_params.h"
#include "pravon_to_cif.h"
#include "pravon_to_cif_detail.h"

namespace pp = pravon_params;

namespace pravon_to_cif {

using namespace detail;

namespace {

// Turns an isotropic B into U. The factor is linear, so atom_loops applies it to the standard
// deviation as well: B = 0.50 with a deviation of 0.02 gives U = 0.00633 with 0.00025.
constexpr float b_to_u = 0.012665148f;  // 1 / (8 pi^2)

// The leading # makes the 78-character rule a CIF comment, so it can stand between any two items
// without being read as data.
const std::string separator = "#" + std::string(77, '=');

// Writes an item whose value is still unknown: "?" is the CIF mark for that, and the header tells
// the user to replace every one. Items that need a remark after the value are written with line()
// instead, since this helper adds nothing behind the "?".
void simple(std::string_view name, std::size_t column = 38) { line(item_at(name, column, "?")); }
void simples(std::initializer_list<const char*> names, std::size_t column = 38) {
  for (const char* n : names) simple(n, column);
}
// Writes a multi-line text value. CIF recognises such a value only when the semicolons that open
// and close it are the first character of their lines, so a body passed in must itself begin with
// ";" and the closing one is added here. The name may carry a trailing # remark, because it is
// written on a line of its own.
void field(std::string_view name, std::string_view body = "; ?") {
  line(name);
  line(body);
  line(";");
}

// Looks up the standard deviation of a refined parameter by its number. Numbers start at 1, so 0
// or less means that the value was not refined; that case and a number beyond the table both give
// 0, which callers pass on as "no deviation".
float sigma_of(int number) {
  if (number <= 0 || static_cast<std::size_t>(number) >= pp::SVALX.size()) return 0.0f;
  return pp::SVALX[static_cast<std::size_t>(number)];
}
// Takes the value from the table of refined parameters when the number points into it, and
// otherwise the value stored with the code. The bounds match those of sigma_of, provided VALX and
// SVALX have the same size, so value and deviation then come from the same entry.
float value_of(const pp::coded_value& c) {
  if (c.number > 0 && static_cast<std::size_t>(c.number) < pp::VALX.size()) return pp::VALX[static_cast<std::size_t>(c.number)];
  return c.value;
}

void header() {
  const std::string hashes(78, '#');
  line(hashes);
  line("###      Pravon-generated CIF output file  (version: August 2002)        ###");
  line("###      Template of CIF submission form for structure report              ###");
  line(hashes);
  line(" ");
  line("# This file has been generated using the program Pravon.2k, starting from an");
  line("# example of a structure report sent to a crystallographic journal.");
  line("# It is a template in which the structural items known to the refinement");
  line("# are filled in. The other items are for the user to fill in or to");
  line("# suppress: every question mark is to be replaced by the proper value.");
  line("# The meaning of every item is given in the CIF core dictionary of the");
  line("# International Union of Crystallography.");
  line(" ");
  line("# Please report errors and send suggestions to the maintainers of the suite.");
  line("# Improvements will be progressively added as needed.");
  line(" ");
}

// Opens the data_global block with the publication items that belong to the paper as a whole.
// Every item up to the next data_ line falls in this block, so it has to be written before the
// first phase block. Nothing here depends on the refinement; apart from the loop of extra items,
// the entries are blanks for the user.
void global_block() {
  line(separator);
  line(" data_global");
  line(separator);
  line(" ");
  line("# PROCESSING SUMMARY (IUCr Office Use Only)");
  line(" ");
  simple("_journal_data_validation_number");
  line(" ");
  simples({"_journal_date_recd_electronic", "_journal_date_to_coeditor", "_journal_date_from_coeditor",
           "_journal_date_accepted", "_journal_date_printers_first", "_journal_date_printers_final",
           "_journal_date_proofs_out", "_journal_date_proofs_in", "_journal_coeditor_name", "_journal_coeditor_code"});
  field("_journal_coeditor_notes");
  simple("_journal_techeditor_code");
  field("_journal_techeditor_notes");
  simples({"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume", "_journal_issue",
           "_journal_page_first", "_journal_page_last", "_journal_paper_category", "_journal_suppl_publ_number",
           "_journal_suppl_publ_pages"});
  line(" ");
  line(separator);
  line(" ");
  line("# 1. SUBMISSION DETAILS");
  line(" ");
  line("_publ_contact_author_name            ?  # Name of author for correspondence");
  field("_publ_contact_author_address            # Address of author for correspondence");
  simples({"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"});
  line(" ");
  field("_publ_contact_letter");
  line(" ");
  simples({"_publ_requested_journal", "_publ_requested_coeditor_name"});
  line("_publ_requested_category             ?   # Acta C: one of CI/CM/CO/FI/FM/FO");
  line(" ");
  line(" ");
  line("# Definition of non standard CIF items (Reliability indices used in PRAVON) ");
  line(" ");
  // Three names are declared, so each row below must hold exactly three values: quoted item name,
  // quoted explanation and the unquoted "no". The two # lines between names and rows are comments
  // and do not count as values.
  line("loop_ ");
  line("_publ_manuscript_incl_extra_item");
  line("_publ_manuscript_incl_extra_info");
  line("_publ_manuscript_incl_extra_defn");
  line("#      Name                               Explanation                 Standard?");
  line("#     ------                              -----------                 ---------");
  line(" '_pd_proc_ls_prof_cR_factor'    'Prof. R-factor CORRECTED for background'   no");
  line(" '_pd_proc_ls_prof_cwR_factor'   'wProf.R-factor CORRECTED for background'   no");
  line(" '_pd_proc_ls_prof_cwR_expected' 'wProf.Expected CORRECTED for background'   no");
  line(" '_pd_proc_ls_prof_chi2'         'Chi-square for all considered points'      no");
  line(" '_pd_proc_ls_prof_echi2'        'Chi-2 for points with Bragg contribution'  no");
  line(separator);
  line(" ");
  line("# 3. TITLE AND AUTHOR LIST");
  line(" ");
  field("_publ_section_title");
  // The two bare semicolons form an empty text value, which keeps the item valid without showing a
  // question mark.
  line("_publ_section_title_footnote");
  line(";");
  line(";");
  line(" ");
  line("# The loop structure below should contain the names and addresses of all");
  line("# authors, in the required order of publication. Repeat as necessary.");
  line(" ");
  line("loop_");
  line("    _publ_author_name");
  line("    _publ_author_footnote");
  line("    _publ_author_address");
  // This "?" and the two text fields after it are the three values of one author row, in the order
  // of the names above. Removing one of them would leave the loop with an incomplete row.
  line("?                                   #<--'Last name, first name' ");
  line("; ?");
  line(";");
  line("; ?");
  line(";");
  line(" ");
  line(separator);
  line(" ");
  line("# 4. TEXT");
  line(" ");
  field("_publ_section_synopsis", ";  ?");
  line("_publ_section_abstract");
  line("; ?");
  line(";          ");
  field("_publ_section_comment");
  line("_publ_section_exptl_prep      # Details of the preparation of the sample(s)");
  line("                              # should be given here. ");
  line("; ?");
  line(";");
  for (const char* n : {"_publ_section_exptl_refinement", "_publ_section_references", "_publ_section_figure_captions",
                        "_publ_section_acknowledgements"})
    field(n);
  line(" ");
  line(separator);
  line(" ");
  line(separator);
  line("# If more than one structure is reported, the remaining sections should be");
  line("# completed per structure. For each data set, replace the '?' in the");
  line("# data_? line below by a unique identifier.");
}

// The block name of phase p: the first 30 characters of its name, made a
// valid and unique block name.
std::string phase_block_name(int p, std::set<std::string>& used) {
  const auto& rs = pp::refinement_state;
  // A number outside 1 to NPHT, such as the 0 used when there are no phases, has no title to read.
  // It passes an empty string to block_name together with the substitute "phase_0".
  std::string title = p >= 1 && p <= pp::NPHT ? rs.phase(p).phase_name : std::string();
  if (title.size() > 30) title.resize(30);
  std::string name = block_name(title, "phase_" + std::to_string(p));
  // CIF block names are compared without regard to case, so the set holds lower-case keys while
  // the name itself keeps its spelling. The cast to unsigned char is needed because tolower is
  // undefined for negative char values.
  auto key = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  // A name already taken gets the phase number as a suffix. With phases "Quartz" and "QUARTZ" the
  // second finds the key "quartz" in the set and becomes "QUARTZ_phase_2". The set starts with
  // "global", so a phase of that name is renamed too.
  if (used.count(key(name)) > 0) name += "_phase_" + std::to_string(p);
  used.insert(key(name));
  return name;
}

// Lists the scattering types met among atoms first_atom + 1 to first_atom + nat, which is where
// the atoms of this phase lie in the common atom list. Rows are collected before anything is
// written, since only then is it known whether the loop has any. The caller keeps "listed" for the
// whole file, so a type shared by several phases appears only in the first block that uses it.
void scattering_loop(int first_atom, int nat, bool xray, fortio::one_based<bool, pp::N_SPE>& listed) {
  const auto& rs = pp::refinement_state;
  const auto& pat = rs.pattern[1];
  std::vector<std::string> rows;
  for (int j = first_atom + 1; j <= first_atom + nat; ++j) {
    const int s = rs.atom(j).ff_entry[1];
    // The range tests must stand before listed(s), because s serves there as an index. Atoms
    // without a valid species in pattern 1 are passed over here; in the atom loops species_symbol
    // gives them their own type instead.
    if (s < 1 || s > pp::N_SPE || s > pat.n_species || listed(s)) continue;
    listed(s) = true;
    const auto& sp = pat.species(s);
    const std::string sym = fortio::fixlen(sp.species_name, 4);
    if (xray) {
      // One X-ray row is spread over three lines, which CIF allows because only the sequence of
      // values counts: symbol and six coefficients, then three coefficients and the two dispersion
      // terms, then the source. That makes 7 + 5 + 1 = 13 values less none for line breaks, and
      // the names written below have to follow the same sequence.
      std::string a = sym;
      for (int c = 1; c <= 6; ++c) a += fortio::edit("F10.5", sp.species_coef(c));
      rows.push_back(a);
      std::string b(4, ' ');
      for (int c = 7; c <= 9; ++c) b += fortio::edit("F10.5", sp.species_coef(c));
      b += fortio::edit("F10.5", sp.Dfp) + fortio::edit("F10.5", sp.Dfpp);
      rows.push_back(b);
      rows.push_back(" International_Tables_for_Crystallography_Vol.C(1991)_Tables_6.1.1.4_and_6.1.1.5");
    } else {
      // For neutrons the Dfp member supplies the scattering length, so a row has three values:
      // symbol, length and source. The source text uses underscores in place of blanks because an
      // unquoted CIF value ends at the first blank.
      rows.push_back(sym + fortio::edit("F10.5", sp.Dfp) + " V.F._Sears_Neutron_News_3_26_(1992)");
    }
  }
  // A loop needs one row at least: a phase whose types are all listed in an
  // earlier block has none.
  if (rows.empty()) {
    line("# The scattering types of this phase are listed in an earlier block.");
    return;
  }
  line("loop_");
  line("    _atom_type_symbol               ");
  if (xray) {
    // The names alternate a and b and end with c, in step with species_coef(1) to species_coef(9).
    // Changing one sequence without the other would label the coefficients wrongly.
    for (const char* n : {"a1 ", "b1 ", "a2 ", "b2 ", "a3 ", "b3 ", "a4 ", "b4 ", "c "})
      line(std::string("    _atom_type_scat_Cromer_Mann_") + n);
    line("    _atom_type_scat_dispersion_real ");
    line("    _atom_type_scat_dispersion_imag ");
    line("    _atom_type_scat_source          ");
  } else {
    line("    _atom_type_scat_length_neutron      ");
    line("    _atom_type_scat_source          ");
  }
  for (const auto& r : rows) line(r);
}

// The 4-character scattering-type symbol of an atom (its species in
// pattern 1, else its type).
std::string species_symbol(const pp::atom_state& at) {
  const auto& pat = pp::refinement_state.pattern[1];
  const int s = at.ff_entry[1];
  std::string sym = s >= 1 && s <= pat.n_species ? pat.species(s).species_name : at.Typ;
  // A blank symbol would leave the loop row one value short and shift all that follows, so "."
  // takes its place, the CIF mark for a value that does not apply.
  if (fortio::trim(sym).empty()) sym = ".";
  return fortio::fixlen(sym, 4);
}

// Displacement parameters U and their standard deviations, both in the sequence 11, 22, 33, 12,
// 13, 23. The names of the anisotropic loop in atom_loops rely on this sequence.
struct adp_values {
  std::array<float, 6> u{}, su{};
};

// Converts the six betas of an atom, kept in parameters 13 to 18, into U values with the cell of
// the phase. The deviations go through the same conversion as the betas, so they reflect the
// uncertainty of the betas alone and not that of the cell.
adp_values aniso_u(const pp::atom_state& at, const crystal_types::crystal_cell_type& cell) {
  crystal_types::rvec6 beta{}, sbeta{};
  for (int k = 0; k < 6; ++k) {
    const auto& c = at.atom_param(13 + k);
    beta[static_cast<std::size_t>(k)] = c.value;
    sbeta[static_cast<std::size_t>(k)] = sigma_of(c.number);
  }
  const auto u = crystal_types::convert_betas_u(beta, cell);
  const auto su = crystal_types::convert_betas_u(sbeta, cell);
  adp_values r;
  for (std::size_t k = 0; k < 6; ++k) {
    r.u[k] = u[k];
    // A standard deviation is written without a sign, so the sign that the conversion may give is
    // dropped.
    r.su[k] = std::fabs(su[k]);
  }
  return r;
}

// Writes the atoms of one phase in one loop, and those refined anisotropically a second time with
// their six U values. The phase index is clamped, so p = 0 reads slot 0 instead of running out of
// range, but with nat = 0 the function then stops at the "No atoms" remark.
void atom_loops(int p, int first_atom, int nat) {
  const auto& rs = pp::refinement_state;
  const auto& ph = rs.phase(std::clamp(p, 0, pp::NPHT));
  // The lower bounds on the multiplicity and on the scale keep the occupancy division below from
  // dividing by zero when a phase has no symmetry or no occupation factor set.
  const float mulg = static_cast<float>(std::max(1, ph.phase_spacegroup.multiplicity));
  const float oscale = ph.occupation_factor > 0.0f ? ph.occupation_factor : 1.0f;
  // A loop needs one row at least: a phase without atoms has none.
  if (nat < 1) {
    line("# No atoms in this phase.");
    return;
  }
  line("loop_");
  for (const char* n : {"    _atom_site_label", "    _atom_site_fract_x", "    _atom_site_fract_y", "    _atom_site_fract_z",
                        "    _atom_site_U_iso_or_equiv", "    _atom_site_occupancy",
                        "    _atom_site_adp_type              # Not in version 2.0.1", "    _atom_site_type_symbol"})
    line(n);
  // Set during the first pass and tested after it: the second loop may be opened only if at least
  // one atom will supply a row.
  bool any_aniso = false;
  for (int j = first_atom + 1; j <= first_atom + nat; ++j) {
    const auto& at = rs.atom(j);
    // Each row is built in a blank buffer with fixed places: label from index 1, coordinates at 8,
    // 20 and 32, U at 44, occupancy at 56. The blanks between them are what separates the values,
    // so a wider field needs the places after it moved.
    std::string buf(132, ' ');
    buf.replace(1, 4, fortio::fixlen(at.label, 4));
    for (int c = 0; c < 3; ++c) {
      const auto& cv = at.atom_param(c + 1);
      place(buf, static_cast<std::size_t>(8 + 12 * c), value_text(cv.value, sigma_of(cv.number)));
    }
    std::string type = ".";
    const auto& bc = at.atom_param[4];
    // Atoms with N_t 0 are isotropic and hold B in parameter 4. Codes 2 and 3 hold betas and are
    // handled by the next branch; any other code keeps the type "." and gets "." for U as well.
    if (at.N_t == 0) {
      type = "Uiso";
      const float v = bc.number > 0 ? value_of(bc) * b_to_u : bc.value * b_to_u;
      place(buf, 44, value_text(v, sigma_of(bc.number) * b_to_u));
    } else if (at.N_t == 2 || at.N_t == 3) {
      type = "Uani";
      any_aniso = true;
      const adp_values a = aniso_u(at, ph.phase_cell);
      place(buf, 44, value_text((a.u[0] + a.u[1] + a.u[2]) / 3.0f, (a.su[0] + a.su[1] + a.su[2]) / 3.0f));
    } else {
      place(buf, 44, ".");  // a loop value may not be left out
    }
    // The stored occupation includes the site multiplicity relative to the general position, and
    // this is divided out again. With a site of multiplicity 4 in a group of 8, m is 0.5, so a
    // stored 0.5 with oscale 1 is written as occupancy 1.0. The deviation is scaled the same way.
    const float m = static_cast<float>(std::max(1, at.site_mult)) / mulg;
    const auto& oc = at.atom_param[5];
    place(buf, 56, value_text(oc.value / m / oscale, sigma_of(oc.number) / m / oscale));
    // The type normally starts at index 67. If the occupancy text reaches further, the buffer
    // keeps its longer length, and the next line then adds a blank, without which occupancy and
    // type would merge into one value.
    buf.resize(std::max<std::size_t>(67, static_cast<std::size_t>(fortio::len_trim(buf))));
    if (buf.back() != ' ') buf += ' ';
    line(buf + type + " " + species_symbol(at));
  }
  if (!any_aniso) return;
  line(" ");
  line("loop_");
  for (const char* n : {"    _atom_site_aniso_label ", "    _atom_site_aniso_U_11  ", "    _atom_site_aniso_U_22  ",
                        "    _atom_site_aniso_U_33  ", "    _atom_site_aniso_U_12  ", "    _atom_site_aniso_U_13  ",
                        "    _atom_site_aniso_U_23  ", "    _atom_site_aniso_type_symbol"})
    line(n);
  for (int j = first_atom + 1; j <= first_atom + nat; ++j) {
    const auto& at = rs.atom(j);
    // This test must pick the same atoms as the Uani branch above. If it became narrower,
    // any_aniso could be true while no row is written.
    if (at.N_t != 2 && at.N_t != 3) continue;
    const adp_values a = aniso_u(at, ph.phase_cell);
    std::string buf(78, ' ');
    buf.replace(1, 4, fortio::fixlen(at.label, 4));
    // The values go to places 7, 18, 29, 40, 51 and 62, eleven characters apart, followed by the
    // symbol.
    for (std::size_t k = 0; k < 6; ++k) place(buf, 7 + 11 * k, value_text(a.u[k], a.su[k]));
    place(buf, 75, species_symbol(at));
    line(buf);
  }
}

// Writes symmetry, cell and specimen items of one phase from pattern 1. Mode 0 selects the
// single-crystal items and any other value the powder ones, whereas experimental_data and
// refinement_data test for 1; callers must therefore pass 0 or 1 for the sections of a block to
// agree.
void crystal_data(int p, int mode) {
  const auto& rs = pp::refinement_state;
  const int pi = std::clamp(p, 0, pp::NPHT);
  const auto& ph = rs.phase(pi);
  const auto& pps = rs.phase_pattern(pi)[1];
  const auto& g = ph.phase_spacegroup;
  line(" ");
  line(separator);
  line(" ");
  line(mode == 0 ? "# 6. CRYSTAL DATA" : "# 6. POWDER SPECIMEN AND CRYSTAL DATA");
  line(" ");
  // Phase 0 stands for a template without phases, so the symmetry items are left as question marks
  // instead of being read from slot 0.
  if (p == 0) {
    line("_symmetry_cell_setting                ?");
    line("_symmetry_space_group_name_H-M       ?");
    line("_symmetry_space_group_name_Hall      ?");
  } else {
    line("_symmetry_cell_setting                " + cif_value(g.crystal_system));
    // The quotes are needed because these symbols contain blanks, as in P 21 21 21, which would
    // otherwise be read as several values.
    line("_symmetry_space_group_name_H-M       '" + fortio::trim(g.hm_symbol) + "'");
    line("_symmetry_space_group_name_Hall      '" + fortio::trim(g.hall_symbol) + "'");
  }
  line(" ");
  line("loop_");
  line("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  // The loop heading is already written, so a row has to follow even when no operators are known.
  if (p == 0 || g.multiplicity < 1) {
    line(" ?");
  } else {
    // Bounded by the multiplicity and also by the number of stored texts, so a shorter text list
    // ends the loop early instead of being read past its end.
    for (int k = 0; k < g.multiplicity && k < static_cast<int>(g.operator_texts.size()); ++k) {
      line("'" + fortio::trim(g.operator_texts[static_cast<std::size_t>(k)]) + "'");
    }
  }
  line(" ");
  // Cell of pattern 1.
  std::array<std::string, 6> txt;
  // The six cell slots follow one another as a, b, c, alpha, beta, gamma. A refined constant comes
  // from the parameter table with its deviation; one without a parameter number comes from
  // cell_param, with deviation 0.
  for (int i = 0; i < 6; ++i) {
    const auto& cv = pps.prof_param(pp::prof_slot::Cell + i);
    if (cv.number > 0) txt[static_cast<std::size_t>(i)] = value_text(value_of(cv), sigma_of(cv.number));
    else txt[static_cast<std::size_t>(i)] = value_text(pps.cell_param(i + 1), 0.0f);
  }
  // For Laue codes 8 to 12 gamma is fixed by the lattice, so it is written as exactly 120 without
  // a deviation, replacing whatever the loop above produced.
  if (ph.Laue >= 8 && ph.Laue <= 12) txt[5] = "120.00000";
  const char* names[6] = {"_cell_length_a                       ", "_cell_length_b                       ",
                          "_cell_length_c                       ", "_cell_angle_alpha                    ",
                          "_cell_angle_beta                     ", "_cell_angle_gamma                    "};
  for (int i = 0; i < 6; ++i) line(std::string(names[i]) + txt[static_cast<std::size_t>(i)]);
  // Term 1 is the volume and term 2 its variance, hence the square root: 0.0004 gives a deviation
  // of 0.02. A negative variance is raised to 0 first, as its root would be NaN.
  line("_cell_volume                         " +
       value_text(pps.phase_volume_terms[1], std::sqrt(std::max(0.0f, pps.phase_volume_terms[2]))));
  line("_cell_formula_units_Z                ?");
  line("_cell_measurement_temperature        ?");
  field("_cell_special_details");
  if (mode == 0) {
    simples({"_cell_measurement_reflns_used", "_cell_measurement_theta_min", "_cell_measurement_theta_max"});
    line(" ");
    simples({"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
             "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
             "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas", "_exptl_crystal_density_method",
             "_exptl_crystal_F_000"});
  } else {
    line("# The next three fields give the specimen dimensions in mm.  The equatorial");
    line("# plane contains the incident and diffracted beam.");
    line(" ");
    specimen_items(0, true);
    simple("_pd_char_particle_morphology", 35);
    line("_pd_char_colour                   ?       # use ICDD colour descriptions");
    line(" ");
    line("# The following three fields describe the preparation of the material.");
    line("# The cooling rate is in K/min.  The pressure at which the sample was");
    line("# prepared is in kPa.  The temperature of preparation is in K.");
    line(" ");
    simples({"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"}, 35);
  }
  line(" ");
  line("# The next four fields are normally only needed for transmission experiments.");
  line(" ");
  simples({"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type", "_exptl_absorpt_process_details",
           "_exptl_absorpt_correction_T_min", "_exptl_absorpt_correction_T_max"});
}

// Describes the measurement from pattern 1. It takes no phase number, so each phase block of a
// file repeats the same section. The radiation is decided by Jtyp of phase 1 in pattern 1, 0 or 2
// meaning X-rays, as in write_cif_template; the two tests must stay alike, or the scattering loop
// and the source would name different radiations.
void experimental_data(int mode) {
  const auto& rs = pp::refinement_state;
  const auto& pat = rs.pattern[1];
  const int jtyp = rs.phase_pattern[1][1].Jtyp;
  const bool xray = jtyp == 0 || jtyp == 2;
  line(" ");
  line(separator);
  line(" ");
  line("# 7. EXPERIMENTAL DATA");
  line(" ");
  field("_exptl_special_details");
  if (mode == 1) {
    line(" ");
    line("# The following item is used to identify the equipment used to record");
    line("# the powder pattern when the diffractogram was measured at a laboratory");
    line("# other than the authors' home institution, e.g. when neutron or synchrotron");
    line("# radiation is used.");
    line(" ");
    field("_pd_instr_location");
    line("_pd_calibration_special_details           # description of the method used");
    line("                                          # to calibrate the instrument");
    line("; ?");
    line(";");
  }
  line(" ");
  line("_diffrn_ambient_temperature          ?");
  // Built once for the two branches that print it, synchrotron X-rays and constant-wavelength
  // neutrons. The laboratory X-ray and time-of-flight branches leave the wavelength out.
  const std::string wave = "_diffrn_radiation_wavelength      " + fortio::edit("F12.5", pat.lambda1);
  if (xray) {
    if (pat.Ilo == 3) {
      line("_diffrn_source                   'Synchrotron' ");
      line("_diffrn_radiation_type           ?  # Put here the name of the beam-line and site ");
      line(wave);
    } else {
      line("_diffrn_source                   ? # Put here: 'rotating-anode X-ray tube' or similar ");
      line("_diffrn_radiation_type           'X-ray' ");
      line("_diffrn_source_target            ? # Put here the chemical symbol of the anode");
    }
  } else if (pat.Uni == 1) {
    // Time of flight works with a band of wavelengths, so no single value is given here; the fixed
    // angle of the detector bank is written further down for powder data.
    line("_diffrn_source                   'spallation source'");
    line("_diffrn_source_target             ?  # Put here the type of target ");
    line("_diffrn_radiation_type           'TOF Neutron Diffraction' ");
    line("_diffrn_source_type               ?  # Put here the diffractometer and site ");
  } else {
    line("_diffrn_source                   'nuclear reactor' ");
    line("_diffrn_radiation_type           'Constant Wavelength Neutron Diffraction' ");
    line(wave);
    line("_diffrn_source_type               ?  # Put here the diffractometer and site");
  }
  line(" ");
  simples({"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type", "_diffrn_measurement_method"});
  line("_diffrn_detector_area_resol_mean     ?   # Not in version 2.0.1");
  simple("_diffrn_detector");
  line("_diffrn_detector_type                ?   # make or model of detector");
  if (mode == 1) {
    line("_pd_meas_scan_method                 ?   # options are 'step', 'cont',");
    line("                                         # 'tof', 'fixed' or");
    line("                                         # 'disp' (= dispersive)");
    field("_pd_meas_special_details", ";  ?");
    line(" ");
    line("# The following four items give details of the measured (not processed)");
    line("# powder pattern.  Angles are in degrees.");
    line(" ");
    // The fixed-width number is shifted left and trimmed, so the value starts right behind the
    // item name. The range below is the measured one, without the zero correction that
    // refinement_data applies.
    line("_pd_meas_number_of_points         " + fortio::trim(fortio::adjustl(fortio::edit("I6", pat.NPTS))));
    line("_pd_meas_2theta_range_min         " + fortio::trim(fortio::adjustl(fortio::edit("F12.5", pat.Thmin))));
    line("_pd_meas_2theta_range_max         " + fortio::trim(fortio::adjustl(fortio::edit("F12.5", pat.Thmax))));
    line("_pd_meas_2theta_range_inc         " + fortio::trim(fortio::adjustl(fortio::edit("F12.6", pat.Step))));
    if (pat.Uni == 1) {
      line(" ");
      line("# The following three items are used for time-of-flight measurements only.");
      line(" ");
      line("_pd_instr_dist_src/spec           ?");
      line("_pd_instr_dist_spec/detc          ?");
      line("_pd_meas_2theta_fixed             " + fortio::trim(fortio::adjustl(fortio::edit("F10.4", pat.TwoThetaBank))));
    }
  } else {
    line(" ");
    simples({"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents", "_diffrn_reflns_av_sigmaI/netI",
             "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max"});
    line("_diffrn_reflns_theta_full            ?   # Not in version 2.0.1");
    line("_diffrn_measured_fraction_theta_max  ?   # Not in version 2.0.1");
    line("_diffrn_measured_fraction_theta_full ?   # Not in version 2.0.1");
    simples({"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
             "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
             "_diffrn_reflns_reduction_process"});
    line(" ");
    simples({"_diffrn_standards_number", "_diffrn_standards_interval_count", "_diffrn_standards_interval_time",
             "_diffrn_standards_decay_%"});
    line("loop_");
    line("    _diffrn_standard_refln_index_h");
    line("    _diffrn_standard_refln_index_k");
    line("    _diffrn_standard_refln_index_l");
    line("?   ?   ?");
  }
}

// Writes the results of the fit for powder data (mode 1), or blanks for the user in the
// single-crystal case, where no refined figure is filled in. The R factor, reflection count and
// restraints belong to the phase, while the number of parameters is that of the whole refinement
// and so is equal in each block.
void refinement_data(int p, int mode) {
  const auto& rs = pp::refinement_state;
  const auto& pat = rs.pattern[1];
  const int pi = std::clamp(p, 0, pp::NPHT);
  const auto& ph = rs.phase(pi);
  const auto& pps = rs.phase_pattern(pi)[1];
  const float zero = pat.pattern_params[pp::glb_slot::Zero].value;
  line(" ");
  line(separator);
  line(" ");
  line("# 8. REFINEMENT DATA");
  line(" ");
  field("_refine_special_details");
  if (mode == 1) {
    line(" ");
    line("# Use the next field to give any special details about the fitting of the");
    line("# powder pattern.");
    line(" ");
    field("_pd_proc_ls_special_details");
    line(" ");
    line("# The next three items are given as text.");
    line(" ");
    line("_pd_proc_ls_profile_function      ?");
    line("_pd_proc_ls_background_function   ?");
    field("_pd_proc_ls_pref_orient_corr");
    agreement_block(1);
    line(" ");
    line("#  Items related to LS refinement");
    line(" ");
    line("_refine_ls_R_I_factor           " + fortio::edit("F12.4", pps.R_Bragg));
    line("_refine_ls_number_reflns          " + fortio::edit("I12", pps.n_refl));
    line("_refine_ls_number_parameters      " + fortio::edit("I12", rs.n_refined));
    // Distance and angle restraints of the phase are counted together: 4 distances and 2 angles
    // give 6.
    line("_refine_ls_number_restraints      " +
         fortio::edit("I12", static_cast<int>(ph.dist_constraints.size() + ph.angle_constraints.size())));
    // The angular range has a meaning only when the pattern is measured in 2theta, that is for Uni
    // 0; other units skip the group.
    if (pat.Uni == 0) {
      line(" ");
      line("# The following four items apply to angular dispersive measurements.");
      line("# 2theta minimum, maximum and increment (in degrees) are for the");
      line("# intensities used in the refinement.");
      line(" ");
      // The zero shift is subtracted from both ends: a pattern from 10.00 to 120.00 with a shift
      // of 0.05 is reported as 9.95 to 119.95. The increment is a difference of angles, so the
      // shift cancels and it is written unchanged.
      line("_pd_proc_2theta_range_min          " + fortio::edit("F12.4", pat.Thmin - zero));
      line("_pd_proc_2theta_range_max          " + fortio::edit("F12.4", pat.Thmax - zero));
      line("_pd_proc_2theta_range_inc          " + fortio::edit("F12.6", pat.Step));
      line("_pd_proc_wavelength                " + fortio::edit("F12.6", pat.lambda1));
    }
    line(" ");
    line("_pd_block_diffractogram_id        ?  # The id used for the block containing");
    line("                                     # the powder pattern profile (section 11)");
    line(" ");
    line("# Give appropriate details in the next two text fields.");
    line(" ");
    line("_pd_proc_info_excluded_regions    ?");
    line("_pd_proc_info_data_reduction      ?");
  } else {
    line(" ");
    simple("_reflns_number_total");
    line("_reflns_number_gt                    ?  # Not in version 2.0.1");
    line("_reflns_threshold_expression         ?  # Not in version 2.0.1");
    line(" ");
    simples({"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
             "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all"});
    line("_refine_ls_R_factor_gt               ?   # Not in version 2.0.1");
    simple("_refine_ls_wR_factor_all");
    line("_refine_ls_wR_factor_ref             ?   # Not in version 2.0.1");
    simple("_refine_ls_goodness_of_fit_all");
    line("_refine_ls_goodness_of_fit_ref       ?   # Not in version 2.0.1");
    simples({"_refine_ls_restrained_S_all", "_refine_ls_restrained_S_obs", "_refine_ls_number_reflns",
             "_refine_ls_number_parameters", "_refine_ls_number_restraints", "_refine_ls_number_constraints",
             "_refine_ls_hydrogen_treatment", "_refine_ls_weighting_scheme", "_refine_ls_weighting_details"});
    line("_refine_ls_shift/su_max              ?   # Not in version 2.0.1");
    line("_refine_ls_shift/su_mean             ?   # Not in version 2.0.1");
    simples({"_refine_diff_density_max", "_refine_diff_density_min", "_refine_ls_extinction_method",
             "_refine_ls_extinction_coef", "_refine_ls_abs_structure_details", "_refine_ls_abs_structure_Flack",
             "_refine_ls_abs_structure_Rogers"});
  }
}

// Writes empty loops for bonds, contacts, angles, torsions and hydrogen bonds; no distance or
// angle is calculated. Each loop has one row of question marks, and their count must equal the
// number of names, 6, 6, 8, 10 and 11 in turn. Adding a name means adding a "?" to its row.
void geometry_loops() {
  auto loop = [](std::initializer_list<const char*> names, std::string_view row) {
    line(" ");
    line("loop_");
    for (const char* n : names) line(n);
    line(row);
  };
  loop({"    _geom_bond_atom_site_label_1  ", "    _geom_bond_atom_site_label_2  ", "    _geom_bond_site_symmetry_1    ",
        "    _geom_bond_site_symmetry_2    ", "    _geom_bond_distance           ", "    _geom_bond_publ_flag          "},
       "    ?   ?   ?   ?   ?   ?");
  loop({"    _geom_contact_atom_site_label_1 ", "    _geom_contact_atom_site_label_2 ",
        "    _geom_contact_distance          ", "    _geom_contact_site_symmetry_1   ",
        "    _geom_contact_site_symmetry_2   ", "    _geom_contact_publ_flag         "},
       "    ?   ?   ?   ?   ?   ?");
  loop({"_geom_angle_atom_site_label_1 ", "_geom_angle_atom_site_label_2 ", "_geom_angle_atom_site_label_3 ",
        "_geom_angle_site_symmetry_1   ", "_geom_angle_site_symmetry_2   ", "_geom_angle_site_symmetry_3   ",
        "_geom_angle                   ", "_geom_angle_publ_flag         "},
       "?   ?   ?   ?   ?   ?   ?   ?");
  loop({"_geom_torsion_atom_site_label_1 ", "_geom_torsion_atom_site_label_2 ", "_geom_torsion_atom_site_label_3 ",
        "_geom_torsion_atom_site_label_4 ", "_geom_torsion_site_symmetry_1   ", "_geom_torsion_site_symmetry_2   ",
        "_geom_torsion_site_symmetry_3   ", "_geom_torsion_site_symmetry_4   ", "_geom_torsion                   ",
        "_geom_torsion_publ_flag         "},
       "?   ?   ?   ?   ?   ?   ?   ?   ?   ?");
  loop({"_geom_hbond_atom_site_label_D ", "_geom_hbond_atom_site_label_H ", "_geom_hbond_atom_site_label_A ",
        "_geom_hbond_site_symmetry_D   ", "_geom_hbond_site_symmetry_H   ", "_geom_hbond_site_symmetry_A   ",
        "_geom_hbond_distance_DH       ", "_geom_hbond_distance_HA       ", "_geom_hbond_distance_DA       ",
        "_geom_hbond_angle_DHA         ", "_geom_hbond_publ_flag         "},
       "?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?");
}

}  // namespace

// Writes the whole file in one pass: heading, global block, then one block per phase with its
// sections in numbered order. Results come from the shared refinement state, so the refinement has
// to be finished before the call. Mode 0 gives the single-crystal template and mode 1 the powder
// one.
void write_cif_template(std::string_view file_name, int mode, int number_of_phases, int /*name_length*/) {
  const auto& rs = pp::refinement_state;
  open_channel(fortio::trim(file_name), false);
  header();
  global_block();
  // Both records live outside the phase loop because they apply to the whole file: the scattering
  // types already listed and the block names already taken. "global" is entered in lower case to
  // match the keys that phase_block_name compares.
  fortio::one_based<bool, pp::N_SPE> listed{};
  std::set<std::string> used{"global"};
  const int jtyp = rs.phase_pattern[1][1].Jtyp;
  const bool xray = jtyp == 0 || jtyp == 2;
  const int last = std::max(number_of_phases, 0);
  int first_atom = 0;
  // Without phases the loop runs once with p = 0 and yields one block to be filled in by hand;
  // with 3 phases it runs for 1, 2 and 3. A negative count behaves like 0, since "last" is never
  // below 0.
  for (int p = number_of_phases < 1 ? 0 : 1; p <= last; ++p) {
    // A phase number outside the table counts as having no atoms, so both atom-dependent sections
    // write a remark in place of a loop and first_atom does not move.
    const int nat = p >= 1 && p <= pp::NPHT ? rs.phase(p).Nat : 0;
    line(" ");
    line("data_" + phase_block_name(p, used));
    line(" ");
    line(separator);
    line(" ");
    line("# 5. CHEMICAL DATA");
    line(" ");
    field("_chemical_name_systematic");
    simples({"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
             "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
             "_chemical_formula_weight", "_chemical_melting_point"},
            35);
    line("_chemical_compound_source         ?       # for minerals and ");
    line("                                          # natural products");
    line(" ");
    scattering_loop(first_atom, nat, xray, listed);
    crystal_data(p, mode);
    experimental_data(mode);
    refinement_data(p, mode);
    line(" ");
    line("# The following items are used to identify the programs used.");
    line(" ");
    line("_computing_data_collection           ?");
    if (mode == 0) {
      line("_computing_cell_refinement           ?");
      line("_computing_data_reduction            'SXREDUX (TSLB-v.1)'");
    }
    line("_computing_structure_solution        ?");
    line("_computing_structure_refinement      PRAVON");
    line("_computing_molecular_graphics        ?");
    line("_computing_publication_material      ?");
    line(" ");
    line(separator);
    line(" ");
    line("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
    line(" ");
    atom_loops(p, first_atom, nat);
    line(" ");
    line("# Note: if the displacement parameters were refined anisotropically");
    line("# the U matrices should be given as for single-crystal studies.");
    line(" ");
    line(separator);
    line(" ");
    line("# 10. DISTANCES AND ANGLES / MOLECULAR GEOMETRY ");
    line(" ");
    line("_geom_special_details                ?");
    geometry_loops();
    line(" ");
    line(separator);
    line(" ");
    line(separator);
    line("# Additional structures (last six sections and associated data_? identifiers) ");
    line("# may be added at this point.                                                 ");
    line(separator);
    // Moves on to the atoms of the next phase, and must come after scattering_loop and atom_loops,
    // which both use the old offset. With 5 atoms in phase 1 and 3 in phase 2, the phases read
    // atoms 1 to 5 and 6 to 8.
    first_atom += nat;
  }
  // Has to be written while the channel is still open. The unit number is then set to -1, so that
  // the closed channel's number is not kept for later output.
  charset_block();
  fortio::close(cif_unit);
  cif_unit = -1;
  // The structure file ends the CIF output of a run: the next run (sequential
  // mode) writes its profile files anew.
  reset_profile_files();
}

}  // namespace pravon_to_cif
