// The settings reader, section by section: each case is a small settings file and what
// the state holds after reading it.
#include <functional>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_ini.h"
#include "pvu_set.h"
#include "realwin_headless.h"

using plotvue_params::pv;

namespace {

// Red is the lowest byte, so rgb(0, 128, 0) is 32768 and rgb(255, 0, 0) is 255. The settings may
// give a colour either way, as RGB(...) or as this integer.
constexpr int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// The check takes no arguments because the reader leaves its results in the global pv. It
// therefore has to run right after the start that belongs to its text.
struct reader_case {
  const char* name;
  const char* text;
  std::function<void()> check;
};

}  // namespace

class SettingsReader : public plotvue_test::scratch_test {
 protected:
  // Start-up on a settings file in the current folder.
  void start_with(const std::string& text) {
    // The file must exist before the start, since start-up is what reads it.
    write_file("plotvue.set", text);
    start_plotvue();
  }
};

TEST_F(SettingsReader, SectionsTakeTheirValuesOrTheirDefaults) {
  const reader_case cases[] = {
      {"lower-case heading and switch", "[log file]\n y\n", [] { EXPECT_TRUE(pv.log_file); }},
      {"commented first mention hides the section",
       "! see [LOG FILE] below\n[LOG FILE]\nY\n", [] { EXPECT_FALSE(pv.log_file); }},
      {"the first of two sections wins", "[LOG FILE]\nN\n[LOG FILE]\nY\n",
       [] { EXPECT_FALSE(pv.log_file); }},
      {"window corrected into the screen", "[MAIN WINDOW POSITION AND SIZE]\n 0.9 0.9 0.5 0.5\n",
       [] {
         // 0.9 + 0.5 goes past the edge of the screen, which is 1 wide. The position gives way and
         // the size stays: 0.1 + 0.5 = 0.6 fits.
         EXPECT_FLOAT_EQ(pv.pvu_window.x, 0.1f);
         EXPECT_FLOAT_EQ(pv.pvu_window.y, 0.1f);
         EXPECT_FLOAT_EQ(pv.pvu_window.width, 0.5f);
         EXPECT_FLOAT_EQ(pv.pvu_window.height, 0.5f);
       }},
      {"window too wide", "[MAIN WINDOW POSITION AND SIZE]\n 0.1 0.1 0.95 0.5\n",
       [] { EXPECT_FLOAT_EQ(pv.pvu_window.width, 0.9f); }},
      {"window with three values", "[MAIN WINDOW POSITION AND SIZE]\n 0.2 0.2 0.5\n", [] {
         // An incomplete line is dropped as a whole, so x is 0.1 and not the 0.2 given. This
         // differs from the case above, where a complete line is corrected: at x = 0.1 a width of
         // 0.95 comes back as 0.9.
         EXPECT_FLOAT_EQ(pv.pvu_window.x, 0.1f);
         EXPECT_FLOAT_EQ(pv.pvu_window.width, 0.8f);
       }},
      {"help program after the switch", "[HELP FILES]\n Y yelp\n", [] {
         EXPECT_TRUE(pv.help_files);
         EXPECT_EQ(pv.winhelp, "yelp");
       }},
      {"data styles: two lines, then the table", "[PLOT OPTIONS SETTINGS]\n! header\n"
       "  1   255  4  1.5  1  1\n  2 RGB(  0,128,  0)   4   1.5   1   1\n\n", [] {
         // Style 1 gives its colour as a plain integer and style 2 as RGB with blanks inside. The
         // table has two lines, so styles 3 and 11 show the defaults.
         EXPECT_EQ(pv.set_pattern(1).color, 255);
         EXPECT_EQ(pv.set_pattern(2).color, 32768);
         EXPECT_FLOAT_EQ(pv.set_pattern(2).size, 1.5f);
         EXPECT_EQ(pv.set_pattern(3).color, rgb(0, 128, 0));
         EXPECT_EQ(pv.set_pattern(11).color, rgb(0, 0, 255));
         EXPECT_EQ(pv.pattern(2).color, 32768);  // copied into the working styles
       }},
      {"profile styles all or nothing; options read after the bad line",
       "[PRF PLOT OPTIONS]\n!\n 1 RGB(1,1,1) 4 1.5 0 1\n 2 RGB(2,2,2) 1 0 1 1\n bad\n"
       " WRITE_Y_NEGATIVE_GRADUATIONS = 0\nwrite_prf_filename=0\n", [] {
         // The first two lines are well formed, yet style 1 has its default red and not
         // RGB(1,1,1): one bad line discards the whole table.
         EXPECT_EQ(pv.set_PRF_pattern(1).color, rgb(255, 0, 0));
         EXPECT_EQ(pv.set_PRF_pattern(4).type, 8);
         // The switches below the bad line still count. One is in capitals with blanks around the
         // equals sign, the other in small letters without blanks, and both are recognised.
         EXPECT_FALSE(pv.write_neg_grad);
         EXPECT_FALSE(pv.legend_PRF_filename.write);
       }},
      {"edit files with one line", "[EDIT FILES]\n! header\n *.ins ! SHELX file\n", [] {
         // The text before the exclamation mark is the extension and the text after it the
         // description.
         EXPECT_EQ(pv.user_file_extension(1), "*.ins");
         EXPECT_EQ(pv.user_file_type(1), "SHELX file");
         EXPECT_TRUE(pv.user_file_extension(2).empty());
         // The number of entries stays 4 although one is filled, so code that goes through them
         // has to expect empty ones.
         EXPECT_EQ(pv.nb_user_files, 4);
       }},
      {"data file extensions: entry 3 given, 0 ends the list",
       "[DATA FILES EXTENSIONS]\n! header\n"
       "       3              *.D1A                                 !Old D1A data\n"
       "       0              *.X                                   !none\n"
       "       4              *.Y                                   !never read\n", [] {
         // The leading number chooses the entry, not the place of the line in the section.
         EXPECT_EQ(pv.plotvue_data_file(3).extension, "*.D1A");
         EXPECT_EQ(pv.plotvue_data_file(3).type, "Old D1A data");
         // The line numbered 0 stopped the reading, so entry 4 keeps its default and "*.Y" is not
         // taken.
         EXPECT_EQ(pv.plotvue_data_file(4).extension, "*.DAT;*.D1B");
         // The other file lists are filled with their defaults, although the section in the file
         // concerns the data files.
         EXPECT_EQ(pv.prof_fit_file(2).type, "101: Pravon PRF file");
         EXPECT_EQ(pv.MIC_file(4).extension, "*.IPC");
       }},
      {"default formats 3 and 52", "[MY DEFAULT FORMAT]\n 3 52\n", [] {
         EXPECT_EQ(pv.my_default_format, 3);
         EXPECT_EQ(pv.my_raw_data_default_format, 52);
       }},
      {"default format out of range", "[MY DEFAULT FORMAT]\n 3 60\n", [] {
         // 60 is refused and takes the valid 3 with it: all three formats return to their defaults
         // 1, 56 and 101.
         EXPECT_EQ(pv.my_default_format, 1);
         EXPECT_EQ(pv.my_raw_data_default_format, 56);
         EXPECT_EQ(pv.my_rietveld_default_format, 101);
       }},
      {"default format 105 no longer exists", "[MY DEFAULT FORMAT]\n 3 52 105\n",
       [] { EXPECT_EQ(pv.my_default_format, 1); }},
      {"command-line formats in the writer's order", "[MY COMMAND LINE DEFAULT FORMATS]\n 1 102 53\n",
       [] {
         // The first value is for .dat files. The other two are told apart by their values and not
         // by their order, so 102 goes to prf and 53 to uxd here and in the next case alike.
         EXPECT_EQ(pv.my_cmd_line_default_format_uxd, 53);
         EXPECT_EQ(pv.my_cmd_line_default_format_prf, 102);
       }},
      {"command-line formats in the other order", "[MY COMMAND LINE DEFAULT FORMATS]\n 1 53 102\n",
       [] {
         EXPECT_EQ(pv.my_cmd_line_default_format_uxd, 53);
         EXPECT_EQ(pv.my_cmd_line_default_format_prf, 102);
       }},
      {"command-line formats, two values", "[MY COMMAND LINE DEFAULT FORMATS]\n 1 101\n", [] {
         // The value 101 is recognised as a prf format even in second place, and the format not
         // given keeps its default 56.
         EXPECT_EQ(pv.my_cmd_line_default_format_prf, 101);
         EXPECT_EQ(pv.my_cmd_line_default_format_uxd, 56);
       }},
      {"command-line formats, bad .dat", "[MY COMMAND LINE DEFAULT FORMATS]\n 0 53 102\n", [] {
         // A refused .dat value discards the line, so the valid 53 and 102 are lost as well.
         EXPECT_EQ(pv.my_cmd_line_default_format_dat, 1);
         EXPECT_EQ(pv.my_cmd_line_default_format_uxd, 56);
         EXPECT_EQ(pv.my_cmd_line_default_format_prf, 101);
       }},
      {"screen colours: integer and short colour text",
       "[BACKGROUND SCREEN]\n screen: RGB(1,2,3)\n text: 255\n plot: RGB(1,2)\n", [] {
         // Here each line stands for itself: the incomplete RGB(1,2) gives the default white for
         // the plot, while the two lines before it are kept. The frame has no line at all and gets
         // 0.
         EXPECT_EQ(pv.back_screen_color, rgb(1, 2, 3));
         EXPECT_EQ(pv.back_text_color, 255);
         EXPECT_EQ(pv.back_plot_color, rgb(255, 255, 255));
         EXPECT_EQ(pv.frame_color, 0);
       }},
      {"resolution: comment skipped, five values",
       "[MY RESOLUTION PARAMETERS (U,V,W,X,Y,Z)]\n! comment\n 0.1 -0.2 0.3 0.4 0.5\n", [] {
         // Five values fill U, V, W, X and Y in that order and leave Z at 0.
         EXPECT_FLOAT_EQ(pv.my_Y, 0.5f);
         EXPECT_FLOAT_EQ(pv.my_Z, 0.0f);
         EXPECT_EQ(pv.IRESO, 1);
         EXPECT_TRUE(pv.IRF_known);
       }},
      {"resolution under a commented heading", "! [MY RESOLUTION PARAMETERS]\n! c\n 1 2 3 4\n", [] {
         // A heading behind an exclamation mark still opens this section, unlike [LOG FILE] above.
         // With four values the last goes to Z and not to X, and IRESO becomes -2 where five
         // values gave 1.
         EXPECT_FLOAT_EQ(pv.my_W, 3.0f);
         EXPECT_FLOAT_EQ(pv.my_Z, 4.0f);
         EXPECT_EQ(pv.IRESO, -2);
       }},
      {"resolution with two values", "[MY RESOLUTION PARAMETERS]\n 1 2\n", [] {
         // Two values are too few, so nothing is taken: U is 0 and not 1, and the resolution
         // counts as unknown.
         EXPECT_FALSE(pv.IRF_known);
         EXPECT_FLOAT_EQ(pv.my_U, 0.0f);
       }},
      {"equal wavelengths", "[MY WAVELENGTHS (A)]\n 1.5406 1.5406\n", [] {
         // Two equal wavelengths stand for a single line, so the intensity ratio is 1. The next
         // case has two different ones and gets 0.5.
         EXPECT_FLOAT_EQ(pv.alpha2, 1.5406f);
         EXPECT_FLOAT_EQ(pv.ratio_I, 1.0f);
       }},
      {"X-ray doublet", "[MY X-Rays WAVELENGTHS (A)]\n 0.7093 0.7136\n", [] {
         EXPECT_FLOAT_EQ(pv.alpha2, 0.7136f);
         EXPECT_FLOAT_EQ(pv.ratio_I, 0.5f);
       }},
      {"five wavelengths", "[MY WAVELENGTHS (A)]\n 1 2 3 4 5\n", [] {
         // With five numbers the line is refused and the default pair returns, although the first
         // two could have been used.
         EXPECT_FLOAT_EQ(pv.alpha1, 1.5406f);
         EXPECT_FLOAT_EQ(pv.alpha2, 1.54433f);
       }},
      {"frame width out of range", "FRAME WIDTH [0.2-0.8]\n 0.9\n",
       [] { EXPECT_FLOAT_EQ(pv.cadre.largeur_tmp, 0.7f); }},
      {"frame width", "FRAME WIDTH [0.2-0.8]\n 0.55\n",
       [] { EXPECT_FLOAT_EQ(pv.cadre.largeur_tmp, 0.55f); }},
      {"frame features with five values", "[FRAME FEATURES]\n 3 3 1 4 3\n", [] {
         EXPECT_EQ(pv.major_Y_tics.thickness, 3);
         EXPECT_EQ(pv.minor_Y_tics.length, 3);
         EXPECT_EQ(pv.major_X_tics.length, 4);
       }},
      {"frame features out of range", "[FRAME FEATURES]\n 2 2 2 2 2 2 2 12 2\n", [] {
         // The eighth value, 12, is out of range and voids the line: the frame thickness is 3 and
         // not the 2 that was given.
         EXPECT_EQ(pv.frame_line_thickness, 3);
         EXPECT_EQ(pv.minor_X_tics.length, 3);
         EXPECT_EQ(pv.minor_X_tics.thickness, 1);
       }},
      {"graduations", "[GRADUATIONS]\n 0 6\n", [] {
         // 0 asks for automatic graduations on X, and 6 fixes the number on Y and turns its
         // automatic mode off.
         EXPECT_TRUE(pv.grad_auto_X);
         EXPECT_FALSE(pv.grad_auto_Y);
         EXPECT_EQ(pv.grad_Y.nb, 6);
       }},
      {"grid on X only", "[GRID]\n 1 0\n", [] {
         // The two numbers are switches for X and Y. The value 2 does not switch a grid on, as the
         // next case shows.
         EXPECT_TRUE(pv.grille_X);
         EXPECT_FALSE(pv.grille_Y);
       }},
      {"grid 2 2 is no grid", "[GRID]\n 2 2\n", [] { EXPECT_FALSE(pv.grille_X || pv.grille_Y); }},
      {"text colours: the Y legend blue", "[TEXT COLORS]\n a: RGB(0,0,0)\n b:\n c: RGB(  0,  0,255)\n",
       [] {
         // Colours go by the place of the line, not by its label: the third line is the Y legend
         // whatever stands before the colon. The second line has no colour, and the reading goes
         // on past it.
         EXPECT_EQ(pv.legend_Y.color, rgb(0, 0, 255));
         EXPECT_EQ(pv.legend_X.color, 0);
         EXPECT_EQ(pv.grad_X.color, 0);
       }},
      {"main title rotated back to its default",
       "[LEGENDS POSITIONS AND ROTATION]\n X: 0.5 0.9 0\n Y: 0.1 0.4\n main: -1.0 0.05 45.0\n", [] {
         // Lines are judged one by one. X has its three numbers and is taken, while Y, with two,
         // falls back without affecting the others.
         EXPECT_FLOAT_EQ(pv.legend_X.position_X, 0.5f);
         EXPECT_FLOAT_EQ(pv.legend_Y.position_X, 0.05f);  // two numbers: its default
         EXPECT_FLOAT_EQ(pv.legend_Y.rotation, 90.0f);
         // The 45 degrees given for the main title are not kept; its rotation is expected at 0.
         EXPECT_FLOAT_EQ(pv.legend_main.rotation, 0.0f);
       }},
      {"excluded-region colour", "[EXCLUDED REGION COLOR]\n   RGB(10, 20, 30)\n",
       [] { EXPECT_EQ(pv.excluded_region_color, rgb(10, 20, 30)); }},
      {"after-run words in any case", "[AFTER PRAVON RUN]\n  Draw_PST  no_plot_prf edit_new\n",
       [] {
         // The words may come in any order and any case, and an action that is not named stays
         // off. The next case adds a fourth word to the same three and the line no longer counts,
         // so plot_prf remains true.
         EXPECT_FALSE(pv.plot_prf);
         EXPECT_TRUE(pv.edit_new && pv.draw_pst);
         EXPECT_FALSE(pv.edit_pcr);
       }},
      {"after-run line of four words", "[AFTER PRAVON RUN]\n  no_plot_prf edit_new draw_pst x\n",
       [] { EXPECT_TRUE(pv.plot_prf); }},
  };
  for (const auto& c : cases) {
    // Names the case in any failure below, since all the cases run through the same few lines.
    SCOPED_TRACE(c.name);
    // pv is global and outlives the case. Without a fresh state, a value read in one case could
    // pass for a default in the next.
    pv = plotvue_params::state_type{};
    realwin::headless::reset();
    start_with(c.text);
    c.check();
  }
}

