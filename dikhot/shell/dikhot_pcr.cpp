/*
 * Turns the solutions in the condensed results (".ucp") into input files for other programs: a
 * numbered ".pcr" and, if asked for, an "_expo.in" per solution, then a numbered ".cry" per
 * solution with one summary file. The two drivers, creation_fichiers_pcr and
 * creation_fichiers_cry, read the ".ucp" separately through ucp_reader, so it must be complete and
 * closed before they start. The PCR driver puts the cell, zero shift and symbol of the current
 * solution into the shared pcr_parameters; fichier_pcr_pm adds the instrument values and writes.
 * The EXPO writer takes its cell from that same record and therefore has to follow it within the
 * loop.
 */
#include <algorithm>
#include <cmath>
#include <ctime>

#include "dikhot_files.h"
#include "dikhot_macros.h"
#include "dikhot_run.h"
#include "dikhot_settings.h"
#include "fortio.h"
#include "realwin.h"
#include "windows_module.h"

namespace dikhot {

// Holds the solution being written together with the instrument values, background points and
// excluded regions. It outlives a single file: what the next solution does not overwrite stays as
// it was.
pcr_parameters_type pcr_parameters;

namespace {

// unit_out has the same number as the unit on which the run writes and rereads the ".ucp", so the
// run must have closed that one before a writer here opens its file. The reader has its own unit
// because it stays open while unit_out is opened and closed for every solution.
constexpr int unit_out = 22, unit_expo = 23, unit_ucp = 35, unit_sum = 36, unit_bg = 37;

// One solution line of the condensed results, read as its readers do.
struct solution {
  // In the column order of the ".ucp": a, b, c, then alpha, beta, gamma. Columns after the zero
  // shift are not read.
  std::array<float, 6> cell{};
  std::string system;
  float volume = 0, zero = 0;
};

// Reads the condensed results from their seventh line on.
class ucp_reader {
 public:
  explicit ucp_reader(const std::string& base) : file_(base + ".ucp") {
    if (!fortio::open(unit_ucp, file_, fortio::file_status::old, fortio::file_position::asis,
                      fortio::file_action::read))
      windows_module::reading_error(file_, 0);
  }
  // Frees the unit when a driver ends, so that the other driver can open the same file on it
  // afterwards.
  ~ucp_reader() { fortio::close(unit_ucp); }
  // The header line n (1-based, in order).
  std::string header_line() {
    std::string rec;
    // Counted before the read, so that a failure names the line that could not be read.
    ++line_;
    if (!fortio::read_record(unit_ucp, rec)) fail();
    return rec;
  }
  // Returns false at the end of the file and on a read error alike; the drivers then simply end
  // their loop.
  bool next(solution& s) {
    std::string rec;
    if (!fortio::read_record(unit_ucp, rec)) return false;
    ++line_;
    // Without this reset a short line would show values of the solution before it.
    s = solution{};
    std::string sys(8, ' ');
    s.system.clear();
    // A line that cannot be read in full keeps the values read so far.
    (void)fortio::read_list_str(rec, s.cell[0], s.cell[1], s.cell[2], s.cell[3], s.cell[4], s.cell[5], s.system,
                                s.volume, s.zero);
    return true;
  }
  // Closes the unit first because reading_error does not come back.
  [[noreturn]] void fail() {
    fortio::close(unit_ucp);
    windows_module::reading_error(file_, line_);
  }
  int line() const { return line_; }

