// The Qt 6 Widgets backend of the RealWin kit.  Windows, menus, toolbars, status bars and
// dialogs are Qt widgets; drawing is replayed from the kit's display lists by QPainter.
// Texts are Latin-1 inside the kit and converted here.
#include "realwin_qt.h"

#include <deque>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#ifdef REALWIN_HAVE_PRINT
#include <QPrintDialog>
#include <QPrinter>
#endif

#include "kit_drawing.h"
#include "qt/kit_common_qt.h"
#include "qt/kit_drawing_qt.h"
#include "realwin_qt_layout.h"
#include "realwin_qt_render.h"

namespace realwin::qt_detail {

using namespace realwin::detail;

namespace {

QString qs(const std::string& s) { return to_qstring(s); }

// The flag that tells the backend's destructor the process is ending. The exit handler in
// ensure_application sets it; nothing here clears it again.
bool& exiting() {
  static bool flag = false;
  return flag;
}

QIcon application_icon();

// Creates the Qt application once, before the first widget, font or pixmap needs it. When the host
// program already has a QCoreApplication, that one is used and neither the icon nor the exit
// handler is installed.
void ensure_application() {
  if (QCoreApplication::instance()) return;
  kits_common::qt::ensure_application("realwin");
  qApp->setWindowIcon(application_icon());  // for windows given no icon of their own
  // At exit Qt's own statics may be gone before the kit's: the kit then lets go of its
  // widgets without deleting them (the process ends anyway).
  std::atexit([] {
    // The flag must be up before reset_kit, so that ~qt_backend, if it runs from there, returns
    // before it touches a widget.
    exiting() = true;
    reset_kit();
  });
}

Qt::CursorShape cursor_shape(int standard) {
  switch (standard) {
    case cursor_ibeam: return Qt::IBeamCursor;
    case cursor_wait: return Qt::WaitCursor;
    case cursor_cross: return Qt::CrossCursor;
    case cursor_hand: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
  }
}

// What a window shows: its background, then its paint or its recording, then its direct
// drawing.
void paint_window(QPainter& p, const window_state& w, QSizeF size) {
  // find_brush_colour answers below zero when the brush yields no colour; such a window gets a
  // white background.
  const int bg = find_brush_colour(w.brush);
  p.fillRect(QRectF(QPointF(0, 0), size), to_qcolor(bg >= 0 ? bg : colour_white));
  // While a paint is active its own list replaces the recording; the two are not shown together.
  render(p, w.paint_active ? w.paint_list : w.recording, size);
  render(p, w.overlay, size);
}

// -------------------------------------------------------------------- pictures --

// A small diffraction pattern: a peak over a flat background, drawn with pen in the
// square of the given size, the graph area inset by margin (a fraction of the size).
void draw_pattern(QPainter& p, double size, double margin, const QPen& pen) {
  QPainterPath path;
  const double x0 = margin, x1 = 1 - margin, base = 1 - margin - 0.08;
  for (int k = 0; k <= 48; ++k) {
    const double x = x0 + (x1 - x0) * k / 48;
    const double y = base - (base - margin - 0.04) * std::exp(-std::pow((x - 0.45) / 0.075, 2)) -
                     0.22 * std::exp(-std::pow((x - 0.72) / 0.05, 2));
    k == 0 ? path.moveTo(x * size, y * size) : path.lineTo(x * size, y * size);
  }
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

// The window icon of the suite: a pattern in white, with two reflection marks, on a
// blue tile with rounded corners.
QIcon application_icon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) {
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, QColor(72, 140, 220));
    fill.setColorAt(1, QColor(24, 70, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size * 0.2, size * 0.2);
    draw_pattern(p, size, 0.14, QPen(Qt::white, std::max(1.2, size / 14.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setPen(QPen(QColor(255, 210, 80), std::max(1.0, size / 18.0), Qt::SolidLine, Qt::RoundCap));
    // The marks stand under the two peaks, so these x values must stay equal to the peak positions
    // in draw_pattern. They run from 0.84 to 0.92 of the height, below the pattern's base line at
    // 0.78.
    for (double x : {0.45, 0.72}) p.drawLine(QPointF(x * size, 0.84 * size), QPointF(x * size, 0.92 * size));
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    icon.addPixmap(pix);
  }
  return icon;
}

// A toolbar picture for a name without a picture: axes and a pattern, in a colour of
// its own for each name, so that such buttons stay apart.
QIcon tool_icon_for(const std::string& name) {
  unsigned hash = 2166136261u;
  // Unsigned arithmetic wraps on overflow, which the hash relies on; a signed type would make the
  // overflow undefined. The loop variable is an unsigned char so that Latin-1 characters above 127
  // are not sign-extended.
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  const QColor tint = QColor::fromHsv(static_cast<int>(hash % 360), 190, 190);
  QIcon icon;
  for (int size : {16, 24, 32, 48}) {
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double w = std::max(1.0, size / 16.0);
    p.setPen(QPen(QColor(70, 70, 70), w, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(QPointF(0.1 * size, 0.08 * size), QPointF(0.1 * size, 0.9 * size));
    p.drawLine(QPointF(0.1 * size, 0.9 * size), QPointF(0.95 * size, 0.9 * size));
    draw_pattern(p, size, 0.1, QPen(tint, 1.5 * w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.end();
    icon.addPixmap(pix);
  }
  return icon;
}

// ---------------------------------------------------------------------- widgets --

// The client area of a graphics window: replays the window's display lists and turns
// mouse input into the kit's mouse events.
class canvas final : public QWidget {
 public:
  explicit canvas(int id, QWidget* parent = nullptr) : QWidget(parent), id_(id) {
    // Qt then does not erase the area before a paint event, which avoids flicker. It relies on
    // paint_window filling the whole area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is down, and mouse_move events would
    // be missing for a free pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }
  int id() const { return id_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (const window_state* w = find_window(id_)) paint_window(p, *w, size());
  }
  // With the rubber band enabled, a left press is not reported at once: it may turn out to be a
  // click or a drag, and mouseReleaseEvent decides. In the other cases the press goes out
  // immediately, with a right button as mouse_right and any other as mouse_left.
  void mousePressEvent(QMouseEvent* e) override {
    const window_state* w = find_window(id_);
    if (!w || !w->mouse) return;
    if (e->button() == Qt::LeftButton && (w->mouse_mask & mouse_rubber_band)) {
      origin_ = e->position().toPoint();
      dragging_ = true;
      // The band is made at the first drag and reused. The canvas is its parent and deletes it.
      if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, this);
      band_->setGeometry(QRect(origin_, QSize()));
      band_->show();
      return;
    }
    send(e->button() == Qt::RightButton ? mouse_right : mouse_left, e->position().toPoint());
  }
  // Moves are reported during a drag too, if the window's mask asks for them. The drag may go up
  // or left of its origin, hence the normalized rectangle.
  void mouseMoveEvent(QMouseEvent* e) override {
    if (dragging_ && band_) band_->setGeometry(QRect(origin_, e->position().toPoint()).normalized());
    send(mouse_move, e->position().toPoint());
  }
  // Ends a drag begun by mousePressEvent. Releases without a drag, or of another button, are not
  // reported.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!dragging_ || e->button() != Qt::LeftButton) return;
    dragging_ = false;
    if (band_) band_->hide();
    const QPoint end = e->position().toPoint();
    // A hand that shakes a little should still make a click: a distance |dx| + |dy| below 4 pixels
    // counts as one. A release 2 right and 1 down gives 3 and becomes mouse_left at the point of
    // the press; 2 and 2 gives 4 and is a rubber band.
    if ((end - origin_).manhattanLength() < 4) {
      send(mouse_left, origin_);
      return;
    }
    const QRect r = QRect(origin_, end).normalized();
    mouse_event m;
    m.event = mouse_rubber_band;
    m.window = id_;
    m.x = end.x();
    m.y = end.y();
    // QRect's right and bottom are the last pixels inside, so a drag from (10, 10) to (50, 40)
    // yields the rectangle 10, 10, 50, 40, while x and y carry the release point. The order is
    // left, top, right, bottom.
    m.rect = {r.left(), r.top(), r.right(), r.bottom()};
    deliver_mouse(m);
  }

 private:
  // Sends a simple event if the window has a mouse handler and its mask contains the event's bit.
  // This works because the event codes are themselves mask bits.
  void send(int event, QPoint at) {
    const window_state* w = find_window(id_);
    if (!w || !w->mouse || !(w->mouse_mask & event)) return;
    mouse_event m;
    m.event = event;
    m.window = id_;
    m.x = at.x();
    m.y = at.y();
    deliver_mouse(m);
  }
  int id_;
  QPointer<QRubberBand> band_;
  QPoint origin_;
  bool dragging_ = false;
};

// The text area of a scroll-text window, with a line for typed input.
class text_area final : public QWidget {
 public:
  text_area(int id, QWidget* parent) : QWidget(parent), id_(id) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view = new QPlainTextEdit(this);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    input = new QLineEdit(this);
    input->hide();
    layout->addWidget(view);
    layout->addWidget(input);
    // Mouse events of a QPlainTextEdit arrive at its viewport, not at the widget itself, so the
    // filter has to sit there.
    view->viewport()->installEventFilter(this);
  }
  QPlainTextEdit* view;
  QLineEdit* input;

 protected:
  // A button release that leaves text selected is reported as a rubber-band event with the
  // selection's character positions. The event itself is passed on, so the view handles it as
  // usual.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == view->viewport() && e->type() == QEvent::MouseButtonRelease) {
      const window_state* w = find_window(id_);
      QTextCursor c = view->textCursor();
      if (w && w->mouse && c.hasSelection()) {
        // The selection is stored with the kit before the event is queued, so a handler that asks
        // for it finds the new one.
        set_selection(id_, c.selectionStart(), c.selectionEnd());
        mouse_event m;
        m.event = mouse_rubber_band;
        m.window = id_;
        m.selection_start = c.selectionStart();
        m.selection_end = c.selectionEnd();
        // Delivery waits for the event loop, as the handler may close the window, and this filter
        // is still running inside it. The event is captured by value for the same reason.
        QTimer::singleShot(0, [m] { deliver_mouse(m); });
      }
    }
    return QWidget::eventFilter(o, e);
  }

 private:
  int id_;
};

// The frame of main, text and graphics windows. The user's wish to close is refused here and
// handed to the kit, which decides; the widget goes away only through
// qt_backend::window_destroyed.
class top_window : public QMainWindow {
 public:
  explicit top_window(int id) : id_(id) {}
  int id() const { return id_; }
  // Set by window_destroyed before it hides the window, so that a close event from then on is
  // accepted and does not ask the kit a second time.
  bool closing_by_kit = false;

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (closing_by_kit) {
      e->accept();
      return;
    }
    e->ignore();
    // The id is copied because the window may no longer exist when the queued call runs.
    const int id = id_;
    // The close callback runs outside the widget's own event handling.
    QTimer::singleShot(0, [id] { deliver_close(id); });
  }
  void keyPressEvent(QKeyEvent* e) override { key(e, true); }
  void keyReleaseEvent(QKeyEvent* e) override { key(e, false); }

 private:
  // Turns a Qt key into the code the kit's key handler expects. Letters and digits become their
  // ASCII capitals and digits, so Qt::Key_C gives 'C' (67) whatever the shift state; the three
  // lock keys have codes of their own, and the rest keep the platform's native virtual key.
  void key(QKeyEvent* e, bool down) {
    // A key held down repeats as presses only: the releases Qt makes up between them are dropped,
    // and the handler sees one release at the end.
    if (e->isAutoRepeat() && !down) return;
    int code = static_cast<int>(e->nativeVirtualKey());
    switch (e->key()) {
      case Qt::Key_CapsLock: code = vk_caps_lock; break;
      case Qt::Key_NumLock: code = vk_num_lock; break;
      case Qt::Key_ScrollLock: code = vk_scroll_lock; break;
      default:
        if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) code = 'A' + (e->key() - Qt::Key_A);
        else if (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9) code = '0' + (e->key() - Qt::Key_0);
        break;
    }
    deliver_key(id_, down, code);
  }
  int id_;
};

// Unlike top_window it lets the user close it at once; the kit hears of it afterwards, from the
// event loop. The widget is only hidden then and is deleted by window_destroyed.
class modeless_dialog final : public QDialog {
 public:
  modeless_dialog(int id, QWidget* parent) : QDialog(parent), id_(id) {}
  bool closing_by_kit = false;

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->accept();
    if (!closing_by_kit) {
      const int id = id_;
      QTimer::singleShot(0, [id] { window_closed_by_user(id); });
    }
  }

