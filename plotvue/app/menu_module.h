// menu_module - the main window of the plotting program: its handle, the menu-item records
// of the eleven menus and their sub-menus, the two toolbars with their bitmaps, and the
// status bar.  Every record lives for the whole run; after the window is created the
// program names an item by its record (found by command id or by menu and position),
// never rebuilds a menu.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "realwin.h"

namespace menu_module {

inline constexpr int nb_menus = 11;
inline constexpr int nb_powder_slots = 48;
inline constexpr int nb_single_crystal_slots = 19;

// Ids of the items built from the settings.
inline constexpr std::array<int, 4> idm_edit_user_file{937, 938, 939, 9310};
inline constexpr std::array<int, 12> idm_run_user_progr{9901, 9902, 9903, 9904, 9905, 9906,
                                                        9907, 9908, 9909, 9910, 9911, 9912};
inline constexpr std::array<int, 5> idm_user_web_site{1281, 1282, 1283, 1284, 1285};

inline int fenetre_principale = 0;
inline int introduction_brush = 0;
inline int nb_status_in_status_bar = 0;
inline std::array<realwin::status_item, 6> status_bar{};
inline std::array<realwin::toolbar_item, nb_powder_slots> powder_toolbar{};
inline std::array<realwin::toolbar_item, nb_single_crystal_slots> single_crystal_toolbar{};
inline realwin::tool_bitmap std_tool_bitmap{};
// The bitmaps loaded from the program's resources, by resource name.
inline std::map<std::string, realwin::tool_bitmap> resource_bitmap{};

// The menu bar, then one array per menu and sub-menu, by its name ("file_menu",
// "file_mic_menu", ...).  Sized and filled by menu_definition.
std::vector<realwin::menu_item>& menu_bar();
std::vector<realwin::menu_item>& menu_array(const std::string& name);
// The names of every menu and sub-menu array, in creation order (menu bar first).
const std::vector<std::string>& menu_array_names();
// The command item of this id (the kit's error report and a throw for an unknown id).
realwin::menu_item& item(int command_id);
// Item pos (1-based, separators counted) of the named array.
realwin::menu_item& item(const std::string& menu, int pos);
// True when a menu item (of the table, or built from the settings) has this id.
bool is_menu_command(int command_id);
// The powder-toolbar slot of this command id (the first one).
realwin::toolbar_item& powder_slot(int command_id);

// Forgets every record (a fresh start in tests; the kit must be reset with it).
void clear();

}  // namespace menu_module

// Fills every menu-item record: the menu bar, then each menu from top to bottom with a
// sub-menu's items right after its popup (273 records).
int menu_definition();
// Fill the slots of the two toolbars (48 and 19), loading their bitmaps.
int powder_toolbar_definition();
int single_crystal_toolbar_definition();
// Make that toolbar the one shown in the main window.
int set_powder_toolbar();
int set_single_crystal_toolbar();
// Builds the menus, status bar, toolbars and the main window, writes the log header and
// runs the message loop unless a file was named on the command line.
int rw_main();
// The bracketed credit of the window title and of the log header.
inline constexpr const char* plotvue_credit = "Tess crystallography suite 1.0";
