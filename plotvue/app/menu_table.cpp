// The menus of the plotting program's main window: the table of every item (label, command
// id, state at creation, status-bar help) and menu_definition, which fills the records from
// it.  Labels and help texts are the program's own wording, kept as they stand; the texts
// are Latin-1 ("\xC5" is the angstrom sign).
#include <algorithm>
#include <stdexcept>

#include "fortio.h"
#include "menu_module.h"
#include "plotvue_params.h"

using plotvue_params::pv;

namespace {

// What a row of the table is.  The last five kinds stand for items whose text comes from
// the settings (one row gives the whole group).
enum class kind { enabled, grayed, separator, popup, popup_grayed, user_files, user_programs,
                  // run_pravon and help_files stand for one record each and keep the label and id
                  // written in their row. The settings only supply the help text of the first and
                  // the check mark of the second. The three group kinds take label, help and id
                  // from elsewhere, so their rows carry nothing but the kind.
                  web_sites, run_pravon, help_files };

// Rows are written as positional braces (kind, label, id, help, sub-menu), so the order of these
// fields is part of the table's format: a field put in the middle would shift the values of the
// rows below. The defaults let a separator or a settings group be given by its kind alone.
struct row {
  kind k;
  const char* label = "";
  // Stays 0 for popups, separators and settings groups, which is why 0 can't serve as a command.
  // Lookups by id stop at the first match, so a repeated id would leave the later record out of
  // reach of item(int).
  int id = 0;
  const char* help = "";
  // A popup row must name an existing table here, because fill_row turns the pointer into a string
  // without testing it and menu_array throws for a name it doesn't know. Other kinds must leave it
  // null: fill descends into a sub-menu wherever this is set, whatever the kind.
  const char* sub = nullptr;  // the sub-menu array of a popup
};

// One menu as it appears on screen, from top to bottom. The order of the tables matters as well:
// menu_array_names returns it, and item(int) searches the menus in it.
struct menu_table {
  // Serves as the key of the record arrays and as the target of a popup's sub field, so a rename
  // has to be made in both places and in callers that ask for the array by name.
  const char* name;
  // A row's index is not always its item's position, since a group row expands to several records.
  // In Command_edit_menu the separator is the 9th row but the 12th item: 7 plain items, 4 user
  // files, then the line.
  std::vector<row> rows;
};

constexpr kind E = kind::enabled, G = kind::grayed, P = kind::popup;
// Copied into a menu wherever a dividing line stands. It takes a record and a position like any
// other item, so adding or removing one moves the positions that item(menu, pos) expects for the
// items below it.
const row sep{kind::separator};

// The fixed description that the sizing, filling and id test all read, so that they agree on which
// items exist. The reference stays valid for the whole run, and clear() leaves the table alone.
const std::vector<menu_table>& tables() {
  // Built on the first call and kept. When editing a text with the angstrom sign, mind that a hex
  // escape takes in every hex digit that follows it: \xC5 must be followed by something other than
  // 0-9 or a-f, as the closing bracket or the minus sign does here, or the string literal has to
  // be split.
  static const std::vector<menu_table> t = {
      {"menu_bar",
       {{P, "&File", 0, "File and high-level functions", "file_menu"},
        {P, "&Plot", 0, "Plot on screen", "plot_menu"},
        {P, "&Options", 0, "Graphic options", "option_menu"},
        {P, "Points &Selection", 0, "Select and save points", "points_menu"},
        {P, "&X space", 0, "Change the X space", "Xspace_menu"},
        {P, "&Calculations", 0, "Calculation on the data", "calcul_menu"},
        {P, "&Rietveld plot options", 0, "Rietveld files plot options", "PRF_menu"},
        {P, "&Text", 0, "text display", "text_menu"},
        {P, "&External applications", 0, "External applications", "Command_menu"},
        {P, "&Tools", 0, "Some crystallographic tools", "tools_menu"},
        {P, "&Help", 0, "Help and About", "help_menu"}}},
      {"file_menu",
       {{E, "&Open pattern file", 101, "Open pattern file"},
        {E, "Open &raw data file", 102, "Open raw dara file"},
        {E, "Open &Rieveld/profile file", 103, "Open a file for a Rietveld plot"},
        {P, "Open &Microstructural file", 0, "Open a file for microstructural analysis", "file_mic_menu"},
        {E, "open &Buffer file", 105, "Buffer file contains a file name list"},
        {E, "open .&Pvu file", 106, "Open a Plotvue file.PVU"},
        {E, "open .&Pgf file", 107, "Open a Plotvue file.PGF"},
        {G, "&Select files", 108, "select loaded files to plot"},
        {G, "&select section", 109, "select sections to plot"},
        {E, "&View file", 110, "View text of data file"},
        {G, "file &Infos", 111, "Display infos about files"},
        sep,
        {G, "save Sup file", 112, "Save data created by the calculation option"},
        {P, "save data as ...", 0, "Save data", "file_save_data_as_menu"},
        {P, "save graphics &as", 0, "Save graphics", "file_save_graphics_menu"},
        sep,
        {E, "&Reset", 115, "Reset all the arrays"},
        {E, "Open settings file", 116, "Open Plotvue settings file"},
        {E, "&Save settings", 117, "Save Plotvue settings in Plotvue.set"},
        sep,
        {G, "&Print", 118, "Print plot"},
        {P, "&Export graphics", 0, "Export graphics", "file_export_as_menu"},
        sep,
        {E, "E&xit", 16385, "Exit the Plotvue program"}}},
      {"file_mic_menu",
       {{E, "Open &PN_MIC file", 1041, "Open a MIC file (created by Pravon)"},
        {E, "Open &WHP file", 1042, "Open a WHP file for a Williamson Hall Plot"},
        {E, "Open &ASS file", 1043, "Open a ASS file for Average Size Strain plot"},
        {E, "Open &IPC file", 1044, "Open a IPC file (created by Plotvue)"}}},
      {"file_save_data_as_menu",
       {{G, "save data as multicolumns file", 1131, "Save data in a multicolumns format"},
        {G, "save data as XY file", 1132, "Save data in a 2 columns XY format"},
        {G, "save data as INSTRM_0 file", 1133, "Save data in a free format (INSTRM=0)"},
        {G, "save UXD file as single scans", 1134,
         "Save individual scans from multiple scan UXD file (INSTRM10 format)"}}},
      {"file_save_graphics_menu",
       {{G, "Save as .&Pvu file", 1141, "Save Plotvue plot in a file.PVU"},
        {G, "Save as .&Pgf file", 1142, "Save Plotvue plot in a file.PGF"}}},
      {"file_export_as_menu",
       {{G, "export as PostScript file", 1191, "Save as PostScript file (.EPS)"},
        {G, "export as HPGL file", 1192, "Save as HPGL file (.HPG)"},
        {G, "export as BMP file", 1193, "Save as Bitmap file (.BMP)"}}},
      {"plot_menu",
       {{G, "&Focus", 201, "Change X extrema"},
        {G, "&Zoom", 202, "Change X and Y extrema"},
        sep,
        {G, "&Shift", 203, "X and Y plot shifts"},
        {G, "&Offset", 204, "X and Y offset"},
        sep,
        {P, "plot  3D", 0, "Plot in a pseudo-3D mode", "plot_3D_menu"},
        sep,
        {E, "&Frame width", 206, "Enter the frame width"},
        sep,
        {G, "&Error bars", 207, "Plot the Y's sigma as error bars"},
        sep,
        {G, "e&xcluded regions", 210, "Enter excluded regions"},
        {G, "excluded regions &color", 211, "Select a color for the excluded regions"},
        sep,
        {G, "draw &horizontal line", 212, "Draw an horizontal line (Y constant)"},
        {G, "draw &vertical line", 213, "Draw an vertical line (X constant)"},
        sep,
        {G, "selected (hkl) reflexion", 214, "Select and display (hkl) reflexion (single crystal data)"}}},
      {"plot_3D_menu",
       {{G, "plot  3D -", 2051, "Plot in a pseudo-3D mode (default negative parameters)"},
        {G, "plot &3D +", 2052, "Plot in a pseudo-3D mode (default positive parameters)"},
        {G, "&Hidden part", 2053, "Plot or not the hidden parts"},
        {G, "&3d lines", 2054, "Plot or not 3D lines"},
        {G, "&Reverse order", 2055, "Reverse plot order"}}},
      {"option_menu",
       {{P, "Y scale", 0, "Change Y scale", "option_Y_scale_menu"},
        {G, "&Graduations", 302, "Select number of graduations"},
        {G, "Grid", 303, "Plot X,Y grid"},
        {G, "Patterns &Colors", 304, "Change the text colors"},
        {G, "Patterns &Markers", 305, "Select type and size of markers"},
        {G, "Patterns &Style", 306, "Select style plot"},
        {G, "Patterns &Pen width", 307, "Select the pen width"},
        {P, "Background colors", 0, "Change background colors", "option_back_color_menu"},
        {G, "Frame features", 3084, "Change frame features"}}},
      {"option_Y_scale_menu",
       {{G, "Linear Y scale", 3011, "Plot data with linear Y scale"},
        {G, "Log Y scale", 3012, "Plot data with log Y scale"},
        {G, "SQRT(Y) scale", 3013, "Plot data with SRQT(Y) scale"}}},
      {"option_back_color_menu",
       {{E, "Background &Screen color", 308, "Change the screen color in the background"},
        {E, "Background &Text color", 3081, "Change the text color in the background"},
        {E, "Background &Plot color", 3082, "Change the background plot color"},
        {E, "&Frame color", 3083, "Change the frame color"}}},
      {"points_menu",
       {{G, "Automatic peak search", 401, "Search Bragg peaks on pattern"},
        {G, "Save peaks", 402, "Save results of the automatic peaks search"},
        {G, "Save peaks as .PRN file", 403, "Save results of the automatic peaks search in a .PRN file"},
        sep,
        {G, "&Automatic background", 404, "Automatic search of background points"},
        {G, "&Select background points", 405, "Select background points"},
        {G, "Sa&Ve background points", 406, "Save background selected points"},
        sep,
        {G, "&Select points", 407, "Select points"},
        {G, "Sa&Ve selected points", 408, "Save selected points"},
        {kind::popup_grayed, "Save &as ...", 0, "Save selected points as ... file", "save_as_menu"},
        sep,
        {G, "&Add peaks/background points", 410, "Add reflexions to the automatic peaks list"},
        {G, "&Remove peaks/background points", 411, "Remove reflexions from the automatic peaks list"},
        {G, "Cancel display of peaks/background points", 412, "Cancel display of all peaks/background points"}}},
      {"save_as_menu",
       {{G, "Save points for DIKHOT0&4", 4091, "Save points in .ZUZ file for WinDIKHOT04"},
        {G, "Save points for &TREOR", 4092, "Save points in .INP file for Zelvard"},
        {G, "Save points for &ITO", 4093, "Save points in .ITO file for WinITO"},
        {G, "Save points for &McMaille", 4094, "Save points in .DAT file for McMaille (black box mode)"},
        {G, "Save points for &SuperCELL", 4095, "Save points in .SAT file for SuperCELL"}}},
      {"Xspace_menu",
       {{G, "&Enter wavelength (\xC5)", 501, "Enter wavelength (\xC5)"},
        {G, "&2Theta/T.O.F./Energy", 502, "Plot in 2Theta / time of flight or Energy space"},
        {G, "&Q (\xC5-1)", 503, "Plot in Q space"},
        {G, "&d (\xC5)", 504, "Plot in d(\xC5) space"},
        {G, "&sinTheta/l", 505, "Plot in sinTheta / lambda space"},
        {G, "s = 1/&d", 506, "Plot in 1/ d  space"},
        sep,
        {G, "&Change to W.H. plot", 507, "Display Williamson Hall plot [beta* = f(d*)]"},
        {G, "Save data as WHP file", 508, "Save data as Williamson Hall plot file [beta* = f(d*)]"},
        {G, "&Change to ASS plot", 509, "Display Average Size Strain plot [(beta*/d*)2 = f(beta*/d*2)]"},
        {G, "Save data as ASS file", 510,
         "Save data as Average Size Strain plot file [(beta*/d*)2 = f(beta*/d*2)]"},
        sep,
        {G, "&Change wavelength", 511, "Display powder pattern with another wavelength"}}},
      {"calcul_menu",
       {{G, "&Summation", 601, "Plot the data summation"},
        {G, "&Difference", 602, "Plot the difference curve"},
        {G, "&Average", 603, "Plot the averaged curve"},
        {G, "&Multiply X and/or Y", 604, "Multiply X and Y values by a constant value"},
        {G, "&Derivative data", 605, "Derivative data calculation"},
        {P, "&Smoothing", 0, "Smoothing data", "DATA_SMOOTH_menu"},
        {G, "&Normalization", 607, "Plot normalized data"},
        {G, "&Constant time normalisation (UXD)", 608, "Create constant normalized data"},
        sep,
        {G, "&Centroid", 609, "Centroid of points"},
        {G, "&Integration", 610, "Integration between selected_points"},
        sep,
        {G, "&Profile fitting", 611, "Profile peaks fitting"},
        {G, "&Reload data file", 612, "Reload previous data file"},
        {E, "&Fit with CWL .PIK/.NEW", 613, "Profile fitting from a CWL PIK file"},
        {E, "&Fit with TOF .PIK/.NEW", 614, "Profile fitting from a TOF PIK file"},
        sep,
        {P, "&Background substraction", 0, "Background substraction", "DATA_BG_menu"},
        sep,
        {E, "&FWHM (Caglioti)", 617, "Fwhm calculation (Caglioti formula)"},
        {E, "&I.R.F. (U,V,W,X,Y,Z)", 618, "Instrumental Resolution Fonction"},
        {E, "&Read I.R.F. file", 619, "Read I.R.F. file"},
        sep,
        {E, "&Linear fit", 620, "Lineat fit of the microstructural plot"}}},
      {"DATA_SMOOTH_menu",
       {{G, "&Conventional Smoothing", 6061, "Conventional Smoothing"},
        {G, "&Fourier Filtering", 6062, "Smoothing with Fourier Filtering"}}},
      {"DATA_BG_menu",
       {{G, "&Background points", 615, "Selection of background points"},
        {G, "&Data - background", 616, "Remove background contribution"}}},
      {"PRF_menu",
       {{G, "&(hkl) list", 701, "Bragg reflexions list"},
        {G, "&Zero difference", 702, "Plot Yobs-Ycalc = 0"},
        {G, "&Reload Rietveld file", 703, "Reload and plot the Rietveld file"},
        {G, "&Excluded regions", 704, "Plot or not in excluded regions"},
        {G, "&Plot equi-F2 line", 705, "Plot or not the y = x line"}}},
      {"text_menu",
       {{G, "&Open reflexions file", 800, "Open reflexions text file"},
        {G, "&Write reflexions text", 801, "Write reflexions text (hkl indices, positions)"},
        {G, "&Display reflexions list", 802, "Display reflexions list)"},
        {G, "&Filename (ON/OFF)", 803, "Write or not the filenames"},
        {G, "legend &Text", 804, "Enter legends"},
        {G, "&Write graduations", 805, "Write or not the X and Y graduations"},
        {G, "&Negative graduations", 806, "Write or not the Y negative graduations"},
        {P, "text colors", 0, "Change text colors (legend, graduations)", "text_color_menu"},
        {P, "text fonts", 0, "Change text fonts (legend, graduations)", "text_font_menu"},
        {G, "&Legends positions", 809, "Change positions and rotation values for legends"}}},
      {"text_color_menu",
       {{G, "main legend &Color", 8071, "Change the main legend color"},
        {G, "X legend color", 8072, "Change the X legend color"},
        {G, "Y legend color", 8073, "Change the Y legend color"},
        {G, "X graduations color", 8074, "Select X graduations color"},
        {G, "Y graduations color", 8075, "Select Y graduations color"},
        {G, "Indices color", 8076, "Select (hkl) indices color"}}},
      {"text_font_menu",
       {{G, "main legend &Font", 8081, "Change the main legend font"},
        {G, "X legend font", 8082, "Change the X legend font"},
        {G, "Y legend font", 8083, "Change the Y legend font"},
        {G, "X graduations font", 8084, "Select X graduations font"},
        {G, "Y graduations font", 8085, "Select Y graduations font"},
        {G, "File name font", 8086, "Select file name font"},
        {G, "(hkl) indices font", 8087, "Select (hkl) indices font"}}},
      {"Command_menu",
       {{E, "&DOS window", 91, "Open a DOS window"},
        {E, "&Explorer", 92, "Run the Windows explorer in the current folder"},
        {P, "Edit a file", 0, "Edit a file", "Command_edit_menu"},
        {kind::run_pravon, "Run &Pravon", 94},
        {E, "Run &DIKHOT", 98, "Run DIKHOT program"},
        {E, "Run &TREOR", 99, "Run TREOR90 program"},
        {E, "Run &ITO", 910, "Run WinITO program"},
        {E, "Run &SuperCell", 911, "Run SuperCell program"},
        {E, "Run &Tabedit", 912, "Run Tabedit program (edition of PCR files)"},
        {E, "Run &GValenzo", 913, "Run GValenzo program (Distance/Angle/BVS calculations)"},
        {E, "Run &GMapsyn", 914, "Run GMapsyn program (Fourier Maps calculations)"},
        {P, "Run user's programs", 0, "Run programs defined by user", "Command_user_progr_menu"},
        {E, "Select EXE file", 915, "Select EXE file to run"},
        sep,
        {E, "Define applications", 916, "Define system appplications (editor, PDF reader, PostScript viewer ...)"},
        {E, "Launch PDF reader", 917, "Run the PDF reader with a selected .pdf file "},
        {E, "Launch PostScript viewer", 918, "Run the PostScript viewer with a selected PS file "},
        {E, "Launch BMP viewer", 919, "Run the BMP viewer with a selected BMP file "},
        {E, "Launch HGL viewer", 920, "Run the HGL viewer with a selected BMP file "},
        {E, "Launch CIF viewer", 921, "Run the CIF viewer with a selected CIF file "},
        sep,
        {E, "Run the Windows calculator", 922, "Run the Windows calculator"}}},
      {"Command_edit_menu",
       {{E, "*.* file", 93, "Edit a file"},
        {E, "*.&PCR file", 931, "Edit PCR file (input file for Pravon)"},
        {E, "*.&PIK file", 932, "Edit PIK file (input file for profile fitting)"},
        {E, "*.&ZUZ file", 933, "Edit ZUZ file (input file for Dikhot)"},
        {E, "*.&INP file", 934, "Edit IND file (input file for TREOR)"},
        {E, "*.I&TO file", 935, "Edit ITO file (input file for ITO)"},
        {E, "*.&SAT file", 936, "Edit SAT file (input file for SuperCell)"},
        {kind::user_files},
        sep,
        {E, "Plotvue.set file", 9311, "Edit the Plotvue.set settings file"},
        {E, "WDIKHOT04.ini file", 9312, "Edit the WDIKHOT04.ini settings file"},
        {E, "ZELVARD.ini file", 9313, "Edit the ZELVARD.ini settings file"}}},
      {"Command_user_progr_menu", {{kind::user_programs}}},
      {"tools_menu",
       {{E, "&Space groups info", 1001, "get info about space group"},
        {E, "Unit cell &volume calculation", 1002, "Calculation of the volume of a unit cell"},
        {E, "Molecular &weight calculation", 1003, "Calculation of molecular weight"}}},
      {"help_menu",
       {{P, "&User's guides", 0, "Edit user's guides", "user_guide_menu"},
        {P, "Plotvue news?", 0, "What's new in Plotvue ?", "plotvue_news_menu"},
        {P, "Pravon news?", 0, "What's new in Pravon", "pravon_news_menu"},
        {E, "&Settings", 1120, "Plotvue.set"},
        {kind::help_files, "Help Files (ON/OFF)", 1121, "Display or not help files"},
        {E, "Plotvue Help file", 1122, "load the Plotvue.HLP file"},
        sep,
        {E, "&Plotvue web site", 1123, "Internet access to the Plotvue web site"},
        {E, "&Download Plotvue", 1124, "Download Plotvue in the Plotvue web site"},
        {E, "Download &Pravon Suite", 1125, "Download Pravon Suite in the Pravon web site"},
        sep,
        {P, "Links to", 0, "Links to powder diffraction web sites", "links_to_menu"},
        sep,
        {E, "&About", 1129, "What can you tell me about the program"}}},
      {"user_guide_menu",
       {{P, "Plotvue user's guide", 0, "Edit Plotvue user's guide", "user_guide_menu_plotvue"},
        {P, "Pravon user's guide", 0, "Edit Pravon user's guide", "user_guide_menu_pravon"},
        {E, "&Dikhot user's guide", 1107, "Edit Dikhot user's guide"},
        {E, "&Treor user's guide", 1108, "Edit Treor user's guide"},
        {E, "&ITO user's guide", 1109, "Edit ITO user's guide"},
        {E, "&SuperCell user's guide", 1110, "Edit SuperCell user's guide"},
        {E, "&Pravon Studio user's guide", 1111, "Pravon Studio user's guide"},
        {P, "Kovrep user's guide", 0, "Edit Kovrep user's guide", "user_guide_menu_Kovrep"},
        {P, "Sxredux user's guide", 0, "Edit Sxredux user's guide", "user_guide_menu_Sxredux"}}},
      {"user_guide_menu_plotvue",
       {{E, "Plotvue user's guide (ASCII format)", 1101, "Edit Plotvue user's guide (ASCII document)"},
        {E, "&Plotvue user's guide (PDF format)", 1102, "Display Plotvue user's guide (Plotvue.pdf)"}}},
      {"user_guide_menu_pravon",
       {{E, "Pravon user's guide (ASCII format)", 1103, "Edit Pravon user's guide"},
        {E, "&Pravon manual (PDF format)", 1104, "Display Pravon user's guide (Pravon_manual.pdf)"},
        {E, "&Pravon manual (HTML format)", 1105, "Display Pravon user's guide (Pn_frame.HTML)"},
        {E, "&Pravon and tof data treatmant", 1106,
         "Display 'Pravon and TOF data' user's guide (TOF_pravon.pdf)"}}},
      {"user_guide_menu_Kovrep",
       {{E, "Kovrep user's guide (ASCII format)", 1112, "Edit Kovrep user's guide"},
        {E, "&Kovrep manual (HTML format)", 1113, "Display Kovrep user's guide (Kovrep.htm)"}}},
      {"user_guide_menu_Sxredux",
       {{E, "Sxredux user's guide (ASCII format)", 1114, "Edit Sxredux user's guide"},
        {E, "&Sxredux manual (HTML format)", 1115, "Display Sxredux user's guide (Sxredux.htm)"}}},
      {"plotvue_news_menu",
       {{E, "Plotvue news? (ASCII format)", 1116, "What's new in Plotvue ? (ASCII document)"},
        {E, "Plotvue news? (HTML format)", 1117, "What's new in Plotvue ? (HTML document)"}}},
      {"pravon_news_menu",
       {{E, "Pravon news? (ASCII format)", 1118, "What's new in Pravon ? (ASCII document)"},
        {E, "Pravon news? (HTML format)", 1119, "What's new in Pravon ? (HTML document)"}}},
      {"links_to_menu",
       {{E, "CCP14", 1127, "Link to the CCP14 web site"},
        {E, "IUCr", 1128, "Link to the IUCr web site (powder commission)"},
        {kind::web_sites}}},
  };
  return t;
}

// How many records a row stands for.
int row_count(const row& r) {
  // Must agree with fill_row: menu_array sizes each array by the sum of these counts, and fill_row
  // writes through an unchecked index. A kind that writes more records than it reports here would
  // run past the end of the array; one that writes fewer would leave unfilled records at the
  // bottom of the menu.
  switch (r.k) {
    case kind::user_files: return static_cast<int>(menu_module::idm_edit_user_file.size());
    case kind::user_programs: return static_cast<int>(menu_module::idm_run_user_progr.size());
    case kind::web_sites: return static_cast<int>(menu_module::idm_user_web_site.size());
    // Separators and popups count as one record too; the items of a popup's sub-menu are counted
    // in their own table.
    default: return 1;
  }
}

// Owns the records of all menus, keyed by table name. A std::map doesn't move its values when
// others are added, and the vectors are sized once, so a reference to an array or to an item holds
// until clear() empties the map.
std::map<std::string, std::vector<realwin::menu_item>>& arrays() {
  static std::map<std::string, std::vector<realwin::menu_item>> a;
  return a;
}

// Element k (1-based) of a settings array, blank when it is not allocated that far.
std::string element(const plotvue_params::farray<std::string>& a, int k) {
  // The length is tested before a(k) is evaluated, so a settings array that is empty or too short
  // gives blanks instead of a read past its end. With two entries allocated, k = 2 gives the
  // second and k = 3 gives an empty string.
  return k <= static_cast<int>(a.size()) ? fortio::trim(a(k)) : std::string();
}

void fill(std::vector<realwin::menu_item>& items, const menu_table& table);

// Writes the records of one row from items[n] on and moves n past them, by exactly row_count(r).
// The caller keeps n across the rows of a menu, which is how a group row pushes the items after it
// further down. Texts and states that depend on the settings are taken as they are at this moment,
// so the settings must be in place before the menus are filled.
void fill_row(std::vector<realwin::menu_item>& items, std::size_t& n, const row& r) {
  using realwin::set_menu_item;
  // There is no default case, so a new kind needs its own branch here. Without one its row would
  // write nothing and leave n unchanged, and the rows after it would land one record too early.
  switch (r.k) {
    case kind::enabled:
    case kind::grayed:
      // A command item: it has an id and an empty sub-menu. Both kinds differ only in the flag, so
      // a grayed item has its id from the start and can be found by item(int) in order to change
      // its state later.
      set_menu_item(items[n++], r.label, r.help, {}, {}, r.id,
                    r.k == kind::grayed ? realwin::menu_grayed : realwin::menu_enabled);
      return;
    case kind::separator:
      // The id is 0 and the texts are blank; the flag alone tells this record from an ordinary
      // item, and item(int) tests it.
      set_menu_item(items[n++], {}, {}, {}, {}, 0, realwin::menu_separator);
      return;
    case kind::popup:
    case kind::popup_grayed: {
      // The sub-menu's array already has its full length here, because menu_array sizes all arrays
      // together, but its items may still be blank: fill writes them after this record. The array
      // must therefore not be resized afterwards.
      auto& sub = menu_module::menu_array(r.sub);
      set_menu_item(items[n++], r.label, r.help, {}, sub, 0,
                    r.k == kind::popup_grayed ? realwin::menu_grayed : realwin::menu_enabled);
      return;
    }
    case kind::run_pravon:
      // The row has no help text of its own; it is put together from the path in the settings. A
      // path of "pn.exe", for example, gives "Run pn.exe Rietveld program". The text is not
      // refreshed here if the path changes later.
      set_menu_item(items[n++], r.label, "Run " + fortio::trim(pv.Pravon.path) + " Rietveld program", {},
                    {}, r.id, realwin::menu_enabled);
      return;
    case kind::help_files:
      // The check mark shows the setting as it stands when the menus are filled. Whatever toggles
      // the setting afterwards has to update the flag of item 1121 itself.
      set_menu_item(items[n++], r.label, r.help, {}, {}, r.id,
                    pv.help_files ? realwin::menu_checked : realwin::menu_enabled);
      return;
    case kind::user_files:
      // Settings arrays count from 1 and the id array from 0, hence k and k - 1: the first
      // extension goes with id 937, the fourth with 9310. All four records are written even when
      // fewer file types are set; the spare ones get an empty label and the bare help text "Edit
      // ".
      for (int k = 1; k <= row_count(r); ++k)
        set_menu_item(items[n++], element(pv.user_file_extension, k),
                      "Edit " + element(pv.user_file_type, k), {}, {},
                      menu_module::idm_edit_user_file[k - 1], realwin::menu_enabled);
      return;
    case kind::user_programs:
      // Twelve records are written however many programs the settings define, since the array was
      // sized for twelve. With three programs, ids 9901 to 9903 get their names, and 9904 to 9912
      // keep their ids with blank label and help.
      for (int k = 1; k <= row_count(r); ++k) {
        std::string name, help;
        // The entries are structures, not strings, so element() can't be used and the bound is
        // tested here. Both fields are read only inside the test; otherwise name and help stay
        // empty.
        if (k <= static_cast<int>(pv.user_programs.size())) {
          // The label is cut to 16 characters, after trimming; the help text is kept whole. An
          // empty name passes through, as substr(0, ...) is valid on an empty string.
          name = fortio::trim(pv.user_programs(k).name).substr(0, 16);
          help = fortio::trim(pv.user_programs(k).help);
        }
        set_menu_item(items[n++], name, help, {}, {}, menu_module::idm_run_user_progr[k - 1],
                      realwin::menu_enabled);
      }
      return;
    case kind::web_sites:
      // Same pairing as for the user files: site 1 has id 1281 and site 5 has id 1285. The name is
      // cut to 32 characters for the label, the comment is not cut, and a site that isn't set
      // gives an empty label with the help text "Link to the ".
      for (int k = 1; k <= row_count(r); ++k)
        set_menu_item(items[n++], element(pv.web_site_name, k).substr(0, 32),
                      "Link to the " + element(pv.web_site_comment, k), {}, {},
                      menu_module::idm_user_web_site[k - 1], realwin::menu_enabled);
      return;
  }
}

// Finds the description of a menu, where menu_array finds its records; filling a menu needs both
// under the same name. The search compares the text, not the pointers, and the result refers into
// the static table, so it can be held for the whole run.
const menu_table& table_of(const std::string& name) {
  for (const auto& t : tables())
    if (name == t.name) return t;
  throw std::out_of_range("no menu " + name);
}

// Fills a menu's items, each popup's sub-menu right after the popup item.
void fill(std::vector<realwin::menu_item>& items, const menu_table& table) {
  // Counts records, not rows, and is local to this call, so each nested sub-menu starts again at
  // its own first record.
  std::size_t n = 0;
  for (const row& r : table.rows) {
    fill_row(items, n, r);
    // Goes down depth first: under help_menu, user_guide_menu and its own sub-menus are complete
    // before plotvue_news_menu is begun. The nested call writes to another array and resizes none,
    // so items stays valid across it. The recursion ends only because no menu leads back to
    // itself; a popup naming one of the menus above it would never finish.
    if (r.sub && std::string(table.name) != "menu_bar") fill(menu_module::menu_array(r.sub), table_of(r.sub));
  }
}

}  // namespace

