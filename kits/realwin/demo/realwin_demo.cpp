// realwin_demo: a small windowed program on the RealWin kit.  It opens a main window with
// menus, a toolbar and a status bar, paints an introduction screen, draws a plot on
// request (or at once with --plot), follows the mouse in the status bar and keeps a log
// window.  It picks the Qt backend when a display is available (--headless: never).
//
// Screenshot under a virtual display (the Qt backend grabs the screen after
// REALWIN_SCREENSHOT_DELAY milliseconds, writes the PNG and closes the window):
//   xvfb-run -a -s "-screen 0 1280x1024x24" env REALWIN_SCREENSHOT=shot.png realwin_demo --plot
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "demo_plot.h"
#include "realwin.h"

using namespace realwin;

namespace {

// Shows the kit at work in one main window that switches between an introduction and a plot, with
// a separate log window. main may request a backend, then initializes the kit, builds the window
// and enters the loop; the numbers below tie menu entries and toolbar buttons to the cases of
// rw_control. The global app holds the window handles, menu and toolbar items and the plotted and
// grid flags that the handlers share. draw and the clear command are opposites and must keep the
// menu, toolbar, mouse capture and plotted flag in step.
enum : int {
  id_open = 101, id_save_bitmap = 102, id_draw = 201, id_clear = 202, id_grid = 301,
  id_background = 302, id_about = 901, id_log = 902
};

// The item lists get their sizes here and build fills them by index, so a new menu entry, status
// field or button also needs a larger size.
struct demo {
  std::vector<menu_item> bar = std::vector<menu_item>(4);
  std::vector<menu_item> file = std::vector<menu_item>(4);
  std::vector<menu_item> plot = std::vector<menu_item>(2);
  std::vector<menu_item> options = std::vector<menu_item>(2);
  std::vector<menu_item> help = std::vector<menu_item>(2);
  std::vector<status_item> status = std::vector<status_item>(6);
  std::vector<toolbar_item> tools = std::vector<toolbar_item>(6);
  tool_bitmap strip, draw_picture;
  int window = 0, log = 0, brush = 0, text_colour = rgb(0, 0, 128);
  bool plotted = false, grid = false;
} app;

void log_line(const std::string& text) {
  // Checked for every line: the first line opens the log window, and a line written after the
  // window was closed opens a new one.
  if (!window_exists(app.log))
    app.log = create_window("Log file:", 0.74, 0.02, 0.24, 0.40, style_scroll_text,
                            select_font("courier", 8));
  write_scroll_line(app.log, text);
}

void introduction(int ctx) {
  set_font(ctx, select_font("Times Roman", 40, true, false, false, true));
  // The grey copy lies 0.005 lower and is drawn first, so it shows as a shadow behind the coloured
  // title.
  write_text(ctx, "RealWin demo", 0, 0.305, rgb(150, 150, 150), colour_transparent, text_centre);
  write_text(ctx, "RealWin demo", 0, 0.3, app.text_colour, colour_transparent, text_centre);
  set_font(ctx, select_font("Times Roman", 16, true, false, false, true));
  write_text(ctx, "a window of the kit: menus, toolbar, status bar and plots", 0, 0.5,
             app.text_colour, colour_transparent, text_centre);
}

// Turns the mouse position back into plot units and shows them in the last two status fields.
// Button events are captured too but end at the first test.
int follow_mouse(const mouse_event& e) {
  if (e.event != mouse_move) return 0;
  double fx = 0, fy = 0;
  point_to_portion(e.window, e.x, e.y, fx, fy);
  char x[32], y[32];
  // Reverses the scale of draw_demo_plot, whose frame runs from 0.15 to 0.85 for X 10 to 150 and Y
  // 0 to 1000. The window's centre, 0.5 and 0.5, reads X 80 and Y 500. Positions outside the frame
  // are extrapolated, not cut off.
  std::snprintf(x, sizeof x, "X = %12.5f", 10 + (fx - 0.15) * 140 / 0.7);
  std::snprintf(y, sizeof y, "Y = %12.5E", (0.85 - fy) * 1000 / 0.7);
  set_status_item(app.status[4], status_text, 0.3f, x);
  set_status_item(app.status[5], status_text, 0.3f, y);
  set_status_bar(app.status);
  return 0;
}

// Paints the plot in the main window and makes the clear command available. It runs again when the
// grid is switched, so each step must bear repeating.
void draw() {
  const int ctx = start_autopaint(app.window);
  realwin_demo::draw_demo_plot(ctx, 3, 10, app.grid);
  // The readout makes sense only over a plot, so the mouse is followed from here until the clear
  // command releases it.
  capture_mouse_events(app.window, follow_mouse, mouse_left | mouse_right | mouse_move);
  end_autopaint(ctx);
  app.plotted = true;
  update_menu_item(app.plot[1], menu_enabled);
  update_toolbar_item(app.tools[4], toolbar_shown);
}

// Draws the plot afresh into a bitmap of 1024 by 768, so the file depends neither on the window's
// size nor on whether a plot is showing; only the grid setting carries over.
void save_bitmap() {
  std::string file = "demo.bmp";
  const file_filter bmp{"Bitmap file", "*.BMP"};
  if (!get_save_file_name(file, "Select a file name to save as Bitmap file:", get_current_directory(),
                          {&bmp, 1}))
    return;
  const int b = create_bitmap(1024, 768);
  const int ctx = start_bitmap_draw(b);
  realwin_demo::draw_demo_plot(ctx, 3, 10, app.grid);
  end_bitmap_draw(ctx);
  // The conversion comes after end_bitmap_draw, once the drawing is finished; the dib and the
  // bitmap are separate handles and each is given back.
  const int dib = bitmap_to_dib(b);
  message_box(save_dib(dib, file) ? "Bitmap " + file + " file has been created"
                                  : std::string("! Unable to save as Bitmap file !"));
  release_dib(dib);
  delete_bitmap(b);
}

// Only the main window asks for confirmation; other windows get 1 at once. For the main window, No
// gives 0 and any other answer gives 1.
int shutdown_check(int& window) {
  if (window != app.window) return 1;
  return message_box("Do you really want to quit the demo?", "RealWin demo",
                     mb_yes_no | mb_icon_question) == id_no
             ? 0
             : 1;
}

void build(bool plot_now) {
  set_menu_item(app.bar[0], "&File", "", "", app.file);
  set_menu_item(app.bar[1], "&Plot", "", "", app.plot);
  set_menu_item(app.bar[2], "&Options", "", "", app.options);
  set_menu_item(app.bar[3], "&Help", "", "", app.help);
  set_menu_item(app.file[0], "&Open a data file", "Open a file in a scrolling window", "", {}, id_open);
  set_menu_item(app.file[1], "Save as &bitmap", "Save the plot as a Windows bitmap", "", {},
                id_save_bitmap);
  set_menu_item(app.file[2], "", "", "", {}, 0, menu_separator);
  set_menu_item(app.file[3], "E&xit", "Exit the demo", "", {}, id_exit);
  set_menu_item(app.plot[0], "&Draw the plot", "Draw a refinement plot", "", {}, id_draw);
  // Starts greyed, like the hidden button in tools[4], because there is nothing to clear until
  // draw has run.
  set_menu_item(app.plot[1], "&Clear", "Back to the introduction", "", {}, id_clear, menu_grayed);
  set_menu_item(app.options[0], "&Grid (ON/OFF)", "Dotted lines behind the plot", "", {}, id_grid);
  set_menu_item(app.options[1], "&Background color", "Choose the background", "", {}, id_background);
  set_menu_item(app.help[0], "&About", "About the demo", "", {}, id_about);
  set_menu_item(app.help[1], "Show the &log", "Bring the log window to the front", "", {}, id_log);

  // The widths are shares of the bar and add up to 1: four fields of 0.1 and two of 0.3.
  // follow_mouse overwrites fields 4 and 5.
  set_status_item(app.status[0], status_date, 0.1f);
  set_status_item(app.status[1], status_time, 0.1f);
  set_status_item(app.status[2], status_num_lock, 0.1f);
  set_status_item(app.status[3], status_caps_lock, 0.1f);
  set_status_item(app.status[4], status_text, 0.3f, " ");
  set_status_item(app.status[5], status_text, 0.3f, " ");

  set_tool_bitmap_item(app.strip, 0);
  set_tool_bitmap_item(app.draw_picture, std::nullopt, load_bitmap("DRAW_PLOT"));
  set_toolbar_item(app.tools[0], &app.strip, 8, id_open, toolbar_button, toolbar_shown,
                   "This button will open a file");
  set_toolbar_item(app.tools[1], &app.strip, 9, id_save_bitmap, toolbar_button, toolbar_shown,
                   "Save the plot as a bitmap");
  set_toolbar_item(app.tools[2], nullptr, 0, 0, toolbar_separator);
  set_toolbar_item(app.tools[3], &app.draw_picture, 0, id_draw, toolbar_button, toolbar_shown,
                   "Draw the plot");
  set_toolbar_item(app.tools[4], &app.strip, 10, id_clear, toolbar_button, toolbar_hidden,
                   "Clear the plot");
  set_toolbar_item(app.tools[5], &app.strip, 6, id_exit, toolbar_button, toolbar_shown,
                   "Exit the demo");

  app.brush = create_brush(rgb(255, 255, 240));
  // app.window must be set before draw runs below, since draw paints into that handle and captures
  // its mouse events.
  app.window = create_main_window("RealWin demo [a window of the kit]", app.bar, app.status, app.tools,
                                  0.02, 0.02, 0.70, 0.70, load_icon("DEMO_ICON"),
                                  load_cursor(cursor_arrow), app.brush, introduction, shutdown_check);
  log_line(" ******************************************");
  log_line(" *          RealWin demo started          *");
  log_line(" ******************************************");
  if (plot_now) draw();
}

}  // namespace

