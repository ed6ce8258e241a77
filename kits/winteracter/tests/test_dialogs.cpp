// Dialogs and their fields on the headless backend: reads, ranges and formats; modal and
// semi-modeless runs; radio groups, grids, tabs and progress bars; the message wait.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "field_read_cases.h"
#include "fortio.h"
#include "winteracter.h"
#include "winteracter_headless.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

namespace w = winteracter;
namespace hl = winteracter::headless;

// Exercises dialogs without a display: values are put and read by kit calls, while a loaded script
// plays the user's part and a transcript records what the kit did. Showing a modal dialog or
// waiting for a message uses up script lines; when they run out, the backend answers as if a
// window's close box had been used. Each test starts from a reset, so scripts and dialogs have to
// be loaded anew.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override { hl::reset(); }
  // Counts the transcript lines that begin with the prefix; rfind from position 0 can match only
  // at the start of a line.
  static int count_lines(std::string_view prefix) {
    const auto& t = hl::transcript();
    return static_cast<int>(std::count_if(t.begin(), t.end(), [&](const std::string& l) {
      return l.rfind(prefix, 0) == 0;
    }));
  }
};

TEST_F(Dialogs, FieldReadsAcceptAndRefuseByTheTable) {
  w::load_dialog(field_cases::dialog());
  for (const auto& c : field_cases::read_cases()) {
    SCOPED_TRACE(c.name);
    // The dialog is never shown here: put_string stands in for typing, and the same table is typed
    // into real widgets in the Qt test.
    w::put_string(c.field, c.text);
    w::clear_error();
    if (c.integer) {
      // A value no row of the table expects, so an untouched variable can be told from one that
      // was read.
      int v = -777;
      w::get_integer(c.field, v);
      EXPECT_EQ(w::error_code(), c.error);
      EXPECT_EQ(v, c.error == w::err_none ? static_cast<int>(c.value) : -777);  // kept on error
    } else {
      double v = -777;
      w::get_real(c.field, v);
      EXPECT_EQ(w::error_code(), c.error);
      if (c.error == w::err_none) EXPECT_DOUBLE_EQ(v, c.value);
      else EXPECT_EQ(v, -777);
    }
  }
}

TEST_F(Dialogs, TheFirstErrorStaysUntilCleared) {
  w::load_dialog(field_cases::dialog());
  w::put_string(field_cases::real_free, "");
  // 999 lies above the field's upper limit of 200, so the second read fails too, but for another
  // reason than the first.
  w::put_string(field_cases::real_cell, "999");
  double a = 0, b = 0;
  w::get_real(field_cases::real_free, a);
  w::get_real(field_cases::real_cell, b);
  EXPECT_EQ(w::error_code(), w::err_field_empty);
  w::put_string(field_cases::real_free, "3");
  w::get_real(field_cases::real_free, a);  // a good read does not clear it
  EXPECT_EQ(w::error_code(), w::err_field_empty);
  // An older error still waiting does not stop a later good read from delivering its value.
  EXPECT_EQ(a, 3);
  w::clear_error();
  EXPECT_EQ(w::error_code(), w::err_none);
}

TEST_F(Dialogs, RealsAreShownThroughTheFormattingLayer) {
  w::load_dialog(field_cases::dialog());
  struct row {
    int field;
    double value;
    const char* format;
    std::string shown;
  };
  // An empty format falls back on the field's own, (F8.4) for real_cell, and on (G13.6) for a
  // field with none. A given format may lack its parentheses or be in lower case. 123456789.0 with
  // four decimals can't fit in eight places, so it shows as eight asterisks.
  const row rows[] = {
      {field_cases::real_cell, 5.43071, "", fortio::trim(fortio::write_str("(F8.4)", 5.43071))},
      {field_cases::real_cell, 90.0, "(f8.3)", fortio::trim(fortio::write_str("(F8.3)", 90.0))},
      {field_cases::real_free, 90.0, "F8.4", fortio::trim(fortio::write_str("(F8.4)", 90.0))},
      {field_cases::real_free, 123456789.0, "F8.4", "********"},
      {field_cases::real_free, 0.25, "", fortio::trim(fortio::write_str("(G13.6)", 0.25))},
  };
  for (const auto& r : rows) {
    w::put_real(r.field, r.value, r.format);
    std::string shown = w::get_string(r.field);
    // Leading blanks are dropped on both sides, so the loop compares the digits and not the
    // padding.
    shown.erase(0, shown.find_first_not_of(' '));
    std::string want = r.shown;
    want.erase(0, want.find_first_not_of(' '));
    EXPECT_EQ(shown, want) << r.format;
  }
  // The second row was the last to write this field. The exact comparison shows that the two
  // blanks F8.3 puts before 90.000 are not kept.
  EXPECT_EQ(w::get_string(field_cases::real_cell), "90.000");
}

