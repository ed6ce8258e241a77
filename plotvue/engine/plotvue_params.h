// plotvue_params - the plotting program's shared state: its record types, its arrays
// (sized by MaxCourbes patterns, MaxPoints points per pattern and MaxRefl reflections)
// with the operations that allocate and free them, and every scalar field.
//
// There is one state object, plotvue_params::pv, read and written directly by every part
// of the program.  Conventions:
//   - integers are int, reals float, logicals bool;
//   - texts are std::string without trailing blanks (a blank text is empty); where a text
//     has a fixed width in files, the writers cut or pad it;
//   - arrays are indexed from 1: a(i), and for points x patterns a(i, p);
//   - an array is allocated or not; every free tests the status first.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace plotvue_params {

// ------------------------------------------------------------------------- arrays --

// A one-dimensional allocatable array indexed from 1 (logicals too: one bool per entry).
template <class T>
class farray {
 public:
  bool allocated() const { return allocated_; }
  // Replaces the contents by n value-initialised elements (n < 0 counts as 0).
  void allocate(int n) {
    n_ = n < 0 ? 0 : n;
    data_ = std::make_unique<T[]>(static_cast<std::size_t>(n_));
    allocated_ = true;
  }
  void deallocate() {
    if (!allocated_) return;
    data_.reset();
    n_ = 0;
    allocated_ = false;
  }
  int size() const { return n_; }
  T& operator()(int i) { return data_[checked(i)]; }
  const T& operator()(int i) const { return data_[checked(i)]; }
  T* begin() { return data_.get(); }
  T* end() { return data_.get() + n_; }
  const T* begin() const { return data_.get(); }
  const T* end() const { return data_.get() + n_; }

 private:
  std::size_t checked(int i) const {
    if (i < 1 || i > n_) throw std::out_of_range("plotvue array index");
    return static_cast<std::size_t>(i - 1);
  }
  std::unique_ptr<T[]> data_;
  int n_ = 0;
  bool allocated_ = false;
};

// A two-dimensional allocatable array (n1 x n2, column by column) indexed from 1.
template <class T>
class farray2 {
 public:
  bool allocated() const { return allocated_; }
  void allocate(int n1, int n2) {
    n1_ = n1 < 0 ? 0 : n1;
    n2_ = n2 < 0 ? 0 : n2;
    data_ = std::make_unique<T[]>(static_cast<std::size_t>(n1_) * static_cast<std::size_t>(n2_));
    allocated_ = true;
  }
  void deallocate() {
    if (!allocated_) return;
    data_.reset();
    n1_ = n2_ = 0;
    allocated_ = false;
  }
  int extent1() const { return n1_; }
  int extent2() const { return n2_; }
  T& operator()(int i, int j) { return data_[offset(i, j)]; }
  const T& operator()(int i, int j) const { return data_[offset(i, j)]; }
  T* begin() { return data_.get(); }
  T* end() { return data_.get() + static_cast<std::size_t>(n1_) * static_cast<std::size_t>(n2_); }

 private:
  std::size_t offset(int i, int j) const {
    if (i < 1 || i > n1_ || j < 1 || j > n2_) throw std::out_of_range("plotvue array index");
    return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n1_) +
           static_cast<std::size_t>(i - 1);
  }
  std::unique_ptr<T[]> data_;
  int n1_ = 0, n2_ = 0;
  bool allocated_ = false;
};

// -------------------------------------------------------------------- record types --

// The file record of one pattern: name is the full path, title the bare name or label.
struct data_file_type {
  int format = 0;
  std::string name, title, comment;
};

// The drawing style of one pattern.
struct pattern_style_type {
  int color = 0;
  int type = 0;
  float size = 0;
  int style = 0;
  int pen_width = 0;
  bool operator==(const pattern_style_type&) const = default;
};

// One entry of a file-type list of the file dialogs.
struct file_extension_type {
  std::string extension, type;
};

