// The command line: a data file, "last", or a file and a format number in either order,
// optionally followed by a pattern number.  Each argument of the process is one item.
#include "pvu_cmd.h"

#include <charconv>
#include <filesystem>
#include <optional>

#include "fortio.h"
#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_cont.h"
#include "realwin.h"

using plotvue_params::pv;

namespace {

// The whole item has to be a number. from_chars takes a leading minus but no plus, so a plus is
// stepped over by hand. Text left after the digits ("12a") or a value outside int gives nullopt,
// which tells ligne_commande that the item may be a file name instead.
std::optional<int> integer(const std::string& text) {
  const std::string t = fortio::trim(text);
  std::size_t start = t.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  if (t[start] == '+') ++start;
  int value = 0;
  const auto [end, ec] = std::from_chars(t.data() + start, t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

// Shows the reason and takes back the flag that ligne_commande sets at its start. Callers return
// straight after it, so the main window is never opened.
void refuse(std::string_view text, std::string_view title = {}) {
  pv.trash_box = realwin::message_box(text, title);
  pv.run_Plotvue_by_command_line = false;
}

// The name without its folder (the extension is that of the file, not of a folder).
std::string file_part(std::string_view path) {
  const auto sep = path.find_last_of("/\\");
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

// Writes all four flags at once, so that a type chosen by an earlier call does not stay set beside
// the new one.
void set_pan(bool udf, bool jcp, bool csv, bool xrdml) {
  pv.PAN_file.UDF = udf, pv.PAN_file.JCP = jcp, pv.PAN_file.CSV = csv, pv.PAN_file.XRDML = xrdml;
}

}  // namespace

// Besides the number, some extensions set state in pv: the PAN_file flags for format 13 and
// file_.XRF for 100. Calling it therefore selects a file type and is not a mere lookup.
void get_numero_format(std::string_view name, int& format) {
  const std::string file = file_part(name);
  const auto dot = file.rfind('.');
  if (dot == std::string::npos) return;
  std::string ext = fortio::trim(file.substr(dot + 1));
  realwin::lower_case(ext);
  // Compares only the start of the extension, so "xye" counts as "xy" and "001" as "00". An
  // extension shorter than the key does not match. No key begins with another key, so the order of
  // the tests does not matter; a new key should keep to that.
  const auto is = [&ext](std::string_view key) { return ext.compare(0, key.size(), key) == 0; };
  if (is("xy") || is("int")) format = 1;
  else if (is("sub") || is("sim")) format = 2;
  else if (is("dat")) format = pv.my_cmd_line_default_format_dat;
  else if (is("uxd")) format = pv.my_cmd_line_default_format_uxd;
  else if (is("cpi")) format = 12;
  else if (is("udf")) format = 13, set_pan(true, false, false, false);
  else if (is("jcp")) format = 13, set_pan(false, true, false, false);
  else if (is("csv")) format = 13, set_pan(false, false, true, false);
  else if (is("xrdml")) format = 13, set_pan(false, false, false, true);
  else if (is("k2r")) format = 52;
  else if (is("mpd")) format = 53;
  else if (is("00")) format = 54;
  else if (is("xrf")) format = 100, pv.file_.XRF = true;
  else if (is("prf")) format = pv.my_cmd_line_default_format_prf;
  else if (is("pat")) format = 103;
  else if (is("gra")) format = 104;
  else if (is("mic")) format = 201;
  else if (is("whp")) format = 202;
  else if (is("ass")) format = 203;
  else if (is("pgf")) format = -1;
  else if (is("seq")) format = -2;
}

// Applied only to a typed format. It turns down 0, the value ligne_commande uses for "not
// determined", while a format found from the extension does not pass through here.
void test_format(int n, int& flag) {
  flag = (n == -1 || (n >= 1 && n <= 14) || (n >= 51 && n <= 57) || (n >= 100 && n <= 104) ||
          (n >= 201 && n <= 203))
             ? 1
             : 0;
}

// Settles the name and format, checks the file, reads it with the reader for that range of
// formats, then opens the window. The readers take no arguments: they find their input in pv, so
// file_name, Num_file_format and the type flags must be set before each call.
void ligne_commande(const std::vector<std::string>& arguments) {
  std::vector<std::string> items;
  for (const auto& a : arguments)
    if (!fortio::trim(a).empty()) items.push_back(a);
  if (items.empty()) return;
  pv.run_Plotvue_by_command_line = true;
  // Starts true because the checks below stop only where a reader has left it false.
  pv.Lecture_ok = true;
  int format = 0;
  if (items.size() == 1) {
    pv.file_name = items[0];
    // Recognised only as the sole argument and only in these two spellings; "Last" is taken as a
    // file name. The path put in file_name goes through the same extension and existence checks as
    // any other.
    if (fortio::trim(pv.file_name) == "last" || fortio::trim(pv.file_name) == "LAST") {
      format = -1;
      pv.file_name = last_pgf_path();
      pv.data_directory = fortio::trim(pv.plotvue_path_name);
      pv.scroll_name.pgf = pv.file_name;
    } else {
      get_numero_format(fortio::trim(pv.file_name), format);
    }
  } else {
    // name, format, pattern; format, name, pattern; name, format; format, name.
    const auto is_int = [&items](std::size_t k) { return k < items.size() && integer(items[k]).has_value(); };
    const auto value = [&items](std::size_t k) { return integer(items[k]).value_or(0); };
    struct arrangement {
      std::size_t name, format, pattern;  // pattern 0: none
    };
    // Tried in order, those with a pattern number first, so that a numeric third item is not
    // ignored. "3 a.dat" fails the first three and matches {1, 0, 0}: name a.dat, format 3. With
    // "a.dat 3 x" the third arrangement matches and x is dropped. Pattern 0 can mean "none"
    // because item 0 is always a name or a format.
    static constexpr arrangement arrangements[] = {{0, 1, 2}, {1, 0, 2}, {0, 1, 0}, {1, 0, 0}};
    const arrangement* found = nullptr;
    for (const auto& a : arrangements)
      if (is_int(a.format) && (a.pattern == 0 || is_int(a.pattern))) {
        found = &a;
        break;
      }
    if (!found) return refuse("! Problem in reading the arguments !");
    pv.file_name = items[found->name];
    format = value(found->format);
    if (found->pattern != 0) pv.num_file_on_screen = value(found->pattern);
    int accepted = 0;
    test_format(format, accepted);
    if (!accepted) return refuse("! Erroneous Plotvue format number !");
  }
  const std::string name = fortio::trim(pv.file_name);
  if (file_part(name).find('.') == std::string::npos) return refuse("! No extension in the data file name !");
  if (!std::filesystem::exists(name))
    return refuse(" ==> " + name + " does not exist in the current directory", "WARNING:");
  // The list is loaded first because the branch for formats 1-14 takes its file names from
  // pv.data_file. The extension .buf has no format of its own, so a name like "list.buf" given
  // alone ends at the undetermined format message; the format has to be typed.
  if (name.find(".buf") != std::string::npos) {
    pv.fichier_tampon = true;
    lecture_fichier_tampon();
    if (!pv.Lecture_ok) {
      pv.run_Plotvue_by_command_line = false;
      return;
    }
  }
  if (format >= 100 && format <= 104) {
    pv.file_.RIETVELD = true;
    pv.Num_file_format = format;
    // Cleared first so that just one of the program flags is set afterwards.
    pv.prof_fit_type = {};
    switch (format) {
      case 100: pv.prof_fit_type.PEAKMOD = true; break;
      case 101: pv.prof_fit_type.Pravon = true; break;
      case 102: pv.prof_fit_type.JANA2000 = true; break;
      case 103: pv.prof_fit_type.Rietan2000 = true; break;
      default: pv.prof_fit_type.Debvin = true; break;
    }
    lecture_rietveld_file();
  } else if (format >= 201 && format <= 203) {
    pv.file_.MIC = true;
    pv.Num_file_format = format;
    pv.click_on_ok = true;
    // The two flags are opposites here, and modification_menus chooses the state of items 507-510
    // by them.
    pv.WHP_plot = format != 203;
    pv.ASS_plot = format == 203;
    lecture_mic_file();
  } else if (format > 204 || format < -1) {
    // A typed format has already passed test_format, so one that arrives here came from the
    // extension, such as -2 for .seq.
    return refuse("! Erroneous format in command line !");
  } else if (format >= 1 && format <= 14) {
    pv.Num_file_format = format;
    if (pv.fichier_tampon) {
      // Copied so that the loop bound and the final Npat hold even if a reader changes the
      // variable.
      const int n = pv.nb_pattern_to_plot;
      for (int k = 1; k <= n; ++k) {
        pv.Npat = k;
        pv.file_name = fortio::trim(pv.data_file(k).name);
        lecture_fichier();
        if (!pv.Lecture_ok) {
          // One unreadable file gives up the whole list: Npat returns to 0 and the Lecture_ok test
          // below ends the command without a window.
          pv.Npat = 0;
          break;
        }
      }
      if (pv.Lecture_ok) pv.Npat = n;
    } else {
      lecture_fichier();
    }
  } else if (format >= 51 && format <= 57) {
    pv.Num_file_format = format;
    if (format == 57) pv.file_.DK3Q = true;
    lecture_fichier();
  } else if (format == -1) {
    lecture_fichier_pgf();
  } else if (format == 0) {
    return refuse("!! Undetermined format !! (complete the line [MY COMMAND LINE DEFAULT FORMATS] in plotvue.set)",
                  "WARNING:");
  }
  pv.scroll_name.pattern = pv.file_name;
  // shutdown_check later splits this name into the folder and file that it writes to plotvue.dir.
  pv.scroll_name.selected = pv.file_name;
  if (!pv.Lecture_ok) {
    pv.run_Plotvue_by_command_line = false;
    return;
  }
  rw_main();
  dessin();
  // These are reset before modification_menus, which reads them: sup decides item 112, and the two
  // searches decide items 410-412.
  pv.sup = 0;
  pv.peak_search = pv.background_search = false;
  modification_menus();
  realwin::realwin_loop();
}
