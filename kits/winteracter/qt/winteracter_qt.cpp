// The Qt 6 Widgets backend of the Winteracter kit.  The main window, child windows, boxes
// and dialogs are Qt widgets laid out from the kit's tables; drawing is replayed from the
// display lists by QPainter (widgets paint double-buffered).  The core's field state is the
// truth: widgets send the user's edits to it and show what the program puts.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#ifdef WINTERACTER_HAVE_PRINT
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#endif

#include "kit_drawing.h"
#include "qt/kit_common_qt.h"
#include "qt/kit_drawing_qt.h"
#include "winteracter_hardcopy.h"
#include "winteracter_qt_render.h"

namespace winteracter::qt_detail {

using namespace winteracter::detail;

namespace {

// Shows the kit's windows, dialogs and boxes as Qt widgets and turns what the user does into
// queued messages or updates of the core's field state. qt_backend receives the core's calls;
// canvases repaint from display lists looked up by window number, while dialogs are built once
// from their field tables and then refreshed by show_field. Edits travel the other way, through
// edited_text and edited_value, unless the dialog's updating flag says that the program made the
// change. next_message runs Qt's event loop until the core has a message to deliver, so the
// widgets respond while the program waits.
QString qs(const std::string& s) { return to_qstring(s); }

#include "winteracter_pictures.inc"

// A picture of the kit's set (tools/make_winteracter_pictures.py); a name the set lacks
// gets a tile with its first letter.
QIcon picture_icon(const std::string& name) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  // The first table entry of that name is drawn pixel by pixel: each character of a row is looked
  // up in the palette, and one that the palette lacks leaves its pixel transparent.
  for (const auto& pic : picture_table) {
    if (name != pic.name) continue;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        for (const auto& c : picture_palette)
          if (pic.rows[y][x] == c.key) p.fillRect(x, y, 1, 1, QColor(c.r, c.g, c.b));
    p.end();
    return QIcon(pm);
  }
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(40, 90, 170));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
  p.setPen(Qt::white);
  QFont f;
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, name.empty() ? QString("?") : qs(name.substr(0, 1)).toUpper());
  return QIcon(pm);
}

// A surface that shows a display list and reports the mouse.
class canvas : public QWidget {
 public:
  explicit canvas(int window) : window_(window) {
    setMouseTracking(true);
    // Tells Qt not to clear the background before a paint, which avoids flicker. It obliges
    // paintEvent to cover the whole rectangle; without its white fill, stale pixels would show.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(50, 50);
  }
  std::function<void(int w, int h)> resized;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (const display_list* l = list_of(window_)) qt_detail::render(p, *l, QSizeF(width(), height()));
  }
  void resizeEvent(QResizeEvent*) override {
    if (resized) resized(width(), height());
  }
  void mousePressEvent(QMouseEvent* e) override { mouse(msg_mouse_down, e); }
  void mouseReleaseEvent(QMouseEvent* e) override { mouse(msg_mouse_up, e); }
  void mouseMoveEvent(QMouseEvent* e) override { mouse(msg_mouse_move, e); }

 private:
  void mouse(int type, QMouseEvent* e) {
    // A mouse-down goes to the queue even when its message is not enabled; up and move are dropped
    // unless they are enabled.
    if (!message_enabled(type) && type != msg_mouse_down) return;
    message_record r;
    r.window = window_;
    const Qt::MouseButton b = e->button() != Qt::NoButton ? e->button() : Qt::NoButton;
    // Left, right and middle become 1, 2 and 3. Qt gives a move event no causing button, so a move
    // reports 0 even while a button is held down.
    r.value1 = b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 3 : 0;
    pixel_units(window_, static_cast<int>(e->position().x()), static_cast<int>(e->position().y()), r.x, r.y);
    queue_message(type, r);
  }
  int window_;
};

// A colour swatch of a dialog: a press on it comes as a mouse-down message of the dialog
// naming the swatch.
class swatch_label : public QLabel {
 public:
  swatch_label(int dialog, int field) : dialog_(dialog), field_(field) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    const Qt::MouseButton b = e->button();
    const int button = b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 3 : 0;
    // The dialog takes the place of the window number, followed by the button number and the
    // swatch's field id. Unlike the canvas, the swatch reports no position.
    queue_message(msg_mouse_down, message_record{dialog_, button, field_, 0, 0});
  }

 private:
  int dialog_, field_;
};

// A top-level window whose close box becomes a close request.
template <class Base>
class closing : public Base {
 public:
  explicit closing(int window) : window_(window) {}
  // Set by the backend just before it takes the window down itself; while it is false, a close by
  // the user is refused and only reported.
  bool allow_close = false;

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (allow_close) return e->accept();
    // Refusing the event keeps the widget alive, so the window stays usable until the program
    // answers the close request.
    e->ignore();
    queue_message(msg_close_request, message_record{window_, 0, 0, 0, 0});
  }

 private:
  int window_;
};

// A dialog whose close box is its Cancel button.
class kit_dialog : public QDialog {
 public:
  // What a button press does: dialog_modal ends its loop with it, the other ways of showing a
  // dialog queue it as a push-button message. It is empty until one of them sets it, so it is
  // tested before each call.
  std::function<void(int)> pressed;

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (pressed) pressed(2);
  }
  // QDialog calls this on Escape; without the override the dialog would hide itself without the
  // program knowing.
  void reject() override {
    if (pressed) pressed(2);
  }
};