namespace menu_module {

std::vector<realwin::menu_item>& menu_bar() { return menu_array("menu_bar"); }

// Gives access to one array and, on the way, creates them all when none exist. The records come
// out unfilled: texts, ids and flags are there only after menu_definition has run. The reference
// must not be kept across clear(), nor the array resized through it.
std::vector<realwin::menu_item>& menu_array(const std::string& name) {
  auto& a = arrays();
  // True on the first call and again after clear(). The arrays are sized in one pass, not one by
  // one on demand, so that a popup finds its sub-menu at full length however the calls are
  // ordered.
  if (a.empty())
    for (const auto& t : tables()) {
      int count = 0;
      for (const row& r : t.rows) count += row_count(r);
      // Sized by records, not rows: links_to_menu has 3 rows but gets 1 + 1 + 5 = 7 records, and
      // Command_edit_menu turns 12 rows into 7 + 4 + 1 + 3 = 15.
      a[t.name].resize(count);
    }
  // Looked up with find because operator[] would add an empty array for a mistyped name, and the
  // mistake would pass unnoticed. An unknown name throws std::out_of_range instead.
  const auto it = a.find(name);
  if (it == a.end()) throw std::out_of_range("no menu " + name);
  return it->second;
}

const std::vector<std::string>& menu_array_names() {
  // Built once from the table, not from the record map, so the names keep table order (the map
  // would give them alphabetically) and survive clear().
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& t : tables()) out.push_back(t.name);
    return out;
  }();
  return names;
}

