// The Qt 6 backend without a display (offscreen platform): a display list rendered to a
// PNG, fonts mapped to their free metric-compatible faces, and the main window, dialogs
// and message boxes as real widgets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "demo/demo_plot.h"
#include "qt/realwin_qt.h"
#include "qt/realwin_qt_render.h"
#include "realwin.h"
#include "realwin_headless.h"
#include "realwin_internal.h"

using namespace realwin;

namespace {
// No display: the test itself asks for Qt's offscreen platform, before any Qt object.
const bool offscreen = [] {
  // This initializer runs before main, and the 1 makes setenv replace a platform already set in
  // the environment. Qt reads the variable when the application object is built, so a later call
  // would come too late.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return true;
}();

// Commands that reached rw_control since the last use_qt_backend, in order of arrival, whether
// handled or not.
std::vector<int> dispatched;
// The running test's answer to a command. While it is empty, rw_control returns false and the kit
// falls back on its reserved ids.
std::function<bool(int)> dispatcher;
}  // namespace

// An ordinary definition, so the linker takes it over the weak one in
// realwin_rw_control_default.cpp. It must stay outside the unnamed namespace, since internal
// linkage would hide it from the kit. The command is recorded before the dispatcher is asked, so
// refused ones are listed too.
bool rw_control(int& command, int&, int&, int&) {
  dispatched.push_back(command);
  return dispatcher ? dispatcher(command) : false;
}

namespace {

// Gives a test a fresh kit on Qt. The order matters: reset_kit forgets the earlier windows and
// backend, and the request has to be in place when initialize_realwin picks the new one.
void use_qt_backend() {
  detail::reset_kit();
  request_backend(backend_kind::qt);
  initialize_realwin();
  ASSERT_EQ(current_backend(), backend_kind::qt);
  // Cleared last, so neither commands nor a dispatcher left by an earlier test count in the next
  // one.
  dispatched.clear();
  dispatcher = nullptr;
}

// Runs the event loop until the condition holds (at most about two seconds).
bool wait_for(const std::function<bool()>& done) {
  // 200 rounds with a 10 ms sleep give the two seconds; time spent processing events comes on top.
  // The condition may be evaluated more than once a round, so it should have no side effects.
  for (int i = 0; i < 200 && !done(); ++i) {
    QApplication::processEvents();
    // Asked again after the events ran, so a condition they have just fulfilled costs no sleep.
    if (!done()) QThread::msleep(10);
  }
  return done();
}

// Counts the pixels of an area that differ from pure white, so faint antialiased edges count as
// well.
int non_white(const QImage& image, QRect area) {
  int n = 0;
  // QRect's bottom and right are the last row and column inside the area, hence <=. QRect(200, 20,
  // 300, 30) covers x 200 to 499 and y 20 to 49, 9000 pixels.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixelColor(x, y) != QColor(Qt::white)) ++n;
  return n;
}

// The drawing is recorded by the headless kit and only then rendered through Qt, so the test
// covers the path from a display list to pixels without the Qt backend's windows.
TEST(QtRender, TheHeadlessDisplayListRendersToAPngOffscreen) {
  ASSERT_TRUE(offscreen);
  headless::reset();
  const int w = create_window("Pravon Refinement for pattern #  1", 0.15, 0.47, 0.7, 0.53);
  const int ctx = start_autopaint(w);
  realwin_demo::draw_demo_plot(ctx);
  end_autopaint(ctx);
  // An empty recording would fail here, which tells a fault in recording from one in rendering.
  ASSERT_FALSE(headless::dump(w).empty());
  ASSERT_TRUE(qt::save_png(w, "plot.png", 700, 530));

  QImage image("plot.png");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 700);
  EXPECT_EQ(image.height(), 530);
  // Turns window fractions into a pixel of the 700 x 530 image, cutting off decimals: at(0.2,
  // 0.015) reads pixel (140, 7), since 0.015 * 530 = 7.95.
  auto at = [&](double fx, double fy) { return image.pixelColor(int(fx * 700), int(fy * 530)); };
  EXPECT_EQ(at(0.2, 0.015), QColor(192, 192, 192));  // the filled part of the progress bar
  EXPECT_EQ(at(0.6, 0.015), QColor(Qt::white));      // the rest of the bar
  EXPECT_EQ(at(0.92, 0.45), QColor(0, 0, 255));      // the legend's sample square
  EXPECT_EQ(at(0.3, 0.3), QColor(Qt::white));        // inside the frame, away from the curves
  // The frame's left edge: a dark line about one pixel wide at x = 0.15.
  int darkest = 255;
  // 0.15 * 700 = 105, so two columns on either side are scanned, at half the height. Taking the
  // darkest value allows for antialiasing that shifts or spreads the thin line.
  for (int x = 103; x <= 107; ++x) darkest = std::min(darkest, image.pixelColor(x, 265).value());
  EXPECT_LT(darkest, 100);
  // The peak's observed point in red, the title's text in black.
  EXPECT_EQ(at(0.5, 0.2060), QColor(255, 0, 0));
  // Glyph shapes depend on the installed fonts, so the title is tested by the amount of ink in its
  // strip and not by single pixels.
  EXPECT_GT(non_white(image, QRect(200, 20, 300, 30)), 100);
  // A handle that names no window makes save_png return false.
  EXPECT_FALSE(qt::save_png(987654, "none.png"));
}