// Answers the commands of the menus and the toolbar. True means the command was dealt with here,
// even if the user cancelled a dialog; false leaves it to the kit.
bool rw_control(int& command, int&, int&, int&) {
  switch (command) {
    case id_open: {
      std::string file;
      const file_filter all[] = {{"Data files", "*.dat; *.xy; *.prf"}, {"All files", "*.*"}};
      if (get_open_file_name(file, "Open a data file:", get_current_directory(), all,
                             ofn_file_must_exist)) {
        log_line("> Open " + file);
        create_window(file, 0.40, 0.05, 0.57, 0.35, style_scroll_text, select_font("courier", 8), 0, file);
      }
      return true;
    }
    case id_save_bitmap: save_bitmap(); return true;
    case id_draw:
      log_line("> Draw the plot");
      draw();
      return true;
    case id_clear:
      log_line("> Clear");
      // Without this, follow_mouse would go on showing coordinates of a plot that is gone.
      release_mouse_events(app.window);
      // Only paint is set in the definition; the other fields keep their defaults.
      redefine_window(app.window, [] {
        window_definition d;
        d.paint = introduction;
        return d;
      }());
      update_menu_item(app.plot[1], menu_grayed);
      update_toolbar_item(app.tools[4], toolbar_hidden);
      app.plotted = false;
      return true;
    case id_grid:
      app.grid = !app.grid;
      // There is no separate unchecked state here: menu_enabled takes the check mark's place when
      // the grid goes off.
      update_menu_item(app.options[0], app.grid ? menu_checked : menu_enabled);
      // With the introduction showing, the flag is only stored and takes effect at the next draw
      // or saved bitmap.
      if (app.plotted) draw();
      return true;
    case id_background: {
      const int c = choose_color("Select color for background:", rgb(255, 255, 240));
      // A negative colour means none was chosen, and the background stays as it is.
      if (c < 0) return true;
      window_definition d;
      d.background_brush = create_brush(c);
      redefine_window(app.window, d);
      update_window(app.window);
      return true;
    }
    case id_about:
      message_box("RealWin demo: one interface, a headless and a Qt backend.", "About",
                  mb_ok | mb_icon_information);
      return true;
    case id_log:
      // Writing the line first also reopens a closed log window, so app.log is a fresh handle when
      // it is brought to the front.
      log_line("> Show the log");
      set_foreground(app.log);
      return true;
    default:
      // Commands the kit knows go back to it. id_exit, used by the menu and the toolbar, has no
      // case above and so reaches this test.
      if (realwin_knows_command(command)) return false;
      message_box("Command not yet implemented", "default");
      return true;
  }
}

int main(int argc, char** argv) {
  bool plot_now = false;
  for (int i = 1; i < argc; ++i) {
    // The request must come before initialize_realwin, so the arguments are read first. Unknown
    // arguments are ignored.
    if (!std::strcmp(argv[i], "--headless")) request_backend(backend_kind::headless);
    if (!std::strcmp(argv[i], "--plot")) plot_now = true;
  }
  initialize_realwin();
  build(plot_now);
  realwin_loop();
  return 0;
}
