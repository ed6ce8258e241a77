// kit_drawing_qt.h - the kits' drawing form replayed by QPainter, and pictures of it.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <initializer_list>
#include <string>

#include "kit_drawing.h"

namespace kits_common::qt {

// The QFont a font request asks for on a surface of this height in pixels.
QFont to_qfont(const drawing::font_request& font, font_source source, double surface_height);
// Replays the list on a surface of the given size in pixels: pen black and 1 pixel wide,
// brush white until the list sets them.
void render(QPainter& painter, const drawing::list& list, QSizeF size);
// The lists drawn one over the other on a ground of this colour (nullptr entries skipped).
QImage render_image(std::initializer_list<const drawing::list*> layers, int width, int height,
                    QColor ground = Qt::white);
// Writes the picture in the format named ("PNG", "BMP"); false when it cannot be written.
bool write_image(const QImage& image, const std::string& file, const char* format = "PNG");

}  // namespace kits_common::qt
