// read_pcr_mod: the writer of the control file. The end-of-run choice of the
// file written (the .pcr rewritten, or <code>.new), the preparation of the
// state, the global records, the closing records, and the writing of the
// file itself: to a temporary file beside the target, renamed over it only
// when every record was written and no field overflowed.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "TSLB_string_util.h"
#include "pn_pcr.h"
#include "pn_pcr_write_detail.h"
#include "pravon_codes.h"
#include "pravon_inout.h"
#include "pravon_params.h"

namespace read_pcr_mod {

std::function<bool(std::string_view path, int record)> write_failure;
int write_outcome = 0;

namespace write_detail {

bool multi_layout() {
  const auto& rs = pp::refinement_state;
  return !(rs.NPATT == 1 && rs.single_layout == 1);
}

}  // namespace write_detail

namespace {

using namespace write_detail;
namespace io = pravon_inout;
namespace gs = pravon_params::glb_slot;

// The records are built from the state as it stands; only prepare and
// write_pcr change it.
const pp::refinement_state_type& state() { return pp::refinement_state; }

int npatt() { return std::clamp(state().NPATT, 0, pp::NPATT); }

bool starts_with(std::string_view s, std::string_view key) { return s.substr(0, key.size()) == key; }

// ------------------------------------------------------------ preparation

constexpr double deg_per_rad = 57.29577951308232;

void to_degrees(pp::atom_state& at, int col) {
  auto& v = at.atom_param(col).value;
  v = static_cast<float>(v * deg_per_rad);
}

// The changes the writer makes to the state before it writes (they stay).
void prepare() {
  auto& rs = pp::refinement_state;
  if (rs.NPATT == 1 && !starts_with(rs.title, "COMM")) rs.single_layout = 0;
  for (int p = 1; p <= npatt(); ++p) {
    auto& pat = rs.pattern[p];
    if (pat.Nba_sign == -1) pat.Nba = -pat.Nba;
    if (pat.Ratio_neg == 1) pat.Ratio[2] = -pat.Ratio[2];
    if (rs.Cry == 0 && pat.Uni < 1 && pat.Iabscor == 4) pat.muR = -pat.muR;
    // The bank value goes back into the refinable slot that the instrument
    // line writes.
    if (rs.Cry == 0 && (pat.Uni == 1 || pat.Uni == 2)) pat.pattern_params[gs::Lambda].value = pat.bank_angle;
  }
  if (rs.codes_treated == 1) pravon_codes::restore_codes();
  const bool multi = multi_layout();
  int offset = 0;
  for (int ph = 1; ph <= std::min(rs.Nph, pp::NPHT); ++ph) {
    const auto& phase = rs.phase[ph];
    // Profile matching takes Irf 2 in the multi layout; integrated
    // intensities (|Irf| 4) keep theirs, which decides what the phase's
    // records hold (its scale factors beyond the sixth among them).
    if (multi && std::abs(phase.Jbt) == 2)
      for (int p = 1; p <= npatt(); ++p) {
        auto& q = rs.phase_pattern[ph][p];
        if (q.contrib != 0 && q.Irf != 2 && std::abs(q.Irf) != 4) q.Irf = 2;
      }
    const int nat = std::max(phase.Nat, 0);
    if (std::abs(phase.Jbt) == 4) {
      for (int i = 1; i <= nat && offset + i <= pp::NATS; ++i) {
        auto& at = rs.atom[offset + i];
        if (at.Vek[0] <= 0) continue;  // DEG: angles in degrees in the state already
        const int kind = at.Mag[0];
        if (is_first(at.label, 4) && !is_free(at.label, 4))
          for (int c : {7, 8, 15}) to_degrees(at, c);
        if (kind == 0 || kind == 3) {
          to_degrees(at, 10);
          to_degrees(at, 11);
        } else if (kind == 2) {
          to_degrees(at, 10);
        }
      }
    }
    offset += nat;
  }
}

// --------------------------------------------------------- global records

void global_records(pcr_output& out, int pcr) {
  const auto& rs = state();
  const bool multi = multi_layout();
  const int n = npatt();
  const int opt = rs.Opt != 0 ? 1 : 0, aut = rs.Aut != 0 ? 1 : 0;
  const auto& p1 = rs.pattern[1];

  // G1-G3.
  out.text(fortio::fixlen(rs.title, 80));
  if (rs.chi2_current > 0.0f) out.rec("(A,G14.4)", "! Current global Chi2 (Bragg contrib.) = ", rs.chi2_current);
  if (!multi)
    out.rec("(A,A,A,A)", "! Files => DAT-file: ", fortio::trim(io::pattern_data_file[1]), ",  PCR-file: ",
            fortio::trim(io::job_code));

  // G4.
  if (!multi) {
    out.text("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
    out.rec("(19I4)", p1.Job, p1.Npr, rs.Nph, p1.Nba, p1.Nex, p1.Nsc, p1.Nor, rs.Dum, p1.Iwg, p1.Ilo, rs.Ias, p1.Res,
            p1.Ste, rs.Nre, rs.Cry, p1.Uni, p1.Cor, opt, aut);
  } else {
    std::vector<int> use;
    std::vector<float> weights;
    for (int p = 1; p <= n; ++p) {
      use.push_back(rs.pattern[p].Pat_Use);
      weights.push_back(rs.pattern[p].W_PAT);
    }
    std::string line = fortio::trim(fortio::write_str("(A,I5,6X,50I2)", "NPATT  ", rs.NPATT, use));
    line += " <- Flags for patterns (1:refined, 0: excluded)";
    out.rec("(A)", line);
    out.rec("(A,50F6.3)", "W_PAT  ", weights);
    out.text("!Nph Dum Ias Nre Cry Opt Aut");
    out.rec("(17I4)", rs.Nph, rs.Dum, rs.Ias, rs.Nre, rs.Cry, opt, aut);
    out.text("!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm");
    for (int p = 1; p <= n; ++p) {
      const auto& q = rs.pattern[p];
      out.rec("(17I4)", q.Job, q.Npr, q.Nba, q.Nex, q.Nsc, q.Nor, q.Iwg, q.Ilo, q.Res, q.Ste, q.Uni, q.Cor, q.Anm);
    }
  }

  // G5-G7.
  if (rs.single_layout == 0) {
    out.text("!File names of data(patterns) files");
    for (int p = 1; p <= n; ++p)
      out.text(fortio::trim(io::pattern_data_file[p]) + fortio::trim(io::pattern_data_ext[p]));
  }
  out.text("!");
  for (int p = 1; p <= n; ++p) {
    if (rs.pattern[p].Res == 0) continue;
    out.rec("(A,I3)", "!  Resolution file for Pattern# ", p);
    out.text(fortio::trim(io::resolution_file[p]));
  }

  // G8-G9.
  if (!multi) {
    out.text("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
    out.rec("(17I4)", p1.Ipr, p1.Ppl, p1.Ioc, rs.Mat, pcr, p1.Ls1, p1.Ls2, p1.Ls3, rs.NLI, p1.Prf, p1.Ins, rs.Rpa,
            rs.Sym, p1.Hkl, p1.Fou, rs.Sho, p1.Ana);
  } else {
    out.text("!Mat Pcr NLI Rpa Sym Sho");
    out.rec("(6I4)", rs.Mat, pcr, rs.NLI, rs.Rpa, rs.Sym, rs.Sho);
    out.text("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana");
    for (int p = 1; p <= n; ++p) {
      const auto& q = rs.pattern[p];
      out.rec("(11I4)", q.Ipr, q.Ppl, q.Ioc, q.Ls1, q.Ls2, q.Ls3, q.Prf, q.Ins, q.Hkl, q.Fou, q.Ana);
    }
  }
  out.text("!");

  // G10: the wavelength lines.
  if (rs.Cry == 0) {
    for (int p = 1; p <= n; ++p) {
      const auto& q = rs.pattern[p];
      if (q.Uni < 1) {
        out.rec("(A,A,I2)", "! lambda1 Lambda2    Ratio",
                "    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz ->Patt#", p);
        out.rec("(2F9.6,F8.4,F9.3,3F8.4,F8.2,1X,F9.4)", q.lambda1, q.Lambda2, q.Ratio[2], q.Bkpos, q.Wdt, q.Cthm,
                q.muR, q.AsyLim, q.Rpolarz);
        out.text("!");
      } else {
        out.rec("(A,I3)", "!  Bkpos      Wdt    Iabscor for Pattern#", p);
        out.rec("(F12.3,F8.4,I6)", q.Bkpos, q.Wdt, q.Iabscor);
      }
    }
  }

  // G11: the cycle line(s). A range unit other than 1 or 2 is written as
  // constant wavelength, whose five fields the reader always takes.
  const std::string ncy_comment = "!NCY  Eps  R_at  R_an  R_pr  R_gl";
  if (!multi) {
    if (p1.Uni == 1) {
      out.text(ncy_comment + "    TOF-min      <Step>       TOF-max ");
      out.rec("(I3,1X,5(F5.2,1X),3f12.4)", rs.NCY, rs.Eps, rs.R_at, rs.R_an, rs.R_pr, rs.R_gl, p1.Thmin, p1.Step,
              p1.Thmax);
    } else if (p1.Uni == 2) {
      out.text(ncy_comment + "      Emin       <Step>       Emax    ");
      out.rec("(I3,1X,5(F5.2,1X),f11.4,f11.6,f11.4)", rs.NCY, rs.Eps, rs.R_at, rs.R_an, rs.R_pr, rs.R_gl, p1.Thmin,
              p1.Step, p1.Thmax);
    } else {
      out.text(ncy_comment + "     Thmin       Step       Thmax    PSD    Sent0");
      out.rec("(I3,1X,5(F5.2,1X),f11.4,f11.6,f11.4,2F8.3)", rs.NCY, rs.Eps, rs.R_at, rs.R_an, rs.R_pr, rs.R_gl,
              p1.Thmin, p1.Step, p1.Thmax, p1.PSD, p1.Sent0);
    }
  } else {
    out.text(ncy_comment);
    out.rec("(I3,1X,5(F5.2,1X))", rs.NCY, rs.Eps, rs.R_at, rs.R_an, rs.R_pr, rs.R_gl);
    for (int p = 1; p <= n; ++p) {
      const auto& q = rs.pattern[p];
      if (q.Uni == 1) {
        out.rec("(A,I2)", "!    TOF-min      <Step>       TOF-max  -> Patt#:", p);
        out.rec("(3F12.4)", q.Thmin, q.Step, q.Thmax);
      } else if (q.Uni == 2) {
        out.rec("(A,I2)", "!      Emin      <Step>       Emax    -> Patt#:", p);
        out.rec("(F11.4,F11.6,F11.4,2F8.3)", q.Thmin, q.Step, q.Thmax);
      } else {
        out.rec("(A,I2)", "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:", p);
        out.rec("(F11.4,F11.6,F11.4,2F8.3)", q.Thmin, q.Step, q.Thmax, q.PSD, q.Sent0);
      }
    }
  }
  out.text("!");

  // G13: background points and excluded regions.
  if (rs.Cry == 0) {
    for (int p = 1; p <= n; ++p) {
      const auto& q = rs.pattern[p];
      const auto& g = q.pattern_params;
      if (q.Nba < -4 || q.Nba > 1) {
        out.rec("(A,I3)", "!2Theta/TOF/E(Kev)   Background  for Pattern#", p);
        const int count = std::min(std::abs(q.Nba), pp::IBACP);
        for (int k = 1; k <= count; ++k) {
          const float x = q.bkg_point_x(k);
          const auto& h = g[static_cast<std::size_t>(12 + k)];
          if (q.Nba < -4)
            out.rec("(2(1X,F12.3))", x, h.value);
          else
            out.rec("(3(1X,F12.3))", x, h.value, h.code);
        }
        out.text("! ");
      }
      if (q.Nex > 0) {
        out.rec("(A,I3)", "! Excluded regions (LowT  HighT) for Pattern#", p);
        for (int k = 1; k <= std::min(q.Nex, pp::IEXCL); ++k)
          out.rec("(2F12.2)", q.LowT(k), q.HighT(k));
        out.text("! ");
      }
    }
  }

  // G14: additional scattering factors, under the reader's rule: an entry
  // of type 2, and one of type 0 in a neutron job, has no further lines.
  for (int p = 1; p <= n; ++p) {
    const auto& q = rs.pattern[p];
    if (q.Nsc == 0) continue;
    out.rec("(A,I3)", "! Additional scattering factors for Pattern#", p);
    const bool neutron = std::abs(q.Job) == 1 || std::abs(q.Job) == 3;
    const int count = std::min(std::abs(q.Nsc), pp::N_SPE);
    // The pattern's (x, value) list belongs to the last entry with a
    // coefficient line (the reader starts it again for every entry).
    int last_coefficients = 0;
    for (int k = 1; k <= count; ++k) {
      const auto& e = q.species(k);
      if (e.kind != 2 && !(e.kind == 0 && neutron)) last_coefficients = k;
    }
    for (int k = 1; k <= count; ++k) {
      const auto& e = q.species(k);
      out.rec("(A4,1X,F10.5,1X,F10.5,I4)", fortio::fixlen(e.species_name, 4), e.Dfp, e.Dfpp, e.kind);
      if (e.kind == 2 || (e.kind == 0 && neutron)) continue;
      if (q.Nsc < 0) {
        const int np = std::clamp(e.sc_npoints, 0, pp::MAX_SC_POINTS);
        for (int j = 1; j <= np; ++j)
          out.rec("(F8.3,1X,F12.5)", e.sc_abscissa(j),
                  e.species_coef(j));
        // After the 59th point the reader stops by itself.
        if (np < pp::MAX_SC_POINTS) out.text("  -100.0");
      } else {
        if (k == last_coefficients)
          for (int j = 1; j <= std::clamp(q.n_sc_points, 0, pp::MAX_SC_POINTS); ++j)
            out.rec("(F8.3,1X,F12.5)", q.sc_points(j)[0],
                    q.sc_points(j)[1]);
        out.rec("(8(F12.5,1X),F12.5)", std::span<const float>(e.species_coef.data() + 1, 9));
      }
    }
  }

  // G15.
  out.text("!");
  out.rec("(I8,A)", rs.n_refined, "    !Number of refined parameters");
}

// G16: the zero-point and background block of pattern p.
void pattern_records(pcr_output& out, int p) {
  const auto& q = state().pattern[p];
  const auto& g = q.pattern_params;
  auto v = [&](int s) { return g[static_cast<std::size_t>(s)].value; };
  auto c = [&](int s) { return g[static_cast<std::size_t>(s)].code; };
  out.text("!");
  if (q.Uni == 1 || q.Uni == 2) {
    if (q.Uni == 1 && q.Res == 5) {
      out.text("!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank (Only shifts are refined)");
      out.rec("(A,4F14.5)", "!", v(1) + q.Zero_i, v(2) + q.Dtt1_i, v(3) + q.Dtt2_i, q.TwoThetaBank);
    } else if (q.Uni == 1 && q.Res == 6) {
      out.text("! Instrumental       Dtt1_i+SHF     TwoThetaBank (Only shifts are refined)");
      out.rec("(A,2F14.5)", "!             ", v(2) + q.Dtt1_i, q.TwoThetaBank);
      out.text("! Instrumental    Dtt1t_i+SHF    Dtt2t_i+SHF   xcross_i+SHF   wcross_i+SHF");
      out.rec("(A,4F14.5)", "!             ", v(5) + q.Dtt1t_i, v(6) + q.Dtt2t_i, v(7) + q.xcross_i, v(8) + q.wcross_i);
    }
    if (q.Uni == 1)
      out.rec("(A,A,I2)", "!    Zero    Code      Dtt1    Code", "      Dtt2    Code   2ThetaBank  -> Patt#", p);
    else
      out.rec("(A,A,I2)", "!    Zero    Code      StE1    Code", "      StE2    Code    2sinTh  -> Patt#", p);
    // MORE is the line's last field for the reader: a pattern with more
    // records carries it after the bank value's (unused) code.
    if (q.MORE == 0)
      out.rec("(3(F10.3,f8.2),f10.3)", v(1), c(1), v(2), c(2), v(3), c(3), v(gs::Lambda));
    else
      out.rec("(3(F10.3,f8.2),f10.3,f8.2,i4)", v(1), c(1), v(2), c(2), v(3), c(3), v(gs::Lambda), 0.0f, q.MORE);
    if (q.Npr == 10) {
      out.text("!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code");
      out.rec("(5F14.4/5F14.2)", values(g, 4, 5), codes(g, 4, 5));
    }
  } else {
    out.rec("(A,A,I2)", "!  Zero    Code    SyCos    Code   SySin", "    Code  Lambda     Code MORE ->Patt#", p);
    out.rec("(3(F9.5,f7.2),f9.6,f8.2,i4)", v(1), c(1), v(2), c(2), v(3), c(3), v(gs::Lambda), c(gs::Lambda), q.MORE);
  }
  if (q.MORE == 1 || q.MORE == 3) {
    out.text("!");
    out.rec("(A,I3)", "! Microabsorption coefficients for Pattern#", p);
    out.text("!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau");
    out.rec("(3(F8.4,F8.2))", v(10), c(10), v(11), c(11), v(12), c(12));
  }
  if (q.MORE == 2 || q.MORE == 3) {
    out.text("!");
    out.rec("(A,I3)", "! Number and coefficients of profiles contributing to background of Pattern#", p);
    const int nb = std::clamp(q.n_bkg_profiles, 0, pp::MAX_BKG_PROFILES);
    out.rec("(I4,10F12.4)", q.n_bkg_profiles, values(g, gs::BkgProfiles, nb));
    // The reader takes the next data line as the codes even without a
    // profile: that line is never blank.
    std::vector<float> k = codes(g, gs::BkgProfiles, nb);
    if (k.empty()) k.push_back(0.0f);
    out.rec("(4X,10F12.4)", k);
  }
  if (q.Nba == -2) {
    out.text("!");
    out.rec("(F10.2,A,I3)", q.fourier_window, "    Window for Fourier filtering for Pattern#", p);
  }
  if (q.Nba == 0 || q.Nba == -1 || q.Nba == -3 || q.Nba == -4) {
    out.rec("(A,I3)", "!   Background coefficients/codes  for Pattern#", p);
    out.rec("(6G12.5/6F12.3)", values(g, 13, 6), codes(g, 13, 6));
    if (q.Nba == -3 || q.Nba == -4) out.rec("(6G12.5/6F12.3)", values(g, 19, 6), codes(g, 19, 6));
  }
  if (q.Nba == 1) {
    out.rec("(A,I3)", "!   Background Tranf_coefficients/codes for Pattern#", p);
    out.rec("(4F14.5/4F14.5)", values(g, 13, 4), codes(g, 13, 4));
  }
  if (q.Nba == -1) {
    out.rec("(A,I3)", "!  Additional background coefficients/codes for Pattern#", p);
    out.rec("(6G12.5/6F12.3)", values(g, 25, 6), codes(g, 25, 6));
    out.rec("(6G12.5/6F12.3)", values(g, 31, 6), codes(g, 31, 6));
  }
}

// A linear restraint's current value: its coefficients applied to the
// current values of the refined parameters.
float current_value(const pp::linear_restraint& r) {
  double s = 0.0;
  for (int j = 1; j <= std::min(r.n_coef, pp::MAX_LIN_COEF); ++j) {
    const int k = r.param(j);
    if (k >= 1 && static_cast<std::size_t>(k) < pp::VALX.size())
      s += static_cast<double>(r.coef(j)) * pp::VALX[static_cast<std::size_t>(k)];
  }
  return static_cast<float>(s);
}

void closing_records(pcr_output& out, int Iscale, int Idif) {
  const auto& rs = state();
  // C1: the parameter limits.
  if (rs.Nre != 0) {
    const bool annealing = std::abs(rs.Cry) >= 3;
    out.text(annealing ? "! Limits for selected parameters (+ steps & BoundCond for SA):"
                       : "! Limits for selected parameters :");
    for (int k = 1; k <= std::min(std::abs(rs.Nre), pp::ILI.size()); ++k) {
      const int p = pp::ILI(k);
      if (p < 1 || p > pp::VLIM1.size()) continue;
      out.rec("(I4,3F12.4,I4,2X,A)", p, pp::VLIM1(p), pp::VLIM2(p), annealing ? pp::DERIV(p) : 0.0f,
              annealing ? pp::JPOUT(p) : 0, fortio::fixlen(pp::NAMPAR(p), 20));
    }
  }
  // C2: Monte Carlo, simulated annealing, single crystal.
  if (rs.Cry == 2) {
    out.text("! Nconfg   Nsolu  Num_Ref  Nscalef");
    out.rec("(4I8)", rs.Nconfg, rs.Nsolu, rs.Num_Ref, rs.Nscalef);
  } else if (rs.Cry == 3) {
    if (rs.Seed_Random == 0) {
      out.text("! T_ini   Anneal  Accept NumTemps NumThCyc InitConf");
      out.rec("(3F8.3,3I9)", rs.T_ini, rs.Anneal, rs.Accept, rs.NumTemps, rs.NumThCyc, rs.InitConf);
    } else {
      out.text("! T_ini   Anneal  Accept NumTemps NumThCyc InitConf  Seed_Random");
      out.rec("(3F8.3,3I9,I13)", rs.T_ini, rs.Anneal, rs.Accept, rs.NumTemps, rs.NumThCyc, rs.InitConf,
              rs.Seed_Random);
    }
    out.text("! NCyclM   Nsolu Num_Ref Nscalef  NAlgor");
    out.rec("(5I8)", rs.Nconfg, rs.Nsolu, rs.Num_Ref, rs.Nscalef, rs.NAlgor);
    out.text("! ISwap     Var-Real/Imag");
    out.rec("(2I8)", rs.ISwap, rs.Var_Real_Imag);
    if (rs.Var_Real_Imag != 0 && rs.phase[1].Isy == -2) {
      out.text("! Coefficients for Real/Imag switch");
      // One line: the reader takes the twelve numbers from one record.
      out.rec("(12I8)", std::span<const int>(rs.var_real_imag_coef.data() + 1, 12));
    }
  } else if (rs.Cry == 4) {
    out.text("! Parameters for Single X-tal calculations");
    out.text("! Lambda   itypd    ipow    Polarp    Polarm  UB_mat");
    out.rec("(F8.4,2I8,2F10.5,I5)", rs.Lambda, rs.itypd, rs.ipow, rs.Polarp, rs.Polarm, rs.UB_mat != 0 ? 1 : 0);
    if (rs.UB_mat != 0) {
      out.text("! UB_matrix");
      for (const auto& row : rs.UB) out.rec("(3F12.6)", row);
    }
  }
  // C3: the linear restraints.
  if (rs.NLI > 0) {
    out.rec("(A,I2,A)", "!  Set of ", rs.NLI, " linear restraints:");
    out.text("!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ");
    for (int k = 1; k <= std::min(rs.NLI, pp::N_LINC); ++k) {
      const auto& r = rs.lin_restraint(k);
      out.rec("(A,I3,2F16.6,A,F16.6)", fortio::fixlen(r.name, 8), r.n_coef, r.value, r.sigma,
              "          -> Current calculated value: ", current_value(r));
      std::vector<fortio::out_item> pairs;
      bool finite = true;
      for (int j = 1; j <= std::clamp(r.n_coef, 0, pp::MAX_LIN_COEF); ++j) {
        pairs.push_back(fortio::make_out_item(r.coef(j)));
        pairs.push_back(fortio::make_out_item(r.param(j)));
        finite = finite && std::isfinite(r.coef(j));
      }
      out.rec_items("(10(F8.4,I3,1X))", pairs, finite);
    }
  }
  // C4, C5.
  for (int p = 1; p <= npatt(); ++p) {
    const auto& q = rs.pattern[p];
    if (rs.Rpa != 2 && std::abs(q.Ls2) != 4) continue;
    out.rec("(A,I2)", "!  2Th1/TOF1    2Th2/TOF2  Pattern #", p);
    out.rec("(2F12.3)", q.v2Th1_TOF1, q.v2Th2_TOF2);
  }
  for (int p = 1; p <= npatt(); ++p) {
    if (rs.pattern[p].Ppl != 1) continue;
    out.rec("(A,I3)", "! Iscale    Idif   --> Pattern#", p);
    out.rec("(2I8)", Iscale, Idif);
  }
}

// The whole file from the state as it stands, with pcr as its Pcr.
pcr_output build(int Iscale, int Idif, int pcr) {
  const auto& rs = state();
  pcr_output out;
  global_records(out, pcr);
  if (rs.Cry == 0)
    for (int p = 1; p <= npatt(); ++p) pattern_records(out, p);
  model_counters counters;
  for (int ph = 1; ph <= std::min(rs.Nph, pp::NPHT); ++ph) phase_records(out, ph, counters);
  closing_records(out, Iscale, Idif);
  return out;
}

// ----------------------------------------------------------- the writing

std::string error_opening(const std::string& name) {
  return ("Error opening file: " + name).substr(0, 132);
}

// Writes the records to target through a temporary file beside it, renamed
// over the target only when every record was written. On failure the target
// is untouched, the temporary file removed and why says what failed; opened
// is false when the file could not be created at all.
bool write_file(const std::string& named, const std::vector<std::string>& records, std::string& why,
                bool& opened) {
  constexpr int unit = 19;
  namespace fs = std::filesystem;
  std::error_code ec;
  // A symbolic link is written through: the file it leads to is replaced,
  // the link stays.
  std::string target = named;
  if (fs::is_symlink(named, ec)) {
    const fs::path resolved = fs::canonical(named, ec);
    if (!ec) target = resolved.string();
  }
  const std::string temp = target + ".tmp";
  opened = false;
  // A temporary file left by a killed run (or anything else of its name, a
  // link included) is removed, never read nor written through; the new one
  // is created afresh.
  if (!fs::is_directory(fs::symlink_status(temp, ec))) fs::remove(temp, ec);
  fortio::io_status st = fortio::open(unit, temp, fortio::file_status::new_file, fortio::file_position::asis,
                                      fortio::file_action::write);
  if (!st.ok()) {
    why = "cannot create " + temp;
    return false;
  }
  opened = true;
  int k = 0;
  for (const std::string& r : records) {
    ++k;
    if (write_failure && write_failure(temp, k))
      st = fortio::make_status(fortio::iostat_io_error, "write refused");
    else
      st = fortio::write_record(unit, r);
    if (!st.ok()) break;
  }
  // On the disk before the rename, so that a crash cannot leave a control
  // file cut short in place of the old one.
  if (st.ok()) st = fortio::sync(unit);
  const fortio::io_status closed = fortio::close(unit);
  if (st.ok() && !closed.ok()) {
    st = closed;
    k = static_cast<int>(records.size());
  }
  if (!st.ok()) {
    std::filesystem::remove(temp, ec);
    why = "error writing record " + std::to_string(k) + (st.message.empty() ? "" : " (" + st.message + ")");
    return false;
  }
  // The file keeps the access rights it had.
  if (const fs::file_status was = fs::status(target, ec); !ec && fs::exists(was))
    fs::permissions(temp, was.permissions(), ec);
  ec.clear();
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    why = "cannot replace " + target;
    return false;
  }
  return true;
}

std::string new_file_name() { return fortio::trim(io::job_code) + ".new"; }

// The file read as control file (unit 1), or <code>.pcr.
std::string control_file_name() {
  const std::string open_name = fortio::unit_file_name(1);
  return open_name.empty() ? fortio::trim(io::job_code) + ".pcr" : open_name;
}

void report_bad_field(const pcr_output& out, std::string_view target) {
  const int k = out.bad_record();
  io::mess_cons(" => Record " + std::to_string(k) + " of " + std::string(target) + " holds " + out.bad_reason() +
                ":");
  io::mess_cons("    " + fortio::trim(out.records()[static_cast<std::size_t>(k - 1)]).substr(0, 120));
}

// Writes <code>.new; false (with the field reader's error state set) when
// it cannot be written.
bool write_new_file(const pcr_output& out) {
  const std::string name = new_file_name();
  std::string why;
  bool opened = false;
  if (write_file(name, out.records(), why, opened)) return true;
  const std::string line = opened ? ("Error writing file: " + name + ": " + why).substr(0, 132)
                                  : error_opening(fortio::trim(io::job_code).substr(0, 112) + ".new");
  string_utilities::findfmt_error_code = 100;
  string_utilities::findfmt_message.nlines = 1;
  string_utilities::findfmt_message.txt[0] = line;
  io::mess_cons(" " + line);
  return false;
}

// Writes the file from the state, which it does not change, and returns the
// outcome (write_outcome's values). When the control file cannot be
// rewritten, the state goes to <code>.new with Pcr 2, the value the caller
// then gives the run.
int write_control_file(int Iscale, int Idif) {
  const auto& rs = state();
  pcr_output out = build(Iscale, Idif, rs.Pcr);
  if (rs.Pcr != 1) {
    if (out.bad_record() != 0) report_bad_field(out, new_file_name());
    const bool written = write_new_file(out);
    return !written ? 3 : out.bad_record() != 0 ? 2 : 0;
  }
  const std::string control = control_file_name();
  std::string why;
  bool opened = false;
  if (out.bad_record() == 0 && write_file(control, out.records(), why, opened)) return 0;
  // The control file stays as it was; the state goes to <code>.new.
  if (out.bad_record() != 0) {
    report_bad_field(out, control);
    why = "record " + std::to_string(out.bad_record()) + " holds " + out.bad_reason();
  }
  io::mess_cons(" W A R N I N G! ");
  io::mess_cons(" Current parameters not saved to the current PCR file: " + why);
  io::mess_cons(" Current parameters are saved in a file of extension NEW ");
  return write_new_file(build(Iscale, Idif, 2)) ? 1 : 3;
}

}  // namespace

void write_pcr(int Iscale, int Idif) {
  // Output already lost (a full disk) ends the run before the control file
  // is touched: it stays as it was.
  io::stop_on_write_failure();
  prepare();
  write_outcome = write_control_file(Iscale, Idif);
  if (write_outcome != 0 && pp::refinement_state.Pcr == 1) pp::refinement_state.Pcr = 2;
}

void update_control_file(int Iscale, int Idif) {
  auto& rs = pp::refinement_state;
  if (rs.Pcr == 0) return;
  bool keep = std::abs(rs.Cry) >= 2 || rs.Pcr == 2;
  for (int p = 1; p <= npatt() && !keep; ++p)
    if (rs.pattern[p].Pat_Use != 0 && std::abs(rs.pattern[p].Job) > 1) keep = true;
  // Better: final chi2 below 1.2 times the initial one (5 final < 6 initial,
  // exact in double for single-precision values; a NaN is never better).
  if (!keep) keep = 5.0 * rs.chi2_current < 6.0 * rs.chi2_reference || io::sequential_flag == 1;
  if (keep) {
    write_pcr(Iscale, Idif);
    return;
  }
  rs.Pcr = 2;
  write_pcr(Iscale, Idif);
  io::mess_cons(" W A R N I N G! ");
  io::mess_cons(" Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2) ");
  io::mess_cons(" Current parameters are saved in a file of extension NEW ");
}

}  // namespace read_pcr_mod
