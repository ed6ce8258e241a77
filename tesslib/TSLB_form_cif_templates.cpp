// io_formats: the blank CIF templates (structure-report submission form in
// its single-crystal and powder variants, powder-profile block) and the SHELX
// instruction-file template.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_form_cif.h"
#include "TSLB_string_util.h"
#include "fortio.h"

namespace io_formats {

namespace {

// --------------------------------------------------------- file handling

// Writes the records to the file, replacing it (closed first when the
// program has it open); false, with err_form set, when it cannot be written.
bool write_file(std::string_view file_name, const std::vector<std::string>& records) {
  // The name is trimmed once here, so the search for an open unit, the open and the error messages
  // all work on the same text, without the padding a fixed-length name carries.
  const std::string name(fortio::trim_view(file_name));
  const int open_unit = fortio::unit_of_file(name);
  if (open_unit >= 0) fortio::close(open_unit);
  const int unit = fortio::find_free_unit(1, 499);
  // No free unit from 1 to 499 and a failed open end in the same message. The test on unit comes
  // first, so a negative unit number is never passed to open.
  if (unit < 0 || !fortio::open(unit, name, fortio::file_status::replace,
                                fortio::file_position::rewind, fortio::file_action::write)) {
    // The name is cut to 120 characters for the message only; the open above used all of it.
    detail::set_form_error(" => The file " + name.substr(0, std::min<std::size_t>(name.size(), 120)) +
                           " cannot be written");
    return false;
  }
  bool ok = true;
  // A failed record does not stop the loop. The remaining records are still tried and the unit is
  // closed below in either case, so a failure never leaves the file open or the unit taken.
  for (const std::string& r : records)
    if (!fortio::write_record(unit, r)) ok = false;
  // A failed close counts as an incomplete file, because buffered records may reach the disk only
  // at that point.
  if (!fortio::close(unit)) ok = false;
  if (!ok) {
    detail::set_form_error(" => The file " + name.substr(0, std::min<std::size_t>(name.size(), 120)) +
                           " could not be written completely");
    return false;
  }
  return true;
}

// ------------------------------------------------------------ CIF sheets

std::string spaces(std::size_t n) { return std::string(n, ' '); }

// Collects the lines of a CIF in memory, in the order of the calls; write_file receives them only
// when the sheet is finished. Columns are counted from 1 throughout, so text in column n follows n
// - 1 characters. The methods only append, so a loop or text field built from several calls must
// have them in file order with nothing in between.
class cif_sheet {
 public:
  std::vector<std::string> lines;

  // An empty string is stored as one blank, the same line that blank() gives, so no record made
  // here has zero length.
  void text(std::string_view s) { lines.emplace_back(s.empty() ? std::string(" ") : std::string(s)); }
  void blank() { lines.emplace_back(" "); }
  // The line is one character longer than n because of the leading "#": the default 77 gives 78
  // characters, the width of the "#" bars that head the form.
  void separator(std::size_t n = 77) { lines.push_back("#" + std::string(n, '=')); }
  void texts(std::initializer_list<std::string_view> list) {
    for (const std::string_view s : list) text(s);
  }

  // The column of the placeholder of an item: 35 for the _chemical_ and
  // _pd_ families, 38 for the others.
  static std::size_t column_of(std::string_view name) {
    // The result is the one-based column of the "?" itself, not the number of blanks before it.
    return name.starts_with("_chemical_") || name.starts_with("_pd_") ? 35 : 38;
  }

  // An item: the name, blanks and "?" in its column; a comment after gap
  // blanks (3 after column 38, 7 after column 35) and continuation lines in
  // the comment's column.
  void item(std::string_view name, std::string_view comment = {},
            std::initializer_list<std::string_view> more = {}, std::size_t gap = 0,
            std::size_t column = 0) {
    // Zero stands for "use the default" in both column and gap, so a caller cannot ask for a gap
    // of no blanks.
    if (column == 0) column = column_of(name);
    std::string s(name);
    // The padding puts "?" exactly in its column: _cell_length_a has 14 characters, so 38 - 1 - 14
    // = 23 blanks follow and "?" is character 38. A name that reaches the column or passes it
    // still gets one blank, since without it the "?" would become part of the name.
    s += spaces(s.size() + 1 < column ? column - 1 - s.size() : 1);
    s += '?';
    if (!comment.empty()) {
      // Both defaults start the comment in column 42: 38 + 3 + 1 and 35 + 7 + 1. Changing one gap
      // without the other breaks the alignment between the two families of items.
      if (gap == 0) gap = column == 38 ? 3 : 7;
      s += spaces(gap);
      // Taken from the real length of the line and not from column, so continuation lines stay
      // under the comment even where a long name has pushed the "?" to the right.
      const std::size_t at = s.size() + 1;
      s += comment;
      lines.push_back(s);
      for (const std::string_view c : more) lines.push_back(spaces(at - 1) + std::string(c));
      return;
    }
    lines.push_back(s);
  }
  void items(std::initializer_list<std::string_view> names) {
    for (const std::string_view n : names) item(n);
  }

