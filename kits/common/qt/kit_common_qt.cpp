// The Qt pieces shared by the kits' backends.
#include "kit_common_qt.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

namespace kits_common::qt {

// Sets up the one QApplication the kits use and turns their texts, faces and packed colours into
// Qt values. ensure_application comes first, since fonts and widgets need a running application;
// later calls return at once. Symbol-face texts pass through symbol_to_unicode letter by letter,
// while plain ones convert directly. screenshot_later only starts a timer, so its picture is taken
// once the event loop runs.
void ensure_application(const char* name) {
  if (QCoreApplication::instance()) return;
  const bool display = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                       (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
  // A variable that is set but empty counts as unset. This must precede the QApplication
  // constructor, which reads QT_QPA_PLATFORM.
  if (!display && !(std::getenv("QT_QPA_PLATFORM") && *std::getenv("QT_QPA_PLATFORM")))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QApplication keeps references to argc and argv for its whole life, so they are static.
  static int argc = 1;
  static std::string program = name;
  static char* argv[] = {program.data(), nullptr};
  auto* app = new QApplication(argc, argv);
  app->setQuitOnLastWindowClosed(false);
}

QString from_latin1(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string to_latin1(const QString& text) {
  const QByteArray b = text.toLatin1();
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

QString from_latin1(const std::string& text, bool symbol_face) {
  if (!symbol_face) return from_latin1(text);
  QString s;
  for (unsigned char c : text) s += QChar(static_cast<char16_t>(symbol_to_unicode(c)));
  return s;
}

QFont to_qfont(const font_face* face, std::string_view name, font_source source,
               const font_style& style) {
  QFont f;
  const bool mono = face && face->kind == font_kind::mono;
  QFont::StyleHint hint = mono ? QFont::Monospace : QFont::SansSerif;
  if (!face) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    f.setFamilies({QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))});
  } else if (source == font_source::desktop) {
    // The families the desktop's fonts resolve to (its font names may be aliases).
    static const QString sans = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    static const QString fixed = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
    f.setFamilies({mono ? fixed : sans, QString::fromLatin1(face->free_face)});
  } else {
    f.setFamilies({QString::fromLatin1(face->free_face)});
    if (face->kind == font_kind::serif) hint = QFont::Serif;
  }
  f.setStyleHint(hint, QFont::PreferAntialias);
  // Qt refuses pixel sizes below 1, so a height that rounds to 0 becomes 1.
  f.setPixelSize(std::max(1, style.pixel_size));
  f.setBold(style.bold);
  f.setItalic(style.italic);
  f.setUnderline(style.underline);
  f.setStrikeOut(style.strikeout);
  return f;
}

// Red sits in the lowest byte: 255 << 16 gives pure blue. Bits above the third byte are dropped.
QColor to_qcolor(int colour) { return QColor(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255); }

void screenshot_later(QWidget* widget, const std::string& file, const char* delay_variable,
                      int default_ms, void (*done)(bool written)) {
  const char* delay = std::getenv(delay_variable);
  const int ms = delay && *delay ? std::atoi(delay) : default_ms;
  // The QPointer turns null if the widget is destroyed before the timer fires; done is then still
  // called, with false.
  QPointer<QWidget> target(widget);
  QTimer::singleShot(ms, [target, file, done] {
    bool ok = false;
    if (target) ok = target->grab().save(QString::fromLocal8Bit(file.c_str()), "PNG");
    if (done) done(ok);
  });
}

}  // namespace kits_common::qt
