// crystal_types: the cell record, its metrics and matrices, the cell report
// and the record's byte image.
//
// Arithmetic is done in double from the 32-bit inputs and rounded to float
// where a field or a result is stored, or where a step rounds on purpose (the
// volume factor, the sines of the reciprocal angles).
#include "TSLB_cryst_types.h"

#include <cmath>
#include <limits>

#include "TSLB_math_3D.h"
#include "TSLB_math_gen.h"
#include "fortio.h"
#include "fortio_binary.h"

namespace crystal_types {

// Raised through set_message and cleared at the start of set_crystal_cell, so it tells the outcome
// of the latest cell set.
bool err_crys = false;
// The message keeps one fixed length, blank padded, also when there is no error.
std::string err_crys_mess(err_crys_mess_len, ' ');

void init_err_crys() {
  err_crys = false;
  err_crys_mess.assign(err_crys_mess_len, ' ');
}

namespace {

// Angles below this, in degrees, count as not given and stand for 90.
constexpr float min_angle = 1.0e-5f;

double cosd(float x) { return math_gen::cosd_dp(static_cast<double>(x)); }
double sind(float x) { return math_gen::sind_dp(static_cast<double>(x)); }

// Only the first letter decides. A missing or empty code, or another letter, selects the frame
// with z along c.
bool frame_a(std::optional<std::string_view> cartype) {
  return cartype && !cartype->empty() && (cartype->front() == 'A' || cartype->front() == 'a');
}

void set_message(std::string_view text) {
  err_crys = true;
  err_crys_mess = fortio::fixlen(text, err_crys_mess_len);
}

// m x v in double.
std::array<double, 3> mat_vec(const rmat3& m, const std::array<double, 3>& v) {
  // Results stay in double so that products can be chained, as cart_vector does, with a single
  // rounding at the end.
  std::array<double, 3> r{};
  for (int i = 0; i < 3; ++i)
    r[i] = static_cast<double>(m[i][0]) * v[0] + static_cast<double>(m[i][1]) * v[1] +
           static_cast<double>(m[i][2]) * v[2];
  return r;
}

rvec3 to_float(const std::array<double, 3>& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

}  // namespace

// ---------------------------------------------------------------- images

void write_image(const crystal_cell_type& c, std::span<std::uint8_t, crystal_cell_image_size> out) {
  // The order of these calls is the layout of the image, and read_image must repeat it step by
  // step; a field moved in one has to move in the other. Six vectors, four matrices and two
  // volumes take 224 bytes, and the frame letter with its gap brings this to 228.
  fortio::le_writer w(out);
  w.reals(c.cell);
  w.reals(c.ang);
  w.reals(c.cell_std);
  w.reals(c.ang_std);
  w.reals(c.rcell);
  w.reals(c.rang);
  // Matrices are held by rows in memory but go to the image column by column.
  w.mat3_by_columns(c.GD);
  w.mat3_by_columns(c.GR);
  w.mat3_by_columns(c.Cr_Orth_cel);
  w.mat3_by_columns(c.Orth_Cr_cel);
  w.f32(c.cell_vol);
  w.f32(c.rcell_vol);
  w.byte(c.cart_type);
  // Fills the image up to a multiple of four bytes after the single letter.
  w.gap(3);
}

std::array<std::uint8_t, crystal_cell_image_size> write_image(const crystal_cell_type& cell) {
  std::array<std::uint8_t, crystal_cell_image_size> img{};
  write_image(cell, std::span<std::uint8_t, crystal_cell_image_size>(img));
  return img;
}

// Takes the derived fields as stored: volumes, reciprocal cell and matrices are not computed again
// or compared with the cell.
void read_image(std::span<const std::uint8_t, crystal_cell_image_size> in, crystal_cell_type& c) {
  fortio::le_reader r(in);
  r.reals(c.cell);
  r.reals(c.ang);
  r.reals(c.cell_std);
  r.reals(c.ang_std);
  r.reals(c.rcell);
  r.reals(c.rang);
  r.mat3_by_columns(c.GD);
  r.mat3_by_columns(c.GR);
  r.mat3_by_columns(c.Cr_Orth_cel);
  r.mat3_by_columns(c.Orth_Cr_cel);
  c.cell_vol = r.f32();
  c.rcell_vol = r.f32();
  c.cart_type = r.byte();
  r.gap(3);
}

// ------------------------------------------------------- cell and metrics

void recip(const rvec3& a, const rvec3& ang, rvec3& ar, rvec3& angr, float& vol, float& volr) {
  const double ca = cosd(ang[0]), cb = cosd(ang[1]), cg = cosd(ang[2]);
  const double sa = sind(ang[0]), sb = sind(ang[1]), sg = sind(ang[2]);
  // Volume of the cell with unit edges: 1 for right angles, and sqrt(0.5) = 0.707 for three angles
  // of 60. The absolute value keeps the root defined even for angles that close no cell, so a
  // finite volume does not prove a valid cell.
  const float s = static_cast<float>(std::sqrt(std::fabs(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg)));
  vol = static_cast<float>(static_cast<double>(s) * a[0] * a[1] * a[2]);
  // The rounded volume is used from here on, so the reciprocal values agree with the volume that
  // is stored.
  const double v = vol;
  volr = static_cast<float>(1.0 / v);
  ar[0] = static_cast<float>(static_cast<double>(a[1]) * a[2] * sa / v);
  ar[1] = static_cast<float>(static_cast<double>(a[0]) * a[2] * sb / v);
  ar[2] = static_cast<float>(static_cast<double>(a[0]) * a[1] * sg / v);
  // Cosine rule for the reciprocal angles. With alpha = beta = 90 and gamma = 120, the last of the
  // three lines takes the arc cosine of 0.5, so gamma* = 60.
  angr[0] = math_gen::acosd_sp(static_cast<float>((cb * cg - ca) / (sb * sg)));
  angr[1] = math_gen::acosd_sp(static_cast<float>((ca * cg - cb) / (sa * sg)));
  angr[2] = math_gen::acosd_sp(static_cast<float>((ca * cb - cg) / (sa * sb)));
}

// Element (i, j) is the scalar product of axes i and j, so the angle used is the one named after
// the third axis. With a = b = 3 and gamma = 120, g[0][1] = -4.5. Reciprocal lengths and angles
// give the reciprocal tensor in the same way.
rmat3 metrics(const rvec3& a, const rvec3& ang) {
  const double a1 = a[0], a2 = a[1], a3 = a[2];
  rmat3 g{};
  g[0][0] = static_cast<float>(a1 * a1);
  g[1][1] = static_cast<float>(a2 * a2);
  g[2][2] = static_cast<float>(a3 * a3);
  g[0][1] = g[1][0] = static_cast<float>(a1 * a2 * cosd(ang[2]));
  g[0][2] = g[2][0] = static_cast<float>(a1 * a3 * cosd(ang[1]));
  g[1][2] = g[2][1] = static_cast<float>(a2 * a3 * cosd(ang[0]));
  return g;
}

// The columns are the cell axes in Cartesian components, so the matrix times fractional
// coordinates gives Cartesian ones. It is upper triangular in the first frame and lower triangular
// in the second.
void get_cryst_orthog_matrix(const rvec3& cellv, const rvec3& ang, rmat3& crystort,
                             std::optional<std::string_view> cartype) {
  const double a = cellv[0], b = cellv[1], c = cellv[2];
  const double ca = cosd(ang[0]), cb = cosd(ang[1]), cg = cosd(ang[2]);
  const double sa = sind(ang[0]), sb = sind(ang[1]), sg = sind(ang[2]);
  crystort = rmat3{};
  if (frame_a(cartype)) {
    // x along a, y in the ab-plane, z along c*.
    const double cas = (cb * cg - ca) / (sb * sg);
    // Here cas is the cosine of alpha*. Angles that close no cell push it beyond 1 in size and the
    // root becomes NaN, which set_crystal_cell looks for afterwards.
    const double sas = static_cast<float>(std::sqrt(1.0 - cas * cas));
    crystort[0][0] = static_cast<float>(a);
    crystort[0][1] = static_cast<float>(b * cg);
    crystort[0][2] = static_cast<float>(c * cb);
    crystort[1][1] = static_cast<float>(b * sg);
    crystort[1][2] = static_cast<float>(-c * sb * cas);
    crystort[2][2] = static_cast<float>(c * sb * sas);
  } else {
    // z along c, y in the bc-plane, x along a*.
    const double cgs = (ca * cb - cg) / (sa * sb);
    // The same step with gamma*, whose cosine is cgs.
    const double sgs = static_cast<float>(std::sqrt(1.0 - cgs * cgs));
    crystort[0][0] = static_cast<float>(a * sb * sgs);
    crystort[1][0] = static_cast<float>(-a * sb * cgs);
    crystort[1][1] = static_cast<float>(b * sa);
    crystort[2][0] = static_cast<float>(a * cb);
    crystort[2][1] = static_cast<float>(b * ca);
    crystort[2][2] = static_cast<float>(c);
  }
}

// Fills the record in an order that matters: angles are corrected first, then come the reciprocal
// cell, the matrix, its inverse and the metric tensors. Bad parameters are reported through
// err_crys. By then the cell, the reciprocal cell and the matrix have already been replaced, while
// GD and GR keep their former contents.
void set_crystal_cell(const rvec3& cellv, const rvec3& angl, crystal_cell_type& celda,
                      std::optional<std::string_view> cartype, std::optional<rvec3> cell_sig,
                      std::optional<rvec3> ang_sig) {
  init_err_crys();
  // Uncertainties count only as a pair; if one of them is missing, both are set to zero.
  if (cell_sig && ang_sig) {
    celda.cell_std = *cell_sig;
    celda.ang_std = *ang_sig;
  } else {
    celda.cell_std = rvec3{};
    celda.ang_std = rvec3{};
  }
  celda.cell = cellv;
  celda.ang = angl;
  // Zero and negative angles become 90 as well, so a cell given with angles 0, 0, 0 is orthogonal.
  for (float& x : celda.ang)
    if (x < min_angle) x = 90.0f;
  recip(celda.cell, celda.ang, celda.rcell, celda.rang, celda.cell_vol, celda.rcell_vol);
  get_cryst_orthog_matrix(celda.cell, celda.ang, celda.Cr_Orth_cel, cartype);
  // Keeps the first letter as given, and a blank for an empty code. The listing reads a blank as
  // the frame with z along c, which agrees with the choice made by frame_a.
  if (cartype)
    celda.cart_type = cartype->empty() ? ' ' : cartype->front();
  else
    celda.cart_type = 'C';
  int ifail = 0;
  math_3d::matrix_inverse(celda.Cr_Orth_cel, celda.Orth_Cr_cel, ifail);
  // Angles that close no cell (one above the sum of the other two) leave
  // the sines of the matrix undefined: such a matrix is no cell either.
  bool finite = true;
  for (const auto& row : celda.Cr_Orth_cel)
    for (float x : row) finite = finite && std::isfinite(x);
  // Either sign of trouble is enough: a failed inversion or an element that is not finite.
  if (ifail != 0 || !finite) {
    set_message(" Bad cell parameters");
    return;
  }
  // The exact zeros of the inverse carry no sign (the adjugate's products
  // of a zero by a negative element would print as -0.000000).
  for (auto& row : celda.Orth_Cr_cel)
    for (float& x : row) x += 0.0f;
  celda.GD = metrics(celda.cell, celda.ang);
  celda.GR = metrics(celda.rcell, celda.rang);
}

// Gives the derivative of the Cr_Orth_cel matrix for each of the six cell parameters. Angle
// derivatives are per radian, though the angles are stored in degrees, so a step in degrees must
// first be multiplied by pi/180. The frame comes from cartype, not from the record's cart_type,
// and must match the one the matrix was built with.
void get_deriv_orth_cell(const crystal_cell_type& cellp, rmat3_deriv& de_orthcell,
                         std::optional<std::string_view> cartype) {
  const double a = cellp.cell[0], b = cellp.cell[1], c = cellp.cell[2];
  const double ca = cosd(cellp.ang[0]), cb = cosd(cellp.ang[1]), cg = cosd(cellp.ang[2]);
  const double sa = sind(cellp.ang[0]), sb = sind(cellp.ang[1]), sg = sind(cellp.ang[2]);
  // Starts at zero, so only elements that depend on a parameter are set below.
  std::array<std::array<std::array<double, 3>, 3>, 6> d{};
  // d[k][i][j]: parameters a, b, c, alpha, beta, gamma.
  if (frame_a(cartype)) {
    // Rows (a, b cg, c cb); (0, b sg, c X/sg); (0, 0, c Y).
    const double x = ca - cb * cg;
    // Equals sin(beta) sin(alpha*), the height of the cell along z per unit of c. It divides
    // several terms below, so the cell must not be flat.
    const double y = static_cast<float>(std::sqrt(sb * sb - (x / sg) * (x / sg)));
    d[0][0][0] = 1.0;
    d[1][0][1] = cg;
    d[1][1][1] = sg;
    d[2][0][2] = cb;
    d[2][1][2] = x / sg;
    d[2][2][2] = y;
    d[3][1][2] = -c * sa / sg;
    d[3][2][2] = c * sa * x / (sg * sg * y);
    d[4][0][2] = -c * sb;
    d[4][1][2] = c * sb * cg / sg;
    d[4][2][2] = c * (sb * cb - sb * cg * x / (sg * sg)) / y;
    d[5][0][1] = -b * sg;
    d[5][1][1] = b * cg;
    // The quotient rule on x/sg, shortened with sin^2 + cos^2 = 1, leaves (cb - ca cg) / sg^2.
    d[5][1][2] = c * (cb - ca * cg) / (sg * sg);
    d[5][2][2] = -c * x * (cb - ca * cg) / (sg * sg * sg * y);
  } else {
    // Rows (a V, 0, 0); (a W, b sa, 0); (a cb, b ca, c).
    const double w = (cg - ca * cb) / sa;
    // Equals sin(beta) sin(gamma*), so a times v is the first diagonal element of the matrix.
    const double v = static_cast<float>(std::sqrt(sb * sb - w * w));
    // Derivative of w with respect to alpha, shared by the two alpha terms in the first column.
    const double wp = (cb - ca * cg) / (sa * sa);
    d[0][0][0] = v;
    d[0][1][0] = w;
    d[0][2][0] = cb;
    d[1][1][1] = sa;
    d[1][2][1] = ca;
    d[2][2][2] = 1.0;
    d[3][0][0] = -a * w * wp / v;
    d[3][1][0] = a * wp;
    d[3][1][1] = b * ca;
    d[3][2][1] = -b * sa;
    d[4][0][0] = a * (sb * cb - w * ca * sb / sa) / v;
    d[4][1][0] = a * ca * sb / sa;
    d[4][2][0] = -a * sb;
    d[5][0][0] = a * w * sg / (sa * v);
    d[5][1][0] = -a * sg / sa;
  }
  for (int k = 0; k < 6; ++k)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) de_orthcell[k][i][j] = static_cast<float>(d[k][i][j]);
}

// Turns components along the direct axes (D) or the reciprocal axes (R) into a Cartesian vector.
// Another or an empty code gives the zero vector and raises no error.
rvec3 cart_vector(std::string_view code, const rvec3& v, const crystal_cell_type& celda) {
  const std::array<double, 3> vd{v[0], v[1], v[2]};
  const char k = code.empty() ? ' ' : code.front();
  switch (k) {
    case 'D':
    case 'd':
      return to_float(mat_vec(celda.Cr_Orth_cel, vd));
    case 'R':
    case 'r':
      // GR first turns reciprocal components into direct ones. In an orthogonal cell with a = 4,
      // the vector (1,0,0) becomes 1/16 along a, and the matrix makes that 0.25, the length of a*.
      return to_float(mat_vec(celda.Cr_Orth_cel, mat_vec(celda.GR, vd)));
    default:
      return rvec3{};
  }
}

rvec3 cart_u_vector(std::string_view code, const rvec3& v, const crystal_cell_type& celda) {
  rvec3 u = cart_vector(code, v, celda);
  const double len = std::sqrt(static_cast<double>(u[0]) * u[0] + static_cast<double>(u[1]) * u[1] +
                               static_cast<double>(u[2]) * u[2]);
  // A zero vector, including the one from an unknown code, comes back unchanged instead of being
  // divided by zero.
  if (len > 0.0)
    for (float& x : u) x = static_cast<float>(x / len);
  return u;
}

// Rotation by phi degrees about the axis u. With a cell, u is given in components along the direct
// axes; with a null pointer it is already Cartesian. About z, a phi of 90 carries x onto y.
rmat3 rot_matrix(const rvec3& u, float phi, const crystal_cell_type* celda) {
  std::array<double, 3> n{u[0], u[1], u[2]};
  if (celda) n = mat_vec(celda->Cr_Orth_cel, n);
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // An axis too short to normalize is replaced by z.
  if (len < static_cast<double>(std::numeric_limits<float>::min())) {
    n = {0.0, 0.0, 1.0};
  } else {
    for (double& x : n) x /= len;
  }
  const double c = math_gen::cosd_sp(phi), s = math_gen::sind_sp(phi), t = 1.0 - c;
  const double x = n[0], y = n[1], z = n[2];
  const double r[3][3] = {{x * x * t + c, x * y * t - z * s, x * z * t + y * s},
                          {x * y * t + z * s, y * y * t + c, y * z * t - x * s},
                          {x * z * t - y * s, y * z * t + x * s, z * z * t + c}};
  rmat3 m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = static_cast<float>(r[i][j]);
  return m;
}

// -------------------------------------------------------------- listing

void write_crystal_cell(const crystal_cell_type& celda, std::optional<int> lun) {
  const int u = lun.value_or(fortio::unit_stdout);
  const auto blank = [u] { fortio::write(u, "(a)", ""); };
  blank();
  fortio::write(u, "(a)", "        Metric information:");
  fortio::write(u, "(a)", "        -------------------");
  blank();
  fortio::write(u, "(a)", " => Direct cell parameters:");
  blank();
  fortio::write(u, "(a,f12.4,a,f12.4,a,f12.4)", "         a = ", celda.cell[0], "      b = ", celda.cell[1],
                "      c = ", celda.cell[2]);
  fortio::write(u, "(a,f12.3,a,f12.3,a,f12.3)", "     alpha = ", celda.ang[0], "   beta = ", celda.ang[1],
                "  gamma = ", celda.ang[2]);
  fortio::write(u, "(a,f12.4)", "                        Direct Cell Volume = ", celda.cell_vol);
  blank();
  fortio::write(u, "(a)", " => Reciprocal cell parameters:");
  blank();
  fortio::write(u, "(a,f12.6,a,f12.6,a,f12.6)", "         a*= ", celda.rcell[0], "      b*= ", celda.rcell[1],
                "      c*= ", celda.rcell[2]);
  fortio::write(u, "(a,f12.3,a,f12.3,a,f12.3)", "     alpha*= ", celda.rang[0], "   beta*= ", celda.rang[1],
                "  gamma*= ", celda.rang[2]);
  fortio::write(u, "(a,f12.8)", "                    Reciprocal Cell Volume = ", celda.rcell_vol);
  blank();
  fortio::write(u, "(a)", " => Direct and Reciprocal Metric Tensors:");
  blank();
  fortio::write(u, "(a)", "                   GD                                       GR");
  // One output line carries row i of both tensors, side by side under the joint heading.
  for (int i = 0; i < 3; ++i) fortio::write(u, "(3f12.4,6x,3f12.6)", celda.GD[i], celda.GR[i]);
  blank();
  // Must accept the same letters as frame_a, or the text would name a frame other than the one the
  // matrix was built in.
  if (celda.cart_type == 'A' || celda.cart_type == 'a')
    fortio::write(u, "(a)", " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ");
  else
    fortio::write(u, "(a)", " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  blank();
  fortio::write(u, "(a)", "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
  fortio::write(u, "(a)", "              Cr_Orth_cel                               Orth_Cr_cel  ");
  for (int i = 0; i < 3; ++i) fortio::write(u, "(3f12.4,6x,3f12.6)", celda.Cr_Orth_cel[i], celda.Orth_Cr_cel[i]);
}

// Returns the first fault found: single values in the order given, then the angles together, and
// the metric last. The index counts from 0 to 5 through the parameters and is -1 when the fault
// belongs to the cell as a whole. Later tests rely on the values having passed the earlier ones.
cell_fault_found find_cell_fault(std::span<const float, 6> p, cell_rules rules) {
  using kind = cell_fault_found::kind;
  auto fault = [](kind what, int index) {
    cell_fault_found f;
    f.what = what;
    f.index = index;
    return f;
  };
  float ang[3];
  for (int k = 0; k < 6; ++k) {
    const float x = p[static_cast<std::size_t>(k)];
    if (!std::isfinite(x)) return fault(kind::not_finite, k);
    if (k < 3) {
      if (!(x > 0.0f)) return fault(kind::not_positive_edge, k);
      continue;
    }
    // When small angles stand for 90, zero is allowed here and replaced below, as set_crystal_cell
    // would do; otherwise zero is refused.
    const bool in_range = rules.small_angle_is_right ? (x >= 0.0f && x < 180.0f) : (x > 0.0f && x < 180.0f);
    if (!in_range) return fault(kind::angle_out_of_range, k);
    ang[k - 3] = rules.small_angle_is_right && x < min_angle ? 90.0f : x;
  }
  const float sum = ang[0] + ang[1] + ang[2];
  // Three angles of 120 add up to 360 and leave the axes in one plane.
  if (!(sum < 360.0f)) return fault(kind::angles_reach_360, -1);
  // The sum less the angle itself is the sum of the other two. For 100, 40, 50 the total is 190,
  // and 100 is not below 90, so alpha is reported with index 3.
  for (int k = 0; k < 3; ++k)
    if (!(ang[k] < sum - ang[k])) return fault(kind::angle_not_below_others, k + 3);
  if (!rules.metric_check) return {};
  const double d2r = 3.14159265358979323846 / 180.0;
  const double ca = std::cos(ang[0] * d2r), cb = std::cos(ang[1] * d2r), cg = std::cos(ang[2] * d2r);
  // This is the square of the unit-edge volume that recip takes the root of. The bound refuses
  // nearly flat cells that pass the angle tests, where rounding would dominate the result.
  if (!(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg > 1.0e-6)) return fault(kind::no_volume, -1);
  crystal_cell_type cell;
  // Builds a trial cell to see whether the results fit in a float. This clears err_crys, and may
  // set it, so with the metric check on, the module's error state does not survive the call.
  set_crystal_cell({p[0], p[1], p[2]}, {ang[0], ang[1], ang[2]}, cell, "A");
  bool usable = std::isfinite(cell.cell_vol) && cell.cell_vol > 0.0f;
  // The volume alone is not enough. Edges of 1e25, 1e-25 and 1 have volume 1, but the square of a*
  // is 1e-50, which is stored as zero.
  for (int i = 0; i < 3; ++i) usable = usable && std::isfinite(cell.GR[i][i]) && cell.GR[i][i] > 0.0f;
  if (!usable) {
    cell_fault_found f = fault(kind::volume_out_of_range, -1);
    // Handed back so that the caller can show the volume that did not fit.
    f.volume = cell.cell_vol;
    return f;
  }
  return {};
}

// Puts the first fault into words under the default rules; an empty string means that none was
// found.
std::string cell_fault(std::span<const float, 6> p) {
  static const char* const names[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
  const cell_fault_found f = find_cell_fault(p);
  auto value = [&](int k) {
    return std::string(names[k]) + " = " + fortio::trim(fortio::adjustl(fortio::write_str("(g14.6)", p[static_cast<std::size_t>(k)])));
  };
  using kind = cell_fault_found::kind;
  switch (f.what) {
    case kind::none: return {};
    case kind::not_finite:
    case kind::not_positive_edge:
      // The same kind covers edges and angles, and the index tells them apart: 0 to 2 are edges.
      if (f.index < 3) return value(f.index) + " is not a positive cell edge";
      return value(f.index) + " is not an angle between 0 and 180 degrees";
    case kind::angle_out_of_range: return value(f.index) + " is not an angle between 0 and 180 degrees";
    case kind::angles_reach_360: return "the three angles add up to 360 degrees or more: they close no cell";
    case kind::angle_not_below_others: return value(f.index) + " is not below the sum of the other two angles: no cell";
    case kind::no_volume:
    case kind::volume_out_of_range: break;  // not found without the metric check
  }
  return {};
}

}  // namespace crystal_types