struct dialog_widgets {
  // Turns null when Qt deletes the dialog, and build_dialog then takes the entry as not built.
  QPointer<kit_dialog> dialog;
  std::map<int, QWidget*> fields;  // field id -> its widget
  std::map<QWidget*, int> ids;     // focus widgets -> field id
  // True while the program writes to the widgets; the edit handlers return early then, so such a
  // change is not sent back to the core as the user's.
  bool updating = false;
  // The button that ended a modal showing, 1 or 2; 0 before that.
  int result = 0;
};

class qt_backend final : public backend {
 public:
  qt_backend() {
    // Widgets, screens and qApp need the application object, so it has to exist before the
    // connection below is made.
    ensure_application();
    if (const char* s = std::getenv("WINTERACTER_SCREENSHOT"); s && *s) screenshot_ = s;
    QObject::connect(qApp, &QApplication::focusChanged, [this](QWidget* old, QWidget* now) {
      focus_moved(old, now);
    });
  }

  backend_kind kind() const override { return backend_kind::qt; }

  void desktop_size(int& width, int& height) override {
    const QScreen* s = QGuiApplication::primaryScreen();
    const QRect r = s ? s->availableGeometry() : QRect(0, 0, 1280, 1024);
    width = r.width();
    height = r.height();
  }

  // ------------------------------------------------------------------ main window --
  void main_opened(menu_state& m) override {
    auto* mw = new closing<QMainWindow>(0);
    main_ = mw;
    auto* c = new canvas(0);
    c->resized = [](int w, int h) {
      auto& ms = main_state();
      // A layout pass can report a size that the core already has; it must not queue another
      // resize message.
      if (ms.width == w && ms.height == h) return;
      ms.width = w;
      ms.height = h;
      queue_message(msg_resize, message_record{});
    };
    c->setMinimumSize(m.width, m.height);  // the client area of the size asked for
    mw->setCentralWidget(c);
    canvas_ = c;
    build_menu(m);
    for (const auto& t : m.toolbars) add_bar(mw, t);
    mw->setWindowTitle(qs(m.title));
    apply(m);
    mw->adjustSize();
    mw->show();
    // The size asked for was needed only while adjustSize worked out the window; back at 50 by 50
    // the user can shrink it again.
    c->setMinimumSize(50, 50);
    queue_message(msg_expose, message_record{});
    if (!screenshot_.empty()) schedule_screenshot();
  }

  void add_bar(QMainWindow* mw, const toolbar_resource& t) {
    auto* bar = mw->addToolBar(QString::number(t.id));
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(false);
    for (const auto& b : t.buttons) {
      if (b.id == 0) {
        bar->addSeparator();
        continue;
      }
      QAction* a = bar->addAction(picture_icon(b.picture), qs(b.tooltip));
      a->setToolTip(qs(b.tooltip));
      if (!b.status.empty()) a->setStatusTip(qs(b.status));
      const int id = b.id;
      QObject::connect(a, &QAction::triggered, [id] { queue_message(msg_command, message_record{0, id, 0, 0, 0}); });
      // A menu entry and a toolbar button may share a command id; the multimap keeps both, so that
      // apply enables or disables them together.
      actions_.emplace(b.id, a);
    }
    toolbars_[t.id] = bar;
  }

  void main_changed(menu_state& m) override {
    if (!main_) return;
    for (const auto& t : m.toolbars)  // toolbars added since the window opened
      if (!toolbars_.count(t.id)) add_bar(main_.data(), t);
    apply(m);
    // client_ remembers which dialog already fills the window, so further calls with the same one
    // do not install it again.
    if (m.client_dialog && client_ != m.client_dialog) {
      if (dialog_state* d = find_dialog(m.client_dialog)) {
        dialog_widgets& dw = build_dialog(*d);
        const int id = d->id;
        dw.dialog->pressed = [id](int button) {
          queue_message(msg_push_button, message_record{id, button, 0, 0, 0});
        };
        // A QDialog is a top-level window by default; the plain widget flag lets it sit inside the
        // main window.
        dw.dialog->setWindowFlags(Qt::Widget);
        main_->setCentralWidget(dw.dialog);  // the drawing canvas goes
        // setCentralWidget disposes of the former central widget, so the pointer must be cleared
        // before repaint or apply uses it again.
        canvas_ = nullptr;
        client_ = id;
      }
    }
  }

  void main_closed() override {
    if (!main_) return;
    // Without this the close event would be refused and would queue one more close request.
    static_cast<closing<QMainWindow>*>(main_.data())->allow_close = true;
    main_->close();
    delete main_.data();
    // The actions and toolbars belonged to the window and went with it, so the stored pointers to
    // them are dropped too.
    actions_.clear();
    toolbars_.clear();
  }

