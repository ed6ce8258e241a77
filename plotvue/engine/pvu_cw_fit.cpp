/*
 * Prepares one constant-wavelength fit run and hands it to the optimizer. The functions do not
 * call one another: a caller picks the points inside the fitted range, asks whether they can
 * support the fit, writes the listing head and the starting values, and then starts the
 * least-squares routine. Range, counts and parameters are mostly read from the shared state of
 * cw_peak_fit, so that state has to be filled before the text writers or the optimizer call are
 * used.
 */
#include "pvu_cw_fit.h"

#include <cmath>

#include "fortio.h"
#include "pvu_cw_model.h"
#include "pvu_lsq.h"

namespace pvu_cw_fit {

namespace f = cw_peak_fit;

namespace {

std::size_t u(int i) { return static_cast<std::size_t>(i); }
std::string F(std::string_view d, float v) { return fortio::edit(d, v); }
std::string I(std::string_view d, int v) { return fortio::edit(d, v); }

}  // namespace

std::string job_code(std::string_view fit_file_name) {
  const auto dot = fit_file_name.rfind('.');
  if (dot == std::string_view::npos) return "pvu";
  // The whole stem: a path cut at a fixed length would name files in another folder.
  return std::string(fit_file_name.substr(0, dot));
}

fit_points collect_points(std::span<const float> x, std::span<const float> y, std::span<const float> sigma,
                          float ain, float afin) {
  fit_points p;
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    if (x[i] < ain || x[i] > afin) continue;
    // A sigma list shorter than the pattern is allowed: points past its end take 0 here and so get
    // weight 1 below. A sigma of 0.5 gives 1 / 0.25 = 4.
    const float s = i < sigma.size() ? sigma[i] : 0.0f;
    p.x.push_back(x[i]);
    p.y.push_back(y[i]);
    p.w.push_back(s <= 1.0e-5f ? 1.0f : 1.0f / (s * s));
  }
  // One slot per kept point, since the optimizer gets yc next to x, y and w with one common size.
  p.yc.assign(p.x.size(), 0.0f);
  return p;
}

std::string refusal(int n_ba, int npeak, int points, int free_parameters) {
  // With 91 background points and 100 peaks the sum is 9 + 91 + 400 = 500 and passes; one more
  // background point is refused.
  if (9 + n_ba + 4 * npeak > optimization_lsq::max_parameters)
    return " => Too many parameters: 9 + " + std::to_string(n_ba) + " background points + 4 x " +
           std::to_string(npeak) + " peaks exceed 500";
  // The model interpolates between neighbouring background points and divides by their distance,
  // so a single point gives it no segment to work on.
  if (n_ba < 2) return " => At least two background points are needed";
  if (points == 0) return " => No data point in the fitted region";
  // Equality is refused as well: 20 points for 20 free parameters would leave no degree of
  // freedom.
  if (points <= free_parameters)
    return " => Only " + std::to_string(points) + " data points for " + std::to_string(free_parameters) +
           " refined parameters";
  return {};
}

void write_head(const std::function<void(const std::string&)>& line, bool for_log, std::string_view title,
                int npeak) {
  const std::string dashes = "            ------------------------------------ ";
  line(" ");
  line(" ");
  line(dashes);
  line("                  --- PROGRAM: PEAKMOD ---");
  line(for_log ? "                 (version 4.0 December 2003) " : "                 (version 3.0 October 1998) ");
  line(dashes);
  if (!for_log) line("");
  line(" => TITLE: " + std::string(title));
  if (!for_log) line("");
  line(" => 2Theta range, peaks and cycles read ");
  line(" => 2Theta(init)    : " + F("F12.6", f::ain));
  line(" => 2Theta(fin )    : " + F("F12.6", f::afin));
  line(" => Number of peaks : " + I("I5", npeak));
  line(" => Number of background points : " + I("I5", f::n_ba));
  line(" => Number of cycles: " + I("I5", f::c.icyc));
}

