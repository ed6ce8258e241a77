// The plotting program's command dispatcher (rw_control, declared by the kit) and its
// parts.
#pragma once

// The file-opening commands (101-107, 1041-1044, 110); false for any other number.
bool open_command(int command);
// True for the numbers the commands of the other menus and the toolbar-only buttons
// handle (calculations, points, X space, text, external programs, tools, help).
bool other_menu_command(int command);
// The Text menu (800-809, the text colours 8071-8076 and fonts 8081-8087); false for any
// other number.
bool text_command(int command);