  // A text field: the name, "; ?" and ";"; a comment on the name line from
  // the given column, with its continuation lines.
  void field(std::string_view name, std::string_view middle = "; ?", std::string_view last = ";") {
    // CIF recognises the semicolons of a text field only as the first character of a line. A
    // caller that passes its own middle or last must therefore start it with ";" and never indent
    // it.
    text(name);
    text(middle);
    text(last);
  }
  void field_commented(std::string_view name, std::size_t column,
                       std::initializer_list<std::string_view> comment) {
    std::string s(name);
    // Same rule as in item, but the column is that of the comment, as the value follows on its own
    // lines. For _pd_spec_mounting, 17 characters, and column 43, 25 blanks are added and the
    // comment starts at character 43.
    s += spaces(s.size() + 1 < column ? column - 1 - s.size() : 1);
    bool first = true;
    for (const std::string_view c : comment) {
      // Only the first comment shares the line with the name; the others are lines of their own
      // with column - 1 blanks. They have to start with "#", because they stand between the name
      // and its value and would otherwise be read as the value.
      lines.push_back(first ? s + std::string(c) : spaces(column - 1) + std::string(c));
      first = false;
    }
    text("; ?");
    text(";");
  }

  // A loop: the names (indented, padded to width), then its row.
  void loop(std::initializer_list<std::string_view> names, std::string_view row,
            std::size_t indent = 4, std::size_t width = 0) {
    // The row must hold as many values as there are names, or a multiple of that, or the CIF is
    // invalid. Nothing here checks it, so a name added to a call needs one more in its
    // question_row count. The default width of 0 adds no padding.
    text("loop_");
    for (const std::string_view n : names) {
      std::string s = spaces(indent) + std::string(n);
      if (s.size() < width) s += spaces(width - s.size());
      lines.push_back(s);
    }
    text(row);
  }

