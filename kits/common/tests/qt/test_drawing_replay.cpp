// The kits' drawing form replayed by QPainter: a list means the same picture in either
// frame, and the two kits' lists of one picture, each mapped from its own frame, give the
// same pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>

#include "kit_drawing.h"
#include "qt/kit_common_qt.h"
#include "qt/kit_drawing_qt.h"
#include "realwin_internal.h"
#include "winteracter_internal.h"

namespace dr = kits_common::drawing;

namespace {

const bool offscreen = [] {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return true;
}();

constexpr int red = 255, blue = 255 << 16, green = 200 << 8;

// Every kind of operation, in the y-down frame.
dr::list scene(bool smooth) {
  dr::list l;
  l.smooth = smooth;
  auto add = [&](dr::op o) { l.ops.push_back(std::move(o)); };
  dr::op fill = dr::shape(dr::kind::fill, {{0.05, 0.05}, {0.45, 0.30}});
  fill.colour = green;
  add(fill);
  add(dr::pen(red, dr::line_style::solid, 3));
  add(dr::shape(dr::kind::line, {{0.1, 0.9}, {0.9, 0.2}}));
  add(dr::pen(blue, dr::line_style::dash, 1, 0.01));
  add(dr::brush(dr::no_colour));
  add(dr::shape(dr::kind::rect, {{0.6, 0.1}, {0.95, 0.35}}));
  add(dr::shape(dr::kind::polyline, {{0.1, 0.5}, {0.2, 0.6}, {0.3, 0.5}, {0.4, 0.6}}));
  add(dr::brush(blue));
  add(dr::shape(dr::kind::polygon, {{0.5, 0.5}, {0.7, 0.45}, {0.6, 0.7}}));
  dr::op circle = dr::shape(dr::kind::circle, {{0.8, 0.8}});
  circle.rx = 0.08;
  add(circle);
  dr::op ellipse = dr::shape(dr::kind::ellipse, {{0.25, 0.8}});
  ellipse.rx = 0.1, ellipse.ry = 0.05;
  add(ellipse);
  dr::op font;
  font.what = dr::kind::font;
  font.font.face = "Arial";
  font.font.points = 12;
  font.font.angle = 30;
  add(font);
  dr::op text = dr::shape(dr::kind::text, {{0.1, 0.4}});
  text.text = "Cu K\xe1 1";
  text.background = 0xFFFF00;
  add(text);
  dr::op more = dr::shape(dr::kind::text, {});
  more.how = dr::flow::after_previous;
  more.text = " and more";
  add(more);
  font.font = {};
  font.font.by_family = true;
  font.font.family = 104;
  font.font.height = 0.05;
  add(font);
  dr::op right = dr::shape(dr::kind::text, {{0.95, 0.95}});
  right.at = dr::anchor::baseline;
  right.align = dr::justify::right;
  right.text = "right";
  add(right);
  dr::op centred = dr::shape(dr::kind::text, {{0, 0.6}});
  centred.how = dr::flow::centred_across;
  centred.text = "a text too wide for the surface is wrapped at its blanks";
  add(centred);
  return l;
}

// The same list in the y-up frame.
dr::list mirrored(dr::list l) {
  l.where = dr::frame::y_up;
  for (dr::op& o : l.ops)
    for (dr::point& p : o.points) p.y = 1 - p.y;
  return l;
}

QImage picture(const dr::list& l, int width = 240, int height = 180) {
  kits_common::qt::ensure_application("test");
  return kits_common::qt::render_image({&l}, width, height);
}

}  // namespace

TEST(DrawingReplay, AListMeansTheSamePictureInEitherFrame) {
  for (bool smooth : {true, false}) {
    const QImage down = picture(scene(smooth)), up = picture(mirrored(scene(smooth)));
    ASSERT_FALSE(down.isNull());
    EXPECT_TRUE(down == up) << "smooth " << smooth;
    // and the frame is honoured: the fill stands at the top left
    EXPECT_EQ(down.pixel(50, 20), QColor(0, 200, 0).rgb());
    EXPECT_EQ(down.pixel(50, 160), QColor(Qt::white).rgb());
  }
}

TEST(DrawingReplay, TheKitsListsOfOnePictureGiveTheSamePixels) {
  // RealWin: window fractions, y down, the pen and brush kept between operations.
  namespace rd = realwin::detail;
  rd::display_list rw;
  auto rw_op = [&](rd::op_kind k, std::vector<realwin::point> pts) {
    rd::draw_op o;
    o.kind = k;
    o.points = std::move(pts);
    rw.ops.push_back(o);
    return &rw.ops.back();
  };
  rd::draw_op* pen = rw_op(rd::op_kind::pen, {});
  pen->colour = red, pen->width_pixels = 3;
  rw_op(rd::op_kind::line, {{0.125, 0.75}, {0.875, 0.75}});
  pen = rw_op(rd::op_kind::pen, {});
  pen->colour = blue, pen->width_pixels = 1;
  rw_op(rd::op_kind::brush, {})->colour = blue;
  rw_op(rd::op_kind::polygon, {{0.125, 0.125}, {0.375, 0.125}, {0.25, 0.375}});
  rw_op(rd::op_kind::circle, {{0.75, 0.25}})->radius = 0.125;

  // Winteracter: target fractions, y up, every operation with its own pen and fill.
  namespace wd = winteracter::detail;
  wd::display_list wi;
  auto wi_op = [&](wd::op_kind k, std::vector<double> xy, int rgb, int width, int fill) {
    wd::draw_op o;
    o.kind = k;
    o.xy = std::move(xy);
    o.rgb = rgb, o.line_width = width, o.fill = fill;
    wi.ops.push_back(o);
    return &wi.ops.back();
  };
  wi_op(wd::op_kind::line, {0.125, 0.25, 0.875, 0.25}, red, 3, winteracter::fill_hollow);
  wi_op(wd::op_kind::polygon, {0.125, 0.875, 0.375, 0.875, 0.25, 0.625}, blue, 1, winteracter::fill_solid);
  wd::draw_op* c = wi_op(wd::op_kind::circle, {0.75, 0.75}, blue, 1, winteracter::fill_solid);
  c->rx = c->ry = 0.125;  // of the width and of the height: a circle on a square surface

  // (coordinates exact in binary, so that y and 1 - y land on the same pixel edges)
  dr::list a = rd::to_drawing(rw), b = wd::to_drawing(wi);
  EXPECT_EQ(a.where, dr::frame::y_down);
  EXPECT_EQ(b.where, dr::frame::y_up);
  for (bool smooth : {true, false}) {
    a.smooth = b.smooth = smooth;  // the kits' own choices differ: RealWin smooths, Winteracter not
    const QImage ia = picture(a, 200, 200), ib = picture(b, 200, 200);
    EXPECT_TRUE(ia == ib) << "smooth " << smooth;
    EXPECT_EQ(ia.pixel(100, 150), QColor(Qt::red).rgb());   // the line a quarter up
    EXPECT_EQ(ia.pixel(50, 45), QColor(Qt::blue).rgb());    // the triangle at the top left
    EXPECT_EQ(ia.pixel(150, 50), QColor(Qt::blue).rgb());   // the circle's centre
    EXPECT_EQ(ia.pixel(150, 120), QColor(Qt::white).rgb());
  }
}
