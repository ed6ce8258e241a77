// Main window built from tables (a menu of a few hundred records, two toolbars, a status
// bar), commands driven through a test dispatcher, and the kit's reserved ids.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "realwin.h"
#include "realwin_headless.h"

using namespace realwin;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The test dispatcher: each test installs its own behaviour.
namespace {
std::function<bool(int, int, int, int)> dispatcher;
std::vector<int> dispatched;
}  // namespace

bool rw_control(int& command, int& window, int& wparam, int& lparam) {
  dispatched.push_back(command);
  return dispatcher ? dispatcher(command, window, wparam, lparam) : false;
}

namespace {

// ---------------------------------------------------------------- the tables --

// A menu bar of eleven popups.  Each menu has 22 items with every sixth a separator;
// menus 3 and 7 hold a sub-menu of nine items after their fourth item.  Ids: menu m item
// k gets 100*m + k, sub-menu items 1000*m + k.
struct menus {
  std::vector<menu_item> bar = std::vector<menu_item>(11);
  std::vector<std::vector<menu_item>> items = std::vector<std::vector<menu_item>>(11);
  std::vector<std::vector<menu_item>> subs = std::vector<std::vector<menu_item>>(11);
  int records = 0;

  menus() {
    for (int m = 1; m <= 11; ++m) {
      auto& list = items[m - 1];
      auto& sub = subs[m - 1];
      const bool has_sub = m == 3 || m == 7;
      list.resize(has_sub ? 23 : 22);
      if (has_sub) sub.resize(9);
    }
    for (int m = 1; m <= 11; ++m) {
      auto& list = items[m - 1];
      auto& sub = subs[m - 1];
      set_menu_item(bar[m - 1], "&Menu " + std::to_string(m), "", "", list);
      ++records;
      int k = 0;
      for (size_t i = 0; i < list.size(); ++i) {
        if (!sub.empty() && i == 4) {
          set_menu_item(list[i], "&Sub-menu", "More choices", "", sub, 0, m == 7 ? menu_grayed : 0);
          ++records;
          for (size_t j = 0; j < sub.size(); ++j) {
            set_menu_item(sub[j], "Choice " + std::to_string(j + 1), "", "", {},
                          1000 * m + static_cast<int>(j) + 1, j == 2 ? menu_checked : 0);
            ++records;
          }
          continue;
        }
        ++k;
        if (k % 6 == 0)
          set_menu_item(list[i], "", "", "", {}, 0, menu_separator);
        else
          set_menu_item(list[i], "Item " + std::to_string(m) + "." + std::to_string(k),
                        "Help of item " + std::to_string(k), "", {}, 100 * m + k,
                        k == 5 ? menu_grayed : 0);
        ++records;
      }
    }
  }
};

// The powder toolbar: 48 slots; the single-crystal toolbar: 19 slots.  'S' is a
// separator, 's' a standard-strip picture, 'b' a bitmap, 'h' a hidden bitmap button.
struct tool_row {
  char kind;
  int picture;  // strip image, or bitmap number
  int id;
};
const tool_row powder_rows[48] = {
    {'s', 8, 101},   {'s', 9, 117},   {'S', 0, 0},     {'s', 15, 118},  {'S', 0, 0},
    {'s', 10, 201},  {'s', 13, 202},  {'b', 1, 208},   {'b', 2, 209},   {'h', 3, 2001},
    {'h', 4, 2002},  {'h', 5, 2003},  {'h', 6, 2004},  {'h', 7, 2005},  {'h', 8, 2006},
    {'h', 9, 2007},  {'h', 10, 2008}, {'h', 11, 2009}, {'h', 12, 2010}, {'h', 13, 2011},
    {'h', 14, 2012}, {'S', 0, 0},     {'h', 15, 611},  {'S', 0, 0},     {'b', 16, 931},
    {'b', 17, 912},  {'b', 18, 913},  {'b', 19, 914},  {'b', 20, 94},   {'b', 21, 2017},
    {'b', 22, 2020}, {'b', 23, 921},  {'b', 24, 95},   {'b', 25, 96},   {'b', 26, 97},
    {'S', 0, 0},     {'b', 27, 98},   {'S', 0, 0},     {'h', 28, 2013}, {'h', 29, 2014},
    {'S', 0, 0},     {'h', 30, 2015}, {'h', 31, 2016}, {'S', 0, 0},     {'b', 32, 91},
    {'b', 33, 92},   {'b', 34, 115},  {'s', 6, 16385}};
const tool_row crystal_rows[19] = {
    {'s', 8, 101}, {'s', 9, 117}, {'S', 0, 0},   {'s', 15, 118}, {'S', 0, 0},
    {'s', 10, 201}, {'s', 13, 202}, {'b', 1, 208}, {'b', 2, 209}, {'S', 0, 0},
    {'b', 15, 611}, {'S', 0, 0},  {'b', 28, 2013}, {'b', 29, 2014}, {'S', 0, 0},
    {'b', 32, 91}, {'b', 33, 92}, {'b', 34, 115}, {'s', 6, 16385}};

struct toolbars {
  tool_bitmap strip;
  std::vector<tool_bitmap> bitmaps = std::vector<tool_bitmap>(35);
  std::vector<toolbar_item> powder = std::vector<toolbar_item>(48);
  std::vector<toolbar_item> crystal = std::vector<toolbar_item>(19);

