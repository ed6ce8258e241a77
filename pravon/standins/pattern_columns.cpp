// TEMPORARY stand-ins for the magnetic-part column of the run set-up, until that issue adds them to pravon_params.
#include <map>
#include <tuple>

#include "pattern_columns.h"

namespace pravon_params {

float& magnetic_part(int r, int p) {
  static std::map<std::tuple<int, int>, float> column;
  return column[{r, p}];
}

}  // namespace pravon_params
