// Where the kit puts windows and boxes on the screen, the same for every backend: windows
// inside the part of the screen panels leave free, boxes over the window they belong to,
// titles whole where the screen allows.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "realwin_internal.h"

namespace realwin::detail {

namespace {

int clamp_into(int v, int low, int high) { return std::max(low, std::min(v, high)); }

// The box moved inside the area (its top-left corner kept inside when it is too big).
pixel_rect inside(int x, int y, int width, int height, const pixel_rect& a) {
  x = clamp_into(x, a.x0, std::max(a.x0, a.x1 - width));
  y = clamp_into(y, a.y0, std::max(a.y0, a.y1 - height));
  return {x, y, x + width, y + height};
}

bool within(const pixel_rect& r, const pixel_rect& a) {
  return r.x0 >= a.x0 && r.y0 >= a.y0 && r.x1 <= a.x1 && r.y1 <= a.y1;
}

constexpr int box_gap = 8;  // between a box and the window it stands beside

}  // namespace

screen_geometry backend::screen() {
  screen_geometry s;
  desktop_size(s.width, s.height);
  s.available = {0, 0, s.width, s.height};
  return s;
}

pixel_rect fit_frame(int x, int y, int width, int height, const screen_geometry& s) {
  const pixel_rect& a = s.available;
  const int aw = std::max(1, a.x1 - a.x0), ah = std::max(1, a.y1 - a.y0);
  width = std::max(1, width);
  height = std::max(1, height);
  const double scale =
      std::min({1.0, static_cast<double>(aw) / width, static_cast<double>(ah) / height});
  const int w = std::max(1, static_cast<int>(std::floor(width * scale)));
  const int h = std::max(1, static_cast<int>(std::floor(height * scale)));
  return inside(x, y, w, h, a);
}

namespace {

bool overlaps(const pixel_rect& a, const pixel_rect& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The box moved down past the boxes already open that it would cover.
pixel_rect clear_of(pixel_rect r, std::span<const pixel_rect> taken) {
  for (bool moved = true; moved;) {
    moved = false;
    for (const pixel_rect& t : taken)
      if (overlaps(r, t)) {
        const int dy = t.y1 + box_gap - r.y0;
        r.y0 += dy;
        r.y1 += dy;
        moved = true;
      }
  }
  return r;
}

}  // namespace

pixel_rect place_box(const screen_geometry& s, const pixel_rect* owner, bool owner_has_content,
                     int width, int height, std::span<const pixel_rect> taken) {
  const pixel_rect& a = s.available;
  width = std::min(width, a.x1 - a.x0);
  height = std::min(height, a.y1 - a.y0);
  if (!owner)
    return inside(a.x0 + (a.x1 - a.x0 - width) / 2, a.y0 + (a.y1 - a.y0 - height) / 2, width, height, a);
  const pixel_rect& o = *owner;
  const int cx = (o.x0 + o.x1 - width) / 2, cy = (o.y0 + o.y1 - height) / 2;
  if (owner_has_content) {
    const pixel_rect beside[] = {
        inside(o.x1 + box_gap, o.y0, width, height, {o.x1 + box_gap, a.y0, a.x1 + width, a.y1}),
        inside(o.x0 - box_gap - width, o.y0, width, height, {a.x0 - width, a.y0, o.x0 - box_gap, a.y1}),
        inside(cx, o.y1 + box_gap, width, height, {a.x0, o.y1 + box_gap, a.x1, a.y1 + height}),
        inside(cx, o.y0 - box_gap - height, width, height, {a.x0, a.y0 - height, a.x1, o.y0 - box_gap})};
    for (const pixel_rect& r : beside)
      if (const pixel_rect c = clear_of(r, taken); within(r, a) && within(c, a)) return c;
    for (const pixel_rect& r : beside)
      if (within(r, a)) return r;
  }
  return inside(cx, cy, width, height, a);
}

std::string box_title(const std::string& title, const screen_geometry& s, int& width) {
  // Title bars set their text in a bold face a little larger than the dialogs' own.
  const font_spec bar{"Arial", 10, false, false, false, true};
  auto measure = [&](const std::string& t) {
    return static_cast<int>(std::ceil(current().text_width(bar, t))) + s.title_reserve;
  };
  const int room = s.available.x1 - s.available.x0;
  width = measure(title);
  if (width <= room) return title;
  // Characters leave from the middle, the ends stay: "Begin...end".
  std::string head = title.substr(0, title.size() / 2), tail = title.substr(title.size() / 2);
  std::string shown = head + "..." + tail;
  while (measure(shown) > room && (!head.empty() || !tail.empty())) {
    if (head.size() >= tail.size()) head.pop_back();
    else tail.erase(0, 1);
    shown = head + "..." + tail;
  }
  width = std::min(room, measure(shown));
  return shown;
}

bool shows_content(const window_state& w) {
  if (w.is_text) return !w.lines.empty();
  return !w.recording.ops.empty() || !w.paint_list.ops.empty() || !w.overlay.ops.empty();
}

int box_owner(int requested) {
  if (const window_state* w = find_window(requested); w && w->shown) return requested;
  const int main = main_window();
  if (const window_state* m = find_window(main); m && m->shown) return main;
  return 0;
}

pixel_rect box_frame(int owner, int width, int height, int self) {
  const screen_geometry s = current().screen();
  // The modeless boxes open now (a stop button) stay in sight.
  std::vector<pixel_rect> taken;
  for (const auto& [id, b] : windows())
    if (b->is_dialog && id != owner && id != self) {
      pixel_rect f = b->frame;
      current().window_frame(*b, f);
      if (f.x1 > f.x0) taken.push_back(f);
    }
  const window_state* w = find_window(owner);
  if (!w) return place_box(s, nullptr, false, width, height, taken);
  pixel_rect frame = w->frame;
  current().window_frame(*w, frame);
  return place_box(s, &frame, shows_content(*w), width, height, taken);
}

}  // namespace realwin::detail