  void child_opened(window_state& w) override {
    auto* top = new closing<QWidget>(w.id);
    top->setWindowTitle(qs(w.title));
    auto* lay = new QVBoxLayout(top);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* c = new canvas(w.id);
    lay->addWidget(c);
    top->move(w.x, w.y);
    top->resize(std::max(w.width, 50), std::max(w.height, 50));
    top->show();
    children_[w.id] = {top, c, nullptr};
  }
  void child_changed(window_state& w) override {
    auto it = children_.find(w.id);
    if (it == children_.end()) return;
    auto& cw = it->second;
    // The editor is made once, on the first change that asks for it. The canvas is hidden rather
    // than deleted, since the entry still points to it and repaint may call it.
    if (w.editor && !cw.editor) {
      cw.editor = new QPlainTextEdit;
      cw.editor->setFont(QFont("Liberation Mono", 10));
      cw.top->layout()->addWidget(cw.editor);
      cw.area->hide();
      QObject::connect(cw.editor, &QPlainTextEdit::textChanged, [id = w.id, ed = cw.editor] {
        if (window_state* ws = find_child(id)) {
          std::string t = to_latin1(ed->toPlainText());
          std::string crlf;
          // The core's text has CR LF line ends where Qt uses a bare LF, so two lines "a" and "b"
          // are stored as a, CR, LF, b. The CRs are taken out again below before the text is
          // shown.
          for (char ch : t) ch == '\n' ? crlf += "\r\n" : crlf += ch;
          ws->text = crlf;
        }
      });
    }
    if (cw.editor) {
      std::string shown;
      for (char ch : w.text)
        if (ch != '\r') shown += ch;
      // setPlainText raises textChanged, and the handler above would then write the text back into
      // the core; the blocker keeps this direction one-way.
      QSignalBlocker block(cw.editor);
      cw.editor->setPlainText(qs(shown));
      cw.editor->setReadOnly(w.read_only);
      cw.editor->moveCursor(QTextCursor::End);
    }
    cw.top->setWindowTitle(qs(w.title));
  }
  void child_closed(int id) override {
    auto it = children_.find(id);
    if (it == children_.end()) return;
    if (it->second.top) {
      static_cast<closing<QWidget>*>(it->second.top.data())->allow_close = true;
      delete it->second.top.data();
    }
    children_.erase(it);
  }
  // update only schedules a paint, and Qt merges several requests into one, so repeated calls cost
  // little. Window 0 is the main window; a number without a child window is ignored.
  void repaint(int window) override {
    if (window == 0) {
      if (canvas_) canvas_->update();
    } else if (auto it = children_.find(window); it != children_.end() && it->second.area) {
      it->second.area->update();
    }
  }

  // --------------------------------------------------------------------- boxes --
  int box(const std::string& text, const std::string& title, box_buttons buttons, box_icon icon) override {
    QMessageBox b(main_);
    b.setWindowTitle(qs(title));
    b.setText(qs(text));
    switch (icon) {
      case box_icon::information: b.setIcon(QMessageBox::Information); break;
      case box_icon::exclamation: b.setIcon(QMessageBox::Warning); break;
      case box_icon::question: b.setIcon(QMessageBox::Question); break;
      case box_icon::stop: b.setIcon(QMessageBox::Critical); break;
      default: break;
    }
    std::vector<std::pair<QAbstractButton*, int>> codes;
    auto add = [&](QMessageBox::StandardButton s, int code) { codes.emplace_back(b.addButton(s), code); };
    switch (buttons) {
      case box_buttons::ok: add(QMessageBox::Ok, 1); break;
      case box_buttons::ok_cancel: add(QMessageBox::Ok, 1), add(QMessageBox::Cancel, 2); break;
      case box_buttons::yes_no: add(QMessageBox::Yes, 1), add(QMessageBox::No, 2); break;
      case box_buttons::yes_no_cancel:
        add(QMessageBox::Yes, 1), add(QMessageBox::No, 2), add(QMessageBox::Cancel, 3);
        break;
    }
    b.setDefaultButton(static_cast<QPushButton*>(codes.front().first));
    // The last button answers Escape and the close box: 3 in a yes-no-cancel box, 2 in a yes-no
    // box and 1 where OK stands alone.
    b.setEscapeButton(codes.back().first);
    b.exec();
    for (const auto& [button, code] : codes)
      if (b.clickedButton() == button) return code;
    return codes.back().second;
  }

  // -------------------------------------------------------------------- dialogs --
  int dialog_modal(dialog_state& d) override {
    dialog_widgets& dw = build_dialog(d);
    dw.result = 0;
    QEventLoop loop;
    dw.dialog->pressed = [&dw, &loop](int button) {
      // Only ids 1 and 2 end the showing; other buttons leave the dialog open and the nested loop
      // running.
      if (button == 1 || button == 2) {
        dw.result = button;
        loop.quit();
      }
    };
    dw.dialog->setModal(true);
    dw.dialog->show();
    loop.exec();
    return dw.result;
  }
  void dialog_shown(dialog_state& d) override {
    dialog_widgets& dw = build_dialog(d);
    const int id = d.id;
    // Here a press ends nothing: each button, 1 and 2 included, only queues a message, and the
    // dialog stays up until dialog_hidden is called.
    dw.dialog->pressed = [id](int button) {
      queue_message(msg_push_button, message_record{id, button, 0, 0, 0});
    };
    // Modality blocks input to the program's other windows, but show still returns at once, unlike
    // the nested loop of dialog_modal.
    dw.dialog->setModal(d.mode == show_mode::semi_modeless);
    dw.dialog->show();
  }
  void dialog_hidden(dialog_state& d) override {
    auto it = dialogs_.find(d.id);
    if (it == dialogs_.end()) return;
    if (it->second.dialog) {
      // Cleared first, so that events raised while the dialog goes away find no handler to call.
      it->second.dialog->pressed = nullptr;
      it->second.dialog->hide();
      // Deleting the dialog deletes its child widgets too, so the whole entry with its pointers is
      // erased afterwards; a later showing builds the dialog anew from the field state.
      delete it->second.dialog.data();
    }
    dialogs_.erase(it);
  }
  void dialog_changed(dialog_state& d, field_state& f) override {
    auto it = dialogs_.find(d.id);
    if (it == dialogs_.end()) return;
    show_field(it->second, d, f);
  }