// The field order matters: the check box between 1023 and 1031 splits the radios into two groups.
// The grid is limited to three rows, and its third column is read-only from the resource. Buttons
// 1 and 2 are the OK and Cancel that the runs below end with.
w::dialog_resource choice_dialog() {
  using fk = w::field_kind;
  w::dialog_resource d{104, "Space Group", {}};
  w::field_resource combo{1017, fk::combo, "H-M:"};
  combo.items = {"P 1", "P -1", "P 2"};
  w::field_resource grid{1007, fk::grid, "Atoms"};
  grid.columns = {{"Label", w::column_kind::text, 4}, {"x/a", w::column_kind::real, 8, "(F8.4)"},
                  {"n", w::column_kind::integer, 4, "", true}};
  grid.max_rows = 3;
  w::field_resource tabs{1002, fk::tabs, ""};
  tabs.tabs = {102, 103};
  d.fields = {{1021, fk::radio, "Number"}, {1022, fk::radio, "Hermann-Mauguin"},
              {1023, fk::radio, "Hall"},   {1063, fk::check, "Binary file"},
              {1031, fk::radio, "Off"},    {1032, fk::radio, "On"},
              combo, grid, tabs,
              {1048, fk::progress, "", 0, 100},
              {1, fk::button, "OK"},       {2, fk::button, "Cancel"}};
  return d;
}

TEST_F(Dialogs, RadioGroupsAreTheConsecutiveRadios) {
  w::load_dialog(choice_dialog());
  EXPECT_EQ(w::get_radio(1022), 1021);  // the first of a group starts selected
  EXPECT_EQ(w::get_radio(1032), 1031);
  w::put_radio(1023);
  EXPECT_EQ(w::get_radio(1021), 1023);
  EXPECT_EQ(w::get_radio(1031), 1031);  // the other group, past the check box, is untouched
  w::put_radio(1032);
  EXPECT_EQ(w::get_radio(1021), 1023);
  EXPECT_EQ(w::get_radio(1031), 1032);
}

TEST_F(Dialogs, CombosGridsAndTabs) {
  w::load_dialog(choice_dialog());
  // Entries count from 1, so 2 is "P -1"; 0 is the answer when none is chosen.
  w::put_combo_choice(1017, 2);
  EXPECT_EQ(w::get_combo_text(1017), "P -1");
  w::put_combo_choice(1017, 4);  // no such entry: none
  EXPECT_EQ(w::get_combo_choice(1017), 0);
  EXPECT_EQ(w::get_combo_text(1017), "");

  w::set_grid_rows(1007, 5);  // capped at the resource's rows
  EXPECT_EQ(w::grid_rows(1007), 3);
  w::put_cell_real(1007, 2, 1, 0.125);
  double x = 0;
  w::get_cell_real(1007, 2, 1, x);
  EXPECT_DOUBLE_EQ(x, 0.125);
  w::put_cell(1007, 2, 4, "9");  // past the rows: refused
  EXPECT_THAT(hl::transcript().back(), HasSubstr("refused"));
  // The refused put is cleared away first, so the error seen next can only come from reading the
  // bad cell.
  w::clear_error();
  // Text that is no number is accepted into a real column; the error appears only when the cell is
  // read as a real.
  w::put_cell(1007, 2, 2, "x0.5");
  w::get_cell_real(1007, 2, 2, x);
  EXPECT_EQ(w::error_code(), w::err_not_a_number);  // a cell that is not a number

  // The first page is current before any has been set.
  EXPECT_EQ(w::get_tab(1002), 102);
  w::set_tab(1002, 103);
  // 999 is not among the pages, so the call leaves the current page as it was.
  w::set_tab(1002, 999);
  EXPECT_EQ(w::get_tab(1002), 103);
}

