/*
 * Drives one indexing run by calling the core's searches system by system, from cubic to
 * triclinic, over slices of cell volume. run_schedule derives the starting limits and step counts
 * from the observed lines, fills a schedule object and runs one of its methods for each stage the
 * input asks for. The bounds of the current slice go into search_common before the core is called.
 * A solution shows up as a change of search_common.vol_max, and that value then lowers the ceiling
 * for the systems that follow. The status solutions_full ends the loops and keeps later systems
 * from starting.
 */
#include "dikhot_schedule.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "dikhot_settings.h"
#include "fortio.h"
#include "windows_module.h"

namespace dikhot {

namespace {

constexpr int unit_listing = 8;

void listing(std::string_view line) { fortio::write_record(unit_listing, line); }

float seconds_since_start() {
  return static_cast<float>(timer_hundredths() - nbre_en.start_time) * 0.01f;
}

void banner(const std::string& system_name, bool window_blank) {
  const std::string t = "SEARCH OF " + system_name + " SOLUTION(S)";
  listing("");
  listing(std::string(18, ' ') + t);
  listing(std::string(18, ' ') + std::string(t.size(), '*'));
  if (window_blank) windows_module::mess("");
  windows_module::write_search_solution(system_name);
}

void end_of_search(const std::string& text) {
  listing("");
  listing("  " + text);
  listing("  " + std::string(text.size(), '-'));
}

void time_line(const std::string& symmetry) {
  listing("");
  listing("  --- TIME FOR SEARCH DOWN TO " + symmetry + " SYMMETRY:" + fortio::edit("F10.3", seconds_since_start()) +
          " SEC");
  listing("");
}

void volume_domain(float low, float high) {
  listing("");
  listing("  VOLUME DOMAIN BEING SCANNED :");
  listing("  " + std::string(27, '='));
  fortio::write(unit_listing, "(13x,'LOWER BOUND = ',f10.2,' A**3',5x,'HIGHER BOUND = ',f10.2,' A**3')", low, high);
  windows_module::write_scanned_volume(low, high);
}

void system_heading(const std::string& name) {
  const std::string t = name + " SYSTEM";
  listing(std::string(8, ' ') + t);
  listing(std::string(8, ' ') + std::string(t.size(), '-'));
  windows_module::write_system(name);
}

void no_solution() { listing(std::string(36, ' ') + "NO SOLUTION"); }

// How a loop over volume domains ended.
enum class loop_end { found, ceiling, exhausted };

// Holds references to the input and the core, so both must outlive it. run_schedule fills the
// first three members by position, so their order matters; the ceiling, counts and density values
// are set afterwards, before a system method runs.
struct schedule {
  const zuz_input& in;
  core_searches& core;
  float v_est = 0;
  search_status status = search_status::done;
  float ceiling = 0;
  int n_dom = 1;
  bool density = false;
  float vf_min = 0, vf_max = 0;
  float tol = 1.0e-12f;  // the change of the solution volume limit that counts as a solution

  bool stopped() const { return status == search_status::solutions_full; }

  // One core call over the current domain, through the impurity loop.
  void call(const std::function<search_status()>& search) { search_impurity_loop(status, search); }

  // The domains of the current system from VOLmin up to the ceiling, each
  // announced; body returns true when the domain ends the system.
  loop_end domains(const std::function<bool()>& body) {
    return density ? z_domains(in.vol_min, ceiling, body, nullptr) : plain_domains(body);
  }

  // Each slice starts where the last one ended and is cut at the ceiling: from 0 to 1000 the
  // slices are 0-400, 400-800 and 800-1000. n_dom comes from the input's maximum volume, so once
  // the ceiling has been lowered the loop can leave early with loop_end::ceiling.
  loop_end plain_domains(const std::function<bool()>& body) {
    auto& sc = search_common;
    sc.vol_high = in.vol_min;
    for (int d = 1; d <= n_dom && !stopped(); ++d) {
      sc.vol_low = sc.vol_high;
      if (sc.vol_low >= ceiling) return loop_end::ceiling;
      sc.vol_high = std::min(sc.vol_low + 400.0f, ceiling);
      volume_domain(sc.vol_low, sc.vol_high);
      if (body()) return loop_end::found;
    }
    return loop_end::exhausted;
  }