// The profile of one fitted peak.
struct peak_profile_type {
  float intensite = 0, fwhm = 0, eta = 0;
};

// A text placed on the plot.
struct legend_type {
  float position_X = 0, position_Y = 0, rotation = 0;
  std::string text;
  int color = 0;
  int font = 0;
  bool write = false;
};

// The texts of a family of graduation labels.
struct graduation_text_type {
  int color = 0;
  int font = 0;
  float rotation = 0;
  int nb = 0;
  bool write = false;
};

// One kind of tick marks.
struct tics_type {
  int thickness = 0, length = 0;
};

// An external program of the settings file: its path, its version text (which tells a
// windowed program from a console one) and, for a console program, its argument count.
struct program_type {
  std::string path, version;
  int nb_dos_arg = 0;
};

// A user program of the settings file (menu name, path, help line).
struct user_program_type {
  std::string name, path, help;
  program_type run;    // run.path mirrors path; run.version and run.nb_dos_arg classify it
  bool pravon_progr = false;  // a build of the refinement program
};

struct scroll_name_type {
  std::string selected, pattern, rietveld, raw, mic, WHP, ASS, IPC, INSTRM14, pdf, ps, hgl, cif,
      pvu, pgf, buf, bmp, irf, background, APS, PIC, SUP, XYN, PNCYC_hkl;
};

// Last input file chosen for each external program (ZUZ: the indexing program's input).
struct file_type_type {
  std::string PCR, NEW, ZUZ, SAT, TREOR, ITO, MCMY, PIK, SEQ, PST;
};

struct pncyc_type {
  int nb_ref = 0, selected_hkl = 0;
  std::string mode;
};

struct file_flags_type {
  bool RIETVELD = false, MIC = false, MPD = false, NK2R = false, XRF = false, UXD = false,
       GSAS = false, multicolonnes = false, ESRF_multi_anal = false, PEAKMOD = false,
       INSTRM14 = false, SEQ = false, DK3Q = false, multi_scans = false,
       Old_Philips_multi = false, PNCYC_hkl = false;
};

struct file_format_type {
  int XRF = 0, MPD = 0, NK2R = 0, GSAS = 0, pgf = 0;
};

struct prof_fit_format_type {
  int selected = 0, PEAKMOD = 0, Pravon = 0, JANA2000 = 0, Rietan2000 = 0, Debvin = 0;
};

struct prof_fit_type_type {
  bool PEAKMOD = false, Pravon = false, Rietan2000 = false, Debvin = false, GSAS_bin = false,
       JANA2000 = false;
};

struct mic_format_type {
  int PNMIC = 0, WHP = 0, ASS = 0, IPC = 0;
};

struct pan_file_type {
  bool UDF = false, CSV = false, JCP = false, XRDML = false;
};

struct scale_Y_type {
  bool linear = false, SQRT = false, LOG = false;
};

struct cadre_type {
  float gauche = 0, droite = 0, haut = 0, bas = 0, largeur = 0, hauteur = 0, largeur_tmp = 0;
};

struct window_place_type {
  float x = 0, y = 0, width = 0, height = 0;
};

// ------------------------------------------------------------------------ the state --

struct state_type {
  // ---- program folders and files
  std::string data_directory;  // working folder, with one trailing separator (or blank)
  std::string plotvue_dir, plotvue_path_name, pravon_path_name, pravon_dir;
  std::string plotvue_file_setup, wdikhot04_file_setup, zelvard_file_setup;
  bool plotvue_getenv = false, pravon_getenv = false;
  bool run_Plotvue_by_command_line = false;
  int curseur = 0;

  // ---- array maxima
  int MaxCourbes = 0, MaxPoints = 0, MaxRefl = 0;

