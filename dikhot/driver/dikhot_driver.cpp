/*
 * Turns a job file into a complete indexing run. `read_job` fills the job, and `run_job` has
 * `prepare_run` check it and load the core's shared globals before trying the crystal systems from
 * cubic down to triclinic. A search signals a find by changing `search_common.vol_max`; later
 * systems then scan only up to that lowered volume, and a full solution table ends the schedule.
 * The solutions themselves come back through the summary file, which is closed and read again at
 * the end. Because the state is global and the unit numbers are fixed, runs must not overlap.
 */
#include "dikhot_driver.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "fortio.h"
#include "windows_module.h"

namespace dikhot {

namespace {

constexpr int unit_job = 7, unit_listing = 8, unit_summary = 22;

// ---- job file ---------------------------------------------------------------

bool read_values(int unit, std::span<float> v, int& line, std::string& message) {
  std::string rec;
  // Counted before the read, so messages name the line being read, starting from 1.
  ++line;
  if (!fortio::read_record(unit, rec)) {
    message = "the job file ends before line " + std::to_string(line);
    return false;
  }
  // Values missing at the end of a short line stay 0, which `read_job` replaces by a default for
  // many of the fields. Words beyond the size of v are ignored.
  for (float& x : v) x = 0;
  const auto w = fortio::words(rec, " ,\t");
  for (std::size_t k = 0; k < w.size() && k < v.size(); ++k)
    if (!fortio::read_list_str(w[k], v[k])) {
      message = "line " + std::to_string(line) + " of the job file: \"" + w[k] + "\" is not a number";
      return false;
    }
  return true;
}

// ---- listing and window lines of the schedule ------------------------------

void both_banner(const std::string& text) {
  fortio::write_record(unit_listing, "");
  fortio::write_record(unit_listing, std::string(18, ' ') + text);
  fortio::write_record(unit_listing, std::string(18, ' ') + std::string(text.size(), '*'));
  windows_module::mess("");
  windows_module::mess(std::string(18, ' ') + text);
  windows_module::mess("");
  windows_module::mess(std::string(18, ' ') + std::string(text.size(), '*'));
}

// Goes to the listing only; the window gets no end-of-search line.
void end_of_search(const std::string& text) {
  fortio::write_record(unit_listing, "");
  fortio::write_record(unit_listing, "  " + text);
  fortio::write_record(unit_listing, "  " + std::string(text.size(), '-'));
}

void system_heading(const std::string& name) {
  const std::string t = name + " SYSTEM";
  fortio::write_record(unit_listing, std::string(8, ' ') + t);
  fortio::write_record(unit_listing, std::string(8, ' ') + std::string(t.size(), '-'));
  windows_module::mess(std::string(8, ' ') + t);
  windows_module::mess(std::string(8, ' ') + std::string(t.size(), '-'));
}

void volume_domain(float low, float high) {
  fortio::write_record(unit_listing, "");
  fortio::write_record(unit_listing, "  VOLUME DOMAIN BEING SCANNED :");
  fortio::write_record(unit_listing, "  " + std::string(27, '='));
  fortio::write(unit_listing, "(13x,'LOWER BOUND = ',f10.2,' A**3',5x,'HIGHER BOUND = ',f10.2,' A**3')", low, high);
  windows_module::mess("");
  windows_module::mess("  VOLUME DOMAIN BEING SCANNED :");
  windows_module::mess("  " + std::string(27, '='));
  windows_module::mess("");
  windows_module::mess(
      fortio::write_str("(15x,'LOWER BOUND = ',f10.2,' A**3',5x,'HIGHER BOUND = ',f10.2,' A**3')", low, high));
  windows_module::mess("");
}

void no_solution() { fortio::write_record(unit_listing, std::string(36, ' ') + "NO SOLUTION"); }

// ---- the run -----------------------------------------------------------------

struct schedule {
  // Held by reference, so the job must outlive the schedule.
  const job& j;
  // Handed to `search_impurity_loop` with each search; the triclinic block sets it directly.
  search_status status = search_status::done;
  // Upper volume limit of the shells, lowered between systems once a solution is known.
  float ceiling = 0;
  // Computed once from the job's own limits; a ceiling lowered later is handled by the break in
  // `shells`.
  int n_dom = 1;

