// optimization_lsq - damped least squares (Levenberg-Marquardt, the CURFIT variant) of a
// model of at most 500 parameters against observations (x, y, weight).  The normal matrix
// is scaled to unit diagonal and lambda added to that diagonal; lambda rises tenfold after
// each rejected trial and falls tenfold at the end of each cycle.  A box rule can put back
// a parameter that moved by more than a set percentage in one cycle.  The fit writes its
// listing (head, a table per cycle, agreement factors, strong correlations, the refined
// parameters) to an open text unit of fortio, and one-line cycle summaries to the caller's
// lines when given.  Everything is 32-bit real; chi-square sums are long double.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>

namespace optimization_lsq {

inline constexpr int max_parameters = 500;
inline constexpr int name_length = 15;

// Every parameter of a fit, free and fixed.  code 0 keeps a parameter fixed; any other
// value refines it.  Free parameter j is the j-th one with code != 0, in vector order.
struct lsq_parameter_vector_type {
  int np = 0;                                  // parameters in use
  std::array<float, max_parameters> pv{};      // values: start in, refined out
  std::array<float, max_parameters> spv{};     // standard deviations (0 when fixed)
  std::array<int, max_parameters> code{};      // refinement codes
  std::array<std::string, max_parameters> nampar{};  // names of 15 characters
};

// The conditions of one fit.
struct lsq_control_type {
  bool constr = false;   // apply the box rule after each cycle
  bool reached = false;  // out: the fit ended by convergence
  int corrmax = 0;       // correlations listed above this, in percent
  int icyc = 0;          // largest number of cycles
  int npvar = 0;         // out: number of free parameters
  int iw = 0;            // 1: weights become 1/yc at every evaluation with derivatives
  float percent = 0;     // box rule: largest relative change per cycle, in percent
};

// The model procedure: (i from 1, x(i), the value out, the free parameters in vector
// order, the derivatives out).  der is empty when only values are wanted.  Every sweep
// runs i = 1, 2, ... nobs in order, so a model may rebuild its caches at i = 1.  Fixed
// parameters come from the model's own vector.
using lsq_model = std::function<void(int i, float xi, float& yci, std::span<const float> a,
                                     std::span<float> der)>;

// Error pair: set on a singular matrix or a fit refused for its sizes; cleared at the start
// of every fit.
extern bool err_lsq;
extern std::string err_lsq_mess;

// A whole fit.  w is rewritten when c.iw is 1; yc receives the model values last computed.
// listing is the fortio unit of the listing.  chi2 is the reduced chi-square at return.
// lines, when not empty (at least icyc + 1 of them), are blanked and receive the cycle
// summaries.  A fit with more than 500 parameters, no free one or no more observations
// than free parameters is refused: err_lsq set, the message written to the listing.
void marquardt_fit(const lsq_model& model, std::span<const float> x, std::span<const float> y,
                   std::span<float> w, std::span<float> yc, int nobs, lsq_control_type& c,
                   lsq_parameter_vector_type& vs, int listing, float& chi2,
                   std::span<std::string> lines = {});

// One cycle on the free values a (updated with their deviations sa, lambda, yc, chi2 and w).
// ifail: 0 success, 1 no trial lowered chi-square within the limits, 2 singular matrix.
void curfit(const lsq_model& model, std::span<const float> x, std::span<const float> y,
            std::span<float> w, int nobs, lsq_control_type& c, std::span<float> a,
            std::span<float> sa, float& lambda, std::span<float> yc, float& chi2, int& ifail);

// Sum of w (y - yc)^2 over the nobs observations, divided by nfree.
float fchisq(int nfree, int nobs, std::span<const float> y, std::span<const float> w,
             std::span<const float> yc);

// Box rule on the free values a of this cycle against vs.pv; true when one was restored.
bool box_constraints(std::span<float> a, std::span<float> sa, const lsq_control_type& c,
                     const lsq_parameter_vector_type& vs);

// The table of one cycle, and the final report (agreement factors, correlations, the
// refined parameters and chi-square), on the listing unit.
void output_cyc(int cycle, int listing, float chi2, const lsq_parameter_vector_type& vs);
void output_final(float chi2, float lambda, int nobs, std::span<const float> x,
                  std::span<const float> y, std::span<const float> yc, std::span<const float> w,
                  int listing, const lsq_control_type& c, const lsq_parameter_vector_type& vs);

}  // namespace optimization_lsq
