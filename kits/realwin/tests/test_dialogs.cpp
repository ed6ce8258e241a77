// Message boxes, dialogs built item by item (modal and modeless), file dialogs and the
// colour and font choosers, answered by the headless script.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "realwin.h"
#include "realwin_headless.h"

using namespace realwin;
using headless::press;
using headless::set_text;
using headless::set_value;
using ::testing::HasSubstr;

namespace {

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    start = std::filesystem::current_path();
  }
  void TearDown() override { std::filesystem::current_path(start); }
  std::filesystem::path start;
};

bool has_line(const std::string& text) {
  for (const std::string& l : headless::transcript())
    if (l == text) return true;
  return false;
}

TEST_F(Dialogs, MessageBoxesReturnTheButtonPressedOrTheirCancelCode) {
  struct row {
    int style, answer, expected;
  };
  const row rows[] = {
      {mb_ok, id_ok, id_ok},
      {mb_yes_no | mb_icon_question, id_no, id_no},
      {mb_yes_no_cancel, id_yes, id_yes},
      {mb_ok_cancel, id_yes, id_cancel},  // not one of its buttons: a script error, cancel
  };
  for (const row& r : rows) headless::script().message_box(r.answer);
  for (const row& r : rows) EXPECT_EQ(message_box("question", "Title", r.style), r.expected) << r.style;
  EXPECT_EQ(headless::script_errors(), 1);

  // With nothing in the script every box is closed by its Cancel (or No, or only OK).
  const row closed[] = {{mb_ok, 0, id_ok},           {mb_ok_cancel, 0, id_cancel},
                        {mb_abort_retry_ignore, 0, id_abort}, {mb_yes_no_cancel, 0, id_cancel},
                        {mb_yes_no, 0, id_no},       {mb_retry_cancel, 0, id_cancel}};
  for (const row& r : closed) {
    EXPECT_EQ(message_box("q", "t", r.style), r.expected) << r.style;
    EXPECT_EQ(message_box_cancel_code(r.style), r.expected);
  }

  // The windowed error message of the library: the title, "Error: " and the text.
  headless::script().message_box(id_ok);
  EXPECT_EQ(message_box("Error: Wrong magnetic form factor", "Stop/Warning Box"), id_ok);
  EXPECT_TRUE(has_line("message_box \"Error: Wrong magnetic form factor\" title=\"Stop/Warning Box\" style=0"));
  message_box(" The PLOTVUE/PRAVON environment variable has not been set");  // no title
  EXPECT_TRUE(has_line("message_box \" The PLOTVUE/PRAVON environment variable has not been set\" title=\"\" style=0"));
}

// A fit-parameter dialog in miniature: texts and edit fields, a tick box, one group of
// three radio buttons and the four closing buttons of kinds 1, 2, 9 and 3.
struct fit_dialog {
  std::vector<dialog_item> items = std::vector<dialog_item>(12);
  fit_dialog() {
    set_dialog_item(items[0], item_text, "Xmin:", "", 0, 10, 5);
    set_dialog_item(items[1], item_edit, "", "10.5", 0, 70, 5, 50);
    set_dialog_item(items[2], item_text, "Xmax:", "", 0, 145, 5);
    set_dialog_item(items[3], item_edit, "", "80", 0, 205, 5, 50);
    set_dialog_item(items[4], item_tick, "", "", 1, 260, 5, 10);
    set_dialog_item(items[5], item_radio, "no .IRF/.IPC output file", "", 1, 150, 60, 90);
    set_dialog_item(items[6], item_radio, "Create .IRF file", "", 0, 240, 60, 90);
    set_dialog_item(items[7], item_radio, "Create .IPC file", "", 0, 330, 60, 90);
    set_dialog_item(items[8], item_ok, "OK", "", 0, 50, 82);
    set_dialog_item(items[9], item_cancel, "Cancel", "", 0, 150, 82);
    set_dialog_item(items[10], item_button_9, "Add peak(s)", "", 0, 250, 82);
    set_dialog_item(items[11], item_button_3, "Load IRF file", "", 0, 350, 82);
  }
};

TEST_F(Dialogs, AModalDialogReturnsTheKindCodeOfItsClosingButtonAndKeepsTheUsersValues) {
  fit_dialog d;
  headless::script()
      .dialog(id_ok, {set_text(2, "12.25"), set_value(5, 0), set_value(7, 1), press(11)})
      .dialog(id_ok, {set_text(4, "")})
      .dialog(id_ok, {press(12)});
  EXPECT_EQ(dialog_box(d.items, "Starting parameters", 0, 0, 450), item_button_9);
  EXPECT_EQ(d.items[1].text, "12.25");
  EXPECT_EQ(d.items[4].value, 0);
  EXPECT_EQ(d.items[5].value, 0);  // one radio button of the group is on
  EXPECT_EQ(d.items[6].value, 1);
  EXPECT_EQ(d.items[7].value, 0);
  EXPECT_TRUE(has_line("  changed 2 edit \"\" text=\"12.25\""));

  EXPECT_EQ(dialog_box(d.items, "Starting parameters"), id_ok);  // no press: the result
  EXPECT_EQ(d.items[3].text, "");
  EXPECT_EQ(dialog_box(d.items, "Starting parameters"), item_button_3);

  // Nothing in the script: Cancel, and every item as it was.
  EXPECT_EQ(dialog_box(d.items, "Starting parameters"), id_cancel);
  EXPECT_EQ(d.items[1].text, "12.25");
  EXPECT_EQ(d.items[6].value, 1);
  for (const dialog_item& it : d.items) EXPECT_EQ(it.dialog, 0);
  EXPECT_EQ(headless::script_errors(), 0);
}