  void fill(std::vector<toolbar_item>& slots, const tool_row* rows) {
    for (size_t i = 0; i < slots.size(); ++i) {
      const tool_row& r = rows[i];
      const std::string tip = "Button " + std::to_string(r.id);
      switch (r.kind) {
        case 'S': set_toolbar_item(slots[i], nullptr, 0, 0, toolbar_separator); break;
        case 's': set_toolbar_item(slots[i], &strip, r.picture, r.id, toolbar_button, toolbar_shown, tip); break;
        default:
          set_tool_bitmap_item(bitmaps[r.picture], std::nullopt,
                               load_bitmap("PICTURE_" + std::to_string(r.picture)));
          set_toolbar_item(slots[i], &bitmaps[r.picture], 0, r.id, toolbar_button,
                           r.kind == 'h' ? toolbar_hidden : toolbar_shown, tip);
          break;
      }
    }
  }
  toolbars() {
    set_tool_bitmap_item(strip, 0);
    fill(powder, powder_rows);
    fill(crystal, crystal_rows);
  }
};

std::vector<status_item> general_status() {
  std::vector<status_item> s(6);
  set_status_item(s[0], status_date, 0.1f);
  set_status_item(s[1], status_time, 0.1f);
  set_status_item(s[2], status_num_lock, 0.1f);
  set_status_item(s[3], status_caps_lock, 0.1f);
  set_status_item(s[4], status_text, 0.3f, " ");
  set_status_item(s[5], status_text, 0.3f, " ");
  return s;
}

// Index of the first transcript line containing text at or after from (-1: none).
int find_line(const std::string& text, int from = 0) {
  const auto& t = headless::transcript();
  for (int i = from; i < static_cast<int>(t.size()); ++i)
    if (t[i].find(text) != std::string::npos) return i;
  return -1;
}

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    dispatcher = nullptr;
    dispatched.clear();
    tb = std::make_unique<toolbars>();
    status = general_status();
    window = create_main_window("Plot program", m.bar, status, tb->powder, 0.05, 0.05, 0.9, 0.9,
                                load_icon("PROGRAM_ICON"), load_cursor(cursor_arrow),
                                create_brush(rgb(255, 255, 224)), {}, [](int& w) {
                                  return message_box("Do you really want to quit?", "Plot program",
                                                     mb_yes_no | mb_icon_question, w) == id_no
                                             ? 0
                                             : 1;
                                });
  }
  menus m;
  std::unique_ptr<toolbars> tb;
  std::vector<status_item> status;
  int window = 0;
};

