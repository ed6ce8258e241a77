// The kits' drawing form replayed by QPainter.
#include "kit_drawing_qt.h"

#include <QFontMetricsF>
#include <QPolygonF>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit_common_qt.h"

namespace kits_common::qt {

using namespace kits_common::drawing;

// Replays a drawing list through a QPainter, one operation after another. render sets the default
// pen, brush and font, then hands each operation to replay::draw, where pen, brush and font
// operations change the state that later shapes and texts use, so the order of the list matters.
// Coordinates are fractions of the surface and become pixels only here, which lets one list serve
// different sizes. render_image stacks several lists on one image, each starting again from the
// defaults.
QFont to_qfont(const font_request& font, font_source source, double surface_height) {
  const font_face* face = font.by_family ? &face_of_family(font.family) : face_named(font.face);
  font_style style;
  // A point is 1/72 inch at 96 pixels per inch, so 12 points give 16 pixels. Without points the
  // height is a fraction of the surface: 0.05 of 180 pixels gives 9.
  style.pixel_size = static_cast<int>(
      std::lround(font.points > 0 ? font.points * 96.0 / 72.0 : font.height * surface_height));
  style.bold = font.bold;
  style.italic = font.italic;
  style.underline = font.underline;
  style.strikeout = font.strikeout;
  return to_qfont(face, font.face, source, style);
}

namespace {

Qt::PenStyle pen_style(line_style style) {
  switch (style) {
    case line_style::dash: return Qt::DashLine;
    case line_style::dot: return Qt::DotLine;
    case line_style::dash_dot: return Qt::DashDotLine;
    default: return Qt::SolidLine;
  }
}

// Finds the face as to_qfont does, so the letters and the font they are drawn in agree.
bool symbol_face(const font_request& font) {
  const font_face* face = font.by_family ? &face_of_family(font.family) : face_named(font.face);
  return face && face->symbol;
}

// State carried between operations: request keeps the angle and face that a QFont does not hold,
// and text_end is where a continuing text starts.
struct replay {
  QPainter& p;
  const list& l;
  QSizeF size;
  font_request request;
  QFont font;
  QPointF text_end;

  // In a y-up list, y 0.25 on a surface 200 pixels high lands at pixel 150.
  QPointF at(const point& q) const {
    return {q.x * size.width(), (l.where == frame::y_up ? 1.0 - q.y : q.y) * size.height()};
  }
  // Scales circle radii and relative pen widths by one number, so a circle stays round on an
  // oblong surface: 0.08 at 240 by 180 gives 16.8 pixels.
  double mean() const { return 0.5 * (size.width() + size.height()); }

  // One line of text at pos (its cell's top-left corner or a point of its base line, moved
  // left by its justification), rotated by the font's angle.
  void text_line(const QString& s, QPointF pos, const op& o) {
    QFontMetricsF m(font);
    const double advance = m.horizontalAdvance(s);
    // The shift is applied after the rotation, so justification moves the text along its own
    // direction.
    const double dx = o.align == justify::centre ? -advance / 2 : o.align == justify::right ? -advance : 0;
    const double base = o.at == anchor::cell_top ? m.ascent() : 0;
    p.save();
    p.translate(pos);
    // QPainter turns clockwise for positive angles; the minus makes the kits' angles run
    // counter-clockwise.
    p.rotate(-request.angle);
    if (o.background != no_colour)
      p.fillRect(QRectF(dx, base - m.ascent(), advance, m.height()), to_qcolor(o.background));
    p.setFont(font);
    p.setPen(to_qcolor(o.colour));
    p.drawText(QPointF(dx, base), s);
    p.restore();
    const double a = request.angle * std::numbers::pi / 180.0;
    // At 90 degrees an advance of 50 puts the next start 50 pixels higher, because pixel y grows
    // downwards.
    text_end = pos + QPointF(advance * std::cos(a), -advance * std::sin(a));
  }