TEST(QtRender, TheDemoGridShowsOnThePlotRows) {
  ASSERT_TRUE(offscreen);
  headless::reset();
  const int w = create_window("grid", 0, 0, 0.5, 0.5);
  const int ctx = start_autopaint(w);
  realwin_demo::draw_demo_plot(ctx, 3, 10, true);
  end_autopaint(ctx);
  ASSERT_TRUE(qt::save_png(w, "grid.png", 700, 530));
  QImage image("grid.png");
  ASSERT_FALSE(image.isNull());
  // The grid's dotted grey (160, 160, 160), softened by antialiasing, on rows of the plot
  // that no curve crosses.
  auto grid_pixels = [&](double fx) {
    int n = 0;
    // Rounded, not truncated: a sum such as 0.15 + j * 0.1 may come out just below the value
    // meant, and truncating would then move the scan one column to the left.
    const int x = static_cast<int>(std::lround(fx * 700));
    // Rows 159 to 318 by five columns, 800 pixels for each grid line.
    for (int y = int(0.30 * 530); y <= int(0.60 * 530); ++y)
      for (int i = x - 2; i <= x + 2; ++i) {
        const QColor c = image.pixelColor(i, y);
        // Equal channels rule out coloured curves. The range 150 to 240 takes in the grey 160 and
        // its lighter antialiased shades, and leaves out black lines and the white fill at 255.
        if (c.red() == c.green() && c.green() == c.blue() && c.red() >= 150 && c.red() <= 240) ++n;
      }
    return n;
  };
  // Six lines, at fractions 0.25 to 0.75, that is columns 175, 245, 315, 385, 455 and 525. The
  // lines are dotted, so 40 grey pixels are enough where a solid line would give one per row.
  for (int j = 1; j < 7; ++j) EXPECT_GE(grid_pixels(0.15 + j * 0.1), 40) << "grid line " << j;
  // Column 210 lies between the lines at 175 and 245; the scan of 208 to 212 touches neither.
  EXPECT_EQ(grid_pixels(0.30), 0);  // between two lines: the white fill
}