TEST_F(Dialogs, CallbacksWorkOnTheOpenDialogAndMayCloseIt) {
  // A scroll bar whose value is shown in the item after it, and a push button that
  // counts its presses; Yes and No close the dialog with 6 and 7.
  std::vector<dialog_item> items(5);
  int pressed = 0;
  set_dialog_item(items[0], dialog_item_values{
                                .kind = item_hscroll,
                                .label = "Frame width",
                                .value = 70,
                                .callback =
                                    [](std::span<dialog_item> all, int index) {
                                      char t[8];
                                      std::snprintf(t, sizeof t, "%4d", all[index - 1].value);
                                      update_dialog_item_s(all[index], t);
                                      update_dialog_item_s(all[index - 1], all[index - 1].value);
                                      return 0;
                                    },
                                .min_value = 20,
                                .max_value = 80,
                            });
  set_dialog_item(items[1], item_text, "", "  70");
  set_dialog_item(items[2], item_button_3, "Count", "", 0, -1, -1, 0,
                  [&pressed](std::span<dialog_item>, int) { return ++pressed == 3 ? 42 : 0; });
  set_dialog_item(items[3], item_yes, "Yes");
  set_dialog_item(items[4], item_no, "No");
  headless::script()
      .dialog(id_ok, {set_value(1, 35), press(3), press(3), press(5)})
      .dialog(id_ok, {press(3)});
  EXPECT_EQ(dialog_box(items, "Frame"), id_no);
  EXPECT_EQ(items[0].value, 35);
  EXPECT_EQ(items[1].text, "  35");
  EXPECT_EQ(pressed, 2);
  EXPECT_TRUE(has_line("update_dialog_item_s \"\" text=\"  35\""));
  EXPECT_EQ(dialog_box(items, "Frame"), 42);  // the third press: its callback closes it
}

TEST_F(Dialogs, AListBoxWritesItsEntriesToTheTranscript) {
  // The choice of a pattern: a list box of file names, OK and Cancel.
  std::vector<dialog_item> items(3);
  set_dialog_item(items[0], dialog_item_values{.kind = item_list, .label = "Patterns:", .value = 1,
                                               .width = 80,
                                               .list = {"run12.dat", "caf\xE9.xy", "long \"name\".prf"}});
  set_dialog_item(items[1], item_ok, "OK");
  set_dialog_item(items[2], item_cancel, "Cancel");
  headless::script().dialog(id_ok, {set_value(1, 3)});
  EXPECT_EQ(dialog_box(items, "Select reflexion to plot:", 0, 0, 100), id_ok);
  EXPECT_EQ(items[0].value, 3);
  const std::vector<std::string>& t = headless::transcript();
  const auto at = std::find(t.begin(), t.end(), "  1 list \"Patterns:\" value=1");
  ASSERT_NE(at, t.end());
  ASSERT_GE(t.end() - at, 5);
  EXPECT_EQ(at[1], "    entry 1 \"run12.dat\"");
  EXPECT_EQ(at[2], "    entry 2 \"caf\\xE9.xy\"");
  EXPECT_EQ(at[3], "    entry 3 \"long \\\"name\\\".prf\"");
  EXPECT_EQ(at[4], "  2 ok \"OK\"");
  EXPECT_TRUE(has_line("  changed 1 list \"Patterns:\" value=3"));
}

