// write_out_mod: the fixed explanatory blocks of the phase echo (codewords,
// size, strain and shift models, rigid bodies, conical magnetic structures).
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "fwrite_out_detail.h"

namespace write_out_mod {

namespace {

using namespace detail;

// Prints the parts of the phase echo that explain or list refinement settings. print_codesprof
// walks the patterns a phase contributes to and prints the codewords of its parameters, first in a
// block for profile or integrated data, then in a tail common to both. The parameters lie in one
// numbered array per phase and pattern, read through this accessor, and the same slot can mean
// different things depending on the model flags. The com... functions are independent of that
// array: they turn a model number into fixed text.
const pp::coded_value& slot(int ph, int p, int k) {
  return phase_pattern(ph, p).prof_param(k);
}
// Keeps the order of the list, not of the slots, because the labels name the parameters in that
// order: {14, 35, 36, 37} prints alpha0, beta0, alpha1, beta1 although the slots are not adjacent.
std::vector<float> codes(int ph, int p, std::initializer_list<int> slots) {
  std::vector<float> v;
  for (int k : slots) v.push_back(slot(ph, p, k).code);
  return v;
}
// Both ends are included, so 6 to 11 gives six codes; a first above last gives an empty vector.
std::vector<float> code_range(int ph, int p, int first, int last) {
  std::vector<float> v;
  for (int k = first; k <= last; ++k) v.push_back(slot(ph, p, k).code);
  return v;
}
std::vector<float> value_range(int ph, int p, int first, int last) {
  std::vector<float> v;
  for (int k = first; k <= last; ++k) v.push_back(slot(ph, p, k).value);
  return v;
}
// The format covers only the numbers, and its repeat count has to agree with the size of v, as
// (3f12.5) does with three slots.
std::string row(std::string_view label, std::string_view fmt, const std::vector<float>& v) {
  return std::string(label) + fortio::write_str(fmt, v);
}

void lines(std::initializer_list<const char*> texts) {
  for (const char* t : texts) out(t);
}

// The S_HKL labels of a generalized strain model, one row.
struct strain_row {
  // One printed row: lead blanks, then the labels separated by gap blanks, above the slots
  // first..last. The number of labels, last - first + 1 and the repeat count of fmt must be equal.
  // A label of 5 characters plus the gap equals the field width: 5 + 9 = 14 for f14.5, 5 + 8 = 13
  // for f13.4.
  int lead, gap;
  std::vector<const char*> labels;
  int first, last;
  const char* fmt;
};

// The rows of a model take consecutive slots from 18 on. The lower the symmetry, the more
// coefficients are independent: 15 for model 1 (slots 18 to 32), 9 for 2 and -2, 6 for 3, and 2
// for 13 and 14. A model without a case gives no rows.
std::vector<strain_row> strain_rows(int model) {
  switch (model) {
    case 1:
      return {{4, 9, {"S_400", "S_040", "S_004", "S_220", "S_202"}, 18, 22, "(5f14.5)"},
              {4, 9, {"S_022", "S_211", "S_121", "S_112", "S_310"}, 23, 27, "(5f14.5)"},
              {4, 9, {"S_301", "S_130", "S_103", "S_013", "S_031"}, 28, 32, "(5f14.5)"}};
    case 2:
      return {{4, 9, {"S_400", "S_040", "S_004", "S_220", "S_202"}, 18, 22, "(5f14.5)"},
              {8, 9, {"S_022", "S_121", "S_301", "S_103"}, 23, 26, "(4f14.5)"}};
    // The other axis setting of the same Laue class. Model 2 has terms with K even and H, L odd
    // (S_121, S_301, S_103), which belong to a unique b axis; here L is the even index (S_112,
    // S_310, S_130), for a unique c axis.
    case -2:
      return {{8, 9, {"S_400", "S_040", "S_004", "S_220", "S_202"}, 18, 22, "(5f14.5)"},
              {8, 9, {"S_022", "S_112", "S_310", "S_130"}, 23, 26, "(4f14.5)"}};
    case 3:
      return {{7, 8, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"}, 18, 23, "(6f13.4)"}};
    case 4:
    case 5:
      return {{8, 9, {"S_400", "S_004", "S_220", "S_202"}, 18, 21, "(4f14.4)"}};
    case 6:
    case 7:
      return {{8, 9, {"S_400", "S_004", "S_112", "S_211"}, 18, 21, "(4f14.4)"}};
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      return {{8, 9, {"S_400", "S_004", "S_112"}, 18, 20, "(3f14.4)"}};
    case 13:
    case 14:
      return {{8, 9, {"S_400", "S_220"}, 18, 19, "(2f14.4)"}};
    default:
      return {};
  }
}

// Indexed by the absolute model number minus 1, so the order must follow the cases of strain_rows:
// model 13 takes element 12, " m3  ". Each symbol is padded to 5 characters.
constexpr const char* laue_symbols[14] = {" -1  ", " 2/m ", " mmm ", " 4/m ", "4/mmm", " -3 R", "-3m R",
                                          " -3  ", " -3m1", " -31m", " 6/m ", "6/mmm", " m3  ", " m3m "};

void profile_block(int ph, int p) {
  const pp::phase_pattern_state& pps = phase_pattern(ph, p);
  const pp::phase_state& f = phase(ph);
  wout("(/,a,i3)", " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#", p);
  out("");
  // The two branches read largely the same slots under different names. Slot 17, for example, is
  // the extinction parameter for time of flight and ETA or M otherwise, so a change of slot use
  // has to be checked in both.
  if (pattern(p).Uni == 1) {
    out(row(" => Codeword - Overall scale factor: ", "(e12.6)", codes(ph, p, {1})));
    out(row(" => Codeword  - T.O.F. Extinction parameter: ", "(f8.4)", codes(ph, p, {17})));
    out(row(" => Codeword  - Overall temperature factor: ", "(f12.5)", codes(ph, p, {2})));
    out(row(" => Codewords - T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ", "(3f12.5)", codes(ph, p, {3, 4, 5})));
    out(row(" => Codewords - T.O.F. <Unused> Xt,Yt parameters: ", "(2f12.4)", codes(ph, p, {15, 16})));
    out(row(" => Codewords - T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ", "(2f12.5)", codes(ph, p, {34, 51})));
    out(row(" => Codewords - T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ", "(3f12.5)", codes(ph, p, {46, 47, 48})));
    out(row(" => Codewords - T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ", "(2f12.5)",
            codes(ph, p, {49, 50})));
    out(row(" => Codewords - Direct cell parameters: ", "(6f9.4)", code_range(ph, p, 6, 11)));
    out(row(" => Codewords - Preferred orientation parameters: ", "(2f8.4)", codes(ph, p, {12, 13})));
    out(row(" => Codewords - T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ", "(4f12.5)",
            codes(ph, p, {14, 35, 36, 37})));
    out(row(" => Codewords - Strain parameters s2,s1,s0: ", "(3f12.5)", codes(ph, p, {18, 19, 20})));
    out("");
    if (pps.Npr == 10)
      out(row(" => Codewords - Thermal alpha0t,beta0t,alpha1t,beta1t (Varnel formulation): ", "(4f10.4)",
              code_range(ph, p, 60, 63)));
  } else {
    out(row(" => Overall scale factor: ", "(f8.3)", codes(ph, p, {1})));
    out(row(" => ETA (p-Voigt) OR M (Pearson VII): ", "(f8.3)", codes(ph, p, {17})));
    out(row(" => Overall temperature factor: ", "(f8.3)", codes(ph, p, {2})));
    out(row(" => Halfwidth U,V,W: ", "(3f8.3)", codes(ph, p, {3, 4, 5})));
    out(row(" => X and Y parameters: ", "(2f8.3)", codes(ph, p, {15, 16})));
    out(row(" => Direct cell parameters: ", "(6f8.3)", code_range(ph, p, 6, 11)));
    out(row(" => Preferred orientation parameters: ", "(2f8.3)", codes(ph, p, {12, 13})));
    out(row(" => Asymmetry parameters     : ", "(4f8.3)", codes(ph, p, {14, 35, 36, 37})));
    // When Str is not 0 zeros are printed here, since slots 18 upwards may then hold generalized
    // strain coefficients, which common_tail lists with their own labels.
    out(row(" => Strain parameters        : ", "(3f8.3)",
            f.Str == 0 ? codes(ph, p, {18, 19, 20}) : std::vector<float>{0.0f, 0.0f, 0.0f}));
    out(row(" => Size   parameters        : ", "(2f8.3)", codes(ph, p, {34, 51})));
  }
  // From here on the tests apply to both kinds of pattern, each adding codes that exist only for
  // that setting.
  if (pattern(p).Ratio_neg == 1) wout("(a,3f8.3)", " => CU2,CV2,CW2 for lambda(2) :", codes(ph, p, {43, 44, 45}));
  // Npr selects the meaning of shared slots: 41 and 42 are the left and right CPar here but
  // further shape parameters for Npr = 4, and 46 to 50 carry Lorentzian terms in the
  // time-of-flight list above.
  if (pps.Npr == 11) {
    wout("(a,3f8.3)", " => Split pV right halfwidth parameters CUr,CVr,CWr: ", codes(ph, p, {46, 47, 48}));
    wout("(a,2f8.3)", " => Split pV right CEtaR0 and CXr parameters: ", codes(ph, p, {49, 50}));
    wout("(a,2f8.3)", " => Left and right CPar (FWHM~Par/TanT):", codes(ph, p, {41, 42}));
  }
  if (pps.Npr == 4) wout("(a,2f8.3)", " => Further shape parameters :", codes(ph, p, {41, 42}));
}

void integrated_block(int ph, int p) {
  const pp::phase_state& f = phase(ph);
  wout("(/,a)", " ==> CODEWORDS FOR Scale and Extinction PARAMETERS:");
  // The scale factors do not occupy one run of slots: number 6 is in slot 12, 7 to 18 are in 20 to
  // 31, and the last six skip slot 35, so number 22 is in slot 36.
  wout("(/,a,6f8.3)", " => Scale factors ( 1: 6): ", codes(ph, p, {1, 2, 3, 4, 5, 12}));
  // Rows are printed whole: with 8 scale factors this row still shows the codes of numbers 7 to
  // 12.
  if (f.Num_ScaleFact > 6) wout("(/,a,6f8.3)", " => Scale factors ( 7:12): ", code_range(ph, p, 20, 25));
  if (f.Num_ScaleFact > 12) wout("(/,a,6f8.3)", " => Scale factors (13:18): ", code_range(ph, p, 26, 31));
  if (f.Num_ScaleFact > 18) wout("(/,a,6f8.3)", " => Scale factors (19:24): ", codes(ph, p, {32, 33, 34, 36, 37, 38}));
  wout("(/,a,7f8.3,/)", " => Extinction parameters: ", code_range(ph, p, 13, 19));
}

void common_tail(int ph, int p) {
  const pp::phase_state& f = phase(ph);
  // Continues the strain list after slots 18 to 20, which profile_block prints. The three slots
  // there and the five here make eight, the number of parameters comstra describes for model 11.
  if (f.Strain_Model > 8) {
    out(" => Additional strain parameters and codes: ");
    wout("(5e14.5)", value_range(ph, p, 21, 25));
    wout("(5e14.5)", code_range(ph, p, 21, 25));
  }
  if (f.Furth != 0) {
    wout("(/,/,a,/,/)", " => TLS parameters : ");
    // Names and slots count from 1, so Further is the slot just before the first parameter. If the
    // list of names is too short the label is left blank and the value is still printed.
    for (int i = 1; i <= f.Furth; ++i) {
      const std::string label = i < static_cast<int>(f.further_name.size()) ? f.further_name[static_cast<std::size_t>(i)] : "";
      const pp::coded_value& v = slot(ph, p, pp::prof_slot::Further + i);
      wout("(2x,a,f12.4,f12.4)", fortio::fixlen(label, 9), v.value, v.code);
    }
    wout("(a,/)", "  ");
  }
  // Str decides which generalized lists appear: 1 gives strain only, 2 size only, 3 both and 0
  // neither. The size half of this choice is the test on Str >= 2 further down.
  if (f.Str != 0 && f.Str != 2) {
    // Without a model there are no labels to choose, so the ten slots 18 to 27 are printed as they
    // stand, values above codes.
    if (f.Strain_Model == 0) {
      wout("(/,/,a,/,/)", " => Generalized Strain parameters and codes");
      wout("(5e14.5)", value_range(ph, p, 18, 22));
      wout("(5f14.5)", code_range(ph, p, 18, 22));
      wout("(5e14.5)", value_range(ph, p, 23, 27));
      wout("(5f14.5)", code_range(ph, p, 23, 27));
    } else {
      // The symbol ignores the sign, the rows do not: model -2 is headed 2/m but takes its own
      // labels. Beyond 14 the symbol is blank and strain_rows is empty, which leaves the heading
      // alone.
      const int m = std::abs(f.Strain_Model);
      wout("(/,/,a,a)", " => Generalized S_HKL Strain parameters and codes for Laue Class ",
           m >= 1 && m <= 14 ? laue_symbols[m - 1] : "     ");
      for (const strain_row& r : strain_rows(f.Strain_Model)) {
        // Builds the label line over the numbers. For lead 8, gap 9 and the labels S_400 and S_220
        // they end in columns 13 and 27, one before the right edges, 14 and 28, of the f14.4
        // fields.
        std::string labels(static_cast<std::size_t>(r.lead), ' ');
        for (std::size_t j = 0; j < r.labels.size(); ++j) {
          if (j > 0) labels += std::string(static_cast<std::size_t>(r.gap), ' ');
          labels += r.labels[j];
        }
        out(labels);
        // The same format serves both lines, so each code stands directly under its value.
        wout(r.fmt, value_range(ph, p, r.first, r.last));
        wout(r.fmt, code_range(ph, p, r.first, r.last));
      }
    }
  }
  if (f.Str >= 2) {
    wout("(/,/,a,/,/)", " => Generalized Size parameters and codes");
    wout("(6e12.4)", value_range(ph, p, 51, 56));
    wout("(6f12.4)", code_range(ph, p, 51, 56));
  }
  // Slot 33 is the first one after the longest S_HKL list, that of model 1, which ends at 32, so
  // the Lorentzian coefficient never shares a slot with a labelled S_HKL term.
  if (f.Strain_Model != 0 && phase_pattern(ph, p).Npr >= 7) {
    out(" =>  Lorentzian strain coeff.+ code ");
    wout("(2f14.5)", slot(ph, p, 33).value, slot(ph, p, 33).code);
  }
}

constexpr const char* size_reference = "    (anisotropic line broadening in all Laue classes: J. Appl. Cryst. 31 (1998) 176)";

}  // namespace

namespace detail {

// Outside the unnamed namespace, so it has external linkage, unlike the blocks it calls.
// Integrated intensities have no peak shape to list, so their block shows only scale and
// extinction codes; the tail follows in either case.
void print_codesprof_of_pattern(int ph, int p) {
  if (std::abs(phase_pattern(ph, p).Irf) == 4 || state().Cry == 4)
    integrated_block(ph, p);
  else
    profile_block(ph, p);
  common_tail(ph, p);
}

}  // namespace detail

void print_codesprof(int phase) {
  // Patterns count from 1. Those to which the phase does not contribute are passed over, so their
  // codes do not appear in the echo.
  for (int p = 1; p <= state().NPATT; ++p)
    if (phase_pattern(phase, p).contrib == 1) print_codesprof_of_pattern(phase, p);
}

void comsize(int size_model) {
  // Cases handled here return at once; only the default reaches the range test after the switch.
  // Hence -1 and -14 have their own text although they are negative, and 0 or an unknown number
  // prints nothing.
  switch (size_model) {
    case 1:
      // The two shapes differ in cos against sin. With Y = 0.10 and e = 0.05, a reflection along
      // [uvw] (Phi = 0) gets 0.15 for platelets and 0.10 for needles; at Phi = 90 degrees the
      // values change places.
      lines({" => Platelet-like size effect: Lorentzian FWHM",
             "    modeled as HL*cos(theta)=Y + e cos(Phi), Y is the isotropic part",
             "    e is the anisotropic component and Phi=[hkl]^[uvw]"});
      return;
    case -1:
      lines({" => Needle-like size effect: Lorentzian FWHM",
             "    modeled as HL*cos(theta)=Y + e sin(Phi), Y is the isotropic part",
             "    e is the anisotropic component AND phi=[hkl]^[uvw]"});
      return;
    case 2:
      out(" => Only 00L reflections are broadened by size");
      return;
    case 3:
      out(" => Only 0K0 reflections are broadened by size");
      return;
    case 4:
      out(" => Only H00 reflections are broadened by size");
      return;
    case 5:
      out(" => Only HK0 reflections are broadened by size");
      return;
    case 6:
      out(" => Only H0L reflections are broadened by size");
      return;
    case 7:
      out(" => Only 0KL reflections are broadened by size");
      return;
    case 8:
      out(" => Only satellites are broadened by size effects");
      return;
    case 9:
      out(" => Only h=2n+1,k=2m+1 are broadened by size effects");
      return;
    case 10:
      out(" => Only (H0L) wiht H+L=2n are broadened by size effects");
      return;
    case 11:
      out(" => Only (HKL) with H<>K are broadened by size effects");
      return;
    case 12:
      out(" => Only (HKL) with h=2n+1 are broadened by size effects");
      return;
    case 13:
      out(" => Only (HKL) with h=2n, k=2n+1 are broadened by size effects");
      return;
    case 14:
      out(" => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 are broadened by size effects");
      return;
    case -14:
      out(" => Only (HKL) of the same parity are free from broadening effects (Cu3Au-Antiphase Domains) ");
      return;
    case 15:
      // In this and the following harmonic models only even orders occur, because the width must
      // be the same for hkl and -h-k-l.
      lines({" => Lorentzian broadening for Monoclinic with b-axis up to",
             "    4th-order (Laue class: 2/m, only lorentzian comp.)",
             "    Ylm's: Y00,Y22+,Y22-,Y20,Y44+,Y44-,Y42+,Y42-,Y40", size_reference});
      return;
    case 16:
      lines({" => Trigonal Anisotropic Broadening using Spherical Harmonics up",
             "    to 6-th order (Laue class: -3 m, hexagonal setting, only lorentzian comp.) ",
             "    Ylm's up to 6th order:  Y00,Y20,Y40,Y43-,Y60,Y63-,Y66+ ", size_reference});
      return;
    case 17:
      lines({" => Cubic Anisotropic Broadening using Cubic Harmonics up", "    to 8-th order (only lorentzian comp.) ",
             "    Klm's up to 8th order:  K00, K41, K61, K62, K81 ", "    K62 =0 for Laue class m -3 m (SPG:207-230)      ",
             "    No restrictions for Laue class m -3  (SPG:195-206)", size_reference});
      return;
    case 18:
      lines({" => Orthorhombic Anisotropic Broadening using Spherical Harmonics up",
             "    to 4-th order (Laue class: mmm, SPG:16-74, only lorentzian comp.)",
             "    Ylm's up to 4th order: Y00,Y20,Y22+,Y40,Y42+,Y44+ ", size_reference});
      return;
    case 19:
      // The second index is a multiple of the order of the rotation axis along c: 0 and 6 here, 0
      // and 4 for the tetragonal model, 0, 3 and 6 for the trigonal ones.
      lines({" => Hexagonal Anisotropic Broadening using Spherical Harmonics up", "    to 6-th order (only lorentzian comp.) ",
             "    Ylm's up to 6th order:  Y00, Y20, Y40, Y60, Y66+, Y66- ",
             "    Y66- =0 for Laue class 6/mmm (SPG:177-194)      ", "    No restrictions for Laue class 6/m  (SPG:168-176)",
             size_reference});
      return;
    case 20:
      lines({" => Trigonal Anisotropic Broadening using Spherical Harmonics up to 4-th order",
             "    (Laue class -3, SPG: 143-148, hexagonal setting, only lorentzian comp.) ",
             "    Ylm's up to 4th order:  Y00, Y20, Y40, Y43-, Y43+  ", size_reference});
      return;
    case 21:
      lines({" => Tetragonal Anisotropic Broadening using Spherical Harmonics up", "    to 6-th order (only lorentzian comp.) ",
             "    Ylm's up to 6th order:  Y00, Y20, Y40, Y44+, Y44-, Y60, Y64+, Y64-",
             "    Y44-=0 & Y64=0 for Laue class 4/mmm (SPG:89-142)      ", "    No restrictions for Laue class 4/m  (SPG:75-88)",
             size_reference});
      return;
    // No symmetry restricts the terms, so all of orders 0 and 2 are present: 1 + 5 = 6
    // coefficients.
    case 22:
      lines({" => Triclinic Anisotropic Broadening using Spherical Harmonics up", "    to 2-th order (only lorentzian comp.) ",
             "    Ylm s up to 2th order:  Y00, Y20, Y21+, Y21-, Y22+, Y22- ", size_reference});
      return;
    default:
      break;
  }
  // The text refers to conditions below it that are not printed here, so the list of n1 to n5 has
  // to follow this block directly in the output.
  if (size_model >= -9 && size_model <= -2) {
    lines({" =>  Broadening of Bragg reflections according to the expressions: ",
           "     HL(size) =  SZ * (0.360/pi^2)*Lambda/CosTheta   (TwoTheta space)",
           "     HL(size) =  SZ * (2.0/pi) d^5* Dtt1 *1.E-03     (T.O.F.   space)",
           "     HL(size) =  SZ * 0.5* Dtt1/d        *1.E-03     (Energy   space)",
           "     SZ is the refined parameter for reflections with hkl satisfying the ",
           "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
           "     The presence of this type of broadening is typical of antiphase domains "});
    out("");
  }
}

void comstra(int strain_model) {
  // sqrt(8 Ln2) turns a standard deviation into a FWHM, 180/pi turns radians into degrees, and
  // 1.E-03 sets the unit of the strain. The constants give about 0.135, so P is 0.135 tan(theta),
  // or 0.078 degrees at 2theta = 60.
  constexpr const char* p_line = "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)";
  switch (strain_model) {
    case 1:
      // With SQ = 1/d^2, reflection 200 of the tetragonal cell gets a FWHM of 2 P e, while 110
      // gets none because H*H - K*K vanishes.
      lines({" => Orth. strain in a tetragonal lattice ", "    Gaussian FWHM=2.0*P*e*ABS(H*H-K*K)/(a*a)/SQ",
             "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
      break;
    case 2:
      lines({" => Strain along a-axis ", "    Gaussian FWHM=2.0*P*e*H*H/(a*a)/SQ",
             "         P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
      break;
    case 3:
      lines({" => Strain along [110] in a monoclinic P112/m lattice ", "    Gaussian FWHM=P*e*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)",
             "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
      break;
    case 4:
      lines({" => Strain along [1,1,0] and [1,-1,0] in a P112/m lattice ", "    Gaussian FWHM^2= D1^2 + D2^2,  where:",
             "      D1=P*e1*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)", "      D2=P*e2*{(H-K)/(b*sin(gam/2))}^2/(2.SQ)",
             "      P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
      break;
    case 5:
      lines({" => Strain along a and/or b in an orthorrombic lattice ",
             "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +",
             "       +2.corr(ab).sx.sy.(h/a)**2.(k/b)**2}/SQ.SQ ,  where:", "    the refined parameters are: sx,sy and corr(ab)",
             p_line});
      break;
    case 6:
      lines({" => Strain along a, b and c in an orthorrombic lattice ", "    with corr(a,b) = corr(a,c) = -1 and corr(b,c)=0",
             "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +", "       +sz**2.(l/c)**4}/SQ.SQ ,  where:",
             "    the refined parameters are: sx,sy and sz", p_line});
      break;
    case 7:
      lines({" => Uniaxial strain along a direction [S1,S2,S3] ", "    Gaussian FWHM= P.E.cos(Phi)",
             "    where E is the refined parameter and Phi=[hkl]^[S1,S2,S3]", p_line});
      break;
    case 8:
      // Var(SQ) is the propagated variance of A m^2 + C l^2, where m^2 stands for h^2+k^2+hk. For
      // 00l it reduces to Scc^2 l^4, so FW = P Scc/C, whatever the value of l apart from the angle
      // in P.
      lines({" => Strain adapted for hexagonal lattices   ", "    3 strain parameters corresponding to: ",
             "    Saa=Sigma(A), Scc=Sigma(C) and Cac=Correl(A,C)", "  ->    SQ = A (h^2+k^2+hk) + C l^2 = A m^2 + C l^2",
             "  -> Var(SQ)= Saa^2 m^4 + Scc^2 l^4 + 2 Saa Scc Cac m^2 l^2 ",
             " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"});
      break;
    case 9:
      lines({" => Strain adapted for compounds LaNi5-like. Formula by:  ",
             "    dislocation broadening of hexagonal hydrides, J. Appl. Cryst. 31 (1998) 356 and 363",
             "    Four param.: Gaussian FWHM=Sqrt(Sumj[S(j)]) tan(theta)",
             "    -> S(1) =                                   x   Par(1)",
             "    -> S(2) =  l^4             /(h^2+k^2+l^2)   x   Par(2)",
             "    -> S(3) = (h^2 k^2+k^2 l^2)/(h^2+k^2+l^2)   x   Par(3)",
             "    -> S(4) =  h^2 k^2         /(h^2+k^2+l^2)   x   Par(4)"});
      break;
    case 10:
      lines({" => Strain adapted for Orthogonal lattices   ", "    6 strain parameters corresponding to :",
             "    Saa=Sigma(A), Sbb, Scc, Cab, Cac and Cbc=Correl(B,C) ", "  ->     SQ = A h^2+ B k^2 + C l^2 ",
             "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + ", "              2 Saa Sbb Cab h^2 k^2 +",
             "              2 Saa Scc Cac h^2 l^2 +", "              2 Sbb Scc Cbc k^2 l^2 ",
             " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"});
      break;
    case 11:
      // The eight parameters are four deviations and four correlations. D is correlated only with
      // C, so there are no cross terms of D with A or B in the variance.
      lines({" => Strain in Monoclinic lattices (001-> 2-fold axis)", "    8 strain parameters corresponding to :",
             "    Saa=Sigma(A), Sbb, Scc, Sdd, Cab, Cac, Cbc, Ccd=Corr(C,D)", "  ->     SQ = A h^2+ B k^2 + C l^2  + D hk ",
             "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + (Sdd hk)^2+", "              2 Saa Sbb Cab h^2 k^2 +",
             "              2 Saa Scc Cac h^2 l^2 +", "              2 Sbb Scc Cbc k^2 l^2 ",
             "              2 Scc Sdd Ccd h k l^2 ", " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"});
      break;
    default:
      // Returns instead of breaking, so that an unknown model or 0 leaves no blank line in the
      // output.
      return;
  }
  out("");
}

void comshif(int shift_model) {
  // The accepted numbers are scattered: 1, -1, 2, -10 to -2, 101 to 114 and -102. Anything else, 0
  // included, ends in the message of the last branch, so a caller that wants no output for phases
  // without shifts must test before calling.
  if (shift_model == 1 || shift_model == -1) {
    lines({" => Uniaxial shifts along a direction [S1,S2,S3] ", "     Shift of Bragg reflections of the form: ",
           "             Shv = Shift1 * cos(Phi)    (Ishif= 1)", "          or Shv = Shift1 * sin(Phi)    (Ishif=-1)",
           "     Where Phi is the angle: between [hkl] and [S1,S2,S3]"});
  } else if (shift_model == 2) {
    lines({" =>  Shift of Bragg reflections of the form (Ishif= 2): ", "        Shv = coeff(hkl) * Shift1 * tan(theta)  ",
           "     Where coeff(hkl) is a user-given coefficient for each", "     reflection read in CODFILn.hkl"});
  } else if (shift_model >= -10 && shift_model <= -2) {
    // The time-of-flight expression has the opposite sign because a smaller d-spacing raises the
    // angle and the energy of a line but shortens its flight time.
    lines({" =>  Shifts of Bragg reflections according to the expressions: ",
           "        Shv =  Shift(i) * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
           "        Shv = -Shift(i) * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
           "        Shv =  Shift(i) * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
           "     Shift(i) is the refined parameter for reflections with hkl satisfying the ",
           "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
           "     The presence of this type of shifts is typical of stacking and twin faults "});
  } else if ((shift_model >= 101 && shift_model <= 114) || shift_model == -102) {
    // The limit of 21 is the number of monomials in h, k, l: 6 of degree 2 and 15 of degree 4,
    // before symmetry removes or ties some of them.
    lines({" =>  Shifts of Bragg reflections according to the expressions: ",
           "        Shv =  Shift * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
           "        Shv = -Shift * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
           "        Shv =  Shift * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
           "     Shift is calculated according to a general expression of the form:",
           "     Shift = SUM(H+K+L=2){ D2_HKL h^H k^K l^L } + SUM(H+K+L=4){ D4_HKL h^H k^K l^L}",
           "     The refined parameters are the coefficients of the quadratic, D2_HKL,",
           "     and quartic, D4_HKL, forms. A maximum of 21 (6+15) parameters are refinable "});
  } else {
    wout("(a,i3)", " ==> Sorry, no shift model available! ", shift_model);
    return;
  }
  out("");
}

void comments4(int phase) {
  wout("(/,/,a,i2)", " ==>  Rigid Body constraints for phase ", phase);
  lines({"==>   General Rigid-Body-constraints/TLS Subroutine for Rietveld Refinements   <==",
         "                 Rigid-body motion analysed as in Acta Cryst. B24 (1968) 63",
         "                 See Pravon Manual for more informations"});
  out(std::string(17, ' ') + std::string(41, '='));
  out("");
}

void comments5(int phase) {
  // Phi and Theta of the cone axis are taken from the first atom, as the text says, so one axis
  // serves the whole phase, while moment, cone angle and magnetic phase belong to each atom.
  wout("(a,i3)", " ==> Comments on Magnetic Refinement of phase:", phase);
  lines({"    Magnetic structure factor calculated for a conical", "    structure following the reference:", " ",
         "    Spiral spin configurations with anisotropy, Phys. Rev. 124 (1961) 329", " ",
         "  -> P6 is the magnetic moment of the atom (in Bohr magnetons)", "  -> P7 is the half-angle cone of the atom (degrees)",
         "  -> P8 is the magnetic phase of the atom ", "  -> P9    of the first atom correspond to Phi",
         "  -> P10   of the first atom correspond to Theta", "  (Phi,Theta) are the spherical angles(degrees) of the cone axis",
         " "});
  // L-1 keeps only the lattice centring and the inversion centre, so the reflection list is not
  // reduced by a crystal symmetry that the magnetic structure need not have.
  lines({"   It is recommended to generate the reflections using L-1 as ",
         "   Space group symbol and use for conical structures the value",
         "   IRF=0 (Generates satellites+ fundamentals). For a pure helix", "   IFR=-1 (only satellites are generated)",
         "   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)"});
  wout("(a,/)", "   ");
}

}  // namespace write_out_mod