 private:
  int id_;
};

// The Qt side of one kit window. The guarded pointers turn null when Qt deletes a widget, for
// example along with its parent, so each use tests them first. area is set for a graphics window
// and text for a text window; a modeless dialog has top alone.
struct window_widgets {
  QPointer<QWidget> top;
  QPointer<canvas> area;
  QPointer<text_area> text;
  QPointer<QToolBar> toolbar;
  // One entry for each toolbar slot, separators included, so that an index into the window's
  // toolbar is an index here too.
  std::vector<QPointer<QAction>> tool_actions;
  std::vector<QPointer<QLabel>> status_labels;
  // Keyed by the address of the menu item, so the kit's menu records must stay where they are as
  // long as the window lives.
  std::map<const menu_item*, QPointer<QAction>> menu_actions;
};

struct dialog_widgets {
  QPointer<QDialog> dialog;
  // One widget for each item in item order, the item numbered 1 at position 0. These are the
  // fields themselves, without the labels set beside them.
  std::vector<QPointer<QWidget>> items;
};

// Dialog widths and heights are given in dialog units, not pixels: a width of 50 becomes 75 pixels
// and a height of 40 becomes 80.
int dialog_units_x(int u) { return u * 3 / 2; }
int dialog_units_y(int u) { return u * 2; }

// ---------------------------------------------------------------------- backend --

class qt_backend final : public backend {
 public:
  // The application has to exist before the QTimer is made. The status timer is only prepared
  // here; window_created starts it with the main window.
  qt_backend() {
    ensure_application();
    status_timer_ = new QTimer();
    status_timer_->setInterval(1000);
    QObject::connect(status_timer_, &QTimer::timeout, [this] { refresh_status_kinds(); });
    // An environment variable that is set but empty counts as not set.
    if (const char* shot = std::getenv("REALWIN_SCREENSHOT"); shot && *shot) screenshot_ = shot;
    if (const char* at = std::getenv("REALWIN_SCREENSHOT_AT"); at && std::string(at) == "question")
      shoot_at_question_ = true;
  }
  // The timers and top windows have no QObject parent, so they are deleted by hand; a top window
  // takes its child widgets with it.
  ~qt_backend() override {
    if (exiting()) return;
    for (auto& [id, t] : timers_) delete t;
    delete status_timer_;
    for (auto& [id, w] : widgets_)
      if (w.top) delete w.top.data();
  }

  backend_kind kind() const override { return backend_kind::qt; }

  void desktop_size(int& width, int& height) override {
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen a size of 1280 by 1024 is assumed, here and in screen(), so that the layout
    // code has something to divide.
    const QRect r = s ? s->availableGeometry() : QRect(0, 0, 1280, 1024);
    width = r.width();
    height = r.height();
  }

  // The screen in Qt's device-independent pixels (high-DPI screens are scaled), with the
  // frame the window manager put round the first window shown (until then a usual one;
  // none on the invisible platforms).
  screen_geometry screen() override {
    screen_geometry g;
    const QScreen* s = QGuiApplication::primaryScreen();
    const QRect whole = s ? s->geometry() : QRect(0, 0, 1280, 1024);
    const QRect free = s ? s->availableGeometry() : whole;
    g.width = whole.width();
    g.height = whole.height();
    // The right and bottom edges are one past the last pixel: QRect::right() would give 1919 for a
    // screen 1920 wide, while left + width gives 1920.
    g.available = {free.left(), free.top(), free.left() + free.width(), free.top() + free.height()};
    // The frame is measured once, from the first visible window that has one. Until that succeeds
    // each call tries again and the default in frame_ is used.
    if (!frame_known_ && windowed_platform()) {
      for (const auto& [id, ww] : widgets_) {
        QWidget* top = ww.top;
        if (!top || !top->isVisible()) continue;
        const QRect f = top->frameGeometry(), c = top->geometry();
        // The window manager adds its frame some time after show(). Until then both rectangles
        // have the same height, and measuring would fix a frame of zero.
        if (f.height() <= c.height()) continue;  // not framed yet
        frame_ = {c.left() - f.left(), c.top() - f.top(), f.right() - c.right(), f.bottom() - c.bottom()};
        frame_known_ = true;
        break;
      }
    }
    if (windowed_platform()) {
      g.frame_left = frame_.x0;
      g.frame_top = frame_.y0;
      g.frame_right = frame_.x1;
      g.frame_bottom = frame_.y1;
    }
    // Room kept in a title for the buttons and the icon beside it, estimated from the style: a
    // title bar 24 pixels high gives 3 * 24 + 40 = 112.
    g.title_reserve = 3 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) + 40;
    return g;
  }

  // Gives the outer rectangle, frame included, with exclusive right and bottom edges. A window
  // that is missing or not visible has no frame to report, and frame is then left alone.
  bool window_frame(const window_state& w, pixel_rect& frame) override {
    auto it = widgets_.find(w.id);
    if (it == widgets_.end() || !it->second.top || !it->second.top->isVisible()) return false;
    const QRect f = it->second.top->frameGeometry();
    frame = {f.left(), f.top(), f.left() + f.width(), f.top() + f.height()};
    return true;
  }

