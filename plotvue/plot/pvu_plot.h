// pvu_plot - the screen plot of the plotting program: the redraw cycle (dessin,
// plot_patterns, the extrema and the mouse mode), the drawing of the patterns, the Y
// scales, the frame and graduations, the continuous line, the axis legends, title and
// file names, and the plot-limits dialog.
//
// Everything is drawn into a context of the RealWin kit in window fractions (x from the
// left, y from the top).  A data point (X, Y) lies at
//   x = frame left + (X - x_axis_min) * x_scale,  y = frame bottom - (Y - y_axis_min) * y_scale.
// The shared state is plotvue_params::pv; the fields only the plot uses live in core.
// The entries the shell calls (dessin, plot_patterns, the scales, the limits dialogs,
// calcul_yextrema_range) are declared in plotvue_services.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plotvue_params.h"
#include "plotvue_services.h"

namespace pvu_plot {

using plotvue_params::pv;

// Fields of the plot that no other part of the program keeps.
struct core_type {
  bool keep_plot_limits = false;  // the plot window came from a plot file
  // Overlay passes of the mouse tools: only the picked or points pattern is drawn.
  bool overlay_picked = false, overlay_background = false, overlay_selected = false;
  int picked_pattern = 0;
  // Data values at the frame edges (set by new_graduations).
  float x_axis_min = 0, x_axis_max = 0, y_axis_min = 0, y_axis_max = 0;
  float y_labels_left = 0;          // leftmost x reached by the Y labels
  bool label_width_by_extent = false;  // Y labels placed by their measured width
  bool prf_list_from_run = false;   // the profile files of the last run can be stepped
  bool cursor_kept = false;         // the zoom mode keeps the cursor chosen by the user
  int f2_diagonal_colour = 255;
  int redraw_requests = 0;          // calls of dessin since the start
};
extern core_type core;

// The kinds of plot, by the fields that hold them.
inline bool prf_plot() { return pv.prof_fit_type.Pravon; }
inline bool jana_plot() { return pv.prof_fit_type.JANA2000; }
inline bool rietan_plot() { return pv.prof_fit_type.Rietan2000; }
inline bool debvin_plot() { return pv.prof_fit_type.Debvin; }
inline bool rietveld_plot() { return pv.file_.RIETVELD; }
inline bool xrf_plot() { return pv.file_.XRF; }
inline bool mic_plot() { return pv.file_.MIC; }
inline bool seq_plot() { return pv.file_.SEQ; }
inline int nb_curves() { return pv.Npat + pv.sup; }

// ---- plot cycle
void calcul_extrema();
void calcul_yextrema();
// The window the recording of dessin goes to (the main window).
int plot_window();

// ---- pattern drawing
// Window position of a data point; in_frame when inside the frame horizontally (the only
// points drawn), y clamped into the frame unless asked not to.
struct plot_point {
  double x = 0, y = 0;
  bool in_frame = false;
};
plot_point frame_point(float X, float Y, bool clamp = true);
// The excluded regions of ALOW/AHIGH, merged and sorted once per drawing, so that a
// point is looked up by a binary search.
class excluded_regions {
 public:
  excluded_regions();  // from pv.ALOW, pv.AHIGH and nombre_de_regions_exclues
  bool any() const { return !lo_.empty(); }
  bool contains(float x) const;

 private:
  std::vector<float> lo_, hi_;
};
// inside becomes 1 when X(i, p) lies in a region (limits included); left alone without
// regions.
void test_zone_exclue(int i, int p, int& inside);
void get_plot_features(int p);
void trace_des_points(int context);
// One marker of the type centred at (x, y); filled markers use colour for their fill.
void trace_symbole(int context, double x, double y, int type, float size, int colour);
void plot_error_bar(int context, double x, double y, double half_height);
void gestion_parties_cachees(int context, int p);
void plot_polygone(int context, int n, int p);
void filled_polygone(int p, int n, int i_first, int i_last);
void trace_3dlines(int context);
void trace_zero_difference(int context);
void trace_ligne_horizontale(int context);
void trace_ligne_verticale(int context);
void plot_continuous_line(int context, int p);

// ---- frame and graduations
void new_graduations();
void graduations_automatiques(float& min, float& max, float& step, int& count, float& first,
                              float& last);
void new_graduations_automatiques(float& min, float& max, float& step, int& count,
                                  float first, float& last);
void new_trace_cadre(int context);
// The texts of the graduation values first + k*step, k = 0..count, all with the number
// of decimals the most demanding one needs (at most 4), without leading blanks.
std::vector<std::string> graduation_labels(float first, float step, int count);

// ---- texts
// Selects the kit font rotated by angle degrees into the context.
void use_font(int context, int font, double angle);
void display_legendes(int context);
void display_file_name(int context);

// ---- Y scales: the values ln cannot take, kept by log_y_scale for the way back
struct clamped_value {
  int pattern, point;
  float value;
};
extern std::vector<clamped_value> log_clamped;

// ---- plot-limits dialog
void dialog_box_zoom();

}  // namespace pvu_plot