TEST_F(Dialogs, AModalRunTakesTheScriptsEditsAndItsCloseBoxIsCancel) {
  w::load_dialog(choice_dialog());
  w::set_grid_rows(1007, 2);
  // Locks one cell, column 1 of row 2; the rest of that column can still be edited.
  w::set_cell_read_only(1007, 1, 2, true);
  // Cell lines name the field, the column and the row. The edits are played in order until "press
  // 1" ends the modal run, so that line has to come last.
  ASSERT_TRUE(hl::load_script(
      "radio 1022\ntick 1063 1\ncombo 1017 3\ncell 1007 1 1 \"Fe1\"\ncell 1007 1 2 \"no\"\n"
      "cell 1007 3 1 \"7\"\npress 1\n"));
  w::show_dialog(w::show_mode::modal);
  EXPECT_EQ(w::exit_button(), 1);
  EXPECT_EQ(w::get_radio(1021), 1022);
  EXPECT_TRUE(w::get_check(1063));
  EXPECT_EQ(w::get_combo_text(1017), "P 2");
  std::string label;
  w::get_cell(1007, 1, 1, label);
  EXPECT_EQ(label, "Fe1");
  w::get_cell(1007, 1, 2, label);
  EXPECT_EQ(label, "");  // a read-only cell ...
  w::get_cell(1007, 3, 1, label);
  EXPECT_EQ(label, "");  // ... and a read-only column keep what the program put
  // nothing left in the script: the close box
  w::show_dialog(w::show_mode::modal);
  EXPECT_EQ(w::exit_button(), 2);
  // Edits aimed at read-only cells are dropped without counting as script errors.
  EXPECT_EQ(hl::script_errors(), 0);
}

TEST_F(Dialogs, AModalDialogFindingAMessageInTheScriptIsAScriptError) {
  w::load_dialog(choice_dialog());
  // A menu command is a message for the program's own loop, which can't run while a modal dialog
  // is up. The run therefore ends as cancelled.
  ASSERT_TRUE(hl::load_script("command 40005\n"));
  w::show_dialog(w::show_mode::modal);
  EXPECT_EQ(w::exit_button(), 2);
  EXPECT_EQ(hl::script_errors(), 1);
  EXPECT_EQ(hl::script_size(), 1u);  // left for the loop
}

TEST_F(Dialogs, ASemiModelessDialogSendsButtonsAndFieldChangesWhenEnabled) {
  w::load_dialog(choice_dialog());
  w::show_dialog(w::show_mode::semi_modeless);
  // One get_message call plays lines until one yields a message. With field changes off, the combo
  // and focus lines pass silently and the button is the first thing returned. The dialog has no
  // field 7, yet the press is reported with that number.
  ASSERT_TRUE(hl::load_script("combo 1017 2\nfocus 1017 1063\npress 7\n"));
  int type = 0;
  w::message_record m;
  // field changes are off: the edit lands, its message does not
  w::get_message(type, m);
  EXPECT_EQ(type, w::msg_push_button);
  EXPECT_EQ(m.value1, 7);
  EXPECT_EQ(m.window, 104);
  EXPECT_EQ(w::get_combo_choice(1017), 2);

  w::enable_message(w::msg_field_changed, true);
  // With the messages enabled, the same two kinds of line now end one wait each, so each needs its
  // own get_message.
  ASSERT_TRUE(hl::load_script("combo 1017 3\nfocus 1017 1063\n"));
  w::get_message(type, m);
  EXPECT_EQ(type, w::msg_field_changed);
  EXPECT_EQ(m.value1, 1017);  // a change inside one field names it twice
  EXPECT_EQ(m.value2, 1017);
  w::get_message(type, m);
  EXPECT_EQ(type, w::msg_field_changed);
  EXPECT_EQ(m.value1, 1017);  // the field left ...
  EXPECT_EQ(m.value2, 1063);  // ... and the field entered
  // the script is used up: the dialog's close box, as its Cancel button
  w::get_message(type, m);
  EXPECT_EQ(type, w::msg_push_button);
  EXPECT_EQ(m.value1, 2);
}