TEST(QtRender, FacesShowInTheDesktopsSansAndMonospacedFamilies) {
  ASSERT_TRUE(offscreen);
  headless::reset();
  qt::save_png(create_bitmap(4, 4), "tiny.png");  // makes the Qt application
  // QFontInfo reports the family really used after font matching, not the one asked for, so both
  // sides of the later comparison are resolved names.
  const QString sans = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
  const QString mono = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
  // With one family for both roles the rows below could not tell a right mapping from a wrong one.
  ASSERT_NE(sans, mono);
  struct row {
    const char* face;
    bool fixed;
  };
  // Both spellings of Courier must give the monospaced family; the other faces, Symbol included,
  // give the sans one.
  const row rows[] = {{"Times New Roman", false}, {"Courier New", true}, {"courier", true},
                      {"Arial", false},           {"Times Roman", false}, {"Symbol", false}};
  for (const row& r : rows) {
    detail::font_spec f;
    f.face = r.face;
    f.size = 12;
    const QFont q = qt_detail::to_qfont(f);
    EXPECT_EQ(QFontInfo(q).family(), r.fixed ? mono : sans) << r.face;
    EXPECT_NE(q.styleStrategy() & QFont::PreferAntialias, 0) << r.face;
  }
  // The Symbol face's letters, and Latin-1 bytes as their characters.
  EXPECT_EQ(qt_detail::to_qstring("2q (\xB0)", true), QString::fromUtf8("2\u03B8 (\u00B0)"));
  // With the symbol flag set, letters become Greek (m to mu, l to lambda) while the space stays as
  // it is.
  EXPECT_EQ(qt_detail::to_qstring("m l", true), QString::fromUtf8("\u03BC \u03BB"));
  // Without the flag a byte is taken as the Latin-1 character of the same number, so 0xC5 becomes
  // U+00C5; the next check goes the opposite way.
  EXPECT_EQ(qt_detail::to_qstring("\xC5-1"), QString::fromUtf8("\u00C5-1"));
  EXPECT_EQ(qt_detail::to_latin1(QString::fromUtf8("\u00C5-1")), "\xC5-1");
}

// A small program with a main window. The kit keeps spans of the menu, status and toolbar records
// and the close callback holds this object's address, so the object must stay in place, and its
// vectors must not be resized, as long as the window exists.
struct small_main {
  std::vector<menu_item> bar = std::vector<menu_item>(2);
  std::vector<menu_item> file = std::vector<menu_item>(3);
  std::vector<menu_item> data = std::vector<menu_item>(2);
  std::vector<status_item> status = std::vector<status_item>(2);
  std::vector<toolbar_item> tools = std::vector<toolbar_item>(3);
  tool_bitmap strip;
  int window = 0;
  int closes = 0;
  small_main() {
    set_menu_item(bar[0], "&File", "", "", file);
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the e of "es" would become part of the escape.
    set_menu_item(bar[1], "&Donn\xE9" "es", "", "", data);
    set_menu_item(file[0], "&Open", "Open a file", "", {}, 101);
    set_menu_item(file[1], "", "", "", {}, 0, menu_separator);
    set_menu_item(file[2], "E&xit", "", "", {}, id_exit);
    set_menu_item(data[0], "&Error bars", "", "", {}, 207, menu_checked);
    set_menu_item(data[1], "&Summation", "", "", {}, 601, menu_grayed);
    set_status_item(status[0], status_text, 0.5f, "Mouse: Left : select point");
    set_status_item(status[1], status_date, 0.5f);
    set_tool_bitmap_item(strip, 0);
    set_toolbar_item(tools[0], &strip, 8, 101, toolbar_button, toolbar_shown, "Open");
    set_toolbar_item(tools[1], &strip, 9, 2013, toolbar_button, toolbar_hidden, "Next");
    set_toolbar_item(tools[2], &strip, 6, id_exit, toolbar_button, toolbar_shown, "Exit");
    // The close callback counts its calls and answers 0 the first time, which keeps the window,
    // and 1 from then on, which lets it go.
    window = create_main_window("Plot \xC5", bar, status, tools, 0.1, 0.1, 0.6, 0.6, 0, 0, 0, {},
                                [this](int&) { return ++closes == 1 ? 0 : 1; });
  }
};

