// The Qt backend on the offscreen platform: the field-read table typed into the real
// widgets gives what the headless backend gives, and the Qt render of a table of
// primitives puts them where the headless dump says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>

#include "field_read_cases.h"
#include "qt/winteracter_qt_render.h"
#include "winteracter.h"
#include "winteracter_headless.h"
#include "winteracter_internal.h"

namespace {

namespace w = winteracter;

class QtBackend : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("WINTERACTER_BACKEND");
    w::request_backend(w::backend_kind::qt);
    w::start_kit();
  }
};

QLineEdit* line_edit(int field) {
  for (QWidget* wd : QApplication::allWidgets())
    if (wd->objectName() == QString("field%1").arg(field))
      if (auto* e = qobject_cast<QLineEdit*>(wd)) return e;
  return nullptr;
}

TEST_F(QtBackend, TypedFieldsAreReadAsOnTheHeadlessBackend) {
  ASSERT_EQ(w::current_backend(), w::backend_kind::qt);
  w::load_dialog(field_cases::dialog());
  w::show_dialog(w::show_mode::semi_modeless);
  for (const auto& c : field_cases::read_cases()) {
    SCOPED_TRACE(c.name);
    QLineEdit* e = line_edit(c.field);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, QString::fromLatin1(c.text.c_str()));  // as a user types
    EXPECT_EQ(w::get_string(c.field), c.text);
    w::clear_error();
    if (c.integer) {
      int v = -777;
      w::get_integer(c.field, v);
      EXPECT_EQ(w::error_code(), c.error);
      if (c.error == w::err_none) {
        EXPECT_EQ(v, static_cast<int>(c.value));
      }
    } else {
      double v = -777;
      w::get_real(c.field, v);
      EXPECT_EQ(w::error_code(), c.error);
      if (c.error == w::err_none) {
        EXPECT_DOUBLE_EQ(v, c.value);
      }
    }
  }
  // what the program puts shows in the widget, through the field's format
  w::put_real(field_cases::real_cell, 5.43071);
  EXPECT_EQ(line_edit(field_cases::real_cell)->text().toStdString(), "5.4307");
  w::unload_dialog(field_cases::dlg);
}

TEST_F(QtBackend, RenderedPrimitivesLieWhereTheDumpSays) {
  namespace d = winteracter::detail;
  const int bmp = w::create_bitmap(200, 100);
  w::select_bitmap(bmp);
  w::set_area(0, 0, 1, 1);
  w::set_units(0, 0, 200, 100);  // one unit a pixel, y up
  w::clear_area(0);
  w::set_palette(200, 10, 20, 30);
  struct row {
    const char* name;
    void (*draw)();
    const char* dump;  // the dump line's start
    int px, py;        // a pixel it covers
    int rgb;
  };
  const row rows[] = {
      {"solid polygon", [] { w::set_colour(200); w::set_fill(w::fill_solid);
                             w::draw_polygon({10, 50, 50, 10}, {10, 10, 40, 40}); },
       "polygon 0.0500 0.1000 0.2500 0.1000 0.2500 0.4000", 30, 75, w::rgb(10, 20, 30)},
      {"filled triangle", [] { w::set_colour(w::colour_green); w::set_fill(w::fill_solid);
                               w::draw_triangle(60, 10, 100, 10, 80, 50); },
       "polygon 0.3000 0.1000 0.5000 0.1000 0.4000 0.5000", 80, 80, w::rgb(0, 255, 0)},
      {"line", [] { w::set_colour(w::colour_red); w::set_line_style(0, 3);
                    w::draw_line(110, 80, 190, 80); },
       "line 0.5500 0.8000 0.9500 0.8000", 150, 20, w::rgb(255, 0, 0)},
      {"hollow circle", [] { w::set_colour(w::colour_blue); w::set_fill(w::fill_hollow);
                             w::set_line_style(0, 3); w::draw_circle(150, 40, 20); },
       "circle 0.7500 0.4000 r 0.1000 0.2000", 170, 60, w::rgb(0, 0, 255)},
  };
  for (const auto& r : rows) r.draw();
  const std::string dump = w::headless::dump_bitmap(bmp);
  const QImage img = winteracter::qt_detail::render_image(d::find_bitmap(bmp)->list, 200, 100);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_THAT(dump, ::testing::HasSubstr(r.dump));
    EXPECT_EQ(static_cast<int>(img.pixel(r.px, r.py) & 0xFFFFFF),
              ((r.rgb & 255) << 16) | (r.rgb & 0xFF00) | ((r.rgb >> 16) & 255));
  }
  // the circle's centre stays the background, the corner too
  EXPECT_EQ(img.pixel(150, 60) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(img.pixel(199, 99) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_TRUE(w::save_png(bmp, true, "primitives.png"));
  EXPECT_FALSE(QImage("primitives.png").isNull());
}

}  // namespace