TEST_F(Dialogs, AModelessDialogRunsItsButtonWhenMessagesAreProcessed) {
  std::vector<menu_item> none;
  create_main_window("Pravon", none, {}, {}, 0, 0, 0.5, 0.5);
  const int owner = create_window("", 0.4, 0.4, 0.1, 0.05);
  std::vector<dialog_item> stop(1);
  bool stopped = false;
  int box = 0;
  set_dialog_item(stop[0], item_button_3, "Stop refinement", "", 0, -1, -1, 130,
                  [&](std::span<dialog_item>, int) {
                    stopped = true;
                    destroy_window(box);
                    destroy_window(owner);
                    return 0;
                  });
  box = dialog_box(stop, "Pravon refinement", 0, 0, 150, 0, owner, dialog_modeless);
  ASSERT_NE(box, 0);
  EXPECT_TRUE(window_exists(box));
  EXPECT_EQ(stop[0].dialog, box);

  // The button pressed while a modal question waits: it runs before the question takes
  // its answer.
  headless::script().press_button("Pravon refinement", 1).message_box(id_yes);
  temporary_yield();
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(window_exists(box));
  EXPECT_FALSE(window_exists(owner));
  EXPECT_EQ(stop[0].dialog, 0);
  EXPECT_EQ(message_box("Continue refinement ?", "Pravon Refinement", mb_yes_no), id_yes);

  // A press for a dialog that is not open is a script error.
  headless::script().press_button("Pravon refinement", 1);
  temporary_yield();
  EXPECT_EQ(headless::script_errors(), 1);
}

TEST_F(Dialogs, FileDialogsAnswerWithAPathAndMoveTheCurrentFolder) {
  std::filesystem::create_directories("data");
  std::ofstream("data/job.pcr") << "title\n";
  const std::string folder = std::filesystem::absolute("data").string();
  // Fixed-length texts lose their trailing blanks.
  const file_filter pcr{"PCR files                       ", "*.PCR                           "};
  std::string file;
  // A name answered relative to the current folder comes back as a full path, which
  // still names the file once the current folder has moved to it.
  headless::script().file("data/job.pcr").file(folder + "/missing.pcr").cancel();
  EXPECT_EQ(get_open_file_name(file, "Select input PCR file:", folder, {&pcr, 1}, ofn_file_must_exist), 1);
  EXPECT_EQ(file, folder + "/job.pcr");
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(folder));
  EXPECT_TRUE(std::filesystem::exists(file));
  // The transcript writes the folder the run started in as ".".
  EXPECT_TRUE(has_line("get_open_file_name \"Select input PCR file:\" folder=\"data\" file=\"\" "
                       "filters=\"PCR files *.PCR\" flags=4096"));
  EXPECT_TRUE(has_line("  -> \"data/job.pcr\""));
  // A name that does not exist is refused by a dialog that wants existing files.
  EXPECT_EQ(get_open_file_name(file, "Select input PCR file:", folder, {&pcr, 1}, ofn_file_must_exist), 0);
  EXPECT_EQ(file, folder + "/job.pcr");
  EXPECT_EQ(get_save_file_name(file, "Save as", folder, {&pcr, 1}), 0);  // cancelled

  const file_filter bmp{"Bitmap file", "*.BMP"};
  std::string out;
  headless::script().file(folder + "/plot");
  EXPECT_EQ(get_save_file_name(out, "Select a file name to save as Bitmap file:", folder, {&bmp, 1}), 1);
  EXPECT_EQ(out, folder + "/plot");
  EXPECT_TRUE(has_line("  (the name matches none of the filters)"));
}

TEST(Filters, PatternsMatchWithoutRegardToCase) {
  struct row {
    const char* name;
    const char* patterns;
    bool match;
  };
  const row rows[] = {
      {"JOB.PCR", "*.pcr", true},
      {"job.pcr", "*.PCR", true},
      {"run12.Dat", "*.dat; *.uxd; *.int; *.acq; *.udf", true},
      {"x.UDF", "*.dat; *.uxd; *.int; *.acq; *.udf", true},
      {"x.xy", "*.dat; *.uxd", false},
      {"x.zuz04", "*.ZUZ;*.ZUZ04;*.in", true},
      {"x.zuz4", "*.ZUZ;*.ZUZ04;*.in", false},
      {"noextension", "*.*", true},
      {"a.pcr", "?.pcr", true},
      {"ab.pcr", "?.pcr", false},
      {"anything", "", false},
  };
  for (const row& r : rows) EXPECT_EQ(matches_filter(r.name, r.patterns), r.match) << r.name << " " << r.patterns;
}

TEST_F(Dialogs, ChoosersReturnAColourOrAFontOrTheirCancelValues) {
  font_data times;
  times.face = "Times New Roman";
  times.size = 12;
  times.bold = true;
  headless::script().colour(rgb(1, 2, 3)).cancel().font(times).cancel();
  EXPECT_EQ(choose_color("Select color for background:"), rgb(1, 2, 3));
  EXPECT_EQ(choose_color("Select color for background:"), -1);
  const int f = choose_font("Select a font for X legend text: ", 90.0);
  ASSERT_NE(f, 0);
  font_data d;
  ASSERT_TRUE(get_font_data(f, d));
  EXPECT_EQ(d.face, "Times New Roman");
  EXPECT_EQ(d.size, 12);
  EXPECT_TRUE(d.bold);
  EXPECT_DOUBLE_EQ(d.angle, 90);  // the rotation the chooser was given
  EXPECT_EQ(choose_font("Select a font for file names: "), 0);
  EXPECT_EQ(headless::script_errors(), 0);
}

}  // namespace
