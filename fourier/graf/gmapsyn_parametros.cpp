/*
 * Defines the objects that the rest of the program reads and changes in place, together with the
 * two fixed colour sets and the routine that empties an atom list.
 */
#include "gmapsyn_parametros.h"

namespace gmapsyn_parametros {

gmapsyn_state_type gmapsyn_state;
fourier_input_type fourier_input;
bool cell_atoms_ready = false;
// Level k, counted from 0, starts on palette entry 197 + k, so the twenty levels take entries 197
// to 216.
view_settings_type view_settings = [] {
  view_settings_type v;
  for (int k = 0; k < n_level_colours; ++k) v.level_style[k].colour = first_level_entry + k;
  return v;
}();

const std::array<std::array<int, 3>, n_level_colours> colour_set_1 = {{
    {128, 255, 255}, {55, 255, 255}, {0, 255, 255},  {181, 218, 255}, {77, 166, 255},
    {6, 131, 255},   {153, 153, 255}, {94, 94, 255}, {0, 0, 249},     {0, 0, 170},
    {231, 81, 16},   {241, 107, 50}, {255, 128, 0},  {255, 152, 49},  {230, 169, 9},
    {247, 189, 36},  {249, 205, 89}, {206, 191, 2},  {251, 232, 2},   {254, 240, 73}}};
const std::array<std::array<int, 3>, n_level_colours> colour_set_2 = {{
    {68, 120, 57},  {73, 150, 57},  {76, 186, 54},  {44, 252, 3},   {166, 163, 72},
    {199, 194, 55}, {224, 218, 33}, {250, 242, 0},  {120, 48, 6},   {158, 67, 14},
    {214, 91, 19},  {250, 144, 82}, {238, 167, 242}, {223, 99, 230}, {226, 50, 235},
    {242, 3, 255},  {31, 95, 115},  {37, 132, 161}, {18, 161, 204}, {3, 204, 255}}};

void clear_atoms(atom_module::atom_list_type& list) {
  // The count is zeroed here too, so that a loop bounded by natoms finds nothing after the
  // release.
  atom_module::deallocate_atom_list(list);
  list.natoms = 0;
}

}  // namespace gmapsyn_parametros
