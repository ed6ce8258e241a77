/*
 * Runs one time-of-flight peak fit on the state shared through tof_diffraction and pv.
 * tof_profile_fitting checks the sizes, opens the listing and result units, writes the heads and
 * start values, loads the pattern and has take_fit_points fill the work arrays. It then calls the
 * optimizer until it converges or the user stops, and hands over to the callbacks in ui. The order
 * matters: the job code names the files to open, the parameter count is listed before the data are
 * read, and the points must be in place before the optimizer starts.
 */
#include "pvu_tof_fit.h"


#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "fortio.h"
#include "host.h"
#include "macros.h"
#include "plotvue_params.h"
#include "pvu_cw_fit.h"
#include "pvu_file.h"
#include "pvu_fit_input.h"
#include "pvu_log.h"
#include "pvu_lsq.h"
#include "pvu_safe_write.h"
#include "pvu_tof_model.h"

using plotvue_params::pv;
namespace td = tof_diffraction;

namespace pvu_tof_fit {

// Any callback may be left empty; each is tested before it is called, so a run also works without
// windows.
tof_fit_ui ui;
std::vector<float> xx, fobs, wf, fcalc;
std::vector<std::vector<float>> ysub;
std::vector<std::string> scroll_lines;

namespace {

// The listing and the growing result file (the new input file _PF.new is written whole
// by the results).
constexpr int unit_out = 7, unit_ref = 15;
constexpr int yes_no_question = 0x24;

// Writes each record of a formatted text to the log.
void log_records(const std::string& text) {
  // One text can hold several records, for example when its format starts with a slash, and each
  // becomes a log line. An empty text logs nothing.
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) write_log_file(line);
}

// One formatted write to the listing unit; the same to the log (each record a line) when
// the log is on.
template <typename... A>
void out(const char* fmt, const A&... a) {
  // Only the listing is written here; what should also reach the log needs a separate call to log.
  fortio::write(unit_out, fmt, a...);
}
template <typename... A>
void log(const char* fmt, const A&... a) {
  // The text is formatted only when the log is on, so callers need no test of their own.
  if (pv.log_file) log_records(fortio::write_str(fmt, a...));
}

// Only reports: the caller must still set ierr, return and, once the units are open, close them.
void refuse(const std::string& text) {
  plotvue_host::current().message_box(text, "Profile fitting");
  if (pv.log_file) {
    write_log_file(" => WARNING: " + text);
    write_log_file(" ");
  }
}

std::string fit_title() {
  if (pv.fit_from_pik) return pvu_fit_input::title_text(td::title);
  // The pattern number counts from 1; one outside the list gives a blank title instead of a read
  // past the array.
  const int k = pv.num_file_on_screen;
  if (k >= 1 && k <= pv.data_file.size()) return fortio::trim(pv.data_file(k).title);
  return "";
}

// The range and the counts of the head, through a writer of (format, values).
template <typename W>
void head_values(W write) {
  // One list of lines serves both listing and log through the writer passed in. The range shown is
  // the requested one, as take_fit_points narrows it only later.
  write("(/,A)", " => TOF range, peaks and cycles read ");
  write("(A,F14.3)", " => TOF(init)       : ", td::tof_init);
  write("(A,F14.3)", " => TOF(fin )       : ", td::tof_fin);
  write("(A,I5)", " => Number of peaks : ", pv.npeak);
  write("(A,I5)", " => Number of background points : ", td::nbac);
  write("(A,I5)", " => Number of cycles: ", td::c.icyc);
}

void write_heads(const std::string& title) {
  const char* dashes = "            ------------------------------------ ";
  for (const char* line : {" ", " ", dashes, "                  --- PROGRAM: TIMEMOD ---",
                           "                (version 0.1 January 2003) ", dashes})
    out("(A)", line);
  out("(/,A,A)", " => TITLE: ", title);
  head_values([](const char* fmt, const auto&... a) { out(fmt, a...); });
  if (!pv.log_file) return;
  for (const char* line : {" ", " ", dashes, "                   --- PROGRAM: TIMEMOD ---",
                           "                 (version 0.1 January 2003) ", dashes})
    write_log_file(line);
  log("(A,A)", " => TITLE: ", title);
  head_values([](const char* fmt, const auto&... a) { log(fmt, a...); });
}

// The order must match the first six entries of the parameter vector, which the model reads as
// alpha, beta, the d^4, d^2 and constant terms of the variance, and eta.
const char* const global_labels[6] = {" => Global-Alpha", " => Global-Beta ", " => Sig-2       ",
                                      " => Sig-1       ", " => Sig-0       ", " => Global-Eta  "};
const char* const peak_head =
    "    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags";

// One peak's six values and six codes, for a listing format.
template <typename W>
void peak_line(W write, const char* fmt, int k) {
  const auto& v = td::vs;
  // The vector holds 6 global values, then nbac background heights, then 6 values per peak. With 2
  // background points the second peak (k = 1) starts at 6 + 2 + 6 = 14, its intensity at 15.
  const int m = 6 + td::nbac + 6 * k;
  write(fmt, v.pv[m], v.pv[m + 1], v.pv[m + 2], v.pv[m + 3], v.pv[m + 4], v.pv[m + 5], v.code[m],
        v.code[m + 1], v.code[m + 2], v.code[m + 3], v.code[m + 4], v.code[m + 5]);
}

// Needs c.npvar already counted, since the total is printed here. The log repeats the listing with
// fewer decimals.
void write_start_parameters() {
  const auto& v = td::vs;
  const int npeak = pv.npeak;
  auto to_out = [](const char* fmt, const auto&... a) { out(fmt, a...); };
  auto to_log = [](const char* fmt, const auto&... a) { log(fmt, a...); };
  out("(/,A)", " => Global parameters          Flag");
  for (int j = 0; j < 6; ++j) out("(A,F14.6,I3)", global_labels[j], v.pv[j], v.code[j]);
  out("(/,A)", " => Background parameters");
  out("(A)", "      Scatt. Variable     Background  Flag");
  for (int i = 0; i < td::nbac; ++i) out("(2F18.4,I4)", td::bac_pos[i], v.pv[6 + i], v.code[6 + i]);
  out("(/,A,/)", peak_head);
  for (int k = 0; k < npeak; ++k) peak_line(to_out, "(F14.6,F14.2,4F14.6,5X,6I2)", k);
  // Also fills the parameter names in vs.nampar. It stands before the log test, so the names are
  // set with the log off too.
  td::set_nampar(td::nbac, npeak);
  out("(/,A,I4,/)", " => Total number of refined parameters: ", td::c.npvar);
  if (!pv.log_file) return;
  log("(/,A)", " => Global parameters        Flag");
  for (int j = 0; j < 6; ++j) log("(A,F12.4,I3)", global_labels[j], v.pv[j], v.code[j]);
  log("(/,A)", " => Background parameters");
  log("(A)", "      Scatt. Variable     Background  Flag");
  for (int i = 0; i < td::nbac; ++i) log("(2F18.4,I4)", td::bac_pos[i], v.pv[6 + i], v.code[6 + i]);
  log("(/,A,/)", peak_head);
  for (int k = 0; k < npeak; ++k) peak_line(to_log, "(F14.4,F14.2,4F14.5,5X,6I2)", k);
  log("(/,A,I4,/)", " => Total number of refined parameters: ", td::c.npvar);
}

// The data file of the fit when it does not come from an input file: the pattern on
// screen, or the data file a fit result names; then the raw data into pattern 1.
bool load_data() {
  if (!pv.fit_from_pik) {
    if (!pv.file_.XRF) {
      const int k = pv.num_file_on_screen;
      if (k >= 1 && k <= pv.data_file.size()) {
        // The files of this run are already open under the earlier fit_file_name, so changing it
        // here doesn't move them.
        pv.file_name = pv.data_file(k).name;
        pv.fit_file_name = pv.file_name;
      }
      pv.fit_file_format = pv.Num_file_format;
      // The short name of the fitted file titles _PF.new and _TOF.prf and names the files
      // in the result window: that of the pattern on screen, not of the last file opened by
      // a dialog (blank after a read from the command line).
      std::string folder;
      macros::get_name_directory(fortio::trim(pv.fit_file_name), pv.fichier_reduit, folder);
    } else {
      // The second line holds the data file name and the third the format number, each after a
      // colon. If the file is missing or has fewer than three lines, the current values stay.
      std::ifstream in(fortio::trim(td::filecode) + "_PF.XRF");
      std::string l1, l2, l3;
      if (std::getline(in, l1) && std::getline(in, l2) && std::getline(in, l3)) {
        const auto c2 = l2.find(':'), c3 = l3.find(':');
        // Splitting at the first colon keeps later ones, so a name with a drive letter stays
        // whole.
        if (c2 != std::string::npos) pv.file_name = fortio::trim(fortio::adjustl(l2.substr(c2 + 1)));
        if (c3 != std::string::npos) {
          std::istringstream f(l3.substr(c3 + 1));
          f >> pv.Num_file_format;
        }
      }
    }
  }
  if (pv.file_.multicolonnes) {
    const int k = pv.num_file_on_screen;
    for (int i = 1; i <= pv.nombre_de_points(1); ++i) {
      // The column on screen is copied over column 1, whose earlier intensities are lost.
      pv.Y(i, 1) = pv.Y(i, k);
      // A count of 400 gets sigma 20. Zero gets 1, and so does a negative count, because its root
      // is not a number and fails the comparison.
      const float s = std::sqrt(pv.Y(i, 1));
      pv.sigY(i, 1) = s > 1.0e-5f ? s : 1.0f;
    }
    // take_fit_points reads pattern Npat, so this directs it to the column just filled.
    pv.Npat = 1;
  } else if (pv.Npat == 0) {
    // Set before the read, so that a false value afterwards comes from this read and not from an
    // earlier one.
    pv.Lecture_ok = true;
    lecture_fichier();
    if (!pv.Lecture_ok) return false;
  } else {
    pvu_file::get_data_file_features();
  }
  return pv.Npat >= 1;
}

}  // namespace

