/*
 * Holds the single instance of each shared block, with the routines that reset them for a run and
 * repeat a search over them. set_run_constants first clears what an earlier run left, then writes
 * the constants. search_impurity_loop passes its current limit to the caller's search through
 * search_common, not as an argument.
 */
#include "dikhot_blocks.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "dikhot_core.h"
#include "dikhot_internal.h"

namespace dikhot {

search_common_block search_common;
jcount_block jcount;
baf_block baf;
rec_block rec;
solut_block solut;
err_block err;
ddeeff_block ddeeff;
amaxdd_block amaxdd;
vpi_block vpi;
i_optimiz_block i_optimiz;
nbre_en_block nbre_en;
nkl_block nkl;
mono_block mono;
vmax_block vmax;
iidd_block iidd;

hkl_lists::hkl_lists() {
  // The documented list size: 200 candidates per line and level.
  for (auto& level : v_)
    for (auto& line : level) line.reserve(200);
}

void solut_block::clear() {
  for (auto* v : {&sol_a, &sol_b, &sol_c, &sol_alpha, &sol_beta, &sol_gamma}) v->clear();
  sol_system.clear();
  n_kept = 0;
}

void solut_block::add(const std::array<float, 6>& cell, int system) {
  // n_kept is the count in use (the driver may set it to 0); the lists grow.
  const auto n = static_cast<std::size_t>(n_kept) + 1;
  // Lists only grow here: after n_kept is lowered, old entries stay and are overwritten in turn.
  for (auto* v : {&sol_a, &sol_b, &sol_c, &sol_alpha, &sol_beta, &sol_gamma})
    if (v->size() < n) v->resize(n);
  if (sol_system.size() < n) sol_system.resize(n);
  sol_a[n - 1] = cell[0];
  sol_b[n - 1] = cell[1];
  sol_c[n - 1] = cell[2];
  sol_alpha[n - 1] = cell[3];
  sol_beta[n - 1] = cell[4];
  sol_gamma[n - 1] = cell[5];
  sol_system[n - 1] = system;
  ++n_kept;
}

void reset_run_state() {
  solut.clear();
  detail::reset_refinement_state();
  detail::reset_triclinic_state();
}

void set_run_constants(float wavelength, int unit_in, int unit_out) {
  auto& sc = search_common;
  reset_run_state();
  // Must precede the two degree factors, which divide by or scale with it.
  vpi.pi = 4.0f * std::atan(1.0f);
  sc.rad_to_deg = 180.0f / vpi.pi;
  sc.deg_to_rad = vpi.pi / 180.0f;
  sc.q_scale = 1.0e8f;
  sc.step(1) = 0.4f;
  // Halving from 0.4 gives 0.2 at level 2 and 0.00625 at level 7.
  for (int l = 2; l <= 7; ++l) sc.step(l) = sc.step(l - 1) * 0.5f;
  sc.half_lambda = wavelength / 2.0f;
  sc.unit_in = unit_in;
  sc.unit_out = unit_out;
}

void search_impurity_loop(search_status& status, const std::function<search_status()>& search) {
  auto& sc = search_common;
  const int top = i_optimiz.optimize == 1 ? i_optimiz.unindexed_top : 1;
  // With unindexed_top 3 the limits are 1, 2, 3, accepting 0, 1, then 2 unindexed lines. A status
  // already at solutions_full runs no search.
  for (int lim = 1; lim <= top && status != search_status::solutions_full; ++lim) {
    if (i_optimiz.optimize == 1) sc.unindexed_limit = lim;
    const search_status s = search();
    // A plain done never overwrites an earlier pass's result.
    if (s != search_status::done) status = s;
    if (s == search_status::too_few_lines) break;
    sc.vol_high = std::min(sc.vol_high, sc.vol_max);
  }
}

int timer_hundredths() {
  using namespace std::chrono;
  // Set on the first call, which therefore reads about 0.
  static const steady_clock::time_point origin = steady_clock::now();
  return static_cast<int>(duration_cast<milliseconds>(steady_clock::now() - origin).count() / 10);
}

}  // namespace dikhot
