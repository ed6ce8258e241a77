// The microstructure file (.mic) of a phase in a pattern.
#include "fexpu_micro.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_maps.h"
#include "TSLB_math_3D.h"
#include "TSLB_symmetry.h"
#include "fortio_binary.h"

#include "fortio.h"
#include "fmicro.h"
#include "pnutil.h"
#include "pravon_inout.h"
#include "pseudo_voigt_mod.h"
#include "reflections_mod.h"

namespace {

namespace pp = pravon_params;
namespace ps = pravon_params::prof_slot;

// micro_close closes this unit, so it must be open before micro_comment writes the header and stay
// open until the last reflection of the phase is written.
constexpr int mic_unit = 29;
constexpr float sqrt_ln2_pi = 0.4697186f;  // sqrt(ln 2 / pi)
constexpr float inv_pi = 0.3183099f;
constexpr float deg = 0.01745329f;

const pp::refinement_state_type& rs() { return pp::refinement_state; }
// Current value of one profile parameter of phase ph in pattern p. slot is an index from
// prof_slot; slot_of below returns the whole coded value where the parameter number is needed too.
float prof(int ph, int p, int slot) {
  return rs().phase_pattern(ph)(p)
      .prof_param(slot)
      .value;
}
// The integral breadth of a pseudo-Voigt of FWHM h and mixing eta.
float breadth(float h, float eta) { return 0.5f * h / ((1.0f - eta) * sqrt_ln2_pi + eta * inv_pi); }

void line(std::string_view text) { fortio::write(mic_unit, "(a)", std::string(text)); }

// The reciprocal-metric coefficients of the phase's cell, as the size and
// strain models take them.
micro_structure_mod::metric_type metric_of(int ph) {
  // The off-diagonal terms are doubled and only the upper triangle is filled, so that one term per
  // pair of indices gives the full quadratic form. With GR[0][1] = 0.01, G[0][1] = 0.02 and the
  // term h*k*0.02 equals the two symmetric terms h*k*0.01.
  const auto& GR = rs().phase(ph).phase_cell.GR;
  micro_structure_mod::metric_type G{};
  G[0][0] = GR[0][0];
  G[1][1] = GR[1][1];
  G[2][2] = GR[2][2];
  G[0][1] = 2.0f * GR[0][1];
  G[0][2] = 2.0f * GR[0][2];
  G[1][2] = 2.0f * GR[1][2];
  return G;
}


}  // namespace

// Writes the heading of the .mic file according to the unit of the scattering variable: the full
// explanation for Uni = 0, one notice for Uni = 1 and nothing for other values.
void micro_comment(int phase, int pattern) {
  const pp::pattern_state& pat = rs().pattern(pattern);
  if (pat.Uni == 1) {
    line("!   Microstructural analysis not available at present for T.O.F.");
    return;
  }
  if (pat.Uni != 0) return;
  line("!  MICRO-STRUCTURAL ANALYSIS FROM PRAVON (still under development!)");
  line("!  ==================================================================");
  fortio::write(mic_unit, "(2(a,i3),1x,a30)", "!  Pattern No:", pattern, " Phase No: ", phase,
                rs().phase(phase).phase_name);
  line("!  Code of PCR-file: " + fortio::fixlen(pravon_inout::job_code, pravon_inout::name_length));
  line("!  Date and Time   : " + fortio::fixlen(pravon_util::run_date_text, 70));
  // The last string heads the columns of the long record of micro_structure, and the "In such a
  // case the items are" string lists those of its short record. Change them together with the
  // formats there.
  for (const char* t : {
           "!  Micro-structural analysis based in the parameters used in the input control file PCR",
           "!  The values are given for each individual reflection in order to take into account eventual "
           "anisotropic broadening",
           "!  In some cases the comment \"<- Resolution limited\" appears, this means that the reflection is not "
           "broadened",
           "!  In such a case the items are: s, HGo, HGi, HLo, HLi, HG^2, HL, h, k, l, ivk",
           "!  If negative values for HG^2 or HL are calculated, the resolution may be wrong",
           "!   ",
           "!  A summary of Micro-structural model is given at the end of the file.",
           "!  FWHM (HG, HL, ...) are given in the same unit as that of the scattering variable",
           "!  Integral breadths (Beta) are given in reciprocal lattice units (1/angstroms) x 1000",
           "!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)",
           "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)",
           "!  The strain here correspond to 1/4 of the apparent strain defined by Stokes and Wilson",
           "!  It is the so-called Maximum (upper limit) strain, related by a constant factor to the ",
           "!  root-mean-square-strain (RMSS). In case of Gaussian distribution; e(RMS)=SQRT(2/pi) e ",
           "!",
           "!  An apparent size equal to 99999 means no size broadening",
           "!  The following items are output:",
           "!     s=1/d : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM    ",
           "!                                    HLo, HLi: observed and instrumental Lorentzian FWHM    ",
           "!     betaG, betaL, beta: Gaussian, Lorentzian and total Sample Integral Breadth   ",
           "!      ",
           "!     beta is calculated with the formula of De Keijser et al., J. Appl. Cryst. 15 (1982) 308",
           "!     For internal calculations we use beta_TCH  (see below)  ",
           "!      ",
           "!     betaVo, HpVo,  eta: Integral Breadth, FWHM and eta values of the total observed pseudo-Voigt "
           "profile ",
           "!      ",
           "!     The apparent sizes/strains are calculated for each reflection using the formula:  ",
           "!      ",
           "!      App-size (Angstroms) =  1/(Beta-size)",
           "!      Max-strain (%%) =  1/2 (Beta-strain) * d(hkl) = 1/4 eta(app-strain Stokes-Wilson)",
           "!      ",
           "!      (Beta-size) is obtained from the size parameters contributing to the FWHM:",
           "!              FWHM^2 (G-size) = Hgz^2 = IG/cos^2(theta)",
           "!              FWHM   (L-size) = Hlz   = ( Y + F(Sz))/cos(theta) ",
           "!     (Beta-strain) is obtained from the strain parameters contributing to the FWHM: ",
           "!              FWHM^2 (G-strain) = Hgs^2 =   = (U+[(1-z)DST]^2) tan^2(theta) ",
           "!              FWHM   (L-strain) = Hls   = (X+ z DST) tan(theta) ",
           "!      ",
           "!       In both cases (H,eta) are calculated from TCH formula and then Beta-pV is calculated",
           "!                beta-pV= 0.5*H/( eta/pi+(1.0-eta)/sqrt(pi/Ln2))",
           "!      ",
           "!      The standard deviations appearing in the global average apparent size and strain is",
           "!      calculated using the different reciprocal lattice directions. ",
           "!      It is a measure of the degree of anisotropy, not of the estimated error!",
           "!      ",
           "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size "
           "Max-strain    h     k     l     twtet    HpVo     eta     Icalc     Iobs   Beta_TCH"})
    line(t);
}

