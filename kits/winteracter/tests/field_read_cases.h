// The table of field reads both backends must accept and refuse alike: a dialog with a
// real field of no range, a ranged real with a display format, an integer field and a
// ranged spin, and what the kit reads from each text.
#pragma once

#include <string>
#include <vector>

#include "winteracter.h"

namespace field_cases {

enum : int { dlg = 300, real_free = 1101, real_cell = 1102, integer_free = 1103, spin_atoms = 1104 };

inline winteracter::dialog_resource dialog() {
  using fk = winteracter::field_kind;
  winteracter::dialog_resource d{dlg, "Fields", {}};
  d.fields = {{real_free, fk::real, "Scale:"},
              {real_cell, fk::real, "a:", 0, 200, "(F8.4)"},
              {integer_free, fk::text, "Count:"},
              {spin_atoms, fk::spin, "Number of Atoms:", 0, 800},
              {1, fk::button, "OK"},
              {2, fk::button, "Cancel"}};
  return d;
}

struct read_case {
  const char* name;
  int field;
  bool integer;  // read as an integer
  std::string text;
  int error;
  double value;  // when error is err_none
};

inline std::vector<read_case> read_cases() {
  using namespace winteracter;
  return {
      {"empty", real_free, false, "", err_field_empty, 0},
      {"only blanks", real_free, false, "    ", err_field_empty, 0},
      {"blanks around", real_free, false, "  2.5 ", err_none, 2.5},
      {"exponent", real_free, false, "1e3", err_none, 1000},
      {"D exponent", real_free, false, "-1.5D-2", err_none, -0.015},
      {"decimal comma", real_free, false, "1,5", err_not_a_number, 0},
      {"letters", real_free, false, "abc", err_not_a_number, 0},
      {"a lone point", real_free, false, ".", err_not_a_number, 0},
      {"two numbers", real_free, false, "1 2", err_not_a_number, 0},
      {"at the upper limit", real_cell, false, "200", err_none, 200},
      {"above the range", real_cell, false, "200.5", err_out_of_range, 0},
      {"below the range", real_cell, false, "-0.1", err_out_of_range, 0},
      {"integer", integer_free, true, " -12 ", err_none, -12},
      {"integer overflow", integer_free, true, "2147483648", err_out_of_range, 0},
      {"a real for an integer", integer_free, true, "1.5", err_not_a_number, 0},
      {"spin above its range", spin_atoms, true, "999", err_out_of_range, 0},
      {"spin at its limit", spin_atoms, true, "800", err_none, 800},
  };
}

}  // namespace field_cases
