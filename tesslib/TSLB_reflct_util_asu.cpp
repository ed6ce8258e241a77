// reflections_utilities: the reciprocal asymmetric unit of the Laue classes.
//
// Every rule brings h to a sign-normal form N (h or -h, the first non-zero
// index of a fixed order made positive) and accepts N when it lies in the
// class's region. Each region holds exactly one reflection of every class of
// equivalents under the Laue group (the point group with the inversion).
#include <cstdlib>

#include "TSLB_reflct_util.h"
#include "TSLB_string_util.h"
#include "fortio.h"

namespace reflections_utilities {

namespace {

using detail::asu_class;

constexpr ivec3 zero3{0, 0, 0};

ivec3 sign_normal(const ivec3& h, int i1, int i2, int i3) {
  for (int i : {i1, i2, i3})
    if (h[i] != 0) return h[i] > 0 ? h : ivec3{-h[0], -h[1], -h[2]};
  return h;
}

// The text left-adjusted, without trailing blanks, in lower case.
std::string class_key(std::string_view text) {
  return string_utilities::l_case(fortio::trim(fortio::adjustl(text)));
}

// Regions of the hexagonal-axes trigonal classes on a sign-normal triple.
bool in_trig_3(int h, int k, int l) {
  return (h == 0 && k == 0 && l > 0) || (h + k > 0 && l > 0) || (h > 0 && k >= 0 && l == 0);
}
bool in_trig_3m1(int h, int k, int l) {
  return (0 <= k && k <= h && l >= 0) || (h >= 0 && k > 0 && l > 0) ||
         (h >= 0 && k == h && l >= 0);
}
bool in_trig_31m(int h, int k, int l) {
  return (0 < k && k <= h) || (h >= 0 && k == 0 && l >= 0);
}

// Rhombohedral axes: the rule of the hexagonal (obverse) indices
// H = h - k, K = k - l, L = h + k + l, which map the classes of equivalents
// of the rhombohedral Laue group one to one onto hexagonal ones.
ivec3 asu_rhombohedral(const ivec3& h, bool with_mirrors) {
  const ivec3 hex{h[0] - h[1], h[1] - h[2], h[0] + h[1] + h[2]};
  const ivec3 n = sign_normal(hex, 0, 1, 2);
  const bool in = with_mirrors ? in_trig_3m1(n[0], n[1], n[2]) : in_trig_3(n[0], n[1], n[2]);
  if (!in || n == zero3) return zero3;
  return n == hex ? h : ivec3{-h[0], -h[1], -h[2]};
}

bool on_hexagonal_axes(const spacegroup_type& sg) {
  // A rotation whose first or second column sums to more than 1 in absolute
  // values (operator 1, the identity, is not looked at).
  const int n = detail::reduced_count(sg);
  for (int i = 1; i < n; ++i) {
    const imat3& r = sg.operators[static_cast<std::size_t>(i)].rot;
    for (int c = 0; c < 2; ++c)
      if (std::abs(r[0][c]) + std::abs(r[1][c]) + std::abs(r[2][c]) > 1) return true;
  }
  return false;
}

// The representatives of the classes, by class: the routines of the texts
// below come here once they have read their text.
ivec3 monoclinic_of(const ivec3& h, char a) {
  switch (a) {
    case 'b': {
      const ivec3 n = sign_normal(h, 2, 1, 0);
      const bool in = (n[2] == 0 && n[0] >= 0) || (n[2] != 0 && n[1] >= 0 && n[2] >= 0);
      return in ? n : zero3;
    }
    case 'c': {
      const ivec3 n = sign_normal(h, 2, 1, 0);
      const bool in = (n[1] == 0 && n[0] >= 0) || (n[1] != 0 && n[1] >= 0 && n[2] >= 0);
      return in ? n : zero3;
    }
    case 'a': {
      // 0kl: the sign-normal form (l > 0, or l = 0 and k > 0) is the one
      // representative of {0kl, 0-k-l}; hkl with h > 0: l > 0, or l = 0 and
      // k >= 0, one of {hkl, h-k-l}.
      const ivec3 n = sign_normal(h, 0, 2, 1);
      const bool in = n[0] == 0 || (n[0] > 0 && (n[2] > 0 || (n[2] == 0 && n[1] >= 0)));
      return in ? n : zero3;
    }
    default: return zero3;
  }
}

ivec3 orthorhombic_of(const ivec3& h) {
  const ivec3 n = sign_normal(h, 0, 1, 2);
  return (n[0] >= 0 && n[1] >= 0 && n[2] >= 0) ? n : zero3;
}

// 4/m and 6/m (low), 4/mmm and 6/mmm (high).
ivec3 four_six_of(const ivec3& h, bool high) {
  const ivec3 n = sign_normal(h, 0, 1, 2);
  const bool in = high ? 0 <= n[1] && n[1] <= n[0] && n[2] >= 0
                       : (n[0] == 0 && n[1] >= 0 && n[2] >= 0) || (n[0] > 0 && n[1] > 0 && n[2] >= 0);
  return in ? n : zero3;
}

enum class trigonal { t3, t3m1, t31m };
ivec3 trigonal_of(const ivec3& h, trigonal t) {
  const ivec3 n = sign_normal(h, 0, 1, 2);
  bool in = false;
  switch (t) {
    case trigonal::t3: in = in_trig_3(n[0], n[1], n[2]); break;
    case trigonal::t3m1: in = in_trig_3m1(n[0], n[1], n[2]); break;
    case trigonal::t31m: in = in_trig_31m(n[0], n[1], n[2]); break;
  }
  return in ? n : zero3;
}

ivec3 cubic_of(const ivec3& h, bool m3m) {
  const ivec3 n = sign_normal(h, 0, 1, 2);
  const int a = n[0], b = n[1], c = n[2];
  const bool in = m3m ? 0 <= c && c <= b && b <= a : c >= 0 && ((b == c && c <= a) || (c < a && c < b));
  return in ? n : zero3;
}

char unique_axis_of(const spacegroup_type& sg) {
  const std::string two = fortio::adjustl(fortio::fixlen(sg.setting_choice, 2));
  const char c = two[0] == '-' ? two[1] : two[0];
  switch (c) {
    case 'a': case 'A': return 'a';
    case 'c': case 'C': return 'c';
    default: return 'b';
  }
}

// Class of the tables' trigonal numbers.
asu_class trigonal_of_number(int number, bool hexagonal_axes) {
  static constexpr int m31[] = {149, 151, 153, 157, 159, 162, 163};
  if (number <= 148) return hexagonal_axes ? asu_class::trig_3 : asu_class::trig_3_r;
  for (int n : m31)
    if (n == number) return asu_class::trig_31m;
  return hexagonal_axes ? asu_class::trig_3m1 : asu_class::trig_3m_r;
}

struct class_row {
  asu_class c;
  const char* text;
};

constexpr class_row class_rows[] = {
    {asu_class::triclinic, "hkl: l >=0    hk0: h >=0    0k0: k >=0"},
    {asu_class::mono_b, "hkl: k >=0, l >=0   hk0: h >=0"},
    {asu_class::mono_c, "hkl: k >=0, l >=0   h0l: h >=0"},
    {asu_class::mono_a, "hkl: h >=0, l >=0   0kl: l >=0"},
    {asu_class::ortho, "hkl: h >=0, k >=0, l >=0"},
    {asu_class::tetra_4m, "hkl: h >=0, l >=0 with k >=0 if h =0 and k >0 if h >0"},
    {asu_class::tetra_4mmm, "hkl: h >=0, k >=0, l >=0 and h >=k"},
    {asu_class::trig_3, "hkl: h+k>0, l>0    hk0: h>0, k>=0"},
    {asu_class::trig_31m, "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0"},
    {asu_class::trig_3m1, "hkl: h >=0  h >=k  and   hhl: h >=0, l >=0"},
    {asu_class::trig_3_r,
     "hkl (rhombohedral axes): the -3 region of the hexagonal indices h-k, k-l, h+k+l"},
    {asu_class::trig_3m_r,
     "hkl (rhombohedral axes): the -3m1 region of the hexagonal indices h-k, k-l, h+k+l"},
    {asu_class::hexa_6m, "hkl: h > 0, k > 0, l >=0   and  0kl: k >=0, l >=0"},
    {asu_class::hexa_6mmm, "hkl: h >=0, k >=0, l >=0 with h >=k"},
    {asu_class::cubic_m3, "hkl: h > l, k > l, l >=0  and   hkk: k >=0, h >=k"},
    {asu_class::cubic_m3m, "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l"},
};

}  // namespace

namespace detail {

asu_class class_of(const spacegroup_type& sg) {
  const int number = sg.number;
  if (number >= 1 && number <= 230) {
    if (number <= 2) return asu_class::triclinic;
    if (number <= 15) {
      switch (unique_axis_of(sg)) {
        case 'a': return asu_class::mono_a;
        case 'c': return asu_class::mono_c;
        default: return asu_class::mono_b;
      }
    }
    if (number <= 74) return asu_class::ortho;
    if (number <= 88) return asu_class::tetra_4m;
    if (number <= 142) return asu_class::tetra_4mmm;
    if (number <= 167) return trigonal_of_number(number, on_hexagonal_axes(sg));
    if (number <= 176) return asu_class::hexa_6m;
    if (number <= 194) return asu_class::hexa_6mmm;
    if (number <= 206) return asu_class::cubic_m3;
    return asu_class::cubic_m3m;
  }
  const std::string laue = fortio::trim(sg.laue_class);
  if (laue == "-1") return asu_class::triclinic;
  if (laue == "2/m") {
    // A group of no table setting: its unique axis is that of its operators.
    switch (crystallographic_symmetry::detail::unique_axis_of_operators(sg)) {
      case 'a': return asu_class::mono_a;
      case 'c': return asu_class::mono_c;
      default: return asu_class::mono_b;
    }
  }
  if (laue == "mmm") return asu_class::ortho;
  if (laue == "4/m") return asu_class::tetra_4m;
  if (laue == "4/mmm") return asu_class::tetra_4mmm;
  if (laue == "-3") return on_hexagonal_axes(sg) ? asu_class::trig_3 : asu_class::trig_3_r;
  if (laue == "-3m") return on_hexagonal_axes(sg) ? asu_class::trig_3m1 : asu_class::trig_3m_r;
  if (laue == "-3m1") return asu_class::trig_3m1;
  if (laue == "-31m") return asu_class::trig_31m;
  if (laue == "-3 R") return asu_class::trig_3_r;
  if (laue == "-3m R") return asu_class::trig_3m_r;
  if (laue == "6/m") return asu_class::hexa_6m;
  if (laue == "6/mmm") return asu_class::hexa_6mmm;
  if (laue == "m-3" || laue == "m3") return asu_class::cubic_m3;
  if (laue == "m-3m" || laue == "m3m") return asu_class::cubic_m3m;
  return asu_class::none;
}

ivec3 asu_of_class(const ivec3& h, asu_class c) {
  switch (c) {
    case asu_class::triclinic: return sign_normal(h, 2, 0, 1);
    case asu_class::mono_b: return monoclinic_of(h, 'b');
    case asu_class::mono_c: return monoclinic_of(h, 'c');
    case asu_class::mono_a: return monoclinic_of(h, 'a');
    case asu_class::ortho: return orthorhombic_of(h);
    case asu_class::tetra_4m: return four_six_of(h, false);
    case asu_class::tetra_4mmm: return four_six_of(h, true);
    case asu_class::trig_3: return trigonal_of(h, trigonal::t3);
    case asu_class::trig_3m1: return trigonal_of(h, trigonal::t3m1);
    case asu_class::trig_31m: return trigonal_of(h, trigonal::t31m);
    case asu_class::trig_3_r: return asu_rhombohedral(h, false);
    case asu_class::trig_3m_r: return asu_rhombohedral(h, true);
    case asu_class::hexa_6m: return four_six_of(h, false);
    case asu_class::hexa_6mmm: return four_six_of(h, true);
    case asu_class::cubic_m3: return cubic_of(h, false);
    case asu_class::cubic_m3m: return cubic_of(h, true);
    case asu_class::none: break;
  }
  return zero3;
}

}  // namespace detail

ivec3 asu_hkl(const ivec3& h, const spacegroup_type& sg) {
  return detail::asu_of_class(h, detail::class_of(sg));
}

ivec3 asu_hkl_triclinic(const ivec3& h) { return sign_normal(h, 2, 0, 1); }

ivec3 asu_hkl_monoclinic(const ivec3& h, std::optional<std::string_view> axis) {
  char a = 'b';
  if (axis) {
    const std::string key = class_key(*axis);
    if (!key.empty()) a = key[0];
  }
  return monoclinic_of(h, a);
}

ivec3 asu_hkl_orthorhombic(const ivec3& h) { return orthorhombic_of(h); }

namespace {

ivec3 four_six(const ivec3& h, std::string_view laue, std::string_view low, std::string_view high) {
  const std::string key = class_key(laue);
  if (key == low) return four_six_of(h, false);
  if (key == high) return four_six_of(h, true);
  return zero3;
}

}  // namespace

ivec3 asu_hkl_tetragonal(const ivec3& h, std::string_view laue) {
  return four_six(h, laue, "4/m", "4/mmm");
}

ivec3 asu_hkl_hexagonal(const ivec3& h, std::string_view laue) {
  return four_six(h, laue, "6/m", "6/mmm");
}

ivec3 asu_hkl_trigonal(const ivec3& h, std::string_view laue) {
  const std::string key = class_key(laue);
  if (key == "-3 r") return asu_rhombohedral(h, false);
  if (key == "-3m r") return asu_rhombohedral(h, true);
  if (key == "-3") return trigonal_of(h, trigonal::t3);
  if (key == "-3m" || key == "-3m1") return trigonal_of(h, trigonal::t3m1);
  if (key == "-31m") return trigonal_of(h, trigonal::t31m);
  return zero3;
}

ivec3 asu_hkl_cubic(const ivec3& h, std::string_view laue) {
  const std::string key = class_key(laue);
  if (key == "m-3") return cubic_of(h, false);
  if (key == "m-3m") return cubic_of(h, true);
  return zero3;
}

void write_asu(const spacegroup_type& sg, std::optional<int> unit) {
  const asu_class c = detail::class_of(sg);
  const class_row* row = nullptr;
  for (const class_row& r : class_rows)
    if (r.c == c) row = &r;
  if (row == nullptr) {
    detail::set_error(" SpaceGroup Laue Wrong");
    return;
  }
  const int lun = unit.value_or(6);
  fortio::write(lun, "(a)", " => Reciprocal Asymmetric Unit ");
  fortio::write(lun, "(a)", "    [" + fortio::fixlen(sg.laue_class, 5) + "]  " +
                                fortio::fixlen(row->text, 110));
}

}  // namespace reflections_utilities
