// Display lists replayed by QPainter.
#include "realwin_qt_render.h"

#include "qt/kit_common_qt.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPolygonF>
#include <QStringList>
#include <cmath>

namespace realwin::qt_detail {

using namespace realwin::detail;

// The desktop's own families for the faces the programs name: its monospaced family for
// the fixed-pitch faces, its sans family for the others (the free font of the face's
// metrics behind each, for a desktop without the family).
QStringList desktop_families(const font_spec& spec) {
  const QString mapped = QString::fromLatin1(mapped_face(spec.face).c_str());
  if (!mapped.startsWith(QStringLiteral("Liberation"))) return {mapped};
  const bool fixed = mapped == QStringLiteral("Liberation Mono");
  // The families the desktop's fonts resolve to (its font names may be aliases).
  static const QString sans = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
  static const QString mono = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
  return {fixed ? mono : sans, fixed ? mapped : QStringLiteral("Liberation Sans")};
}

QFont to_qfont(const font_spec& spec) {
  QFont f;
  f.setFamilies(desktop_families(spec));
  f.setStyleHint(mapped_face(spec.face) == "Liberation Mono" ? QFont::Monospace : QFont::SansSerif,
                 QFont::PreferAntialias);
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.size * 96.0 / 72.0))));
  f.setBold(spec.bold);
  f.setItalic(spec.italic);
  f.setUnderline(spec.underline);
  f.setStrikeOut(spec.strikeout);
  return f;
}

QString to_qstring(const std::string& text, bool symbol_face) {
  if (!symbol_face) return kits_common::qt::from_latin1(text);
  QString s;
  for (unsigned char c : text) s += QChar(static_cast<char16_t>(symbol_to_unicode(c)));
  return s;
}

std::string to_latin1(const QString& text) { return kits_common::qt::to_latin1(text); }

QColor to_qcolor(int colour) { return kits_common::qt::to_qcolor(colour); }

namespace {

Qt::PenStyle pen_style(int style) {
  switch (style) {
    case pen_dashed: return Qt::DashLine;
    case pen_dotted: return Qt::DotLine;
    default: return Qt::SolidLine;
  }
}

struct replay {
  QPainter& p;
  QSizeF size;
  font_spec spec;
  QFont font;
  QPointF text_end;

  QPointF at(const point& q) const { return {q.x * size.width(), q.y * size.height()}; }
  double mean() const { return 0.5 * (size.width() + size.height()); }

  // One line of text with its cell's top-left corner at pos, rotated by the font's angle.
  void text_line(const QString& s, QPointF pos, int colour, int background) {
    QFontMetricsF m(font);
    const double advance = m.horizontalAdvance(s);
    p.save();
    p.translate(pos);
    p.rotate(-spec.angle);
    if (background != colour_transparent)
      p.fillRect(QRectF(0, 0, advance, m.height()), to_qcolor(background));
    p.setFont(font);
    p.setPen(to_qcolor(colour));
    p.drawText(QPointF(0, m.ascent()), s);
    p.restore();
    const double a = spec.angle * M_PI / 180.0;
    text_end = pos + QPointF(advance * std::cos(a), -advance * std::sin(a));
  }

  void text(const draw_op& op) {
    const bool symbol = is_symbol_face(spec.face);
    if (op.format & text_centre) {
      // Centred across the surface; a text wider than it is wrapped at blanks.
      QFontMetricsF m(font);
      const QString whole = to_qstring(op.text, symbol);
      if (m.horizontalAdvance(whole) <= size.width()) {
        text_line(whole, QPointF(0.5 * (size.width() - m.horizontalAdvance(whole)),
                                 op.points.at(0).y * size.height()),
                  op.colour, op.background);
        return;
      }
      const QStringList words = whole.split(QChar(' '), Qt::SkipEmptyParts);
      QStringList lines;
      QString current;
      for (const QString& w : words) {
        const QString candidate = current.isEmpty() ? w : current + ' ' + w;
        if (!current.isEmpty() && m.horizontalAdvance(candidate) > size.width()) {
          lines << current;
          current = w;
        } else {
          current = candidate;
        }
      }
      if (!current.isEmpty()) lines << current;
      double y = op.points.at(0).y * size.height();
      for (const QString& l : lines) {
        text_line(l, QPointF(0.5 * (size.width() - m.horizontalAdvance(l)), y), op.colour,
                  op.background);
        y += m.lineSpacing();
      }
      return;
    }
    const QPointF pos = (op.format & text_continue) ? text_end : at(op.points.at(0));
    text_line(to_qstring(op.text, symbol), pos, op.colour, op.background);
  }
};

}  // namespace

void render(QPainter& painter, const display_list& list, QSizeF size) {
  replay r{painter, size, font_spec(), to_qfont(font_spec()), QPointF()};
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  QPen pen(Qt::black);
  pen.setWidthF(1);
  painter.setPen(pen);
  painter.setBrush(Qt::white);
  for (const draw_op& op : list.ops) {
    switch (op.kind) {
      case op_kind::pen: {
        QPen p(to_qcolor(op.colour));
        p.setStyle(pen_style(op.style));
        p.setWidthF(std::max(1.0, op.width_fraction >= 0 ? op.width_fraction * r.mean()
                                                         : static_cast<double>(op.width_pixels)));
        painter.setPen(p);
        break;
      }
      case op_kind::brush: painter.setBrush(to_qcolor(op.colour)); break;
      case op_kind::font:
        r.spec = op.font;
        r.font = to_qfont(op.font);
        break;
      case op_kind::line: painter.drawLine(r.at(op.points[0]), r.at(op.points[1])); break;
      case op_kind::rect:
        painter.drawRect(QRectF(r.at(op.points[0]), r.at(op.points[1])).normalized());
        break;
      case op_kind::polyline:
      case op_kind::polygon: {
        QPolygonF poly;
        for (const point& q : op.points) poly << r.at(q);
        if (op.kind == op_kind::polyline)
          painter.drawPolyline(poly);
        else
          painter.drawPolygon(poly);
        break;
      }
      case op_kind::circle: {
        const double rad = op.radius * r.mean();
        painter.drawEllipse(r.at(op.points[0]), rad, rad);
        break;
      }
      case op_kind::text: r.text(op); break;
    }
  }
}

}  // namespace realwin::qt_detail
