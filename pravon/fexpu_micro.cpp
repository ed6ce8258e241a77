// The microstructure file (.mic) of a phase in a pattern.
#include "fexpu_micro.h"

#include <cmath>
#include <string>

#include "fortio.h"
#include "fmicro.h"
#include "pnutil.h"
#include "pravon_inout.h"
#include "pseudo_voigt_mod.h"
#include "reflections_mod.h"

namespace {

namespace pp = pravon_params;
namespace ps = pravon_params::prof_slot;

// Shared by the heading, the reflection lines and the closing averages. micro_close closes this
// unit, so it has to be the last of the three to run.
constexpr int mic_unit = 29;
constexpr float sqrt_ln2_pi = 0.4697186f;  // sqrt(ln 2 / pi)
constexpr float inv_pi = 0.3183099f;
// Degrees to radians, both for theta and for turning breadths measured in degrees of 2-theta into
// radians before they are scaled to reciprocal angstroms.
constexpr float deg = 0.01745329f;

pp::refinement_state_type& rs() { return pp::refinement_state; }
float prof(int ph, int p, int slot) {
  return rs().phase_pattern[static_cast<std::size_t>(ph)][static_cast<std::size_t>(p)]
      .prof_param[static_cast<std::size_t>(slot)]
      .value;
}
// The integral breadth of a pseudo-Voigt of FWHM h and mixing eta.
float breadth(float h, float eta) { return 0.5f * h / ((1.0f - eta) * sqrt_ln2_pi + eta * inv_pi); }

// The text is passed as data for the "(a)" format, not as a format itself, so the %% in the
// heading texts is not taken for an edit code.
void line(std::string_view text) { fortio::write(mic_unit, "(a)", std::string(text)); }

}  // namespace