  // Only a full solution table ends the schedule; other statuses let the next search run.
  bool stopped() const { return status == search_status::solutions_full; }

  // One search over the current shell, repeated over the tolerated unindexed
  // lines when the impurity count is negative.
  void call(const std::function<search_status()>& search) { search_impurity_loop(status, search); }

  // The 400 A^3 shells from VOLmin up to the ceiling; body returns true when
  // the shell found a solution (which ends the block).
  void shells(const std::function<bool()>& body) {
    auto& sc = search_common;
    // sc.vol_high carries the boundary from one shell to the next, so it starts at the lower
    // limit. From 0 to 2500 there are seven shells: 0-400, 400-800 and so on, the last being
    // 2400-2500.
    sc.vol_high = j.vol_min;
    for (int d = 1; d <= n_dom && !stopped(); ++d) {
      sc.vol_low = sc.vol_high;
      // Reached when the range is an exact multiple of 400 or the ceiling has dropped since n_dom
      // was computed.
      if (sc.vol_low >= ceiling) break;
      sc.vol_high = std::min(sc.vol_low + 400.0f, ceiling);
      volume_domain(sc.vol_low, sc.vol_high);
      if (body()) break;
    }
  }
};

// A number of the job file taken as a whole number (cut toward zero); false
// when it is not finite or lies outside the range of int.
bool whole_number(float v, int& out) {
  // The negated comparison also rejects NaN. Converting a float outside the range of int is
  // undefined, so the test must come before the cast. -2147483648 is refused too, which keeps
  // std::abs of the impurity count valid.
  if (!(std::fabs(v) < 2147483648.0f)) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

// Expects j with empty line lists, since the 2-theta values are appended. On false, j may be
// partly filled and message says why.
bool read_job(std::string_view path, job& j, std::string& message) {
  if (!fortio::open(unit_job, path, fortio::file_status::old, fortio::file_position::asis, fortio::file_action::read)) {
    message = "cannot open the job file " + std::string(path);
    return false;
  }
  // Closes the unit on every return after the successful open.
  struct closer {
    ~closer() { fortio::close(unit_job); }
  } close_job;
  int line = 0;
  // Leading lines that start with '#' are skipped but still counted; the first other line is the
  // title, even if empty.
  do {
    ++line;
    if (!fortio::read_record(unit_job, j.title)) {
      message = "the job file has no title";
      return false;
    }
  } while (!j.title.empty() && j.title[0] == '#');
  // Cut to 64 characters before trimming, so leading blanks would use up part of the 64.
  j.title = fortio::trim(j.title.substr(0, std::min<std::size_t>(64, j.title.size())));
  float p1[8], p2[7], p3[4], p4[5];
  if (!read_values(unit_job, p1, line, message) || !read_values(unit_job, p2, line, message) ||
      !read_values(unit_job, p3, line, message) || !read_values(unit_job, p4, line, message))
    return false;
  int counts[8];
  for (int i = 0; i < 8; ++i)
    if (!whole_number(p1[i], counts[i])) {
      message = "N, the data type and the six system switches must be whole numbers of the integer range";
      return false;
    }
  j.n = counts[0];
  if (counts[1] != 2) {
    message = "the console driver reads 2-theta data only (data type 2)";
    return false;
  }
  // The switches follow N and the data type: cubic, tetragonal, hexagonal, orthorhombic,
  // monoclinic, triclinic. The monoclinic switch, s = 4, is therefore the seventh value of the
  // line.
  for (int s = 0; s < 6; ++s) j.systems[static_cast<std::size_t>(s)] = counts[s + 2] != 0;
  // Zero, negative and NaN values all fail the comparison and take the default.
  auto or_default = [](float v, float d) { return v > 1.0e-5f ? v : d; };
  j.a_max = or_default(p2[0], 25), j.b_max = or_default(p2[1], 25), j.c_max = or_default(p2[2], 25);
  j.vol_min = p2[3], j.vol_max = or_default(p2[4], 2500);
  j.beta_min = or_default(p2[5], 90), j.beta_max = or_default(p2[6], 125);
  j.wavelength = or_default(p3[0], 1.540598f);
  j.mol_weight = p3[1], j.density = p3[2], j.density_err = p3[3];
  // Uses the wavelength settled just above. At the default 1.540598 the last two factors multiply
  // to 1, giving 0.03 deg.; other wavelengths scale it in proportion.
  j.eps = or_default(p4[0], 0.03f * j.wavelength * 0.6490986f);
  j.fom = p4[1];
  if (!whole_number(p4[2], j.impurities) || !whole_number(p4[4], j.zero_refine)) {
    message = "the impurity count and the zero-refinement switch must be whole numbers of the integer range";
    return false;
  }
  const float zs = std::fabs(p4[3]);
  if (zs > 0.5f) {
    message = "the console driver takes a known zero correction of at most 0.5 deg. 2-theta";
    return false;
  }
  // The sign is kept; a negligible or NaN correction becomes exactly 0.
  j.zero_shift = zs > 5.0e-6f ? p4[3] : 0.0f;
  // An error of 1 is a marker, not a tolerance: it says that each line of the file brings its own
  // error as a second value.
  const bool own_errors = std::fabs(j.eps - 1.0f) < 1.0e-5f;
  std::string rec;
  while (fortio::read_record(unit_job, rec)) {
    ++line;
    if (fortio::trim(rec).empty()) continue;
    float v[2];
    // A failed two-value read matters only when own errors are expected. Otherwise the
    // single-value read below decides, and a second value is ignored.
    if (!fortio::read_list_str(rec, v[0], v[1]).ok() && own_errors) {
      message = "line " + std::to_string(line) + " of the job file: a 2-theta and its error expected";
      return false;
    }
    if (!fortio::read_list_str(rec, v[0])) {
      message = "line " + std::to_string(line) + " of the job file: a 2-theta expected";
      return false;
    }
    j.tth.push_back(v[0]);
    // tth_err ends up either empty or parallel to tth, and `prepare_run` takes its emptiness as
    // the sign that j.eps applies to all lines.
    if (own_errors) j.tth_err.push_back(v[1]);
  }
  return true;
}

// Checks that need only the job come first, before any global is written; those that need d or Q
// follow the line loop. After a false return the globals may be partly set. v_est receives a cell
// volume estimate that `run_job` uses for the triclinic search.
bool prepare_run(const job& j, std::string& message, float& v_est) {
  auto& sc = search_common;
  const int n_read = static_cast<int>(j.tth.size());
  if (n_read > max_lines) {
    message = "more than " + std::to_string(max_lines) + " lines: the core holds " + std::to_string(max_lines);
    return false;
  }
  if (n_read == 0) {
    message = "no lines";
    return false;
  }
  if (j.n < 1) {
    message = "N = " + std::to_string(j.n) + ": the searches need at least one line";
    return false;
  }
  // The searches count their steps in whole numbers: the limits must keep
  // those counts in range.
  for (const float e : {j.a_max, j.b_max, j.c_max})
    if (!(std::fabs(e) < 1.0e8f)) {
      message = "the limits on the cell edges must be numbers below 1.0E8 A";
      return false;
    }
  // Written as a negated comparison so that NaN and infinity are refused as well.
  if (!(std::fabs(j.vol_min) < 1.0e11f && std::fabs(j.vol_max) < 1.0e11f)) {
    message = "the volume limits must be numbers below 1.0E11 A**3";
    return false;
  }
  if (!std::isfinite(j.beta_min) || !std::isfinite(j.beta_max) || !std::isfinite(j.wavelength)) {
    message = "the beta limits and the wavelength must be numbers";
    return false;
  }
  for (int i = 0; i < n_read; ++i) {
    // The zero correction is applied before the range test. Keeping 2-theta strictly inside 0 to
    // 180 keeps the sine and tangent of theta positive for the divisions below.
    const float t = j.tth[static_cast<std::size_t>(i)] + j.zero_shift;
    if (!(t > 0.0f && t < 180.0f) || (!j.tth_err.empty() && !(j.tth_err[static_cast<std::size_t>(i)] > 0.0f))) {
      message = "line " + std::to_string(i + 1) + ": a 2-theta between 0 and 180 deg. and a positive error are needed";
      return false;
    }
  }
  // Has to precede the line loop, which reads sc.deg_to_rad and sc.half_lambda; neither is set in
  // this function.
  set_run_constants(j.wavelength, unit_job, unit_listing);

  // Lines: d, Q and their errors from 2-theta.
  const bool own_errors = !j.tth_err.empty();
  float max_err = 0;
  for (int i = 1; i <= n_read; ++i) {
    const float e = own_errors ? j.tth_err[static_cast<std::size_t>(i - 1)] : j.eps;
    max_err = std::max(max_err, e);
    const float tth = j.tth[static_cast<std::size_t>(i - 1)] + j.zero_shift;
    const float theta = tth * sc.deg_to_rad / 2.0f;
    // Bragg's law, then its derivative for the error. For wavelength 1.540598, 2-theta = 30 and an
    // error of 0.03 deg., d = 2.9762 and dd = 0.0029, so Q = 0.11289 with an error of 0.00022.
    const float d = sc.half_lambda / std::sin(theta);
    const float dd = d * (e * sc.deg_to_rad / 2.0f) / std::tan(theta);
    sc.tth_obs(i) = tth;
    sc.d_obs(i) = d;
    sc.d_err(i) = dd;
    sc.q_obs(i) = 1.0f / (d * d);
    sc.q_err(i) = 2.0f * dd / (d * d * d);
  }
  sc.n_lines = n_read;
  // The count asked for is capped by what the searches hold and by the lines read.
  jcount.n_fom = std::min({j.n, max_search_lines, n_read});
  sc.n_search = jcount.n_fom;
  const int n_fom = jcount.n_fom;
  jcount.tth_tol = max_err + 0.015f;
  const float d_n = sc.d_obs(n_fom);
  // Empirical volume estimate from the d of line N. With N = 20 and d = 2 it gives 4.8 / 0.0448,
  // about 107 A**3. The denominator is positive only up to N = 192.
  v_est = 0.6f * d_n * d_n * d_n / (1.0f / static_cast<float>(n_fom) - 0.0052f);

  // Runs before sc.n_search is used for the Q margin below, and the count is tested again right
  // after it.
  set_aside_orders_of_line1();
  if (sc.n_search < 1) {
    message = "EXPERIMENTAL ERROR TOO LARGE !";
    return false;
  }
  // Tested only when the monoclinic system is selected, because that block alone uses this limit
  // in the schedule.
  if (j.systems[4] && !std::isfinite(linear_search_limit())) {
    message = "line 1: its error reaches its Q, so the monoclinic search has no finite limit on the cell edges";
    return false;
  }
  for (int i = 1; i <= n_read; ++i) {
    // The cell-edge steps of the searches start from d less its error.
    if (!(sc.d_obs(i) + sc.d_err(i) < 1.0e6f)) {
      message = "line " + std::to_string(i) + ": d and its error reach 1.0E6 A, out of the range of the searches";
      return false;
    }
    // Holds Q plus its error, once scaled, below the largest int (about 2.147E9), so the
    // conversions in the next loop cannot overflow.
    if (!(sc.q_scale * (sc.q_obs(i) + sc.q_err(i)) < 2.0e9f)) {
      message = "line " + std::to_string(i) + ": d below 0.23 A is out of the integer Q range of the searches";
      return false;
    }
  }
  for (int i = 1; i <= n_read; ++i) {
    sc.iq_obs(i) = static_cast<int>(sc.q_scale * sc.q_obs(i));
    sc.iq_err(i) = static_cast<int>(sc.q_scale * sc.q_err(i));
  }
  // Q margin at line i: 2 Q t / tan(theta), with t the tolerance jcount.tth_tol turned from
  // degrees into radians. It is taken at the last search line and at the last line read.
  auto q_margin = [&](int i) {
    const float theta = sc.tth_obs(i) * sc.deg_to_rad / 2.0f;
    return 2.0f * sc.q_obs(i) * jcount.tth_tol * (vpi.pi / 180.0f) / std::tan(theta);
  };
  jcount.q_margin_n = q_margin(sc.n_search);
  jcount.q_margin_all = q_margin(n_read);
  // A threshold that is missing, zero or negative becomes 10.
  jcount.fom_min = j.fom > 1.0e-5f ? j.fom : 10.0f;
  jcount.zero_refine = j.zero_refine;
  // The counters are globals that outlast a run, so they are cleared here for the next one.
  jcount.n_solutions = 0;
  jcount.not_refined = 0;
  solut.n_kept = 0;
  // Impurity counts of 2 and -2 both give 3 here; the negative sign additionally turns on the
  // repetition over the tolerated counts.
  i_optimiz.unindexed_top = std::abs(j.impurities) + 1;
  i_optimiz.optimize = j.impurities < 0 ? 1 : 0;
  sc.unindexed_limit = i_optimiz.unindexed_top;
  // Mode 2 needs a molecular weight, a density and a density error, since a zero in any of them
  // makes the product 0.
  sc.density_mode = j.mol_weight * j.density * j.density_err > 1.0e-4f ? 2 : 1;
  sc.mol_weight_factor = 1.6604317f * j.mol_weight;
  sc.vol_max = j.vol_max;
  amaxdd.a_max = j.a_max;
  // The edge minima start at line k, leaving the tolerated number of lines ahead of it. Lines up
  // to k + 2 may be read below, hence the check on n_read.
  const int k = i_optimiz.unindexed_top;
  if (k + 2 > n_read) {
    message = "too few lines for the tolerated unindexed lines";
    return false;
  }
  amaxdd.a_min = sc.d_obs(k) - sc.d_err(k);
  amaxdd.b_min = sc.d_obs(k + 1) - sc.d_err(k + 1);
  // When d of line k + 1 is half that of line k within their errors, it can be the second order of
  // the same planes and says nothing about another edge, so the next line is taken. With d = 10
  // and 5.01 and errors of 0.01, the difference 0.02 is within 0.03.
  if (std::fabs(2.0f * sc.d_obs(k + 1) - sc.d_obs(k)) <= sc.d_err(k) + 2.0f * sc.d_err(k + 1))
    amaxdd.b_min = sc.d_obs(k + 2) - sc.d_err(k + 2);
  nbre_en.start_time = timer_hundredths();
  return true;
}

// An empty message in the result means success; a full solution table shows only in status. If
// closing a file fails, the solutions list stays empty.
run_result run_job(const job& j, const std::string& base) {
  run_result res;
  auto& sc = search_common;
  float v_est = 0;
  // Done before the output files are opened, so a rejected job leaves earlier results on disk
  // untouched.
  if (!prepare_run(j, res.message, v_est)) return res;
  if (!fortio::open(unit_listing, base + ".ind", fortio::file_status::replace) ||
      !fortio::open(unit_summary, base + ".ucp", fortio::file_status::replace)) {
    fortio::close(unit_listing);
    res.message = "cannot write " + base + ".ind or " + base + ".ucp";
    return res;
  }

  // Summary header (six lines), then the rows the core appends.
  fortio::write_record(unit_summary, " DIKHOT CONDENSED RESULTS: ");
  fortio::write_record(unit_summary, "   . input  file: " + base);
  fortio::write_record(unit_summary, "   . output file: " + base + ".ind");
  fortio::write_record(unit_summary, "   . INSTRM:-99");
  fortio::write_record(unit_summary, "    a(A)    b(A)    c(A)    alfa    beta    gama   symmetry   Volume(A3)  zero_shift "
                                     "      M(N)       F(N)       N     IMP");
  fortio::write_record(unit_summary, std::string(125, '-'));
  fortio::write_record(unit_listing, " " + j.title);
  const std::string repeats = repeated_lines_notice(j.tth);
  if (!repeats.empty()) {
    fortio::write_record(unit_listing, repeats);
    windows_module::mess(repeats);
  }

  schedule sch{j};
  sch.ceiling = j.vol_max;
  // 0.0025 is 1/400, the inverse of the shell width: 0 to 2500 gives 7.25, cut to 7 shells.
  sch.n_dom = static_cast<int>((sch.ceiling - j.vol_min) * 0.0025f + 1.0f);
  const float a_max = j.a_max;
  // Taking the minimum means the ceiling can only go down from one system to the next.
  auto lower_ceiling = [&] { sch.ceiling = std::min(sch.ceiling, sc.vol_max); };

  if (j.systems[0] && !sch.stopped()) {
    both_banner("SEARCH OF CUBIC SOLUTION(S)");
    const float start = sc.vol_max;
    // Cubic cells are searched in a single domain over the whole volume range, not in 400 A**3
    // shells.
    sc.vol_low = j.vol_min;
    sc.vol_high = sch.ceiling;
    volume_domain(sc.vol_low, sc.vol_high);
    sch.call([&] {
      // The last argument counts steps of 0.4 A from a_min to a_max: 5 to 25 gives 51.
      return cubique(amaxdd.a_min, a_max, static_cast<int>((a_max - amaxdd.a_min) / 0.4f + 1.0f));
    });
    // An unchanged sc.vol_max means that nothing was found; the other blocks make the same test
    // with a small tolerance.
    if (sc.vol_max == start) no_solution();
    end_of_search("END OF SEARCH FOR CUBIC SOLUTION(S)");
  }
  // Shared by the tetragonal, hexagonal and orthorhombic searches: steps of 0.4 A starting at 2.5,
  // so c_max = 25 gives 57.
  const int n_c = static_cast<int>((j.c_max - 2.5f) / 0.4f + 1.0f);
  if ((j.systems[1] || j.systems[2]) && !sch.stopped()) {
    lower_ceiling();
    both_banner("SEARCH OF TETRAGONAL AND/OR HEXAGONAL SOLUTION(S)");
    const float start = sc.vol_max;
    const int n_a2 = static_cast<int>((a_max - 2.5f) / 0.4f + 1.0f);
    sch.shells([&] {
      bool tet_found = false;
      if (j.systems[1]) {
        system_heading("TETRAGONAL");
        sch.call([&] { return tethex(2.5f, n_a2, n_c, -1); });
        tet_found = std::fabs(sc.vol_max - start) > 1.0e-12f;
        // With hexagonal also selected, a tetragonal find does not end the shell: both systems get
        // the same volume range before the block stops.
        if (tet_found && !j.systems[2]) return true;
        if (!tet_found) no_solution();
      }
      if (j.systems[2] && !sch.stopped()) {
        system_heading("HEXAGONAL");
        // Taken after the tetragonal search so that only a hexagonal find counts in the test
        // below.
        const float before = sc.vol_max;
        sch.call([&] { return tethex(2.5f, n_a2, n_c, 1); });
        if (std::fabs(sc.vol_max - before) > 1.0e-12f) return true;
        no_solution();
      }
      // Ends the shells for a tetragonal find even when the hexagonal search of this shell gave
      // nothing.
      return tet_found;
    });
    end_of_search("END OF SEARCH FOR TETRAGONAL AND/OR HEXAGONAL SOLUTION(S)");
  }
  if (j.systems[3] && !sch.stopped()) {
    lower_ceiling();
    both_banner("SEARCH OF ORTHORHOMBIC SOLUTION(S)");
    const float start = sc.vol_max;
    const int n_a = static_cast<int>((a_max - amaxdd.a_min) / 0.4f + 1.0f);
    const int n_b = static_cast<int>((j.b_max - amaxdd.b_min) / 0.4f + 1.0f);
    sch.shells([&] {
      sch.call([&] { return orthor(amaxdd.a_min, amaxdd.b_min, 2.5f, n_a, n_b, n_c); });
      if (std::fabs(sc.vol_max - start) > 1.0e-12f) return true;
      no_solution();
      return false;
    });
    end_of_search("END OF SEARCH FOR ORTHORHOMBIC SOLUTION(S)");
  }
  if (j.systems[4] && !sch.stopped()) {
    lower_ceiling();
    both_banner("SEARCH OF MONOCLINIC SOLUTION(S)");
    const float start = sc.vol_max;
    const float be_min = j.beta_min * sc.deg_to_rad, be_max = j.beta_max * sc.deg_to_rad;
    // s_max is the sine at the largest beta, not the largest sine: for 90 to 125 deg. s_min is 1
    // and s_max is 0.819.
    const float s_max = std::sin(be_max), s_min = std::sin(be_min);
    const float a_start = amaxdd.b_min * s_max, b_start = 2.5f;
    // Puts c_start a whole number of 0.4 steps below a_start, at or under 2.5 * s_max. With b_min
    // = 5 and beta up to 125 deg., a_start = 4.096, xs = 2.048 and ks = 6, so c_start = 1.696. The
    // small subtraction stops rounding noise from adding a step to an exact multiple.
    const float xs = a_start - 2.5f * s_max;
    const int ks = static_cast<int>(std::ceil(xs / 0.4f - 1.0e-6f));
    const float c_start = a_start - 0.4f * static_cast<float>(ks);
    // The a and c limits are multiplied by s_min, while b is used as it is. The listing lines
    // divide by s_min again to show edge lengths.
    const float a_u = a_max * s_min, b_u = j.b_max, c_u = j.c_max * s_min;
    const float lim = linear_search_limit();
    // The first stage stops at the limit suggested by the lines or at the job's limit, whichever
    // is smaller; c is also kept from exceeding a.
    float a_l = std::min(lim * s_min, a_u), b_l = std::min(lim, b_u), c_l = std::min(c_u, a_l);
    fortio::write_record(unit_listing, "");
    fortio::write_record(unit_listing, "   SEARCH OF MONOCLINIC SOLUTION(S) WITHIN THE LIMITS ON LINEAR PARAMETERS");
    fortio::write_record(unit_listing, "   " + std::string(71, '*'));
    fortio::write(unit_listing, "(3x,'(SLIGHT TOLERANCE ACCEPTED):','  AMAX=',f7.3,'   BMAX=',f7.3,'   CMAX=',f7.3)",
                  std::min(a_l / s_min, a_max), b_l, std::min(c_l / s_min, j.c_max));
    bool found = false;
    // Each stage rescans all volume shells with wider edge limits until a solution comes, the
    // table fills up or the job's limits are reached.
    for (int stage = 1; !found && !sch.stopped(); ++stage) {
      const int n_a = static_cast<int>((a_l - a_start) / 0.4f);
      const int n_b = static_cast<int>((b_l - b_start) / 0.4f);
      const int n_cm = static_cast<int>((c_l - c_start) / 0.4f);
      if (stage > 1) {
        fortio::write_record(unit_listing, "");
        fortio::write_record(unit_listing, "            ====> EXTENSION OF THE SEARCH OF MONOCLINIC SOLUTION(S)");
        fortio::write_record(unit_listing, "                    WITHIN THE LIMITS ON LINEAR PARAMETERS :");
        fortio::write(unit_listing, "(14x,'A MAX =',f8.3,6x,'B MAX =',f8.3,6x,'C MAX =',f8.3)",
                      std::min(a_l / s_min, a_max), b_l, std::min(c_l / s_min, j.c_max));
      }
      mono.full_range = stage == 1 ? 1 : 0;
      mono.a_top = std::min(a_l / std::sin(be_max), a_max);
      sch.shells([&] {
        sch.call([&] { return monoc1(a_start, n_a, n_b, c_start, n_cm, be_max, be_min, b_start); });
        // Assigns found and returns true, ending both the shells and the stages.
        if (std::fabs(sc.vol_max - start) > 1.0e-12f) return found = true;
        no_solution();
        return false;
      });
      if (found || sch.stopped()) break;
      // Records the limits just covered before they are widened for the next stage.
      mono.a_done = a_l, mono.b_done = b_l, mono.c_done = c_l;
      // The cap for c includes a_u because c_l never exceeds a_l; testing c_u alone might never
      // succeed.
      if (a_l >= a_u && b_l >= b_u && c_l >= std::min(a_u, c_u)) break;
      // With a cap of 25 and a first limit of 12, a_l goes through 12, 20 and 25.
      a_l = std::min(a_l + 8.0f, a_u);
      b_l = std::min(b_l + 8.0f, b_u);
      c_l = std::min({c_l + 8.0f, c_u, a_l});
    }
    end_of_search("END OF SEARCH FOR MONOCLINIC SOLUTIONS");
  }
  if (j.systems[5] && !sch.stopped()) {
    lower_ceiling();
    both_banner("SEARCH OF TRICLINIC SOLUTION(S)");
    const float start = sc.vol_max;
    bool found = false;
    // Scans [low, high] in domains of width w; true when a solution came.
    auto scan = [&](float low, float high, float w) {
      // 0 to 1000 in widths of 400 gives three domains: 0-400, 400-800 and 800-1000. The last one
      // ends exactly at high, whatever the rounding.
      const int n = std::max(1, static_cast<int>(std::ceil((high - low) / w - 1.0e-6f)));
      float v_high = low;
      for (int d = 1; d <= n && !found && !sch.stopped(); ++d) {
        const float v_low = v_high;
        v_high = d == n ? high : std::min(v_low + w, high);
        sc.vol_low = v_low;
        sc.vol_high = v_high;
        volume_domain(v_low, v_high);
        float vh = v_high;
        const search_status s = triclini1(v_low, vh);
        // Only a status other than done is stored, so a normal return does not erase an earlier
        // one.
        if (s != search_status::done) sch.status = s;
        // The next domain starts at the value vh holds after the call.
        v_high = vh;
        // Ends this scan only; the caller's further scans are still tried.
        if (s == search_status::too_few_lines) return false;
        if (std::fabs(sc.vol_max - start) > 1.0e-6f) found = true;
        else no_solution();
      }
      return found;
    };
    // The most likely volumes, within 30 % of the estimate, go first. For an estimate of 1000 and
    // limits 0 to 2500, that is 700-1300 in one domain, then 1300-2500 in steps of 400, and last
    // 0-700 in steps of 200.
    const float w_low = std::max(0.7f * v_est, j.vol_min), w_high = std::min(1.3f * v_est, sch.ceiling);
    if (j.vol_min > 1.3f * v_est || j.vol_max < 0.7f * v_est) {
      // The estimate's window lies wholly outside the job's volume range, so it gives no order of
      // preference.
      scan(j.vol_min, j.vol_max, 400.0f);
    } else if (!(w_low < w_high)) {
      // The clipped window is empty, for instance after an earlier find lowered the ceiling below
      // it; the range is scanned as one domain.
      scan(j.vol_min, sch.ceiling, sch.ceiling - j.vol_min);
    } else {
      scan(w_low, w_high, w_high - w_low);
      if (!found && !sch.stopped() && sch.ceiling - w_high >= 1.0e-6f)
        scan(w_high, sch.ceiling, std::min(sch.ceiling - w_high, 400.0f));
      if (!found && !sch.stopped() && w_low - j.vol_min >= 1.0e-6f)
        scan(j.vol_min, w_low, std::min(w_low - j.vol_min, 200.0f));
    }
    end_of_search("END OF SEARCH FOR TRICLINIC SOLUTIONS");
  }
  res.status = sch.status;
  // Both files are whole only when they close without a write failure (a
  // full disk shows at the latest when their buffers are flushed).
  const fortio::io_status listing_closed = fortio::close(unit_listing);
  // Both files are closed before either status is tested, so a failure of the first does not leave
  // the second open.
  const fortio::io_status summary_closed = fortio::close(unit_summary);
  if (!listing_closed || !summary_closed) {
    res.message = !listing_closed ? "cannot write " + base + ".ind (" + listing_closed.message + ")"
                                  : "cannot write " + base + ".ucp (" + summary_closed.message + ")";
    return res;
  }

  // The table of solutions, read back from the summary.
  fortio::open(unit_summary, base + ".ucp", fortio::file_status::old, fortio::file_position::asis,
               fortio::file_action::read);
  std::string rec;
  // Skips the six header lines written above; the count must follow any change to that header.
  for (int i = 0; i < 6 && fortio::read_record(unit_summary, rec); ++i) {
  }
  while (fortio::read_record(unit_summary, rec)) res.solutions.push_back(fortio::trim(rec));
  fortio::close(unit_summary);
  windows_module::mess("");
  windows_module::write_solutions_heading();
  for (const auto& s : res.solutions) windows_module::mess(s);
  // Both branches finish the table with an empty line; only a table with rows gets a closing rule.
  if (res.solutions.empty()) {
    windows_module::mess("                ! N O   S O L U T I O N !");
    windows_module::mess("");
  } else {
    windows_module::mess("");
    windows_module::mess("");
    windows_module::mess(std::string(125, '='));
    windows_module::mess("");
  }
  return res;
}

}  // namespace dikhot
