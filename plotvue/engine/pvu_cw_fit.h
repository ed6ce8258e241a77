// pvu_cw_fit - the kit-free steps of one constant-wavelength fit run: the job code, the
// fitted points of a pattern with their weights, the refusals of a run the fit cannot
// take, the head of the "_PF.OUT" listing with the starting parameters (and the same for
// the log), and the optimizer call with the pseudo-Voigt model.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pvu_cw_fit {

// The listing unit of a run ("_PF.OUT").
inline constexpr int listing_unit = 7;

// fit_file_name before its last ".", or "pvu" when it has none (the whole stem, however
// long the path).
std::string job_code(std::string_view fit_file_name);

// The points of a pattern inside [ain, afin] in their order: X, observed Y, the weight
// 1/sigma^2 (a sigma at or below 1.0E-5 counts as 1.0, the readers' rule), and room for the
// calculated values.
struct fit_points {
  std::vector<float> x, y, w, yc;
  int size() const { return static_cast<int>(x.size()); }
};
fit_points collect_points(std::span<const float> x, std::span<const float> y, std::span<const float> sigma,
                          float ain, float afin);

// Why a run cannot fit (blank when it can): more than 500 parameters (9 + n_ba + 4 npeak),
// fewer than two background points, an empty fitted region or no more points than free
// parameters.
std::string refusal(int n_ba, int npeak, int points, int free_parameters);

// Writes the head of the listing (the program's lines, the title, the range and counts)
// and the starting parameters of the fit state through line, in the listing's texts or,
// with for_log, in the log's.  Fills the parameter names (set_nampar) on the way, as the
// listing does before its last line.  alpha1, alpha2: the pattern's wavelengths.
void write_head(const std::function<void(const std::string&)>& line, bool for_log, std::string_view title,
                int npeak);
void write_start_parameters(const std::function<void(const std::string&)>& line, bool for_log, float alpha1,
                            float alpha2, int npeak);

// One optimizer call on the points with cw_peak_fit's state (the listing on listing_unit),
// the cycle summaries in lines (at least icyc + 2 of them).
void run_optimizer(fit_points& points, float& chi2, std::vector<std::string>& lines);

}  // namespace pvu_cw_fit
