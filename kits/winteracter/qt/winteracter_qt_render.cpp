// Display lists replayed by QPainter.
#include "winteracter_qt_render.h"

#include "qt/kit_common_qt.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPolygonF>
#include <cmath>

namespace winteracter::qt_detail {

using namespace winteracter::detail;

QString to_qstring(const std::string& s) { return kits_common::qt::from_latin1(s); }
std::string to_latin1(const QString& text) { return kits_common::qt::to_latin1(text); }
QColor to_qcolor(int rgb) { return kits_common::qt::to_qcolor(rgb); }
void ensure_application() { kits_common::qt::ensure_application("winteracter"); }

namespace {

Qt::PenStyle pen_style(int type) {
  switch (type) {
    case 1: return Qt::DotLine;
    case 2: return Qt::DashLine;
    case 3: return Qt::DashDotLine;
    default: return Qt::SolidLine;
  }
}

}  // namespace

void render(QPainter& p, const display_list& list, QSizeF size) {
  p.setRenderHint(QPainter::Antialiasing, false);
  const double w = size.width(), h = size.height();
  auto at = [&](double x, double y) { return QPointF(x * w, (1.0 - y) * h); };
  for (const auto& op : list.ops) {
    const QColor c = to_qcolor(op.rgb);
    QPen pen(c, op.line_width, pen_style(op.line_type));
    p.setPen(pen);
    p.setBrush(op.fill == fill_solid ? QBrush(c) : Qt::NoBrush);
    switch (op.kind) {
      case op_kind::clear:
        p.fillRect(QRectF(at(op.xy[0], op.xy[3]), at(op.xy[2], op.xy[1])), c);
        break;
      case op_kind::line:
        p.drawLine(at(op.xy[0], op.xy[1]), at(op.xy[2], op.xy[3]));
        break;
      case op_kind::polygon: {
        QPolygonF poly;
        for (size_t i = 0; i + 1 < op.xy.size(); i += 2) poly << at(op.xy[i], op.xy[i + 1]);
        p.drawPolygon(poly);
        break;
      }
      case op_kind::circle:
        p.drawEllipse(at(op.xy[0], op.xy[1]), op.rx * w, op.ry * h);
        break;
      case op_kind::text: {
        const family_face face = face_of(op.family);
        QFont f(QString::fromLatin1(face.face));
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(op.char_height * h))));
        f.setBold(face.bold || op.style == 2 || op.style == 3);
        f.setItalic(op.style == 1 || op.style == 3);
        p.setFont(f);
        const QString s = to_qstring(op.text);
        const QFontMetricsF m(f);
        const double tw = m.horizontalAdvance(s);
        const double dx = op.justify == justify_centre ? -tw / 2 : op.justify == justify_right ? -tw : 0;
        p.save();
        p.translate(at(op.xy[0], op.xy[1]));
        p.rotate(-op.angle);
        p.setPen(c);
        p.drawText(QPointF(dx, 0), s);  // the base line at the position
        p.restore();
        break;
      }
    }
  }
}

QImage render_image(const display_list& list, int width, int height) {
  ensure_application();
  QImage img(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  render(p, list, QSizeF(img.width(), img.height()));
  p.end();
  return img;
}

}  // namespace winteracter::qt_detail