TEST_F(MainWindow, BuildsEveryMenuRecordAndBothToolbarsFromTheTables) {
  EXPECT_EQ(m.records, 273);
  ASSERT_TRUE(window_exists(window));
  EXPECT_EQ(main_window(), window);

  // The transcript lists every record as the kit created it, nested under its popup.
  const int created = find_line("create_main_window");
  ASSERT_GE(created, 0);
  EXPECT_THAT(headless::transcript()[created], HasSubstr("size 1152x922"));
  int records = 0;
  for (const std::string& l : headless::transcript())
    if (l.rfind("  ", 0) == 0 && (l.find("item \"") != std::string::npos ||
                                  l.find("popup \"") != std::string::npos ||
                                  l.find("separator") != std::string::npos) &&
        l.find("button") == std::string::npos && l.find("state=") == std::string::npos)
      ++records;
  EXPECT_EQ(records, 273);
  EXPECT_GE(find_line("    popup \"&Sub-menu\" flags=17 help=\"More choices\""), 0);  // menu 7: grayed popup
  EXPECT_GE(find_line("      item \"Choice 3\" id=3003 flags=8"), 0);
  EXPECT_GE(find_line("  item \"Item 11.5\" id=1105 flags=1"), 0);

  // Popups carry the popup flag and every item the handle of the menu that holds it.
  EXPECT_EQ(m.bar[2].flags, menu_popup);
  EXPECT_EQ(m.items[6][4].flags, menu_popup | menu_grayed);
  EXPECT_NE(m.items[0][0].menu_handle, 0);
  EXPECT_EQ(m.items[0][0].menu_handle, m.items[0][21].menu_handle);
  EXPECT_NE(m.items[0][0].menu_handle, m.items[1][0].menu_handle);
  EXPECT_EQ(m.subs[2][0].menu_handle, m.subs[2][5].menu_handle);
  EXPECT_NE(m.subs[2][0].menu_handle, m.items[2][0].menu_handle);

  const std::string tools = headless::dump_toolbar();
  EXPECT_THAT(tools, HasSubstr("1 id=101 \"Button 101\" shown=4\n"));
  EXPECT_THAT(tools, HasSubstr("10 id=2001 \"Button 2001\" shown=8\n"));
  EXPECT_THAT(tools, HasSubstr("22 separator shown=4\n"));
  EXPECT_THAT(tools, HasSubstr("48 id=16385 \"Button 16385\" shown=4\n"));
  EXPECT_EQ(std::count(tools.begin(), tools.end(), '\n'), 48);
  EXPECT_GE(find_line("  button strip0:8 id=101 state=4"), 0);
  EXPECT_GE(find_line("  button bitmap:picture_1 id=208 state=4"), 0);
  EXPECT_EQ(headless::script_errors(), 0);
}

TEST_F(MainWindow, ScriptedCommandsReachTheDispatcherAndReservedIdsFallToTheKit) {
  std::vector<std::string> log;
  dispatcher = [&](int command, int, int, int) {
    if (realwin_knows_command(command)) return false;  // the kit's own
    if (command == 101 || command == 1105 || command == 3003) {
      log.push_back("command " + std::to_string(command));
      return true;
    }
    message_box("Command not yet implemented", "default");
    return true;
  };
  headless::script()
      .command(101)
      .command(3003)
      .command(7000)
      .message_box(id_ok)
      .command(id_exit)   // the "Exit" button: the kit closes the main window ...
      .message_box(id_no) // ... whose close callback asks; No keeps it open
      .command(1105)
      .close()            // the close box: the same question
      .message_box(id_yes);
  realwin_loop();

  EXPECT_THAT(log, ElementsAre("command 101", "command 3003", "command 1105"));
  EXPECT_THAT(dispatched, ElementsAre(101, 3003, 7000, id_exit, 1105));
  EXPECT_FALSE(window_exists(window));
  EXPECT_EQ(main_window(), 0);
  EXPECT_TRUE(headless::script().empty());
  EXPECT_EQ(headless::script_errors(), 0);

  // The order of events in the transcript.
  const std::string w = std::to_string(window);
  int at = find_line("rw_control 101 window=" + w + " wparam=0 lparam=0");
  ASSERT_GE(at, 0);
  EXPECT_EQ(headless::transcript()[at + 1], "rw_control 101 -> true");
  at = find_line("rw_control 7000 window=" + w, at);
  ASSERT_GE(at, 0);
  EXPECT_EQ(headless::transcript()[at + 1],
            "message_box \"Command not yet implemented\" title=\"default\" style=0");
  EXPECT_EQ(headless::transcript()[at + 2], "  -> 1");
  EXPECT_EQ(headless::transcript()[at + 3], "rw_control 7000 -> true");
  at = find_line("rw_control 16385 -> false", at);
  ASSERT_GE(at, 0);
  EXPECT_EQ(find_line("kit: close request to the main window", at), at + 1);
  at = find_line("message_box \"Do you really want to quit?\" title=\"Plot program\" style=36", at);
  ASSERT_GE(at, 0);
  EXPECT_EQ(headless::transcript()[at + 1], "  -> 7");
  EXPECT_EQ(headless::transcript()[at + 2], "close window=" + w + " -> 0");
  at = find_line("close box of window", at);
  ASSERT_GE(at, 0);
  at = find_line("  -> 6", at);
  ASSERT_GE(at, 0);
  EXPECT_EQ(headless::transcript()[at + 1], "close window=" + w + " -> 1");
  EXPECT_EQ(headless::transcript()[at + 2], "destroy_window " + w);
  EXPECT_EQ(headless::transcript().back(), "realwin_loop end");
}