// Searches the records themselves, menu by menu in table order, so the ids must have been written
// by menu_definition first. Popups and separators are passed over: they carry id 0 and are no
// commands, and have to be reached by menu and position. An id that isn't found throws
// std::out_of_range. The reference is to the live record, so a change made through it changes the
// menu's own entry.
realwin::menu_item& item(int command_id) {
  for (const auto& name : menu_array_names())
    for (auto& it : menu_array(name))
      if (it.command_id == command_id && it.submenu_count == 0 && !(it.flags & realwin::menu_separator))
        return it;
  throw std::out_of_range("no menu item " + std::to_string(command_id));
}

// Separators take up positions: in file_menu the 12th item is a dividing line, so
// item("file_menu", 13) is "save Sup file", id 112. at() checks the range; position 0 becomes a
// huge unsigned index and throws std::out_of_range, like a position past the end.
realwin::menu_item& item(const std::string& menu, int pos) { return menu_array(menu).at(pos - 1); }

// The style is tested along with the id so that a slot which isn't a button can't match by
// whatever id it holds. The slots must have been filled before; if no button has the id,
// std::out_of_range is thrown.
realwin::toolbar_item& powder_slot(int command_id) {
  for (auto& s : powder_toolbar)
    if (s.style == realwin::toolbar_button && s.command_id == command_id) return s;
  throw std::out_of_range("no toolbar button " + std::to_string(command_id));
}