  // Builds the widgets for a new window in one of three forms: the main window with menus, toolbar
  // and status bar, a text window, or a graphics window. The steps they share, which are title,
  // geometry, font, icon and showing, follow at the end.
  void window_created(window_state& w) override {
    window_widgets ww;
    QWidget* top = nullptr;
    if (w.is_main) {
      auto* mw = new top_window(w.id);
      top = mw;
      ww.top = mw;
      // The menus are built into ww before it is copied into widgets_, so the map's copy already
      // has the actions.
      build_menus(w, *mw, ww);
      if (w.is_text) {
        ww.text = new text_area(w.id, mw);
        mw->setCentralWidget(ww.text);
      } else {
        ww.area = new canvas(w.id, mw);
        mw->setCentralWidget(ww.area);
      }
      ww.toolbar = mw->addToolBar(QStringLiteral("toolbar"));
      ww.toolbar->setMovable(false);
      // The entry must be in the map before the next two calls, as build_toolbar and build_status
      // look the window up there, and build_status also needs its top.
      widgets_[w.id] = ww;
      build_toolbar(w);
      build_status(w);
      status_timer_->start();
      main_id_ = w.id;
    } else if (w.is_text) {
      auto* tw = new top_window(w.id);
      top = tw;
      ww.text = new text_area(w.id, tw);
      tw->setCentralWidget(ww.text);
      // The window may have collected lines before it got a widget; they are filled in here, and
      // later ones come through text_appended.
      for (const std::string& l : w.lines) ww.text->view->appendPlainText(qs(l));
      widgets_[w.id] = ww;
    } else {
      auto* gw = new top_window(w.id);
      top = gw;
      ww.area = new canvas(w.id, gw);
      gw->setCentralWidget(ww.area);
      widgets_[w.id] = ww;
    }
    // ww has been copied into the map, so from here on changes go to the stored entry.
    window_widgets& stored = widgets_[w.id];
    stored.top = top;
    top->setWindowTitle(qs(w.title));
    top->setGeometry(w.px, w.py, w.pw, w.ph);
    top->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (stored.text) {
      // A text window without a font of its own gets a fixed-pitch one, so that columns in the
      // output line up.
      if (const font_spec* f = find_font(w.font)) stored.text->view->setFont(to_qfont(*f));
      else stored.text->view->setFont(to_qfont(font_spec{"Courier New", 10}));
    }
    apply_icon_and_cursor(w);
    // Showing runs the event loop for a while, so it comes after the title, place, font and icon
    // are set. A window created hidden is shown later by window_shown.
    if (w.shown) show_now(*top);
    if (w.is_main && !screenshot_.empty() && !shoot_at_question_) schedule_screenshot();
  }

  void window_shown(window_state& w) override {
    auto it = widgets_.find(w.id);
    if (it == widgets_.end() || !it->second.top) return;
    // The geometry is set again because the record may have changed while the window was hidden.
    it->second.top->setGeometry(w.px, w.py, w.pw, w.ph);
    show_now(*it->second.top);
  }

  // Removes a window's widgets after the kit has given it up. It works for modeless dialogs too,
  // which have an entry in both maps, and an unknown id is ignored.
  void window_destroyed(int id) override {
    auto it = widgets_.find(id);
    if (it == widgets_.end()) return;
    if (QWidget* top = it->second.top) {
      // Both kinds of window are told that the kit itself closes them, before anything can send
      // them a close event.
      if (auto* t = dynamic_cast<top_window*>(top)) t->closing_by_kit = true;
      if (auto* d = dynamic_cast<modeless_dialog*>(top)) d->closing_by_kit = true;
      top->hide();
      // Deletion is left to the event loop, since this call can come from a handler of the very
      // window, such as a dialog button's click.
      top->deleteLater();
    }
    widgets_.erase(it);
    dialogs_.erase(id);
    // The end of the main window ends the program's loop: loop() returns once quit() is called. An
    // id of 0 then marks that there is no main window, and commands still queued in post_command
    // are dropped.
    if (id == main_id_) {
      main_id_ = 0;
      status_timer_->stop();
      if (main_loop_) main_loop_->quit();
    }
  }

  // Brings title, icon and cursor up to date; the position and size are not touched here.
  void window_changed(window_state& w) override {
    auto it = widgets_.find(w.id);
    if (it == widgets_.end()) return;
    if (it->second.top) it->second.top->setWindowTitle(qs(w.title));
    apply_icon_and_cursor(w);
  }

  void window_repaint(window_state& w, bool immediate) override {
    auto it = widgets_.find(w.id);
    if (it == widgets_.end() || !it->second.area) return;
    if (immediate) {
      // repaint() draws at once while update() waits for the loop. The pump after it lets the
      // window system show the result, and the map entry is not used afterwards because events may
      // have changed the map.
      it->second.area->repaint();
      pump(false);
    } else {
      it->second.area->update();
    }
  }

  void window_to_front(window_state& w) override {
    auto it = widgets_.find(w.id);
    if (it == widgets_.end() || !it->second.top) return;
    // raise() changes the stacking order and activateWindow() asks for the keyboard focus; both
    // are needed to bring a window to the user.
    it->second.top->raise();
    it->second.top->activateWindow();
  }

  void window_client_size(const window_state& w, int& width, int& height) override {
    auto it = widgets_.find(w.id);
    QWidget* area = nullptr;
    if (it != widgets_.end()) {
      if (it->second.area) area = it->second.area;
      else if (it->second.text) area = it->second.text;
    }
    // The size of a widget that is not visible yet is only a provisional one from Qt, so the size
    // planned in the record is answered until the area is on the screen.
    if (area && area->width() > 0 && area->height() > 0 && area->isVisible()) {
      width = area->width();
      height = area->height();
    } else {
      width = w.pw;
      height = w.ph;
    }
  }

  void window_command(window_state& w, int command) override {
    auto it = widgets_.find(w.id);
    if (it == widgets_.end() || !it->second.top) return;
    QWidget* top = it->second.top;
    if (command == id_minimise) top->showMinimized();
    else if (command == id_maximise) top->showMaximized();
    else if (command == id_restore) top->showNormal();
  }

  void text_appended(window_state& w, const std::string& line) override {
    auto it = widgets_.find(w.id);
    if (it == widgets_.end() || !it->second.text) return;
    it->second.text->view->appendPlainText(qs(line));
    // Keeps the output moving during a long computation, but throttled, so that thousands of lines
    // do not each cost a round of events.
    pump(true);
  }

  // Waits for a typed line in a nested event loop, so the other windows stay alive and their
  // handlers can run meanwhile. The answer is false if the text area goes away before Return is
  // pressed, and line is then unchanged.
  bool text_read(window_state& w, std::string& line) override {
    auto it = widgets_.find(w.id);
    if (it == widgets_.end() || !it->second.text) return false;
    // Guarded, as the window may be closed while the loop runs. The iterator is not used after the
    // loop either, since the map may have changed.
    QPointer<text_area> area = it->second.text;
    QEventLoop loop;
    bool done = false;
    area->input->clear();
    area->input->show();
    area->input->setFocus();
    auto c1 = QObject::connect(area->input, &QLineEdit::returnPressed, [&] {
      line = to_latin1(area->input->text());
      done = true;
      loop.quit();
    });
    // Without this connection the loop would keep waiting for a line that can no longer be typed.
    auto c2 = QObject::connect(area, &QObject::destroyed, [&] { loop.quit(); });
    loop.exec();
    // Both handlers refer to local variables, so they have to be cut off before the function
    // returns; the input line outlives this call and would otherwise call into a dead frame.
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    if (area) area->input->hide();
    return done && find_window(w.id);
  }

  void text_selection_cleared(window_state& w) override {
    auto it = widgets_.find(w.id);
    if (it == widgets_.end() || !it->second.text) return;
    QTextCursor c = it->second.text->view->textCursor();
    // textCursor() returns a copy, so clearing its selection shows only after it is set back.
    c.clearSelection();
    it->second.text->view->setTextCursor(c);
  }

  void text_scrolled_to_top(window_state& w) override {
    auto it = widgets_.find(w.id);
    if (it == widgets_.end() || !it->second.text) return;
    QPlainTextEdit* view = it->second.text->view;
    view->moveCursor(QTextCursor::Start);
    view->ensureCursorVisible();
  }

  void window_flashed(window_state& w) override {
    auto it = widgets_.find(w.id);
    if (it == widgets_.end() || !it->second.top) return;
    QApplication::alert(it->second.top);
  }

  // Only the main window has menus, so the item is sought there and the window passed in is not
  // needed. The item is recognised by its address.
  void menu_item_changed(window_state&, menu_item& item) override {
    auto it = widgets_.find(main_id_);
    if (it == widgets_.end()) return;
    auto a = it->second.menu_actions.find(&item);
    if (a == it->second.menu_actions.end() || !a->second) return;
    apply_menu_state(a->second, item);
  }

  void toolbar_changed(window_state& main) override { build_toolbar(main); }

  void toolbar_item_changed(window_state& main, toolbar_item& slot) override {
    auto it = widgets_.find(main.id);
    if (it == widgets_.end()) return;
    const auto& states = toolbar_shown_states();
    // The slot is found by address, so it must be an element of main.toolbar and not a copy.
    // Position i serves all three lists; the smallest of them sets the limit.
    for (size_t i = 0; i < main.toolbar.size() && i < it->second.tool_actions.size(); ++i)
      if (&main.toolbar[i] == &slot && it->second.tool_actions[i] && i < states.size())
        apply_tool_state(it->second.tool_actions[i], states[i]);
  }