TEST_F(SettingsReader, MissingIrfFileIsReportedAtStartUpOnly) {
  // The quotes let the file name contain a blank.
  start_with("[MY IRF FILE]\n 4 'no such.irf'\n");
  EXPECT_TRUE(pv.scroll_name.irf.empty());
  // The name is cleared because the file is missing, but the type 4 read from the same line stays.
  EXPECT_EQ(pv.IRESO, 4);
  EXPECT_EQ(plotvue_test::transcript_lines_with("no such.irf Erroneous IRF file defined in Plotvue.set !").size(), 1u);
  // The start-up report is removed first, so that the search below sees just what reinitialisation
  // adds.
  realwin::headless::clear_transcript();
  reinitialisation();
  EXPECT_TRUE(plotvue_test::transcript_lines_with("Erroneous IRF").empty());
  write_file("good.irf", "IRF\n");
  start_with("[MY IRF FILE]\n 3  good.irf\n");
  // Once the file exists its name is kept, here given without quotes.
  EXPECT_EQ(pv.scroll_name.irf, "good.irf");
}

TEST_F(SettingsReader, WorkingFolderAndLastFileComeFromPlotvueDir) {
  // The variable has to be set before the start, which looks for plotvue.dir in that folder. The
  // final 1 replaces a value that is already in the environment.
  setenv("PLOTVUE", dir_.c_str(), 1);
  write_file("plotvue.dir", "  /data/run\nmy_refinement.prf\n 101\n");
  start_plotvue();
  // The leading blanks are dropped and a closing slash is added, so a file name can be appended
  // directly.
  EXPECT_EQ(pv.data_directory, "/data/run/");
  // The .prf name is stored as the Rietveld file and the pattern name stays empty. The format 101
  // on the third line goes to both format settings below.
  EXPECT_EQ(pv.scroll_name.rietveld, "my_refinement.prf");
  EXPECT_TRUE(pv.scroll_name.pattern.empty());
  EXPECT_EQ(pv.my_rietveld_default_format, 101);
  EXPECT_EQ(pv.my_default_format, 101);
}

