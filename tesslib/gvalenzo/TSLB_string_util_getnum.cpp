// string_utilities::getnum of the bond-valence front end's library: words
// are decoded without a check of their characters.
#include "TSLB_string_util.h"

namespace string_utilities {

bool detail::getnum_checks_characters() { return false; }

void getnum(std::string_view line, std::span<float> values, std::span<int> integers, int& count) {
  detail::getnum_words(line, values, integers, count, detail::getnum_checks_characters());
}

}  // namespace string_utilities