  // ---- reading scratch and carry fields
  int tmp_file_format = 0;
  std::string tmp_file_name, tmp_scroll_name, tmp_fichier_reduit, tmp_directory;
  int tmp_variable = 0, tmp_integer = 0;
  float tmp_alpha1 = 0, tmp_alpha2 = 0, tmp_ratio = 0;
  int tmp_IRESO = 0, tmp_nb_regions_exclues = 0, tmp_npts = 0;
  bool tmp_logical_var = false, tmp_logical_var_2 = false, tmp_logical_var_3 = false;
  bool tmp_data_2theta = false, tmp_data_tof = false;
  std::string tmp_legende_principale;
  float THmin = 0, THmax = 0, step = 0;
  float Theta_ini = 0, Theta_fin = 0, Theta_step = 0;
  int npts = 0, compteur = 0;
  float selected_lambda = 0, nb_det_moy = 0;
  int selected_BANK = 0;
  int ier = 0, stat = 0, trash_box = 0;
  bool logical_trash = false;
  // Shared scratch of the refinement-profile reader and the default mouse mode.
  std::array<int, 8> scratch_block_1{}, scratch_block_2{}, scratch_block_3{};

  // ---- log and help
  bool log_file = false;
  std::string log_file_name;
  bool help_files = false;

  // ---- patterns in memory and shown
  int X_space = 0, Npat = 0, nb_pattern_to_plot = 0, num_file_on_screen = 0, special_pat = 0;
  int sup = 0;
  bool sup_file = false;
  std::string sup_comment;
  bool sigma_arrays = false, trace_sigma = false;
  int first_file = 0, last_file = 0, step_file = 0;
  bool plot_in_positive_order = false;
  int nb_section_to_plot = 0, num_section_to_plot = 0;
  bool change_legende = false;

  // ---- formats and file names
  int my_default_format = 0, my_raw_data_default_format = 0, my_rietveld_default_format = 0;
  int my_cmd_line_default_format_dat = 0, my_cmd_line_default_format_uxd = 0,
      my_cmd_line_default_format_prf = 0;
  int Num_file_format = 0, selected_tics_file = 0;
  bool format_correct = false;
  std::string file_name;
  scroll_name_type scroll_name;
  std::string fichier_reduit, PRF_reduit;
  file_type_type file_type;
  bool SEQ_file_order = false;
  pncyc_type PNCYC;
  file_flags_type file_;
  file_format_type file_format;
  prof_fit_format_type prof_fit_format;
  prof_fit_type_type prof_fit_type;
  mic_format_type MIC_format;
  pan_file_type PAN_file;
  bool Lecture_ok = false, fichier_tampon = false, fichier_pvu = false, fichier_pgf = false,
       fichier_pgf_comm = false, uxd_type = false, data_CPS = false;
  int gsas_type = 0;
  bool data_2theta = false, data_tof = false, data_energy = false, data_single_crystal = false,
       sort_X_values = false;

  // ---- plot extrema and plot window
  float Xmini = 0, Xmaxi = 0, Ymini = 0, Ymaxi = 0, Yobs_mini = 0, Yobs_maxi = 0, Y_delta = 0,
        max_sigY = 0;
  float zoom_Xmin = 0, zoom_Xmax = 0, zoom_Ymin = 0, zoom_Ymax = 0;
  float user_zoom_xmin = 0, user_zoom_xmax = 0, user_zoom_ymin = 0, user_zoom_ymax = 0;
  float delta_x = 0, delta_y = 0, X_range = 0, Y_range = 0;
  bool auto_Xmin = false, auto_Xmax = false, auto_Ymin = false, auto_Ymax = false;
  bool zoom = false, focus = false, mouse_zoom_rect = false;
  scale_Y_type scale_Y;

  // ---- current drawing style
  int current_style = 0, current_type = 0;
  float current_size = 0;
  int current_color = 0, current_pen_width = 0;
  std::string current_file;
  int common_color = 0, common_pen_width = 0;
  bool modif_pattern_color = false, modif_pattern_marker = false, modif_pattern_style = false,
       modif_pattern_pen_width = false, modif_font = false, same_for_all = false,
       change = false;