 private:
  std::string file_;
  int line_ = 0;
};

// Base "run/abc" with n = 2 and tail ".cry" gives "run/abc_2.cry".
std::string numbered(const std::string& base, int n, std::string_view tail) {
  return base + "_" + std::to_string(n) + std::string(tail);
}

std::string without_folder(const std::string& path) {
  std::string name, folder;
  macros::get_name_directory(path, name, folder);
  return name;
}

// The instrument's values in the writer's record.
void fill_instrument(int radiation, int choice) {
  // Choice -1 means a resolution file. In that branch a value the file did not give is left as
  // pcr_parameters already has it, while the built-in branch below sets its whole group of values
  // afresh.
  auto& p = pcr_parameters;
  const float lambda = run_data.input.wavelength;
  if (choice == -1) {
    const auto& r = irf_values;
    p.with_irf = true;
    if (r.given_jobt) p.job = r.irf_job;
    // Follows the job just chosen, so it has to come after it: 1 for job 1 and 0.0001 otherwise,
    // the same pairs the built-in instruments use.
    p.scale = p.job == 1 ? 1.0f : 0.0001f;
    if (r.given_prof) p.npr = r.irf_npr, p.shape1 = r.irf_shape[0];
    // The peak range depends on the profile number and must be set after npr: 0 gives 3, 5 gives
    // 8, 7 gives 10, and other numbers give 7.
    p.wdt = p.npr == 0 ? 3.0f : p.npr == 5 ? 8.0f : p.npr == 7 ? 10.0f : 7.0f;
    if (r.irf_read_ok)
      p.u = r.irf_uvwxy[0], p.v = r.irf_uvwxy[1], p.w = r.irf_uvwxy[2], p.x = r.irf_uvwxy[3], p.y = r.irf_uvwxy[4];
    if (r.given_asym) p.asy3 = r.irf_asym[0], p.asy4 = r.irf_asym[1], p.asylim = r.irf_asym[2];
    if (r.given_wave) p.lambda1 = r.irf_wave[0], p.lambda2 = r.irf_wave[1], p.ratio = r.irf_wave[2];
    if (r.given_cthm) p.cthm = r.irf_cthm;
    if (r.given_geom) p.ilo = r.irf_ilo, p.psd = r.irf_psd;
    if (r.given_thrg) p.thmin = r.irf_thmin, p.step = r.irf_step, p.thmax = r.irf_thmax;
    return;
  }
  // Built-in instruments: U, V, W by radiation and row.
  static constexpr float xray[2][3] = {{0.008f, -0.008f, 0.009f}, {0.0f, 0.0f, 0.002f}};
  static constexpr float neutron[4][3] = {
      {0.113f, -0.208f, 0.223f}, {0.81f, -0.28f, 0.08f}, {0.306f, -0.468f, 0.236f}, {0.086f, -0.229f, 0.254f}};
  // The user's own U, V, W are the choice just past the last table row: 3 where the table has two
  // rows, 5 where it has four. That is why the table pointer stays null for them. Other choices
  // are 1-based rows, so radiation 0 with choice 2 reads U = 0, V = 0, W = 0.002.
  const bool user = (radiation == 0 && choice == 3) || (radiation == 1 && choice == 5);
  const float* uvw = user ? nullptr : radiation == 0 ? xray[choice - 1] : neutron[choice - 1];
  p.u = user ? p.user_u : uvw[0];
  p.v = user ? p.user_v : uvw[1];
  p.w = user ? p.user_w : uvw[2];
  p.x = p.y = 0;
  // Makes the writer leave the angular range and PSD out of its NCY line.
  p.with_irf = false;
  if (radiation == 0)
    p.job = 0, p.npr = 5, p.shape1 = 0.25f, p.wdt = 7.0f, p.scale = 0.0001f;
  else
    p.job = 1, p.npr = 0, p.shape1 = 0.0f, p.wdt = 3.0f, p.scale = 1.0f;
  // One wavelength from the input file stands in both places, with ratio 1.
  p.lambda1 = p.lambda2 = lambda;
  p.ratio = 1.0f;
  p.cthm = 0, p.ilo = 0, p.psd = 0, p.asy3 = p.asy4 = 0, p.asylim = 30.0f;
}

}  // namespace

// Gives the primitive symbol of the full lattice symmetry for a system name as the ".ucp" spells
// it: "Tetrag." becomes "P 4/M M M". A name that is not in the table leaves symbol unchanged, so
// the caller decides what it holds beforehand.
void laue_class(std::string_view system_name, std::string& symbol) {
  static constexpr std::pair<const char*, const char*> table[] = {{"Cubic", "P M 3 M"}, {"Tetrag.", "P 4/M M M"},
                                                                  {"Hexag.", "P 6/M M M"}, {"Orthorh.", "P M M M"},
                                                                  {"Monocl.", "P 2/M"}, {"Tricl.", "P -1"}};
  for (const auto& [name, sym] : table)
    if (fortio::equal(system_name, name)) symbol = sym;
}

// Asks whether PCR files are wanted and stores the answer in the settings. An answer other than
// Yes, including closing the box, counts as No.
void dialog_box_pravon_files() {
  const int w = realwin::create_window("WDIKHOT04", 0.35, 0.40, 0.30, 0.12);
  std::vector<realwin::dialog_item> items(3);
  realwin::set_dialog_item(items[0], realwin::item_text, " Create PCR input files for Pravon ?");
  realwin::set_dialog_item(items[1], realwin::item_yes, "Yes");
  realwin::set_dialog_item(items[2], realwin::item_no, "No");
  const int r = realwin::dialog_box(items, "WDIKHOT04", 0, 0, 0, 0, w);
  realwin::destroy_window(w);
  indexing_settings.create_pcr = r == realwin::item_yes ? 1 : 0;
}

// Fills the background list for all solutions at once. A "_background.xy" file beside the input
// takes precedence; without it the input lines serve as points, made of their angle and their
// extra2 value. An empty list leaves background_present false, and the writer then puts out
// coefficients instead.
void get_background_points(const std::string& base) {
  auto& p = pcr_parameters;
  p.background.clear();
  p.background_present = false;
  const std::string file = base + "_background.xy";
  const zuz_input& in = run_data.input;
  if (!fortio::file_exists(file)) {
    // The input lines, in degrees 2-theta.
    for (int i = 0; i < in.n_read(); ++i)
      p.background.push_back({position_to_two_theta(in.pos[static_cast<std::size_t>(i)], in.data_type, in.wavelength),
                              in.extra2[static_cast<std::size_t>(i)]});
    p.background_present = !p.background.empty();
    return;
  }
  if (!fortio::open(unit_bg, file, fortio::file_status::old, fortio::file_position::asis, fortio::file_action::read))
    windows_module::reading_error(file, 0);
  std::string rec;
  int line = 0;
  bool cut = false;
  while (fortio::read_record(unit_bg, rec)) {
    // Counts skipped lines too, so that the number in an error message matches the position in the
    // file.
    ++line;
    const std::string t = fortio::trim(fortio::adjustl(rec));
    if (t.empty() || t[0] == '!' || t[0] == '#') continue;
    std::array<float, 2> pt{};
    // Both numbers are required; a line with one number stops the program rather than giving a
    // point with background 0.
    if (!fortio::read_list_str(t, pt[0], pt[1])) {
      fortio::close(unit_bg);
      windows_module::reading_error(file, line);
    }
    // Tested before the point is added, so a file that exactly fills the list is not reported as
    // cut. It takes one more readable point to set the flag.
    if (static_cast<int>(p.background.size()) == max_background_points) {
      cut = true;
      break;
    }
    p.background.push_back(pt);
  }
  fortio::close(unit_bg);
  if (cut)
    windows_module::mess(" Only the first 500 points of " + without_folder(file) + " are used as background points.");
  p.background_present = !p.background.empty();
}

// Writes one complete control file for the cell, zero shift and symbol already in pcr_parameters.
// The instrument values and excluded regions are worked out again on every call. The counts in the
// first number line announce the blocks that follow, so a block added or dropped below needs its
// count changed there as well.
void fichier_pcr_pm(const std::string& file, int radiation, int choice, std::string_view tag) {
  (void)tag;
  auto& p = pcr_parameters;
  fill_instrument(radiation, choice);
  // Excluded regions outside the observed lines, in degrees 2-theta.
  const zuz_input& in = run_data.input;
  // The first line seeds both ends, and no order of the positions is assumed: d values usually
  // fall while their angles rise.
  float lo = 0, hi = 0;
  for (int i = 0; i < in.n_read(); ++i) {
    const float t = position_to_two_theta(in.pos[static_cast<std::size_t>(i)], in.data_type, in.wavelength);
    lo = i == 0 ? t : std::min(lo, t);
    hi = i == 0 ? t : std::max(hi, t);
  }
  // Lines from 10 to 60 degrees give a margin of 5, hence excluded regions 0 to 5 and 65 to 180.
  const float margin = 0.1f * (hi - lo);
  // With lines from 4 to 60 the margin is 5.6 and the lower limit would be negative, so 0.1 is
  // used instead.
  p.excluded[0] = {0.0f, lo - margin > 0.0f ? lo - margin : 0.1f};
  // With lines from 10 to 170 the upper limit would be 186; 179.9 keeps the region non-empty and
  // below 180.
  p.excluded[1] = {hi + margin >= 180.0f ? 179.9f : hi + margin, 180.0f};

  if (!fortio::open(unit_out, file, fortio::file_status::replace)) windows_module::reading_error(file, 0);
  auto put = [](std::string_view s) { fortio::write_record(unit_out, s); };
  const bool bg = p.background_present;
  put("COMM WDIKHOT04 solution (Automatic generated PCR file)");
  put("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
  // The fixed 1 and 2 announce the single phase and the two excluded regions. The fourth number
  // must equal the background points listed further down, and is 0 when there are none.
  fortio::write(unit_out, "(5i4,a,i4,a)", p.job, p.npr, 1, bg ? static_cast<int>(p.background.size()) : 0, 2,
                "   0   1   1   0", p.ilo,
                bg ? "   1   0   0   0   0   0   0   0   1" : "    1   0   0   0   0   0   0   0   1");
  put("!");
  put("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 Syo Prf Ins Rpa Sym Hkl Fou Sho Ana ");
  fortio::write(unit_out, "(17i4)", 0, 0, 1, 0, 1, 0, 0, 0, 0, 3, run_data.input.instrm, 0, 0, -2, 0, 0, 0);
  put("! lambda1 Lambda2    Ratio   Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz");
  fortio::write(unit_out, "(2f9.6,7f8.4)", p.lambda1, p.lambda2, p.ratio, 40.0f, p.wdt, p.cthm, 0.0f, p.asylim, 0.0f);
  put("!");
  put("!NCY  Eps R_at R_an R_pr R_gl     Thmin      Step     Thmax       PSD    Sent0");
  // The angular range and PSD come from the resolution file and are written in that case alone.
  if (p.with_irf)
    fortio::write(unit_out, "(i4,5(1x,f4.2),3f10.4,f10.2)", 10, 0.30f, 1.0f, 1.0f, 1.0f, 1.0f, p.thmin, p.step,
                  p.thmax, p.psd);
  else
    fortio::write(unit_out, "(i4,5(1x,f4.2))", 10, 0.30f, 1.0f, 1.0f, 1.0f, 1.0f);
  put("!");
  if (bg) {
    put("!  2Theta/TOF   Background");
    for (const auto& pt : p.background) fortio::write(unit_out, "(2f13.3)", pt[0], pt[1]);
  }
  put("!");
  put("! Excluded regions (LowT  HighT)");
  for (const auto& r : p.excluded) fortio::write(unit_out, "(2f12.2)", r[0], r[1]);
  put("!");
  fortio::write(unit_out, "(i4,10x,a)", 0, "!Number of refined parameters");
  put("!");
  put("!  Zero   Code   Sycos    Code   Sysin    Code  Lambda     Code");
  // The zero shift of the condensed results is the correction applied; the
  // control file's zero point is its opposite.
  fortio::write(unit_out, "(f8.4,5(2x,f8.4))", 0.0f - p.zero_shift, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  // Complements the point list above: a file has either points or these coefficients, never both.
  if (!bg) {
    put("!");
    put("! Background coefficients");
    put("   50.0");
    put("    0.0");
  }
  put("!");
  put(" phase 1:");
  put("!");
  put("!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ   Nvk Npr More");
  fortio::write(unit_out, "(3i4,3f4.1,5i4,2x,f10.2,3i4)", 0, 0, 0, 0.0f, 0.0f, 0.0f, 2, 0, 0, 0, 0, 0.0f, 0, p.npr, 0);
  // Padding to 32 characters makes the remark start in column 43 whatever the length of the
  // symbol.
  put(fortio::fixlen(p.symbol, 32) + std::string(10, ' ') + "<--Space group symbol");
  put("!  Scale       Shape1      Bov     Str1     Str2     Str3    Strain-Model");
  fortio::write(unit_out, "(g10.5,4x,f4.2,a)", p.scale, p.shape1, "   0.0000   0.0000   0.0000   0.0000       0");
  put("     0.00000    0.00     0.00     0.00     0.00     0.00");
  put("!      U       V       W         X         Y     GauSiz   LorSiz Size-Model");
  fortio::write(unit_out, "(5f8.4,a)", p.u, p.v, p.w, p.x, p.y, "   0.00000   0.00000   0");
  put("   0.00    0.00    0.00      0.00      0.00      0.00      0.00");
  put("!     a          b         c        alpha      beta       gamma");
  fortio::write(unit_out, "(6f11.6)", p.cell);
  fortio::write(unit_out, "(6f11.2)", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  put("!  Pref1  Pref2   Asy1    Asy2    Asy3     Asy4");
  fortio::write(unit_out, "(6f8.5)", 1.0f, 0.0f, 0.0f, 0.0f, p.asy3, p.asy4);
  fortio::write(unit_out, "(6f8.2)", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  windows_module::close_written(unit_out, file);
}

// Asks for the choices once, then loops over the solutions. The order matters: the answer on PCR
// files, the instrument, the background points, and then one file set per line of the ".ucp".
void creation_fichiers_pcr(const std::string& base) {
  auto& s = indexing_settings;
  if (s.pcr_answer_given == 0) dialog_box_pravon_files();
  if (s.create_pcr == 0) return;
  // Choice -1 stands for the resolution file and holds unless the instrument dialog below replaces
  // it.
  int radiation = 0, choice = -1;
  if (!fortio::trim(s.irf_file_name).empty()) {
    read_irf_file();
    if (!irf_values.irf_read_ok) {
      // A resolution file without its resolution line is not used.
      realwin::message_box(" ! The resolution file " + fortio::trim(s.irf_file_name) +
                           " has no line of U, V, W: it is not used !");
      // Clearing the name makes the test just below fall back to the instrument dialog.
      s.irf_file_name.clear();
    }
  }
  if (fortio::trim(s.irf_file_name).empty()) {
    dialog_box_diffractometer(radiation, choice);
    // Choice 0 from the dialog means that no file is written, although PCR files were asked for.
    if (choice == 0) return;
  }
  get_background_points(base);

  ucp_reader ucp(base);
  for (int i = 0; i < 3; ++i) ucp.header_line();
  // The fourth line reads like "   . INSTRM:  1"; the text after the colon must be an integer. It
  // serves as a check of the file layout: the writer takes the value itself from run_data.input.
  const std::string l4 = ucp.header_line();
  const std::size_t colon = l4.find(':');
  int instrm = 0;
  if (colon == std::string::npos || !fortio::read_str(l4.substr(colon + 1), "(i3)", instrm)) ucp.fail();
  // Passes over the column titles and the dashed rule, which end the six header lines.
  ucp.header_line();
  ucp.header_line();
  solution sol;
  // n numbers the files in the order of the solution lines, starting at 1.
  for (int n = 1; ucp.next(sol); ++n) {
    auto& p = pcr_parameters;
    p.cell = sol.cell;
    p.zero_shift = sol.zero;
    laue_class(sol.system, p.symbol);
    const std::string pcr = numbered(base, n, ".pcr");
    fichier_pcr_pm(pcr, radiation, choice, "dikhot");
    windows_module::mess("");
    windows_module::mess(" ==> " + without_folder(pcr) + " file has been created (Pravon input file)");
    if (s.create_expo) {
      const std::string expo = numbered(base, n, "_expo.in");
      create_expo_input_file(expo, choice, p.symbol);
      // The dialog inside the call sets this flag. After Cancel no file was written, so none is
      // announced.
      if (dialog_ok) {
        windows_module::mess("");
        windows_module::mess(" ==> " + without_folder(expo) + " file has been created (EXPO input file)");
      }
    }
  }
}

// ---- structure-solution input ------------------------------------------------

void expo_info_box(const std::string& laue_symbol) {
  // The Laue symbol is a suggestion for a blank space group. Once the settings hold a space group
  // it is offered again for the following solutions, whatever their own symbol.
  auto& s = indexing_settings;
  if (fortio::trim(s.expo_space_group).empty()) s.expo_space_group = laue_symbol;
  std::vector<realwin::dialog_item> items(8);
  realwin::set_dialog_item(items[0], realwin::item_text, " Name of the structure:");
  realwin::set_dialog_item(items[1], realwin::item_edit, "", fortio::trim(s.expo_structure));
  realwin::set_dialog_item(items[2], realwin::item_text, " Space group:");
  realwin::set_dialog_item(items[3], realwin::item_edit, "", fortio::trim(s.expo_space_group));
  realwin::set_dialog_item(items[4], realwin::item_text, " Cell contents:");
  realwin::set_dialog_item(items[5], realwin::item_edit, "", fortio::trim(s.expo_cell_content));
  realwin::set_dialog_item(items[6], realwin::item_ok, "OK");
  realwin::set_dialog_item(items[7], realwin::item_cancel, "Cancel");
  // After Cancel the structure name and cell contents in the settings stay as they were, and
  // dialog_ok tells the caller to write nothing.
  if (realwin::dialog_box(items, "Enter parameters for EXPO input file:") != realwin::id_ok) {
    dialog_ok = 0;
    return;
  }
  // Items 1, 3 and 5 are the edit fields; a change in the item order must be repeated here.
  s.expo_structure = fortio::trim(items[1].text);
  s.expo_space_group = fortio::trim(items[3].text);
  s.expo_cell_content = fortio::trim(items[5].text);
  // Fields left blank get fallback values, so that no keyword of the file stands without its text.
  if (s.expo_structure.empty()) s.expo_structure = "expo structure";
  if (s.expo_space_group.empty()) s.expo_space_group = "P 21 21 21";
  if (s.expo_cell_content.empty()) s.expo_cell_content = "C4 O6 H9 N1";
  dialog_ok = 1;
}

void create_expo_input_file(const std::string& file, int choice, const std::string& laue_symbol) {
  // Choice has the meaning it has in the PCR driver: -1 takes the first wavelength of the
  // resolution file.
  const float wavelength = choice == -1 ? irf_values.irf_wave[0] : run_data.input.wavelength;
  expo_info_box(laue_symbol);
  // Leaves before the file is opened, because opening would replace a file from an earlier run.
  if (!dialog_ok) return;
  const auto& s = indexing_settings;
  if (!fortio::open(unit_expo, file, fortio::file_status::replace)) windows_module::reading_error(file, 0);
  fortio::write_record(unit_expo, "%struct  " + fortio::trim(s.expo_structure));
  fortio::write_record(unit_expo, "%job     " + fortio::trim(s.expo_structure));
  fortio::write_record(unit_expo, "%init");
  fortio::write_record(unit_expo, "%data");
  fortio::write_record(unit_expo, "   cont  " + fortio::trim(s.expo_cell_content));
  fortio::write(unit_expo, "('   wave  ',f9.6)", wavelength);
  fortio::write(unit_expo, "('   cell  ',6f11.6)", pcr_parameters.cell);
  fortio::write_record(unit_expo, "   space " + fortio::trim(s.expo_space_group));
  fortio::write_record(unit_expo, "   ref2  expo.hkl");
  fortio::write_record(unit_expo, "%continue");
  windows_module::close_written(unit_expo, file);
}

// ---- cell-refinement files and summary --------------------------------------

void chaine_sans_blanc(std::string& text) {
  // Removes inner blanks too but keeps the length by padding at the end: "P 4/M M M" becomes
  // "P4/MMM" and three blanks. Callers that want the bare text have to trim it.
  const std::size_t n = text.size();
  std::string out;
  for (char c : fortio::trim_view(text))
    if (c != ' ') out += c;
  text = fortio::fixlen(out, n);
}

// Writes one refinement file: title, system code, symbol without blanks, cell. A system name that
// is not in the table yields no code line.
void create_fichier_cry(const std::string& file, int number, std::string_view system_name, std::string_view symbol,
                        const std::array<float, 6>& cell) {
  static constexpr std::pair<const char*, const char*> codes[] = {{"Cubic", "CUBI"}, {"Tetrag.", "TETR"},
                                                                  {"Hexag.", "HEXA"}, {"Orthorh.", "ORTH"},
                                                                  {"Monocl.", "MONO"}, {"Tricl.", "TRIC"}};
  if (!fortio::open(unit_out, file, fortio::file_status::replace)) windows_module::reading_error(file, 0);
  fortio::write_record(unit_out, "Dikhot04 solution: " + std::to_string(number) + " (Automatic generated CRY file)");
  for (const auto& [name, code] : codes)
    if (fortio::equal(system_name, name)) fortio::write_record(unit_out, code);
  std::string sym(symbol);
  chaine_sans_blanc(sym);
  fortio::write_record(unit_out, fortio::trim(sym));
  fortio::write(unit_out, "(6f10.4)", cell);
  windows_module::close_written(unit_out, file);
}

// Writes the ".cry" files and, in the same pass, one summary line per solution. The summary stays
// open on its own unit for the whole loop while unit_out serves one ".cry" after another.
void creation_fichiers_cry(const std::string& base) {
  if (!indexing_settings.create_cry) return;
  const std::string sum = base + "_dikhot_cell.sum";
  if (!fortio::open(unit_sum, sum, fortio::file_status::replace)) windows_module::reading_error(sum, 0);
  ucp_reader ucp(base);
  for (int i = 0; i < 4; ++i) ucp.header_line();
  // The first column: the integer between the last "(" and ")" of the column
  // header, 0 when that is no number.
  const std::string l5 = ucp.header_line();
  int first_column = 0;
  const std::size_t open = l5.rfind('('), close = l5.rfind(')');
  // The header the run writes has "F(N)" as its last bracket, so the text is "N", no number, and
  // the column becomes 0. An empty "()" is refused by the close > open + 1 test, and a failed read
  // is set back to 0.
  if (open != std::string::npos && close != std::string::npos && close > open + 1 &&
      !fortio::read_str(l5.substr(open + 1, close - open - 1), "(i8)", first_column))
    first_column = 0;
  ucp.header_line();
  solution sol;
  for (int n = 1; ucp.next(sol); ++n) {
    const std::string cry = numbered(base, n, ".cry");
    // Declared inside the loop, so an unknown system gives a blank symbol and not that of the
    // previous solution.
    std::string symbol;
    laue_class(sol.system, symbol);
    create_fichier_cry(cry, n, sol.system, symbol, sol.cell);
    const std::time_t now = std::time(nullptr);
    char date[16], clock[16];
    // Both texts have eight characters, as the a8 fields of the summary line expect.
    std::strftime(date, sizeof date, "%d/%m/%y", std::localtime(&now));
    std::strftime(clock, sizeof clock, "%H:%M:%S", std::localtime(&now));
    fortio::write(unit_sum, "(i2,f8.2,f11.3,f6.2,1x,a,3x,a,1x,a8,1x,a8,7x,3f9.4,3f8.3)", first_column, sol.zero,
                  sol.volume, 1.0f, "P", "WDIKHT04C", date, clock, sol.cell[0], sol.cell[1], sol.cell[2], sol.cell[3],
                  sol.cell[4], sol.cell[5]);
    windows_module::mess("");
    windows_module::mess(" ==> " + without_folder(cry) + " file has been created (CELREF format)");
  }
  windows_module::close_written(unit_sum, sum);
  windows_module::mess("");
  windows_module::mess(" ==> " + without_folder(sum) + " file has been created (Crysfire summary file)");
  windows_module::mess("");
}

// Puts the shared records back to their defaults. Without it a later run in the same process would
// keep instrument values and dialog answers of the earlier one.
void reset_file_writers() {
  pcr_parameters = pcr_parameters_type{};
  irf_values = irf_values_type{};
  dialog_ok = 0;
}

}  // namespace dikhot
