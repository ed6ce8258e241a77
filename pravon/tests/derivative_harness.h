// derivative_harness: checks the derivatives that a calculation of the
// refinement program adds into DERIV against central differences of the
// calculated quantity, one refined parameter at a time.
//
// A least-squares cycle moves every slot that follows parameter n by the
// slot's multiplier times the shift of n (pravon_codes), so the derivative
// with respect to n is the sum over its slots of multiplier x d/d(slot). The
// harness measures exactly that: it moves all slots of n (of every family:
// atoms, phase-pattern, global and propagation-vector slots) by +/- their
// multiplier times the step and differences the quantity. Give parameters
// multipliers other than +-1 (and constrained slot pairs) to catch a routine
// that takes only the sign of the multiplier.
//
//   // the quantity: any calculation that adds its derivatives into DERIV,
//   // evaluated from the current state (reset per-cycle caches inside it)
//   auto f2 = [&] {
//     float v = 0;
//     structure_factors_mod::stfac(p, r, ph, nops, nat, off, cen, h, s2, v);
//     return static_cast<double>(v);
//   };
//   const derivative_harness::comparison c = derivative_harness::compare(f2, n, 1e-4);
//   EXPECT_TRUE(derivative_harness::agrees(c, 1e-3, 1e-3));
//
// The quantity may sum several calls (several reflections): DERIV collects
// the sum of their derivatives. compare clears DERIV(1..MaxPARAM) before the
// analytic evaluation and restores every slot value it moved.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

#include "pravon_codes.h"
#include "pravon_params.h"

namespace derivative_harness {

struct comparison {
  int parameter = 0;
  double value = 0;     // the quantity at the current state
  double analytic = 0;  // DERIV(parameter) after one evaluation
  double numeric = 0;   // central difference
  int slots = 0;        // slots that follow the parameter
};

// The slots of every family that follow parameter n.
inline std::vector<pravon_params::coded_value*> slots_of(int n) {
  std::vector<pravon_params::coded_value*> v;
  pravon_codes::for_each_slot([&](const pravon_codes::slot_id&, pravon_params::coded_value& s) {
    if (s.number == n) v.push_back(&s);
  });
  return v;
}

// Analytic and numeric derivative of the quantity with respect to parameter n.
inline comparison compare(const std::function<double()>& quantity, int n, double step) {
  namespace pp = pravon_params;
  comparison c;
  c.parameter = n;
  const std::vector<pp::coded_value*> slots = slots_of(n);
  c.slots = static_cast<int>(slots.size());
  for (int k = 1; k <= pp::refinement_state.MaxPARAM; ++k) pp::DERIV(k) = 0.0f;
  c.value = quantity();
  c.analytic = pp::DERIV(n);
  std::vector<float> saved;
  for (const pp::coded_value* s : slots) saved.push_back(s->value);
  auto moved = [&](double sign) {
    for (std::size_t i = 0; i < slots.size(); ++i)
      slots[i]->value = static_cast<float>(saved[i] + sign * slots[i]->multiplier * step);
    const double q = quantity();
    for (std::size_t i = 0; i < slots.size(); ++i) slots[i]->value = saved[i];
    return q;
  };
  const double up = moved(1.0), down = moved(-1.0);
  c.numeric = (up - down) / (2.0 * step);
  return c;
}

// |analytic - numeric| <= rel_tol max(|analytic|, |numeric|) + abs_tol.
inline ::testing::AssertionResult agrees(const comparison& c, double rel_tol, double abs_tol) {
  const double diff = std::fabs(c.analytic - c.numeric);
  const double bound = rel_tol * std::max(std::fabs(c.analytic), std::fabs(c.numeric)) + abs_tol;
  std::ostringstream s;
  s << "parameter " << c.parameter << " (" << c.slots << " slots): analytic " << c.analytic << ", numeric "
    << c.numeric << ", quantity " << c.value;
  if (c.slots == 0) return ::testing::AssertionFailure() << s.str() << ": no slot follows it";
  if (diff <= bound) return ::testing::AssertionSuccess() << s.str();
  return ::testing::AssertionFailure() << s.str() << ", difference " << diff << " > " << bound;
}

}  // namespace derivative_harness
