// The Qt backend on the offscreen platform: the field-read table typed into the real
// widgets gives what the headless backend gives, and the Qt render of a table of
// primitives puts them where the headless dump says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <map>
#include <string>

#include "field_read_cases.h"
#include "qt/winteracter_qt_render.h"
#include "winteracter.h"
#include "winteracter_headless.h"
#include "winteracter_internal.h"

namespace {

namespace w = winteracter;

// Drives the kit through real Qt widgets: the tests set up dialogs, menus and bitmaps by kit
// calls, act on the widgets as a user would, and read the outcome back through the kit or its
// message queue. Widgets are found by the object name "field" plus the field number. The backend
// is started once for the suite, so kit state passes from test to test, and the dialog tests
// unload what they loaded.
class QtBackend : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Qt reads the platform name when the application object is built, so this has to come before
    // start_kit.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("WINTERACTER_BACKEND");
    w::request_backend(w::backend_kind::qt);
    w::start_kit();
  }
};

// Searches all widgets of the application, since dialogs are windows of their own with no common
// parent. A widget with the right name but another class is passed over. The null result also
// serves to show that a field's widget is gone after its dialog is unloaded.
template <class W>
W* widget_of(int field) {
  for (QWidget* wd : QApplication::allWidgets())
    if (wd->objectName() == QString("field%1").arg(field))
      if (auto* e = qobject_cast<W*>(wd)) return e;
  return nullptr;
}
QLineEdit* line_edit(int field) { return widget_of<QLineEdit>(field); }

// The messages the backend has queued now.
std::vector<std::pair<int, w::message_record>> pending() {
  // Lets Qt deliver its waiting events first, as these may queue further messages. The loop then
  // empties the queue, so a call whose result is dropped gives the next one a fresh start.
  QApplication::processEvents();
  std::vector<std::pair<int, w::message_record>> out;
  winteracter::detail::pending_message m;
  while (winteracter::detail::ready_message(m)) out.emplace_back(m.type, m.record);
  return out;
}

TEST_F(QtBackend, TypedFieldsAreReadAsOnTheHeadlessBackend) {
  ASSERT_EQ(w::current_backend(), w::backend_kind::qt);
  w::load_dialog(field_cases::dialog());
  w::show_dialog(w::show_mode::semi_modeless);
  for (const auto& c : field_cases::read_cases()) {
    SCOPED_TRACE(c.name);
    QLineEdit* e = line_edit(c.field);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    // Several cases share one field, so the previous text is selected and deleted first. For the
    // "empty" case keyClicks then types nothing and the field stays empty.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, QString::fromLatin1(c.text.c_str()));  // as a user types
    // The text comes back as typed, blanks included: "  2.5 " keeps its three blanks here and only
    // the numeric read below looks past them.
    EXPECT_EQ(w::get_string(c.field), c.text);
    // The kit keeps its first error until it is cleared. Without this, "blanks around" would still
    // report the empty-field error of the case before it.
    w::clear_error();
    if (c.integer) {
      int v = -777;
      w::get_integer(c.field, v);
      EXPECT_EQ(w::error_code(), c.error);
      if (c.error == w::err_none) {
        EXPECT_EQ(v, static_cast<int>(c.value));
      }
    } else {
      double v = -777;
      w::get_real(c.field, v);
      EXPECT_EQ(w::error_code(), c.error);
      if (c.error == w::err_none) {
        EXPECT_DOUBLE_EQ(v, c.value);
      }
    }
  }
  // what the program puts shows in the widget, through the field's format
  w::put_real(field_cases::real_cell, 5.43071);
  // The field's own format (F8.4) rounds 5.43071 to four decimals, and the widget shows the digits
  // without the padding to eight places.
  EXPECT_EQ(line_edit(field_cases::real_cell)->text().toStdString(), "5.4307");
  w::unload_dialog(field_cases::dlg);
}

