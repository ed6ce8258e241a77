// The state after init_param at start-up without a settings file, against a golden dump.
#include <sstream>

#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_ini.h"

using plotvue_params::pv;

namespace {

// Builds one "name = value" line per field, in the order the macros are written. The whole text is
// compared as one string, so adding, removing or moving a field here changes the golden file too.
std::string dump() {
  std::ostringstream out;
// The # operator makes the label from the argument's own text, so F(Xmin(15)) gives a line
// starting "Xmin(15) = ". The stream keeps its default format: a bool comes out as 0 or 1, and a
// float with six significant digits, so a smaller difference goes unnoticed.
#define F(x) out << #x << " = " << pv.x << "\n"
// The quotes make an empty string or trailing blanks visible in the dump.
#define T(x) out << #x << " = \"" << pv.x << "\"\n"
  F(MaxCourbes); F(MaxPoints); F(MaxRefl);
  T(plotvue_file_setup); T(log_file_name); T(data_directory);
  F(X_space); F(scale_Y.linear); F(scale_Y.SQRT); F(scale_Y.LOG); F(data_2theta); F(data_tof);
  F(fichier_pgf); F(plot_in_positive_order); F(nb_det_moy); F(eps); F(nb_iter);
  F(peak_search_jobtyp); F(common_pen_width);
  F(Xmini); F(Ymini); F(zoom_Xmin); F(user_zoom_ymin); F(Yobs_mini);
  F(Xmaxi); F(Ymaxi); F(zoom_Ymax); F(user_zoom_xmax); F(Yobs_maxi); F(max_sigY);
  F(delta_x); F(delta_y); F(X_range); F(Y_range);
  F(file_format.XRF); F(file_format.GSAS); F(file_format.pgf);
  F(prof_fit_format.PEAKMOD); F(prof_fit_format.Pravon); F(prof_fit_format.JANA2000);
  F(prof_fit_format.Rietan2000); F(prof_fit_format.Debvin);
  F(MIC_format.PNMIC); F(MIC_format.WHP); F(MIC_format.ASS); F(MIC_format.IPC);
  F(PNCYC.nb_ref); F(PNCYC.selected_hkl); T(PNCYC.mode);
  T(WHP_X_legende); T(WHP_Y_legende); T(ASS_X_legende); T(ASS_Y_legende);
  F(grad_X.write); F(grad_Y.write); F(legend_filename.write); F(indices_hkl.write);
  F(grad_auto_X); F(auto_Xmin); F(auto_last_grad_Y); F(X_line_down); F(Y_line_right);
  F(plot_equiF2_line); F(hidden_part); F(Npat); F(sup); F(sup_file); F(Lecture_ok);
  F(run_Plotvue_by_command_line); F(Num_file_format);
  F(data_file(1).format); F(PN_format(1)); F(Xmin(15)); F(Xmax(15)); F(trace_pattern(15));
  F(trace_section(7)); F(Codage_reflexion(6000)); F(ALOW(30));
  F(pattern(1).color); F(pattern(11).color); F(PRF_pattern(4).color); F(XRF_pattern(5).type);
  F(MIC_pattern(2).size); F(excluded_region_color);
  F(pvu_window.x); F(pvu_window.width); F(peak_critere); F(shoulder_critere); F(background_critere);
  F(alpha1); F(alpha2); F(ratio_I); F(cadre.largeur_tmp); F(frame_line_thickness);
  F(minor_X_tics.length); F(X_tics_number); F(back_screen_color); F(back_text_color);
  F(legend_Y.rotation); F(legend_main.position_X); F(my_default_format);
  F(my_cmd_line_default_format_uxd); F(plot_prf); F(write_neg_grad);
  T(Pravon.path); T(Pn_console.version); T(my_editor.path); T(dikhot.path); T(gmapsyn.path);
  F(nb_progs); F(nb_user_progr); F(nb_web_sites); F(nb_user_files);
#undef F
#undef T
  return out.str();
}

}  // namespace

class StateDefaults : public plotvue_test::scratch_test {};

TEST_F(StateDefaults, StartWithoutSettingsMatchesTheGoldenDump) {
  // Must come before dump(), which reads the global pv as start-up left it.
  start_plotvue();
  const std::string golden = std::string(PLOTVUE_DATA) + "/state_defaults.txt";
  // Setting the variable to any value rewrites the golden file first. The comparison below then
  // reads back what was just written and passes, so such a run proves nothing about the defaults.
  if (std::getenv("PLOTVUE_WRITE_GOLDEN")) write_file(golden, dump());
  EXPECT_EQ(dump(), read_file(golden));
}
