// string_utilities::getnum of the standard library: every word is checked
// before it is decoded.
#include "TSLB_string_util.h"

namespace string_utilities {

void getnum(std::string_view line, std::span<float> values, std::span<int> integers, int& count) {
  detail::getnum_words(line, values, integers, count, true);
}

}  // namespace string_utilities
