// One optimizer call of the constant-wavelength fit on its current state, the listing
// captured instead of written to "_PF.OUT": what the fit checks against outside fitters
// share.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "fortio.h"
#include "pvu_cw_fit.h"
#include "pvu_cw_model.h"

namespace plotvue_test {

// Fits the points (their yc filled) and returns the listing; chi2 gets the reduced
// chi-square.
inline std::string fit_captured(pvu_cw_fit::fit_points& points, float& chi2) {
  std::vector<std::string> lines(static_cast<std::size_t>(cw_peak_fit::c.icyc + 2));
  std::ostringstream listing;
  fortio::redirect_unit(pvu_cw_fit::listing_unit, listing);
  pvu_cw_fit::run_optimizer(points, chi2, lines);
  fortio::restore_unit(pvu_cw_fit::listing_unit);
  return listing.str();
}

}  // namespace plotvue_test