  void text(const op& o) {
    const QString whole = from_latin1(o.text, symbol_face(request));
    // Tested first because a continuing text may carry no points, and points.at(0) would throw.
    if (o.how == flow::after_previous) {
      text_line(whole, text_end, o);
      return;
    }
    if (o.how == flow::at_point) {
      text_line(whole, at(o.points.at(0)), o);
      return;
    }
    // Centred across the surface; a text wider than it is wrapped at blanks.
    QFontMetricsF m(font);
    // Only the height of the point counts here; x follows from the centring.
    double y = at(o.points.at(0)).y();
    if (m.horizontalAdvance(whole) <= size.width()) {
      text_line(whole, QPointF(0.5 * (size.width() - m.horizontalAdvance(whole)), y), o);
      return;
    }
    const QStringList words = whole.split(QChar(' '), Qt::SkipEmptyParts);
    QStringList lines;
    QString current;
    for (const QString& w : words) {
      const QString candidate = current.isEmpty() ? w : current + ' ' + w;
      // A word wider than the surface gets a line of its own and is not split; the test for an
      // empty line keeps a blank line from being put out before it.
      if (!current.isEmpty() && m.horizontalAdvance(candidate) > size.width()) {
        lines << current;
        current = w;
      } else {
        current = candidate;
      }
    }
    if (!current.isEmpty()) lines << current;
    for (const QString& line : lines) {
      text_line(line, QPointF(0.5 * (size.width() - m.horizontalAdvance(line)), y), o);
      y += m.lineSpacing();
    }
  }

  QPolygonF polygon(const op& o) const {
    QPolygonF poly;
    for (const point& q : o.points) poly << at(q);
    return poly;
  }

  void draw(const op& o) {
    switch (o.what) {
      case kind::pen: {
        QPen pen(to_qcolor(o.colour));
        pen.setStyle(pen_style(o.style));
        // A negative width_of_mean selects the width in pixels. No pen gets thinner than 1 pixel.
        pen.setWidthF(std::max(1.0, o.width_of_mean >= 0 ? o.width_of_mean * mean() : o.width));
        p.setPen(pen);
        break;
      }
      case kind::brush:
        if (o.colour == no_colour)
          p.setBrush(Qt::NoBrush);
        else
          p.setBrush(to_qcolor(o.colour));
        break;
      case kind::font:
        request = o.font;
        font = to_qfont(o.font, l.fonts, size.height());
        break;
      case kind::fill:
        // Corners may come in either order, and a y-up frame swaps top and bottom, so the
        // rectangle is normalized.
        p.fillRect(QRectF(at(o.points.at(0)), at(o.points.at(1))).normalized(), to_qcolor(o.colour));
        break;
      case kind::line: p.drawLine(at(o.points.at(0)), at(o.points.at(1))); break;
      case kind::rect: p.drawRect(QRectF(at(o.points.at(0)), at(o.points.at(1))).normalized()); break;
      case kind::polyline: p.drawPolyline(polygon(o)); break;
      case kind::polygon: p.drawPolygon(polygon(o)); break;
      case kind::circle: {
        const double r = o.rx * mean();
        p.drawEllipse(at(o.points.at(0)), r, r);
        break;
      }
      case kind::ellipse:
        p.drawEllipse(at(o.points.at(0)), o.rx * size.width(), o.ry * size.height());
        break;
      case kind::text: text(o); break;
    }
  }
};

}  // namespace

void render(QPainter& painter, const list& l, QSizeF size) {
  replay r{painter, l, size, font_request{}, QFont(), QPointF()};
  // Gives texts that precede the first font operation a font that fits the surface height.
  r.font = to_qfont(r.request, l.fonts, size.height());
  painter.setRenderHint(QPainter::Antialiasing, l.smooth);
  if (l.smooth) painter.setRenderHint(QPainter::TextAntialiasing, true);
  QPen pen(Qt::black);
  pen.setWidthF(1);
  painter.setPen(pen);
  painter.setBrush(Qt::white);
  for (const op& o : l.ops) r.draw(o);
}

QImage render_image(std::initializer_list<const list*> layers, int width, int height, QColor ground) {
  // A size of zero would make a null image that cannot be painted on, hence at least 1 by 1.
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  image.fill(ground);
  QPainter p(&image);
  for (const list* l : layers)
    if (l) render(p, *l, QSizeF(image.width(), image.height()));
  p.end();
  return image;
}

bool write_image(const QImage& image, const std::string& file, const char* format) {
  return image.save(QString::fromLocal8Bit(file.c_str()), format);
}

}  // namespace kits_common::qt
