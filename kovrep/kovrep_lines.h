// Runs of fixed lines written to a unit.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "fortio.h"

namespace kovrep {

// Each text as one record on the unit.
inline void write_lines(int unit, std::initializer_list<std::string_view> lines) {
  for (const auto line : lines) fortio::write(unit, "(a)", std::string(line));
}

}  // namespace kovrep
