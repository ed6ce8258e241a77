// Display lists replayed by QPainter, in the kits' drawing form.
#include "winteracter_qt_render.h"

#include "kit_drawing.h"
#include "qt/kit_common_qt.h"
#include "qt/kit_drawing_qt.h"

namespace winteracter::qt_detail {

using namespace winteracter::detail;

// Thin adapters over kits_common::qt. A display list is first turned into the shared drawing form
// by to_drawing, then replayed on a painter or into an image.
QString to_qstring(const std::string& s) { return kits_common::qt::from_latin1(s); }
std::string to_latin1(const QString& text) { return kits_common::qt::to_latin1(text); }
QColor to_qcolor(int rgb) { return kits_common::qt::to_qcolor(rgb); }
void ensure_application() { kits_common::qt::ensure_application("winteracter"); }

void render(QPainter& p, const display_list& list, QSizeF size) {
  kits_common::qt::render(p, to_drawing(list), size);
}

QImage render_image(const display_list& list, int width, int height) {
  ensure_application();
  // Kept in a named local because render_image is handed its address: the list must live until
  // that call returns.
  const kits_common::drawing::list shown = to_drawing(list);
  return kits_common::qt::render_image({&shown}, width, height);
}

}  // namespace winteracter::qt_detail
