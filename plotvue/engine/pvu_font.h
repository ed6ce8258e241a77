// Font and legend-position lines of the settings and plot files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "macros.h"

// Parses one font line (typeface, size, italic, underline, strikeout, bold after its
// first ":") and selects the font; font is changed only for a readable line.
void read_font_params(std::string_view line, int& font);
// Reads the next line: x, y and the rotation after its first ":".  ok false when there
// is no line or its numbers cannot be read; nothing changes when the part after the ":"
// is blank.
void read_legende_positions(macros::text_lines& file, float& x, float& y, float& rotation,
                            bool& ok);
void read_legende_positions(int unit, float& x, float& y, float& rotation, bool& ok);
// The block of font lines: kind "set" (settings file), "pgf" (.pgf file) or another (the
// .pvu file).
void write_text_fonts(std::string_view kind, std::vector<std::string>& out);