  // ---- refinement profile in memory
  int PN_NPATT = 0, num_PN_NPATT = 0;
  bool multi_pattern = false, multi_prf_in_folder = false;
  int nb_prf_in_folder = 0, index_prf = 0;
  bool PN_Xtal = false, sintheta_plot = false, F2calc_F2obs_plot = false,
       Flipping_ratio_plot = false;
  int premier_point = 0, dernier_point = 0;
  float GLB1 = 0, GLB8 = 0, GLB9 = 0;
  int NPHASE = 0, nombre_de_regions_exclues = 0, nb_angular_ranges = 0;
  float decalage_difference = 0;
  bool reload_PRF = false, plot_in_excluded_regions = false, plot_equiF2_line = false,
       plot_zero_difference = false, write_position = false, reflexion_file = false;

  // ---- resolution function and wavelengths
  float sig2 = 0, sig1 = 0, sig0 = 0, gamma2 = 0, gamma1 = 0, gamma0 = 0, alfa0 = 0, beta0 = 0,
        alfa1 = 0, beta1 = 0, alfa0t = 0, beta0t = 0, alfa1t = 0, beta1t = 0;
  float my_U = 0, my_V = 0, my_W = 0, my_X = 0, my_Y = 0, my_Z = 0;
  bool caglioti_IRF = false, NPROF7_IRF = false, IRF_known = false;
  int IRESO = 0, npts_IRF = 0;
  std::string D2TOT_string;
  bool WAVE_logical = false, JOBT_logical = false, THRG_logical = false, CTHM_logical = false,
       RKK_logical = false, GEOM_logical = false, PROF_logical = false, ASYM_logical = false,
       TOFRG_logical = false, D2TOT_logical = false, TWOTH_logical = false;
  float alpha1 = 0, alpha2 = 0, ratio_I = 0, CTHM = 0;
  bool wl = false, change_wl = false, coef_p1 = false;

  // ---- microstructure plots
  bool WHP_plot = false, ASS_plot = false, hkl_indices = false;
  std::string WHP_X_legende, WHP_Y_legende, ASS_X_legende, ASS_Y_legende;

  // ---- peak search, background, point selection and fitting
  int npeak = 0, BG_num = 0;
  bool create_Background = false;
  int selected_points_number = 0;
  bool collecting_mode = false;  // picked reflection points join the collecting pattern
  bool select_points = false, integration = false, peakmod_calcul = false, peakmod_again = false;
  int peakmod_selected_point = 0;
  bool add_peaks = false, remove_peaks = false, load_irf_file = false;
  bool fit_from_pik = false, fit_from_CWL_PIK = false, fit_from_TOF_PIK = false;
  bool create_IRF_file = false, create_IPC_file = false, create_IRF_file_previous_run = false;
  bool IPC_file_exist = false;
  std::string fit_file_name;
  int fit_file_format = 0;
  bool peak_search = false, auto_peak_search = false, background_search = false,
       auto_background_search = false;
  float peak_critere = 0, shoulder_critere = 0;
  int peak_search_jobtyp = 0;
  float background_critere = 0;
  int nb_iter = 0;
  bool centroide = false, plot_linear_fit = false, select_files = false;
  std::string selected_file_name;  // the first pattern chosen in the pattern list
  int nb_item = 0, tmp_nb_item = 0, temp_nb_item = 0, nb_item_multi = 0, nb_item_fit = 0;

  // ---- mouse and click state
  float eps = 0;
  bool orientation_paysage = false, impression = false, click_on_tic = false,
       click_on_background_point = false, click_on_point = false, click_on_ok = false;
  float Critere_x = 0, critere_y = 0;
  bool modif_curseur = false;