TEST_F(Dialogs, ADialogAsTheMainWindowsClientAreaTakesEditsAndSendsItsButtons) {
  w::open_main_window(w::main_window_options{"Kovrep Gui Interface"});
  w::load_dialog(choice_dialog());
  // The dialog fills the main window, yet its button messages still carry its own number, 104, as
  // the window.
  w::show_dialog_in_main(104);
  ASSERT_TRUE(hl::load_script("tick 1063 1\npress 1271\n"));
  int type = 0;
  w::message_record m;
  w::get_message(type, m);
  EXPECT_EQ(type, w::msg_push_button);
  EXPECT_EQ(m.value1, 1271);
  EXPECT_EQ(m.window, 104);
  EXPECT_TRUE(w::get_check(1063));
  // used up: the client area is no window of its own, the main window is asked to close
  w::get_message(type, m);
  EXPECT_EQ(type, w::msg_close_request);
  EXPECT_EQ(m.window, 0);
}

TEST_F(Dialogs, AProgressValueWhoseShownPercentageIsUnchangedCostsNothing) {
  w::load_dialog(choice_dialog());
  w::show_dialog(w::show_mode::semi_modeless);
  // 112211 nodes, so about 1122 calls fall on each whole percentage.
  const int nodes = 101 * 101 * 11;  // a map's extended grid
  w::set_progress_range(1048, 0, 100);
  hl::clear_transcript();
  // Rounding gives 0 for the first 561 nodes and 100 for the last ones, so all 101 values from 0
  // to 100 occur, each in one unbroken run.
  for (int c = 1; c <= nodes; ++c) w::set_progress(1048, static_cast<int>(std::lround(100.0 * c / nodes)));
  EXPECT_EQ(count_lines("set_progress 1048"), 101);  // 0 % .. 100 %
  EXPECT_EQ(hl::transcript().back(), "set_progress 1048 100%");
  // a range of 0..T set node by node shows the same 101 steps
  w::set_progress_range(1048, 0, nodes);
  // Cleared after the range is set, so that only lines written by the loop are counted.
  hl::clear_transcript();
  for (int c = 1; c <= nodes; ++c) w::set_progress(1048, c);
  EXPECT_EQ(count_lines("set_progress 1048"), 101);
}

TEST_F(Dialogs, CallsOnFieldsTheDialogLacksAreRefusedAndNamed) {
  w::load_dialog(choice_dialog());
  w::put_string(4242, "x");
  EXPECT_EQ(hl::transcript().back(), "put_string 4242 refused: no such field in dialog 104");
  // Without a number the call unloads the current dialog, 104. The put that follows finds no
  // dialog at all and is refused just the same.
  w::unload_dialog();
  EXPECT_FALSE(w::dialog_loaded(104));
  w::put_check(1063, true);
  EXPECT_THAT(hl::transcript().back(), HasSubstr("refused"));
}

TEST_F(Dialogs, MessageBoxesAnswerFromTheScriptOrWithTheirLastButton) {
  struct row {
    const char* script;
    w::box_buttons buttons;
    int answer;
  };
  // Answers are button positions from 1. With no script left the last button answers: 2 for
  // yes/no, 3 for yes/no/cancel, 1 for a lone OK. A number beyond the buttons, as 3 on OK/Cancel,
  // also falls back on the last one and counts as a script error.
  const row rows[] = {
      {"box 1\n", w::box_buttons::yes_no, 1},   {"box 2\n", w::box_buttons::yes_no, 2},
      {"", w::box_buttons::yes_no, 2},          {"cancel\n", w::box_buttons::yes_no_cancel, 3},
      {"", w::box_buttons::ok, 1},              {"box 3\n", w::box_buttons::ok_cancel, 2},
  };
  for (const auto& r : rows) {
    // Each row starts from a reset, so the error count read after the loop is that of the last
    // row. The "box 3" row must therefore stay at the end of the table.
    hl::reset();
    ASSERT_TRUE(hl::load_script(r.script));
    EXPECT_EQ(w::message_box("text", "title", r.buttons), r.answer) << r.script;
    EXPECT_EQ(w::exit_button(), r.answer);
  }
  EXPECT_EQ(hl::script_errors(), 1);  // "box 3" fits no button of an OK/Cancel box
}

}  // namespace
