// Display lists replayed by QPainter, in the kits' drawing form.
#include "realwin_qt_render.h"

#include "kit_drawing.h"
#include "qt/kit_common_qt.h"
#include "qt/kit_drawing_qt.h"

namespace realwin::qt_detail {

using namespace realwin::detail;

bool is_symbol_face(std::string_view face) {
  const kits_common::font_face* f = kits_common::face_named(face);
  // A face that face_named does not find gives a null pointer and counts as not symbol.
  return f && f->symbol;
}

QFont to_qfont(const font_spec& spec) {
  return kits_common::qt::to_qfont(font_request_of(spec), kits_common::font_source::desktop, 0);
}

QString to_qstring(const std::string& text, bool symbol_face) {
  return kits_common::qt::from_latin1(text, symbol_face);
}

std::string to_latin1(const QString& text) { return kits_common::qt::to_latin1(text); }

// The packed number is passed on unchanged, colour_transparent (-1) included; that case is not
// split off here.
QColor to_qcolor(int colour) { return kits_common::qt::to_qcolor(colour); }

void render(QPainter& painter, const display_list& list, QSizeF size) {
  // to_drawing runs on every call, before the shared renderer touches the painter; this function
  // keeps nothing between repaints.
  kits_common::qt::render(painter, to_drawing(list), size);
}

}  // namespace realwin::qt_detail