  // ---- text windows and boxes (kit handles; 0 = not open)
  int Plotvue_ins_window = 0, Plotvue_news_window = 0, WinDIK_ins_window = 0,
      Pravon_ins_window = 0, Pravon_news_window = 0, Supercell_ins_window = 0,
      TREOR_ins_window = 0, liste_hkl_window = 0, hkl_info_window = 0,
      reflexions_list_window = 0, background_points_window = 0, selected_points_window = 0,
      peaks_window = 0, background_window = 0, xrf_info_window = 0, file_infos_window = 0,
      sg_infos_window = 0, sg_infos_output_window = 0, mw_window = 0, log_file_window = 0,
      linear_fit_window = 0, IRF_IRESO_window = 0, CTN_window = 0, tmp_window = 0,
      tmp_window_2 = 0, centroide_window = 0, integration_window = 0, peakmod_window = 0,
      peakmod_text_window = 0, peakmod_chi2_window = 0;
  int stop_box = 0, wait_box = 0, reading_data_box = 0;
  bool stop_HKLrama = false;

  // ---- frame, ticks and graduations
  cadre_type cadre;
  tics_type major_X_tics, major_Y_tics, minor_X_tics, minor_Y_tics;
  int X_tics_number = 0, Y_tics_number = 0;  // minor intervals per major one
  int frame_line_thickness = 0;
  bool X_line_down = false, X_line_up = false, Y_line_left = false, Y_line_right = false;
  float borne_inf_x = 0, borne_sup_x = 0, borne_inf_y = 0, borne_sup_y = 0;
  float first_X = 0, first_y = 0, last_X = 0, last_y = 0;
  bool auto_first_grad_X = false, auto_last_grad_X = false, auto_first_grad_Y = false,
       auto_last_grad_Y = false;
  float first_grad_X = 0, first_grad_Y = 0, last_grad_X = 0, last_grad_Y = 0;
  float div_x = 0, div_y = 0, coef_gr_X = 0, coef_gr_Y = 0;
  float coef_gr_X_PS = 0, coef_gr_Y_PS = 0, coef_gr_X_HP = 0, coef_gr_Y_HP = 0;
  float pixel_X = 0, pixel_Y = 0, pixel_X_text = 0;
  bool grad_auto_X = false, grad_auto_Y = false, grille_X = false, grille_Y = false;
  bool write_neg_grad = false;
  graduation_text_type grad_X, grad_Y, indices_hkl;
  float X1PS = 0, X2PS = 0, Y1PS = 0, Y2PS = 0, Largeur_cadre_ps = 0, Hauteur_cadre_ps = 0;
  float X1HP = 0, X2HP = 0, Y1HP = 0, Y2HP = 0, Largeur_cadre_HP = 0, Hauteur_cadre_HP = 0;

  // ---- toolbar state
  bool powder_toolbar_enabled = false, hkl_buttons = false, PRF_buttons = false;

  // ---- texts, colours and fonts
  std::string pvu_legende, experiment_date;
  std::string message_line;  // the line a plot-file reader failed on
  int selected_color = 0, excluded_region_color = 0;
  int selected_font = 0, symbol_font = 0, dialog_box_font = 0, bold_font = 0;
  int back_screen_color = 0, back_text_color = 0, back_plot_color = 0, frame_color = 0;
  legend_type legend_X, legend_Y, legend_main, legend_filename, legend_PRF_filename;
  bool save_as_PRN = false;

  // ---- shifts, offsets, lines and 3-D views
  bool shift_X_input = false, shift_Y_input = false;
  float shift_x = 0, shift_y = 0, offset_x = 0, offset_y = 0;
  float total_shift_x = 0, total_shift_y = 0, total_offset_x = 0, total_offset_y = 0;
  float X_line_value = 0, Y_line_value = 0;
  bool draw_horiz_line = false, draw_vert_line = false, hidden_part = false, lines_3d = false;
  int lines3D_step = 0;

