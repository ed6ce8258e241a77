// string_utilities::getnum of the bond-valence front end's library: words
// are decoded without a check of their characters.
#include "TSLB_string_util.h"

namespace string_utilities {

void getnum(std::string_view line, std::span<float> values, std::span<int> integers, int& count) {
  detail::getnum_words(line, values, integers, count, false);
}

}  // namespace string_utilities
