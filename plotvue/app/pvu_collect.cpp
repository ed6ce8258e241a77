// Picked points collected into a pattern of their own, after the patterns read from files.
#include <string>

#include "plotvue_params.h"
#include "pvu_tools_cmd.h"
#include "realwin.h"

using plotvue_params::pv;

void create_selected_hkl_file(int point, int& count) {
  const int collect = pv.Npat + 1, source = pv.num_file_on_screen;
  // The collecting pattern holds as many points as any pattern: a pick beyond is refused.
  if (count >= pv.X.extent1()) {
    realwin::message_box("! The collected points fill their pattern: " + std::to_string(pv.X.extent1()) +
                             " points, no more are taken !",
                         "Plotvue", realwin::mb_icon_warning);
    return;
  }
  ++count;
  if (!pv.collecting_mode) return;
  if (collect > pv.X.extent2() || source < 1 || source > pv.X.extent2() || point < 1 || point > pv.X.extent1())
    return;
  pv.sup = 1;
  pv.X(count, collect) = pv.X(point, source);
  pv.Y(count, collect) = pv.Y(point, source);
  auto& style = pv.pattern(collect);
  const auto& from = pv.pattern(source);
  style.color = 255;
  style.type = from.type;
  style.size = from.size;
  style.style = 0;
  pv.set_pattern(collect) = style;
}