TEST_F(MainWindow, TheLoopEndsWhenTheScriptHasNoMoreEvents) {
  headless::script().command(101);
  realwin_loop();
  EXPECT_TRUE(window_exists(window));
  EXPECT_GE(find_line("script exhausted"), 0);
  EXPECT_THAT(dispatched, ElementsAre(101));
}

TEST_F(MainWindow, AnAnswerWithoutQuestionIsAScriptErrorAndAMissingAnswerIsCancel) {
  dispatcher = [](int command, int, int, int) {
    if (command == 101) {
      std::string file = "x.dat";
      const file_filter f{"Data", "*.dat"};
      EXPECT_EQ(get_open_file_name(file, "Open", "", {&f, 1}), 0);  // the queue holds a box answer
      EXPECT_EQ(file, "x.dat");
    }
    return true;
  };
  headless::script().command(101).message_box(id_ok).command(102);
  realwin_loop();
  EXPECT_EQ(headless::script_errors(), 2);  // the file dialog's, and the stray box answer
  EXPECT_GE(find_line("script error: file asked, next entry is message_box: cancel"), 0);
  EXPECT_GE(find_line("script error: message_box answer where no question is asked"), 0);
  EXPECT_THAT(dispatched, ElementsAre(101, 102));
}

TEST_F(MainWindow, MenuStatesReplaceOnlyTheGrayedDisabledAndCheckedBits) {
  menu_item& item = m.items[0][1];  // "Item 1.2"
  EXPECT_TRUE(update_menu_item(item, menu_checked));
  EXPECT_EQ(item.flags, menu_checked);
  EXPECT_TRUE(update_menu_item(item, menu_grayed));  // greying removes the check mark
  EXPECT_EQ(item.flags, menu_grayed);
  menu_item& popup = m.items[2][4];
  EXPECT_TRUE(update_menu_item(popup, menu_grayed));
  EXPECT_EQ(popup.flags, menu_popup | menu_grayed);  // the popup bit stays
  EXPECT_TRUE(update_menu_item(popup, menu_enabled));
  EXPECT_EQ(popup.flags, menu_popup);
  EXPECT_THAT(headless::dump_menus(), HasSubstr("  item \"Item 1.2\" id=102 flags=1\n"));

  menu_item never;  // a record never filled is refused with the kit's report
  EXPECT_FALSE(update_menu_item(never, 0));
  EXPECT_THAT(last_kit_error(), HasSubstr("never defined"));
}

