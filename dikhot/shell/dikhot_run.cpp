/*
 * Carries one indexing job from the command line to the finished files. It opens the listing
 * (".ind") and the condensed results (".ucp"), reads the input, runs the search schedule once per
 * zero correction, then rereads the ".ucp" to show the solutions and start the export writers.
 * run_data carries the input and file names to those writers, while search_common and jcount carry
 * lines, limits and tolerances to the searches. Constants are set before lines are filled, and
 * lines are filled again for each correction. A stop raised on the way as program_stop is caught
 * in run_wdikhot04_with and becomes the returned status.
 */
#include "dikhot_run.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include "dikhot_files.h"
#include "dikhot_macros.h"
#include "dikhot_schedule.h"
#include "dikhot_settings.h"
#include "fortio.h"
#include "fortio_stop.h"
#include "realwin.h"
#include "windows_module.h"

namespace dikhot {

// Replaced by a fresh record at the start of a run. The export writers read wavelength, positions
// and instrm from it, so it has to stay filled until they are done.
run_data_type run_data;

namespace {

constexpr int unit_in = 7, unit_listing = 8, unit_ucp = 22;
// Multiplying turns degrees into radians, dividing turns them back.
constexpr float deg = std::numbers::pi_v<float> / 180.0f;

void listing(std::string_view line) { fortio::write_record(unit_listing, line); }
void both(std::string_view line) {
  listing(line);
  windows_module::mess(line);
}

// Ends the run with status 1. Both output units are closed first because stop_box does not return;
// in_listing is false where the message belongs in the window alone.
[[noreturn]] void fatal(std::string_view message, bool in_listing) {
  windows_module::mess(message);
  if (in_listing) listing(message);
  fortio::close(unit_listing);
  fortio::close(unit_ucp);
  windows_module::stop_box(1);
}

// Fifth line of the ".ucp". The summary writer searches it for the last pair of brackets, now
// "F(N)", and takes a number found there as its first column, so a new title with brackets at the
// end can change that file.
const char* const ucp_header =
    "    a(A)    b(A)    c(A)    alfa    beta    gama   symmetry   Volume(A3)  zero_shift       M(N)       F(N)       "
    "N     IMP";

void banner() {
  const std::string frame = "       **********************************************";
  const char* const lines[] = {"       **    Program DIKHOT04 (ver. 12 june 2004)  **",
                               "       **   POWDER PATTERN INDEXING WITH THE       **",
                               "       **            DICHOTOMY METHOD              **",
                               "       **                                          **",
                               "       **   successive dichotomy of the cell-      **",
                               "       **   parameter space, system by system      **",
                               "       **                                          **"};
  windows_module::mess("");
  windows_module::mess(frame);
  for (const char* l : lines) windows_module::mess(l);
  windows_module::mess(frame);
  windows_module::mess("");
  windows_module::mess("       Indexing core and windowed program of the Tess suite");
  windows_module::mess("");
  windows_module::mess("       Written for the Tess crystallographic suite, 2024");
  windows_module::mess("");
}

void references() {
  listing("");
  listing("  REFERENCES :");
  listing("  ============");
  listing("   1.- The successive-dichotomy search of the cell-parameter space, crystal system");
  listing("       by crystal system, from cubic to triclinic symmetry (the method of this program).");
  listing("   2.- Reduced cells: Niggli reduction, International Tables for Crystallography,");
  listing("       Vol. A, section 9.2.");
  listing("   3.- Volume estimate: SMITH, G.S. (1977). J. Appl. Cryst. 10, 252-255.");
  listing("   4.- M(N): DE WOLFF, P.M. (1968). J. Appl. Cryst. 1, 108-113.");
  listing("   5.- F(N): SMITH, G.S. & SNYDER, R.L. (1979). J. Appl. Cryst. 12, 60-65.");
}

// The program's path rules: the argument, without surrounding double quotes,
// names the file where it says (relative to the current folder).
std::string argument_path(std::string arg) {
  // A lone quote character becomes an empty argument.
  if (!arg.empty() && (arg.front() == '"' || arg.back() == '"')) arg = arg.size() >= 2 ? arg.substr(1, arg.size() - 2) : "";
  // The normal form is worked out on the text alone: "a/../b.zuz" loses its "a/.." without a look
  // at the disk.
  return std::filesystem::absolute(std::filesystem::path(arg)).lexically_normal().string();
}

std::string choose_input() {
  std::string file;
  const realwin::file_filter filters[] = {{"ZUZ FILES", "*.ZUZ;*.ZUZ04;*.in"}};
  // Cancelling the file dialog is a regular end, with status 0.
  if (!realwin::get_open_file_name(file, "Select input ZUZ file:", realwin::get_current_directory(), filters))
    windows_module::stop_box(0);
  return file;
}

void input_listing(const zuz_input& in) {
  listing("1");
  listing(std::string(7, ' ') + std::string(68, '-'));
  listing(std::string(7, ' ') + "| " + fortio::fixlen(in.title, 64) + " |");
  listing(std::string(7, ' ') + std::string(68, '-'));
  // The clock for the total time starts here, so the zero-point search and the searches are
  // counted and the reading of the input is not.
  nbre_en.start_time = timer_hundredths();
  listing("");
  listing(std::string(36, ' ') + "INPUT DATA");
  listing(std::string(36, ' ') + std::string(10, '*'));
  listing(std::string(12, ' ') + "EXPERIMENTAL" + std::string(35, ' ') + "EXPERIMENTAL");
  switch (in.data_type) {
    case type_d: listing(std::string(14, ' ') + "D VALUES" + std::string(41, ' ') + "ERROR"); break;
    case type_two_theta: listing(std::string(14, ' ') + "2-THETA" + std::string(42, ' ') + "ERROR"); break;
    case type_theta: listing(std::string(15, ' ') + "THETA" + std::string(43, ' ') + "ERROR"); break;
    default: listing(std::string(14, ' ') + "Q VALUES" + std::string(41, ' ') + "ERROR");
  }
  listing("");
  // The d values are shown with four decimals, angles and Q with three.
  const char* f = in.data_type == type_d ? "(11x,f10.4,37x,f10.4)" : "(11x,f10.3,36x,f10.3)";
  // Lists the first n lines, those used for the search, even when more were read.
  for (int i = 0; i < in.n; ++i)
    fortio::write(unit_listing, f, in.pos[static_cast<std::size_t>(i)], in.err[static_cast<std::size_t>(i)]);
}

// The limits box of the listing, chosen by the searches asked for.
void limits_box(const zuz_input& in) {
  listing("");
  listing(std::string(21, ' ') + std::string(42, '*'));
  const bool mono = in.systems[4] != 0;
  // With triclinic as the sole system asked for, the box shows the volume limits and no edge
  // limits.
  const bool only_tric = in.systems[5] && !in.systems[0] && !in.systems[1] && !in.systems[2] && !in.systems[3] && !mono;
  const std::string vmin = fortio::write_str("(' VOLUME MINIMUM =',f9.1,' A**3 |')", in.vol_min);
  const std::string vmax = fortio::write_str("(' VOLUME MAXIMUM =',f9.1,' A**3 |')", in.vol_max);
  const std::string vtitle = "---  VOLUME LIMITS  ---";
  // vmin already ends with its own "|", hence the size minus 1: 33 characters give a column 32
  // wide.
  const std::string vcol = "|" + fortio::fixlen("   " + vtitle, static_cast<std::size_t>(vmin.size() - 1)) + "|";
  const std::string vrule = "|" + std::string(vmin.size() - 1, '-') + "|";
  if (only_tric) {
    listing("  " + vcol);
    listing("  " + vrule);
    listing("  |" + vmin);
    listing("  |" + vmax);
    listing("  " + vrule);
    return;
  }
  std::vector<std::string> p;
  // The monoclinic box has five rows because of the two beta limits; the other has three.
  if (mono) {
    p = {fortio::write_str("(' A MAXIMUM    =',f8.2,' A    ')", in.a_max),
         fortio::write_str("(' B MAXIMUM    =',f8.2,' A    ')", in.b_max),
         fortio::write_str("(' C MAXIMUM    =',f8.2,' A    ')", in.c_max),
         fortio::write_str("(' BETA MINIMUM =',f8.2,' Deg. ')", in.be_min),
         fortio::write_str("(' BETA MAXIMUM =',f8.2,' Deg. ')", in.be_max)};
  } else {
    p = {fortio::write_str("(' A MAXIMUM =',f6.2,' A    ')", in.a_max),
         fortio::write_str("(' B MAXIMUM =',f6.2,' A    ')", in.b_max),
         fortio::write_str("(' C MAXIMUM =',f6.2,' A    ')", in.c_max)};
  }
  // 28 is the length of the title. Monoclinic rows are 29 long and set the width themselves, while
  // the 24 characters of the other rows are padded to 28.
  const std::size_t w = std::max<std::size_t>(p[0].size(), 28);
  const std::string ptitle = fortio::fixlen("----  PARAMETER LIMITS  ----", w);
  const std::string prule(w, '-');
  listing("  |" + ptitle + vcol);
  listing("  |" + prule + vrule);
  for (std::size_t i = 0; i < p.size(); ++i) {
    // The two volume limits stand beside the first two rows; later rows get a blank right half.
    const std::string right = i == 0 ? vmin : i == 1 ? vmax : std::string(vmin.size() - 1, ' ') + "|";
    listing("  |" + fortio::fixlen(p[i], w) + "|" + right);
  }
  listing("  |" + prule + vrule);
}

void warning_box() {
  listing("");
  listing(std::string(12, ' ') + std::string(60, '*'));
  listing(std::string(12, ' ') + "**" + std::string(56, ' ') + "**");
  listing(std::string(12, ' ') + "**  ATTENTION  : VOS DONNEES SONT-ELLES IRREPROCHABLES ?  **");
  listing(std::string(12, ' ') + "**  WARNING    : ARE YOUR DATA IRREPROACHABLE ?           **");
  listing(std::string(12, ' ') + "**" + std::string(56, ' ') + "**");
  listing(std::string(12, ' ') + std::string(60, '*'));
  listing("");
}

// Fills the line arrays of the core from the input with a total zero
// correction (degrees 2-theta); returns Smith's volume estimate.
float fill_lines(const zuz_input& in, float correction) {
  // Brings every kind of position to 2-theta, d and Q = 1/d², with errors in d and Q, and stores
  // them in the 1-based arrays of the core. It starts from the input each time, so corrections of
  // successive runs do not add up.
  auto& sc = search_common;
  const float lambda = in.wavelength, half = lambda / 2.0f;
  const int nr = in.n_read();
  for (int i = 1; i <= nr; ++i) {
    const auto u = static_cast<std::size_t>(i - 1);
    const float p = in.pos[u], e = in.err[u];
    float tth = 0, d = 0, dd = 0, q = 0, dq = 0;
    switch (in.data_type) {
      case type_theta:
      case type_two_theta: {
        // A theta position is doubled and its error used as it is; the error of a 2-theta position
        // is halved, because the formulas below work in theta.
        const bool t1 = in.data_type == type_theta;
        tth = t1 ? 2.0f * p : p;
        const float theta = tth / 2.0f * deg, dtheta = (t1 ? e : e / 2.0f) * deg;
        // Bragg's law: wavelength 1.54 and 2-theta 30 give d = 0.77 / sin 15° = 2.975. An error of
        // 0.02 in 2-theta then gives dd = 2.975 × 0.0001745 / tan 15° = 0.0019.
        d = half / std::sin(theta);
        dd = d * dtheta / std::tan(theta);
        break;
      }
      case type_d:
        d = p, dd = e;
        // A d below half the wavelength has no angle; the arcsine gives NaN, which the check
        // further down refuses.
        tth = 2.0f * std::asin(half / d) / deg;
        break;
      default:
        q = p, dq = e;
        d = 1.0f / std::sqrt(q);
        // Follows from d = Q^(-1/2): Q = 0.04 with error 0.0004 gives d = 5 and dd = 0.025.
        dd = d * dq / (2.0f * q);
        tth = 2.0f * std::asin(half / d) / deg;
    }
    if (correction != 0.0f) {
      tth += correction;
      d = half / std::sin(tth / 2.0f * deg);
      // Without errors of their own, d and Q lines take theirs from eps, an error in 2-theta,
      // evaluated at the corrected angle. The square root over lambda is 1 / tan(theta) expressed
      // through d. In the other cases dd stays as computed before the shift.
      if ((in.data_type == type_d || in.data_type == type_q) && !in.per_line_errors)
        dd = d * std::sqrt(4.0f * d * d - lambda * lambda) / lambda * (in.eps / 2.0f * deg);
    }
    // Uncorrected Q input keeps the values as given, without the rounding of a detour through d.
    if (in.data_type != type_q || correction != 0.0f) {
      q = 1.0f / (d * d);
      dq = 2.0f * dd / (d * d * d);
    }
    // Written as the negation of what must hold, so that NaN fails as well. The bound of 2.0e9
    // keeps the scaled Q inside the range of int, to which search_run converts it.
    if (!(tth > 0.0f && tth < 180.0f && d > 0.0f && dd >= 0.0f && std::isfinite(q) && std::isfinite(dq)) ||
        !(sc.q_scale * (q + dq) < 2.0e9f))
      fatal(" ERROR IN READING : line " + std::to_string(i) + " gives no diffraction angle the searches can use !",
            true);
    sc.tth_obs(i) = tth;
    sc.d_obs(i) = d;
    sc.d_err(i) = dd;
    sc.q_obs(i) = q;
    sc.q_err(i) = dq;
  }
  // All lines read are stored, but the search itself works with the first n.
  sc.n_lines = nr;
  sc.n_search = in.n;
  // The estimate rests on the d of line n, after correction. With n = 20 and d = 2 it is 0.6 × 8 /
  // (0.05 - 0.0052) = 107 cubic ångströms. The divisor is positive for n up to 192.
  const float dn = sc.d_obs(in.n);
  return 0.6f * dn * dn * dn / (1.0f / static_cast<float>(in.n) - 0.0052f);
}

// Puts the limits of the input into the shared records of the core. It runs once, before the first
// fill_lines, and clears the solution count, which then carries on over all corrections.
void set_constants(const zuz_input& in) {
  auto& sc = search_common;
  set_run_constants(in.wavelength, unit_in, unit_listing);
  sc.mol_weight_factor = 1.6604317f * in.mol_weight;
  jcount.n_solutions = 0;
  jcount.n_fom = in.n;
  jcount.fom_min = in.fom;
  jcount.zero_refine = in.zero_refine;
  jcount.tth_tol = in.max_error;
  jcount.not_refined = 0;
  // The sign of the impurity count is a switch and its size is the number accepted: -2 turns
  // optimize on and 2 leaves it off, and both give an unindexed_top of 3, one more than accepted.
  i_optimiz.optimize = in.impurities < 0 ? 1 : 0;
  i_optimiz.unindexed_top = std::abs(in.impurities) + 1;
  sc.unindexed_limit = i_optimiz.unindexed_top;
}

// One search run with the total correction; false when the core stopped the run.
bool search_run(const zuz_input& in, int k, int n_runs, float correction, bool unsuccessful, core_searches& core) {
  auto& sc = search_common;
  // The lines are refilled here for this correction; everything below reads the arrays it leaves.
  float v_est = fill_lines(in, correction);
  if (!set_aside_orders_of_line1()) {
    both(" EXPERIMENTAL ERROR TOO LARGE !");
    // Returns true so that a second correction still gets its run; the caller takes false as a
    // full solution list.
    return true;
  }
  if (in.systems[4] && !std::isfinite(linear_search_limit()))
    fatal(" ERROR : the error of line 1 reaches its Q: the monoclinic search has no finite limit on the cell edges !",
          true);
  for (int i = 1; i <= sc.n_lines; ++i) {
    // The searches get integer copies, cut towards zero. They must be renewed whenever the lines
    // change, hence in each run.
    sc.iq_obs(i) = static_cast<int>(sc.q_scale * sc.q_obs(i));
    sc.iq_err(i) = static_cast<int>(sc.q_scale * sc.q_err(i));
  }
  // Limits, wavelength and required merit come from the input and are the same for every
  // correction, so they are listed for the first run only.
  if (k == 1) {
    if (in.systems[4] || in.systems[5] || in.systems[0] || in.systems[1] || in.systems[2] || in.systems[3])
      limits_box(in);
    fortio::write(unit_listing, "(30x,'WAVELENGTH =',f9.6,' A')", in.wavelength);
    listing("");
    fortio::write(unit_listing, "(2x,'LOWER FIGURE OF MERIT REQUIRED FOR PRINTED SOLUTION(S) :  M(',i3,') = ',f5.1)",
                  in.n, in.fom);
    const std::string imp =
        in.impurities < 0
            ? fortio::write_str("(1x,'MAXIMUM NUMBER OF ACCEPTED UNINDEXED LINES AMONG THE FIRST ',i2,' INPUT LINES: (-)',i2)",
                                in.n, -in.impurities)
            : fortio::write_str("(1x,'MAXIMUM NUMBER OF ACCEPTED UNINDEXED LINES AMONG THE FIRST ',i2,' INPUT LINES:',i2)",
                                in.n, in.impurities);
    both(imp);
  }
  // The Q tolerance 2 Q E (pi/180) / tan(theta) of line N and of the last line.
  auto q_margin = [&](int i) {
    const float theta = sc.tth_obs(i) * sc.deg_to_rad / 2.0f;
    return 2.0f * sc.q_obs(i) * jcount.tth_tol * (vpi.pi / 180.0f) / std::tan(theta);
  };
  jcount.q_margin_n = q_margin(sc.n_search);
  jcount.q_margin_all = q_margin(sc.n_lines);
  // The product is a joint test: if the weight, the density or its error is zero, the density is
  // not used and the mode is 1.
  if (in.mol_weight * in.density * in.density_err > 1.0e-4f) {
    sc.density_mode = 2;
    fortio::write(unit_listing, "(2x,'MOLECULAR WEIGHT =',f9.4,2x,'MEASURED DENSITY =',f8.4,' +- ',f7.4,' G CM(-3)')",
                  in.mol_weight, in.density, in.density_err);
  } else {
    sc.density_mode = 1;
  }
  if (k == 1) {
    const std::string repeats = repeated_lines_notice(in.pos);
    if (!repeats.empty()) {
      listing("");
      both(repeats);
    }
    warning_box();
  }
  // An uncorrected run gets no heading of its own.
  if (correction != 0.0f) {
    listing(std::string(6, ' ') + std::string(71, '='));
    fortio::write(unit_listing, "('>>>>  SEARCH OF SOLUTIONS WITH A ZERO ERROR ON INPUT DATA = ',f5.3,' Deg. 2Theta')",
                  correction);
    listing("");
    fortio::write(unit_listing, "('>>>>    ',24x,'Search No. ',i1,' (',i1,'/',i1,')')", k, k, n_runs);
    listing(std::string(6, ' ') + std::string(71, '='));
  }
  if (unsuccessful) {
    listing("");
    listing("");
    listing("");
    listing(std::string(10, ' ') + "THE SEARCH OF A ZERO-POINT SHIFT IS UNSUCCESSFUL. ");
    listing("");
    listing("");
  }
  // Among the outcomes of the schedule, a full solution list is the one that ends the series of
  // runs.
  return run_schedule(in, v_est, core) != search_status::solutions_full;
}

// The table of solutions read back from the condensed results; true when it
// holds at least one.
bool show_solutions() {
  const std::string ucp = run_data.base + ".ucp";
  if (!fortio::open(unit_ucp, ucp, fortio::file_status::old, fortio::file_position::asis, fortio::file_action::read)) {
    realwin::message_box("ERROR IN READING THE " + ucp + " FILE !");
    windows_module::stop_box(1);
  }
  windows_module::mess("");
  std::string rec;
  // Passes over the six header lines; a file that ends within them is treated as unreadable and
  // stops the program with status 1.
  for (int i = 0; i < 6; ++i)
    if (!fortio::read_record(unit_ucp, rec)) {
      fortio::close(unit_ucp);
      realwin::message_box("ERROR IN READING THE " + ucp + " FILE !");
      windows_module::stop_box(1);
    }
  int n = 0;
  while (fortio::read_record(unit_ucp, rec)) {
    // The heading waits for the first solution, so an empty table shows the "no solution" text
    // alone.
    if (n++ == 0) {
      windows_module::write_solutions_heading();
    }
    windows_module::mess(fortio::trim(rec));
  }
  if (n == 0) {
    windows_module::mess("                ! N O   S O L U T I O N !");
    windows_module::mess("");
  } else {
    windows_module::mess("");
    windows_module::mess("");
    windows_module::mess(std::string(125, '='));
    windows_module::mess("");
  }
  fortio::close(unit_ucp);
  return n > 0;
}

void run(const std::vector<std::string>& args, core_searches& core) {
  // Comes first because the window takes its position and size from the settings.
  get_setting_file_name();
  const auto& s = indexing_settings;
  const int font = realwin::select_font("courier", 9);
  const int w = realwin::create_main_window("DIKHOT04", {}, {}, {}, s.x_pos, s.y_pos, s.width, s.height, 0, 0, 0, {},
                                            {}, realwin::style_scroll_text, font);
  // From here on the messages appear in the window, so it must precede the banner.
  windows_module::set_line_sink([w](std::string_view line) { realwin::write_scroll_line(w, line); });
  banner();

  auto& rd = run_data;
  rd = run_data_type{};
  // A blank argument counts as none and opens the file dialog.
  rd.input_path = args.size() > 1 && !fortio::trim(args[1]).empty() ? argument_path(args[1]) : choose_input();
  std::string file;
  macros::get_name_directory(rd.input_path, file, rd.directory);
  // The first dot divides the name: "abc.v2.zuz" gives the name "abc", the extension "v2.zuz" and
  // the output "abc.ind". Dots in folder names play no part, since the folder has been split off.
  const std::size_t dot = file.find('.');
  rd.name = file.substr(0, dot);
  rd.extension = dot == std::string::npos ? "" : file.substr(dot + 1);
  rd.base = rd.directory + rd.name;

  // Both outputs are opened before the input is read, so that input errors can be written to the
  // listing.
  if (!fortio::open(unit_listing, rd.base + ".ind", fortio::file_status::replace))
    windows_module::reading_error(rd.base + ".ind", 0);
  if (!fortio::open(unit_ucp, rd.base + ".ucp", fortio::file_status::replace)) {
    // reading_error ends the program, so the listing has to be closed here.
    fortio::close(unit_listing);
    windows_module::reading_error(rd.base + ".ucp", 0);
  }
  // Starts the six header lines of the ".ucp": these three, then the INSTRM line, the column
  // titles and the rule. The readers count on exactly this order.
  fortio::write_record(unit_ucp, " DIKHOT CONDENSED RESULTS: ");
  fortio::write_record(unit_ucp, "   . input  file: " + rd.input_path);
  fortio::write_record(unit_ucp, "   . output file: " + rd.base + ".ind");
  windows_module::mess("");
  windows_module::mess(" . Working directory : " + rd.directory);
  windows_module::mess(" . input file        : " + rd.name + "." + rd.extension);
  windows_module::mess(" . output file       : " + rd.name + ".ind");
  windows_module::mess("");
  windows_module::mess(std::string(80, '-'));
  windows_module::mess("");
  windows_module::mess("");

  zuz_input& in = rd.input;
  const read_result r = read_zuz04(rd.input_path, in);
  switch (r.failure) {
    case read_failure::none: break;
    case read_failure::open:
    case read_failure::at_line:
      fortio::close(unit_listing);
      fortio::close(unit_ucp);
      // Does not return, so control does not run on into the next case.
      windows_module::reading_error(rd.input_path, r.line);
    // This refusal is shown in the window and kept out of the listing.
    case read_failure::zero_refused: fatal(failure_text(r), false);
    default: fatal(failure_text(r), true);
  }
  for (const auto& n : r.notices) windows_module::mess(n);
  // Written after the input has been read, because instrm comes from it.
  fortio::write(unit_ucp, "('   . INSTRM:',i3)", in.instrm);
  fortio::write_record(unit_ucp, ucp_header);
  fortio::write_record(unit_ucp, std::string(125, '-'));

  set_constants(in);
  input_listing(in);

  // The corrections of the search runs.
  std::vector<float> corrections{0.0f};
  // By default there is a single run without correction. A given zero replaces it, and a
  // zero-point search yields one or two runs.
  bool unsuccessful = false;
  if (in.zero == zero_mode::given) {
    corrections = {in.zero_given};
  } else if (in.zero == zero_mode::search) {
    // The zero-point search needs uncorrected angles and d values of all lines read; search_run
    // fills the arrays again afterwards.
    fill_lines(in, 0.0f);
    std::vector<float> tth, d;
    for (int i = 1; i <= in.n_read(); ++i) tth.push_back(search_common.tth_obs(i)), d.push_back(search_common.d_obs(i));
    const zero_point_result z = zero_point_search(tth, d, in.max_error);
    if (z.candidates_cut)
      both(" More than 100 zero-point candidates of one sign: the best 100 are kept.");
    unsuccessful = z.unsuccessful;
    corrections = {z.first};
    if (z.n_runs == 2) corrections.push_back(z.second);
  }
  bool full = false;
  const int n_runs = static_cast<int>(corrections.size());
  // k counts from 1, as the headings and the once-only parts of search_run expect.
  for (int k = 1; k <= n_runs && !full; ++k)
    full = !search_run(in, k, n_runs, corrections[static_cast<std::size_t>(k - 1)], unsuccessful, core);

  if (!full) {
    // The timer counts hundredths of a second: a difference of 1234 is shown as 12.340.
    const std::string t = fortio::write_str("(2x,'--- T O T A L   CALCULATION TIME : ',f10.3,' SEC')",
                                            static_cast<float>(timer_hundredths() - nbre_en.start_time) * 0.01f);
    listing(t);
    windows_module::mess("");
    windows_module::mess(t);
  }
  references();
  fortio::close(unit_in);
  // Both files are closed before either way out, and before show_solutions opens the ".ucp" again.
  windows_module::close_written(unit_listing, rd.base + ".ind");
  windows_module::close_written(unit_ucp, rd.base + ".ucp");
  // With a full solution list the program ends here: no table is shown and no export files are
  // made.
  if (full) windows_module::stop_box(0);
  windows_module::mess("");
  windows_module::mess(std::string(10, ' ') + " >>>>> PLEASE READ THE DIKHOT OUTPUT FILE: " + rd.name + ".ind <<<<<");
  windows_module::mess("");
  windows_module::mess("");
  if (show_solutions()) {
    // A negative instrm suppresses the PCR files; the cell-refinement files depend on their own
    // setting instead.
    if (in.instrm >= 0) creation_fichiers_pcr(rd.base);
    creation_fichiers_cry(rd.base);
  }
  windows_module::stop_box(0);
}

}  // namespace

// Converts one input position to degrees 2-theta without zero correction. Q = 0.04 at wavelength
// 1.54 gives sin(theta) = 1.54 × 0.2 / 2 = 0.154, thus 17.72 degrees, the same as d = 5. A
// position whose sine would exceed 1 gives NaN.
float position_to_two_theta(float position, int data_type, float wavelength) {
  switch (data_type) {
    case type_theta: return 2.0f * position;
    case type_two_theta: return position;
    case type_d: return 2.0f * std::asin(wavelength / (2.0f * position)) / deg;
    default: return 2.0f * std::asin(wavelength * std::sqrt(position) / 2.0f) / deg;
  }
}

// Runs the job with the default searches; the variant below lets a caller supply its own.
int run_wdikhot04(const std::vector<std::string>& args) {
  core_searches core;
  return run_wdikhot04_with(args, core);
}

int run_wdikhot04_with(const std::vector<std::string>& args, core_searches& core) {
  // Detaches the caller's sink, so that messages before the window exists do not reach it. The old
  // sink is put back at the end.
  const windows_module::line_sink old = windows_module::set_line_sink({});
  int status = 0;
  try {
    run(args, core);
  } catch (const fortio::program_stop& e) {
    status = e.status;
  }
  // A stop can leave the run at a point where units are still open; closing them here lets the
  // next run in the same process start afresh.
  for (int u : {unit_in, unit_listing, unit_ucp}) fortio::close(u);
  windows_module::set_line_sink(old);
  return status;
}

}  // namespace dikhot