void write_start_parameters(const std::function<void(const std::string&)>& line, bool for_log, float alpha1,
                            float alpha2, int npeak) {
  const auto& vs = f::vs;
  // Takes the 1-based parameter number and prints the value with its code; a code of 0 marks a
  // fixed parameter.
  auto value = [&](const std::string& text, int i) {
    line(text + F("F14.6", vs.pv[u(i - 1)]) + I("I3", vs.code[u(i - 1)]));
  };
  line((for_log ? " => Wave (A)                :" : " => Wave (A)               :") + F("F14.6", alpha1) +
       F("F14.6", alpha2));
  if (!for_log) line("");
  line(for_log ? " => Global parameters                   Flag" : " => Global parameters                 Flag");
  value(for_log ? " => Kalph2/Kalph1 ratio     : " : " => Kalph2/Kalph1 ratio    :", 1);
  value(for_log ? " => Asymmetry parameter(S_L): " : " => Asymmetry parameter S_L:", 2);
  value(for_log ? " => Asymmetry parameter(D_L): " : " => Asymmetry parameter D_L:", 3);
  if (!for_log) line("");
  line("      Profile Parameters for Pseudo-Voigt");
  line("        pV(x) = ETA* L(x) + (1-ETA)* G(x)");
  line("    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT");
  line("    ETA  = Eta0 + X * 2T ");
  if (!for_log) line("");
  const char* names[] = {"U   ", "V   ", "W   ", "Z   ", "Eta0", "X   "};
  for (int k = 0; k < 6; ++k) {
    const std::string n = names[k];
    const std::string label = n == "Eta0" ? " => Parameter Eta0" : " => Parameter  " + n.substr(0, 1);
    // k = 0 is U, parameter 4, and k = 5 is X, parameter 9, so the names must stay in the order of
    // the parameter vector.
    value(label + (for_log ? (n == "Eta0" ? "      :" : "        :") : (n == "Eta0" ? "         :" : "           :")),
          4 + k);
  }
  if (!for_log) line("");
  line(" => Background parameters");
  line("      Scatt. Variable     Background  Flag");
  for (int i = 1; i <= f::n_ba; ++i)
    line(F("F18.4", f::bac_pos[u(i - 1)]) + F("F18.4", vs.pv[u(9 + i - 1)]) + I("I4", vs.code[u(9 + i - 1)]));
  if (!for_log) line("");
  line("      Position      Intensity      D-Gamma         D-Eta          Flags");
  if (!for_log) line("");
  for (int k = 1; k <= npeak; ++k) {
    const int m = 9 + f::n_ba + 4 * (k - 1);  // 0-based position of peak k
    std::string t = F("F14.6", vs.pv[u(m)]) + F("F14.2", vs.pv[u(m + 1)]) + F("F14.6", vs.pv[u(m + 2)]) +
                    F("F14.6", vs.pv[u(m + 3)]) + "     ";
    for (int j = 0; j < 4; ++j) t += I("I3", vs.code[u(m + j)]);
    line(t);
  }
  f::set_nampar(f::n_ba, npeak);
  if (!for_log) line("");
  // npvar is printed as the state holds it. Nothing here counts the nonzero codes, so it has to be
  // set before this call.
  line(" => Total number of refined parameters: " + I("I4", f::c.npvar));
  if (!for_log) line("");
}

void run_optimizer(fit_points& points, float& chi2, std::vector<std::string>& lines) {
  // The model is passed as the callback, yet it looks up codes and fixed values in f::vs and not
  // in its arguments. The optimizer therefore has to work on this same object.
  optimization_lsq::marquardt_fit(f::sum_pv_peaks, points.x, points.y, points.w, points.yc, points.size(), f::c,
                                  f::vs, listing_unit, chi2, lines);
}

}  // namespace pvu_cw_fit