// Paths keep their case: a case-sensitive file system finds them.
TEST_F(SettingsReader, ProgramsAreKeyedWithoutCaseAndKeepTheirPaths) {
  // A program line is name = path ! help ! version. The three sections end differently: a blank
  // line closes [RUN PROGRAMS], does not close [SYSTEM APPLICATIONS], and in [WEB SITES] the line
  // without an equals sign ends the list.
  start_with(
      "[RUN PROGRAMS]\n"
      " pravon = /opt/Suite/bin/WPravon    ! refinement  !  Windows version\n"
      " Dikhot04 = \"/opt/My Tools/wdikhot04\" ! indexing !  Windows version\n"
      " ITOX = /usr/bin/ito\n"
      " Edit = /usr/bin/Notepad.EXE ! editor\n"
      " PRAVON = /opt/Suite/bin/WPravon2    ! again  !  Windows version\n"
      " MyProg = /home/Me/Run.sh  ! Pravon build of mine  !  DOS version (2)\n"
      " Other = /home/Me/other  ! just help\n"
      " Short = /home/Me/short.lnk  ! link ! DOS version (1)\n"
      "\n"
      " Ignored = after the blank line ! x\n"
      "[SYSTEM APPLICATIONS]\n"
      " browser = /usr/bin/Firefox ! with a remark\n"
      "\n"
      " PDFReader=/usr/bin/Evince\n"
      " unknown = x\n"
      "[WEB SITES]\n"
      " Suite home page of the project = https://Example.org/Suite ! The suite\n"
      " b = https://b.example\n"
      " no equals sign\n"
      " c = https://c.example\n");
  // "pravon" and "PRAVON" are the same key, and the later line replaces the earlier one.
  EXPECT_EQ(pv.Pravon.path, "/opt/Suite/bin/WPravon2");
  // The quotes are removed and the blank inside the path is kept.
  EXPECT_EQ(pv.dikhot.path, "/opt/My Tools/wdikhot04");
  EXPECT_EQ(pv.ito.path, "wito15");  // a path without "!" is not taken
  // The ending .EXE is cut off, while the capital in Notepad remains.
  EXPECT_EQ(pv.my_editor.path, "/usr/bin/Notepad");
  // These three programs are not in the file and show the built-in defaults.
  EXPECT_EQ(pv.treor.path, "zelvard");
  EXPECT_EQ(pv.Pn_console.path, "pravon");
  EXPECT_EQ(pv.gmapsyn.path, "gmapsyn");
  // MyProg, Other and Short. Names of built-in programs do not use up a user record, and "Ignored"
  // comes after the blank line.
  ASSERT_EQ(pv.nb_user_progr, 3);
  const auto& mine = pv.user_programs(1);
  // The name is stored in capitals, the path exactly as written.
  EXPECT_EQ(mine.name, "MYPROG");
  EXPECT_EQ(mine.path, "/home/Me/Run.sh");
  EXPECT_EQ(mine.help, "Pravon build of mine");
  EXPECT_EQ(mine.run.version, "DOS version (2)");
  // The count comes from the digit in brackets in the version text.
  EXPECT_EQ(mine.run.nb_dos_arg, 2);
  // The flag follows the mention of Pravon in the help text; the name and path of this program do
  // not contain it. "Other" has no such mention and gets false.
  EXPECT_TRUE(mine.pravon_progr);
  EXPECT_EQ(pv.user_programs(2).help, "just help");
  EXPECT_FALSE(pv.user_programs(2).pravon_progr);
  EXPECT_TRUE(pv.user_programs(3).run.version.empty());  // a shortcut
  EXPECT_EQ(pv.user_programs(3).path, "/home/Me/short.lnk");
  EXPECT_TRUE(pv.user_programs(4).name.empty());
  // The built-in programs keep their own records: user program 1 shares none.
  EXPECT_EQ(pv.gvalenzo.version, "Windows version");

  // An exclamation mark starts no comment in this section, so it becomes part of the stored
  // command.
  EXPECT_EQ(pv.system_browser, "/usr/bin/Firefox ! with a remark");
  EXPECT_EQ(pv.system_PDF_reader, "/usr/bin/Evince");
  // The site "c" stands after the line without an equals sign and is not read.
  ASSERT_EQ(pv.nb_web_sites, 2);
  EXPECT_EQ(pv.web_site_name(1), "Suite home page of the project");
  EXPECT_EQ(pv.web_site_address(1), "https://Example.org/Suite");
  EXPECT_EQ(pv.web_site_comment(1), "The suite");
}

