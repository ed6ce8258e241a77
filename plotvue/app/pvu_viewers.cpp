// The user's viewers, documents and browser: the offer after an export (launch_appli),
// the viewer commands 917-921, the PDF documents and web pages of the Help menu.
#include <array>
#include <string>
#include <vector>

#include "fortio.h"
#include "macros.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_paths.h"
#include "pvu_process.h"
#include "pvu_run_refinement.h"
#include "pvu_tools_cmd.h"
#include "realwin.h"

using plotvue_params::pv;

namespace pvu_viewers {

// Blanks go first, then one pair of matching quotes: "/opt/my viewer" in double quotes becomes
// /opt/my viewer, its inner blank kept. A lone quote or two different ones stay, and the size test
// keeps a one-character text from matching itself.
std::string unquoted(std::string_view path) {
  std::string p = fortio::trim(fortio::adjustl(path));
  if (p.size() >= 2 && (p.front() == '"' || p.front() == '\'') && p.back() == p.front()) p = p.substr(1, p.size() - 2);
  return p;
}

// A blank path counts as not existing. Since blank means the desktop's own choice elsewhere,
// callers test for it before asking here.
bool application_exists(std::string_view path) {
  const std::string p = unquoted(path);
  return !p.empty() && pvu_paths::file_exists(pvu_process::program_file(p));
}

// Turns a Help menu keyword into what the browser opens. The comparisons are exact, case included,
// and a keyword that matches none is returned trimmed, so a full address or path can be passed
// directly.
std::string browser_target(std::string_view keyword) {
  const std::string k = fortio::trim(keyword);
  if (k == "plotvue.htm" || k == "download_plotvue" || k == "download_pns") {
    // The program's own pages: its README, in the PLOTVUE folder or the suite's sources.
    const std::string beside = pvu_paths::join(fortio::trim(pv.plotvue_path_name), "README.md");
#ifdef PLOTVUE_README
    // The path fixed at build time is only the fallback when no README lies in the program's
    // folder. Built without the macro, the function returns the first path even if no such file is
    // there.
    if (!pvu_paths::file_exists(beside)) return PLOTVUE_README;
#endif
    return beside;
  }
  if (k == "ccp14") return "http://www.ccp14.ac.uk/";
  if (k == "iucr_powder") return "https://www.iucr.org/resources/commissions/powder-diffraction";
  for (const char* document : {"Pravon_news.htm", "plotvue_news.htm", "pn_frame.htm", "kovrep.htm", "sxredux.htm"})
    if (k == document) return pvu_paths::join(pvu_paths::join(fortio::trim(pv.pravon_path_name), "docs"), k);
  return k;
}

}  // namespace pvu_viewers

namespace {

using pvu_viewers::unquoted;

// The path test: an application that is named must exist.
bool present(std::string_view path) {
  // Unlike application_exists, this tells the user about a missing application, so a caller that
  // gets false has only to return.
  if (pvu_viewers::application_exists(path)) return true;
  realwin::message_box(fortio::trim(path) + " doesn't exist !", "Plotvue");
  return false;
}

// Starts the application on the file (one argument); a blank application is the
// desktop's own choice for the file.
void show_with(std::string_view application, std::string_view file) {
  // The blank test comes after unquoting, so a pair of quotes around nothing also selects
  // xdg-open. For run_export_viewer the test of the application here is the only one; run_viewer
  // and launch_browser have already made it.
  const std::string path = unquoted(application);
  if (!path.empty() && !present(application)) return;
  const plotvue_params::program_type program{path.empty() ? std::string("xdg-open") : path, "Windows version", 0};
  // The file is one element of the argument list, not part of a command text, so a name with
  // blanks needs no quoting.
  pvu_process::start(program, {fortio::trim(file)});
}

// One row per document type. The viewer and the last file are pointers to members of pv, so the
// table stays constant while the settings are read at the moment of use.
struct viewer_kind {
  const char* kind;
  std::string plotvue_params::state_type::*viewer;
  const char* description;
  const char* pattern;
  std::string plotvue_params::scroll_name_type::*last;
  const char* export_title;
};
// Only POSTSCRIPT, BITMAP and HGL reach run_export_viewer, hence the empty export titles of PDF
// and CIF.
const std::array<viewer_kind, 5> viewers = {{
    {"PDF", &plotvue_params::state_type::system_PDF_reader, "PDF file", "*.pdf", &plotvue_params::scroll_name_type::pdf,
     ""},
    {"POSTSCRIPT", &plotvue_params::state_type::system_PS_viewer, "PostScript file", "*.PS;*.EPS",
     &plotvue_params::scroll_name_type::ps, "Select a PostScript file:"},
    {"BITMAP", &plotvue_params::state_type::system_BMP_viewer, "Bitmap file", "*.BMP",
     &plotvue_params::scroll_name_type::bmp, "Select a bitmap file:"},
    {"HGL", &plotvue_params::state_type::system_HGL_viewer, "HGL file", "*.HGL", &plotvue_params::scroll_name_type::hgl,
     "Select a HGL file:"},
    {"CIF", &plotvue_params::state_type::system_CIF_viewer, "CIF file", "*.CIF", &plotvue_params::scroll_name_type::cif,
     ""},
}};

// The match is exact, and an unknown kind gives nullptr, which run_viewer takes as nothing to do.
const viewer_kind* find(std::string_view kind) {
  for (const viewer_kind& v : viewers)
    if (kind == v.kind) return &v;
  return nullptr;
}

// The viewer after an export: the file just written, else one chosen.
void run_export_viewer(const viewer_kind& v) {
  // A reference, so the assignment below updates pv.scroll_name itself. A remembered name only
  // decides whether the user is asked; the file opened is pv.file_name.
  std::string& last = pv.scroll_name.*(v.last);
  if (fortio::trim(last).empty()) {
    std::string file;
    const std::array<realwin::file_filter, 1> filters{{{v.description, v.pattern}}};
    if (realwin::get_open_file_name(file, v.export_title, fortio::trim(pv.data_directory), filters,
                                    realwin::ofn_file_must_exist) == 0)
      return;
    // Both names are set together, so the next call finds a remembered file and does not ask
    // again.
    last = pv.file_name = fortio::trim(file);
  }
  show_with(pv.*(v.viewer), pv.file_name);
}

}  // namespace

