// The rows and columns of a dialog's grid (realwin_qt_layout.h).
#include "realwin_qt_layout.h"

#include <algorithm>
#include <cstdlib>

namespace realwin::qt_detail {

namespace {

// The kinds that may share a row with the label before them when neither has a position.
bool is_field(int kind) {
  return kind == item_edit || kind == item_edit_integer || kind == item_edit_real ||
         kind == item_hscroll || kind == item_list;
}

struct row_items {
  int y = -1;  // -1: a row of an item without position
  bool alone = false;  // a group box: nothing joins it
  std::vector<int> items;
};

}  // namespace

// Each member must be a valid index into items; nothing checks it. Rows are numbered in the order
// members first open them, not sorted by y.
dialog_grid dialog_rows(std::span<const dialog_item> items, const std::vector<int>& members) {
  // Columns: the x positions, close ones merged.
  std::vector<int> xs;
  for (int i : members)
    if (items[i].x >= 0 && items[i].kind != item_group) xs.push_back(items[i].x);
  std::sort(xs.begin(), xs.end());
  std::vector<int> starts;  // the first x of each column
  // The distance is measured from the column's first x, not the previous x: 10, 15, 17 gives
  // columns at 10 and 17, since 17 - 10 exceeds 6.
  for (int x : xs)
    if (starts.empty() || x - starts.back() > 6) starts.push_back(x);
  auto column_of = [&](int x) {
    int c = 0;
    for (size_t k = 0; k < starts.size(); ++k)
      if (x >= starts[k]) c = static_cast<int>(k);
    return c;
  };

  std::vector<row_items> rows;
  int previous_row = -1;
  for (int i : members) {
    const dialog_item& it = items[i];
    int r = -1;
    if (it.kind == item_group) {
      // a row of its own
    } else if (it.y >= 0) {
      // A row keeps the y of its first item, so tolerance does not drift: with a row at 20, an
      // item at 23 joins and one at 24 does not.
      for (size_t k = 0; k < rows.size() && r < 0; ++k)
        if (!rows[k].alone && rows[k].y >= 0 && std::abs(rows[k].y - it.y) <= 3) r = static_cast<int>(k);
    } else if (previous_row >= 0 && is_field(it.kind)) {
      const row_items& p = rows[previous_row];
      const dialog_item& before = items[p.items.back()];
      // Only a lone label takes a field, so label, edit, edit gives two rows, the second edit by
      // itself.
      if (p.y < 0 && !p.alone && p.items.size() == 1 && before.kind == item_text && before.x < 0) r = previous_row;
    }
    if (r < 0) {
      row_items fresh;
      fresh.y = it.kind == item_group ? -1 : it.y;
      fresh.alone = it.kind == item_group;
      rows.push_back(fresh);
      r = static_cast<int>(rows.size()) - 1;
    }
    rows[r].items.push_back(i);
    previous_row = r;
  }

  dialog_grid g;
  g.rows = static_cast<int>(rows.size());
  g.columns = std::max<int>(1, static_cast<int>(starts.size()));
  std::vector<std::vector<dialog_cell>> placed(rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    std::vector<int> order = rows[r].items;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      const int xa = items[a].x, xb = items[b].x;
      if (xa < 0 || xb < 0) return false;  // items without x keep their order
      return xa < xb;
    });
    int column = -1;
    for (int i : order) {
      int c = items[i].x >= 0 && items[i].kind != item_group ? column_of(items[i].x) : column + 1;
      // Two items of one row can map to the same column; the later moves right, perhaps past the
      // last x column, which is why g.columns may grow below.
      if (c <= column) c = column + 1;
      column = c;
      placed[r].push_back({i, static_cast<int>(r), c, 1});
    }
    g.columns = std::max(g.columns, column + 1);
  }
  // Spans wait until g.columns is final, as a row's last cell reaches the right edge: columns 0
  // and 1 of 3 get spans 1 and 2.
  for (auto& row : placed)
    for (size_t k = 0; k < row.size(); ++k)
      row[k].span = (k + 1 < row.size() ? row[k + 1].column : g.columns) - row[k].column;
  for (const auto& row : placed) g.cells.insert(g.cells.end(), row.begin(), row.end());
  std::sort(g.cells.begin(), g.cells.end(),
            [](const dialog_cell& a, const dialog_cell& b) { return a.item < b.item; });
  return g;
}

}  // namespace realwin::qt_detail