// Uni selects how much is written: 0 gets the explanation and the column titles, 1 a single line
// saying that the analysis is not available, and other values nothing.
void micro_comment(int phase, int pattern) {
  const pp::pattern_state& pat = rs().pattern[static_cast<std::size_t>(pattern)];
  if (pat.Uni == 1) {
    line("!   Microstructural analysis not available at present for T.O.F.");
    return;
  }
  if (pat.Uni != 0) return;
  line("!  MICRO-STRUCTURAL ANALYSIS FROM PRAVON (still under development!)");
  line("!  ==================================================================");
  // The group 2(a,i3) takes two pairs of label and number, pattern first and phase second, which
  // is the reverse of the parameter order; a30 then takes the phase name.
  fortio::write(mic_unit, "(2(a,i3),1x,a30)", "!  Pattern No:", pattern, " Phase No: ", phase,
                rs().phase[static_cast<std::size_t>(phase)].phase_name);
  line("!  Code of PCR-file: " + fortio::fixlen(pravon_inout::job_code, pravon_inout::name_length));
  line("!  Date and Time   : " + fortio::fixlen(pravon_util::run_date_text, 70));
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

// Writes the line of reflection r and adds its apparent size and strain, with their squares, to
// the caller's sums. Taking the instrumental widths off the observed ones gives the sample
// breadths and shows whether the reflection is resolution limited. The size and strain themselves
// come from the refined profile parameters and the anisotropic models, not from that difference.
// no_size or no_strain is 1 on return exactly when the matching sums were left alone; the counting
// overload depends on this.
void micro_structure(int p, int r, float icalc, float iobs, float& size_sum, float& strain_sum, float& size_sq_sum,
                     float& strain_sq_sum, int& no_size, int& no_strain) {
  no_size = 0;
  no_strain = 0;
  const pp::pattern_state& pat = rs().pattern[static_cast<std::size_t>(p)];
  const reflections_mod::reflection_code c = reflections_mod::unpack_code(pp::IREFS(r, p));
  const int ph = c.phase;
  const pp::phase_state& phase = rs().phase[static_cast<std::size_t>(ph)];
  const int ivk = pp::IHKL(r, p);
  std::array<float, 3> h{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
  // With a propagation vector in use, its components are added to h, k and l, so h = 1 with a
  // component of 0.5 becomes 1.5. The flag also picks the output format at the end, since such
  // indices cannot be printed as integers.
  const bool real_indices = phase.Nvk != 0 && ivk != 0 && ivk <= pp::N_EQ;
  if (real_indices)
    for (int j = 0; j < 3; ++j)
      h[static_cast<std::size_t>(j)] += phase.phase_kvectors[static_cast<std::size_t>(ivk)][static_cast<std::size_t>(j + 1)].value;

  const float tt = pp::refs(r, 2, p), H = pp::refs(r, 1, p), eta = pp::GAM(r, p), d = pp::refs(r, 4, p);
  // A zero d gives s = 0 instead of a division by zero. The square is what the strain and size
  // models take.
  const float s = d != 0.0f ? 1.0f / d : 0.0f, s2 = s * s;
  float beta_vo = breadth(H, eta);
  float hgo = pp::HALFG(r, p), hlo = pp::HALFL(r, p), hgi = 0.0f, hli = 0.0f;
  if (pat.Uni == 0) {
    // GGI holds the squared Gaussian width, as apply_irf_cw stores it, hence the root; CCI is
    // already a width. The absolute value keeps the root real where the resolution polynomial goes
    // below zero.
    hgi = std::sqrt(std::fabs(pp::GGI(r, p)));
    hli = pp::CCI(r, p);
  } else if (pat.Uni == 1) {
    // For these units the Gaussian terms are variances, and 2.35482 = 2 sqrt(2 ln 2) turns a
    // standard deviation into a FWHM.
    hgo = 2.35482f * std::sqrt(std::fabs(pp::HALFG(r, p)));
    hgi = 2.35482f * std::sqrt(std::fabs(pat.Sig1_i * d * d + pat.Sig2_i * d * d * d * d + pat.Sig0_i));
    hli = pat.Gamma1_i * d + pat.Gamma2_i * d * d + pat.Gamma0_i;
  }
  // Gaussian widths subtract in squares and Lorentzian widths directly: 0.10 observed and 0.06
  // instrumental leave hg2 = 0.0064, a Gaussian sample width of 0.08.
  const float hg2 = hgo * hgo - hgi * hgi, hl = hlo - hli;
  float ht = 0.0f, etat = 0.0f;
  pseudo_voigt_mod::tch(std::sqrt(std::fabs(hg2)), hl, ht, etat);
  float beta_tch = breadth(ht, etat);
  // A negative difference means the observed peak is narrower than the instrument allows. The sums
  // stay untouched and a short line is written, so the tch result above goes unused.
  if (hg2 < 0.0f || hl < 0.0f) {
    no_size = no_strain = 1;
    fortio::write(mic_unit, "(7f8.4,3i6,i6,a)", s, hgo, hgi, hlo, hli, hg2, hl, c.h, c.k, c.l, ivk,
                  " <- Resolution limited");
    return;
  }
  // The cell's reciprocal metric as the size and strain models take it.
  const auto& GR = phase.phase_cell.GR;
  // Off-diagonal terms are doubled and the lower triangle stays zero, so a quadratic form needs
  // one product per index pair: GR[0][1] = 0.5 becomes 1.0 times h k.
  micro_structure_mod::metric_type G{};
  G[0][0] = GR[0][0];
  G[1][1] = GR[1][1];
  G[2][2] = GR[2][2];
  G[0][1] = 2.0f * GR[0][1];
  G[0][2] = 2.0f * GR[0][2];
  G[1][2] = 2.0f * GR[1][2];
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
  // Multiplying a breadth in radians by cos(theta)/lambda expresses it in 1/angstrom. With a zero
  // wavelength the factor is 0, so both sample breadths vanish and the reflection counts for
  // neither average.
  const float cc = pat.lambda1 != 0.0f ? cos_t / pat.lambda1 : 0.0f;
  const float hls = (xi * std::sqrt(std::fabs(dst2)) + X) * tan_t;
  // xi shares the anisotropic strain between the two shapes. With dst2 = 0.04 and xi = 0.25, the
  // Lorentzian part is 0.25 * 0.2 = 0.05 and the Gaussian part 0.75 * 0.2 = 0.15, which is added
  // to U in squares.
  const float hgs = tan_t * std::sqrt(std::fabs((1.0f - xi) * (1.0f - xi) * dst2 + U));
  const float hlz = (fsz + Y) / cos_t, hgz = std::sqrt(std::fabs(gau_siz)) / cos_t;
  float hs = 0.0f, etas = 0.0f, hz = 0.0f, etaz = 0.0f;
  // When both widths are practically zero the combination is skipped. Width and eta then stay 0,
  // breadth gives 0, and the contribution is reported as no broadening.
  if (std::fabs(hls) + std::fabs(hgs) >= 1.0e-6f) pseudo_voigt_mod::tch(hgs, hls, hs, etas);
  if (std::fabs(hlz) + std::fabs(hgz) >= 1.0e-6f) pseudo_voigt_mod::tch(hgz, hlz, hz, etaz);
  // These equal breadth() for a unit FWHM at eta 0 and eta 1, times deg: 1.06447 * 0.0174533 =
  // 0.018578 for the Gaussian and 1.5708 * 0.0174533 = 0.027416 for the Lorentzian.
  const float gfac = 0.5f * 0.0371569f, lfac = 0.5f * 0.0548311f;
  float beta_g = cc * std::sqrt(std::fabs((gfac * hgo) * (gfac * hgo) - (gfac * hgi) * (gfac * hgi)));
  float beta_l = cc * lfac * (hlo - hli);
  float beta = 0.0f;
  // A vanishing Gaussian part leaves a pure Lorentzian; the other branch would divide by beta_g.
  if (beta_g <= 1.0e-8f) {
    beta = beta_l;
  } else {
    // De Keijser et al., J. Appl. Cryst. 15 (1982) 308.
    const float sqpi = 1.7724539f;
    // For k = 0 the denominator of the next line is 0.5 * sqrt(4) = 1, so a pure Gaussian keeps
    // beta = beta_g.
    const float k = std::fabs(beta_l / (beta_g * sqpi));
    beta = beta_g / (0.5f * std::sqrt(3.1415927f * k * k + 4.0f) - 0.5f * k * sqpi - 0.234f * k * std::exp(-2.176f * k));
  }
  beta_vo *= cc * deg;
  beta_tch *= cc * deg;
  const float beta_s = cc * deg * breadth(hs, etas), beta_z = cc * deg * breadth(hz, etaz);
  float app_size = 99999.0f, max_strain = 0.0f;
  // The limit keeps the reciprocal finite and sizes at or below about 100000 angstroms. A beta_z
  // of 0.002 gives a size of 500 and adds 500 and 250000 to the two sums.
  if (beta_z >= 1.0e-5f) {
    app_size = 1.0f / beta_z;
    size_sum += app_size;
    size_sq_sum += app_size * app_size;
  } else {
    no_size = 1;
  }
  if (beta_s >= 1.0e-5f) {
    // Half the breadth times d, times 10000 for the printed unit: beta_s = 0.001 with d = 2 gives
    // 10.
    max_strain = 0.5f * beta_s * d * 10000.0f;
    strain_sum += max_strain;
    strain_sq_sum += max_strain * max_strain;
  } else {
    no_strain = 1;
  }
  // The factor 1000 is for printing. It comes after size and strain are worked out, and beta_s and
  // beta_z are not scaled.
  beta_g *= 1000.0f;
  beta_l *= 1000.0f;
  beta *= 1000.0f;
  beta_vo *= 1000.0f;
  beta_tch *= 1000.0f;
  // Both formats give the indices six columns each, so the lines stay under the same column
  // titles.
  if (real_indices)
    fortio::write(mic_unit, "(9f10.4,f10.2,f10.4,3f6.2,2x,3f8.4,2f10.2,f10.4)", s, hgo, hgi, hlo, hli, beta_g, beta_l,
                  beta, beta_vo, app_size, max_strain, h[0], h[1], h[2], tt, H, eta, icalc, iobs, beta_tch);
  else
    fortio::write(mic_unit, "(9f10.4,f10.2,f10.4,3i6,2x,3f8.4,2f10.2,f10.4)", s, hgo, hgi, hlo, hli, beta_g, beta_l,
                  beta, beta_vo, app_size, max_strain, c.h, c.k, c.l, tt, H, eta, icalc, iobs, beta_tch);
}

// Counts the reflection for both averages first and takes it back where the worker flags no
// broadening, so n_size and n_strain stay equal to the number of terms in their sums.
void micro_structure(int, int pattern, int reflection, float icalc, float iobs, micro_structure_mod::micro_sums& m) {
  ++m.n_size;
  ++m.n_strain;
  int no_size = 0, no_strain = 0;
  micro_structure(pattern, reflection, icalc, iobs, m.size, m.strain, m.size_sq, m.strain_sq, no_size, no_strain);
  if (no_size == 1) --m.n_size;
  if (no_strain == 1) --m.n_strain;
}

// Writes the averages and closes the file. The spread is the root of the mean square less the
// squared mean: sizes 400 and 600 give a mean of 500 and sqrt(260000 - 250000) = 100. The absolute
// value guards against a slightly negative difference from rounding, and a zero count prints the
// possible reasons instead of dividing.
void micro_close(int, int, const micro_structure_mod::micro_sums& m) {
  const char* reasons3 = "                    (3) The resolution function is not properly given";
  if (m.n_size > 0) {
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
}