// Other top-level widgets may exist in the same process, so the window is known by being visible
// and having exactly the two menus of small_main.
QMainWindow* the_main_window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible() && m->menuBar()->actions().size() == 2)
      return m;
  return nullptr;
}

// Looks one level below the menu bar. The text must match exactly, with the & of the shortcut;
// nullptr when no entry has it.
QAction* menu_action(QMainWindow* m, const QString& text) {
  for (QAction* top : m->menuBar()->actions())
    if (top->menu())
      for (QAction* a : top->menu()->actions())
        if (a->text() == text) return a;
  return nullptr;
}

TEST(QtBackend, TheMainWindowShowsItsRecordsAndDeliversCommands) {
  ASSERT_TRUE(offscreen);
  use_qt_backend();
  small_main app;
  QMainWindow* m = the_main_window();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->windowTitle(), QString::fromUtf8("Plot \u00C5"));
  ASSERT_EQ(m->menuBar()->actions().size(), 2);
  EXPECT_EQ(m->menuBar()->actions()[1]->text(), QString::fromUtf8("&Donn\u00E9es"));
  QAction* bars = menu_action(m, "&Error bars");
  QAction* sum = menu_action(m, "&Summation");
  ASSERT_TRUE(bars && sum);
  EXPECT_TRUE(bars->isChecked());
  EXPECT_FALSE(sum->isEnabled());
  // The new state replaces the old one as a whole: menu_enabled without menu_checked also removes
  // the check mark.
  update_menu_item(app.data[0], menu_enabled);
  update_menu_item(app.data[1], menu_enabled);
  EXPECT_FALSE(bars->isChecked());
  EXPECT_TRUE(sum->isEnabled());

  QToolBar* bar = m->findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  // A hidden button still has its action, so action numbers match the toolbar slots.
  ASSERT_EQ(bar->actions().size(), 3);
  EXPECT_FALSE(bar->actions()[1]->isVisible());
  update_toolbar_item(app.tools[1], toolbar_shown);
  EXPECT_TRUE(bar->actions()[1]->isVisible());
  EXPECT_TRUE(m->statusBar()->findChild<QLabel*>() != nullptr);
  EXPECT_EQ(m->statusBar()->findChildren<QLabel*>()[0]->text(), "Mouse: Left : select point");

  // Handles only 101 and 601. For id_exit it returns false, which leaves the exit to the kit.
  dispatcher = [](int command) { return command == 101 || command == 601; };
  // Works only because the entry was enabled above; Qt ignores trigger() on a disabled action.
  sum->trigger();
  bar->actions()[0]->trigger();
  ASSERT_TRUE(wait_for([] { return dispatched.size() == 2; }));
  EXPECT_THAT(dispatched, ::testing::ElementsAre(601, 101));
  // Exit: the dispatcher leaves it to the kit, which closes the main window; the close
  // callback keeps it open the first time.
  bar->actions()[2]->trigger();
  ASSERT_TRUE(wait_for([&] { return app.closes == 1; }));
  EXPECT_TRUE(window_exists(app.window));
  menu_action(m, "E&xit")->trigger();
  ASSERT_TRUE(wait_for([&] { return !window_exists(app.window); }));
  EXPECT_EQ(app.closes, 2);
  realwin_loop();  // returns at once: the main window is gone
}