TEST_F(QtBackend, ATabbedDialogIsLaidOutFromItsTablesAndTalksThroughMessages) {
  using fk = w::field_kind;
  w::dialog_resource cell{103, "Cell Parameters", {{1008, fk::real, "a:", 0, 200, "(F8.4)"}}};
  w::dialog_resource atoms{118, "Atoms List", {}};
  w::field_resource grid{1007, fk::grid, "Atoms"};
  grid.columns = {{"Label", w::column_kind::text, 4}, {"x/a", w::column_kind::real, 8, "(F8.4)", true}};
  atoms.fields = {{1003, fk::radio, "Not using atoms"}, {1005, fk::radio, "Atoms list"},
                  {1063, fk::check, "Binary file"}, grid};
  w::field_resource tabs{1002, fk::tabs, ""};
  // A tabs field names its pages by dialog number, which is why dialogs 103 and 118 are registered
  // before the dialog holding the tabs is loaded.
  tabs.tabs = {103, 118};
  w::field_resource combo{1016, fk::combo, "Synthesis:"};
  combo.items = {"Fobs Synthesis", "Fcal Synthesis"};
  w::register_dialog(cell);
  w::register_dialog(atoms);
  w::load_dialog({116, "Input Data", {combo, tabs, {1, fk::button, "OK"}, {2, fk::button, "Cancel"}}});
  w::set_grid_rows(1007, 2);
  w::set_row_label(1007, 2, "Atom 2");
  // Kit cells are addressed column first, then row, both counted from 1. Qt takes the row first
  // and counts from 0, so column 2 of row 2 is item(1, 1) in the checks below.
  w::put_cell_real(1007, 2, 2, 0.25);
  w::put_combo_choice(1016, 2);
  // The argument is the page's dialog number, not its position: 118 is the second page, so the
  // widget's current index becomes 1.
  w::set_tab(1002, 118);
  w::enable_message(w::msg_field_changed, true);
  w::show_dialog(w::show_mode::semi_modeless);

  auto* tw = widget_of<QTabWidget>(1002);
  ASSERT_NE(tw, nullptr);
  ASSERT_EQ(tw->count(), 2);
  EXPECT_EQ(tw->tabText(0).toStdString(), "Cell Parameters");
  EXPECT_EQ(tw->tabText(1).toStdString(), "Atoms List");
  EXPECT_EQ(tw->currentIndex(), 1);
  auto* table = widget_of<QTableWidget>(1007);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->verticalHeaderItem(1)->text().toStdString(), "Atom 2");
  EXPECT_EQ(table->item(1, 1)->text().toStdString(), "0.2500");
  EXPECT_FALSE(table->item(1, 1)->flags() & Qt::ItemIsEditable);  // a read-only column
  EXPECT_TRUE(table->item(1, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_EQ(widget_of<QComboBox>(1016)->currentIndex(), 1);
  // Throws away whatever the set-up and showing have queued, so that the list gathered below holds
  // the user's edits alone.
  pending();

  // the user's edits reach the core, each with its field-changed message
  widget_of<QRadioButton>(1005)->click();
  widget_of<QCheckBox>(1063)->click();
  table->item(1, 0)->setText("O1");
  tw->setCurrentIndex(0);
  const auto got = pending();
  // Any radio of the group can be named in the question; the answer is the selected one.
  EXPECT_EQ(w::get_radio(1003), 1005);
  EXPECT_TRUE(w::get_check(1063));
  std::string label;
  w::get_cell(1007, 1, 2, label);
  EXPECT_EQ(label, "O1");
  EXPECT_EQ(w::get_tab(1002), 103);
  std::vector<int> changed;
  // A change inside one field carries its number in both values. Messages naming two different
  // fields tell of focus moving and are left out, so the expected list is exactly the four edits
  // in their order.
  for (const auto& [type, r] : got)
    if (type == w::msg_field_changed && r.value1 == r.value2) changed.push_back(r.value1);
  EXPECT_EQ(changed, (std::vector<int>{1005, 1063, 1007, 1002}));

  // OK is a push button message; the close box is button 2
  widget_of<QPushButton>(1)->click();
  qobject_cast<QDialog*>(tw->window())->close();
  std::vector<int> buttons;
  for (const auto& [type, r] : pending())
    if (type == w::msg_push_button && r.window == 116) buttons.push_back(r.value1);
  EXPECT_EQ(buttons, (std::vector<int>{1, 2}));
  // The setting belongs to the shared kit and would otherwise carry over into the tests that
  // follow.
  w::enable_message(w::msg_field_changed, false);
  w::unload_dialog(116);
  EXPECT_EQ(widget_of<QTabWidget>(1002), nullptr);
}

// The help texts of menu items and toolbar buttons become the status tips the status bar
// shows while the pointer is on them.
TEST_F(QtBackend, MenuItemsAndButtonsCarryTheirStatusTexts) {
  const w::menu_resource menu{30001, {{30002, "File", {{40005, "New", {}, "New Data"}, {40006, "Open", {}, ""}}, ""},
                                      {40002, "Run", {}, "Run Calculations"}}};
  const w::toolbar_resource bar{30101, {{40005, "new", "New Data", "New Data on the bar"}}};
  w::main_window_options options;
  options.title = "status texts";
  options.menu = &menu;
  options.toolbars.push_back(&bar);
  w::open_main_window(options);
  std::map<std::string, std::string> tips;
  for (QWidget* wd : QApplication::topLevelWidgets())
    for (QAction* a : wd->findChildren<QAction*>()) {
      // Actions without a text, such as separators, have no usable key in the map.
      if (a->text().isEmpty()) continue;
      // Command 40005 is both in the menu and on the toolbar, with different help texts. The
      // parent tells the two apart, and the suffix keeps their entries separate.
      const bool on_bar = a->parent() && a->parent()->inherits("QToolBar");
      tips[(a->text() + (on_bar ? " bar" : "")).toStdString()] = a->statusTip().toStdString();
    }
  // The tips were copied into strings, so they can still be checked once the window and its
  // actions are gone.
  w::close_main_window();
  EXPECT_EQ(tips["New"], "New Data");
  EXPECT_EQ(tips["Open"], "");
  EXPECT_EQ(tips["Run"], "Run Calculations");
  EXPECT_EQ(tips["New Data bar"], "New Data on the bar");
}

TEST_F(QtBackend, RenderedPrimitivesLieWhereTheDumpSays) {
  namespace d = winteracter::detail;
  const int bmp = w::create_bitmap(200, 100);
  w::select_bitmap(bmp);
  w::set_area(0, 0, 1, 1);
  w::set_units(0, 0, 200, 100);  // one unit a pixel, y up
  w::clear_area(0);
  w::set_palette(200, 10, 20, 30);
  struct row {
    const char* name;
    void (*draw)();
    const char* dump;  // the dump line's start
    int px, py;        // a pixel it covers
    int rgb;
  };
  // The dump gives fractions of the surface with y upwards, the image pixels with y downwards. For
  // the solid polygon, x 10 of 200 is 0.0500 and y 40 of 100 is 0.4000; its inner point (30, 25)
  // is pixel row 100 - 25 = 75. The circle's radius 20 gives 0.1000 across and 0.2000 up.
  const row rows[] = {
      {"solid polygon", [] { w::set_colour(200); w::set_fill(w::fill_solid);
                             w::draw_polygon({10, 50, 50, 10}, {10, 10, 40, 40}); },
       "polygon 0.0500 0.1000 0.2500 0.1000 0.2500 0.4000", 30, 75, w::rgb(10, 20, 30)},
      {"filled triangle", [] { w::set_colour(w::colour_green); w::set_fill(w::fill_solid);
                               w::draw_triangle(60, 10, 100, 10, 80, 50); },
       "polygon 0.3000 0.1000 0.5000 0.1000 0.4000 0.5000", 80, 80, w::rgb(0, 255, 0)},
      {"line", [] { w::set_colour(w::colour_red); w::set_line_style(0, 3);
                    w::draw_line(110, 80, 190, 80); },
       "line 0.5500 0.8000 0.9500 0.8000", 150, 20, w::rgb(255, 0, 0)},
      {"hollow circle", [] { w::set_colour(w::colour_blue); w::set_fill(w::fill_hollow);
                             w::set_line_style(0, 3); w::draw_circle(150, 40, 20); },
       "circle 0.7500 0.4000 r 0.1000 0.2000", 170, 60, w::rgb(0, 0, 255)},
  };
  // All shapes are drawn before the dump and the render are taken. They don't overlap, so none can
  // hide another's test pixel.
  for (const auto& r : rows) r.draw();
  const std::string dump = w::headless::dump_bitmap(bmp);
  const QImage img = winteracter::qt_detail::render_image(d::find_bitmap(bmp)->list, 200, 100);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_THAT(dump, ::testing::HasSubstr(r.dump));
    // The kit's colour has red in the lowest byte, QImage has blue there, so the outer bytes are
    // swapped: rgb(10, 20, 30) is 0x1E140A and becomes 0x0A141E. The mask drops the image's alpha
    // byte.
    EXPECT_EQ(static_cast<int>(img.pixel(r.px, r.py) & 0xFFFFFF),
              ((r.rgb & 255) << 16) | (r.rgb & 0xFF00) | ((r.rgb >> 16) & 255));
  }
  // the circle's centre stays the background, the corner too
  EXPECT_EQ(img.pixel(150, 60) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(img.pixel(199, 99) & 0xFFFFFF, 0xFFFFFFu);
  // The file is read back as well, since a QImage is null when its file can't be loaded.
  EXPECT_TRUE(w::save_png(bmp, true, "primitives.png"));
  EXPECT_FALSE(QImage("primitives.png").isNull());
}

}  // namespace
