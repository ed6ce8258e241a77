// Y scales: the stored intensities themselves go to and from their square root or their
// natural logarithm, the Y legend names the transform and the plot is redrawn.
#include <cmath>

#include "fortio.h"
#include "host.h"
#include "pvu_plot.h"

namespace pvu_plot {
std::vector<clamped_value> log_clamped;
}  // namespace pvu_plot

using namespace pvu_plot;

namespace {

constexpr float log_floor = 1.0E-5f;

template <class F>
void every_y(F&& f) {
  for (int p = 1; p <= nb_curves() && p <= pv.nombre_de_points.size(); ++p)
    for (int i = 1; i <= pv.nombre_de_points(p) && i <= pv.Y.extent1(); ++i) f(p, i, pv.Y(i, p));
}

void signed_square() {
  every_y([](int, int, float& y) { y = y > 0 ? y * y : -(y * y); });
}
void signed_root() {
  every_y([](int, int, float& y) { y = y > 0 ? std::sqrt(y) : -std::sqrt(std::fabs(y)); });
}
// Back from the logarithm: e^y, and the values log_y_scale could not take come back as
// they were (the logarithm holds 0 for them).
void exponential() {
  every_y([](int, int, float& y) { y = std::exp(y); });
  for (const clamped_value& c : log_clamped) {
    if (c.pattern > nb_curves() || c.point > pv.nombre_de_points(c.pattern)) continue;
    float& y = pv.Y(c.point, c.pattern);
    if (y == 1.0f) y = c.value;
  }
  log_clamped.clear();
}

// "SQRT[legend]" back to "legend": the text between the first "[" and the last "]".
void unwrap_legend() {
  std::string& legend = pv.legend_Y.text;
  const std::size_t open = legend.find('[');
  const std::size_t close = legend.rfind(']');
  if (open == std::string::npos || close == std::string::npos || close < open) return;
  legend = legend.substr(open + 1, close - open - 1);
}

void wrap_legend(const char* name, std::size_t keep) {
  std::string inner = fortio::trim(pv.legend_Y.text);
  if (inner.size() > keep) inner.resize(keep);
  pv.legend_Y.text = std::string(name) + "[" + inner + "]";
}

}  // namespace

void linear_y_scale() {
  if (pv.scale_Y.SQRT) {
    signed_square();
  } else if (pv.scale_Y.LOG) {
    exponential();
    if (prf_plot()) position_y3y4();
  }
  pv.scale_Y = {true, false, false};
  unwrap_legend();
  dessin();
}

void sqrt_y_scale() {
  if (pv.scale_Y.LOG) exponential();
  signed_root();
  pv.scale_Y = {false, true, false};
  unwrap_legend();
  wrap_legend("SQRT", 251);
  dessin();
}

void log_y_scale() {
  if (pv.Ymini < 0) {
    pv.trash_box = plotvue_host::current().message_box(
        " >> At least one point has a negative Y value: LOG(Y) can not be calculated !",
        "From linear to LOG scale:");
    return;
  }
  if (pv.scale_Y.SQRT) signed_square();
  log_clamped.clear();
  every_y([](int p, int i, float& y) {
    if (y <= log_floor) {
      log_clamped.push_back({p, i, y});
      y = 0;
    } else {
      y = std::log(y);
    }
  });
  if (prf_plot()) position_y3y4();
  pv.scale_Y = {false, false, true};
  unwrap_legend();
  wrap_legend("log", 252);
  dessin();
}
