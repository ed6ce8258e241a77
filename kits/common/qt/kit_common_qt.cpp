// The Qt pieces shared by the kits' backends.
#include "kit_common_qt.h"

#include <QApplication>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <cstdlib>

namespace kits_common::qt {

void ensure_application(const char* name) {
  if (QCoreApplication::instance()) return;
  const bool display = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                       (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
  if (!display && !(std::getenv("QT_QPA_PLATFORM") && *std::getenv("QT_QPA_PLATFORM")))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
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

QColor to_qcolor(int colour) { return QColor(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255); }

void screenshot_later(QWidget* widget, const std::string& file, const char* delay_variable,
                      int default_ms, void (*done)(bool written)) {
  const char* delay = std::getenv(delay_variable);
  const int ms = delay && *delay ? std::atoi(delay) : default_ms;
  QPointer<QWidget> target(widget);
  QTimer::singleShot(ms, [target, file, done] {
    bool ok = false;
    if (target) ok = target->grab().save(QString::fromLocal8Bit(file.c_str()), "PNG");
    if (done) done(ok);
  });
}

}  // namespace kits_common::qt
