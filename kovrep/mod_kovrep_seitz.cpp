// mod_kovrep: the Seitz symbol {rotation|translation} of an element of G_k,
// its rotation named as in Kovalev's tables and each fractional translation
// by one letter, and the symbol of its symmetry element.
#include <array>

#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "mod_kovrep.h"

namespace mod_kovrep {

namespace {

// The fractions of a translation and their letters.
constexpr std::array<std::string_view, 11> fractions = {"1/2", "1/3", "2/3", "1/4", "3/4", "1/6",
                                                        "5/6", "1/8", "3/8", "5/8", "7/8"};
constexpr std::string_view letters = "pqrstuvwxyz";

// The two characters of one translation component: sign and letter, " 0"
// when it has no fraction of the table.
std::string pair_of(std::string_view component) {
  const std::size_t slash = component.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 >= component.size()) return " 0";
  const std::string_view frac = component.substr(slash - 1, 3);
  for (std::size_t i = 0; i < fractions.size(); ++i)
    if (frac == fractions[i]) {
      const char sign = slash >= 2 && component[slash - 2] == '-' ? '-' : ' ';
      return std::string{sign, letters[i]};
    }
  return " 0";
}

}  // namespace

void seitz_symb(std::string_view op, std::string& seitz, std::string_view kovalev,
                std::string& element) {
  std::string symbol(40, ' ');
  crystallographic_symmetry::symmetry_symbol_xyz(op, symbol);
  fortio::assign_out(element, fortio::adjustl(symbol));

  // Translation part: the three components between the first and the last comma.
  const std::string text = fortio::trim(op);
  const std::size_t first = text.find(','), last = text.rfind(',');
  std::string pairs;
  if (first == std::string::npos || first == last) {
    pairs = " 0 0 0";
  } else {
    pairs = pair_of(std::string_view(text).substr(0, first)) +
            pair_of(std::string_view(text).substr(first + 1, last - first - 1)) +
            pair_of(std::string_view(text).substr(last + 1));
  }

  // Rotation part: the Kovalev text up to "->", its bracket as "_" and the
  // commas of the direction as separators.
  std::string rot(kovalev.substr(0, std::min(kovalev.find("->"), kovalev.size())));
  const std::size_t open = rot.find('(');
  if (open != std::string::npos) {
    rot[open] = '_';
    const std::size_t close = rot.find(')', open);
    if (close != std::string::npos) rot[close] = ' ';
    std::size_t pos = open;
    for (int n = 0; n < 2; ++n) {
      pos = rot.find(',', pos);
      if (pos == std::string::npos) break;
      rot[pos] = ' ';
    }
  }
  const std::string whole = "{" + fortio::trim(string_utilities::pack_string(rot)) + "|" +
                            fortio::trim(string_utilities::pack_string(pairs)) + "}";
  fortio::assign_out(seitz, fortio::fixlen(whole, 15));
}

}  // namespace mod_kovrep