TEST_F(SettingsReader, ThirteenthUserProgramIsIgnored) {
  std::string text = "[RUN PROGRAMS]\n";
  // None of the names P1 to P13 belongs to a built-in program, so each line asks for a user
  // record.
  for (int k = 1; k <= 13; ++k) text += " P" + std::to_string(k) + " = /bin/p" + std::to_string(k) + " ! help\n";
  start_with(text);
  // There is room for 12. The thirteenth line is dropped and does not overwrite the twelfth, whose
  // path is checked next.
  EXPECT_EQ(pv.nb_user_progr, 12);
  EXPECT_EQ(pv.user_programs(12).path, "/bin/p12");
}

TEST_F(SettingsReader, VersionTextsClassifyPrograms) {
  // The count before the call is chosen to differ from the expected one where a change is due. For
  // Windows texts it is 2 before and after, which shows that the function leaves it alone.
  struct {
    const char* version;
    int before, after;
  } cases[] = {{"Windows version", 2, 2}, {"WINDOWS", 2, 2}, {"DOS version (2)", 0, 2},
               {"DOS version (7)", 0, 3}, {"DOS version ( )", 3, 0}, {"DOS version (x)", 3, 0},
               {"DOS version", 3, 0},     {"D", 3, 0},               {"", 3, 0}};
  // A digit in brackets gives the count, limited to 3, so 7 becomes 3. No digit gives 0, and any
  // text here that is not a Windows one, even an empty one, is treated as DOS.
  for (const auto& c : cases) {
    plotvue_params::program_type p{"prog", c.version, c.before};
    windows_or_dos_version(p);
    EXPECT_EQ(p.nb_dos_arg, c.after) << c.version;
  }
}

// Random bytes never break the reader: every section falls back to its defaults.
TEST_F(SettingsReader, GarbageGivesTheDefaults) {
  std::string garbage;
  // The bytes are the same on every run. 7919 is odd, so any 256 consecutive k give each byte
  // value once, line ends and zero bytes included. The largest product is about 31.7 million and
  // fits an int.
  for (int k = 0; k < 4000; ++k) garbage += static_cast<char>((k * 7919 + 13) % 256);
  start_with(garbage);
  // One value each from the wavelengths, the programs and the general settings stands for the
  // rest.
  EXPECT_FLOAT_EQ(pv.alpha1, 1.5406f);
  EXPECT_EQ(pv.Pravon.path, "wpravon");
  EXPECT_EQ(pv.MaxCourbes, 15);
}
