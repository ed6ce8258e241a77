// Replays display lists with QPainter (windows, bitmaps, printers, PNG pictures).
#pragma once

#include <QFont>
#include <QPainter>
#include <QString>

#include "realwin_internal.h"

namespace realwin::qt_detail {

// The QFont of a kit font: the desktop's monospaced family for the fixed-pitch faces, its
// sans family for the others (free fonts behind them), antialiased, the size in points at
// 96 pixels per inch of Qt's device-independent pixels (scaled on high-DPI screens).
QFont to_qfont(const detail::font_spec& spec);
// True for the symbol face (Greek letters on the Latin keys).
bool is_symbol_face(std::string_view face);
// A Latin-1 text as Qt text; in the Symbol face its Latin letters become Greek ones.
QString to_qstring(const std::string& text, bool symbol_face = false);
std::string to_latin1(const QString& text);
QColor to_qcolor(int colour);
// Replays the list on a surface of the given size in pixels.
void render(QPainter& painter, const detail::display_list& list, QSizeF size);

}  // namespace realwin::qt_detail
