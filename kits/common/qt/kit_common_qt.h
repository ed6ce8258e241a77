// kit_common_qt.h - what the Qt backends of the GUI kits share: the application object,
// Latin-1 texts, fonts and packed colours at the Qt boundary, and pictures of widgets as
// PNG.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

#include "kit_fonts.h"

namespace kits_common::qt {

// Makes the Qt application when there is none; without a display (X11, Wayland or a
// platform named by QT_QPA_PLATFORM) on the offscreen platform.  name is argv[0].
void ensure_application(const char* name);
QString from_latin1(const std::string& text);
std::string to_latin1(const QString& text);
// A Latin-1 text as Qt text; in a symbol face its Latin letters become Greek ones.
QString from_latin1(const std::string& text, bool symbol_face);

struct font_style {
  int pixel_size = 13;
  bool bold = false, italic = false, underline = false, strikeout = false;
};
// The QFont of a face of the table, antialiased; face nullptr: the desktop family named.
QFont to_qfont(const font_face* face, std::string_view name, font_source source,
               const font_style& style);

// A packed colour r + 256 g + 65536 b.
QColor to_qcolor(int colour);
// After delay_ms (environment variable delay_variable, else default_ms) grabs the widget
// as it shows on screen, writes it as a PNG file and calls done with the outcome.
void screenshot_later(QWidget* widget, const std::string& file, const char* delay_variable,
                      int default_ms, void (*done)(bool written));

}  // namespace kits_common::qt
