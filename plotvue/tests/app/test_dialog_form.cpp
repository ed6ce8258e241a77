// The common form of the dialogs on the headless kit: a small dialog of three edit
// fields, a radio pair and a check box, built as every plotvue dialog is, answered by
// scripted users.
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_dialog.h"
#include "realwin_headless.h"

using plotvue_params::pv;
namespace hl = realwin::headless;

namespace {

// Runs one sample dialog against scripted answers and checks how the typed texts end up in the
// settings. sample_dialog fills the items from the shared settings s, shows them, replaces emptied
// fields, reads the answers back into s and leaves the outcome in pv.click_on_ok. A test therefore
// queues its answers in the headless script before it calls sample_dialog, and looks at s, the
// items, the transcript or the log afterwards. The fixture resets s but not the items, which keep
// their contents from one opening to the next.
struct settings {
  float step = 0.02f;
  int count = 7;
  float scale = 2.5f;
  bool second_choice = false;
  bool ticked = false;
};
settings s;

// Items: 1 label, 2 step, 3 label, 4 count, 5 label, 6 scale, 7-8 radio pair, 9 tick,
// 10 OK, 11 Cancel.
std::array<realwin::dialog_item, 11> items;

void sample_dialog() {
  using realwin::set_dialog_item;
  set_dialog_item(items[0], {.kind = realwin::item_text, .label = "Step:", .x = 5, .y = 10, .width = 40});
  set_dialog_item(items[1], {.kind = realwin::item_edit, .text = pvu_dialog::real_text(s.step), .x = 50, .y = 10, .width = 60});
  set_dialog_item(items[2], {.kind = realwin::item_text, .label = "Count:", .x = 5, .y = 25, .width = 40});
  set_dialog_item(items[3], {.kind = realwin::item_edit, .text = std::to_string(s.count), .x = 50, .y = 25, .width = 60});
  set_dialog_item(items[4], {.kind = realwin::item_text, .label = "Scale:", .x = 5, .y = 40, .width = 40});
  set_dialog_item(items[5], {.kind = realwin::item_edit, .text = pvu_dialog::real_text(s.scale), .x = 50, .y = 40, .width = 60});
  // Both buttons take their state from the one flag, so exactly one of the pair is on when the
  // dialog opens.
  set_dialog_item(items[6], {.kind = realwin::item_radio, .label = "first", .value = s.second_choice ? 0 : 1});
  set_dialog_item(items[7], {.kind = realwin::item_radio, .label = "second", .value = s.second_choice ? 1 : 0});
  set_dialog_item(items[8], {.kind = realwin::item_tick, .label = "tick", .value = s.ticked ? 1 : 0});
  pvu_dialog::ok_cancel(items[9], items[10], 90);
  const int result = pvu_dialog::show(items, "Sample", 150);
  // The numbers here count items from 1, so 2 means items[1]. An emptied field gets these fixed
  // texts, not the setting in force: a blank step reads as 0.05 even when s.step was 0.02.
  pvu_dialog::fill_blank_fields(items, {{2, "0.05"}, {4, "10"}, {6, "1.0"}});
  // Cleared before the two early returns, so both a Cancel and an unreadable field report false.
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;
  pvu_dialog::field_reader read(items);
  // The fields are read in order and each is stored as it is read, so a failure keeps what came
  // before it. With "0.5", "twelve" and "9" the step becomes 0.5, while count stays 7 and scale
  // 2.5. The return also leaves the radio pair and the tick unread.
  if (!read.real(2, s.step).integer(4, s.count).real(6, s.scale).ok()) return;
  // The answer is a position within the group that starts at item 7, so 2 stands for item 8.
  s.second_choice = pvu_dialog::chosen_radio(items, 7, 2) == 2;
  s.ticked = pvu_dialog::is_on(items, 9);
  pv.click_on_ok = true;
  pvu_dialog::log_line("   => step, count, scale: " + pvu_dialog::real_text(s.step) + " " + std::to_string(s.count) +
                       " " + pvu_dialog::real_text(s.scale) + "   ");
}

}  // namespace

class DialogForm : public plotvue_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    s = settings{};
  }
};