TEST_F(MainWindow, ToolbarUpdatesGoByCommandIdToTheToolbarShownNow) {
  // Show the navigation group of the powder toolbar, its separator included.
  for (int i = 9; i <= 21; ++i) EXPECT_TRUE(update_toolbar_item(tb->powder[i], toolbar_shown));
  std::string tools = headless::dump_toolbar();
  EXPECT_THAT(tools, HasSubstr("10 id=2001 \"Button 2001\" shown=4\n"));
  EXPECT_THAT(tools, HasSubstr("22 separator shown=4\n"));

  // The single-crystal toolbar replaces it; its slots keep the states they had.
  set_toolbar(tb->crystal);
  tools = headless::dump_toolbar();
  EXPECT_EQ(std::count(tools.begin(), tools.end(), '\n'), 19);
  EXPECT_THAT(tools, HasSubstr("13 id=2013 \"Button 2013\" shown=4\n"));
  // An update through a powder record reaches the shown button of the same id; the
  // record stores the state.
  EXPECT_TRUE(update_toolbar_item(tb->powder[38], toolbar_hidden));
  EXPECT_THAT(headless::dump_toolbar(), HasSubstr("13 id=2013 \"Button 2013\" shown=8\n"));
  EXPECT_EQ(tb->powder[38].state, toolbar_hidden);
  EXPECT_EQ(tb->crystal[12].state, toolbar_shown);

  // Back to the powder toolbar: its slots show what they last received.
  set_toolbar(tb->powder);
  tools = headless::dump_toolbar();
  EXPECT_THAT(tools, HasSubstr("39 id=2013 \"Button 2013\" shown=8\n"));
  EXPECT_THAT(tools, HasSubstr("10 id=2001 \"Button 2001\" shown=4\n"));

  toolbar_item never;
  EXPECT_FALSE(update_toolbar_item(never, toolbar_shown));
}

TEST_F(MainWindow, StatusBarItemsShowTheirKinds) {
  std::string bar = headless::dump_status_bar();
  EXPECT_THAT(bar, HasSubstr("kind=12 width=0.3000 \" \"\n"));
  EXPECT_THAT(bar, HasSubstr("kind=2 width=0.1000 \"\"\n"));
  // Date and time come from the backend's fixed clock, in every time zone.
  const char* zone = std::getenv("TZ");
  const std::string saved = zone ? zone : "";
  headless::settings().clock = {2024, 3, 7, 9, 5};
  for (const char* tz : {"UTC0", "XYZ-14"}) {
    setenv("TZ", tz, 1);
    tzset();
    bar = headless::dump_status_bar();
    EXPECT_THAT(bar, HasSubstr("kind=7 width=0.1000 \"03-07-2024\"\n")) << tz;
    EXPECT_THAT(bar, HasSubstr("kind=4 width=0.1000 \" 9:05\"\n")) << tz;
  }
  zone ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
  tzset();

  // Caps Lock pressed: the kit refreshes the key indicators before the dispatcher sees it.
  headless::script().key_down(vk_caps_lock).key_up(vk_caps_lock);
  realwin_loop();
  EXPECT_THAT(headless::dump_status_bar(), HasSubstr("kind=2 width=0.1000 \"CAPS\"\n"));
  EXPECT_THAT(dispatched, ElementsAre(id_key_down, id_key_up));
  const int at = find_line("status bar key indicators");
  ASSERT_GE(at, 0);
  EXPECT_EQ(headless::transcript()[at + 1],
            "rw_control 16640 window=" + std::to_string(window) + " wparam=20 lparam=0");
  EXPECT_EQ(headless::transcript()[at + 2], "rw_control 16640 -> false");

  // The picking layout: three text items.
  std::vector<status_item> picking(3);
  set_status_item(picking[0], status_text, 0.5f, "Mouse: Left : select point / Right: Valid & exit");
  set_status_item(picking[1], status_text, 0.25f, " ");
  set_status_item(picking[2], status_text, 0.25f, " ");
  set_status_bar(picking);
  EXPECT_EQ(headless::dump_status_bar(),
            "kind=12 width=0.5000 \"Mouse: Left : select point / Right: Valid & exit\"\n"
            "kind=12 width=0.2500 \" \"\nkind=12 width=0.2500 \" \"\n");
}

TEST_F(MainWindow, TimersReachTheDispatcherOnceUnlessTheyRepeat) {
  dispatcher = [](int, int, int, int) { return true; };
  set_timer(8200, 100);
  const int repeating = timer_repeat_bits | 5;
  set_timer(repeating, 100);
  headless::script().timer(8200).timer(8200).timer(repeating).timer(repeating);
  realwin_loop();
  EXPECT_THAT(dispatched, ElementsAre(8200, repeating, repeating));
  EXPECT_GE(find_line("timer 8200 ignored (not set)"), 0);
}

}  // namespace