  // Formula-unit domains Z*Vf_min .. Z*Vf_max within [v_min, v_top]. A domain
  // is scanned only when accept(Z, low, high) agrees (all when no test).
  loop_end z_domains(float v_min, float v_top, const std::function<bool()>& body,
                     const std::function<int(int, float, float)>& accept) {
    auto& sc = search_common;
    float upper = v_min;
    for (int z = 1; z <= 50 && !stopped(); ++z) {
      // The previous domain was already cut at v_top, so nothing is left above it.
      if (std::fabs(upper - v_top) <= 1.0e-8f) break;
      // Starting no lower than the previous upper bound keeps overlapping domains from being
      // scanned twice. With Vf from 100 to 150, Z=3 covers 300-450 and Z=4 covers 450-600 instead
      // of 400-600.
      float lower = std::max(static_cast<float>(z) * vf_min, upper);
      upper = static_cast<float>(z) * vf_max;
      if (upper < lower || upper < v_min) continue;
      upper = std::min(upper, v_top);
      if (lower >= v_top) break;
      lower = std::max(lower, v_min);
      if (accept) {
        // A negative answer ends the loop and zero skips this Z only. upper has already moved on
        // by then, so a skipped domain leaves the bounds of later ones unchanged, and a given Z
        // means the same domain in a second call with the same limits.
        const int a = accept(z, lower, upper);
        if (a < 0) break;
        if (a == 0) continue;
      }
      sc.z_units = z;
      sc.vol_low = lower;
      sc.vol_high = upper;
      volume_domain(lower, upper);
      if (body()) return loop_end::found;
    }
    return loop_end::exhausted;
  }

  // start is the limit saved when the system began, not when the domain began, so a solution from
  // an earlier domain or from the sister system still counts.
  bool found_since(float start) const { return std::fabs(search_common.vol_max - start) > tol; }

  void cubic() {
    auto& sc = search_common;
    banner("CUBIC", false);
    const float start = sc.vol_max;
    auto search = [&] {
      call([&] { return core.call_cubique(amaxdd.a_min, amaxdd.a_max, n_a); });
      return found_since(start);
    };
    bool found = false;
    if (density) {
      found = domains([&] {
        if (search()) return true;
        no_solution();
        return false;
      }) == loop_end::found;
    } else {
      // Without a density the cubic search takes the whole range in one call instead of 400 A^3
      // slices.
      sc.vol_low = in.vol_min;
      sc.vol_high = ceiling;
      volume_domain(sc.vol_low, sc.vol_high);
      found = search();
      if (!found) no_solution();
    }
    end_of_search("END OF SEARCH FOR CUBIC SOLUTION(S)");
  }

  void tetragonal_hexagonal() {
    auto& sc = search_common;
    banner("TETRAGONAL AND/OR HEXAGONAL", true);
    const float start = sc.vol_max;
    const bool tet = in.systems[1] != 0, hex = in.systems[2] != 0;
    domains([&] {
      bool tet_found = false;
      if (tet) {
        system_heading("TETRAGONAL");
        call([&] { return core.call_tethex(2.5f, n_a2, n_c, -1); });
        tet_found = found_since(start);
        // A tetragonal solution ends the system at once only if hexagonal is not wanted; otherwise
        // the hexagonal search still runs over the same domain first.
        if (tet_found && !hex) return true;
        if (!tet_found) no_solution();
      }
      if (hex && !stopped()) {
        system_heading("HEXAGONAL");
        call([&] { return core.call_tethex(2.5f, n_a2, n_c, 1); });
        if (found_since(start)) return true;
        no_solution();
        if (tet_found) return true;
      }
      // Returning true on a stop makes the domain loop end as if a solution had been found.
      return stopped();
    });
    end_of_search("END OF SEARCH FOR TETRAGONAL AND/OR HEXAGONAL SOLUTION(S)");
    // The time is listed only when the next system is also requested.
    if (in.systems[3]) time_line("TETRAGONAL AND/OR HEXAGONAL");
  }