  void status_bar_changed(window_state& main) override { build_status(main); }

  // Shows a modal box and returns the code of the button pressed. The style word holds the choice
  // of buttons in its lowest four bits and the icon in the next four. Closing the box without a
  // button gives the cancel code for that style.
  int message_box(const std::string& text, const std::string& title, int style, int owner) override {
    QMessageBox box(parent_of(owner));
    const screen_geometry g = screen();
    int title_width = 0;
    box.setWindowTitle(qs(box_title(title, g, title_width)));
    box.setText(qs(text));
    switch (style & 0xF0) {
      case mb_icon_error: box.setIcon(QMessageBox::Critical); break;
      case mb_icon_question: box.setIcon(QMessageBox::Question); break;
      case mb_icon_warning: box.setIcon(QMessageBox::Warning); break;
      case mb_icon_information: box.setIcon(QMessageBox::Information); break;
      default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct button { QMessageBox::StandardButton b; int code; };
    std::vector<button> buttons;
    switch (style & 0xF) {
      case mb_ok_cancel: buttons = {{QMessageBox::Ok, id_ok}, {QMessageBox::Cancel, id_cancel}}; break;
      case mb_abort_retry_ignore:
        buttons = {{QMessageBox::Abort, id_abort}, {QMessageBox::Retry, id_retry}, {QMessageBox::Ignore, id_ignore}};
        break;
      case mb_yes_no_cancel:
        buttons = {{QMessageBox::Yes, id_yes}, {QMessageBox::No, id_no}, {QMessageBox::Cancel, id_cancel}};
        break;
      case mb_yes_no: buttons = {{QMessageBox::Yes, id_yes}, {QMessageBox::No, id_no}}; break;
      case mb_retry_cancel: buttons = {{QMessageBox::Retry, id_retry}, {QMessageBox::Cancel, id_cancel}}; break;
      default: buttons = {{QMessageBox::Ok, id_ok}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const button& b : buttons) set |= b.b;
    box.setStandardButtons(set);
    const int cancel = message_box_cancel_code(style);
    // Escape and the window's close button then act as the button that stands for cancel; a style
    // without such a button gets no escape button set here.
    for (const button& b : buttons)
      if (b.code == cancel) box.setEscapeButton(b.b);
    if (style & mb_set_foreground) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The box sizes itself as it is shown: it then gets the width of its title and its
    // place over its owner.
    const int min_width = title_width - g.frame_left - g.frame_right;
    // Having the box as its context, the queued call is dropped if the box is gone before it runs,
    // so the reference to box stays valid.
    QTimer::singleShot(0, &box, [&box, owner, min_width, g] {
      if (box.width() < min_width) box.setFixedWidth(min_width);
      const pixel_rect r = box_frame(owner, box.width() + g.frame_left + g.frame_right,
                                     box.height() + g.frame_top + g.frame_bottom);
      // move() places a top-level window by the corner of its frame, which is why box_frame is
      // given the size with the frame added.
      box.move(r.x0, r.y0);
    });
    // Has to be queued before exec(), which does not return until the box is answered.
    shoot_question(box, title);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const button& b : buttons)
      if (clicked && box.button(b.b) == clicked) return b.code;
    return cancel;
  }

  // Runs a modal dialog whose widget lives on this stack frame. The user's values are copied back
  // after the loop, whichever way it was closed, and dialogs_ forgets the widgets before they are
  // destroyed.
  int dialog_run(dialog_state& d) override {
    QDialog dlg(parent_of(d.owner));
    // Copied because callbacks run inside exec() and may remove the dialog's record; after the
    // loop the record is looked up anew and d is not used.
    const int id = d.id;
    build_dialog(d, dlg, [&dlg, id](int result) {
      (void)id;
      dlg.done(result);
    });
    place_dialog(d, dlg);
    shoot_question(dlg, d.title);
    const int r = dlg.exec();
    if (dialog_state* still = find_dialog(id)) read_back(*still);
    dialogs_.erase(id);
    // QDialog ends with Rejected on Escape or when closed from its title bar; that becomes the
    // kit's id_cancel. Other results are passed on as they are.
    return r == QDialog::Rejected ? id_cancel : r;
  }

  void dialog_open_modeless(dialog_state& d, window_state& w) override {
    auto* dlg = new modeless_dialog(d.id, parent_of(d.owner));
    // The kit decides when the widget dies: closing hides it, and window_destroyed deletes it.
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    const int id = d.id;
    // Runs when a button or callback ends the dialog. The values are read while the widgets still
    // exist, then the kit destroys the window, which comes back to window_destroyed.
    build_dialog(d, *dlg, [id](int) {
      if (dialog_state* s = find_dialog(id)) {
        if (auto it = instance()->dialogs_.find(id); it != instance()->dialogs_.end())
          instance()->read_back(*s);
      }
      destroy_window(id);
    });
    window_widgets ww;
    ww.top = dlg;
    // Registered as a window as well as a dialog, so that the window calls, such as
    // window_to_front and window_destroyed, find it. This comes before show_now, which runs
    // events.
    widgets_[w.id] = ww;
    place_dialog(d, *dlg);
    show_now(*dlg);
  }

  // Carries a change the program made to an item over to its widget. Items are numbered from 1; an
  // index outside the dialog is ignored.
  void dialog_item_changed(dialog_state& d, int index) override {
    auto it = dialogs_.find(d.id);
    if (it == dialogs_.end() || index < 1 || index > static_cast<int>(it->second.items.size())) return;
    QWidget* w = it->second.items[index - 1];
    const dialog_item& item = d.items[index - 1];
    if (!w) return;
    if (auto* e = dynamic_cast<QLineEdit*>(w)) e->setText(qs(item.text));
    else if (auto* l = dynamic_cast<QLabel*>(w)) {
      l->setText(qs(item.text.empty() ? item.label : item.text));
      // An empty label is hidden so that it takes no room, and it comes back as soon as it gets a
      // text.
      l->setVisible(!l->text().isEmpty());
    }
    else if (auto* s = dynamic_cast<QScrollBar*>(w)) {
      // Without the block, setting the value would look like a move by the user: valueChanged
      // would run the item's callback, which may be the very code that made this change.
      QSignalBlocker block(s);
      s->setValue(item.value);
    } else if (auto* c = dynamic_cast<QCheckBox*>(w)) c->setChecked(item.value != 0);
    else if (auto* r = dynamic_cast<QRadioButton*>(w)) r->setChecked(item.value != 0);
    else if (auto* lw = dynamic_cast<QListWidget*>(w)) lw->setCurrentRow(item.value - 1);
    else if (auto* b = dynamic_cast<QPushButton*>(w)) b->setText(qs(item.text.empty() ? item.label : item.text));
  }

  // Returns true and the chosen path, in the file system's encoding, or false with file unchanged
  // if the user cancels.
  bool file_dialog(bool save, std::string& file, const std::string& title, const std::string& folder,
                   const std::vector<file_filter>& filters, int flags) override {
    QFileDialog dlg(parent_of(main_id_), qs(title), QString::fromLocal8Bit(native_path(folder).c_str()));
    // The desktop's own file dialog where the platform has one; Qt's on the invisible
    // platforms (offscreen, minimal), where a test can answer it.
    const QString platform = QGuiApplication::platformName();
    dlg.setOption(QFileDialog::DontUseNativeDialog, platform == "offscreen" || platform == "minimal");
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(!save && (flags & ofn_file_must_exist) ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
    // Qt asks before overwriting unless told not to, so the kit's flag is turned round.
    if (save && !(flags & ofn_overwrite_prompt)) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList names;
    for (const file_filter& f : filters) {
      QStringList pats;
      for (QString p : qs(f.pattern).split(';', Qt::SkipEmptyParts)) {
        p = p.trimmed();
        // In Qt's filters "*.*" matches only names with a dot, while the kit means all files. The
        // pattern "*.dat; *.*" under the description "Data" thus becomes "Data (*.dat *)".
        if (p == "*.*") p = "*";
        if (!p.isEmpty()) pats << p;
      }
      names << qs(f.description) + " (" + pats.join(' ') + ")";
    }
    if (!names.isEmpty()) dlg.setNameFilters(names);
    // Makes the name patterns match without regard to case, so "*.dat" also finds "RUN.DAT".
    dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
    if (!file.empty()) {
      std::string name, dir;
      split_path(file, name, dir);
      // Only the name is proposed; the folder was already given to the dialog's constructor.
      dlg.selectFile(QString::fromLocal8Bit(name.c_str()));
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    const QByteArray chosen = QFile::encodeName(dlg.selectedFiles().first());
    file.assign(chosen.constData(), static_cast<size_t>(chosen.size()));
    return true;
  }

  // A negative initial colour means that there is none, and the dialog starts at white. Cancelling
  // gives -1, which cannot be confused with a colour.
  int colour_dialog(const std::string& prompt, int initial, int owner) override {
    QColor c = QColorDialog::getColor(initial >= 0 ? to_qcolor(initial) : QColor(Qt::white),
                                      parent_of(owner), qs(prompt));
    if (!c.isValid()) return -1;
    return rgb(c.red(), c.green(), c.blue());
  }

  bool font_dialog(const std::string& title, font_spec& spec, int owner) override {
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, to_qfont(spec), parent_of(owner), qs(title));
    if (!ok) return false;
    spec.face = to_latin1(chosen.family());
    // A font set in pixels has a point size of -1, so its points are worked out at 96 pixels to 72
    // points: 16 pixels give 12 points.
    spec.size = chosen.pointSize() > 0 ? chosen.pointSize()
                                       : static_cast<int>(std::lround(chosen.pixelSize() * 72.0 / 96.0));
    spec.bold = chosen.bold();
    spec.italic = chosen.italic();
    spec.underline = chosen.underline();
    spec.strikeout = chosen.strikeOut();
    return true;
  }

  bool print_dialog(const std::string& document, int owner, int& width, int& height) override {
#ifdef REALWIN_HAVE_PRINT
    // The printer outlives the dialog: print_page draws on it and then lets it go. High resolution
    // makes the page size below large, as it is counted in the printer's pixels.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setDocName(qs(document));
    QPrintDialog dlg(printer_.get(), parent_of(owner));
    if (dlg.exec() != QDialog::Accepted) {
      printer_.reset();
      return false;
    }
    // The printable part of the page without its margins. The caller gets its size and is expected
    // to lay the page out in it.
    const QRect page = printer_->pageLayout().paintRectPixels(printer_->resolution());
    width = page.width();
    height = page.height();
    return true;
#else
    (void)document;
    (void)owner;
    // Built without print support, the dialog reports that nothing was chosen.
    width = height = 0;
    return false;
#endif
  }

  void print_page(const display_list& list, int width, int height) override {
#ifdef REALWIN_HAVE_PRINT
    // Nothing is printed unless print_dialog was accepted before. Each accepted dialog is good for
    // one page list, as the printer is released after it.
    if (!printer_) return;
    QPainter p(printer_.get());
    render(p, list, QSizeF(width, height));
    p.end();
    printer_.reset();
#else
    (void)list;
    (void)width;
    (void)height;
#endif
  }

  // Runs the program until the main window is destroyed, and returns at once if there is none.
  void loop() override {
    if (!main_id_) return;
    QEventLoop loop;
    // The loop lives on this frame and main_loop_ points to it only while it runs, so
    // window_destroyed cannot quit a loop that has ended.
    main_loop_ = &loop;
    loop.exec();
    main_loop_ = nullptr;
  }

  // Unlike pump this handles the user's input too, so the program's callbacks can run inside the
  // call.
  void yield() override { QCoreApplication::processEvents(); }

  // Starts a timer or, for an id already running, starts it again with the new interval. The
  // reference t makes the new timer go straight into the map.
  void timer_started(int id, int milliseconds) override {
    QTimer*& t = timers_[id];
    if (!t) {
      t = new QTimer();
      QObject::connect(t, &QTimer::timeout, [id] { deliver_timer(id); });
    }
    // At least one millisecond, as an interval of 0 would fire whenever the loop is idle and keep
    // the processor busy.
    t->start(std::max(1, milliseconds));
  }

  void timer_stopped(int id) override {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    // A timer is often stopped from its own callback, while its timeout signal is still being
    // sent, so it must not be deleted here and now.
    it->second->deleteLater();
    timers_.erase(it);
  }

  void clipboard(const std::string& text) override {
    QGuiApplication::clipboard()->setText(qs(text));
  }

  double text_width(const font_spec& font, const std::string& text) override {
    // The symbol face needs the same conversion as when it is drawn, otherwise the measured width
    // would belong to other characters.
    return QFontMetricsF(to_qfont(font)).horizontalAdvance(to_qstring(text, is_symbol_face(font.face)));
  }

  bool save_bitmap(const bitmap_state& b, const std::string& file) override {
    const kits_common::drawing::list shown = to_drawing(b.list);
    return kits_common::qt::write_image(kits_common::qt::render_image({&shown}, b.width, b.height), file,
                                        "BMP");
  }

  // True says that the desktop took the file over, not that the user has read it. A missing file
  // is refused here, before the desktop can show an error of its own.
  bool help(const std::string& file, int) override {
    if (!QFileInfo::exists(QString::fromLocal8Bit(file.c_str()))) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(file.c_str())));
  }