void clear() {
  // Emptying the map is what makes the next menu_array call size the arrays anew. References to
  // menus or items taken earlier are dangling from here on, and the new records stay unfilled
  // until menu_definition runs again.
  arrays().clear();
  powder_toolbar = {};
  single_crystal_toolbar = {};
  std_tool_bitmap = {};
  resource_bitmap.clear();
  status_bar = {};
  nb_status_in_status_bar = 0;
  fenetre_principale = 0;
  introduction_brush = 0;
}

}  // namespace menu_module

// Fills in two passes: first the records of the bar, then each of its menus with everything below
// it. The first call to menu_bar sizes the arrays, so no other preparation is needed apart from
// the settings, which are read while the rows are filled. It returns 0; an unknown sub-menu name
// shows up as an exception, not as a return value.
int menu_definition() {
  auto& bar = menu_module::menu_bar();
  const auto& bar_table = table_of("menu_bar");
  std::size_t n = 0;
  // Uses fill_row and not fill, so the bar's records are written in one run without going down
  // into the menus.
  for (const row& r : bar_table.rows) fill_row(bar, n, r);
  // Every row of the bar must be a popup with a sub-menu, as r.sub is used here without a test. A
  // separator or a plain command in the bar would need a check first.
  for (const row& r : bar_table.rows) fill(menu_module::menu_array(r.sub), table_of(r.sub));
  return 0;
}

namespace menu_module {

// Answers from the table, not from the records, so it works before menu_definition has run and
// after clear(), and reports an unknown id as false where item(int) throws.
bool is_menu_command(int command_id) {
  for (const auto& t : tables())
    for (const row& r : t.rows) {
      // The group rows hold no id of their own and are matched against their id arrays. An id of a
      // group counts even when the settings leave its entry blank: 9912 gives true with only three
      // user programs defined.
      switch (r.k) {
        case kind::user_files:
          if (std::ranges::find(idm_edit_user_file, command_id) != idm_edit_user_file.end()) return true;
          break;
        case kind::user_programs:
          if (std::ranges::find(idm_run_user_progr, command_id) != idm_run_user_progr.end()) return true;
          break;
        case kind::web_sites:
          if (std::ranges::find(idm_user_web_site, command_id) != idm_user_web_site.end()) return true;
          break;
        default:
          // Popups and separators share id 0, so without the first test a command id of 0 would be
          // reported as a menu item. The rows for Pravon and for the help files come through here
          // too, since they carry ordinary ids.
          if (r.id != 0 && r.id == command_id) return true;
      }
    }
  return false;
}

}  // namespace menu_module