  bool select_file(bool save, const std::string& filter, const std::string& title, std::string& file) override {
    QString filters;
    const auto parts = split_bar(filter);
    // The filter alternates names and patterns between bars: "Text|*.txt;*.dat|" becomes "Text
    // (*.txt *.dat)", and several pairs are joined by ";;" as Qt expects. A last name without a
    // pattern is left out.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
      QString pats = qs(parts[i + 1]);
      pats.replace(';', ' ');
      if (!filters.isEmpty()) filters += ";;";
      filters += qs(parts[i]) + " (" + pats + ")";
    }
    const QString chosen = save ? QFileDialog::getSaveFileName(main_, qs(title), qs(file), filters)
                                : QFileDialog::getOpenFileName(main_, qs(title), qs(file), filters);
    if (chosen.isEmpty()) return false;
    file = chosen.toLocal8Bit().toStdString();
    return true;
  }
  bool select_folder(const std::string& title, std::string& folder) override {
    const QString chosen = QFileDialog::getExistingDirectory(main_, qs(title), qs(folder));
    if (chosen.isEmpty()) return false;
    folder = chosen.toLocal8Bit().toStdString();
    return true;
  }
  bool choose_colour(int& rgb_value) override {
    const QColor c = QColorDialog::getColor(to_qcolor(rgb_value), main_);
    if (!c.isValid()) return false;
    rgb_value = rgb(c.red(), c.green(), c.blue());
    return true;
  }
  bool printer_options() override {
#ifdef WINTERACTER_HAVE_PRINT
    QPrintDialog dlg(&printer(), main_);
    return dlg.exec() == QDialog::Accepted;
#else
    return false;
#endif
  }
  bool print_text(const std::string& file) override {
#ifdef WINTERACTER_HAVE_PRINT
    // The settings dialog comes up here only while no printer object has been made; later prints
    // reuse the existing one.
    if (!printer_ && !printer_options()) return false;
    QFile f(QString::fromLocal8Bit(file.c_str()));
    if (!f.open(QIODevice::ReadOnly)) return false;
    QPlainTextEdit doc;
    doc.setPlainText(QString::fromLatin1(f.readAll()));
    doc.print(printer_.get());
    return true;
#else
    (void)file;
    return false;
#endif
  }
  void printer_page(int& width, int& height) override {
#ifdef WINTERACTER_HAVE_PRINT
    QPrinter& p = printer();
    const QRect r = p.pageLayout().paintRectPixels(p.resolution());
    width = r.width();
    height = r.height();
#else
    backend::printer_page(width, height);
#endif
  }
  bool print_picture(const hardcopy::picture& picture, std::string& why) override {
#ifdef WINTERACTER_HAVE_PRINT
    QPrinter& p = printer();
    // Only native output needs an installed printer; PDF output goes to a file, so it passes this
    // test on a machine without one.
    if (p.outputFormat() == QPrinter::NativeFormat && QPrinterInfo::availablePrinters().isEmpty()) {
      why = "No printer is available";
      return false;
    }
    display_list shown;  // the paper stays white where the background is not painted
    for (const auto& op : picture.list->ops) {
      if (op.kind == op_kind::clear && !picture.background) continue;
      shown.ops.push_back(op);
      auto& w = shown.ops.back().line_width;
      // shown holds copies, so the caller's list keeps its widths. They are scaled by
      // picture.pixel and kept at 1 or more: width 2 with a factor of 4.2 gives 8, and width 1
      // with 0.3 gives 1 instead of 0.
      w = std::max(1, static_cast<int>(std::lround(w * picture.pixel)));
    }
    QPainter painter;
    if (!painter.begin(&p)) {
      why = "The printer did not take the page";
      return false;
    }
    qt_detail::render(painter, shown, QSizeF(picture.width, picture.height));
    painter.end();
    return true;
#else
    (void)picture;
    why = "This program was built without printing";
    return false;
#endif
  }

  // ----------------------------------------------------------------------- loop --
  bool next_message(pending_message& m) override {
    while (!ready_message(m)) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The wait above sleeps inside Qt until an event arrives, and the handlers that run there
    // queue the messages it waits for. It ends only when a message is ready, so the result is
    // true.
    return true;
  }
  void pump_while_busy() override {
    // repaint, but take no input while a child program runs
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  bool save_png(const display_list& list, int width, int height, const std::string& file) override {
    return kits_common::qt::write_image(render_image(list, width, height), file);
  }
  bool open_page(const std::string& page) override {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(page.c_str())));
  }

 private:
  struct child_widgets {
    QPointer<QWidget> top;
    canvas* area = nullptr;
    QPlainTextEdit* editor = nullptr;
  };

  static std::vector<std::string> split_bar(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
      // Each bar ends a part, even an empty one, but an empty remainder is dropped: "a||b" gives
      // three parts, the middle one empty, and "a|" gives just "a".
      if (c == '|') out.push_back(cur), cur.clear();
      else cur += c;
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
  }

  void build_menu(const menu_state& m) {
    auto* bar = main_->menuBar();
    // Held in a std::function so that it can call itself for nested submenus.
    std::function<void(QMenu*, const std::vector<menu_entry>&)> fill = [&](QMenu* menu, const auto& items) {
      for (const auto& e : items) {
        if (e.text == "-") {
          menu->addSeparator();
        } else if (!e.items.empty()) {
          QMenu* sub = menu->addMenu(qs(e.text));
          // The submenu's own action is registered as well, so apply can disable it by id like a
          // command.
          actions_.emplace(e.id, sub->menuAction());
          fill(sub, e.items);
        } else {
          add_command(menu, e);
        }
      }
    };
    for (const auto& e : m.menu.bar) {
      if (e.items.empty()) {
        QAction* a = bar->addAction(qs(e.text));
        if (!e.status.empty()) a->setStatusTip(qs(e.status));
        hook(a, e.id);
      } else {
        QMenu* sub = bar->addMenu(qs(e.text));
        actions_.emplace(e.id, sub->menuAction());
        fill(sub, e.items);
      }
    }
  }
  void add_command(QMenu* menu, const menu_entry& e) {
    QAction* a = menu->addAction(qs(e.text));
    if (!e.status.empty()) a->setStatusTip(qs(e.status));
    hook(a, e.id);
  }
  void hook(QAction* a, int id) {
    // triggered comes from the user's activation and not from setChecked, so apply can change
    // check marks without queueing commands.
    QObject::connect(a, &QAction::triggered, [id] { queue_message(msg_command, message_record{0, id, 0, 0, 0}); });
    actions_.emplace(id, a);
  }

  void apply(const menu_state& m) {
    main_->setWindowTitle(qs(m.title));
    main_->menuBar()->setVisible(!m.menu_removed);
    for (auto& [id, a] : actions_) {
      a->setEnabled(!m.disabled.count(id));
      if (m.checked.count(id)) a->setCheckable(true);
      a->setChecked(m.checked.count(id) > 0);
    }
    for (auto& [id, bar] : toolbars_) bar->setVisible(!m.hidden_toolbars.count(id));
    // status bar parts
    QStatusBar* sb = main_->statusBar();
    if (status_.size() != m.status_widths.size()) {
      for (auto* l : status_) delete l;
      status_.clear();
      int used = 0;
      for (int wdt : m.status_widths) {
        auto* l = new QLabel;
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // A negative width takes what is left of a total of 10000: widths 2000, 3000 and -1 give
        // stretch factors 2000, 3000 and 5000. As these are proportions and not pixels, the parts
        // share the bar anew when the window is resized.
        const int stretch = wdt < 0 ? std::max(1, 10000 - used) : wdt;
        used += std::max(wdt, 0);
        sb->addWidget(l, stretch);
        status_.push_back(l);
      }
    }
    for (size_t i = 0; i < status_.size() && i < m.status_texts.size(); ++i) status_[i]->setText(qs(m.status_texts[i]));
    const Qt::CursorShape shape = m.cursor == cursor_wait ? Qt::WaitCursor
                                  : m.cursor == cursor_cross ? Qt::CrossCursor : Qt::ArrowCursor;
    main_->setCursor(shape);
    if (canvas_) canvas_->setCursor(shape);
  }

  dialog_widgets& build_dialog(dialog_state& d) {
    // Makes an empty entry on first use; a live dialog pointer means that the widgets exist, and
    // they are returned as they are. std::map keeps its elements in place, so this reference
    // survives the building of other dialogs, which the handler in dialog_modal relies on.
    auto& dw = dialogs_[d.id];
    if (dw.dialog) return dw;
    dw.dialog = new kit_dialog;
    dw.updating = true;  // what the widgets say while they are made is not the user's
    dw.dialog->setWindowTitle(qs(d.caption));
    auto* outer = new QVBoxLayout(dw.dialog);
    auto* main_form = new QFormLayout;
    outer->addLayout(main_form);
    std::map<int, QFormLayout*> pages;
    QTabWidget* tabs = nullptr;
    QDialogButtonBox* buttons = nullptr;
    QButtonGroup* group = nullptr;
    QHBoxLayout* strip = nullptr;  // consecutive swatches: rows of ten
    int strip_count = 0;
    const int id = d.id;
    for (size_t i = 0; i < d.fields.size(); ++i) {
      field_state& f = d.fields[i];
      QFormLayout* form = main_form;
      if (f.page) {
        if (!pages.count(f.page)) {
          // a page of the tab control: the tab shows the page's caption
          auto* page = new QWidget;
          pages[f.page] = new QFormLayout(page);
          // A tab's index need not equal its page number, so the widget carries the number for the
          // tab handler and show_field to read.
          page->setProperty("page", f.page);
          // The tab control has to come before the fields of its pages in the list, since a page
          // joins it only at this moment.
          if (tabs) tabs->addTab(page, qs(page_caption(f.page)));
        }
        form = pages[f.page];
      }
      // Radio buttons form one exclusive group as long as they follow each other; a field of
      // another kind ends the group, and the next radio button starts a new one.
      if (f.res.kind != field_kind::radio) group = nullptr;
      if (f.res.kind != field_kind::swatch) strip = nullptr;
      QWidget* w = nullptr;
      const int fid = f.res.id;
      switch (f.res.kind) {
        case field_kind::label: w = new QLabel(qs(f.text)); break;
        case field_kind::group: {
          // The label reads its text as rich text because of the bold tag, so the caption is
          // escaped; otherwise a "<" in it could be taken for the start of a tag.
          auto* l = new QLabel("<b>" + qs(f.res.text).toHtmlEscaped() + "</b>");
          w = l;
          break;
        }
        case field_kind::button: {
          // Ids 1 and 2 go to a button box under the fields, where Qt orders them by the
          // platform's custom; other buttons keep their place among the fields.
          if (fid == 1 || fid == 2) {
            if (!buttons) buttons = new QDialogButtonBox;
            auto* b = buttons->addButton(qs(f.res.text), fid == 1 ? QDialogButtonBox::AcceptRole
                                                                  : QDialogButtonBox::RejectRole);
            if (fid == 1) b->setDefault(true);
            QObject::connect(b, &QPushButton::clicked, [this, id, fid] { press(id, fid); });
            b->setObjectName(QString("field%1").arg(fid));
            dw.fields[fid] = b;
            // Skips the common row at the end of the loop, as the button box already holds this
            // button. It is not entered in ids, so it plays no part in focus tracking.
            continue;
          }
          auto* b = new QPushButton(qs(f.res.text));
          QObject::connect(b, &QPushButton::clicked, [this, id, fid] { press(id, fid); });
          w = b;
          break;
        }
        case field_kind::text:
        case field_kind::real: {
          auto* e = new QLineEdit;
          if (f.res.max_length > 0) e->setMaxLength(f.res.max_length);
          e->setReadOnly(f.res.read_only);
          // textEdited comes from the user's editing and not from setText, so what show_field
          // writes is not taken for an edit. editingFinished comes on Enter or loss of focus and
          // reports the change once instead of at each character.
          QObject::connect(e, &QLineEdit::textEdited, [this, id, fid](const QString& t) { edited_text(id, fid, t); });
          QObject::connect(e, &QLineEdit::editingFinished, [this, id, fid] { changed_in(id, fid); });
          form->addRow(qs(f.res.text), e);
          e->setObjectName(QString("field%1").arg(fid));
          dw.fields[fid] = e;
          dw.ids[e] = fid;
          continue;
        }
        case field_kind::spin: {
          // a text field with arrows: the core reads and checks its text
          auto* box = new QWidget;
          auto* h = new QHBoxLayout(box);
          h->setContentsMargins(0, 0, 0, 0);
          auto* e = new QLineEdit;
          auto* down = new QToolButton;
          auto* up = new QToolButton;
          down->setArrowType(Qt::DownArrow);
          up->setArrowType(Qt::UpArrow);
          h->addWidget(e);
          h->addWidget(down);
          h->addWidget(up);
          QObject::connect(e, &QLineEdit::textEdited, [this, id, fid](const QString& t) { edited_text(id, fid, t); });
          QObject::connect(e, &QLineEdit::editingFinished, [this, id, fid] { changed_in(id, fid); });
          auto step = [this, id, fid, e](int by) {
            dialog_state* ds = find_dialog(id);
            field_state* fs = ds ? ds->field(fid) : nullptr;
            if (!fs) return;
            // Text that is not an integer counts as 0, so an up press on an empty field gives 1
            // before the limits apply.
            int v = e->text().trimmed().toInt() + by;
            // The limits apply only where lo is below hi; equal bounds mean no limit. With 0 to
            // 10, a step up from 10 stays at 10.
            if (fs->res.lo < fs->res.hi) v = std::clamp(v, static_cast<int>(fs->res.lo), static_cast<int>(fs->res.hi));
            e->setText(QString::number(v));
            // setText does not raise textEdited, so the new text is handed to the core here, and
            // only then is the change reported.
            edited_text(id, fid, e->text());
            changed_in(id, fid);
          };
          QObject::connect(down, &QToolButton::clicked, [step] { step(-1); });
          QObject::connect(up, &QToolButton::clicked, [step] { step(1); });
          form->addRow(qs(f.res.text), box);
          e->setObjectName(QString("field%1").arg(fid));
          // The maps name the line edit and not the box around it, so show_field has to reach the
          // arrows through the parent widget.
          dw.fields[fid] = e;
          dw.ids[e] = fid;
          continue;
        }
        case field_kind::check: {
          auto* c = new QCheckBox(qs(f.res.text));
          QObject::connect(c, &QCheckBox::toggled, [this, id, fid](bool on) { edited_value(id, fid, on ? 1 : 0); });
          w = c;
          break;
        }
        case field_kind::radio: {
          auto* r = new QRadioButton(qs(f.res.text));
          if (!group) {
            group = new QButtonGroup(dw.dialog);
            group->setExclusive(true);
          }
          group->addButton(r);
          QObject::connect(r, &QRadioButton::toggled, [this, id, fid](bool on) {
            // Choosing another button toggles two of them; only the one switched on reports, so
            // one choice gives one change.
            if (on) edited_value(id, fid, 1);
          });
          w = r;
          break;
        }
        case field_kind::combo: {
          auto* c = new QComboBox;
          // Qt counts the entries from 0 and the core from 1; no selection, index -1, becomes 0.
          QObject::connect(c, &QComboBox::currentIndexChanged, [this, id, fid](int index) { edited_value(id, fid, index + 1); });
          form->addRow(qs(f.res.text), c);
          c->setObjectName(QString("field%1").arg(fid));
          dw.fields[fid] = c;
          dw.ids[c] = fid;
          show_field(dw, d, f);
          continue;
        }
        case field_kind::grid: {
          auto* t = new QTableWidget(0, static_cast<int>(f.res.columns.size()));
          QStringList heads;
          for (const auto& c : f.res.columns) heads << qs(c.title);
          t->setHorizontalHeaderLabels(heads);
          t->setMinimumHeight(160);
          // A column is at least as wide as its characters (up to 60 of them).
          for (int c = 0; c < t->columnCount(); ++c) {
            const int chars = std::min(f.res.columns[static_cast<std::size_t>(c)].width, 60);
            const int px = t->fontMetrics().horizontalAdvance(QString(chars, QChar('0'))) + 12;
            // The count of characters stops at 60, so a column of 80 gets the width of 60 zeros
            // plus 12 pixels, unless it is wider already.
            t->setColumnWidth(c, std::max(t->columnWidth(c), px));
          }
          QObject::connect(t, &QTableWidget::cellChanged, [this, id, fid, t](int row, int col) {
            auto& dws = dialogs_[id];
            if (dws.updating) return;
            dialog_state* ds = find_dialog(id);
            if (!ds) return;
            // The core takes the column first and counts both from 1: the table's row 0, column 2
            // is passed as 3, 1.
            user_cell(*ds, fid, col + 1, row + 1, to_latin1(t->item(row, col)->text()));
            field_changed(*ds, fid, fid);
          });
          w = t;
          break;
        }
        case field_kind::progress: {
          auto* p = new QProgressBar;
          p->setRange(0, 100);
          form->addRow(qs(f.res.text), p);
          dw.fields[fid] = p;
          show_field(dw, d, f);
          continue;
        }
        case field_kind::tabs: {
          tabs = new QTabWidget;
          QObject::connect(tabs, &QTabWidget::currentChanged, [this, id, fid, tabs](int index) {
            // An index of -1 means that there is no current tab, and then there is no page widget
            // to ask for its number.
            if (index < 0) return;
            edited_value(id, fid, tabs->widget(index)->property("page").toInt());
          });
          w = tabs;
          break;
        }
        case field_kind::swatch: {
          // A row starts with the first swatch of a run and again after ten: 23 swatches fill rows
          // of 10, 10 and 3.
          if (!strip || strip_count == 10) {
            auto* row = new QWidget;
            strip = new QHBoxLayout(row);
            strip->setContentsMargins(0, 0, 0, 0);
            form->addRow(row);
            strip_count = 0;
          }
          auto* l = new swatch_label(id, fid);
          l->setMinimumSize(24, 16);
          // Makes the label paint the palette's window colour, which is where show_field puts the
          // colour of the swatch.
          l->setAutoFillBackground(true);
          strip->addWidget(l);
          ++strip_count;
          l->setObjectName(QString("field%1").arg(fid));
          dw.fields[fid] = l;
          dw.ids[l] = fid;
          continue;
        }
        case field_kind::picture: {
          auto* l = new QLabel;
          l->setPixmap(picture_icon(f.res.text).pixmap(32, 32));
          w = l;
          break;
        }
      }
      // Kinds that placed and registered themselves have left by continue; the rest get a row
      // without a separate caption, because they carry their own text or need none.
      form->addRow(w);
      w->setObjectName(QString("field%1").arg(fid));
      dw.fields[fid] = w;
      dw.ids[w] = fid;
    }
    // Added after the loop, so the tabs stand under the main form and the buttons under both,
    // whatever their order in the list.
    if (tabs) outer->addWidget(tabs);
    if (buttons) outer->addWidget(buttons);
    // Runs after all pages have been made, so that the tab of the stored page can be found, and
    // while updating is still true.
    for (auto& f : d.fields) show_field(dw, d, f);
    dw.updating = false;
    return dw;
  }

  static std::string page_caption(int page) {
    const dialog_resource* r = registered_dialog(page);
    return r ? r->caption : "Page " + std::to_string(page);
  }

 private:
  void show_field(dialog_widgets& dw, dialog_state& d, field_state& f) {
    auto it = dw.fields.find(f.res.id);
    if (it == dw.fields.end()) return;
    QWidget* w = it->second;
    // The former value is put back at the end rather than false, because build_dialog calls this
    // with the flag already set and needs it to stay set.
    const bool was = dw.updating;
    dw.updating = true;
    QSignalBlocker block(w);
    w->setEnabled(f.enabled);
    switch (f.res.kind) {
      case field_kind::label: static_cast<QLabel*>(w)->setText(qs(f.text)); break;
      case field_kind::text:
      case field_kind::real:
      case field_kind::spin:
        // setText moves the cursor to the end, so the text is written only when it differs; a
        // refresh with the same text leaves the user's cursor alone.
        if (auto* e = qobject_cast<QLineEdit*>(w); e && to_latin1(e->text()) != f.text) e->setText(qs(f.text));
        // The parent of a spin field is its own box with the arrows. For the other kinds it holds
        // further fields, which must not be disabled along with this one.
        if (f.res.kind == field_kind::spin && w->parentWidget()) w->parentWidget()->setEnabled(f.enabled);
        break;
      case field_kind::check: static_cast<QCheckBox*>(w)->setChecked(f.value != 0); break;
      case field_kind::radio: static_cast<QRadioButton*>(w)->setChecked(f.value != 0); break;
      case field_kind::combo: {
        auto* c = static_cast<QComboBox*>(w);
        if (c->count() != static_cast<int>(f.items.size())) {
          c->clear();
          for (const auto& s : f.items) c->addItem(qs(s));
        }
        // A value of 0 becomes -1, which clears the selection.
        c->setCurrentIndex(f.value - 1);
        break;
      }
      case field_kind::grid: {
        auto* t = static_cast<QTableWidget*>(w);
        t->setRowCount(f.rows);
        QStringList labels;
        for (int r = 0; r < f.rows; ++r) labels << qs(f.row_labels[r]);
        t->setVerticalHeaderLabels(labels);
        for (int r = 0; r < f.rows; ++r)
          for (int c = 0; c < static_cast<int>(f.res.columns.size()); ++c) {
            auto* item = new QTableWidgetItem(qs(f.cells[r][c]));
            // read_only_cells holds pairs of column and row counted from 1, so the cell at r 0, c
            // 2 is looked up as 3, 1.
            if (f.res.columns[c].read_only || f.read_only_cells.count({c + 1, r + 1}))
              item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // The table takes ownership of the item and deletes the one it replaces.
            t->setItem(r, c, item);
          }
        break;
      }
      case field_kind::progress: static_cast<QProgressBar*>(w)->setValue(progress_percent(f)); break;
      case field_kind::tabs: {
        auto* t = static_cast<QTabWidget*>(w);
        for (int i = 0; i < t->count(); ++i)
          if (t->widget(i)->property("page").toInt() == f.value) t->setCurrentIndex(i);
        break;
      }
      case field_kind::swatch: {
        QPalette p = w->palette();
        // A negative value means that no colour is set, and the swatch shows white.
        p.setColor(QPalette::Window, f.swatch >= 0 ? to_qcolor(f.swatch) : QColor(Qt::white));
        w->setPalette(p);
        break;
      }
      default: break;
    }
    (void)d;
    dw.updating = was;
  }

  void press(int dialog, int button) {
    auto it = dialogs_.find(dialog);
    // The handler is looked up at each click, because pressed is set after the buttons are
    // connected and differs with the way the dialog is shown.
    if (it != dialogs_.end() && it->second.dialog && it->second.dialog->pressed) it->second.dialog->pressed(button);
  }
  void edited_text(int dialog, int field, const QString& text) {
    if (dialogs_[dialog].updating) return;
    if (dialog_state* d = find_dialog(dialog)) user_text(*d, field, to_latin1(text));
  }
  void edited_value(int dialog, int field, int value) {
    if (dialogs_[dialog].updating) return;
    dialog_state* d = find_dialog(dialog);
    if (!d) return;
    // The value is stored before the change is reported, so that a program reading the field on
    // that message finds the new value.
    user_value(*d, field, value);
    field_changed(*d, field, field);
  }
  void changed_in(int dialog, int field) {
    if (dialogs_[dialog].updating) return;
    if (dialog_state* d = find_dialog(dialog)) field_changed(*d, field, field);
  }
  void focus_moved(QWidget* old, QWidget* now) {
    for (auto& [id, dw] : dialogs_) {
      auto a = dw.ids.find(old), b = dw.ids.find(now);
      // Reports only a move between two different fields of the same dialog. Focus that goes to
      // another window or to a button of the button box has no entry in ids and gives no message;
      // the same holds for a null widget.
      if (a != dw.ids.end() && b != dw.ids.end() && a->second != b->second)
        if (dialog_state* d = find_dialog(id)) field_changed(*d, a->second, b->second);
    }
  }

  void schedule_screenshot() {
    kits_common::qt::screenshot_later(main_, screenshot_, "WINTERACTER_SCREENSHOT_DELAY", 1500, [](bool ok) {
      // _Exit runs no destructors and flushes no streams, so pending output has to be written out
      // first.
      std::fflush(nullptr);
      std::_Exit(ok ? 0 : 1);  // the run ends with the picture
    });
  }

  QPointer<QMainWindow> main_;
  canvas* canvas_ = nullptr;
  int client_ = 0;
  std::multimap<int, QAction*> actions_;
  std::map<int, QToolBar*> toolbars_;
  std::vector<QLabel*> status_;
  std::map<int, child_widgets> children_;
  std::map<int, dialog_widgets> dialogs_;
  std::string screenshot_;
#ifdef WINTERACTER_HAVE_PRINT
  // The printer of the desktop; WINTERACTER_PRINTER_FILE names a PDF file printed into
  // instead.
  QPrinter& printer() {
    // The printer is made on first use, and print_text tests printer_ to see whether that has
    // happened yet.
    if (!printer_) {
      printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
      if (const char* f = std::getenv("WINTERACTER_PRINTER_FILE"); f && *f) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(QString::fromLocal8Bit(f));
      }
    }
    return *printer_;
  }
  std::unique_ptr<QPrinter> printer_;
#endif
};

}  // namespace

std::unique_ptr<backend> make_qt_backend() { return std::make_unique<qt_backend>(); }

}  // namespace winteracter::qt_detail
