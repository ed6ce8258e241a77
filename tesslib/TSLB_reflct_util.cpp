// reflections_utilities: records, lists, equivalence, absences, multiplicities.
#include "TSLB_reflct_util.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>

#include "fortio.h"

namespace reflections_utilities {

bool err_refl = false;
std::string err_refl_mess(err_refl_mess_len, ' ');

void init_err_refl() {
  err_refl = false;
  err_refl_mess.assign(err_refl_mess_len, ' ');
}

namespace detail {

void set_error(std::string_view message) {
  err_refl = true;
  err_refl_mess = fortio::fixlen(message, err_refl_mess_len);
}

int reduced_count(const spacegroup_type& sg) {
  return std::clamp(sg.num_reduced_ops, 0, crystallographic_symmetry::max_reduced_ops);
}

bool centric(const spacegroup_type& sg) { return sg.centre_kind == 0 || sg.centre_kind == 2; }

int rotation_count(const spacegroup_type& sg) {
  const int n = reduced_count(sg);
  return centric(sg) ? 2 * n : n;
}

int operator_count(const spacegroup_type& sg) {
  return std::clamp(sg.multiplicity, 0, crystallographic_symmetry::max_operators);
}

}  // namespace detail

using detail::centric;
using detail::operator_count;
using detail::reduced_count;
using detail::rotation_count;

// ------------------------------------------------------ lists and listing

void init_reflist(reflist_type& list, std::optional<int> n) {
  std::vector<reflection_type>().swap(list.Ref);
  if (!n) {
    list.nref = 0;
    return;
  }
  list.nref = *n;
  if (*n >= 1) list.Ref.assign(static_cast<std::size_t>(*n), reflection_type{});
}

int get_maxnumref(float smax, float vol, std::optional<float> smin, std::optional<int> mult) {
  float r = 8.0f * 1.05f * smax * smax * smax;
  if (smin) r -= 8.0f * (*smin) * (*smin) * (*smin);
  const long double four_pi = 4.0 * 3.14159265358979323846;
  const long double third = 1.0 / 3.0;
  const long double x = static_cast<long double>(r) * four_pi * static_cast<long double>(vol) * third;
  long long n = static_cast<long long>(x);  // truncation toward zero
  n = std::clamp<long long>(n, INT_MIN, INT_MAX);
  int result = static_cast<int>(n);
  if (mult) result /= std::max(*mult, 1);
  return result;
}

void write_reflist_info(const reflist_type& list, std::optional<int> unit,
                        std::optional<std::string_view> mode) {
  const int lun = unit.value_or(6);
  bool neutrons = false;
  if (mode) {
    const std::string head = fortio::fixlen(*mode, 3);
    neutrons = head == "NUC" || head == "nuc";
  }
  fortio::write(lun, "(a)", "");
  fortio::write(lun, "(a)", "");
  if (neutrons) {
    fortio::write(lun, "(a)", "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
    fortio::write(lun, "(a)", "    " + std::string(51, '='));
  } else {
    fortio::write(lun, "(a)", "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    fortio::write(lun, "(a)", "    " + std::string(49, '='));
  }
  ivec3 hmax{INT_MIN, INT_MIN, INT_MIN};
  ivec3 hmin{INT_MAX, INT_MAX, INT_MAX};
  for (const reflection_type& r : list.Ref)
    for (int i = 0; i < 3; ++i) {
      hmax[i] = std::max(hmax[i], r.h[i]);
      hmin[i] = std::min(hmin[i], r.h[i]);
    }
  fortio::write(lun, "(a)", "");
  fortio::write(lun, "(a)",
                "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta");
  fortio::write(lun, "(a)", "");
  const fortio::format row("(3i4,i5,5f12.5)");
  const int n = std::min<int>(list.nref, static_cast<int>(list.Ref.size()));
  for (int i = 0; i < n; ++i) {
    const reflection_type& r = list.Ref[static_cast<std::size_t>(i)];
    fortio::write(lun, row, r.h[0], r.h[1], r.h[2], r.mult, r.s, r.fo, r.sfo, r.fc, r.fo - r.fc);
  }
  fortio::write(lun, "(a)", " ");
  fortio::write(lun, "(a)", " ");
  fortio::write(lun, "(a,i6)", " => Number of Reflections: ", list.nref);
  const fortio::format ext("(a,i4,3x,a,i4,3x,a,i4)");
  fortio::write(lun, ext, " => H_max: ", hmax[0], " K_max: ", hmax[1], " L_max: ", hmax[2]);
  fortio::write(lun, ext, " => H_min: ", hmin[0], " K_min: ", hmin[1], " L_min: ", hmin[2]);
  fortio::write(lun, "(a)", " ");
}

// ------------------------------------- equivalence, absence, multiplicity

namespace {

// The image h rot and the equality of two triples, as hr and hkl_equal
// define them, for the loops below to inline.
// Integer images are summed in 64 bits and held to the range of int, so that
// indices near the limits of int (never physical) cannot overflow.
inline int held(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN + 1, INT_MAX));
}
inline ivec3 image(const ivec3& h, const imat3& rot) {
  ivec3 k{};
  for (int j = 0; j < 3; ++j)
    k[j] = held(static_cast<std::int64_t>(h[0]) * rot[0][j] + static_cast<std::int64_t>(h[1]) * rot[1][j] +
                static_cast<std::int64_t>(h[2]) * rot[2][j]);
  return k;
}
inline rvec3 image(const rvec3& h, const imat3& rot) {
  rvec3 k{};
  for (int j = 0; j < 3; ++j)
    k[j] = h[0] * static_cast<float>(rot[0][j]) + h[1] * static_cast<float>(rot[1][j]) +
           h[2] * static_cast<float>(rot[2][j]);
  return k;
}
inline bool same(const ivec3& h, const ivec3& k) { return h[0] == k[0] && h[1] == k[1] && h[2] == k[2]; }
inline bool same(const rvec3& h, const rvec3& k) {
  return std::fabs(h[0] - k[0]) <= refl_tolerance && std::fabs(h[1] - k[1]) <= refl_tolerance &&
         std::fabs(h[2] - k[2]) <= refl_tolerance;
}

}  // namespace

ivec3 hr_i(const ivec3& h, const imat3& rot) { return image(h, rot); }
rvec3 hr_r(const rvec3& h, const imat3& rot) { return image(h, rot); }
bool hkl_equali(const ivec3& h, const ivec3& k) { return same(h, k); }
bool hkl_equalr(const rvec3& h, const rvec3& k) { return same(h, k); }

namespace {

template <class V>
V negated(const V& v) {
  return V{-v[0], -v[1], -v[2]};
}
template <>
ivec3 negated(const ivec3& v) {
  return ivec3{held(-static_cast<std::int64_t>(v[0])), held(-static_cast<std::int64_t>(v[1])),
               held(-static_cast<std::int64_t>(v[2]))};
}

template <class V>
bool equiv_t(const V& h, const V& k, const spacegroup_type& sg, std::optional<bool> friedel) {
  const bool fr = friedel.value_or(false);
  const int n = rotation_count(sg);
  for (int i = 0; i < n; ++i) {
    const V hp = image(h, sg.operators[static_cast<std::size_t>(i)].rot);
    if (same(k, hp)) return true;
    if (fr && same(k, negated(hp))) return true;
  }
  return false;
}

template <class V>
float dot_tr(const V& h, const crystallographic_symmetry::rvec3& t) {
  return static_cast<float>(h[0]) * t[0] + static_cast<float>(h[1]) * t[1] +
         static_cast<float>(h[2]) * t[2];
}

// A phase shift h.t other than a whole turn. (The nearest integer of a
// moderate x by a conversion: the rounding of halves cannot change the
// answer, a half being far from any integer.)
template <class V>
bool phase_shift(const V& h, const crystallographic_symmetry::rvec3& t) {
  const float x = dot_tr(h, t);
  const float n = std::fabs(x) < 1.0e6f ? static_cast<float>(static_cast<int>(x + (x < 0.0f ? -0.5f : 0.5f)))
                                         : std::nearbyint(x);
  return std::fabs(x - n) > refl_tolerance;
}

// Whether the operators are laid out as a group builds them: the reduced set
// (operator 1 the identity), then for a centric group its images through the
// centre, then both again for each further lattice point, so that operator
// m0 l + 1 (m0 operators a lattice point) is the identity rotation with the
// translation of lattice point l.
bool in_group_layout(const spacegroup_type& sg) {
  const int n = reduced_count(sg), m0 = rotation_count(sg), L = sg.num_lattice_points;
  if (n < 1 || L < 1 || L > crystallographic_symmetry::max_lattice_points || sg.multiplicity != m0 * L ||
      sg.multiplicity > crystallographic_symmetry::max_operators)
    return false;
  auto is_identity = [](const crystallographic_symmetry::imat3& r) {
    return r[0][0] == 1 && r[0][1] == 0 && r[0][2] == 0 && r[1][0] == 0 && r[1][1] == 1 && r[1][2] == 0 &&
           r[2][0] == 0 && r[2][1] == 0 && r[2][2] == 1;
  };
  const auto& ops = sg.operators;
  if (!is_identity(ops[0].rot) || ops[0].tr[0] != 0.0f || ops[0].tr[1] != 0.0f || ops[0].tr[2] != 0.0f)
    return false;
  for (int l = 1; l < L; ++l)
    if (!is_identity(ops[static_cast<std::size_t>(m0 * l)].rot)) return false;
  if (centric(sg)) {
    const auto& r = ops[static_cast<std::size_t>(n)].rot;
    if (r[0][0] != -1 || r[0][1] != 0 || r[0][2] != 0 || r[1][0] != 0 || r[1][1] != -1 || r[1][2] != 0 ||
        r[2][0] != 0 || r[2][1] != 0 || r[2][2] != -1)
      return false;
  }
  return true;
}

template <class V>
bool absent_t(const V& h, const spacegroup_type& sg, bool layout) {
  const auto& ops = sg.operators;
  if (layout) {
    // The lattice conditions once, through the identity with each lattice
    // point's translation; when they hold, the copies of an operator by the
    // lattice points shift the phase as the operator does, and the reduced
    // set with its images through the centre decides: h R = h for an
    // operator, h R = -h for its image (rotation -R).
    const int n = reduced_count(sg), m0 = rotation_count(sg);
    for (int l = 1; l < sg.num_lattice_points; ++l)
      if (phase_shift(h, ops[static_cast<std::size_t>(m0 * l)].tr)) return true;
    // (Operator 1, the identity without translation, and its image through
    // the centre, which leaves only h = 0 unchanged, shift no phase.)
    const bool centre = centric(sg);
    for (int i = 1; i < n; ++i) {
      const V hp = image(h, ops[static_cast<std::size_t>(i)].rot);
      if (same(h, hp) && phase_shift(h, ops[static_cast<std::size_t>(i)].tr)) return true;
      if (centre && same(h, negated(hp)) && phase_shift(h, ops[static_cast<std::size_t>(n + i)].tr))
        return true;
    }
    return false;
  }
  const int n = operator_count(sg);
  for (int i = 0; i < n; ++i) {
    const symop_type& op = ops[static_cast<std::size_t>(i)];
    if (same(h, image(h, op.rot)) && phase_shift(h, op.tr)) return true;
  }
  return false;
}

// The distinct images of h in list order. pairs: one of every +- pair (the
// opposites are implied); otherwise every distinct image h*R.
template <class V>
int images_t(const V& h, const spacegroup_type& sg, bool pairs, V* out) {
  int len = 1;
  out[0] = h;
  const int n = reduced_count(sg);
  for (int i = 1; i < n; ++i) {
    const V hp = image(h, sg.operators[static_cast<std::size_t>(i)].rot);
    const V mp = negated(hp);
    bool known = false;
    for (int e = 0; e < len && !known; ++e)
      known = same(hp, out[e]) || (pairs && same(mp, out[e]));
    if (!known) out[len++] = hp;
  }
  return len;
}

template <class V>
int mult_t(const V& h, const spacegroup_type& sg, bool friedel) {
  std::array<V, crystallographic_symmetry::max_reduced_ops> work;
  const bool pairs = friedel || centric(sg);
  const int n = images_t(h, sg, pairs, work.data());
  return pairs ? 2 * n : n;
}

template <class V>
void equiv_list_t(const V& h, const spacegroup_type& sg, bool friedel, int& mul,
                  std::span<V> list) {
  const std::size_t need = 2 * static_cast<std::size_t>(reduced_count(sg));
  if (list.size() < need) {
    mul = 0;
    detail::set_error(" List of equivalent reflections shorter than twice the reduced operators");
    return;
  }
  std::fill(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(need), V{});
  std::array<V, crystallographic_symmetry::max_reduced_ops> work;
  const bool pairs = friedel || centric(sg);
  mul = images_t(h, sg, pairs, work.data());
  for (int i = 0; i < mul; ++i) list[static_cast<std::size_t>(i)] = work[static_cast<std::size_t>(i)];
  if (pairs) {
    for (int i = 0; i < mul; ++i)
      list[static_cast<std::size_t>(mul + i)] = negated(work[static_cast<std::size_t>(i)]);
    mul *= 2;
  }
}

template <class V>
void rp_t(const V& h, float phi, const symop_type& op, V& k, float& phi_k) {
  k = image(h, op.rot);
  const float x = dot_tr(h, op.tr);
  const float y = phi - 360.0f * x + 3600.0f;
  phi_k = y - 360.0f * std::trunc(y / 360.0f);
}

}  // namespace

bool hkl_equivi(const ivec3& h, const ivec3& k, const spacegroup_type& sg,
                std::optional<bool> friedel) {
  return equiv_t(h, k, sg, friedel);
}
bool hkl_equivr(const rvec3& h, const rvec3& k, const spacegroup_type& sg,
                std::optional<bool> friedel) {
  return equiv_t(h, k, sg, friedel);
}

bool hkl_absenti(const ivec3& h, const spacegroup_type& sg) { return absent_t(h, sg, in_group_layout(sg)); }
bool hkl_absentr(const rvec3& h, const spacegroup_type& sg) { return absent_t(h, sg, in_group_layout(sg)); }

namespace detail {

absence_test::absence_test(const spacegroup_type& group) : sg(group), layout(in_group_layout(group)) {}
bool absence_test::operator()(const ivec3& h) const { return absent_t(h, sg, layout); }

}  // namespace detail

int hkl_multi(const ivec3& h, const spacegroup_type& sg, bool friedel) {
  return mult_t(h, sg, friedel);
}
int hkl_multr(const rvec3& h, const spacegroup_type& sg, bool friedel) {
  return mult_t(h, sg, friedel);
}

void hkl_equiv_listi(const ivec3& h, const spacegroup_type& sg, bool friedel, int& mul,
                     std::span<ivec3> list) {
  equiv_list_t(h, sg, friedel, mul, list);
}
void hkl_equiv_listr(const rvec3& h, const spacegroup_type& sg, bool friedel, int& mul,
                     std::span<rvec3> list) {
  equiv_list_t(h, sg, friedel, mul, list);
}

void hkl_rpi(const ivec3& h, float phi, const symop_type& op, ivec3& k, float& phi_k) {
  rp_t(h, phi, op, k, phi_k);
}
void hkl_rpr(const rvec3& h, float phi, const symop_type& op, rvec3& k, float& phi_k) {
  rp_t(h, phi, op, k, phi_k);
}

}  // namespace reflections_utilities