  // Fills pictures_ for a handle, which apply_icon_and_cursor and tool_icon read later. The first
  // PNG or BMP whose name without the suffix equals the given one, in any case, is taken: "open"
  // finds "Open.PNG".
  void load_picture(int handle, const std::string& name, bool icon) override {
    QPixmap pix;
    const QString folder = QString::fromLocal8Bit(resource_folder().c_str());
    if (!folder.isEmpty()) {
      const QDir dir(folder);
      for (const QString& f : dir.entryList(QDir::Files)) {
        const QFileInfo info(f);
        if (info.completeBaseName().compare(qs(name), Qt::CaseInsensitive) == 0 &&
            (info.suffix().compare("png", Qt::CaseInsensitive) == 0 ||
             info.suffix().compare("bmp", Qt::CaseInsensitive) == 0)) {
          pix.load(dir.filePath(f));
          // The search ends at the first match even if the file cannot be read; the pixmap then
          // stays null and a drawn picture takes its place.
          break;
        }
      }
    }
    // A picture the program's resources do not have is drawn: the window icon of the
    // suite, or a toolbar picture of a plot tinted after the name.
    pictures_[handle] = pix.isNull() ? (icon ? application_icon() : tool_icon_for(name)) : QIcon(pix);
  }

  // A console window: its input line stays open, each line typed waits for the console
  // service, which a timer runs while consoles are open (the program's own waits run it
  // too).
  void console_opened(window_state& w) override {
    auto it = widgets_.find(w.id);
    if (it != widgets_.end() && it->second.text) {
      QPointer<text_area> area = it->second.text;
      const int id = w.id;
      area->input->show();
      area->input->setFocus();
      // The text area is the connection's context, so the connection ends with it.
      QObject::connect(area->input, &QLineEdit::returnPressed, area, [this, area, id] {
        if (!area) return;
        // Lines are queued rather than handed over, because several may be typed before the
        // console service asks for the next one.
        typed_[id].push_back(to_latin1(area->input->text()));
        area->input->clear();
      });
    }
    if (!console_timer_) {
      console_timer_ = new QTimer();
      QObject::connect(console_timer_, &QTimer::timeout, [this] {
        // Stops once no console needs service; the next console opened starts it again.
        if (!service_consoles()) console_timer_->stop();
      });
    }
    console_timer_->start(50);
  }

  // Answers 1 with the oldest line typed, 0 when none is waiting, and -1 when the console's window
  // is gone, in which case its unread lines are dropped too.
  int console_input(window_state& w, std::string& line) override {
    auto it = widgets_.find(w.id);
    if (it == widgets_.end() || !it->second.text) {
      typed_.erase(w.id);
      return -1;
    }
    auto t = typed_.find(w.id);
    if (t == typed_.end() || t->second.empty()) return 0;
    line = t->second.front();
    t->second.pop_front();
    return 1;
  }

  // Qt keeps override cursors on a stack, so each call with true needs one with false, or the wait
  // cursor stays.
  void busy(bool on) override {
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
  }

  // The cast is not checked, so this may be called only while the Qt backend is the kit's current
  // one.
  static qt_backend* instance() { return static_cast<qt_backend*>(&current()); }

  // A menu or toolbar command, delivered from the loop once the menu has closed; while
  // the program's dispatcher runs (its windows repainting) it waits, as the dispatcher is
  // not re-entrant.
  void post_command(int id) {
    // Tried again every 50 ms until the dispatcher is free. The depth is tested once more inside
    // the call because it can change while the call waits.
    QTimer::singleShot(dispatch_depth() > 0 ? 50 : 0, [this, id] {
      if (dispatch_depth() > 0) {
        post_command(id);
        return;
      }
      // The main window is looked at on delivery, not when the command was posted, so a command
      // that outlives it is dropped.
      if (main_id_) deliver_command(main_id_, id);
    });
  }

 private:
  // An unknown or closed owner gives null, and the dialog then simply has no parent.
  QWidget* parent_of(int window) {
    auto it = widgets_.find(window);
    return it == widgets_.end() ? nullptr : it->second.top.data();
  }