// "run/sample.dat" gives "run/sample" and "a.b.dat" gives "a.b", so the folder stays in the code
// and the result files land beside the data.
std::string job_code(const std::string& fit_file_name) {
  const std::string name = fortio::trim(fit_file_name);
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

int take_fit_points() {
  const int p = pv.Npat;
  const int n = pv.nombre_de_points(p);
  // The sigma array may be missing or too small for this pattern; then an empty vector is handed
  // on instead of reading outside it.
  const bool sigmas = pv.sigY.allocated() && n <= pv.sigY.extent1() && p <= pv.sigY.extent2();
  std::vector<float> x(static_cast<std::size_t>(n)), y(x.size()), sigma(sigmas ? x.size() : 0);
  for (int i = 1; i <= n; ++i) {
    x[i - 1] = pv.X(i, p);
    y[i - 1] = pv.Y(i, p);
    if (sigmas) sigma[i - 1] = pv.sigY(i, p);
  }
  auto points = pvu_cw_fit::collect_points(x, y, sigma, td::tof_init, td::tof_fin);
  xx = std::move(points.x);
  fobs = std::move(points.y);
  wf = std::move(points.w);
  fcalc = std::move(points.yc);
  const int m = static_cast<int>(xx.size());
  // Without points the range and the background positions stay as they were, and the returned 0
  // makes the caller refuse the run.
  if (m > 0) {
    td::tof_init = xx.front();
    td::tof_fin = xx.back();
    // Data stored in falling order would otherwise leave the limits reversed.
    if (td::tof_fin < td::tof_init) std::swap(td::tof_init, td::tof_fin);
    // If the range asked for starts at 1000 but the first point is at 1003.5, both tof_init and
    // the first background position become 1003.5. The background segments then end exactly where
    // the data do.
    td::bac_pos[0] = td::tof_init;
    if (td::nbac >= 1) td::bac_pos[td::nbac - 1] = td::tof_fin;
  }
  return m;
}

void tof_profile_fitting(int& ierr) {
  auto& c = td::c;
  auto& vs = td::vs;
  const int npeak = pv.npeak;
  const int np = td::parameter_count(td::nbac, npeak);
  // With 2 background points, 82 peaks give 6 + 2 + 492 = 500 parameters, the limit named in the
  // message; one more peak is refused.
  if (np > optimization_lsq::max_parameters) {
    refuse("! Too many parameters: " + std::to_string(np) +
           " (6 + background points + 6 x peaks); at most 500 can be refined !");
    ierr = 2;
    return;
  }
  // The background is drawn between pairs of points, and the model divides by the distance from
  // first to last, so one point is not enough. The upper limit is the size of bac_pos.
  if (td::nbac < 2 || td::nbac > td::max_background_points) {
    refuse("! The fit needs 2 to 64 background points !");
    ierr = 2;
    return;
  }
  // A true value left by an earlier run must not count as convergence of this one.
  c.reached = false;
  // The whole stem: a path cut at a fixed length would name files in another folder.
  td::filecode = job_code(pv.fit_file_name);
  const std::string base = fortio::trim(td::filecode);
  const std::string ref = base + "_PF.REF";
  // This file is appended to and so collects the results of successive runs, while the listing is
  // replaced each time.
  fortio::open(unit_ref, ref, fortio::file_exists(ref) ? fortio::file_status::old : fortio::file_status::new_file,
               fortio::file_position::append);
  fortio::open(unit_out, base + "_PF.OUT", fortio::file_status::replace);
  // Every exit after this point must call it, the refusals included.
  auto close_files = [&] {
    pvu_safe_write::close_unit(unit_out, base + "_PF.OUT");
    pvu_safe_write::close_unit(unit_ref, ref);
  };

  const std::string title = fit_title();
  write_heads(title);
  td::npeakx = npeak;
  // One line per cycle and two more, so 10 cycles give 12. They start blank because the display
  // loop stops at the first blank line.
  scroll_lines.assign(static_cast<std::size_t>(std::max(c.icyc, 0) + 2), std::string());
  if (ui.chi2_window) ui.chi2_window("L.S. refinement of T.O.F. data: ", " TITLE: " + title);

  // The model derives its number of peaks from np: (np - nbac - 1) / 6 in whole numbers, so 2
  // background points and 3 peaks give (26 - 3) / 6 = 3.
  vs.np = np;
  c.npvar = 0;
  for (int i = 0; i < np; ++i)
    if (vs.code[i] != 0) ++c.npvar;
  write_start_parameters();

  if (!load_data()) {
    close_files();
    refuse("! The data file of the fit could not be read !");
    ierr = 2;
    return;
  }
  const int m = take_fit_points();
  // Equality is refused too: 20 points for 20 free parameters would leave nothing to judge the fit
  // by.
  if (m <= c.npvar) {
    close_files();
    refuse("! " + std::to_string(m) + " data points in the TOF range for " + std::to_string(c.npvar) +
           " refined parameters: the range must hold more points than parameters !");
    ierr = 2;
    return;
  }
  // With more than 15 peaks no curves are computed, and those of an earlier run must not remain.
  ysub.clear();

  float chi2 = 0;
  const optimization_lsq::lsq_model model = td::sum_jorgensen_vondreele_peaks;
  auto& host = plotvue_host::current();
  for (;;) {
    // A further pass uses the same arrays and fit state; nothing is reset in between.
    optimization_lsq::marquardt_fit(model, xx, fobs, wf, fcalc, m, c, vs, unit_out, chi2, scroll_lines);
    if (ui.chi2_window) {
      for (std::size_t k = 0; k < scroll_lines.size() && !fortio::trim(scroll_lines[k]).empty(); ++k)
        ui.chi2_window("L.S. refinement of T.O.F. data: ", scroll_lines[k]);
    }
    // Must follow the optimizer, because the curves use the peak values cached by the model's last
    // refresh. Each curve is the background plus a single peak.
    if (npeak <= 15) td::tof_sub_profile_jorgensen_vondreele(m, xx.data(), npeak, ysub);
    if (c.reached) {
      host.message_box(" Convergence Reached! ", " Profile fitting ");
      if (pv.log_file) {
        write_log_file(" => Profile fitting:  Convergence Reached !");
        write_log_file(" ");
      }
      // The stored range is the one narrowed to the data. A repeated fit adds no second entry, and
      // a full list is left unchanged.
      if (!pv.peakmod_again && pv.nb_angular_ranges < pv.ALOW.size()) {
        ++pv.nb_angular_ranges;
        pv.ALOW(pv.nb_angular_ranges) = td::tof_init;
        pv.AHIGH(pv.nb_angular_ranges) = td::tof_fin;
      }
      pv.plot_in_excluded_regions = true;
      break;
    }
    // Any answer but yes ends the loop, and the results so far are still written.
    if (host.message_box("Continue ?", "Profile fitting", yes_no_question) != plotvue_host::answer_yes) break;
  }

  // A perfect fit (chi-square below 1.0e-5) is a converged fit: its results are written
  // and shown like any other.
  if (ui.results) ui.results(m, chi2);
  // The units stay open while the results callback runs and are closed before the plot.
  close_files();
  if (td::icont != 1 && !pv.fit_from_pik && !pv.peak_search && ui.final_plot) ui.final_plot(m, ierr);
}

}  // namespace pvu_tof_fit