TEST(QtBackend, PicturesMissingFromTheResourcesAreDrawnIcons) {
  ASSERT_TRUE(offscreen);
  use_qt_backend();
  set_resource_folder("");
  // With the folder empty as well, no resource folder set in the environment can supply the
  // pictures, so the kit has to draw them.
  unsetenv("REALWIN_RESOURCES");
  std::vector<menu_item> none;
  std::vector<toolbar_item> tools(1);
  tool_bitmap picture;
  set_tool_bitmap_item(picture, std::nullopt, load_bitmap("DRAW_PLOT"));
  set_toolbar_item(tools[0], &picture, 0, 201, toolbar_button, toolbar_shown, "Draw the plot");
  const int w = create_main_window("icons", none, {}, tools, 0, 0, 0.4, 0.4, load_icon("NO_SUCH_ICON"));
  // Found by title, since the_main_window expects two menus and this window has none.
  QMainWindow* m = nullptr;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (auto* q = qobject_cast<QMainWindow*>(t); q && q->isVisible() && q->windowTitle() == "icons") m = q;
  ASSERT_NE(m, nullptr);
  QToolBar* bar = m->findChild<QToolBar*>();
  ASSERT_TRUE(bar && bar->actions().size() == 1);
  struct picture_row {
    const char* name;
    QIcon icon;
    int size;
  };
  const picture_row rows[] = {{"window_icon", m->windowIcon(), 32}, {"tool_icon", bar->actions()[0]->icon(), 24}};
  for (const picture_row& r : rows) {
    ASSERT_FALSE(r.icon.isNull()) << r.name;
    // Converted to a format with an alpha channel, as the checks below read transparency.
    const QImage image = r.icon.pixmap(r.size, r.size).toImage().convertToFormat(QImage::Format_ARGB32);
    image.save(QString(r.name) + ".png");
    ASSERT_EQ(image.width(), r.size) << r.name;
    // A drawn picture: clear corners, coloured strokes, no flat grey square.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << r.name;
    int coloured = 0, grey = 0;
    for (int y = 0; y < r.size; ++y)
      for (int x = 0; x < r.size; ++x) {
        const QColor c = image.pixelColor(x, y);
        // Only opaque, clearly coloured pixels count, so antialiased edges and greys do not. More
        // than 32 of the 1024 pixels are wanted for the window icon, more than 24 of 576 for the
        // tool.
        if (c.alpha() == 255 && c.hsvSaturation() > 100) ++coloured;
        if (c == QColor(200, 200, 200)) ++grey;
      }
    EXPECT_GT(coloured, r.size) << r.name;
    EXPECT_EQ(grey, 0) << r.name;
  }
  // A window given no icon shows the suite's.
  EXPECT_FALSE(QApplication::windowIcon().isNull());
  // Destroyed here, while the toolbar records it refers to are still in scope.
  destroy_window(w);
}

TEST(QtBackend, DialogsAndMessageBoxesAreRealWidgets) {
  ASSERT_TRUE(offscreen);
  use_qt_backend();
  std::vector<dialog_item> items(5);
  set_dialog_item(items[0], item_text, "U:", "", 0, 10, 5);
  set_dialog_item(items[1], item_edit, "", "0.02", 0, 40, 5, 50);
  set_dialog_item(items[2], item_radio, "X-rays", "", 1, 10, 20, 90);
  set_dialog_item(items[3], item_radio, "Neutrons", "", 0, 110, 20, 90);
  set_dialog_item(items[4], item_ok, "OK", "", 0, 50, 40);
  // The timer has to be set first: dialog_box does not return until the box closes, and the timer
  // fires in the event loop that runs meanwhile.
  QTimer::singleShot(50, [] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Enter U,V,W instrumental resolution parameters:");
    d->findChild<QLineEdit*>()->setText("0.035");
    for (QRadioButton* r : d->findChildren<QRadioButton*>())
      if (r->text() == "Neutrons") r->click();
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text() == "OK") b->click();
  });
  EXPECT_EQ(dialog_box(items, "Enter U,V,W instrumental resolution parameters:", 0, 0, 200), id_ok);
  // The results come back in the caller's items: the typed text, and for the radio buttons 1 on
  // the chosen one and 0 on the other of its group.
  EXPECT_EQ(items[1].text, "0.035");
  EXPECT_EQ(items[2].value, 0);
  EXPECT_EQ(items[3].value, 1);

  QTimer::singleShot(50, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Do you really want to quit Plotvue?");
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(message_box("Do you really want to quit Plotvue?", "Plotvue", mb_yes_no | mb_icon_question), id_no);
  QTimer::singleShot(50, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // A yes/no box closed this way answers id_no, whereas a dialog closed by reject() returns
    // id_cancel.
    box->reject();  // closed without a button
  });
  EXPECT_EQ(message_box("Stop", "Stop/Warning Box", mb_yes_no), id_no);

  // A modeless box: its button's callback runs from the loop and may close it.
  const int owner = create_window("", 0.4, 0.4, 0.1, 0.05);
  std::vector<dialog_item> stop(1);
  // Captured by reference, because the callback is made before dialog_box returns the handle it
  // has to destroy.
  int box = 0;
  bool pressed = false;
  set_dialog_item(stop[0], item_button_3, "Stop Pravon refinement", "", 0, -1, -1, 130,
                  [&](std::span<dialog_item>, int) {
                    pressed = true;
                    destroy_window(box);
                    return 0;
                  });
  // A modeless dialog_box returns at once, and its result is the handle of the box's window, not a
  // button id.
  box = dialog_box(stop, "Stop box", 0, 0, 150, 0, owner, dialog_modeless);
  ASSERT_TRUE(window_exists(box));
  QPushButton* button = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == "Stop box")
      button = d->findChild<QPushButton*>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "Stop Pravon refinement");
  // The callback runs within click(), so its effects can be checked at once without wait_for.
  button->click();
  EXPECT_TRUE(pressed);
  EXPECT_FALSE(window_exists(box));
  destroy_window(owner);
  temporary_yield();
}

