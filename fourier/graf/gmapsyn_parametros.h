// The program-wide data of gmapsyn: the program state and the values of the
// fourier input file being edited. Every part of the program works on these
// two objects; nothing else is passed between the shell, the editor and the
// viewer.
#pragma once

#include <array>
#include <string>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "gmapsyn_map_data.h"

namespace gmapsyn_parametros {

// Names are held whole (never cut to a field width); blank means empty.
struct message_record {
  int window = 0;
  int value1 = 0;
  int value2 = 0;
  int value4 = 0;
  float x = 0.0f;
  float y = 0.0f;
};

struct gmapsyn_state_type {
  std::string os_name = "UNIX";   // "WIND" or "UNIX"
  char dir_separator = '/';
  std::string browser_command;
  std::string program_folder;
  std::string work_folder;
  std::string codefile;
  std::string input_file;
  std::string output_file;
  std::string binary_file;
  std::string ascii_file;
  std::string map_file;  // the file the map shown was loaded from (binary or ASCII map)
  std::string wmf_file;
  std::string ps_file;
  std::string dir_file_folder;
  std::string settings_folder;
  int message_type = 0;
  message_record message;
  int listing_window = 0;  // 0 before first use, -1 when none is open
  bool settings_changed = false;
  bool error_flag = false;
  bool input_changed = false;
  bool input_saved = false;  // the input values were saved since their last edit
  bool cancelled = false;
  bool fourier_done = false;
  bool map_written = false;  // the last run of fourier wrote the map named in binary_file
  int file_kind = 0;         // 0 input file, 1 binary map, 2 ASCII map
};

inline constexpr const char* default_title = "****---- Graphic Mapsyn Program ----****";
inline constexpr int max_atoms = 800;

struct fourier_input_type {
  std::string title = default_title;  // at most 80 characters
  crystal_types::crystal_cell_type cell{};
  std::string spgr_symbol;  // upper case, at most 20 characters
  atom_module::atom_list_type atoms;
  std::string atom_file;
  std::string reflection_file;
  int synthesis = 0;  // 1 fobs .. 6 aabb; 7 user (written only)
  std::array<int, 3> grid{};
  float f000 = 0.0f;
  float scale = 1.0f;
  float s_min = 0.0f;
  float s_max = 0.0f;
  float sigma_cut = 0.0f;
  std::array<int, 9> columns{};  // h k l Fo Fc sigma phase A B; 0 absent
  std::array<std::array<float, 3>, 3> transform{};
  int n_peaks = 0;
  bool peak_search_on = false;
  bool binary_output = false;
  int list_option = 0;  // 0 none, 1 atoms, 2 distances, 3 both
  float d_min = 0.0f;
  float d_max = 0.0f;
};

// The view values that the settings file keeps; the viewer owns the rest of
// its settings.
struct level_style_type {
  int colour = 0;  // palette entry, 197 + k - 1 for level k
  int line_type = 0;
  int line_width = 1;
};
inline constexpr int n_level_colours = 20;
inline constexpr int first_level_entry = 197;
inline constexpr int foreground_entry = 120;

struct view_settings_type {
  int background_rgb = 0;
  int foreground_rgb = 0;
  int colour_set = 1;  // 1 Set #1, 2 Set #2, 3 the user's
  std::array<level_style_type, n_level_colours> level_style{};
  std::array<std::array<int, 3>, n_level_colours> user_rgb{};

  // The section being shown, as the viewer's geometry reads it.
  // true_shape(1..3): the section along z, x, y is drawn in its true shape
  // (gamma, alpha, beta not 90 degrees); set by the loader only.
  std::array<bool, 3> true_shape{};
  int view_axis = 1;  // 1: x, y shown, z across; 2: y, z and x; 3: z, x and y
  std::array<int, 3> layer{1, 1, 1};  // current layer along x, y, z
  std::array<float, 3> sec_min{};     // start of the section's first, second, third axis
  std::array<float, 3> sec_step{};
  std::array<float, 4> frame_box{};   // x min, x max, y min, y max of the drawing
  std::array<float, 2> frame_step{};  // steps of the true-shape grid along x, y
  bool plane_on = false;
  std::array<float, 4> plane_box{};   // x min, x max, y min, y max in the plane frame
  float plane_theta = 0.0f, plane_phi = 0.0f;  // the plane normal (degrees)
  float plane_offset = 0.0f;
  vec3 plane_normal{};  // orthogonal, not normalised
  bool adding_on = false;
  float add_shown_from = 0.0f, add_shown_to = 0.0f;
  real_grid2 dmap;  // the section grid

  // The contour levels, as the map loader resets them.
  int n_levels = 20;
  int level_kind = 0;  // 0 density values, 1 multiples of the map's sigma
  bool user_level_limits = false;
  float dens_min = 0.0f, dens_max = 0.0f;
  float sig_min = 0.0f, sig_max = 0.0f;  // entered in sigmas, kept in density units
  bool user_colours_on = false;          // a user colour set was defined since the map load
};

// The level colour sets, red, green, blue, level 1 first.
extern const std::array<std::array<int, 3>, n_level_colours> colour_set_1;
extern const std::array<std::array<int, 3>, n_level_colours> colour_set_2;

// Empties an atom list (its count too).
void clear_atoms(atom_module::atom_list_type& list);

extern gmapsyn_state_type gmapsyn_state;
extern view_settings_type view_settings;
extern fourier_input_type fourier_input;
// The viewer's flag that the cell's atoms are built (reset with the state).
extern bool cell_atoms_ready;

}  // namespace gmapsyn_parametros
