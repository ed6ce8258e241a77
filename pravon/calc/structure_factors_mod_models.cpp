// structure_factors_mod: the form-factor models of atoms whose type is a
// model keyword.
//
// The amplitudes are evaluated in forms that stay finite where the plain
// expressions divide by a vanishing factor (a zero radius, the scattering
// vector along an object's axis or in one of its planes): sin(x)/x,
// 3(sin t - t cos t)/t^3 and the other profiles by their series near 0,
// J1(x)/x for the cylinder, and the box amplitude 16 sin u sin v sin w / D
// as 8 Lx Ly Lz sinc(u) sinc(v) sinc(w). They equal the plain expressions
// wherever those are defined, so the amplitude is continuous, and every
// derivative is the exact derivative of the amplitude returned.
#include <cmath>

#include "TSLB_math_gen.h"
#include "TSLB_reflct_util.h"
#include "TSLB_spher_harm.h"
#include "fortio.h"
#include "look_scatt.h"
#include "pravon_inout.h"
#include "structure_factors_mod.h"
#include "structure_factors_mod_detail.h"

namespace structure_factors_mod {

// Computes the form factor gr + i gi of one atom for one reflection, with derivatives indexed by
// parameter slot. form_factor is the entry: it selects the model by the atom's four-character type
// and evaluates the simple ones itself. For a shaped object it reduces h to a unit vector and
// calls form_2, which reads the sizes, weights and rotation that form_1 stored in this table under
// the atom number. form_1 must therefore run before form_2, which form_factor ensures through the
// cycle number and each entry's set flag. The SASH type goes to spher_ffactor, which does not use
// the table.
fortio::one_based<form_object, max_form_objects> form_objects{};
// The cycle for which form_objects was last emptied. While it equals rs.current_cycle the stored
// entries are reused, so a parameter changed within a cycle reaches form_2 only after a reset or a
// new form_1 call.
int form_objects_cycle = 0;

namespace {

namespace pp = pravon_params;
pp::refinement_state_type& rs = pp::refinement_state;
constexpr double pi = 3.141592653589793;

// mod_stfac applies the same test before it asks for model derivatives. The two must stay in step:
// if only this one became false, the model rows there would be summed from zeros.
bool derivatives_wanted() { return rs.n_refined != 0 && std::abs(rs.Cry) < 2; }

// sin(x)/x and its derivative.
double sinc(double x) {
  // The first neglected term is x^6/5040, about 2e-22 at the cutoff and below double precision, so
  // the two branches join without a step.
  if (std::fabs(x) < 1.0e-3) return 1.0 - x * x / 6.0 + x * x * x * x / 120.0;
  return std::sin(x) / x;
}
double dsinc(double x) {
  // The cutoff is ten times that of sinc because x cos x - sin x shrinks as -x^3/3. At x = 0.01 it
  // is about -3.3e-7, the difference of two numbers near 0.01, so the quotient below loses digits
  // quickly.
  if (std::fabs(x) < 1.0e-2) return x * (-1.0 / 3.0 + x * x * (1.0 / 30.0 - x * x / 840.0));
  return (x * std::cos(x) - std::sin(x)) / (x * x);
}

// Series sum_{n >= 0} c_n x^(2n) and its derivative, for small x.
template <int N>
void even_series(const std::array<double, N>& c, double x, double& f, double& df) {
  const double x2 = x * x;
  f = 0;
  df = 0;
  double p = 1;
  for (int n = 0; n < N; ++n) {
    f += c[static_cast<std::size_t>(n)] * p;
    // Differentiates term n + 1, giving 2(n+1) c x^(2n+1), from the power x^(2n) still held in p;
    // p must therefore be advanced after this line. The last n has no following coefficient.
    if (n + 1 < N) df += 2.0 * (n + 1) * c[static_cast<std::size_t>(n + 1)] * p * x;
    p *= x2;
  }
}

// 3(sin t - t cos t)/t^3 (the sphere, 1 at 0) and its derivative.
void sphere_profile(double t, double& e, double& de) {
  // The numerator sin t - t cos t falls as t^3/3: at t = 0.05 only about 4.2e-5 is left of two
  // terms near 0.05, and the derivative cancels further still.
  if (std::fabs(t) < 0.05) {
    static const std::array<double, 5> c = {1.0, -1.0 / 10.0, 1.0 / 280.0, -1.0 / 15120.0, 1.0 / 1330560.0};
    even_series<5>(c, t, e, de);
    return;
  }
  const double s = std::sin(t), co = std::cos(t);
  e = 3.0 * (s - t * co) / (t * t * t);
  de = 3.0 * (t * t * s - 3.0 * (s - t * co)) / (t * t * t * t);
}

// 60(2x + x cos x - 3 sin x)/x^5 (tends to 1) and its derivative.
void second_profile(double x, double& e, double& de) {
  // The numerator here falls as x^5/60. At x = 0.5 it is about 5.2e-4, left over from terms of
  // order 1, which is why this switch lies so much higher than that of the sphere.
  if (std::fabs(x) < 0.5) {
    // 60 sum_{n >= 2} (-1)^n (2n - 2)/(2n + 1)! x^(2n - 4)
    std::array<double, 8> c{};
    double fact = 120.0;  // (2n + 1)! at n = 2
    for (int n = 2; n < 10; ++n) {
      // Going from n - 1 to n multiplies (2n - 1)! by 2n(2n + 1). At n = 3 this is 120 * 6 * 7 =
      // 5040, so c[1] = -60 * 4 / 5040 = -1/21, after c[0] = 60 * 2 / 120 = 1.
      if (n > 2) fact *= (2.0 * n) * (2.0 * n + 1.0);
      c[static_cast<std::size_t>(n - 2)] = 60.0 * ((n % 2 == 0) ? 1.0 : -1.0) * (2.0 * n - 2.0) / fact;
    }
    even_series<8>(c, x, e, de);
    return;
  }
  const double s = std::sin(x), co = std::cos(x);
  const double num = 2.0 * x + x * co - 3.0 * s;
  const double x5 = x * x * x * x * x;
  e = 60.0 * num / x5;
  de = 60.0 * ((2.0 - 2.0 * co - x * s) / x5 - 5.0 * num / (x5 * x));
}

// J1(x)/x and (d/dx (J1(x)/x))/x, from the library's Bessel functions.
void bessel_ratio(double x, double& j, double& dj_over_x) {
  if (std::fabs(x) < 0.5) {
    // J1(x)/x = sum_k (-1)^k x^(2k) / (2^(2k+1) k! (k+1)!)
    std::array<double, 7> c{};
    // The recurrence gives den = 2, 16, 384, so the series starts 1/2 - x^2/16 + x^4/384.
    double den = 2.0;
    for (int k = 0; k < 7; ++k) {
      if (k > 0) den *= 4.0 * k * (k + 1.0);
      c[static_cast<std::size_t>(k)] = ((k % 2 == 0) ? 1.0 : -1.0) / den;
    }
    double dj = 0;
    even_series<7>(c, x, j, dj);
    // the derivative of an even series divided by x
    dj_over_x = 0;
    // Term k contributes 2k c_k x^(2k-2), so the sum is finite at x = 0, where it equals 2 c_1 =
    // -1/8. Dividing dj by x instead would be 0/0 there.
    double p = 1;
    for (int k = 1; k < 7; ++k) {
      dj_over_x += 2.0 * k * c[static_cast<std::size_t>(k)] * p;
      p *= x * x;
    }
    return;
  }
  // J0 - 2 J1/x equals -J2(x), about -x^2/8 for small x, and is then divided by x^2. Rounding of
  // the single-precision argument would be magnified near 0, so the series covers the range up to
  // 0.5.
  const double j0 = math_gen::bessj0(static_cast<float>(x));
  const double j1 = math_gen::bessj1(static_cast<float>(x));
  j = j1 / x;
  dj_over_x = (j0 - 2.0 * j1 / x) / (x * x);
}

using mat3 = std::array<std::array<float, 3>, 3>;

// The object rotation and its derivatives with respect to Phi, Th, Chi.
mat3 object_matrix(float phi, float th, float chi, int which) {
  // The angles are in radians. The third row of the rotation is the object's axis in the Cartesian
  // frame, so component 2 of M n is the cosine of the angle between n and that axis. At Th = 0 the
  // matrix depends on Phi + Chi alone, and the derivatives for these two angles coincide.
  const float cP = std::cos(phi), sP = std::sin(phi), cT = std::cos(th), sT = std::sin(th), cC = std::cos(chi),
              sC = std::sin(chi);
  switch (which) {
    case 1:  // d/dPhi
      return {{{-cC * sP * cT - sC * cP, -sC * sP + cC * cP * cT, 0.0f},
               {sC * sP * cT - cC * cP, -sC * cP * cT - cC * sP, 0.0f},
               {-sP * sT, cP * sT, 0.0f}}};
    case 2:  // d/dTh
      return {{{-cC * cP * sT, -cC * sP * sT, -cT * cC},
               {sC * cP * sT, sC * sP * sT, cT * sC},
               {cP * cT, sP * cT, -sT}}};
    // The third row is zero because Chi turns the object about its own axis. Amplitudes that
    // depend on n[2] alone, the cylinder and the ellipsoid, therefore have a zero Chi derivative.
    case 3:  // d/dChi
      return {{{-sC * cP * cT - cC * sP, cC * cP - sC * sP * cT, sT * sC},
               {-cC * cP * cT + sC * sP, -cC * sP * cT - sC * cP, sT * cC},
               {0.0f, 0.0f, 0.0f}}};
    default:
      return {{{cC * cP * cT - sC * sP, sC * cP + cC * sP * cT, -sT * cC},
               {-sC * cP * cT - cC * sP, -sC * sP * cT + cC * cP, sT * sC},
               {cP * sT, sP * sT, cT}}};
  }
}

rvec3 times(const mat3& m, const rvec3& v) {
  rvec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

std::string four(std::string_view s) { return fortio::fixlen(s, 4); }

// A null pointer means that the caller wants no derivatives.
void clear(slot_derivatives* d) {
  if (d) d->fill(0.0f);
}

void write_object(const pp::atom_state& at, const form_object& ob) {
  constexpr int lst = 7;
  const std::string typ = four(at.Typ);
  // form_1 builds an entry for other keywords too, but only these three have a listing.
  if (typ != "ELLI" && typ != "CYLI" && typ != "PARA") return;
  fortio::write(lst, "(a)", std::string());
  fortio::write(lst, "(a,a4,4x,3f8.5)", std::string(" ==> "), four(at.label), at.atom_param[1].value,
                at.atom_param[2].value, at.atom_param[3].value);
  const std::string angles_fmt = "(a,f6.3,a,f6.3,a,f6.3)";
  auto angles = [&] {
    fortio::write(lst, angles_fmt, std::string("       Th.="), ob.Th, std::string("   Phi="), ob.Phi,
                  std::string("   Chi="), ob.Chi);
  };
  if (typ == "ELLI") {
    fortio::write(lst, "(a,f6.3,a,f6.3,a,f6.3,a,f7.3)", std::string("       R1="), ob.size[0], std::string("   R2="),
                  ob.size[1], std::string("   R3="), ob.size[2], std::string("   Exc.="), ob.eps);
    angles();
    fortio::write(lst, "(a,f8.3,a,f8.3,a,f8.3)", std::string("       D.sh1.="), ob.shell[0],
                  std::string("   D.sh2="), ob.shell[1], std::string("   D.sh3="), ob.shell[2]);
  } else if (typ == "CYLI") {
    fortio::write(lst, "(a,f7.3,a,f7.3,a,f7.3)", std::string("       Rint.="), ob.size[0],
                  std::string("   Rext.="), ob.size[1], std::string("   Height="), ob.size[2]);
    angles();
    fortio::write(lst, "(a,f8.3,a,f8.3)", std::string("       D.Sh1="), ob.shell[0], std::string("   D.sh2="),
                  ob.shell[1]);
  } else {
    fortio::write(lst, angles_fmt, std::string("       XL1="), ob.size[0], std::string("   YL1="), ob.size[1],
                  std::string("   ZL1="), ob.size[2]);
    fortio::write(lst, angles_fmt, std::string("       XL2="), ob.size[3], std::string("   YL2="), ob.size[4],
                  std::string("   ZL2="), ob.size[5]);
    angles();
    fortio::write(lst, "(a,f8.3,a,f8.3)", std::string("       D.Sh1="), ob.shell[0], std::string("   D.sh2="),
                  ob.shell[1]);
  }
}

}  // namespace

// ------------------------------------------------------------ shaped objects
void reset_form_objects() {
  // Dropping the flags is enough, since form_factor tests set before using an entry and form_1
  // replaces the entry as a whole.
  for (form_object& ob : form_objects) ob.set = 0;
  form_objects_cycle = rs.current_cycle;
}

// Takes a snapshot of the atom's parameters: sizes from slot 19 on, the three angles from slots 26
// to 28, the weights from slot 29 on. form_2 writes its derivatives to the same slot numbers, so
// the two mappings must be changed together.
void form_1(int atom) {
  constexpr int lst = 7;
  fortio::write(lst, "(a)", std::string());
  fortio::write(lst, "(a)", std::string(33, ' ') + "Form factor option");
  fortio::write(lst, "(a)", std::string());
  fortio::write(lst, "(a)", std::string(15, ' ') + std::string(52, '='));
  fortio::write(lst, "(a)", std::string());
  // Checked before atom is used as an index into the table. The throw ends the function even if
  // stop_cond returns.
  if (atom > max_form_objects || atom < 1) {
    pravon_inout::mess_cons(" => Number of objects greater than the maximum: 100");
    pravon_inout::stop_cond(" Too many form factors", 1);
    throw pravon_inout::program_stop{1};
  }
  const pp::atom_state& at = rs.atom[atom];
  const auto& prm = at.atom_param;
  form_object ob;
  ob.set = 1;
  ob.Phi = prm[26].value;
  ob.Th = prm[27].value;
  ob.Chi = prm[28].value;
  ob.size[0] = prm[19].value;
  ob.size[1] = prm[20].value;
  const std::string typ = four(at.Typ);
  if (typ == "CYLI") {
    ob.size[2] = prm[21].value;
    ob.shell = {prm[29].value, prm[30].value, 0.0f};
  } else if (typ == "PARA") {
    // Two boxes need six sizes, slots 19 to 24. The meaning of a slot thus depends on the type:
    // slot 22 is the first size of the second box here, but the axis ratio eps for ELLI.
    for (int k = 2; k < 6; ++k) ob.size[static_cast<std::size_t>(k)] = prm[static_cast<std::size_t>(19 + k)].value;
    ob.shell = {prm[29].value, prm[30].value, 0.0f};
  } else if (typ == "ELLI") {
    ob.size[2] = prm[21].value;
    ob.eps = prm[22].value;
    ob.shell = {prm[29].value, prm[30].value, prm[31].value};
  }
  // The rotation is built once per entry and applied to each reflection. The raw angles stay in
  // the entry as well, because form_2 builds the derivative matrices from them.
  ob.M = object_matrix(ob.Phi, ob.Th, ob.Chi, 0);
  form_objects(atom) = ob;
  write_object(at, ob);
}

// An ellipsoid of revolution is the sphere profile at an effective radius r sqrt(eps^2 nz^2 + 1 -
// nz^2). With q = 0.5, r = 4 and eps = 2, t is 4 along the axis (nz = 1) and 2 across it (nz = 0).
// The term 1 - nz^2 stands for the other two components, so nz must come from a unit vector. Any
// of the output pointers may be null.
float ellipsoide(float q, float r, float eps, float nz, float* dt_dr, float* dt_deps, float* dt_dnz, float* de_dt) {
  const double nz2 = static_cast<double>(nz) * nz;
  // nz may round to slightly above 1; with eps near 0 the radicand would then be negative and the
  // root NaN, hence the lower bound of 0.
  const double root = std::sqrt(std::max(0.0, eps * static_cast<double>(eps) * nz2 + (1.0 - nz2)));
  const double t = static_cast<double>(q) * r * root;
  double e, de;
  sphere_profile(t, e, de);
  if (dt_dr) *dt_dr = static_cast<float>(q * root);
  if (dt_deps) *dt_deps = root > 0 ? static_cast<float>(q * r * eps * nz2 / root) : 0.0f;
  if (dt_dnz) *dt_dnz = root > 0 ? static_cast<float>(q * r * (eps * static_cast<double>(eps) - 1.0) * nz / root) : 0.0f;
  if (de_dt) *de_dt = static_cast<float>(de);
  return static_cast<float>(e);
}

// The lengths are half edges: at q = 0, len = (1, 2, 3) gives 8 * 1 * 2 * 3 = 48, the volume of a
// 2 x 4 x 6 box. Each axis contributes an independent factor L sinc(q L n).
float parallelepiped(float q, const rvec3& len, const rvec3& n, rvec3* db_dl, rvec3* db_dn) {
  // Zeroed first so that the gradients are defined on the early return as well.
  if (db_dl) *db_dl = {0, 0, 0};
  if (db_dn) *db_dn = {0, 0, 0};
  if (std::fabs(len[0]) < 1.0e-8f || std::fabs(len[1]) < 1.0e-8f || std::fabs(len[2]) < 1.0e-8f) return 1.0f;
  std::array<double, 3> u{}, sc{}, dsc{};
  for (int i = 0; i < 3; ++i) {
    u[i] = static_cast<double>(q) * len[i] * n[i];
    sc[i] = sinc(u[i]);
    dsc[i] = dsinc(u[i]);
  }
  const double vol = 8.0 * len[0] * len[1] * len[2];
  const double b = vol * sc[0] * sc[1] * sc[2];
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    // The derivative of L sinc(q L n) with respect to L is cos(q L n), so nothing is divided by a
    // length or a direction component.
    if (db_dl) (*db_dl)[i] = static_cast<float>(8.0 * len[j] * len[k] * std::cos(u[i]) * sc[j] * sc[k]);
    if (db_dn) (*db_dn)[i] = static_cast<float>(vol * dsc[i] * q * len[i] * sc[j] * sc[k]);
  }
  return static_cast<float>(b);
}

// Rotates the unit vector into the object frame, evaluates the real amplitude there and, if dF is
// given, collects dF/dn in dn. The block at the end turns dn into the angle derivatives for all
// types alike. The atom must have an entry made by form_1.
float form_2(int atom, const rvec3& ncart, float q, slot_derivatives* dF) {
  const form_object& ob = form_objects(atom);
  const std::string typ = four(rs.atom[atom].Typ);
  const rvec3 n = times(ob.M, ncart);
  double F = 0;
  std::array<double, 3> dn{};  // dF/dn in the object frame
  if (dF) dF->fill(0.0f);

  if (typ == "CYLI") {
    const double h = ob.size[2];
    const double u = h * q * n[2];
    const double rho = std::hypot(static_cast<double>(n[0]), static_cast<double>(n[1]));
    double S = 0, dS_dnz = 0;
    std::array<double, 2> jr{}, gr{};
    for (int i = 0; i < 2; ++i) {
      const double R = ob.size[static_cast<std::size_t>(i)];
      // The second result is the derivative already divided by x. That factor cancels the 1/rho in
      // d rho / d nz = -nz / rho, which would otherwise blow up with the scattering vector along
      // the cylinder axis.
      bessel_ratio(q * R * rho, jr[static_cast<std::size_t>(i)], gr[static_cast<std::size_t>(i)]);
      S += ob.shell[static_cast<std::size_t>(i)] * R * R * jr[static_cast<std::size_t>(i)];
      // d j1x(Q R rho)/d nz with rho = sqrt(1 - nz^2): -g (Q R)^2 nz
      dS_dnz -= ob.shell[static_cast<std::size_t>(i)] * R * R * gr[static_cast<std::size_t>(i)] * (q * R) * (q * R) * n[2];
    }
    F = 2.0 * pi * h * sinc(u) * S;
    if (dF) {
      // For each radius, d/dR of R^2 j(q R rho) is 2 R j + R^3 q^2 rho^2 g, where j and g are the
      // two results of bessel_ratio.
      for (int i = 0; i < 2; ++i) {
        const double R = ob.size[static_cast<std::size_t>(i)];
        (*dF)[static_cast<std::size_t>(19 + i)] = static_cast<float>(
            2.0 * pi * h * sinc(u) * ob.shell[static_cast<std::size_t>(i)] *
            (2.0 * R * jr[static_cast<std::size_t>(i)] + R * R * R * q * q * rho * rho * gr[static_cast<std::size_t>(i)]));
        (*dF)[static_cast<std::size_t>(29 + i)] = static_cast<float>(2.0 * pi * h * sinc(u) * R * R * jr[static_cast<std::size_t>(i)]);
      }
      (*dF)[21] = static_cast<float>(2.0 * pi * std::cos(u) * S);
      // Only component 2 carries a gradient. rho was written as sqrt(1 - nz^2), so adding
      // gradients for components 0 and 1 would count the same change twice.
      dn[2] = 2.0 * pi * h * (dsinc(u) * h * q * S + sinc(u) * dS_dnz);
    }
  } else if (typ == "PARA") {
    std::array<rvec3, 2> dl{}, dnb{};
    // Both boxes share one centre and one rotation, and their amplitudes are added, so the weights
    // add up where the boxes overlap.
    for (int b = 0; b < 2; ++b) {
      const rvec3 len = {ob.size[static_cast<std::size_t>(3 * b)], ob.size[static_cast<std::size_t>(3 * b + 1)],
                         ob.size[static_cast<std::size_t>(3 * b + 2)]};
      const float box = parallelepiped(q, len, n, &dl[static_cast<std::size_t>(b)], &dnb[static_cast<std::size_t>(b)]);
      F += ob.shell[static_cast<std::size_t>(b)] * box;
      if (dF) {
        (*dF)[static_cast<std::size_t>(29 + b)] = box;
        for (int i = 0; i < 3; ++i) {
          (*dF)[static_cast<std::size_t>(19 + 3 * b + i)] = ob.shell[static_cast<std::size_t>(b)] * dl[static_cast<std::size_t>(b)][i];
          // The box factors treat the three components as independent, so all of dn is filled
          // here, unlike for the cylinder and the ellipsoid.
          dn[static_cast<std::size_t>(i)] += ob.shell[static_cast<std::size_t>(b)] * dnb[static_cast<std::size_t>(b)][i];
        }
      }
    }
  } else {
    // ELLI, and any other keyword that reaches the objects.
    const double pref = 4.0 * pi / 3.0;
    // Each weight D multiplies a whole ellipsoid, not a layer: with R1 < R2 < R3 the core counts
    // D1 + D2 + D3 and the outermost layer D3 alone. At q = 0 a single term with R = 1, D = 1, eps
    // = 2 gives 4 pi / 3 * 2 = 8.378, the volume for semi-axes 1, 1, 2.
    double sum = 0, dsum_deps = 0, dsum_dnz = 0;
    for (int i = 0; i < 3; ++i) {
      const float R = ob.size[static_cast<std::size_t>(i)];
      float dtdr = 0, dtde = 0, dtdn = 0, dedt = 0;
      const float E = ellipsoide(q, R, ob.eps, n[2], &dtdr, &dtde, &dtdn, &dedt);
      const double D = ob.shell[static_cast<std::size_t>(i)];
      const double r3 = static_cast<double>(R) * R * R;
      sum += D * r3 * E;
      dsum_deps += D * r3 * dedt * dtde;
      dsum_dnz += D * r3 * dedt * dtdn;
      if (dF) {
        (*dF)[static_cast<std::size_t>(19 + i)] =
            static_cast<float>(pref * ob.eps * D * (3.0 * R * R * E + r3 * dedt * dtdr));
        (*dF)[static_cast<std::size_t>(29 + i)] = static_cast<float>(pref * ob.eps * r3 * E);
      }
    }
    F = pref * ob.eps * sum;
    if (dF) {
      (*dF)[22] = static_cast<float>(pref * (sum + ob.eps * dsum_deps));
      dn[2] = pref * ob.eps * dsum_dnz;
    }
  }

  if (dF) {
    // Orientation: n = M(Phi, Th, Chi) ncart.
    for (int k = 1; k <= 3; ++k) {
      // Chain rule: k = 1, 2, 3 selects the matrix derivative for Phi, Th, Chi and fills slots 26,
      // 27, 28.
      const rvec3 dnk = times(object_matrix(ob.Phi, ob.Th, ob.Chi, k), ncart);
      (*dF)[static_cast<std::size_t>(25 + k)] = static_cast<float>(dn[0] * dnk[0] + dn[1] * dnk[1] + dn[2] * dnk[2]);
    }
  }
  return static_cast<float>(F);
}

// -------------------------------------------------------------- the models
void form_factor(int p, int ph, int species, int atom, float s2, const rvec3& h, float& gr, float& gi,
                 slot_derivatives* dgr, slot_derivatives* dgi) {
  const pp::atom_state& at = rs.atom[atom];
  const std::string typ = four(at.Typ);
  // Leaves before the clearing below, since spher_ffactor clears both arrays itself.
  if (typ == "SASH") return spher_ffactor(p, ph, species, atom, s2, h, gr, gi, dgr, dgi);
  clear(dgr);
  clear(dgi);
  const auto& prm = at.atom_param;
  const double Q = 4.0 * pi * std::sqrt(static_cast<double>(s2));
  const bool want = derivatives_wanted();
  const int s = std::abs(species);
  const pp::species_entry& sp = rs.pattern[p].species(std::min(s, pp::N_SPE));
  // These values stand for the branches that return without setting them, such as SPHE with a kind
  // other than 1 or 2.
  gr = 1.0f;
  gi = 0.0f;

  if (typ == "SPHS") {
    const double R = prm[19].value, N = prm[20].value, x = Q * R;
    const double fc = detail::chemical_factor(p, species, s2);
    gr = static_cast<float>(fc * N * sinc(x));
    // The imaginary part carries neither N nor the profile, so it depends on neither refined slot
    // and dgi stays zero.
    gi = sp.Dfpp;
    if (want && dgr) {
      (*dgr)[19] = static_cast<float>(fc * N * Q * dsinc(x));
      (*dgr)[20] = static_cast<float>(fc * sinc(x));
    }
    return;
  }
  if (typ == "ANOM") {
    const auto& k = sp.species_coef;
    // Four Gaussians and a constant from the species table, plus parameter 19 as an additive real
    // correction; parameter 20 is the whole imaginary part. Both enter linearly, hence the
    // derivatives of 1.
    gr = k[1] * std::exp(-k[2] * s2) + k[3] * std::exp(-k[4] * s2) + k[5] * std::exp(-k[6] * s2) +
         k[7] * std::exp(-k[8] * s2) + k[9] + prm[19].value;
    gi = prm[20].value;
    if (want && dgr) (*dgr)[19] = 1.0f;
    if (want && dgi) (*dgi)[20] = 1.0f;
    return;
  }
  if (typ == "SPHE") {
    const double R = prm[19].value, A = prm[20].value, x = Q * R;
    // The kind is a real parameter cut to an integer, so 1.9 selects kind 1.
    const int kind = static_cast<int>(prm[21].value);
    double e = 1, de = 0;
    if (kind == 1)
      sphere_profile(x, e, de);
    else if (kind == 2)
      second_profile(x, e, de);
    if (kind == 1 || kind == 2) {
      gr = static_cast<float>(A * e);
      if (dgr) {
        (*dgr)[19] = static_cast<float>(A * de * Q);
        (*dgr)[20] = static_cast<float>(e);
      }
    }
    return;
  }
  for (int k = 9; k <= 15; ++k)
    if (typ == look_scatt::object_keywords[k - 1]) return;  // magnetic objects: g = 1

  // Shaped objects.
  if (rs.current_cycle != form_objects_cycle) reset_form_objects();
  // The range tests come first, so the table is not read with a bad index; form_1 then stops the
  // run for such an atom.
  if (atom < 1 || atom > max_form_objects || form_objects(atom).set == 0) form_1(atom);
  const crystal_types::crystal_cell_type& cell = rs.phase[ph].phase_cell;
  rvec3 hc{};
  for (int i = 0; i < 3; ++i)
    hc[i] = cell.Orth_Cr_cel[0][i] * h[0] + cell.Orth_Cr_cel[1][i] * h[1] + cell.Orth_Cr_cel[2][i] * h[2];
  const double len = std::sqrt(hc[0] * static_cast<double>(hc[0]) + hc[1] * static_cast<double>(hc[1]) +
                               hc[2] * static_cast<double>(hc[2]));
  rvec3 n = {0.0f, 0.0f, 1.0f};
  if (Q > 1.0e-8 && len > 0)
    for (int i = 0; i < 3; ++i) n[i] = static_cast<float>(hc[i] / len);
  gr = form_2(atom, n, static_cast<float>(Q), want ? dgr : nullptr);
  gi = 0.0f;
}

// Evaluates (fc + i Dfpp) P sqrt(4 pi) times the sum over j of i^l c_j Y_j j_l(Q R), with R in
// slot 19, P in slot 20 and c_j in slot 20 + j. For a lone l = 0 term with c = 1 and Y = 1/sqrt(4
// pi), the root cancels and fc P sin(QR)/(QR) remains as the real part.
void spher_ffactor(int p, int ph, int species, int atom, float s2, const rvec3& h, float& gr, float& gi,
                   slot_derivatives* dgr, slot_derivatives* dgi) {
  clear(dgr);
  clear(dgi);
  const pp::atom_state& at = rs.atom[atom];
  const auto& prm = at.atom_param;
  const int s = std::min(std::abs(species), pp::N_SPE);
  const pp::species_entry& sp = rs.pattern[p].species(s);
  const double Q = 4.0 * pi * std::sqrt(static_cast<double>(s2));
  const double root4pi = std::sqrt(4.0 * pi);
  const double P = prm[20].value, R = prm[19].value;
  const double fc = detail::chemical_factor(p, species, s2);
  const double Fr = fc * P * root4pi, Fi = sp.Dfpp * P * root4pi;
  // An atom whose set number is out of range, or whose set has no terms, contributes zero. Set
  // numbers count from 1.
  gr = gi = 0.0f;
  if (at.Spc < 1 || at.Spc >= static_cast<int>(rs.sash_model.size())) return;
  const pp::sash_model_type& set = rs.sash_model[static_cast<std::size_t>(at.Spc)];
  const int nh = std::min(set.n_terms, pp::MAX_SASH_TERMS);
  if (nh < 1) return;
  const rvec3 uc = reflections_utilities::unit_cart_hklr(h, rs.phase[ph].phase_cell);
  const float u[3] = {uc[0], uc[1], uc[2]};
  const bool ylmp = fortio::trim(set.type) == "ylmp";
  int lmax = 0;
  // All harmonics share the argument Q R, so one sphjn call up to the largest l serves the whole
  // sum.
  for (int j = 1; j <= nh; ++j) lmax = std::max(lmax, set.index(j)[0]);
  lmax = std::clamp(lmax, 0, 30);
  std::array<double, 32> jn{}, djn{};
  int nm = 0;
  const double x = Q * R;
  spherical_harmonics::sphjn(lmax, x, nm, std::span<double>(jn.data(), static_cast<std::size_t>(lmax + 1)),
                             std::span<double>(djn.data(), static_cast<std::size_t>(lmax + 1)));
  double Sr = 0, Si = 0, Dr = 0, Di = 0;  // S and sum i^l c Y j'_l
  // Stored without c_j, because the derivative with respect to c_j is just the common factor times
  // this value; it also holds when c_j is 0.
  fortio::one_based<double, pp::MAX_SASH_TERMS> yr{}, yi{};  // i^l Y j_l of each harmonic
  for (int j = 1; j <= nh; ++j) {
    const auto& ix = set.index(j);
    const int l = std::max(0, ix[0]);
    const double Y = ylmp ? spherical_harmonics::real_spher_harm_ucvec(l, ix[1], ix[2], u)
                          : spherical_harmonics::cubic_harm_ucvec(l, ix[1], u);
    const double cj = prm[static_cast<std::size_t>(20 + j)].value;
    const double t = Y * jn[static_cast<std::size_t>(l)], dt = Y * djn[static_cast<std::size_t>(l)];
    double re = 0, im = 0, dre = 0, dim = 0;
    // For l = 6, l % 4 = 2 and i^6 = -1, so the term goes to the real part with its sign changed.
    switch (l % 4) {  // i^l
      case 0: re = t; dre = dt; break;
      case 1: im = t; dim = dt; break;
      case 2: re = -t; dre = -dt; break;
      default: im = -t; dim = -dt; break;
    }
    yr(j) = re;
    yi(j) = im;
    Sr += cj * re;
    Si += cj * im;
    Dr += cj * dre;
    Di += cj * dim;
  }
  gr = static_cast<float>(Fr * Sr - Fi * Si);
  gi = static_cast<float>(Fr * Si + Fi * Sr);
  if (!derivatives_wanted() || !dgr || !dgi) return;
  auto put = [&](int slot, double ar, double ai, double br, double bi) {  // (a) x (b)
    (*dgr)[static_cast<std::size_t>(slot)] = static_cast<float>(ar * br - ai * bi);
    (*dgi)[static_cast<std::size_t>(slot)] = static_cast<float>(ar * bi + ai * br);
  };
  put(19, Q * Fr, Q * Fi, Dr, Di);
  // The factor is rebuilt without P rather than dividing the result by P, so the derivative is
  // right at P = 0 too.
  put(20, fc * root4pi, sp.Dfpp * root4pi, Sr, Si);
  for (int j = 1; j <= nh; ++j) put(20 + j, Fr, Fi, yr(j), yi(j));
}

}  // namespace structure_factors_mod