  void orthorhombic() {
    banner("ORTHORHOMBIC", true);
    const float start = search_common.vol_max;
    domains([&] {
      call([&] { return core.call_orthor(amaxdd.a_min, amaxdd.b_min, 2.5f, n_a, n_b, n_c); });
      if (found_since(start)) return true;
      no_solution();
      return stopped();
    });
    end_of_search("END OF SEARCH FOR ORTHORHOMBIC SOLUTION(S)");
    if (in.systems[4]) {
      windows_module::write_time(seconds_since_start(), "ORTHORHOMBIC");
      time_line("ORTHORHOMBIC");
    }
  }

  void first_stage_header(float a, float b, float c) {
    listing("");
    listing("   SEARCH OF MONOCLINIC SOLUTION(S) WITHIN THE LIMITS ON LINEAR PARAMETERS");
    listing("   " + std::string(71, '*'));
    fortio::write(unit_listing, "(3x,'(SLIGHT TOLERANCE ACCEPTED):','  AMAX=',f7.3,'   BMAX=',f7.3,'   CMAX=',f7.3)",
                  a, b, c);
    windows_module::write_texte_format_808(a, b, c);
  }

  void monoclinic() {
    auto& sc = search_common;
    banner("MONOCLINIC", true);
    const float start = sc.vol_max;
    // The beta limits are degrees in the input whatever their value.
    const float be_min = in.be_min * sc.deg_to_rad, be_max = in.be_max * sc.deg_to_rad;
    // The a and c limits below are lengths multiplied by a sine of beta, while b stays a plain
    // length. shown_a and shown_c divide by s_min again and cap the result at the input's maximum
    // before it is printed.
    const float s_max = std::sin(be_max), s_min = std::sin(be_min);
    const float a_start = amaxdd.b_min * s_max, b_start = 2.5f;
    const float x = a_start - 2.5f * s_max;
    // k becomes the smallest whole number of 0.4 steps that reaches x; the two loops after it
    // correct a quotient that rounding pushed over a whole number. With b_min 10.1 and s_max 0.8,
    // a_start is 8.08, x is 6.08, k is 16 and c_start is 1.68, just below 2.5 * s_max = 2.0 and on
    // the same grid as a_start.
    int k = static_cast<int>(std::ceil(x / 0.4f));
    while (0.4f * static_cast<float>(k - 1) >= x) --k;
    while (0.4f * static_cast<float>(k) < x) ++k;
    const float c_start = a_start - 0.4f * static_cast<float>(k);
    const float a_u = in.a_max * s_min, b_u = in.b_max, c_u = in.c_max * s_min;
    const float l = linear_search_limit();
    // c is held at or below a here and again when the limits grow, which is why a must be updated
    // before c.
    float a = std::min(l * s_min, a_u), b = std::min(l, b_u), c = std::min(c_u, a);
    auto shown_a = [&] { return std::min(a / s_min, in.a_max); };
    auto shown_c = [&] { return std::min(c / s_min, in.c_max); };
    first_stage_header(shown_a(), b, shown_c());
    for (int stage = 1; !stopped(); ++stage) {
      const int na = static_cast<int>((a - a_start) / 0.4f);
      const int nb = static_cast<int>((b - b_start) / 0.4f);
      const int nc = static_cast<int>((c - c_start) / 0.4f);
      if (stage > 1) {
        if (density) {
          first_stage_header(shown_a(), b, shown_c());
        } else {
          listing("");
          listing("            ====> EXTENSION OF THE SEARCH OF MONOCLINIC SOLUTION(S)");
          listing("                    WITHIN THE LIMITS ON LINEAR PARAMETERS :");
          fortio::write(unit_listing, "(14x,'A MAX =',f8.3,6x,'B MAX =',f8.3,6x,'C MAX =',f8.3)", shown_a(), b,
                        shown_c());
          windows_module::write_texte_format_809(shown_a(), b, shown_c());
        }
      }
      mono.full_range = stage == 1 ? 1 : 0;
      mono.a_top = std::min(a / s_max, in.a_max);
      const loop_end e = domains([&] {
        call([&] { return core.call_monoc1(a_start, na, nb, c_start, nc, be_max, be_min, b_start); });
        if (found_since(start)) return true;
        no_solution();
        return stopped();
      });
      // Only a pass that ran out of domains without a solution leads to a wider stage.
      if (e != loop_end::exhausted || stopped()) break;
      // Records the box just covered, so it must come before the limits are raised.
      mono.a_done = a, mono.b_done = b, mono.c_done = c;
      // c is compared with the smaller of a_u and c_u because it can never pass a. If a starts at
      // 12 with a_u at 25, its stages are 12, 20 and 25.
      if (a >= a_u && b >= b_u && c >= std::min(a_u, c_u)) break;
      a = std::min(a + 8.0f, a_u);
      b = std::min(b + 8.0f, b_u);
      c = std::min({c + 8.0f, c_u, a});
    }
    end_of_search("END OF SEARCH FOR MONOCLINIC SOLUTIONS");
    if (in.systems[5]) {
      time_line("MONOCLINIC");
      windows_module::write_time(seconds_since_start(), "MONOCLINIC");
    }
  }