  // The character-set test lines that end both templates.
  void character_set() {
    texts({"# The following lines are used to test the character set of files sent by",
           "# network email or other means. They are not part of the CIF data set."});
    std::string abc = "# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The text has 64 characters, so 14 blanks bring it to 78. The subtraction is unsigned: a text
    // longer than 78 would wrap to a huge count, so the string must not outgrow that length.
    abc += spaces(78 - abc.size());
    lines.push_back(abc);
    lines.emplace_back("# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
  }
};

// A row of n "?" placeholders, indented and separated by three blanks.
std::string question_row(int n, std::size_t indent) {
  // The indent comes before the first mark only. With n = 6 and indent 4 the row has 4 + 6 + 5 * 3
  // = 25 characters; n of zero or less gives just the indent.
  std::string s = spaces(indent);
  for (int k = 0; k < n; ++k) {
    if (k > 0) s += "   ";
    s += '?';
  }
  return s;
}

// Appends the part of the form that is the same for single-crystal and powder data: journal,
// submission, author and text sections under data_global. It takes no data kind and must come
// before data_block, since its closing lines tell the user how to fill in the data_ line that
// comes next.
void global_block(cif_sheet& c) {
  c.text(std::string(78, '#'));
  c.text("###    CIF submission form for molecular structure report (Acta Cryst. C)  ###");
  c.text(std::string(78, '#'));
  c.blank();
  c.separator();
  c.text("data_global");
  c.separator();
  c.blank();
  c.text("# PROCESSING SUMMARY (IUCr Office Use Only)");
  c.blank();
  c.item("_journal_data_validation_number");
  c.blank();
  c.items({"_journal_date_recd_electronic", "_journal_date_to_coeditor", "_journal_date_from_coeditor",
           "_journal_date_accepted", "_journal_date_printers_first", "_journal_date_printers_final",
           "_journal_date_proofs_out", "_journal_date_proofs_in", "_journal_coeditor_name",
           "_journal_coeditor_code"});
  c.field("_journal_coeditor_notes");
  c.item("_journal_techeditor_code");
  c.field("_journal_techeditor_notes");
  c.items({"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume",
           "_journal_issue", "_journal_page_first", "_journal_page_last", "_journal_paper_category",
           "_journal_suppl_publ_number", "_journal_suppl_publ_pages"});
  c.blank();
  c.separator();
  c.blank();
  c.text("# 1. SUBMISSION DETAILS");
  c.blank();
  c.item("_publ_contact_author_name", "# Name of author for correspondence");
  // Written by hand because the address is a text field with a comment on its name line. The name
  // has 28 characters, so 13 blanks put the comment in column 42, under the one that item gave the
  // author name above.
  c.text("_publ_contact_author_address" + spaces(41 - 28) + "# Address of author for correspondence");
  c.text("; ?");
  c.text(";");
  c.items({"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"});
  c.blank();
  c.field("_publ_contact_letter");
  c.blank();
  c.items({"_publ_requested_journal", "_publ_requested_coeditor_name"});
  c.item("_publ_requested_category", "# Acta C: one of CI/CM/CO/FI/FM/FO");
  c.separator(78);
  c.blank();
  c.text("# 3. TITLE AND AUTHOR LIST");
  c.blank();
  c.field("_publ_section_title");
  // This field is left empty, without the "?" that field would write between the semicolons.
  c.texts({"_publ_section_title_footnote", ";", ";"});
  c.blank();
  c.texts({"# The loop structure below should contain the names and addresses of all",
           "# authors, in the required order of publication. Repeat as necessary."});
  c.blank();
  c.text("loop_");
  c.texts({"    _publ_author_name", "    _publ_author_footnote", "    _publ_author_address"});
  // One row of the author loop spans five lines: the name on this one, then two text fields for
  // the footnote and the address. These three values match the three names above, in the same
  // order; the "#" part is only a comment.
  c.text("?" + spaces(36) + "#<--'Last name, first name' ");
  c.texts({"; ?", ";", "; ?", ";"});
  c.blank();
  c.separator();
  c.blank();
  c.text("# 4. TEXT");
  c.blank();
  c.field("_publ_section_synopsis", ";  ?");
  c.field("_publ_section_abstract", "; ?", ";" + spaces(10));
  c.field("_publ_section_comment");
  // The name has 24 characters and is padded to 30, so the comment starts in column 31, where the
  // 30 blanks of the next line put its second half.
  c.text("_publ_section_exptl_prep" + spaces(30 - 24) +
         "# Details of the preparation of the sample(s)");
  c.text(spaces(30) + "# should be given here.");
  c.text("; ?");
  c.text(";");
  c.field("_publ_section_exptl_refinement");
  c.field("_publ_section_references");
  c.field("_publ_section_figure_captions");
  c.field("_publ_section_acknowledgements");
  c.blank();
  c.separator();
  c.blank();
  c.separator();
  c.texts({"# If more than one structure is reported, the remaining sections should be",
           "# completed per structure. For each data set, replace the '?' in the",
           "# data_? line below by a unique identifier."});
  c.blank();
}

// Appends the block of one structure, sections 5 to 10, and the closing character-set lines. The
// sections are common to both variants, with items added for kind 0 (single crystal) or kind 1
// (powder). Any other kind is accepted and gives only the common items, with section 6 left
// without its title.
void data_block(cif_sheet& c, int kind, std::string_view block_code) {
  const bool single = kind == 0;
  const bool powder = kind == 1;
  const std::string_view code = fortio::trim_view(block_code);
  // A blank code leaves the "?" for the user to replace, as the end of the global block asks. A
  // given code is appended as it stands after trimming: "abc" gives data_abc.
  c.text(code.empty() ? std::string("data_?") : "data_" + std::string(code));
  c.blank();
  c.blank();
  c.separator();
  c.blank();
  c.text("# 5. CHEMICAL DATA");
  c.blank();
  c.field("_chemical_name_systematic");
  c.items({"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
           "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
           "_chemical_formula_weight", "_chemical_melting_point"});
  c.item("_chemical_compound_source", "# for minerals and ", {"# natural products"});
  c.blank();
  c.text("loop_");
  // Each name is indented by 4 and brought to 36 columns. The longest,
  // _atom_type_scat_dispersion_real with 31 characters, takes 35 of them, so a name more than one
  // character longer would not fit.
  for (const std::string_view n : {"_atom_type_symbol", "_atom_type_description", "_atom_type_scat_dispersion_real",
                                   "_atom_type_scat_dispersion_imag", "_atom_type_scat_source"})
    c.text(fortio::fixlen("    " + std::string(n), 36));
  // This sixth name is written apart because of its comment: 34 characters and 7 blanks put it in
  // column 42. The row below has six "?" to match, so a name added to this loop needs another mark
  // there.
  c.text("    _atom_type_scat_length_neutron" + spaces(41 - 34) + "# include if applicable");
  c.text("    ?    ?    ?    ?    ?      ?    ");
  c.blank();
  c.separator();
  c.blank();
  if (single) c.text("# 6. CRYSTAL DATA");
  if (powder) c.text("# 6. POWDER SPECIMEN AND CRYSTAL DATA");
  c.blank();
  c.items({"_symmetry_cell_setting", "_symmetry_space_group_name_H-M", "_symmetry_space_group_name_Hall"});
  c.blank();
  c.texts({"loop_", "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'", " ?"});
  c.blank();
  c.items({"_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha", "_cell_angle_beta",
           "_cell_angle_gamma", "_cell_volume", "_cell_formula_units_Z", "_cell_measurement_temperature"});
  c.field("_cell_special_details");
  // The single-crystal and powder parts are tested separately, here and in later sections, and not
  // as alternatives of one another. That is what lets a kind other than 0 or 1 skip both.
  if (single) {
    c.items({"_cell_measurement_reflns_used", "_cell_measurement_theta_min", "_cell_measurement_theta_max"});
    c.blank();
    c.items({"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
             "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
             "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas",
             "_exptl_crystal_density_method", "_exptl_crystal_F_000"});
  }
  if (powder) {
    c.texts({"# The next three fields give the specimen dimensions in mm.  The equatorial",
             "# plane contains the incident and diffracted beam."});
    c.blank();
    c.item("_pd_spec_size_axial", "# perpendicular to ", {"# equatorial plane"});
    c.item("_pd_spec_size_equat", "# parallel to ", {"# scattering vector", "# in transmission"});
    c.item("_pd_spec_size_thick", "# parallel to ", {"# scattering vector", "# in reflection"});
    c.blank();
    c.text("# The next five fields are character fields that describe the specimen.");
    c.blank();
    c.field_commented("_pd_spec_mounting", 43,
                      {"# This field should be", "# used to give details of the", "# container."});
    c.item("_pd_spec_mount_mode", "# options are 'reflection'", {"# or 'transmission'"});
    c.item("_pd_spec_shape", "# options are 'cylinder' ", {"# 'flat_sheet' or 'irregular'"});
    c.item("_pd_char_particle_morphology");
    c.item("_pd_char_colour", "# use ICDD colour descriptions");
    c.blank();
    c.texts({"# The following three fields describe the preparation of the specimen.",
             "# The cooling rate is in K/min.  The pressure at which the sample was",
             "# prepared is in kPa.  The temperature of preparation is in K."});
    c.blank();
    c.items({"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"});
  }
  c.blank();
  c.text("# The next four fields are normally only needed for transmission experiments.");
  c.blank();
  c.items({"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type",
           "_exptl_absorpt_process_details", "_exptl_absorpt_correction_T_min",
           "_exptl_absorpt_correction_T_max"});
  c.blank();
  c.separator();
  c.blank();
  c.text("# 7. EXPERIMENTAL DATA");
  c.blank();
  c.field("_exptl_special_details");
  if (powder) {
    c.blank();
    c.texts({"# The following item is used to identify the equipment used to record",
             "# the powder pattern when the diffractogram was measured at a laboratory",
             "# other than the authors' home institution, e.g. when neutron or",
             "# synchrotron radiation is used."});
    c.blank();
    c.field("_pd_instr_location");
    c.field_commented("_pd_calibration_special_details", 43,
                      {"# description of the method used", "# to calibrate the instrument"});
  }
  c.blank();
  c.items({"_diffrn_ambient_temperature", "_diffrn_radiation_type", "_diffrn_radiation_wavelength",
           "_diffrn_radiation_source", "_diffrn_source", "_diffrn_source_target", "_diffrn_source_type"});
  c.blank();
  c.items({"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type",
           "_diffrn_measurement_method"});
  c.item("_diffrn_detector_area_resol_mean", "# Not in version 2.0.1");
  c.item("_diffrn_detector");
  c.item("_diffrn_detector_type", "# make or model of detector");
  if (powder) {
    // Gap and column are given explicitly to move the "?" of this _pd_ item from column 35 to 38,
    // in line with the _diffrn_ items around it. The comment stays in column 42, as 38 + 3 + 1
    // equals the default 35 + 7 + 1.
    c.item("_pd_meas_scan_method", "# options are 'step', 'cont',", {"# 'tof', 'fixed' or",
                                                                   "# 'disp' (= dispersive)"},
           3, 38);
    c.field("_pd_meas_special_details", ";  ?");
  }
  if (single) {
    c.blank();
    c.items({"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents", "_diffrn_reflns_av_sigmaI/netI",
             "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max"});
    c.item("_diffrn_reflns_theta_full", "# Not in version 2.0.1");
    c.item("_diffrn_measured_fraction_theta_max", "# Not in version 2.0.1");
    c.item("_diffrn_measured_fraction_theta_full", "# Not in version 2.0.1");
    c.items({"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
             "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
             "_diffrn_reflns_reduction_process"});
    c.blank();
    c.items({"_diffrn_standards_number", "_diffrn_standards_interval_count",
             "_diffrn_standards_interval_time", "_diffrn_standards_decay_%"});
    c.texts({"loop_", "    _diffrn_standard_refln_index_h", "    _diffrn_standard_refln_index_k",
             "    _diffrn_standard_refln_index_l", "?   ?   ?"});
  }
  if (powder) {
    c.blank();
    c.texts({"#  The following four items give details of the measured (not processed)",
             "#  powder pattern.  Angles are in degrees."});
    c.blank();
    c.items({"_pd_meas_number_of_points", "_pd_meas_2theta_range_min", "_pd_meas_2theta_range_max",
             "_pd_meas_2theta_range_inc"});
    c.blank();
    c.text("# The following three items are used for time-of-flight measurements only.");
    c.blank();
    c.items({"_pd_instr_dist_src/spec", "_pd_instr_dist_spec/detc", "_pd_meas_2theta_fixed"});
  }
  c.blank();
  c.separator();
  c.blank();
  c.text("# 8. REFINEMENT DATA");
  c.blank();
  c.field("_refine_special_details");
  if (powder) {
    c.blank();
    c.texts({"# Use the next field to give any special details about the fitting of the",
             "# powder pattern."});
    c.blank();
    c.field("_pd_proc_ls_special_details");
    c.blank();
    c.text("# The next three items are given as text.");
    c.blank();
    c.items({"_pd_proc_ls_profile_function", "_pd_proc_ls_background_function"});
    c.field("_pd_proc_ls_pref_orient_corr");
  }
  if (single) {
    c.blank();
    c.item("_reflns_number_total");
    // The gap of 2 moves the comment to column 41, one to the left of the default.
    c.item("_reflns_number_gt", "# Not in version 2.0.1", {}, 2);
    c.item("_reflns_threshold_expression", "# Not in version 2.0.1", {}, 2);
  }
  if (powder) {
    c.blank();
    c.items({"_pd_proc_ls_prof_R_factor", "_pd_proc_ls_prof_wR_factor", "_pd_proc_ls_prof_wR_expected"});
    c.blank();
    c.texts({"# The following four items apply to angular dispersive measurements.",
             "# 2theta minimum, maximum and increment (in degrees) are for the",
             "# intensities used in the refinement."});
    c.blank();
    c.items({"_pd_proc_2theta_range_min", "_pd_proc_2theta_range_max", "_pd_proc_2theta_range_inc",
             "_pd_proc_wavelength"});
    c.blank();
    // With "?" in column 35 and a gap of 2 the comment starts in column 38, which leaves more room
    // for its two long lines.
    c.item("_pd_block_diffractogram_id", "# The id used for the block containing",
           {"# the powder pattern profile (section 11)."}, 2);
    c.blank();
    c.text("# Give appropriate details in the next two text fields.");
    c.blank();
    c.items({"_pd_proc_info_excluded_regions", "_pd_proc_info_data_reduction"});
  }
  c.blank();
  c.items({"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
           "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all"});
  c.item("_refine_ls_R_factor_gt", "# Not in version 2.0.1");
  c.item("_refine_ls_wR_factor_all");
  c.item("_refine_ls_wR_factor_ref", "# Not in version 2.0.1");
  c.item("_refine_ls_goodness_of_fit_all");
  c.item("_refine_ls_goodness_of_fit_ref", "# Not in version 2.0.1");
  c.items({"_refine_ls_restrained_S_all", "_refine_ls_restrained_S_obs", "_refine_ls_number_reflns",
           "_refine_ls_number_parameters", "_refine_ls_number_restraints", "_refine_ls_number_constraints",
           "_refine_ls_hydrogen_treatment", "_refine_ls_weighting_scheme", "_refine_ls_weighting_details"});
  c.item("_refine_ls_shift/su_max", "# Not in version 2.0.1");
  c.item("_refine_ls_shift/su_mean", "# Not in version 2.0.1");
  c.items({"_refine_diff_density_max", "_refine_diff_density_min", "_refine_ls_extinction_method",
           "_refine_ls_extinction_coef", "_refine_ls_abs_structure_details", "_refine_ls_abs_structure_Flack",
           "_refine_ls_abs_structure_Rogers"});
  c.blank();
  c.text("# The following items identify the computer programs used.");
  c.blank();
  c.items({"_computing_data_collection", "_computing_cell_refinement", "_computing_data_reduction",
           "_computing_structure_solution", "_computing_structure_refinement",
           "_computing_molecular_graphics", "_computing_publication_material"});
  c.blank();
  c.separator();
  c.blank();
  c.text("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  c.blank();
  c.texts({"loop_", "    _atom_site_label", "    _atom_site_fract_x", "    _atom_site_fract_y",
           "    _atom_site_fract_z", "    _atom_site_U_iso_or_equiv"});
  c.text("    _atom_site_adp_type" + spaces(37 - 23) + "# Not in version 2.0.1");
  c.texts({"    _atom_site_calc_flag", "    _atom_site_calc_attached_atom", "    _atom_site_refinement_flags",
           "    _atom_site_occupancy", "    _atom_site_disorder_assembly", "    _atom_site_disorder_group",
           "    _atom_site_type_symbol"});
  // The 13 marks stand for five names, then the adp type, then seven more in the three calls
  // above. As this loop is not built by loop(), all three have to be counted when a name is added
  // or removed.
  c.text(question_row(13, 4));
  c.blank();
  c.loop({"_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
          "_atom_site_aniso_U_12", "_atom_site_aniso_U_13", "_atom_site_aniso_U_23",
          "_atom_site_aniso_type_symbol"},
         question_row(8, 4));
  c.blank();
  c.texts({"# Note: if the displacement parameters were refined anisotropically",
           "# the U matrices should be given as for single-crystal studies."});
  c.blank();
  c.separator();
  c.blank();
  c.text("# 10. MOLECULAR GEOMETRY");
  c.blank();
  c.item("_geom_special_details");
  c.blank();
  c.loop({"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_site_symmetry_1",
          "_geom_bond_site_symmetry_2", "_geom_bond_distance", "_geom_bond_publ_flag"},
         question_row(6, 4));
  c.blank();
  c.loop({"_geom_contact_atom_site_label_1", "_geom_contact_atom_site_label_2", "_geom_contact_distance",
          "_geom_contact_site_symmetry_1", "_geom_contact_site_symmetry_2", "_geom_contact_publ_flag"},
         question_row(6, 4));
  c.blank();
  // From here on the loops and their rows start in column 1 (indent 0), unlike the bond and
  // contact loops above. CIF ignores the indent, so this is layout only; the counts 8, 10 and 11
  // still have to match the names.
  c.loop({"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2", "_geom_angle_atom_site_label_3",
          "_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_2", "_geom_angle_site_symmetry_3",
          "_geom_angle", "_geom_angle_publ_flag"},
         question_row(8, 0), 0);
  c.blank();
  c.loop({"_geom_torsion_atom_site_label_1", "_geom_torsion_atom_site_label_2",
          "_geom_torsion_atom_site_label_3", "_geom_torsion_atom_site_label_4",
          "_geom_torsion_site_symmetry_1", "_geom_torsion_site_symmetry_2", "_geom_torsion_site_symmetry_3",
          "_geom_torsion_site_symmetry_4", "_geom_torsion", "_geom_torsion_publ_flag"},
         question_row(10, 0), 0);
  c.blank();
  c.loop({"_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H", "_geom_hbond_atom_site_label_A",
          "_geom_hbond_site_symmetry_D", "_geom_hbond_site_symmetry_H", "_geom_hbond_site_symmetry_A",
          "_geom_hbond_distance_DH", "_geom_hbond_distance_HA", "_geom_hbond_distance_DA",
          "_geom_hbond_angle_DHA", "_geom_hbond_publ_flag"},
         question_row(11, 0), 0);
  c.blank();
  c.separator();
  c.blank();
  c.separator();
  c.texts({"# Additional structures (last six sections and associated data_? identifiers)",
           "# may be added at this point."});
  c.separator();
  c.blank();
  c.character_set();
}

}  // namespace

// ================================================================ CIF

void write_cif_template(std::string_view file_name, int data_kind, std::string_view block_code) {
  // The error state is reset before any work, and nothing after write_file touches it. The result
  // of write_file is dropped, so a caller finds out about a failed write from err_form alone.
  init_err_form();
  cif_sheet c;
  global_block(c);
  data_block(c, data_kind, block_code);
  write_file(file_name, c.lines);
}

// Writes a separate file holding only the block of the profile points, with the same character-set
// ending as the form. A pattern_code of 0 means that no number is known and leaves the "?".
void write_cif_powder_profile(std::string_view file_name, int pattern_code) {
  init_err_form();
  cif_sheet c;
  c.text("data_profile");
  c.blank();
  if (pattern_code == 0)
    c.text("_pd_block_id      ?");
  else
    c.text(fortio::fixlen("_pd_block_id", 19) + fortio::write_str("(i3)", pattern_code));
  c.blank();
  // The comments on the three alternative abscissae read downwards as one sentence, "one of these
  // three", so those lines have to stay together and in this order. The row has seven "?" for the
  // seven names.
  c.texts({"loop_", "_pd_proc_point_id", "_pd_proc_2theta_corrected             # one of ",
           "_pd_proc_energy_incident              # these ", "_pd_proc_d_spacing                    # three",
           "_pd_proc_intensity_net", "_pd_calc_intensity_net ", "_pd_proc_ls_weight      ",
           "?     ?     ?     ?     ?     ?     ?"});
  c.blank();
  c.character_set();
  write_file(file_name, c.lines);
}

// ================================================================ SHELX

namespace {

// The element of an atom without one: the letters its label starts with
// (one, or two when the second is a letter).
std::string symbol_of_label(std::string_view label) {
  // Leading blanks are removed first, so that l[0] is the first real character. "Fe1" gives "Fe"
  // and "O1" gives "O", but "CA2" gives "CA", since two letters are always taken together. The
  // case is kept, and an empty label counts as carbon.
  const std::string l = fortio::trim(fortio::adjustl(label));
  std::string s;
  if (!l.empty()) s += l[0];
  if (l.size() > 1 && std::isalpha(static_cast<unsigned char>(l[1]))) s += l[1];
  return s.empty() ? "C" : s;
}

// A label of at most four characters that no label written before has
// (upper-cased in used): the first four characters, else the first ones
// followed by a number.
std::string shelx_label(const std::string& full, const std::vector<std::string>& used) {
  // Only the candidate is upper-cased here; the caller must have stored the earlier labels in
  // upper case, or labels that differ in case alone would pass as distinct.
  auto taken = [&](const std::string& l) {
    return std::find(used.begin(), used.end(), string_utilities::u_case(l)) != used.end();
  };
  std::string lab = full.substr(0, std::min<std::size_t>(4, full.size()));
  if (lab.empty()) lab = "X";
  // The bound keeps the number to four digits at most, so that 4 - num.size() cannot wrap below
  // zero.
  for (int k = 1; taken(lab) && k < 10000; ++k) {
    const std::string num = std::to_string(k);
    // The number replaces the end of the label only as far as four characters require. If "Fe12"
    // is taken, "Fe12a" becomes "Fe11", then "Fe12", and so on until one is free; a second "C1"
    // has room to spare and becomes "C11".
    lab = full.substr(0, std::min(full.size(), 4 - num.size())) + num;
  }
  return lab;
}

// 10 + occupancy (a fixed site occupation factor) in 11 columns: five
// decimals, or seven for one that five do not hold (1/48, the share of a
// site of a cubic group).
std::string sof_text(float occ) {
  // The difference from a whole number is measured in units of the fifth decimal, and the 0.01
  // allows for the rounding of a float. An occupancy of 0.5 scales to 50000 and is written as
  // 10.50000; 1/48 scales to 2083.33, fails the test and is written as 10.0208333, which still
  // fits in 11 columns.
  const double scaled = static_cast<double>(occ) * 1.0e5;
  const bool five = std::fabs(scaled - std::round(scaled)) <= 1.0e-2;
  return fortio::edit(five ? "F11.5" : "F11.7", 10.0 + static_cast<double>(occ));
}

}  // namespace

// Builds a SHELX instruction file in the order the program expects: cell, lattice and symmetry,
// SFAC and UNIT, the instructions of the job, then HKLF and END. job_kind 0 asks for a Patterson
// map, 1 for direct methods, 2 for a refinement, the only kind that lists the atoms; any other
// value writes no job instruction. Failures are reported through err_form.
void write_shx_template(std::string_view file_name, int job_kind, std::string_view title, float wavelength,
                        int z, const crystal_types::crystal_cell_type& cell,
                        const crystallographic_symmetry::spacegroup_type& spacegroup,
                        const atom_module::atom_list_type& atoms) {
  init_err_form();
  std::vector<std::string> r;
  r.push_back("TITL " + std::string(fortio::trim_view(title)));
  // Every value is separated by a blank (120.000 would otherwise run into
  // the angle before it, a length of 100 A or more into the length before).
  r.push_back(fortio::write_str("(a,f8.5,3(1x,f8.4),3(1x,f7.3))", "CELL ", wavelength, cell.cell, cell.ang));
  // The i3 and 5x take the same 8 columns as the wavelength in CELL, so each standard deviation
  // stands right below the value it belongs to.
  r.push_back(fortio::write_str("(a,i3,5x,3(1x,f8.4),3(1x,f7.3))", "ZERR ", z, cell.cell_std, cell.ang_std));
  int latt = 1;
  // SHELX marks a structure without a centre of symmetry by a negative LATT number, so the sign is
  // set here and the lattice number multiplied in below.
  if (spacegroup.centre_kind == 1) latt = -1;
  if (spacegroup.centre_kind == 0) {
    // The lattice number cannot describe a centre away from the origin.
    r.emplace_back(" ERROR: Origin not at -1 ");
    write_file(file_name, r);
    detail::set_form_error(" => The centre of symmetry is not at the origin: no LATT can be written");
    return;
  }
  static constexpr std::string_view letters = "PIRFABC";
  const char letter =
      spacegroup.lattice_letter.empty() ? 'P'
                                        : static_cast<char>(std::toupper(static_cast<unsigned char>(spacegroup.lattice_letter[0])));
  const std::size_t k = letters.find(letter);
  // An unknown lattice letter is treated as primitive, the same as a missing one.
  latt *= k == std::string_view::npos ? 1 : static_cast<int>(k) + 1;
  r.push_back(fortio::write_str("(a,i2)", "LATT ", latt));
  const int nops = std::min(spacegroup.num_reduced_ops, crystallographic_symmetry::max_operators);
  // The loop starts at the second operator because SHELX takes the identity for granted and does
  // not want it in a SYMM line. Operators are counted from 1 here and the array from 0, hence the
  // i - 1.
  for (int i = 2; i <= nops; ++i) {
    std::string t = fortio::fixlen(spacegroup.operator_texts[static_cast<std::size_t>(i - 1)], 40);
    for (char& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    r.push_back("SYMM " + t);
  }
  // SFAC: the elements of the atoms in order of first appearance; UNIT: the
  // number of atoms of each in the cell; each atom line names its element.
  const int n = std::min(atoms.natoms, atoms.atom.size());
  std::vector<std::string> types;
  std::vector<double> units;
  std::vector<int> type_of(static_cast<std::size_t>(std::max(n, 0)), 0);
  for (int i = 1; i <= n; ++i) {
    const atom_module::atom_type& a = atoms.atom(i);
    std::string sym(fortio::trim_view(a.chem_symb));
    // A symbol that is blank or does not start with a letter cannot name an element in SFAC, so
    // the label is used instead.
    if (sym.empty() || !std::isalpha(static_cast<unsigned char>(sym[0]))) sym = symbol_of_label(a.lab);
    auto it = std::find(types.begin(), types.end(), sym);
    if (it == types.end()) {
      types.push_back(sym);
      units.push_back(0.0);
      // The push_back may have moved the storage and made the iterator invalid, so it is set
      // again, to the element just added.
      it = types.end() - 1;
    }
    const auto t = static_cast<std::size_t>(it - types.begin());
    // SFAC numbers count from 1, so the index is raised by one. types, units and type_of must stay
    // in step: an atom line refers to its element by this position alone.
    type_of[static_cast<std::size_t>(i - 1)] = static_cast<int>(t) + 1;
    // The occupancy is a share of the general position, so its product with the multiplicity is
    // the number of atoms in the cell: 1/48 with a multiplicity of 192 gives 4, and 0.5 with 4
    // gives 2.
    units[t] += static_cast<double>(a.occ) * spacegroup.multiplicity;
  }
  std::string sfac = "SFAC", unit = "UNIT";
  for (std::size_t t = 0; t < types.size(); ++t) {
    sfac += " " + types[t];
    const double u = units[t];
    // The limit of 0.005 is half of the last decimal of F10.2: a sum that would print as a whole
    // number with .00 is written as an integer, so 3.9999 gives 4, while 2.667 gives 2.67.
    unit += " " + (std::fabs(u - std::round(u)) < 0.005
                       ? std::to_string(static_cast<long long>(std::llround(u)))
                       : std::string(fortio::trim_view(fortio::edit("F10.2", u))));
  }
  // With no atoms both instructions are still written, but without values, for the user to
  // complete.
  r.push_back(types.empty() ? "SFAC " : sfac);
  r.push_back(types.empty() ? "UNIT " : unit);
  switch (job_kind) {
    case 0: r.emplace_back("PATT "); break;
    case 1: r.emplace_back("TREF "); break;
    case 2: {
      // Ten cycles of least squares, an overall scale factor of 1.0 as the first free variable, a
      // starting weight and a difference map. FVAR has to come before the atoms, whose parameters
      // may refer to free variables.
      r.emplace_back("L.S. 10");
      r.emplace_back("FVAR 1.0");
      r.emplace_back("WGHT 0.2");
      r.emplace_back("FMAP 2");
      // Labels of four characters, distinct (SHELX compares them without
      // regard to case): a label written otherwise than the atom's is named
      // in a REM line.
      std::vector<std::string> written;
      // written holds the upper-cased labels for the comparison, labels the text that goes into
      // the file, both in atom order. The labels get a loop of their own so that all REM lines
      // come before the first atom line.
      std::vector<std::string> labels;
      for (int i = 1; i <= n; ++i) {
        const std::string full(fortio::trim_view(atoms.atom(i).lab));
        std::string lab = shelx_label(full, written);
        written.push_back(string_utilities::u_case(lab));
        // The comparison is exact, so a label that kept its text gives no message. A shortened,
        // renumbered or replaced one is reported twice, in the file and in form_warnings, so that
        // the atom can be traced back.
        if (lab != full) {
          r.push_back("REM label " + full + " written as " + lab);
          form_warnings.push_back(" Atom label " + full + " written as " + lab + " in the SHELX file");
        }
        labels.push_back(lab);
      }
      // Each atom with its displacement: U (B over 8 pi^2), or the six U_ij
      // of an anisotropic atom in SHELX order, continued on a second line.
      for (int i = 1; i <= n; ++i) {
        const atom_module::atom_type& a = atoms.atom(i);
        const std::string lab = fortio::fixlen(labels[static_cast<std::size_t>(i - 1)], 4);
        const int type = type_of[static_cast<std::size_t>(i - 1)];
        if (fortio::equal(a.thtype, "aniso")) {
          crystal_types::rvec6 u = a.u;
          // The six values are brought to U before writing. Betas depend on the cell and need it
          // for the conversion, B values do not; any other utype is taken to be U already.
          if (fortio::equal(a.utype, "beta")) u = crystal_types::convert_betas_u(a.u, cell);
          else if (fortio::equal(a.utype, "b_ij")) u = crystal_types::convert_b_u(a.u);
          // The line takes 4 + 3 + 33 + 11 + 22 + 2 = 75 columns, within the 80 of a SHELX line;
          // six displacement values would not fit. The "=" at the end announces the continuation,
          // which must begin with a blank, as the 4x below ensures.
          r.push_back(fortio::write_str("(a4,i3,3f11.5,a11,2f11.5,a)", lab, type, a.x, sof_text(a.occ), u[0], u[1],
                                        " ="));
          // SHELX wants U11 U22 U33 U23 U13 U12, while u holds 11, 22, 33, 12, 13, 23. The last
          // three are therefore written in reverse, as indices 5, 4, 3.
          r.push_back(fortio::write_str("(4x,4f11.5)", u[2], u[5], u[4], u[3]));
        } else {
          // Every atom not marked "aniso" comes here with a single U. The factor 8 pi^2 is about
          // 78.96, so a B of 0.79 is written as a U of about 0.01.
          r.push_back(fortio::write_str("(a4,i3,3f11.5,a11,f11.5)", lab, type, a.x, sof_text(a.occ),
                                        a.biso / eight_pi2));
        }
      }
      break;
    }
    default: break;
  }
  // HKLF 4 tells SHELX that the reflection file holds squared structure factors. It comes after
  // the atoms because SHELX reads the data at this point and expects the model to be complete.
  r.emplace_back("HKLF 4");
  r.emplace_back("END ");
  write_file(file_name, r);
}

}  // namespace io_formats