// Analyses one reflection, writes its line and adds its apparent size and maximum strain to the
// running sums. The sums are never reset here, so they must start at zero for a phase. no_size or
// no_strain comes back as 1 when nothing was added to that pair of sums, and the caller must then
// leave the reflection out of that average.
void micro_structure(int p, int r, float icalc, float iobs, float& size_sum, float& strain_sum, float& size_sq_sum,
                     float& strain_sq_sum, int& no_size, int& no_strain) {
  no_size = 0;
  no_strain = 0;
  const pp::pattern_state& pat = rs().pattern(p);
  // The phase comes from the packed reflection code and not from an argument, so r must be a valid
  // row of the list of pattern p.
  const reflections_mod::reflection_code c = reflections_mod::unpack_code(pp::IREFS(r, p));
  const int ph = c.phase;
  const pp::phase_state& phase = rs().phase(ph);
  const int ivk = pp::IHKL(r, p);
  std::array<float, 3> h{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
  // The propagation vector is added only when the phase has vectors and ivk points at one of the
  // first N_EQ. Indices (1, 0, 0) with the vector (0.5, 0, 0) become (1.5, 0, 0), and the output
  // line then needs real formats for them.
  const bool real_indices = phase.Nvk != 0 && ivk != 0 && ivk <= pp::N_EQ;
  if (real_indices)
    for (int j = 0; j < 3; ++j)
      h[static_cast<std::size_t>(j)] += phase.phase_kvectors(ivk)[static_cast<std::size_t>(j + 1)].value;

  const float tt = pp::refs(r, 2, p), H = pp::refs(r, 1, p), eta = pp::GAM(r, p), d = pp::refs(r, 4, p);
  // A zero d gives s = 0 instead of a division by zero.
  const float s = d != 0.0f ? 1.0f / d : 0.0f, s2 = s * s;
  // Still in the unit of the FWHM here; the factor cc * deg further down turns it into a
  // reciprocal length.
  float beta_vo = breadth(H, eta);
  float hgo = pp::HALFG(r, p), hlo = pp::HALFL(r, p), hgi = 0.0f, hli = 0.0f;
  // The stored widths are read differently by unit. For Uni = 0, HALFG is used directly as a FWHM
  // and GGI is a squared FWHM; for Uni = 1, HALFG and the Sig polynomial in d are variances,
  // turned into FWHM by the square root and the factor 2.35482.
  if (pat.Uni == 0) {
    hgi = std::sqrt(std::fabs(pp::GGI(r, p)));
    hli = pp::CCI(r, p);
  } else if (pat.Uni == 1) {
    hgo = 2.35482f * std::sqrt(std::fabs(pp::HALFG(r, p)));
    hgi = 2.35482f * std::sqrt(std::fabs(pat.Sig1_i * d * d + pat.Sig2_i * d * d * d * d + pat.Sig0_i));
    hli = pat.Gamma1_i * d + pat.Gamma2_i * d * d + pat.Gamma0_i;
  }
  // Gaussian widths subtract in squares and Lorentzian widths linearly. The sign of both
  // differences is kept for the test below, while tch gets the square root of the absolute value
  // so that a negative hg2 cannot give NaN there.
  const float hg2 = hgo * hgo - hgi * hgi, hl = hlo - hli;
  float ht = 0.0f, etat = 0.0f;
  pseudo_voigt_mod::tch(std::sqrt(std::fabs(hg2)), hl, ht, etat);
  float beta_tch = breadth(ht, etat);
  // A reflection narrower than the resolution has no sample broadening to analyse. With hgo = 0.10
  // and hgi = 0.12, hg2 = 0.0100 - 0.0144 = -0.0044, so the short record is written, both flags
  // are set and the sums stay untouched.
  if (hg2 < 0.0f || hl < 0.0f) {
    no_size = no_strain = 1;
    fortio::write(mic_unit, "(7f8.4,3i6,i6,a)", s, hgo, hgi, hlo, hli, hg2, hl, c.h, c.k, c.l, ivk,
                  " <- Resolution limited");
    return;
  }
  const micro_structure_mod::metric_type G = metric_of(ph);
  float dst2 = 0.0f, fsz = 0.0f;
  micro_structure_mod::strain(p, r, h[0], h[1], h[2], ph, dst2, s2, G);
  micro_structure_mod::sizef(p, r, 1, h[0], h[1], h[2], ph, fsz, s2, G);
  if (pat.Uni != 0) {
    // No sample breadths for these units: the reflection counts for neither
    // average.
    no_size = no_strain = 1;
    return;
  }
  const float U = prof(ph, p, ps::U), X = prof(ph, p, ps::X), Y = prof(ph, p, ps::Y);
  const float gau_siz = prof(ph, p, ps::GauSiz), xi = prof(ph, p, ps::LorStr);
  const float theta = 0.5f * tt * deg, tan_t = std::tan(theta), cos_t = std::cos(theta);
  // Since s = 2 sin(theta)/lambda, a width in 2theta (radians) times cos(theta)/lambda is a width
  // in s. A zero wavelength makes the breadths 0, which ends as size 99999 and strain 0 rather
  // than a division by zero.
  const float cc = pat.lambda1 != 0.0f ? cos_t / pat.lambda1 : 0.0f;
  // The strain widths grow as tan(theta) and the size widths below as 1/cos(theta). The two
  // contributions are built from the refined parameters, not from the observed minus instrumental
  // widths used for beta_g and beta_l.
  const float hls = (xi * std::sqrt(std::fabs(dst2)) + X) * tan_t;
  const float hgs = tan_t * std::sqrt(std::fabs((1.0f - xi) * (1.0f - xi) * dst2 + U));
  const float hlz = (fsz + Y) / cos_t, hgz = std::sqrt(std::fabs(gau_siz)) / cos_t;
  float hs = 0.0f, etas = 0.0f, hz = 0.0f, etaz = 0.0f;
  // tch is skipped when both widths vanish; H and eta then stay 0, breadth returns 0 and the
  // reflection falls under the 1.0e-5 limits below.
  if (std::fabs(hls) + std::fabs(hgs) >= 1.0e-6f) pseudo_voigt_mod::tch(hgs, hls, hs, etas);
  if (std::fabs(hlz) + std::fabs(hgz) >= 1.0e-6f) pseudo_voigt_mod::tch(hgz, hlz, hz, etaz);
  // These factors already include the step from degrees to radians, so beta_g and beta_l are
  // multiplied by cc alone, whereas beta_vo and beta_tch need cc * deg.
  const float gfac = 0.5f * 0.0371569f, lfac = 0.5f * 0.0548311f;
  float beta_g = cc * std::sqrt(std::fabs((gfac * hgo) * (gfac * hgo) - (gfac * hgi) * (gfac * hgi)));
  float beta_l = cc * lfac * (hlo - hli);
  float beta = 0.0f;
  // Without a Gaussian part the ratio k below would divide by zero, so the total breadth is the
  // Lorentzian one.
  if (beta_g <= 1.0e-8f) {
    beta = beta_l;
  } else {
    // De Keijser et al., J. Appl. Cryst. 15 (1982) 308.
    const float sqpi = 1.7724539f;
    // k measures the Lorentzian share. For beta_l = 0, k = 0 and the divisor of the next line is
    // 0.5 * sqrt(4) = 1, so beta falls back to beta_g as it must.
    const float k = std::fabs(beta_l / (beta_g * sqpi));
    beta = beta_g / (0.5f * std::sqrt(3.1415927f * k * k + 4.0f) - 0.5f * k * sqpi - 0.234f * k * std::exp(-2.176f * k));
  }
  beta_vo *= cc * deg;
  beta_tch *= cc * deg;
  const float beta_s = cc * deg * breadth(hs, etas), beta_z = cc * deg * breadth(hz, etaz);
  // These values are printed when there is no measurable broadening; 99999 is the mark explained
  // in the heading of the file.
  float app_size = 99999.0f, max_strain = 0.0f;
  // The limit keeps the reciprocal finite: no size above about 100000 enters the sums. A beta_z of
  // 0.002 gives an apparent size of 500. The squares are summed as well because micro_close
  // derives the standard deviation from them.
  if (beta_z >= 1.0e-5f) {
    app_size = 1.0f / beta_z;
    size_sum += app_size;
    size_sq_sum += app_size * app_size;
  } else {
    no_size = 1;
  }
  if (beta_s >= 1.0e-5f) {
    // Half the breadth times d, scaled by 10000: beta_s = 0.001 with d = 2 gives 0.5 * 0.001 * 2 *
    // 10000 = 10.
    max_strain = 0.5f * beta_s * d * 10000.0f;
    strain_sum += max_strain;
    strain_sq_sum += max_strain * max_strain;
  } else {
    no_strain = 1;
  }
  // Scaling for the printed columns only. beta_s and beta_z are left alone, and the size and
  // strain have been derived from them already.
  beta_g *= 1000.0f;
  beta_l *= 1000.0f;
  beta *= 1000.0f;
  beta_vo *= 1000.0f;
  beta_tch *= 1000.0f;
  // The two formats differ only in the index fields, 3f6.2 against 3i6, which have equal widths so
  // that the columns stay aligned under one heading.
  if (real_indices)
    fortio::write(mic_unit, "(9f10.4,f10.2,f10.4,3f6.2,2x,3f8.4,2f10.2,f10.4)", s, hgo, hgi, hlo, hli, beta_g, beta_l,
                  beta, beta_vo, app_size, max_strain, h[0], h[1], h[2], tt, H, eta, icalc, iobs, beta_tch);
  else
    fortio::write(mic_unit, "(9f10.4,f10.2,f10.4,3i6,2x,3f8.4,2f10.2,f10.4)", s, hgo, hgi, hlo, hli, beta_g, beta_l,
                  beta, beta_vo, app_size, max_strain, c.h, c.k, c.l, tt, H, eta, icalc, iobs, beta_tch);
}

// Form used with a micro_sums record. It counts the reflection in both averages first and takes it
// back where the other overload reports that nothing was added, so n_size and n_strain match the
// number of terms in their sums. The first argument is ignored, as the phase is read from the
// reflection code.
void micro_structure(int, int pattern, int reflection, float icalc, float iobs, micro_structure_mod::micro_sums& m) {
  ++m.n_size;
  ++m.n_strain;
  int no_size = 0, no_strain = 0;
  micro_structure(pattern, reflection, icalc, iobs, m.size, m.strain, m.size_sq, m.strain_sq, no_size, no_strain);
  if (no_size == 1) --m.n_size;
  if (no_strain == 1) --m.n_strain;
}

// Ends the .mic file of a phase with the averages and their spread over the reflections, closes it
// and, when Jvi is 5 or -5, writes the direction surfaces. A count of zero selects the explanatory
// text instead of a division by zero.
void micro_close(int phase, int pattern, const micro_structure_mod::micro_sums& m) {
  const char* reasons3 = "                    (3) The resolution function is not properly given";
  if (m.n_size > 0) {
    // Sizes 400 and 600 give mean = 500 and size_sq / n = 260000, hence a deviation of sqrt(260000
    // - 250000) = 100. The absolute value guards against a slightly negative difference from
    // rounding when the sizes are nearly equal.
    const float n = static_cast<float>(m.n_size), mean = m.size / n;
    fortio::write(mic_unit, "(/,2(a,f9.2),a)", "  Average apparent size   and standard deviation (anisotropy): ", mean,
                  " (", std::sqrt(std::fabs(m.size_sq / n - mean * mean)), ")");
  } else {
    line("");
    line("  Average apparent size cannot be calculated (no size broadening)! ");
    line("  Possible reasons: (1) The broadening of reflections is resolution limited");
    line("                    (2) No size parameter has been refined");
    line(reasons3);
  }
  if (m.n_strain > 0) {
    const float n = static_cast<float>(m.n_strain), mean = m.strain / n;
    fortio::write(mic_unit, "(2(a,f9.4),a)", "  Average maximum strain and standard deviation (anisotropy): ", mean, " (",
                  std::sqrt(std::fabs(m.strain_sq / n - mean * mean)), ")");
  } else {
    line("");
    line("  Average apparent strain cannot be calculated! ");
    line("  Possible reasons: (1) The broadening of reflections is resolution limited");
    line("                    (2) No strain parameter has been refined");
    line(reasons3);
  }
  fortio::close(mic_unit);
  // A surface is made only if at least one reflection showed that kind of broadening. The two
  // generators share surface_unit, which works because each closes it before returning.
  if (std::abs(rs().phase(phase).Jvi) == 5) {
    if (m.n_size > 0) gen_sizef(phase, pattern);
    if (m.n_strain > 0) gen_strainf(phase, pattern);
  }
}

namespace {

constexpr int surface_unit = 30;

// The refined parameter behind a slot: its standard deviation and name.
float sigma_of(const pp::coded_value& c) {
  // A number outside the range, such as 0, gives a deviation of 0, so such a parameter adds
  // nothing to the propagated errors. SVALX is indexed from 0, hence the strict upper bound, while
  // name_of accepts a number equal to the size of NAMPAR.
  return c.number > 0 && c.number < static_cast<int>(pp::SVALX.size()) ? pp::SVALX[static_cast<std::size_t>(c.number)] : 0.0f;
}
std::string name_of(const pp::coded_value& c) {
  return c.number > 0 && c.number <= pp::NAMPAR.size() ? fortio::fixlen(pp::NAMPAR(c.number), 20) : std::string(20, ' ');
}
const pp::coded_value& slot_of(int ph, int p, int k) {
  return rs().phase_pattern(ph)(p).prof_param(k);
}

// The stem of a surface file: job code, kind, phase number and, when the run
// names its files per pattern, the pattern.
std::string surface_stem(const char* kind, int phase, int pattern) {
  // For job code "abc", kind "_size_", phase 2 and pattern 1 the stem is "abc_size_2_1", or
  // "abc_size_2" without the pattern suffix. The same stem serves the text file and the .bin file,
  // so the extension is added by the users of the stem.
  std::string stem = fortio::trim(pravon_inout::job_code) + kind + std::to_string(phase);
  if (pravon_inout::pattern_suffix_mode == 1) stem += "_" + std::to_string(pattern);
  return stem.substr(0, std::min<std::size_t>(stem.size(), 256));
}

// Opens the text file on surface_unit, replacing an existing one. On failure the name is stored
// before stop_err and stop_cond are called to report it.
void open_surface(const std::string& name) {
  if (!fortio::open(surface_unit, name, fortio::file_status::replace).ok()) {
    pravon_inout::work_file_name = name;
    pravon_inout::stop_err(surface_unit);
    pravon_inout::stop_cond(pravon_inout::inout_error_state.message, 1);
  }
}

// (H, eta) of the TCH pseudo-Voigt of the widths, with their variances.
struct tch_result {
  float H = 0.0f, eta = 0.0f, var_H = 0.0f, var_eta = 0.0f;
};
// First-order error propagation: each variance is the sum of the squared products of a width's
// deviation and its derivative, with the two widths taken as uncorrelated. Widths that both vanish
// return zeros without calling tch or dtch; otherwise tch must run first because dtch takes its H.
tch_result tch_with_sigma(float hg, float hl, float s_hg, float s_hl) {
  tch_result t;
  if (std::fabs(hl) + std::fabs(hg) < 1.0e-6f) return t;
  pseudo_voigt_mod::tch(hg, hl, t.H, t.eta);
  float dh_dhg = 0.0f, dh_dhl = 0.0f, de_dhg = 0.0f, de_dhl = 0.0f;
  pseudo_voigt_mod::dtch(hg, hl, t.H, dh_dhg, dh_dhl, de_dhg, de_dhl);
  t.var_H = (s_hl * dh_dhl) * (s_hl * dh_dhl) + (s_hg * dh_dhg) * (s_hg * dh_dhg);
  t.var_eta = (s_hl * de_dhl) * (s_hl * de_dhl) + (s_hg * de_dhg) * (s_hg * de_dhg);
  return t;
}

// Walks the directions theta = 0..90, phi = 0..360 of the phase's cell:
// f(h, k, l) gives the value and its deviation; each is written as a data
// line and stored in the surface.
template <class F>
surface_type walk_directions(int ph, F f) {
  // M is the product of GD and Orth_Cr_cel. It turns a Cartesian unit vector u into the indices h,
  // k, l along that direction; they are generally not integers.
  const crystal_types::crystal_cell_type& cell = rs().phase(ph).phase_cell;
  crystal_types::rmat3 M{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        M[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] +=
            cell.GD[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] *
            cell.Orth_Cr_cel[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
  // Theta runs fastest in storage: the entry of (it, ip) is it + surface_theta * ip, and
  // crea_filebin reads with the same formula. The text lines are written in the other order, with
  // phi running fastest.
  surface_type S(static_cast<std::size_t>(surface_theta * surface_phi), 0.0f);
  for (int it = 0; it < surface_theta; ++it) {
    // The grid step is one degree, so it and ip are themselves the angles printed in the file. At
    // theta = 0 every phi gives the same direction (0, 0, 1).
    const float th = static_cast<float>(it) * deg;
    for (int ip = 0; ip < surface_phi; ++ip) {
      const float phi = static_cast<float>(ip) * deg;
      const std::array<float, 3> u{std::cos(phi) * std::sin(th), std::sin(phi) * std::sin(th), std::cos(th)};
      std::array<float, 3> h{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) h[static_cast<std::size_t>(i)] += M[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * u[static_cast<std::size_t>(j)];
      float value = 0.0f, sigma = 0.0f;
      // f must set both results, which start at 0 for every direction.
      f(h, value, sigma);
      fortio::write(surface_unit, "(2f8.2,2f10.4,3f8.3,6x,3f9.5)", static_cast<float>(it), static_cast<float>(ip), value,
                    sigma, h[0], h[1], h[2], u[0], u[1], u[2]);
      S[static_cast<std::size_t>(it + surface_theta * ip)] = value;
    }
  }
  return S;
}

// Divides the surface by its largest measured value; entries without
// broadening (the 99999 of the size surface) take the full radius.
void normalise(surface_type& S) {
  // Values 200, 400 and 99999 become 0.5, 1 and 1. The mark is excluded from the maximum, since
  // otherwise it would shrink the measured part to almost nothing. When no measured value is
  // positive, the surface is returned unscaled.
  float top = 0.0f;
  for (float v : S)
    if (v < 99999.0f) top = std::max(top, v);
  if (top <= 0.0f) return;
  for (float& v : S) v = v >= 99999.0f ? 1.0f : v / top;
}

// Relies on the count parameters occupying consecutive slots from first on; n is only the printed
// number P(n).
void parameter_lines(int ph, int p, int first, int count) {
  for (int n = 1; n <= count; ++n) {
    const pp::coded_value& c = slot_of(ph, p, first + n - 1);
    fortio::write(surface_unit, "(a,i2,a,f12.6,a,f12.6,a)", "             P(", n, ")  : ", c.value, "   +/-", sigma_of(c),
                  "    " + name_of(c));
  }
}

// Prints the cell parameters held for this phase in pattern p, whereas the directions are computed
// from the phase_cell of the phase.
void cell_lines(int ph, int p) {
  const auto& c = rs().phase_pattern(ph)(p).cell_param;
  fortio::write(surface_unit, "(a)", " => Unit cell parameters: ");
  fortio::write(surface_unit, "(6f10.4)", c[1], c[2], c[3], c[4], c[5], c[6]);
}

}  // namespace

// Writes the maximum strain for every direction of the grid to the .str file, then the normalised
// surface to the .bin file. Strain and deviation come from the refined parameters alone, without
// any reflection list entry being analysed.
void gen_strainf(int ph, int p) {
  const std::string stem = surface_stem("_strain_", ph, p);
  open_surface(stem + ".str");
  const pp::coded_value &U = slot_of(ph, p, ps::U), &X = slot_of(ph, p, ps::X), &Xi = slot_of(ph, p, ps::LorStr);
  fortio::write(surface_unit, "(a)", "  FILE containing strain along any direction in space");
  fortio::write(surface_unit, "(a)", "  ---------------------------------------------------");
  fortio::write(surface_unit, "(a)", "  ");
  cell_lines(ph, p);
  fortio::write(surface_unit, "(a)", " => Strain parameters:  ");
  fortio::write(surface_unit, "(2(a,f10.6))", "        Isotropic   Gaussian strain: ", U.value, "   +/-", sigma_of(U));
  fortio::write(surface_unit, "(2(a,f10.6))", "        Isotropic Lorentzian strain: ", X.value, "   +/-", sigma_of(X));
  fortio::write(surface_unit, "(2(a,f10.6))", "    Anisotropic mixing parameter Xi: ", Xi.value, "   +/-", sigma_of(Xi));
  fortio::write(surface_unit, "(a)", "    Anisotropic strain parameters  : ");
  parameter_lines(ph, p, ps::Strain1, 15);
  fortio::write(surface_unit, "(/,a)", "  Theta     Phi    Strain      Sigma     h       k       l            Hc       Kc       Lc");
  fortio::write(surface_unit, "(a)", " --------------------------------------------------------------------------------------------");
  const micro_structure_mod::metric_type G = metric_of(ph);
  const float xi = Xi.value, sxi = sigma_of(Xi), sx = sigma_of(X), su = sigma_of(U);
  surface_type S = walk_directions(ph, [&](const std::array<float, 3>& h, float& value, float& sigma) {
    float dst2 = 0.0f;
    micro_structure_mod::derivative_vector dd{};
    // The squared reciprocal length is passed as 1 because the indices belong to a unit vector. dd
    // receives the derivatives used below to propagate the deviations of the 15 strain parameters.
    micro_structure_mod::strain(p, 1, h[0], h[1], h[2], ph, dst2, 1.0f, G, &dd);
    const float hl = xi * std::sqrt(std::fabs(dst2)) + X.value;
    const float hg = std::sqrt(std::fabs((1.0f - xi) * (1.0f - xi) * dst2 + U.value));
    float sum = 0.0f;
    for (int n = 0; n < 15; ++n) {
      const float t = sigma_of(slot_of(ph, p, ps::Strain1 + n)) * dd[static_cast<std::size_t>(n)];
      sum += t * t;
    }
    // Turns the variance of dst2 into that of its square root, whose derivative is 1 / (2
    // sqrt(dst2)). With sum = 0.04 and dst2 = 1, v = 0.01, a deviation of 0.1. A zero dst2 would
    // divide by zero.
    const float v = dst2 > 0.0f ? 0.25f * sum / dst2 : 0.0f;
    const float s_hl = std::sqrt(sxi * sxi * dst2 + sx * sx + v * xi * xi);
    // The factor 0.5 / hg is the derivative of the square root that defines hg, so a zero width
    // has to be caught.
    const float s_hg = hg > 0.0f ? 0.5f * std::sqrt(su * su + (1.0f - xi) * (1.0f - xi) *
                                                                (4.0f * dst2 * dst2 * sxi * sxi + (1.0f - xi) * (1.0f - xi) * v)) / hg
                                 : 0.0f;
    const tch_result t = tch_with_sigma(hg, hl, s_hg, s_hl);
    // D is the denominator used in breadth. No angle appears: tan(theta) from the widths,
    // cos(theta)/lambda and d combine through Bragg's law into a constant, so value is on the
    // scale of max_strain in micro_structure.
    const float D = (1.0f - t.eta) * sqrt_ln2_pi + t.eta * inv_pi;
    const float c = 21.816616f;
    value = D != 0.0f ? c * t.H / D : 0.0f;
    // Combines the derivatives of c * H / D with respect to eta, which acts through D, and to H.
    sigma = D != 0.0f ? std::sqrt(t.var_eta * std::pow(c * t.H * (inv_pi - sqrt_ln2_pi) / (D * D), 2.0f) +
                                  t.var_H * (c / D) * (c / D))
                      : 0.0f;
  });
  fortio::close(surface_unit);
  normalise(S);
  crea_filebin(ph, S, stem, 256);
}

// Size counterpart of gen_strainf, writing the .siz and .bin files. The 1/cos(theta) of the size
// widths cancels the cos(theta) of cc in micro_structure, so the size depends on the direction and
// the wavelength only.
void gen_sizef(int ph, int p) {
  const std::string stem = surface_stem("_size_", ph, p);
  open_surface(stem + ".siz");
  const pp::coded_value &gs = slot_of(ph, p, ps::GauSiz), &Y = slot_of(ph, p, ps::Y);
  fortio::write(surface_unit, "(a)", "  FILE containing size/correlation length (Angstroms) along any direction in space");
  fortio::write(surface_unit, "(a)", "  " + std::string(80, '-'));
  fortio::write(surface_unit, "(a)", "  ");
  cell_lines(ph, p);
  fortio::write(surface_unit, "(a)", " => Size parameters:  ");
  fortio::write(surface_unit, "(2(a,f10.6))", "        Isotropic   Gaussian size parameter: ", gs.value, "   +/-", sigma_of(gs));
  fortio::write(surface_unit, "(2(a,f10.6))", "        Isotropic Lorentzian size parameter: ", Y.value, "   +/-", sigma_of(Y));
  fortio::write(surface_unit, "(a)", "    Anisotropic size parameters  : ");
  parameter_lines(ph, p, ps::Size1, 9);
  fortio::write(surface_unit, "(/,a)", "  Theta     Phi    Size       Sigma      h       k       l             Hc       Kc       Lc");
  fortio::write(surface_unit, "(a)", " --------------------------------------------------------------------------------------------");
  const micro_structure_mod::metric_type G = metric_of(ph);
  const float lambda = rs().pattern(p).lambda1;
  // A zero wavelength gives c = 0, hence beta = 0 and the mark 99999 in all directions.
  const float c = lambda != 0.0f ? 0.008726646f / lambda : 0.0f;
  surface_type S = walk_directions(ph, [&](const std::array<float, 3>& h, float& value, float& sigma) {
    float fsz = 0.0f;
    micro_structure_mod::derivative_vector dd{};
    micro_structure_mod::sizef(p, 1, 1, h[0], h[1], h[2], ph, fsz, 1.0f, G, &dd);
    const float hl = fsz + Y.value, hg = std::sqrt(std::fabs(gs.value));
    // The sum starts with the variance of Y because hl is fsz + Y; the nine anisotropic parameters
    // follow.
    float sum = sigma_of(Y) * sigma_of(Y);
    for (int n = 0; n < 9; ++n) {
      const float t = sigma_of(slot_of(ph, p, ps::Size1 + n)) * dd[static_cast<std::size_t>(n)];
      sum += t * t;
    }
    const float s_hl = std::sqrt(sum), s_hg = hg > 1.0e-9f ? 0.5f * sigma_of(gs) / hg : 0.0f;
    const tch_result t = tch_with_sigma(hg, hl, s_hg, s_hl);
    const float D = (1.0f - t.eta) * sqrt_ln2_pi + t.eta * inv_pi;
    const float beta = D != 0.0f ? c * t.H / D : 0.0f;
    // Same limit and same mark as in micro_structure. normalise depends on the value 99999 to give
    // these directions the full radius.
    if (beta >= 1.0e-5f) {
      value = 1.0f / beta;
      // Propagates the deviations through 1 / beta = D / (c * H); the limit on beta ensures that H
      // is not zero here.
      sigma = std::sqrt(t.var_eta * std::pow((inv_pi - sqrt_ln2_pi) / (c * t.H), 2.0f) +
                        t.var_H * std::pow(D / (c * t.H * t.H), 2.0f));
    } else {
      value = 99999.0f;
      sigma = 0.0f;
    }
  });
  fortio::close(surface_unit);
  normalise(S);
  crea_filebin(ph, S, stem, 256);
}

// Turns the surface into a map on a cube of 61 points per edge: 5 inside the surface and 1
// outside, so a contour level between them draws it. S must have the layout of walk_directions,
// and it should be normalised first because the cube reaches only from -1 to 1 along each axis.
void crea_filebin(int ph, const surface_type& S, const std::string& base_name, int name_length) {
  const std::string name =
      fortio::trim(base_name.substr(0, std::min<std::size_t>(base_name.size(), static_cast<std::size_t>(name_length)))) + ".bin";
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) {
    pravon_inout::work_file_name = name;
    pravon_inout::stop_err(surface_unit);
    pravon_inout::stop_cond(pravon_inout::inout_error_state.message, 1);
    return;
  }
  using bytes = std::vector<std::uint8_t>;
  const auto put = [&](const bytes& b) { fortio::write_sequential_record(out, std::span<const std::uint8_t>(b)); };
  // An artificial cubic cell that only carries the grid; the symbol and space group written in the
  // head are those of the phase.
  crystal_types::crystal_cell_type cube;
  crystal_types::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, cube, "A");
  // A dummy atom, written although the count is 0 (the reader reads none).
  atom_module::atom_type a;
  a.lab = fortio::fixlen("Fedum", 10);
  a.chem_symb = "Fe";
  a.z = 26;
  a.mult = 1;
  a.occ = 1.0f;
  a.biso = 0.45f;
  a.utype = "beta";
  a.thtype = "aniso";
  a.ueq = 3.0f;
  a.charge = 5.0f;
  const auto dummy = atom_module::write_image(a);
  constexpr int ng = 61;
  maps_calculations::map_file_grid grid;
  grid.grid = {ng, ng, ng};
  // The limits must agree with the two values written by w.f32 at the end of this function.
  grid.rho_min = 1.0f;
  grid.rho_max = 5.0f;
  grid.step = {1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f};
  grid.average = 5.0f;
  grid.sigma = 0.0f;
  const pp::phase_state& phase = rs().phase(ph);
  maps_calculations::write_map_head(out, " Micro-Strain Diagram", 80, "03.20", cube, phase.phase_spacegroup.hm_symbol,
                                    phase.phase_spacegroup, 0, dummy, {}, {}, grid);
  // Room for one column of 61 four-byte reals, 244 bytes. The buffer is reused: a new writer
  // refills it for each (i, j) and it goes out as one record, 61 * 61 = 3721 records in total.
  bytes column(4 * ng);
  for (int i = 1; i <= ng; ++i) {
    // Maps i = 1, 31, 61 to -1, 0, 1, so the centre of the surface falls on a grid point.
    const float x = -1.0f + static_cast<float>(i - 1) * 2.0f / 60.0f;
    for (int j = 1; j <= ng; ++j) {
      const float y = -1.0f + static_cast<float>(j - 1) * 2.0f / 60.0f;
      fortio::le_writer w(column);
      for (int k = 0; k < ng; ++k) {
        const float z = -1.0f + static_cast<float>(k) * 2.0f / 60.0f;
        float r = 0.0f, th = 0.0f, phi = 0.0f;
        math_3d::get_spheric_coord_sp({x, y, z}, r, th, phi, "D");
        if (th > 90.0f) th = 180.0f - th;
        // Brings a negative azimuth into the 0 to 360 range covered by the surface: -90 becomes
        // 270.
        if (phi < 0.0f) phi += 360.0f;
        // Takes the nearest whole degree, the step of walk_directions, so 45.6 reads entry 46. The
        // clamp keeps both indices inside the surface.
        const int it = std::clamp(static_cast<int>(std::lround(th)), 0, surface_theta - 1);
        const int ip = std::clamp(static_cast<int>(std::lround(phi)), 0, surface_phi - 1);
        w.f32(r <= S[static_cast<std::size_t>(it + surface_theta * ip)] ? 5.0f : 1.0f);
      }
      put(column);
    }
  }
}