  // One triclinic domain; true when it found a solution.
  bool triclinic_domain(float start) {
    // This call does not go through the impurity loop. The core receives the upper bound by
    // reference and may change it, so the value is stored back for triclinic_pass to continue
    // from. True also covers a full solution list and too few lines, both of which end the search.
    auto& sc = search_common;
    float vh = sc.vol_high;
    const search_status s = core.call_triclini1(sc.vol_low, vh);
    sc.vol_high = vh;
    if (s != search_status::done) status = s;
    if (std::fabs(sc.vol_max - start) > 1.0e-6f) return true;
    no_solution();
    return stopped() || s == search_status::too_few_lines;
  }

  // Scans [low, high] in domains of width w; true when a domain ended the search.
  bool triclinic_pass(float low, float high, float w, float start) {
    auto& sc = search_common;
    // The small subtraction keeps an exact multiple from gaining an extra domain: a range of 800
    // with w = 400 gives 2, a range of 1000 gives 3. At least one domain is always planned.
    const int n = std::max(1, static_cast<int>(std::ceil((high - low) / w - 1.0e-6f)));
    float v_high = low;
    for (int d = 1; d <= n && !stopped(); ++d) {
      sc.vol_low = v_high;
      sc.vol_high = d == n ? high : std::min(sc.vol_low + w, high);
      volume_domain(sc.vol_low, sc.vol_high);
      if (triclinic_domain(start)) return true;
      v_high = sc.vol_high;
    }
    return stopped();
  }

  void triclinic() {
    auto& sc = search_common;
    banner("TRICLINIC", false);
    const float start = sc.vol_max;
    // The window of 30 percent around the estimate is searched first. For an estimate of 1000, a
    // minimum of 0 and a ceiling of 2000 that is 700-1300 in one domain, then 1300-1700 and
    // 1700-2000, then upwards from 0 to 700 in steps of 200.
    const float w_low = std::max(0.7f * v_est, in.vol_min), w_high = std::min(1.3f * v_est, ceiling);
    if (density) {
      std::vector<int> scanned;
      auto body = [&] {
        windows_module::write_system("TRICLINIC");
        return triclinic_domain(start);
      };
      tol = 1.0e-6f;
      // The first pass takes the formula-unit domains that touch the window and notes their Z. A
      // domain that only partly overlaps is still scanned in full.
      const loop_end e = z_domains(in.vol_min, ceiling, body, [&](int z, float lo, float hi) {
        if (hi < w_low) return 0;
        if (lo > w_high) return -1;
        scanned.push_back(z);
        return 1;
      });
      const bool whole = w_low <= in.vol_min && w_high >= ceiling;
      // The second pass takes the Z values left out before, and is pointless when the window
      // already spans the whole range.
      if (e != loop_end::found && !stopped() && !whole)
        z_domains(in.vol_min, ceiling, body, [&](int z, float, float) {
          return std::find(scanned.begin(), scanned.end(), z) == scanned.end() ? 1 : 0;
        });
    } else if (in.vol_min > 1.3f * v_est || in.vol_max < 0.7f * v_est) {
      triclinic_pass(in.vol_min, in.vol_max, 400.0f, start);
    } else if (!(w_low < w_high)) {
      // The window is empty, for example when solutions lowered the ceiling to 600 while 0.7 *
      // v_est is 700. The whole range is then one domain, with a width of at least 1 to keep the
      // division valid.
      triclinic_pass(in.vol_min, ceiling, std::max(ceiling - in.vol_min, 1.0f), start);
    } else if (!triclinic_pass(w_low, w_high, w_high - w_low, start)) {
      const bool done = ceiling - w_high >= 1.0e-6f &&
                        triclinic_pass(w_high, ceiling, std::min(ceiling - w_high, 400.0f), start);
      if (!done && w_low - in.vol_min >= 1.0e-6f)
        triclinic_pass(in.vol_min, w_low, std::min(w_low - in.vol_min, 200.0f), start);
    }
    end_of_search("END OF SEARCH FOR TRICLINIC SOLUTIONS");
  }

