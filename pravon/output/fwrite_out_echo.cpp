// write_out_mod: the echo of the run and of its patterns in the listings.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fwrite_out_detail.h"
#include "look_scatt.h"
#include "pnutil.h"

namespace write_out_mod::detail {

namespace {

namespace io = pravon_inout;

// Lines that name a method or a layout cite its journal reference.
constexpr const char* asymmetry_line =
    " => Asymmetry correction of peaks at low angles as formulated in J. Appl. Cryst. 26 (1993) 128";
// Shared by profile codes 7 and 12 in npr_description. The declared size must match the number of
// strings: a larger size would leave null pointers at the end, and the loops over the array would
// pass them to out().
constexpr const char* axial_divergence_lines[7] = {
    "    The function is convoluted with the asymmetry function of axial",
    "    divergence formulated in J. Appl. Cryst. 27 (1994) 892",
    "    The Gaussian and Lorentzian widths are combined as formulated",
    "    in J. Appl. Cryst. 20 (1987) 79",
    "    The convolution integral is evaluated by Gauss-Legendre quadrature",
    "    over the detector and sample heights, with the number of points",
    "    chosen from the angle and the asymmetry parameters S_L and D_L",
};

// Prints the formula text for one profile code. A code without a case prints nothing, so
// echo_conditions writes the line with the bare profile number before it calls this.
void npr_description(int npr) {
  switch (npr) {
    case 4:
      for (const char* l : {" => Tripled pseudo-Voigt function (ETA unique)",
                            "      p4(x) = X*pV(x-D) + (1-X-Y)*pV(x) + Y*pV(x+D) ", "          D = Shp1*tan(theta)      ",
                            "      pV(x) = ETA*L(x)+(1-ETA)*G(x)"})
        out(l);
      break;
    // Codes 5 and 12 share the pseudo-Voigt text. Code 12 then adds the axial divergence lines, so
    // the common text has to come first and the test on npr has to stay inside this case.
    case 5:
    case 12:
      for (const char* l : {" => Pseudo-Voigt function (ETA variable)",
                            "                 X-parameter correspond to: ETA=ETA0+X*2theta",
                            "                       pV(x)= ETA*L(x)+(1-ETA)*G(x)"})
        out(l);
      if (npr == 12)
        for (const char* l : axial_divergence_lines) out(l);
      break;
    case 6:
      for (const char* l : {" => Normalized Pearson VII (m exponent variable)", "                 X and Y parameters correspond to:",
                            "                m=m0+100*X/2theta+10000*Y/2theta**2 "})
        out(l);
      break;
    case 7:
      out(" => T-C-H Pseudo-Voigt function ");
      for (const char* l : axial_divergence_lines) out(l);
      break;
    case 8:
      out(" => Numerical profile provided by user in file GLOBAL.SHP");
      break;
    // Codes 9 and 10 get the same description here. They differ in echo_global_parameters, which
    // lists the thermal and cross-over parameters for code 10 only.
    case 9:
    case 10:
      for (const char* l : {" => T.O.F Profile Function #1 ", "    Decay double Exponential convoluted with pseudo-Voigt:",
                            "    Omega(DT) = (1-eta)N {Exp(u).Erfc(y)+ Exp(v).Erfc(z)} +  ",
                            "                2N eta/pi{-Im[Exp(p)E1(p)]-Im[Exp(q)E1(q)]}  "})
        out(l);
      break;
    case 11:
      for (const char* l : {" => Split pseudo-Voigt function ", "    For x<=0 eta and FWHM (H) are different than for x>0",
                            "     x<=0    pV(x)= {ETAl*L(x,Hl)+(1-ETAl)*G(x,Hl)}/(N/4)",
                            "     x>0     pV(x)= {ETAr*L(x,Hr)+(1-ETAr)*G(x,Hr)}/(N/4)",
                            "   L(x,H)=1/{1+4*(x/H)^2};  G(x,H)= exp{-4Ln2*(x/H)^2}",
                            "   N ={Hl*((pi-a)*ETAl+a)+Hr*((pi-a)*ETAr+a)}; a=sqrt(pi/Ln2)"})
        out(l);
      break;
    case 13:
      for (const char* l : {" => T.O.F Profile Function #3 ",
                            "    Moderator pulse function of Nucl. Instr. Meth. A239 (1985) 536 convoluted with pseudo-Voigt",
                            "    Omega(DT) =  (1+delta(t)*R) <*> TCH-Pseudo-Voigt  "})
        out(l);
      break;
    default:
      break;
  }
}

// Turns the signed background code into text. The values from -4 to 1 each name a kind of
// background; outside that range the sign selects the interpolation and the magnitude is the
// number of points. For example, 24 reads as linear interpolation between 24 points and -12 as
// cubic splines between 12 points.
std::string background_kind_line(int p) {
  const int nba = signed_nba(p);
  switch (nba) {
    case 0:
      return " => Background refined by polynomial function";
    case 1:
      return " => Background read from file";
    case -1:
      return " => Background refined by Debye-like and Polynomial functions";
    case -2:
      return " => Background adjusted by Fourier filtering ";
    case -3:
      return " => Background adjusted by 12-terms polynomial function ";
    case -4:
      return " => Background adjusted by 12-terms cosine Fourier series ";
    default:
      break;
  }
  if (nba >= 2)
    return fortio::write_str("(a,i4,a)", " => Background linearly interpolated between the ", nba, " points given");
  // Only codes of -5 and below arrive here, because the switch has returned for -4 to 1 and the
  // test above for 2 and more. Negating the code therefore gives a point count of at least 5.
  return fortio::write_str("(a,i4,a)", " => Background interpolated by cubic splines between the ", -nba,
                           " points given");
}

// The data-layout line of Ins, without the pattern number; empty for a code
// outside the table.
std::string data_format_line(int ins) {
  // Only 4 and 11 have a negative twin with the same text. Any other negative code falls to the
  // default: 10 gives the X-Y line, while -10 gives an empty string.
  switch (ins) {
    case 0:
      return " => Data supplied in free format for pattern:";
    case 1:
      return " => Data in two-axis instrument format (counter/count pairs after a range line) for pattern:";
    case 2:
      return " => Data in two-axis 400-cell multidetector format, Step=0.2 in 2theta for pattern:";
    case 3:
      return " => Data in two-axis run-number format for pattern:";
    case 4:
    case -4:
      return " => Data in synchrotron format (counts and sigmas lines) for pattern:";
    case 5:
      return " => Data in GENERAL FORMAT for TWO AXIS instrument for pattern:";
    case 6:
      return " => Data in two-axis format prepared by the instrument's summing program for pattern:";
    case 7:
      return " => Data in two-axis format of X, count and sigma triplets for pattern:";
    case 8:
      return " => Data in powder-instrument format of a counts block and a sigmas block for pattern:";
    case 9:
      return " => UXD data from Socabim Eva-2 Software for pattern:";
    case 10:
      return " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:";
    case 11:
    case -11:
      return " => Variable time data collection (format as LHPM) for pattern:";
    case 12:
      return " => Data read from GSAS file for pattern:";
    default:
      // The empty string is the signal that echo_data_description tests to print its message about
      // an invalid parameter, so no valid layout may return an empty text.
      return {};
  }
}

// Counts the phases from 1 to Nph whose contrib flag for pattern p is nonzero. Any nonzero flag
// adds exactly one, whatever its value, and with no phases the result is 0.
int contributing_phases(int p) {
  int n = 0;
  for (int ph = 1; ph <= state().Nph; ++ph) n += phase_pattern(ph, p).contrib != 0 ? 1 : 0;
  return n;
}

// Prints n consecutive parameter slots as a block of values followed by a block of codes; first =
// 13 and n = 6 covers slots 13 to 18. The callers pass two formats with equal field widths and a
// repeat count equal to n, which puts each code directly under its value.
void values_and_codes(const pp::pattern_state& pat, int first, int n, const char* vfmt, const char* cfmt) {
  std::vector<float> v, c;
  for (int k = first; k < first + n; ++k) {
    v.push_back(pat.pattern_params(k).value);
    c.push_back(pat.pattern_params(k).code);
  }
  wout(vfmt, v);
  wout(cfmt, c);
}

}  // namespace

// Step 3.
void echo_file_header() {
  const pp::refinement_state_type& rs = state();
  for (int p = 1; p <= rs.NPATT; ++p) {
    // The buffer needs its full width before the write, since write_internal fills existing
    // storage. The t40 in the format tabs to column 40, so the contributions line up from pattern
    // to pattern; the label takes 19 columns, which leaves columns 20 to 39 for the file name.
    std::string line(132, ' ');
    fortio::write_internal(line, "(a,a,t40,a,f7.4)", " => DAT file code: ", data_file_text(p),
                           " -> Relative contribution:", pattern(p).W_PAT);
    both(line);
  }
  sum(" => Title:" + title_text());
}

// Step 4.4.
void echo_conditions(int p) {
  const pp::refinement_state_type& rs = state();
  pp::pattern_state& pat = pattern(p);
  wboth("(/,a,i3,/)", " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:", p);
  const int job = pat.Job;
  auto line80 = [](std::string_view t) { both(fortio::fixlen(t, 80)); };
  // Job codes 0 and 2 are the X-ray runs, and 1 and 3 with either sign are the neutron runs. A
  // negative neutron code marks time-of-flight data, so -1 prints both the neutron line and the
  // time-of-flight line.
  if (job == 0 || job == 2) {
    line80(rs.Cry == 0 ? " => Global Refinement of X-ray powder diffraction data"
                       : " => Refinement/Calculation of X-ray integrated intensity data");
    if (pat.Uni == 2) line80(" => Energy Dispersive X-ray data");
  } else if (std::abs(job) == 1 || std::abs(job) == 3) {
    line80(rs.Cry == 0 ? " => Global Refinement of neutron powder data"
                       : " => Refinement/Calculation of Neutron integrated intensity data or Flipping Ratios");
    if (job < 0) line80(" => Neutron Time-Of-Flight data");
  }
  if (pat.Cor != 0) both(" => Intensities corrections in file *.cor");
  // With a nonzero Cry the echo ends here, after the kind of data and the corrections line.
  // Geometry, weights, background and profile are described only for Cry = 0, and the change to
  // Ppl further down is also made only then.
  if (rs.Cry != 0) return;

  if (job == 2) out(" => Pattern calculation, X-ray");
  if (xray_job(job)) {
    switch (pat.Ilo) {
      case 0:
        both("    Bragg-Brentano or Debye-Scherrer geometry");
        break;
      case -1:
        both("    Lorentz-Polarisation not applied: profile LP-corrected");
        break;
      case 1:
        both("    Flat plate with PSD");
        break;
      case 2:
        both("    Transmission Geometry");
        break;
      case 3:
        both("    Synchrotron B-B/D-S geometry");
        break;
      default:
        break;
    }
  }
  // This switch runs for X-ray and neutron jobs alike. A value of 0 has no case and adds no line,
  // so the listing names the abscissa only when it is one of these four.
  switch (pat.Uni) {
    case 1:
      both(" => Abcisa variable is T.O.F. in microsecs");
      break;
    case 2:
      both(" => Abcisa variable is Energy in Kev");
      break;
    case 3:
      both(" => Abcisa variable is Q in recipr. Angstr");
      break;
    case 4:
      both(" => Abcisa variable is S in recipr. Angstr");
      break;
    default:
      break;
  }
  if (std::abs(job) == 3) out(" => Pattern calculation, Neutrons");
  if (std::abs(job) >= 4) stop(" Invalid JOBTYP ");
  wout("(a,a,/)", " => Title:", title_text());
  wout("(a,i4)", " => Number of phases: ", rs.Nph);
  wout("(a,i4)", " => Number of excluded regions: ", pat.Nex);
  // The sign of Nsc is not part of the count: echo_scattering_factors uses it to choose between
  // coefficients and interpolation tables. A value of -3 is therefore reported as 3 factors.
  wout("(a,i4)", " => Number of scattering factors supplied: ", std::abs(pat.Nsc));
  switch (pat.Nor) {
    case 1:
      out(" => March-Dollase model for preferred orientation");
      break;
    case 2:
      out(" => Multi-axial March-Dollase model for preferred orientation");
      break;
    case 3:
      out(" => Multi-axial March-Dollase-Wright model for preferred orientation");
      break;
    default:
      break;
  }
  switch (pat.Iwg) {
    case 1:
      out(" => Maximum Likelihood weighting scheme");
      break;
    case 2:
      out(" => Unit weights will be applied");
      break;
    case 3:
      out(" => Modified weights (supplied by user) will be applied: w=1.0/(Variance(yobs)-mod(usg))");
      break;
    // Unlike the geometry and orientation switches, this one prints a line for each value of Iwg,
    // because a code other than 1, 2 or 3 is described as conventional weighting.
    default:
      out(" => Conventional weights: w=1.0/Variance(yobs)");
      break;
  }
  out(asymmetry_line);
  out(background_kind_line(p));
  // This changes the state as well as reporting it. Fourier filtering forces the plot option to 2,
  // which echo_options_and_files later writes to its records and echo_output_options reports as
  // the *.bac file, so this step has to run before both.
  if (signed_nba(p) == -2) pat.Ppl = 2;
  wboth("(a,i4,a)", " => The ", pat.Npr, "th default profile function was selected");
  npr_description(pat.Npr);
}

// Step 5.
void echo_run_kind() {
  const pp::refinement_state_type& rs = state();
  if (rs.Cry == 2) {
    // The parameter count is checked before the heading is written, so a search over nothing stops
    // the run instead of being announced. Simulated annealing below has the same check. The
    // restraints between the two are listed for any value of Cry.
    if (rs.Nre == 0) stop("Montecarlo search for 0 parameters???");
    wboth("(a,i3,a)", " => Montecarlo search for a number of ", rs.Nre, " parameters");
  }
  if (rs.NLI >= 1) {
    wout("(/,a,/)", " ==>  GLOBAL LINEAR RESTRAINTS");
    wout("(a,i2,a)", " =>  A set of ", rs.NLI, " linear restraints have been provided:");
    for (int k = 1; k <= rs.NLI; ++k) {
      const pp::linear_restraint& r = rs.lin_restraint(k);
      wout("(a,a,a,i3,a)", "    Restraint named: ", fortio::fixlen(r.name, 8), " with ", r.n_coef, " coefficients");
      std::string terms = "   ";
      // Each pass appends a term with a trailing plus sign, which the lines after the loop turn
      // into an arrow. Coefficients 1 and -1 on parameters 5 and 8, with value 0 and sigma 0.001,
      // give "1.0000 * Par(  5) + -1.0000 * Par(  8) ->   0.00000+/-   0.00100".
      for (int j = 1; j <= r.n_coef; ++j)
        terms += fortio::write_str("(f8.4,a,i3,a)", r.coef(j), " * Par(",
                                   r.param(j), ") +");
      terms = fortio::trim(terms);
      // A restraint without coefficients leaves only blanks, which trim reduces to an empty
      // string. The empty test has to come first, because back() on an empty string is undefined.
      // With terms present, the last plus becomes a minus and the next line adds the arrow head.
      if (!terms.empty() && terms.back() == '+') terms.back() = '-';
      terms += ">";
      out(terms + fortio::write_str("(f10.5,a,f10.5)", r.value, "+/-", r.sigma));
    }
  }
  if (rs.Cry == 3) {
    if (rs.Nre == 0) stop("Simulated Annealing for 0 parameters???");
    wboth("(a,i3,a)", " => Simulated Annealing for a number of ", rs.Nre, " parameters");
  }
}

// Step 6.
void echo_options_and_files() {
  const pp::refinement_state_type& rs = state();
  // Each file is opened only when its option is at least 1, and its error check follows at once,
  // before the next open or any write to the unit. The writes further down rely on these two
  // blocks having run.
  if (rs.Sym >= 1) {
    io::openfile(3, 1, 1);
    stop_on_file_error();
  }
  if (rs.Rpa >= 1) {
    io::openfile(4, 1, 1);
    stop_on_file_error();
  }
  wout("(/,a,/)", " ==> INPUT/OUTPUT OPTIONS:");
  if (rs.Sym == 1) fortio::write(sym_unit, "(1x,a)", title_text());
  // From here on everything goes to rpa_unit, which was opened above only for Rpa of at least 1.
  // Without this return the records would be sent to a unit that this function had not opened.
  if (rs.Rpa < 1) return;
  auto rpa = [](std::string_view l) { fortio::write_record(rpa_unit, l); };
  rpa("TITL " + title_text());
  rpa("FILES => PCR-file : " + fortio::trim(io::job_code) + ".pcr");
  std::string files = "FILES => DAT-files: ";
  // At most 20 file names are joined on this line, separated by blanks. The limit applies to the
  // names only; the record loops below still run over all NPATT patterns.
  for (int p = 1; p <= std::min(rs.NPATT, 20); ++p) files += (p > 1 ? " " : "") + data_file_text(p);
  rpa(files);
  rpa("DATE & TIME " + fortio::trim(fortio::adjustl(pravon_util::run_date_text)));
  rpa("REM   NPHASE    IDUM   IASG    NRELL   ICRYG ");
  // Each REM record carries the column headings for the records that follow, so a value added to
  // or moved in a write needs the same change in its heading. This first GLB1 record holds values
  // for the whole run, and the GLB1 records after the next heading hold one pattern each.
  fortio::write(rpa_unit, "(a,5(i5,3x))", "GLB1 ", rs.Nph, rs.Dum, rs.Ias, rs.Nre, rs.Cry);
  rpa("REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI");
  for (int p = 1; p <= rs.NPATT; ++p) {
    const pp::pattern_state& t = pattern(p);
    fortio::write(rpa_unit, "(a,6(i5,3x))", "GLB1 ", t.Job, t.Npr, signed_nba(p), t.Nex, t.Nsc, t.Nor);
  }
  rpa("REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR ");
  for (int p = 1; p <= rs.NPATT; ++p) {
    const pp::pattern_state& t = pattern(p);
    fortio::write(rpa_unit, "(a,6(i5,3x))", "GLB2 ", t.Iwg, t.Ilo, t.Res, t.Ste, t.Uni, t.Cor);
  }
  rpa("REM  " + std::string(" IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  IPL2"));
  for (int p = 1; p <= rs.NPATT; ++p) {
    const pp::pattern_state& t = pattern(p);
    // The record mixes two sources: Mat, Pcr and NLI belong to the run and repeat unchanged on
    // each pattern's line, while the other columns come from the pattern.
    fortio::write(rpa_unit, "(a,10(i4,2x))", "OUT1 ", t.Ipr, t.Ppl, t.Ioc, rs.Mat, rs.Pcr, t.Ls1, t.Ls2, t.Ls3, rs.NLI,
                  t.Prf);
  }
  rpa("REM  " + std::string(" instr  JCIL  JSY  jlkh  jfou ISHOR ianaly"));
  for (int p = 1; p <= rs.NPATT; ++p) {
    const pp::pattern_state& t = pattern(p);
    fortio::write(rpa_unit, "(a,7(i4,2x))", "OUT2 ", t.Ins, rs.Rpa, rs.Sym, t.Hkl, t.Fou, rs.Sho, t.Ana);
  }
  rpa("REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR ");
  // The tags OUT1 and OUT2 are used again from here with other columns: this OUT1 holds only run
  // values and appears once, and the OUT2 records below hold only pattern values. A reader of the
  // file needs the preceding REM record to tell the layouts apart.
  fortio::write(rpa_unit, "(a,6(i4,2x))", "OUT1 ", rs.Mat, rs.Pcr, rs.NLI, rs.Rpa, rs.Sym, rs.Sho);
  rpa("REM    IOT   IPL   IPC  LST1  LST2  LST3  ");
  for (int p = 1; p <= rs.NPATT; ++p) {
    const pp::pattern_state& t = pattern(p);
    fortio::write(rpa_unit, "(a,6(i4,2x))", "OUT2 ", t.Ipr, t.Ppl, t.Ioc, t.Ls1, t.Ls2, t.Ls3);
  }
  rpa("REM   IPL2  INSTR  JLKH JFOU  IANALY");
  for (int p = 1; p <= rs.NPATT; ++p) {
    const pp::pattern_state& t = pattern(p);
    fortio::write(rpa_unit, "(a,5(i4,2x))", "OUT3 ", t.Prf, t.Ins, t.Hkl, t.Fou, t.Ana);
  }
}

// Step 7.
void echo_output_options() {
  const pp::refinement_state_type& rs = state();
  if (rs.Cry != 0) return;
  for (int p = 1; p <= rs.NPATT; ++p) {
    pp::pattern_state& t = pattern(p);
    // A merged reflection list needs at least two phases contributing to the pattern, so the
    // option is cleared otherwise. echo_data_description tests Ls3 afterwards and depends on this
    // having been done.
    if (contributing_phases(p) <= 1) t.Ls3 = 0;
    if (t.Ipr != 0) out(" => Output Obs and Calc intensities on last cycle");
    if (t.Ppl == 1) out(" => Generate line printer plot");
    if (t.Ppl == 2) out(" => Generate bacground file *.bac");
    if (t.Ppl == 3) out(" => Difference curve in file *.bac ");
    if (t.Prf != 0) out(" => Generate file *.PRF for plot");
    if (t.Ioc != 0) out(" => Output Integrated Intensities");
    if (t.Ls1 != 0) out(" => Print reflection list");
  }
  // Correlations exist only between two or more refined parameters, so the option is not announced
  // for fewer, even when Mat is set.
  if (rs.Mat != 0 && rs.n_refined >= 2) out(" => Output Correlation Matrix");
  if (rs.Pcr != 0) out(" => Generate new input file *.PCR");
}

// Step 8.
void echo_data_description() {
  const pp::refinement_state_type& rs = state();
  if (rs.Cry != 0) return;
  for (int p = 1; p <= rs.NPATT; ++p) {
    const pp::pattern_state& t = pattern(p);
    const std::string layout = data_format_line(t.Ins);
    if (layout.empty())
      fortio::write(sum_unit, "(a,i3)", " => Invalid instr parameter for pattern:", p);
    else
      wboth("(/,a,i3)", layout, p);
    if (t.Ls3 != 0) out(" => Print merged reflection list");
    if (t.Ls2 == 1) out(" => Print corrected data");
    if (std::abs(t.Ls2) == 4) out(" => Plot pattern at each cycle");
    if (t.Ana == 1) sum(" => Analysis of refinement at the end");
    // Wavelengths, monochromator, polarization and the angle limit of the asymmetry correction are
    // printed only for Uni below 1. For the other abscissa types the block reduces to the
    // absorption type number.
    if (t.Uni < 1) {
      wboth("(a,2f8.5)", " => Wavelengths: ", t.lambda1, t.Lambda2);
      wout("(a,f8.4)", " => Alpha2/Alpha1 ratio: ", t.Ratio[2]);
      if (t.Ratio_neg == 1) out(" => Different U,V,W parameters for Lambda(2) will be read");
      wboth("(a,f8.4)", " => Cos(Monochromator angle)= ", t.Cthm);
      if (t.Ins != 4) wboth("(a,f8.4)", " => Polarization= ", t.Rpolarz);
      wout("(a,f8.3,a)", " => Asymmetry correction for angles lower than ", t.AsyLim, " degrees");
      wboth("(a,f8.4)", " => Absorption correction (AC), muR-eff = ", t.muR);
      // The threshold treats a tiny muR as zero, so no absorption formula is named when there is
      // no absorption to correct. A muR of 0 prints only the muR-eff line above.
      if (t.muR > 1.0e-6f) {
        if (t.Iabscor == 1) both(" => AC : Transmission geometry (STOE)");
        if (t.Iabscor == 2)
          both(" => AC : Cylinder Debye-Scherrer, interpolation formula of Acta Cryst. A35 (1979) 248");
        if (t.Iabscor == 4)
          both(" => AC : Cylinder Debye-Scherrer, formula of the 6th European Powder Diffraction Conference (1998), abstract P12-16");
      }
    } else {
      wboth("(a,i2)", " => Absorption correction type:", t.Iabscor);
    }
    wboth("(a,f8.2)", " => Base of peaks: 2.0*HW*", t.Wdt);
  }
}

// Step 10.
void echo_cycles() {
  const pp::refinement_state_type& rs = state();
  wout("(/,a,i4)", " => Number of cycles: ", rs.NCY);
  // The factors narrow with Cry: 0 lists all four, 1 lists only those for coordinates and
  // anisotropic temperature factors, and other values list none. The convergence value below has
  // its own test, which also admits Cry = -1.
  if (rs.Cry == 0 || rs.Cry == 1) {
    out(" => Relaxation factors ==>");
    wout("(a,f5.2)", "    for coordinates: ", rs.R_at);
    wout("(a,f5.2)", " => for anisotropic temperature factors: ", rs.R_an);
    if (rs.Cry == 0) {
      wout("(a,f5.2)", " => for halfwidth/strain/size parameters: ", rs.R_pr);
      wout("(a,f5.2)", " => for lattice constants and propagation vectors: ", rs.R_gl);
    }
  }
  if (std::abs(rs.Cry) < 2) wout("(a,f6.1)", " => EPS-value for convergence: ", rs.Eps);
  for (int p = 1; p <= rs.NPATT; ++p) {
    const pp::pattern_state& t = pattern(p);
    // The low-angle correction needs a positive t0 and one of three geometries. These are the same
    // Ilo values that allow the microabsorption parameters in echo_global_parameters.
    if (xray_job(t.Job) && t.Sent0 > 0.0f && (t.Ilo == -1 || t.Ilo == 0 || t.Ilo == 3))
      wout("(a,f8.2)", " => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=", t.Sent0);
  }
}

// Step 11: background points in excluded regions lose their codes.
void echo_background_points() {
  const pp::refinement_state_type& rs = state();
  if (rs.Cry != 0) return;
  for (int p = 1; p <= rs.NPATT; ++p) {
    pp::pattern_state& t = pattern(p);
    // True for the two interpolated backgrounds of background_kind_line, linear from 2 upwards and
    // splines from -5 downwards. For the other kinds the slots from 13 hold coefficients rather
    // than point heights, so they must be neither listed as points nor fixed below.
    const bool points = (signed_nba(p) >= 2 || signed_nba(p) <= -5);
    if (t.Nba >= 5 && points && t.bac_file_flag == 0) {
      out(" => Background ==> ");
      out("    Position   Intensity");
      for (int k = 1; k <= t.Nba; ++k) {
        // The height of point k is kept in slot 12 + k, so point 1 is in slot 13 and point 20 in
        // slot 32. Its position is stored apart, in bkg_point_x.
        const pp::coded_value& h = t.pattern_params(12 + k);
        wout("(3f12.2)", t.bkg_point_x(k), h.value, h.code);
        // Separates the table into groups of 20. The last point is left out because a blank line
        // follows the loop anyway: 40 points give a break after 20 and only the closing one after
        // 40.
        if (k % 20 == 0 && k < t.Nba) out(" ");
      }
      out(" ");
    }
    if (t.Nex < 1) continue;
    if (points && t.bkg_refined != 0) {
      for (int k = 1; k <= t.Nba; ++k) {
        const float x = t.bkg_point_x(k);
        pp::coded_value& h = t.pattern_params(12 + k);
        for (int r = 1; r <= t.Nex; ++r) {
          // Both limits belong to the region. With a region from 20 to 25, a point at exactly 25
          // is fixed and one at 25.01 is not.
          if (x < t.LowT(r) || x > t.HighT(r)) continue;
          // Only the code is cleared; the height keeps its value and still serves the
          // interpolation. The table above was printed earlier and so shows the code as it was
          // before this change.
          h.code = 0.0f;
          wout("(2(a,f12.2))", " => Background height fixed to", h.value, " at point (in excluded region): ", x);
          // One matching region is enough. Without the break, a point lying in two overlapping
          // regions would be reported twice.
          break;
        }
      }
    }
    wout("(a,i3)", " => Excluded regions for Pattern#", p);
    out("    From     to");
    for (int r = 1; r <= t.Nex; ++r)
      wout("(2f12.4)", t.LowT(r), t.HighT(r));
  }
}

// Step 12.
void echo_scattering_factors() {
  const pp::refinement_state_type& rs = state();
  for (int p = 1; p <= rs.NPATT; ++p) {
    pp::pattern_state& t = pattern(p);
    const int n = std::abs(t.Nsc);
    if (n == 0) continue;
    const bool neutron = std::abs(t.Job) == 1 || std::abs(t.Job) == 3;
    bool typed = false;
    for (int k = 1; k <= n; ++k) {
      pp::species_entry& e = t.species(k);
      // For a pattern that is not neutron, an entry of kind 0 has its name put in lower case and
      // becomes kind 1. Only the letters A to Z change, so "Fe+3" becomes "fe+3". In neutron
      // patterns a kind 0 entry stays as it is, which lets the listing below treat it as a
      // scattering length.
      if (!neutron && e.kind == 0) {
        for (char& ch : e.species_name)
          if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        e.kind = 1;
      }
      if (e.kind == 2) look_scatt::look_for(k, p);
      // The kind is tested after the conversion and the lookup, so it is the final kind that
      // counts. A single nonzero entry is enough to list the whole pattern as scattering factors,
      // even in a neutron pattern.
      if (e.kind != 0) typed = true;
    }
    if (xray_job(t.Job) || typed) {
      out(" => Scattering factors ==>");
      for (int k = 1; k <= n; ++k) {
        const pp::species_entry& e = t.species(k);
        // The sign of Nsc selects the layout for all entries of the pattern: positive prints the
        // coefficients on one line per species, negative prints a table of sc_npoints pairs for
        // each species.
        if (t.Nsc >= 1) {
          // Views nine consecutive coefficients, starting one element past the beginning of the
          // storage, without copying them. The count must agree with the 9f10.6 in the format.
          const std::span<const float> c(e.species_coef.data() + 1, 9);
          wout("(' -> For ',a4,' Dfp=',f10.6,' Dfpp=',f10.6,/,'    Coefficients: ',9f10.6)",
               fortio::fixlen(e.species_name, 4), e.Dfp, e.Dfpp, c);
        } else {
          if (k == 1) out("     *(Tables for Linear Interpolation)*");
          wout("(a,a4,a,f10.6,a,f10.6)", " => For ", fortio::fixlen(e.species_name, 4), " Dfp=", e.Dfp, " Dfpp=", e.Dfpp);
          out(" =>  R*=1000/d       F(R*)   ");
          for (int j = 1; j <= e.sc_npoints; ++j)
            wout("(2(4x,f10.5))", e.sc_abscissa(j), e.species_coef(j));
          out("");
        }
      }
    } else {
      out(" => Scattering lengths (real & imaginary parts) ==>");
      for (int k = 1; k <= n; ++k) {
        pp::species_entry& e = t.species(k);
        // A scattering length does not vary with angle, so the table and coefficients are emptied
        // and no form factor data stay with the entry. Dfp and Dfpp are kept, since they hold the
        // real and imaginary parts printed here.
        e.sc_npoints = 0;
        e.species_coef.fill(0.0f);
        e.sc_abscissa.fill(0.0f);
        wout("(a,a4,1x,2f10.6)", "    For ", fortio::fixlen(e.species_name, 4), e.Dfp, e.Dfpp);
      }
    }
  }
}

// Step 14.1.
void echo_global_parameters(int p) {
  pp::pattern_state& t = pattern(p);
  const auto& g = t.pattern_params;
  wout("(/,a)", " =>--------------------------->");
  wout("(a,i3)", " =>------->  PATTERN number:", p);
  out(" =>--------------------------->");
  out(" => Global parameters and codes ==>");
  wout("(a,2f10.4)", " => Zero-point: ", g[pp::glb_slot::Zero].value, g[pp::glb_slot::Zero].code);
  const pp::coded_value& lam = g[pp::glb_slot::Lambda];
  // The refined wavelength replaces both stored ones, which makes the pattern monochromatic from
  // here on. It takes a code above 0.5, a value above 0.01 and Uni = 0; a slot left at zero keeps
  // the wavelengths already set. The wavelengths printed by echo_data_description are those from
  // before this change.
  if (lam.code > 0.5f && lam.value > 0.01f && t.Uni == 0) {
    t.lambda1 = t.Lambda2 = lam.value;
    sum(" => Wavelength is refined");
    wout("(a,f9.6,f8.2)", " => Refined Wavelength: ", lam.value, lam.code);
  }
  if ((t.MORE == 1 || t.MORE == 3) && (t.Ilo == 0 || t.Ilo == 3 || t.Ilo == -1)) {
    sum(" => Microabsorption is refined");
    // Values and codes alternate because the format repeats the pair f8.4,f8.2 three times.
    // Grouping them as values then codes would print each number with the wrong field.
    const std::array<float, 6> m = {g[10].value, g[10].code, g[11].value, g[11].code, g[12].value, g[12].code};
    wout("(a,3(f8.4,f8.2))", " => Microabsorption parameters P0,Cp,Tau: ", m);
  }
  const int nba = signed_nba(p);
  if (nba == -2) wboth("(a,f8.2)", " => Window for Fourier filtering :", t.fourier_window);
  // Codes 0 and -3 share the polynomial layout. Code 0 uses the six slots 13 to 18, and -3 adds
  // slots 19 to 24 for its twelve terms. Interpolated backgrounds match no branch here, as their
  // points are handled in echo_background_points.
  if (nba == 0 || nba == -3) {
    out(" => Background parameters and codes ==>");
    wout("(a,f8.3)", " => Origin of polynomial at 2theta/TOF/E(KeV): ", t.Bkpos);
    values_and_codes(t, 13, 6, "(6e12.6)", "(6f12.2)");
    if (nba == -3) values_and_codes(t, 19, 6, "(6e12.6)", "(6f12.2)");
  } else if (nba == -4) {
    out(" => Background parameters and codes for cosine Fourier series ==>");
    values_and_codes(t, 13, 6, "(6e12.6)", "(6f12.2)");
    values_and_codes(t, 19, 6, "(6e12.6)", "(6f12.2)");
  } else if (nba == -1) {
    out(" => Background Polynomial parameters and codes ==>");
    out("");
    values_and_codes(t, 13, 6, "(6e12.6)", "(6f12.2)");
    out(" => Background Bc(i) parameters and codes ==>");
    out("");
    // The Debye-like terms are held as two rows of six, Bc in slots 25 to 30 and D in slots 31 to
    // 36, so Bc(1) belongs with D(1) six slots further on. Slots 19 to 24 are not printed for this
    // kind.
    values_and_codes(t, 25, 6, "(6e12.6)", "(6f12.2)");
    out(" => Background D(i) parameters and codes ==>");
    out("");
    values_and_codes(t, 31, 6, "(6e12.6)", "(6f12.2)");
  } else if (nba == 1) {
    out(" => Background read from file and transformed according to:");
    out("    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b");
    out(" => Background coefficients a,b,c,d and codes ==>");
    out("");
    // Slots 13 to 16 hold a, b, c and d in that order. With a = 2, b = 10, c = 0 and d = 0.1, the
    // background at 30 is twice the file's value at 30.1, plus 10.
    values_and_codes(t, 13, 4, "(10x,4f12.6)", "(10x,4f12.2)");
  }
  // Slots 2 and 3 change meaning with Uni: time-of-flight coefficients for 1, energy coefficients
  // for 2, and displacement and transparency shifts otherwise. Code that reads them has to test
  // Uni first.
  if (t.Uni == 1) {
    wout("(a,2f10.3)", " => D-spacing to T.O.F. coefficient dtt1 and code: ", g[2].value, g[2].code);
    wout("(a,2f10.3)", " => D-spacing to T.O.F. coefficient dtt2 and code: ", g[3].value, g[3].code);
    wout("(a,f10.3)", " => T.O.F. 2theta average detector angle      : ", t.bank_angle);
    if (t.Npr == 10) {
      wout("(a,2f10.3)", " => T.O.F. Zero for Thermal spectrum and code : ", g[4].value, g[4].code);
      wout("(a,2f10.3)", " => D-spacing to T.O.F. coefficient 1 and code: ", g[5].value, g[5].code);
      wout("(a,2f10.3)", " => D-spacing to T.O.F. coefficient 2 and code: ", g[6].value, g[6].code);
      wout("(a,2f10.3)", " => Cross-over position in s=1/d      and code: ", g[7].value, g[7].code);
      wout("(a,2f10.3)", " => Width of the cross-over region    and code: ", g[8].value, g[8].code);
    }
  } else if (t.Uni == 2) {
    wout("(a,2f10.3)", " =>    s=1/d to Energy(Kev) coefficient dtt1 and code: ", g[2].value, g[2].code);
    wout("(a,2f10.3)", " =>    s=1/d to Energy(Kev) coefficient dtt2 and code: ", g[3].value, g[3].code);
    wout("(a,f10.3)", " => X-rays Energy Dispersive 2theta detector angle: ", t.bank_angle);
  } else {
    wout("(a,2f8.2)", " => Displacement peak-shift parameter and code: ", g[2].value, g[2].code);
    wout("(a,2f8.2)", " => Transparency peak-shift parameter and code: ", g[3].value, g[3].code);
  }
}

// Step 14.2, after the data are read.
void echo_range(int p) {
  const pp::pattern_state& t = pattern(p);
  if (t.Ste >= 2) wout("(2a,i2)", " => The number of data points has been reduced", "    by a factor of ", t.Ste);
  // The same block is written to both listings, unlike the reduction message above, which is
  // written once through wout. Only the angular form includes the step; the other two print the
  // limits and the number of points.
  for (const int unit : {sum_unit, out_unit}) {
    if (t.Uni == 1) {
      fortio::write(unit, "(a)", " ==> T.O.F. range, and number of points:");
      fortio::write(unit, "(a,f14.6,a,f14.6,/,a,i6)", "    TOFmin: ", t.Thmin, "  TOFmax: ", t.Thmax, "    No. of points: ",
                    t.NPTS);
    } else if (t.Uni == 2) {
      fortio::write(unit, "(a)", " ==> Energy range, and number of points:");
      fortio::write(unit, "(a,f14.6,a,f14.6,/,a,i6)", "   Emin: ", t.Thmin, "  Emax: ", t.Thmax, "    No. of points: ",
                    t.NPTS);
    } else {
      fortio::write(unit, "(a)", " ==> Angular range, step and number of points:");
      fortio::write(unit, "(a,f14.6,a,f14.6,a,f14.6,a,i6)", "     2Thmin: ", t.Thmin, "  2Thmax: ", t.Thmax, "  Step: ",
                    t.Step, "  No. of points: ", t.NPTS);
    }
  }
}

// Step 15, after the profiles are read.
void echo_background_profiles(int p) {
  const pp::pattern_state& t = pattern(p);
  std::vector<float> c, codes;
  for (int k = 1; k <= t.n_bkg_profiles; ++k) {
    // Profile k is in slot BkgProfiles + k - 1, so the first one sits on BkgProfiles itself.
    // Values and codes are collected in separate lists because each is printed as a block of its
    // own.
    c.push_back(t.pattern_params(pp::glb_slot::BkgProfiles + k - 1).value);
    codes.push_back(t.pattern_params(pp::glb_slot::BkgProfiles + k - 1).code);
  }
  wout("(/,a,i2)", " => Additional background profiles read : ", t.n_bkg_profiles);
  out("    Coefficients of the linear combination and codes : ");
  // The format holds ten numbers, and by the Fortran rule it starts again on a new line for the
  // rest. Twelve profiles give value lines of ten and two, followed by code lines of ten and two.
  wout("(10f12.4)", c);
  wout("(10f12.4)", codes);
  out("");
}

}  // namespace write_out_mod::detail
