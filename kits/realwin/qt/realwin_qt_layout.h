// Where the Qt backend puts a dialog's items: rows and columns of a grid, worked out from
// the items' kinds and their positions in dialog units.
#pragma once

#include <span>
#include <vector>

#include "realwin.h"

namespace realwin::qt_detail {

struct dialog_cell {
  int item = 0;  // index into the item array (0-based)
  int row = 0, column = 0, span = 1;
};

struct dialog_grid {
  std::vector<dialog_cell> cells;  // in item order
  int rows = 0, columns = 0;
};

// The grid of the members (indices into items, in item order):
//   - items with a y share the row of an earlier item whose y is within 3 units, and
//     stand in it from left to right by x; rows come in the order of their first items;
//   - an item without a position stands on a row of its own below the item before it,
//     except a field (edit, integer, real, scroll bar, list) right after a static text
//     without position that stands alone: the field then stands beside it;
//   - a group box stands alone on its row, across every column;
//   - columns are the x positions of the positioned items, those within 6 units taken
//     as one; an item without x takes the column after the item before it in its row;
//     each item spans the columns up to the next item of its row, the last up to the
//     end.
dialog_grid dialog_rows(std::span<const dialog_item> items, const std::vector<int>& members);

}  // namespace realwin::qt_detail