  int n_a = 0, n_a2 = 0, n_b = 0, n_c = 0;
};

}  // namespace

search_status run_schedule(const zuz_input& in, float v_est, core_searches& core) {
  auto& sc = search_common;
  const int imp = std::abs(in.impurities);
  const int n = jcount.n_fom;
  // Line imp + 1 is used below as the first reliable line, so it has to exist.
  if (n - imp < 1) {
    listing(" The number of tolerated lines is equal or greater than");
    listing(" the number of input lines !!");
    windows_module::stop_box(1);
  }
  schedule s{in, core, v_est};
  // The sign of the impurity count is a switch of its own: a negative count turns optimisation on,
  // and its absolute value is the number of tolerated lines.
  i_optimiz.optimize = in.impurities < 0 ? 1 : 0;
  i_optimiz.unindexed_top = imp + 1;
  const int k = imp + 1;
  const int last = sc.n_lines;
  auto d_low = [&](int i) {
    i = std::min(i, last);
    return sc.d_obs(i) - sc.d_err(i);
  };
  amaxdd.a_max = in.a_max;
  amaxdd.a_min = d_low(k);
  amaxdd.b_min = d_low(k + 1);
  // If the next line is the half-spacing of line k, it says nothing about a second axis and the
  // line after it is used. For d = 10.00 and 5.01 with errors of 0.02, the difference 0.02 is
  // within 0.06; the second error counts twice because its d is doubled.
  if (k + 2 <= last && std::fabs(2.0f * sc.d_obs(k + 1) - sc.d_obs(k)) <= sc.d_err(k) + 2.0f * sc.d_err(k + 1))
    amaxdd.b_min = d_low(k + 2);
  sc.step(1) = 0.4f;
  for (int l = 2; l <= 7; ++l) sc.step(l) = sc.step(l - 1) * 0.5f;
  s.n_a = static_cast<int>((in.a_max - amaxdd.a_min) / 0.4f + 1.0f);
  s.n_a2 = static_cast<int>((in.a_max - 2.5f) / 0.4f + 1.0f);
  s.n_b = static_cast<int>((in.b_max - amaxdd.b_min) / 0.4f + 1.0f);
  s.n_c = static_cast<int>((in.c_max - 2.5f) / 0.4f + 1.0f);
  sc.vol_max = in.vol_max;
  s.ceiling = in.vol_max;
  s.n_dom = static_cast<int>((s.ceiling - in.vol_min) * 0.0025f + 1.0f);
  s.density = sc.density_mode == 2;
  if (s.density) {
    s.tol = 1.0e-6f;
    // The higher density gives the smaller volume, hence the crossed signs. A weight of 200 and a
    // density of 2.0 with error 0.1 give about 158.1 to 174.8 per formula unit, so Z=3 spans about
    // 474 to 524.
    s.vf_min = 1.6604317f * in.mol_weight / (in.density + in.density_err);
    s.vf_max = 1.6604317f * in.mol_weight / (in.density - in.density_err);
  }
  // Called before each system after cubic, so that a later one does not search above the volume
  // limit left by earlier solutions.
  auto lower_ceiling = [&] { s.ceiling = std::min(s.ceiling, sc.vol_max); };
  if (in.systems[0] && !s.stopped()) s.cubic();
  if ((in.systems[1] || in.systems[2]) && !s.stopped()) lower_ceiling(), s.tetragonal_hexagonal();
  if (in.systems[3] && !s.stopped()) lower_ceiling(), s.orthorhombic();
  if (in.systems[4] && !s.stopped()) lower_ceiling(), s.monoclinic();
  if (in.systems[5] && !s.stopped()) lower_ceiling(), s.triclinic();
  return s.status;
}

}  // namespace dikhot