  // Lets the window system show what changed and answer exposures and resizes while a
  // long computation writes lines (input events wait for the loop).  A burst of lines is
  // shown at most every 20 ms; its last line shows with the next, or with the next call
  // of the kit that shows something.
  void pump(bool throttled) {
    // Lines arriving 0, 5 and 25 ms after the first are shown, skipped and shown. The clock is not
    // valid before its first start, so the first call always goes through.
    if (throttled && pump_clock_.isValid() && pump_clock_.elapsed() < 20) return;
    pump_clock_.start();
    // User input is held back so that no menu or mouse callback of the program starts in the
    // middle of its computation.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }

  // False for the two Qt platforms without a real screen, where there is no frame to measure and
  // no exposure to wait for.
  static bool windowed_platform() {
    const QString p = QGuiApplication::platformName();
    return p != QStringLiteral("offscreen") && p != QStringLiteral("minimal");
  }

  // Shows a window and waits (a little) until the window system has it on the screen, so
  // that it is drawn before the program's next long stretch of work.
  void show_now(QWidget& top) {
    top.show();
    if (!windowed_platform()) return;
    QElapsedTimer clock;
    clock.start();
    // The wait ends after about 300 ms even if the window never gets exposed, for example when it
    // opens behind others or minimised. Each round handles events for at most 20 ms.
    while (clock.elapsed() < 300 && (!top.windowHandle() || !top.windowHandle()->isExposed()))
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The screen is up to date now, so the throttle in pump counts from here.
    pump_clock_.start();
  }

  // A dialog's whole title and its place over its owner.
  void place_dialog(const dialog_state& d, QDialog& dlg) {
    const screen_geometry g = screen();
    int title_width = 0;
    dlg.setWindowTitle(qs(box_title(d.title, g, title_width)));
    // The size has to be settled before the place is worked out, as box_frame needs the full size
    // to fit the dialog over its owner.
    dlg.adjustSize();
    const int min_width = title_width - g.frame_left - g.frame_right;
    // The dialog is widened when its title would not fit; its height stays.
    if (dlg.width() < min_width) {
      dlg.setMinimumWidth(min_width);
      dlg.resize(min_width, dlg.height());
    }
    const pixel_rect r = box_frame(d.owner, dlg.width() + g.frame_left + g.frame_right,
                                   dlg.height() + g.frame_top + g.frame_bottom, d.modeless ? d.id : 0);
    dlg.move(r.x0, r.y0);
  }

  void apply_icon_and_cursor(const window_state& w) {
    auto it = widgets_.find(w.id);
    if (it == widgets_.end() || !it->second.top) return;
    // A window whose icon has no picture keeps the application's icon, and a cursor of 0 leaves
    // the area's cursor alone.
    if (auto p = pictures_.find(w.icon); p != pictures_.end())
      it->second.top->setWindowIcon(p->second);
    if (w.cursor && it->second.area) it->second.area->setCursor(cursor_shape(standard_cursor(w.cursor)));
  }

  // Either of the two flags, grayed or disabled, makes the item unavailable. Entries that open a
  // submenu are not given check marks.
  static void apply_menu_state(QAction* a, const menu_item& item) {
    a->setEnabled(!(item.flags & (menu_grayed | menu_disabled)));
    if (item.submenu_count == 0) {
      // An action must be checkable before a check mark can show, so the order matters. An item
      // without its mark is made plain again, which keeps an empty check box out of the menu.
      a->setCheckable((item.flags & menu_checked) != 0);
      a->setChecked((item.flags & menu_checked) != 0);
    }
  }

  // Adds items to a menu and calls itself for each submenu. ww collects the action of every item
  // except separators, so that menu_item_changed can find it.
  void add_menu_items(QMenu* menu, menu_item* items, int count, window_widgets& ww) {
    for (int i = 0; i < count; ++i) {
      menu_item& item = items[i];
      if (item.flags & menu_separator) {
        menu->addSeparator();
        continue;
      }
      if (item.submenu_count > 0) {
        QMenu* sub = menu->addMenu(qs(item.label));
        sub->menuAction()->setStatusTip(qs(item.help));
        ww.menu_actions[&item] = sub->menuAction();
        apply_menu_state(sub->menuAction(), item);
        add_menu_items(sub, item.submenu, item.submenu_count, ww);
        continue;
      }
      QAction* a = menu->addAction(qs(item.label));
      a->setStatusTip(qs(item.help));
      apply_menu_state(a, item);
      ww.menu_actions[&item] = a;
      menu_item* record = &item;
      // The record is read at the click and not copied, so a changed command id or flag takes
      // effect; its address must therefore stay valid. Qt toggles a checkable action before it
      // sends triggered, which is undone first.
      QObject::connect(a, &QAction::triggered, [this, a, record] {
        apply_menu_state(a, *record);  // the program, not Qt, sets check marks
        post_command(record->command_id);
      });
    }
  }

  void build_menus(window_state& w, QMainWindow& mw, window_widgets& ww) {
    QMenuBar* bar = mw.menuBar();
    // An entry on the bar is either a menu or a direct command; separators are left out there. A
    // direct command's id is copied here, unlike those of items inside menus.
    for (menu_item& item : w.menu_bar) {
      if (item.submenu_count > 0) {
        QMenu* m = bar->addMenu(qs(item.label));
        ww.menu_actions[&item] = m->menuAction();
        apply_menu_state(m->menuAction(), item);
        add_menu_items(m, item.submenu, item.submenu_count, ww);
      } else if (!(item.flags & menu_separator)) {
        QAction* a = bar->addAction(qs(item.label));
        ww.menu_actions[&item] = a;
        apply_menu_state(a, item);
        const int id = item.command_id;
        QObject::connect(a, &QAction::triggered, [this, id] { post_command(id); });
      }
    }
  }

  // Two bits make three looks: hidden is not there at all, shown can be pressed, and a button with
  // neither bit is visible but gray.
  static void apply_tool_state(QAction* a, int state) {
    a->setVisible(!(state & toolbar_hidden));
    a->setEnabled((state & toolbar_shown) != 0);
  }

  // Chooses the picture for a button: from the style's icons when its bitmap is a standard one,
  // where image_index picks the icon, otherwise from pictures_ by the bitmap's handle. With no
  // bitmap, or none loaded, the icon is empty.
  QIcon tool_icon(const toolbar_item& s) {
    if (!s.bitmap) return QIcon();
    if (s.bitmap->standard_bitmap >= 0) {
      QStyle* st = QApplication::style();
      switch (s.image_index) {
        case 6: return st->standardIcon(QStyle::SP_DialogCloseButton);   // delete
        case 8: return st->standardIcon(QStyle::SP_DialogOpenButton);    // open file
        case 9: return st->standardIcon(QStyle::SP_DialogSaveButton);    // save file
        case 10: return st->standardIcon(QStyle::SP_FileDialogContentsView);  // preview
        case 13: return st->standardIcon(QStyle::SP_FileDialogDetailedView);  // find
        case 15: return st->standardIcon(QStyle::SP_ComputerIcon);       // print
        default: return st->standardIcon(QStyle::SP_FileIcon);
      }
    }
    auto p = pictures_.find(s.bitmap->bitmap);
    return p == pictures_.end() ? QIcon() : p->second;
  }

  // Builds the toolbar anew from the window's slots. It serves both the first build and later
  // changes, so the old actions are taken off first.
  void build_toolbar(window_state& main) {
    auto it = widgets_.find(main.id);
    if (it == widgets_.end() || !it->second.toolbar) return;
    QToolBar* bar = it->second.toolbar;
    bar->clear();
    it->second.tool_actions.clear();
    const auto& states = toolbar_shown_states();
    for (size_t i = 0; i < main.toolbar.size(); ++i) {
      const toolbar_item& s = main.toolbar[i];
      QAction* a = nullptr;
      if (s.style == toolbar_separator) {
        a = bar->addSeparator();
      } else {
        a = bar->addAction(tool_icon(s), qs(s.tooltip));
        a->setToolTip(qs(s.tooltip));
        const int id = s.command_id;
        QObject::connect(a, &QAction::triggered, [this, id] { post_command(id); });
      }
      // The kit's computed states come first; a slot beyond their end falls back to the state in
      // its own record.
      apply_tool_state(a, i < states.size() ? states[i] : s.state);
      // Separators are recorded as well, or the positions of the later buttons would no longer
      // match the slots.
      it->second.tool_actions.push_back(a);
    }
    bar->setVisible(!main.toolbar.empty());
  }

  void build_status(window_state& main) {
    auto it = widgets_.find(main.id);
    if (it == widgets_.end()) return;
    auto* mw = dynamic_cast<QMainWindow*>(it->second.top.data());
    if (!mw) return;
    QStatusBar* bar = mw->statusBar();
    for (auto& l : it->second.status_labels)
      if (l) {
        // removeWidget only takes the label off the bar and hides it; deleting it is a step of its
        // own.
        bar->removeWidget(l);
        delete l.data();
      }
    it->second.status_labels.clear();
    for (const status_item& s : main.status_bar) {
      auto* label = new QLabel(qs(status_item_text(s)));
      label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      // Widths are fractions that Qt wants as whole stretch factors: 0.25 becomes 250. The lower
      // bound of 1 keeps a very narrow field from losing its stretch altogether.
      bar->addWidget(label, std::max(1, static_cast<int>(std::lround(s.width * 1000))));
      it->second.status_labels.push_back(label);
    }
    bar->setVisible(!main.status_bar.empty());
  }

  // Called by the status timer once a second. Fields of plain text are skipped, as they change
  // only through status_bar_changed; the other kinds have their text worked out again.
  void refresh_status_kinds() {
    window_state* m = find_window(main_id_);
    auto it = widgets_.find(main_id_);
    if (!m || it == widgets_.end()) return;
    for (size_t i = 0; i < m->status_bar.size() && i < it->second.status_labels.size(); ++i)
      if (it->second.status_labels[i] && m->status_bar[i].kind != status_text)
        it->second.status_labels[i]->setText(qs(status_item_text(m->status_bar[i])));
  }

  // Builds the dialog as a desktop dialog of today: its fields in a grid, each label
  // beside its field, group boxes framing the items they head, and the closing buttons
  // in a button box at the bottom.  The items' positions choose only their rows and
  // columns.
  void build_dialog(dialog_state& d, QDialog& dlg, std::function<void(int)> close) {
    dlg.setWindowTitle(qs(d.title));
    if (const font_spec* f = find_font(d.font)) dlg.setFont(to_qfont(*f));
    dialog_widgets dw;
    dw.dialog = &dlg;
    // The handlers below capture the id and item number and not references, as the record may be
    // gone by the time they run.
    const int id = d.id;
    const int n = static_cast<int>(d.items.size());
    std::vector<QWidget*> cells(n, nullptr);  // what stands in the grid for each item
    QButtonGroup* group = nullptr;
    for (int i = 1; i <= n; ++i) {
      dialog_item& it = d.items[i - 1];
      QWidget* w = nullptr;
      // Radio buttons that follow each other form one group, and any other item ends it, except a
      // text marked as joining the group. Two radio buttons, a tick box and two more radio buttons
      // give two groups, each with its own choice.
      if (it.kind != item_radio && !(it.kind == item_text && (it.options & text_joins_radio_group))) group = nullptr;
      switch (it.kind) {
        case item_radio: {
          auto* r = new QRadioButton(qs(it.label), &dlg);
          if (!group) {
            group = new QButtonGroup(&dlg);
            group->setExclusive(true);
          }
          group->addButton(r);
          r->setChecked(it.value != 0);
          w = r;
          break;
        }
        case item_tick: {
          auto* c = new QCheckBox(qs(it.label), &dlg);
          c->setChecked(it.value != 0);
          w = c;
          break;
        }
        case item_edit:
        case item_edit_integer:
        case item_edit_real: {
          QString text = qs(it.text);
          // A number field without a text starts with its value; a given text is shown as it is.
          if (text.isEmpty() && it.kind == item_edit_integer) text = QString::number(it.value);
          if (text.isEmpty() && it.kind == item_edit_real) text = QString::number(it.real_value);
          auto* e = new QLineEdit(text, &dlg);
          if (it.width > 0) e->setMinimumWidth(dialog_units_x(it.width));
          w = e;
          break;
        }
        case item_hscroll: {
          auto* s = new QScrollBar(Qt::Horizontal, &dlg);
          // The upper end is raised to the lower one if it is smaller, so the range is never
          // reversed.
          s->setRange(it.min_value, std::max(it.min_value, it.max_value));
          s->setSingleStep(std::max(1, it.step));
          // Set before the signal is connected, so that the starting value does not run the
          // callback. The list box below keeps the same order.
          s->setValue(it.value);
          s->setMinimumWidth(dialog_units_x(it.width > 0 ? it.width : 50));
          QObject::connect(s, &QScrollBar::valueChanged, [id, i, close](int v) {
            dialog_state* st = find_dialog(id);
            if (!st) return;
            st->items[i - 1].value = v;
            // The new value is in the record before the callback sees it. An answer other than 0
            // closes the dialog with that result.
            if (int r = deliver_dialog_callback(*st, i); r != 0) close(r);
          });
          w = s;
          break;
        }
        case item_list: {
          auto* l = new QListWidget(&dlg);
          for (const std::string& e : it.list) l->addItem(qs(e));
          l->setCurrentRow(it.value - 1);
          l->setMinimumSize(dialog_units_x(it.width > 0 ? it.width : 80), dialog_units_y(40));
          QObject::connect(l, &QListWidget::currentRowChanged, [id, i, close](int row) {
            dialog_state* st = find_dialog(id);
            if (!st) return;
            st->items[i - 1].value = row + 1;
            if (int r = deliver_dialog_callback(*st, i); r != 0) close(r);
          });
          w = l;
          break;
        }
        case item_group:
          w = new QGroupBox(qs(it.label), &dlg);
          break;
        default:
          if (is_button_kind(it.kind)) {
            QString caption = qs(it.label);
            if (caption.isEmpty()) caption = it.kind == item_ok ? "OK" : it.kind == item_cancel ? "Cancel" : "";
            auto* b = new QPushButton(caption, &dlg);
            // In a dialog Qt would otherwise let each push button become the default when it gets
            // the focus; only the one chosen below should answer Return.
            b->setAutoDefault(false);
            QObject::connect(b, &QPushButton::clicked, [this, id, i, close] {
              dialog_state* st = find_dialog(id);
              if (!st) return;
              // The record takes over all fields first, so that the button's callback works with
              // what the user sees.
              read_back(*st);
              if (deliver_dialog_button(*st, i))
                if (dialog_state* again = find_dialog(id)) close(again->result);
            });
            w = b;
          } else {
            // A static text; an empty one takes no room until a callback gives it a text.
            auto* l = new QLabel(qs(it.text.empty() ? it.label : it.text), &dlg);
            l->setVisible(!l->text().isEmpty());
            w = l;
          }
          break;
      }
      if (const font_spec* f = find_font(it.font)) w->setFont(to_qfont(*f));
      cells[i - 1] = w;
      // A field's own label stands at its left (at its top for a list box).
      const bool field = it.kind == item_edit || it.kind == item_edit_integer ||
                         it.kind == item_edit_real || it.kind == item_hscroll || it.kind == item_list;
      if (field && !it.label.empty()) {
        auto* pair = new QWidget(&dlg);
        auto* row = new QHBoxLayout(pair);
        row->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(qs(it.label), pair);
        // A mnemonic in the label then moves the focus to the field.
        label->setBuddy(w);
        row->addWidget(label, 0, it.kind == item_list ? Qt::AlignTop : Qt::Alignment());
        row->addWidget(w, 1);
        cells[i - 1] = pair;
      }
      dw.items.push_back(w);
    }

    // The closing buttons go to the button box; buttons whose callback keeps the dialog
    // open stay with the fields, unless the dialog has nothing else.
    std::vector<int> content, buttons;
    for (int i = 0; i < n; ++i) {
      const dialog_item& it = d.items[i];
      const bool standard = it.kind == item_ok || it.kind == item_cancel || it.kind == item_yes ||
                            it.kind == item_no;
      (is_button_kind(it.kind) && (standard || !it.callback) ? buttons : content).push_back(i);
    }
    // A dialog made of buttons alone shows them all in the box. Sorting the indices restores the
    // order of the items after the two lists are joined.
    if (std::all_of(content.begin(), content.end(), [&](int i) { return is_button_kind(d.items[i].kind); })) {
      buttons.insert(buttons.end(), content.begin(), content.end());
      std::sort(buttons.begin(), buttons.end());
      content.clear();
    }

    auto* main = new QVBoxLayout(&dlg);
    auto* grid = new QGridLayout();
    main->addLayout(grid);
    lay_out(d.items, content, cells, *grid, dlg.font());
    main->addStretch(1);
    if (!buttons.empty()) {
      auto* box = new QDialogButtonBox(Qt::Horizontal, &dlg);
      bool has_default = false;
      for (int i : buttons) {
        // The cast holds because buttons contains only items of a button kind, for which a
        // QPushButton was made above.
        auto* b = static_cast<QPushButton*>(dw.items[i].data());
        // The role lets Qt order the buttons as the platform does. The box's own signals are not
        // connected; each button's click handler does the closing.
        box->addButton(b, button_role(d.items[i].kind));
        // The first OK or Yes answers the Return key.
        if (!has_default && (d.items[i].kind == item_ok || d.items[i].kind == item_yes)) {
          b->setDefault(true);
          has_default = true;
        }
      }
      main->addWidget(box);
    }
    if (d.width > 0) dlg.setMinimumWidth(dialog_units_x(d.width));
    dlg.adjustSize();
    // From here on dialog_item_changed and read_back can find the widgets; before this they do
    // nothing for the dialog.
    dialogs_[d.id] = dw;
  }

  static QDialogButtonBox::ButtonRole button_role(int kind) {
    switch (kind) {
      case item_ok: return QDialogButtonBox::AcceptRole;
      case item_cancel: return QDialogButtonBox::RejectRole;
      case item_yes: return QDialogButtonBox::YesRole;
      case item_no: return QDialogButtonBox::NoRole;
      default: return QDialogButtonBox::ActionRole;
    }
  }

  // Puts the items (indices into items) into the grid: see dialog_rows.  A group box
  // takes a row of its own and holds the items it heads in a grid of its own.
  static void lay_out(std::span<const dialog_item> items, const std::vector<int>& members,
                      const std::vector<QWidget*>& cells, QGridLayout& grid, const QFont& font) {
    std::vector<int> units;  // the members outside any group box, and the group boxes
    std::map<int, std::vector<int>> headed;
    for (size_t k = 0; k < members.size(); ++k) {
      const int i = members[k];
      units.push_back(i);
      if (items[i].kind != item_group) continue;
      std::vector<int>& inside = headed[i];
      // The inner loop moves k on, so items taken by a group are not seen again by the outer loop.
      // Members must be in item order for this.
      while (k + 1 < members.size() && heads(items[i], items[members[k + 1]]))
        inside.push_back(members[++k]);
    }
    const dialog_grid g = dialog_rows(items, units);
    for (const dialog_cell& c : g.cells) {
      QWidget* w = cells[c.item];
      if (items[c.item].kind == item_group) {
        auto* frame = static_cast<QGroupBox*>(w);
        auto* outer = new QVBoxLayout(frame);
        // The heading's font is the title's; the items inside keep the dialog's.
        auto* body = new QWidget(frame);
        // Fonts are inherited from the parent widget, and the group box may have its own. Marking
        // all properties as set stops Qt from mixing them into the items' font.
        QFont plain = font;
        plain.setResolveMask(QFont::AllPropertiesResolved);  // not merged with the title's
        body->setFont(plain);
        auto* inner = new QGridLayout(body);
        inner->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(body);
        lay_out(items, headed[c.item], cells, *inner, font);
        // The frame spans all columns of the grid, and at least one, as addWidget needs a positive
        // span.
        grid.addWidget(frame, c.row, 0, 1, std::max(1, g.columns));
      } else {
        grid.addWidget(w, c.row, c.column, 1, c.span);
      }
    }
  }

  // The items a group box frames: those after it up to the next group box, heading text
  // (a static text in a font of its own) or button.
  static bool heads(const dialog_item& group, const dialog_item& it) {
    (void)group;
    if (it.kind == item_group || is_button_kind(it.kind)) return false;
    if (it.kind == item_text && it.font != 0) return false;
    return true;
  }

  // The user's values go back into the item records.
  void read_back(dialog_state& d) {
    auto it = dialogs_.find(d.id);
    if (it == dialogs_.end()) return;
    for (size_t i = 0; i < d.items.size() && i < it->second.items.size(); ++i) {
      QWidget* w = it->second.items[i];
      dialog_item& item = d.items[i];
      if (!w) continue;
      if (auto* e = dynamic_cast<QLineEdit*>(w)) {
        item.text = to_latin1(e->text());
        bool ok = false;
        if (item.kind == item_edit_integer) {
          const int v = e->text().trimmed().toInt(&ok);
          // The text is kept as typed, but the number changes only if the whole text is valid:
          // "12a" leaves the old value in place.
          if (ok) item.value = v;
        } else if (item.kind == item_edit_real) {
          const double v = e->text().trimmed().toDouble(&ok);
          if (ok) item.real_value = v;
        }
      } else if (auto* c = dynamic_cast<QCheckBox*>(w)) {
        item.value = c->isChecked() ? 1 : 0;
      } else if (auto* r = dynamic_cast<QRadioButton*>(w)) {
        item.value = r->isChecked() ? 1 : 0;
      } else if (auto* s = dynamic_cast<QScrollBar*>(w)) {
        item.value = s->value();
      } else if (auto* l = dynamic_cast<QListWidget*>(w)) {
        // Back to counting from 1; with nothing selected the row is -1 and the value 0.
        item.value = l->currentRow() + 1;
      }
    }
  }

  // A run that checks its windows (REALWIN_SCREENSHOT with REALWIN_SCREENSHOT_AT=question):
  // once the first question is on the screen, the screen goes to the PNG and the kit's
  // list of what is shown to the PNG's name + ".windows" (one line a window: its title,
  // the title shown, its frame, whether it shows something), then the program ends.
  void shoot_question(QWidget& box, const std::string& title) {
    if (!shoot_at_question_ || screenshot_.empty()) return;
    // Cleared at once so that a second question does not queue another shot.
    shoot_at_question_ = false;
    // The question may be answered before the shot is due; the guarded pointer is null if the box
    // is gone, and its line is then left out of the list.
    QPointer<QWidget> shown = &box;
    QTimer::singleShot(screenshot_delay(), [this, shown, title] {
      grab_screen();
      QFile list(QString::fromLocal8Bit((screenshot_ + ".windows").c_str()));
      if (list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        auto line = [&](const std::string& name, QWidget* top, bool content) {
          const QRect f = top->frameGeometry();
          const QString text = qs(name) + "\t" + top->windowTitle() + "\t" + QString::number(f.left()) + " " +
                               QString::number(f.top()) + " " + QString::number(f.width()) + " " +
                               QString::number(f.height()) + "\t" + (content ? "content" : "empty") + "\n";
          list.write(text.toUtf8());
        };
        for (const auto& [id, ww] : widgets_) {
          const window_state* w = find_window(id);
          if (w && ww.top && ww.top->isVisible()) line(w->title, ww.top, w->is_dialog || shows_content(*w));
        }
        if (shown && shown->isVisible()) line(title, shown, true);
        list.close();
      }
      std::fflush(nullptr);
      // Leaves without destructors or exit handlers, so no widget is torn down under the running
      // dialog. That is why the list is closed and the C streams are flushed by hand before.
      std::_Exit(0);
    });
  }

  // The wait before a screenshot (REALWIN_SCREENSHOT_DELAY, milliseconds), and the shot.
  static int screenshot_delay() {
    const char* delay = std::getenv("REALWIN_SCREENSHOT_DELAY");
    // 1500 ms if the variable is missing or empty. A text that is not a number is read as 0, a
    // shot as soon as the loop runs.
    return delay && *delay ? std::atoi(delay) : 1500;
  }
  void grab_screen() const {
    // Window 0 stands for the whole screen, frames and other programs' windows included, on
    // platforms that allow it.
    if (QScreen* s = QGuiApplication::primaryScreen())
      s->grabWindow(0).save(QString::fromLocal8Bit(screenshot_.c_str()), "PNG");
  }

  // Takes the shot once the main window has had time to draw, then destroys that window, which
  // ends the loop and lets the program finish in its normal way.
  void schedule_screenshot() {
    QTimer::singleShot(screenshot_delay(), [this] {
      grab_screen();
      screenshot_.clear();
      if (main_id_) destroy_window(main_id_);
    });
  }

  // Main, text and graphics windows and modeless dialogs by id. A modal dialog is in dialogs_
  // alone.
  std::map<int, window_widgets> widgets_;
  std::map<int, dialog_widgets> dialogs_;
  std::map<int, QTimer*> timers_;
  std::map<int, std::deque<std::string>> typed_;  // console lines not yet passed on
  QTimer* console_timer_ = nullptr;
  std::map<int, QIcon> pictures_;
  QTimer* status_timer_ = nullptr;
  // Null except while loop() runs; it points to a local variable there.
  QEventLoop* main_loop_ = nullptr;
  QElapsedTimer pump_clock_;
  // A usual frame, used until screen() has measured a real one.
  pixel_rect frame_{4, 30, 4, 4};  // left, top, right, bottom
  bool frame_known_ = false;
  // 0 while there is no main window.
  int main_id_ = 0;
  std::string screenshot_;
  bool shoot_at_question_ = false;
#ifdef REALWIN_HAVE_PRINT
  std::unique_ptr<QPrinter> printer_;
#endif
};

}  // namespace