// A question over a window made only to own it: that window never comes onto the screen,
// the box stands centred on the (empty) main window and is wide enough for its title.
TEST(QtBackend, QuestionsStandOverTheMainWindowWithTheirWholeTitle) {
  ASSERT_TRUE(offscreen);
  use_qt_backend();
  const int main = create_main_window("Main", {}, {}, {}, 0.1, 0.1, 0.6, 0.6);
  // Nothing is ever drawn in this window, so it has no content that would bring it onto the
  // screen.
  const int holder = create_window("Continue refinement ?", 0.4, 0.4, 0.2, 0.1);
  QWidget* main_widget = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == "Main") main_widget = w;
  ASSERT_NE(main_widget, nullptr);
  const std::string title = "Pravon Refinement of the patterns of the whole series";
  std::vector<dialog_item> items(2);
  set_dialog_item(items[0], item_text, "Continue refinement ?");
  set_dialog_item(items[1], item_no, "No");
  QTimer::singleShot(50, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->parentWidget(), main_widget);
    // The title's width is measured in the application font made bold, as an estimate of the room
    // a title bar needs.
    const QFont bar = [] {
      QFont f = QApplication::font();
      f.setBold(true);
      return f;
    }();
    EXPECT_GE(d->width(), QFontMetrics(bar).horizontalAdvance(QString::fromStdString(title)));
    const QRect m = main_widget->frameGeometry(), b = d->frameGeometry();
    // Two pixels of play for the halves lost when odd and even sizes are centred on each other.
    EXPECT_NEAR(b.center().x(), m.center().x(), 2);
    EXPECT_NEAR(b.center().y(), m.center().y(), 2);
    for (QWidget* w : QApplication::topLevelWidgets())
      EXPECT_FALSE(w->isVisible() && w->windowTitle() == "Continue refinement ?");
    d->reject();
  });
  // A width of 0 is passed, so the size checked above comes from the kit and not from the caller.
  EXPECT_EQ(dialog_box(items, title, 0, 0, 0, 0, holder), id_cancel);
  destroy_window(holder);
  destroy_window(main);
}