  // ---- external programs, viewers and web sites
  program_type Pravon, Pn_console, my_editor, dikhot, supercell, treor, ito, tabedit, gvalenzo,
      gmapsyn;
  std::string winhelp;
  std::string system_browser, system_PS_viewer, system_PDF_reader, system_BMP_viewer,
      system_HGL_viewer, system_CIF_viewer;
  bool plot_prf = false, edit_pcr = false, edit_new = false, draw_pst = false;
  int nb_progs = 0;  // number of built-in programs
  int nb_user_progr = 0, nb_user_files = 0, nb_web_sites = 0;
  window_place_type pvu_window;

  // ---- arrays (allocate_arrays)
  farray<data_file_type> data_file;
  farray<file_extension_type> plotvue_data_file, plotvue_raw_data_file, prof_fit_file, MIC_file;
  farray<int> MIC_Format_Fichier, PN_format, nombre_de_points;
  farray2<float> X, Y;
  farray<bool> fit_point;  // one entry per point
  farray<float> Xmin, Xmax, Ymin, Ymax;
  farray<int> my_diffracto;
  farray<float> Moniteur, step_size, longueur_d_onde, p1, p2;
  farray<pattern_style_type> pattern, set_pattern, PRF_pattern, set_PRF_pattern, XRF_pattern,
      set_XRF_pattern, MIC_pattern, set_MIC_pattern;
  farray<bool> trace_pattern, trace_section;
  farray<int> Codage_reflexion, I_vect_K, num_phase;
  farray<std::string> hkl;
  farray<int> num_lamda;
  farray<float> ALOW, AHIGH;
  farray2<std::string> vecteur_k;
  farray<bool> write_indices_reflexion, write_position_reflexion;
  farray<user_program_type> user_programs;  // 12
  farray<std::string> web_site_name, web_site_address, web_site_comment;  // 5
  farray<std::string> user_file_extension, user_file_type;               // 4

  // ---- reading buffers (allocate_tmp_arrays)
  farray<float> tmp_ALOW, tmp_AHIGH, tmp_X, tmp_Y, tmp_sigY;

  // ---- arrays allocated by other parts
  farray2<float> sigY;
  farray<bool> sigma, raw_sigma;
  farray<float> position_pic, intensite_pic, background_pic;
  farray<float> background_X, background_Y, select_point_X, select_point_Y;
  farray<int> hkl_h, hkl_k, hkl_l;
  farray<peak_profile_type> Profile_parameter;
  farray<float> X_IRESO_4, HG_IRESO_4, HL_IRESO_4;
  farray<std::string> XRDML_line, XRDML_intensities_line;
  farray<std::string> prf_file_name;
};

// The program's state.
extern state_type pv;

// Number of user programs, web sites and user file types the settings can hold.
inline constexpr int max_user_programs = 12;
inline constexpr int max_web_sites = 5;
inline constexpr int max_user_files = 4;

// Thrown to end the program after an allocation failure has been reported; main catches it.
struct program_stop {
  int status = 0;
};

// Allocates the arrays sized by the maxima (each freed first when allocated); X and Y are
// zero and the text lists blank.  The style arrays hold at least 5 entries (the profile
// and fit styles use 4 and 5).  The reading buffers are allocated again with them, so
// they always hold MaxPoints.  An allocation that fails is reported by write_err, which
// ends the program.
void allocate_arrays();
// Allocates the reading buffers tmp_ALOW, tmp_AHIGH (100) and tmp_X, tmp_Y, tmp_sigY
// (MaxPoints each).
void allocate_tmp_arrays();
// sigY with MaxPoints x MaxCourbes elements (one column per pattern) and sigma, raw_sigma
// with MaxCourbes.
void allocate_sigma_arrays();
// Reports the allocation failure of the array called name, frees every array and ends
// the program (throws program_stop).
[[noreturn]] void write_err(const std::string& name);
// Frees every array that is allocated, the reading buffers too.
void deallocate_arrays();

}  // namespace plotvue_params