std::unique_ptr<backend> make_qt_backend() { return std::make_unique<qt_backend>(); }

}  // namespace realwin::qt_detail

namespace realwin::qt {

using namespace realwin::detail;

// Renders a window or a bitmap to an image file without going through its widget, so it also works
// for a window that is hidden. It returns false for an unknown id or an empty size.
bool save_png(int window_or_bitmap, std::string_view file, int width, int height) {
  // Needed for callers that have opened no window yet: drawing text takes fonts, and those need
  // the application.
  qt_detail::ensure_application();
  const display_list* a = nullptr;
  const display_list* b = nullptr;
  int bg = colour_white, w = 0, h = 0;
  if (const window_state* win = find_window(window_or_bitmap)) {
    // Follows the same rule as paint_window, so the file shows what the window shows: active paint
    // or recording, then the overlay, over the brush colour or white. A bitmap has one list, on
    // white.
    a = win->paint_active ? &win->paint_list : &win->recording;
    b = &win->overlay;
    if (int c = find_brush_colour(win->brush); c >= 0) bg = c;
    get_window_size(window_or_bitmap, w, h);
  } else if (const bitmap_state* bm = find_bitmap(window_or_bitmap)) {
    a = &bm->list;
    w = bm->width;
    h = bm->height;
  } else {
    return false;
  }
  // A width or height of 0 or less keeps the window's or bitmap's own; each can be given without
  // the other.
  if (width > 0) w = width;
  if (height > 0) h = height;
  if (w <= 0 || h <= 0) return false;
  // Both lists are held in local variables because render_image is handed their addresses; a
  // window or bitmap without a second list passes null for it.
  const kits_common::drawing::list under = to_drawing(*a);
  const kits_common::drawing::list over = b ? to_drawing(*b) : kits_common::drawing::list{};
  return kits_common::qt::write_image(
      kits_common::qt::render_image({&under, b ? &over : nullptr}, w, h, qt_detail::to_qcolor(bg)),
      std::string(file));
}

}  // namespace realwin::qt
