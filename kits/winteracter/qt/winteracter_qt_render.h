// Replays the kit's display lists with QPainter (windows, bitmaps, PNG pictures).
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include "winteracter_internal.h"

namespace winteracter::qt_detail {

QString to_qstring(const std::string& latin1);
std::string to_latin1(const QString& text);
QColor to_qcolor(int rgb);
// Replays the list on a surface of the given size in pixels (y of the list grows upwards).
void render(QPainter& painter, const detail::display_list& list, QSizeF size);
// The list rendered into an image of width x height pixels on a white ground.
QImage render_image(const detail::display_list& list, int width, int height);
// Makes the Qt application when there is none (offscreen without a display).
void ensure_application();

}  // namespace winteracter::qt_detail