TEST_F(DialogForm, AnswersReadBackInItemOrder) {
  struct {
    const char* name;
    int result;
    std::vector<hl::dialog_action> actions;
    settings expected;
    bool ok;
    int ier;  // 0 read, positive: the field that stopped the reading
  } cases[] = {
      {"OK unchanged", realwin::id_ok, {}, {0.02f, 7, 2.5f, false, false}, true, 0},
      {"OK with new values", realwin::id_ok,
       {hl::set_text(2, "0.5"), hl::set_text(4, "12"), hl::set_text(6, "3"), hl::set_value(8, 1), hl::set_value(9, 1)},
       {0.5f, 12, 3.0f, true, true}, true, 0},
      {"emptied fields take their defaults", realwin::id_ok,
       {hl::set_text(2, "   "), hl::set_text(4, ""), hl::set_text(6, " ")}, {0.05f, 10, 1.0f, false, false}, true, 0},
      {"letters stop the reading at that field", realwin::id_ok,
       {hl::set_text(2, "0.5"), hl::set_text(4, "twelve"), hl::set_text(6, "9"), hl::set_value(9, 1)},
       {0.5f, 7, 2.5f, false, false}, false, 1},
      {"letters in the first field change nothing", realwin::id_ok,
       {hl::set_text(2, "abc"), hl::set_text(4, "12")}, {0.02f, 7, 2.5f, false, false}, false, 1},
      {"a value followed by words reads the value", realwin::id_ok, {hl::set_text(2, "0.25 deg.")},
       {0.25f, 7, 2.5f, false, false}, true, 0},
      {"Cancel after editing", realwin::id_cancel,
       {hl::set_text(2, "0.5"), hl::set_text(4, "12"), hl::set_value(8, 1), hl::set_value(9, 1)},
       {0.02f, 7, 2.5f, false, false}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s = settings{};
    // Starts as true so that a false afterwards can only come from sample_dialog. ier is cleared
    // for the same reason: after a Cancel nothing is read and it has to stay 0.
    pv.click_on_ok = true;
    pv.ier = 0;
    hl::script().dialog(c.result, c.actions);
    sample_dialog();
    EXPECT_FLOAT_EQ(s.step, c.expected.step);
    EXPECT_EQ(s.count, c.expected.count);
    EXPECT_FLOAT_EQ(s.scale, c.expected.scale);
    EXPECT_EQ(s.second_choice, c.expected.second_choice);
    EXPECT_EQ(s.ticked, c.expected.ticked);
    EXPECT_EQ(pv.click_on_ok, c.ok);
    // Only the sign is compared; any positive number in the table stands for a reading that
    // stopped.
    EXPECT_EQ(pv.ier > 0, c.ier > 0);
  }
  EXPECT_EQ(hl::script_errors(), 0);
}

// The items persist, but the dialog fills them from the settings at every call: the
// next opening shows the settings in force, not what was typed before a Cancel.
TEST_F(DialogForm, ReopeningShowsTheSettingsInForce) {
  hl::script().dialog(realwin::id_cancel, {hl::set_text(2, "0.5")});
  sample_dialog();
  hl::script().dialog(realwin::id_ok, {hl::set_text(4, "3")});
  sample_dialog();
  // The second opening refilled this field from s.step, so the 0.5 typed before the Cancel is
  // gone.
  EXPECT_EQ(items[1].text, "0.02");
  EXPECT_FLOAT_EQ(s.step, 0.02f);
  EXPECT_EQ(s.count, 3);
  // A third opening without edits shows that the count accepted by the previous OK is now the one
  // offered.
  hl::script().dialog(realwin::id_cancel);
  sample_dialog();
  EXPECT_EQ(items[3].text, "3");
}

// The dialog opens with its title and width; the log gets the trimmed line after OK only.
TEST_F(DialogForm, TitleWidthAndLog) {
  pv.log_file = true;
  pv.log_file_name = "plotvue.log";
  // The two answers are used up in order: the first call is cancelled, the second accepted with a
  // step of 0.125.
  hl::script().dialog(realwin::id_cancel).dialog(realwin::id_ok, {hl::set_text(2, "0.125")});
  sample_dialog();
  sample_dialog();
  const auto shown = plotvue_test::transcript_lines_with("\"Sample\"");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("width=150"), std::string::npos) << shown[0];
  const std::string log = read_file("plotvue.log");
  EXPECT_NE(log.find("   => step, count, scale: 0.125 7 2.5\n"), std::string::npos) << log;
  // The cancelled call would have logged the unchanged step and count, "0.02 7", so the absence of
  // that text shows that it logged nothing.
  EXPECT_EQ(log.find("0.02 7"), std::string::npos) << log;
}

TEST(DialogFormText, RealSettingsAsFieldTexts) {
  struct {
    float value;
    std::size_t width;
    const char* text;
  } cases[] = {{0.05f, 16, "0.05"}, {12.34f, 16, "12.34000015"}, {-3.0f, 16, "-3"}, {12.34f, 5, "12.34"},
               {1.0e7f, 16, "10000000"}};
  for (const auto& c : cases) EXPECT_EQ(pvu_dialog::real_text(c.value, c.width), c.text) << c.value;
}