// These three names are rows of the table, so find cannot return null here and its result is
// dereferenced directly.
void run_ps_viewer() { run_export_viewer(*find("POSTSCRIPT")); }
void run_bmp_viewer() { run_export_viewer(*find("BITMAP")); }
void run_hgl_viewer() { run_export_viewer(*find("HGL")); }

// The kinds here are the short forms PS, BMP and HGL, not the table's POSTSCRIPT and BITMAP.
// Another kind gets no question and nothing is started.
void launch_appli(std::string_view kind) {
  const std::string k(kind);
  const char* question = k == "PS" ? "Launch the PostScript viewer ?" : k == "BMP" ? "Launch the BMP viewer ?"
                         : k == "HGL"                                     ? "Launch the HGL viewer ?"
                                                                          : nullptr;
  if (!question) return;
  static std::array<realwin::dialog_item, 4> items;
  realwin::set_dialog_item(items[0], {.kind = realwin::item_text, .label = question});
  realwin::set_dialog_item(items[1], {.kind = realwin::item_text, .label = ""});
  realwin::set_dialog_item(items[2], {.kind = realwin::item_ok, .label = "OK"});
  realwin::set_dialog_item(items[3], {.kind = realwin::item_no, .label = "No"});
  // Only OK goes on; No and any other way out of the dialog leave the viewer unstarted.
  if (realwin::dialog_box(items, "Plotvue", 0, 0, 0, pv.dialog_box_font) != realwin::id_ok) return;
  if (k == "PS") run_ps_viewer();
  if (k == "BMP") run_bmp_viewer();
  if (k == "HGL") run_hgl_viewer();
}

// The menu form of the viewer: except for a CIF found beside the control file, it asks for a file
// each time, where run_export_viewer reuses the remembered one.
void run_viewer(std::string_view kind) {
  const viewer_kind* v = find(kind);
  if (!v) return;
  const std::string viewer = pv.*(v->viewer);
  // Tested before the file is chosen, so the user does not pick a file for a viewer that is
  // missing. A blank viewer passes, as show_with then uses the desktop's choice.
  if (!fortio::trim(viewer).empty() && !present(viewer)) return;
  // The CIF of the current control file, when the refinement program wrote one.
  std::string file;
  if (std::string_view(v->kind) == "CIF") {
    // The extension is replaced from the last dot: sample.v2.pcr looks for sample.v2.cif in the
    // same folder, in whatever letter case it was written. With no dot in the name or no such
    // file, file stays empty and the dialog below asks.
    const std::string pcr = fortio::trim(pv.file_type.PCR);
    std::string name, folder;
    macros::get_name_directory(pcr, name, folder);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) {
      if (const auto cif = pvu_run::existing_without_case(folder, name.substr(0, dot) + ".cif")) file = *cif;
    }
  }
  if (file.empty()) {
    // Static, so the name chosen last is still in it at the next call, whichever kind that call is
    // for.
    static std::string buffer;
    const std::array<realwin::file_filter, 1> filters{{{v->description, v->pattern}}};
    const std::string title = "Select a " + std::string(v->kind) + " file:";
    if (realwin::get_open_file_name(buffer, title, fortio::trim(pv.data_directory), filters,
                                    realwin::ofn_file_must_exist) == 0)
      return;
    file = fortio::trim(buffer);
  }
  // Stored only once a file is known; a cancelled dialog has returned above with both names
  // unchanged. A later run_export_viewer of the same kind sees the remembered name and skips its
  // question.
  pv.file_name = file;
  pv.scroll_name.*(v->last) = file;
  show_with(viewer, file);
}

// With pravon_getenv set, the document is looked up in the docs folder of pravon_path_name;
// otherwise its name is used as given, relative to the current folder if it has none.
void run_pdf_reader(std::string_view document) {
  const std::string name = fortio::trim(document);
  const std::string path =
      pv.pravon_getenv ? pvu_paths::join(pvu_paths::join(fortio::trim(pv.pravon_path_name), "docs"), name) : name;
  pv.file_name = path;
  if (!pvu_paths::file_exists(path)) {
    realwin::message_box(path + " doesn't exist !", "Plotvue");
    return;
  }
  show_with(pv.system_PDF_reader, path);
}

// The target may be a web address, so no file test is made on it as run_pdf_reader does for its
// document.
void launch_browser(std::string_view keyword) {
  if (!fortio::trim(pv.system_browser).empty() && !present(pv.system_browser)) return;
  show_with(pv.system_browser, pvu_viewers::browser_target(keyword));
}