TEST(QtBackend, TextWindowsBitmapsAndMetricsUseQt) {
  ASSERT_TRUE(offscreen);
  use_qt_backend();
  const int w = create_window("Scroll Text Window", 0.15, 0.07, 0.70, 0.42, style_scroll_text,
                              select_font("courier", 8));
  // Text goes in and comes back as Latin-1 bytes, so the line read back must equal the one written
  // byte for byte.
  EXPECT_TRUE(write_scroll_line(w, "Error: \xC5ngstr\xF6m"));
  EXPECT_EQ(scroll_lines(w).back(), "Error: \xC5ngstr\xF6m");
  destroy_window(w);
  EXPECT_FALSE(window_exists(w));

  const int b = create_bitmap(80, 40);
  const int c = start_bitmap_draw(b);
  new_pen(c, rgb(0, 128, 0));
  new_brush(c, rgb(0, 128, 0));
  // On 80 x 40 pixels this spans about x 20 to 60 and y 10 to 30: pixel (40, 20) is its centre,
  // and (5, 5) lies outside on the white ground.
  draw_rectangle(c, 0.25, 0.25, 0.75, 0.75);
  end_bitmap_draw(c);
  ASSERT_TRUE(save_dib(bitmap_to_dib(b), "square.bmp"));
  QImage image("square.bmp", "BMP");
  ASSERT_EQ(image.size(), QSize(80, 40));
  EXPECT_EQ(image.pixelColor(40, 20), QColor(0, 128, 0));
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));

  // The monospaced family has the advance of Courier New: 0.6 em, 9.6 pixels at 12 points.
  const int g = create_window("metrics", 0, 0, 0.5, 0.5);
  int width = 0, height = 0;
  // get_text_extent returns a fraction of the window width, so the pixel width is needed to turn
  // it back.
  get_window_size(g, width, height);
  ASSERT_GT(width, 0);
  const int ctx = start_autopaint(g);
  set_font(ctx, select_font("Courier New", 12));
  // At 96 dots per inch 12 points are 16 pixels; 0.6 * 16 = 9.6 for each character, 96 for the
  // ten.
  EXPECT_NEAR(get_text_extent(ctx, "abcdefghij") * width, 96.0, 1.0);
  end_autopaint(ctx);
}

TEST(QtBackend, ProgramsPickQtWhenADisplayIsAvailableAndHeadlessOtherwise) {
  ASSERT_TRUE(offscreen);
  struct row {
    const char* display;   // DISPLAY (nullptr: unset)
    const char* request;   // REALWIN_BACKEND
    backend_kind kind;
  };
  const row rows[] = {
      {nullptr, nullptr, backend_kind::headless},  // the offscreen platform is no display
      {":7", nullptr, backend_kind::qt},
      {":7", "headless", backend_kind::headless},
      {nullptr, "qt", backend_kind::qt},
  };
  for (const row& r : rows) {
    // The backend is chosen in initialize_realwin, so each row starts from a kit that has none.
    detail::reset_kit();
    request_backend(backend_kind::automatic);
    // A Wayland session on the test machine could otherwise count as a display and upset the rows
    // that expect none.
    unsetenv("WAYLAND_DISPLAY");
    // No server needs to run at :7, since Qt was told to use the offscreen platform; only the
    // variable's presence matters here.
    r.display ? setenv("DISPLAY", r.display, 1) : unsetenv("DISPLAY");
    r.request ? setenv("REALWIN_BACKEND", r.request, 1) : unsetenv("REALWIN_BACKEND");
    initialize_realwin();
    EXPECT_EQ(current_backend(), r.kind) << (r.display ? r.display : "-") << " " << (r.request ? r.request : "-");
  }
  unsetenv("DISPLAY");
  unsetenv("REALWIN_BACKEND");
  detail::reset_kit();
  // A request made in the program is tried with DISPLAY set, where the automatic choice in the
  // second row gave Qt.
  request_backend(backend_kind::headless);  // on request, whatever the display
  setenv("DISPLAY", ":7", 1);
  initialize_realwin();
  EXPECT_EQ(current_backend(), backend_kind::headless);
  // The environment belongs to the whole process, so the variable is removed again for tests that
  // run later.
  unsetenv("DISPLAY");
}

}  // namespace
