// gmapsyn's map viewer: the section on a plane through three points (dialog 111), its
// status-bar text and the pointer read-out on it.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "TSLB_io_mess.h"
#include "fortio.h"
#include "gmapsyn_operations.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_plot.h"
#include "gmapsyn_text.h"
#include "winteracter.h"

namespace menu_plot {

namespace wi = winteracter;
using gmapsyn_parametros::vec3;
using gmapsyn_parametros::view_settings;

namespace {

constexpr int plane_dialog = 111;
constexpr int first_point_field = 1095;  // x/a, y/b, z/c of P1, then P2 and P3

// The points the dialog shows: those of the last plane asked for.
std::array<float, 9> plane_points{0, 0, 0, 1, 0, 0, 0, 1, 1};

const wi::dialog_resource& plane_resource() {
  static const wi::dialog_resource d = [] {
    wi::dialog_resource r{plane_dialog, "Plane defined by 3 points", {}};
    static const char* const labels[9] = {"P1 x/a", "P1 y/b", "P1 z/c", "P2 x/a", "P2 y/b",
                                          "P2 z/c", "P3 x/a", "P3 y/b", "P3 z/c"};
    for (int k = 0; k < 9; ++k) {
      r.fields.push_back({0, wi::field_kind::label, labels[k]});
      wi::field_resource f{first_point_field + k, wi::field_kind::real};
      f.format = "(f8.4)";
      r.fields.push_back(f);
    }
    r.fields.push_back({1, wi::field_kind::button, "OK"});
    r.fields.push_back({2, wi::field_kind::button, "Cancel"});
    return r;
  }();
  return d;
}

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
// An angle brought into 0 .. 360.
float turn(double a) { return static_cast<float>(std::fmod(a + 360.0, 360.0)); }

// A coefficient of the plane's equation after the first: "+ " and the number when it is
// not negative, the number alone (its sign showing) when it is.
std::string signed_term(const char* format, float value) {
  return (value >= 0 ? "+ " : "") + fortio::write_str(format, value);
}

}  // namespace

plane_result plane_through(const vec3& p1, const vec3& p2, const vec3& p3) {
  plane_result r;
  const vec3 o1 = gmapsyn_operations::frac2orth(p1), o2 = gmapsyn_operations::frac2orth(p2),
             o3 = gmapsyn_operations::frac2orth(p3);
  const vec3 a{o2[0] - o1[0], o2[1] - o1[1], o2[2] - o1[2]}, b{o3[0] - o1[0], o3[1] - o1[1], o3[2] - o1[2]};
  const vec3 n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  constexpr float tol = gmapsyn_operations::tolerance;
  if (length <= tol) {
    r.message = "The points aren\xB4t defining a plane";
    return r;
  }
  if (std::abs(n[0]) <= tol && std::abs(n[1]) <= tol && std::abs(n[2]) >= tol) {
    r.message = "For these points you don\xB4t need define a plane";
    return r;
  }
  r.normal = n;
  r.phi = turn(degrees(std::atan2(n[1], n[0])));
  r.theta = turn(degrees(std::acos(std::clamp(n[2] / length, -1.0f, 1.0f))));
  // the three points in the frame of the plane (its normal along z)
  const float keep_theta = view_settings.plane_theta, keep_phi = view_settings.plane_phi;
  view_settings.plane_theta = r.theta;
  view_settings.plane_phi = r.phi;
  const vec3 q[3] = {gmapsyn_operations::rotad(o1), gmapsyn_operations::rotad(o2), gmapsyn_operations::rotad(o3)};
  view_settings.plane_theta = keep_theta;
  view_settings.plane_phi = keep_phi;
  for (int axis = 0; axis < 2; ++axis) {
    const float lo = std::min({q[0][axis], q[1][axis], q[2][axis]}), hi = std::max({q[0][axis], q[1][axis], q[2][axis]});
    const float half = 0.5f * (hi - lo);
    r.box[2 * axis] = lo - half;
    r.box[2 * axis + 1] = hi + half;
  }
  r.offset = q[2][2];
  return r;
}

void proc_plane() {
  auto& v = view_settings;
  wi::load_dialog(plane_resource());
  for (int k = 0; k < 9; ++k) wi::put_real(first_point_field + k, plane_points[k], "(f8.4)");
  std::array<float, 9> p = plane_points;
  for (;;) {
    wi::show_dialog(wi::show_mode::modal);
    if (wi::exit_button() != 1) {
      wi::unload_dialog(plane_dialog);
      return;
    }
    wi::clear_error();
    for (int k = 0; k < 9; ++k) wi::get_real(first_point_field + k, p[k]);
    if (wi::error_code() == wi::err_none) break;
  }
  wi::unload_dialog(plane_dialog);
  plane_points = p;
  const plane_result r = plane_through({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, {p[6], p[7], p[8]});
  if (!r.message.empty()) {  // the current plane stays as it was
    io_messages::info_message(r.message);
    return;
  }
  v.plane_normal = r.normal;
  v.plane_theta = r.theta;
  v.plane_phi = r.phi;
  v.plane_box = r.box;
  v.plane_offset = r.offset;
  v.plane_on = true;
  draw_plot_pg();
}

std::string plane_status_text() {
  const auto& v = view_settings;
  const auto& n = v.plane_normal;
  // The constant term: minus the normal times a point of the plane as it now lies (the
  // layer commands move it along its normal); for the plane as defined, -n.P1.
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const float constant = -length * v.plane_offset;
  std::string text = "Plane ";
  for (const std::string& piece :
       {fortio::write_str("(f10.3)", n[0]), std::string("X"), signed_term("(f10.3)", n[1]), std::string("Y"),
        signed_term("(f10.3)", n[2]), std::string("Z"), signed_term("(f12.3)", constant), std::string(" = 0")})
    text = gmapsyn_text::rtrim(text) + piece;
  return text;
}

bool plane_pointer(float u, float v, vec3& fractions, float& density) {
  const auto& b = view_settings.plane_box;
  constexpr float tol = gmapsyn_operations::tolerance;
  if (u < b[0] || u > b[1] + tol || v < b[2] || v > b[3] + tol) return false;
  const auto value = gmapsyn_operations::calc_point_val(u, v);
  if (!value) return false;
  density = *value;
  fractions = gmapsyn_operations::orth2frac(gmapsyn_operations::rotai({u, v, view_settings.plane_offset}));
  return true;
}

}  // namespace menu_plot
