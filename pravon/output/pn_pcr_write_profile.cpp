// read_pcr_mod's writer: the profile records of a phase in one pattern
// (scale and widths or scale factors and extinction, cell, asymmetry and
// preferred orientation, second-wavelength widths, shape or absorption
// terms, satellite shifts, size and strain models, Lorentzian strain,
// further parameters, special reflections), each under the condition on
// which the profile reader reads it.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pn_pcr_write_detail.h"
#include "pravon_params.h"

namespace read_pcr_mod::write_detail {

namespace {

namespace sl = pravon_params::prof_slot;

// Everything the writers below print is read through this const reference, so producing the
// records cannot alter a parameter or a code of the run.
const pp::refinement_state_type& state() { return pp::refinement_state; }

// n values of consecutive slots from first with the layout (nF<w>.<d>) and
// their codes with (nF<w>.<c>).
void block(pcr_output& out, const table& t, int first, int n, std::string_view value_edit, std::string_view code_edit) {
  // The count is put in front of both edit descriptors, so n = 5 with F10.3 and F10.2 gives
  // "(5F10.3/5F10.2)": the slash ends the line of values and starts the line of codes. With n = 0
  // the repeat counts would be zero, so callers pass at least 1.
  const std::string k = std::to_string(n);
  out.rec("(" + k + std::string(value_edit) + "/" + k + std::string(code_edit) + ")", values(t, first, n),
          codes(t, first, n));
}

// Comment lines, each followed by the block of as many values as the
// comment's last item count, given in counts.
void named_blocks(pcr_output& out, const table& t, int first, std::initializer_list<std::string_view> comments,
                  std::initializer_list<int> counts, std::string_view value_edit, std::string_view code_edit) {
  // The counts are walked in step with the comments and not checked against them, so a call needs
  // at least as many counts as comment lines. The slot position carries over from block to block:
  // counts 5, 5, 5 print slots first to first+4, first+5 to first+9 and first+10 to first+14.
  auto c = counts.begin();
  for (std::string_view comment : comments) {
    out.text(comment);
    block(out, t, first, *c, value_edit, code_edit);
    first += *c;
    ++c;
  }
}

// Writes the opening records in one of two layouts. With sx set they are scale factors and
// extinction; otherwise they are the scale, overall and strain terms followed by the width terms,
// with headings and field widths depending on pat.Uni. The Ur record at the end has its own
// condition and is tested after either layout.
void scale_and_widths(pcr_output& out, int iph, int ipat, bool sx) {
  auto& rs = state();
  const auto& ph = rs.phase[iph];
  const auto& pat = rs.pattern[ipat];
  const auto& q = rs.phase_pattern[iph][ipat];
  const table& t = q.prof_param;
  if (sx) {
    out.text("!  Scale Factors ");
    std::vector<float> v, c;
    // Each scale factor is looked up through scale_slot instead of being taken as a run of
    // consecutive slots, so neither block() nor values(t, first, n) is used for them.
    for (int d = 1; d <= 6; ++d) {
      v.push_back(t(sl::scale_slot(d)).value);
      c.push_back(t(sl::scale_slot(d)).code);
    }
    // The number of scale factors is an extra I6 field at the end of the value line and is printed
    // only when it is not zero. It has no partner on the code line, which holds six codes in both
    // cases.
    if (ph.Num_ScaleFact == 0) {
      out.text("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6");
      out.rec("(6G12.4/6F12.2)", v, c);
    } else {
      out.text("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact");
      out.rec("(6G12.4,I6/6F12.2)", v, ph.Num_ScaleFact, c);
    }
    // The reader takes more scale factors only for |Irf| = 4.
    if (std::abs(q.Irf) == 4) {
      static const char* const heads[] = {
          "!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  ",
          "!   Sc13       Sc14        Sc15        Sc16        Sc17        Sc18  ",
          "!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  "};
      // Further factors go out in full groups of six, a group being written as soon as one of its
      // members is in use. With Num_ScaleFact = 13, k = 0 passes (13 > 6) and k = 1 passes (13 >
      // 12), but k = 2 fails (13 > 18 is false), so Sc7 to Sc18 are printed. The bound k < 3 also
      // keeps the index inside heads.
      for (int k = 0; k < 3 && ph.Num_ScaleFact > 6 * (k + 1); ++k) {
        out.text(heads[k]);
        std::vector<float> vv, cc;
        for (int d = 6 * (k + 1) + 1; d <= 6 * (k + 2); ++d) {
          vv.push_back(t(sl::scale_slot(d)).value);
          cc.push_back(t(sl::scale_slot(d)).code);
        }
        out.rec("(6G12.4/6F12.2)", vv, cc);
      }
    }
    out.text("!  Extinction Parameters ");
    out.rec("(A,A)", "! Ext1       Ext2       Ext3       Ext4", "       Ext5       Ext6       Ext7   Ext-Model");
    out.rec("(7G11.4,I4/7F11.2)", values(t, sl::Ext1, 7), ph.Ext_Model, codes(t, sl::Ext1, 7));
  } else {
    out.rec("(A,I3)", "!-------> Profile Parameters for Pattern #", ipat);
    // The slots are listed by name because the order on the line is not a single run of slots. The
    // same list feeds values() and codes(), which keeps each code under its own value; a change of
    // order has to be made in the list and in the heading.
    const std::initializer_list<int> scale = {sl::Scale, sl::Shape1, sl::Bov, sl::Strain1, sl::Strain1 + 1,
                                              sl::Strain1 + 2};
    const std::initializer_list<int> widths = {sl::U, sl::V, sl::W, sl::X, sl::Y, sl::GauSiz, sl::LorSiz};
    if (pat.Uni == 1) {
      out.rec("(A,A)", "!  Scale       Extinc      Bov     Str1", "     Str2     Str3    Strain-Model");
      out.rec("(G12.5,5F9.4,I8/F12.5,5F9.2)", values(t, scale), ph.Strain_Model, codes(t, scale));
      out.rec("(A,A)", "!     Sig-2      Sig-1      Sig-0        Xt  ", "       Yt         Z1      Z0      Size-Model");
      // This line begins with "!" and is there for the person reading the file: it shows
      // instrument value plus shift, while the record below holds the shift alone. An instrument
      // value of 100 with a shift of 2.5 shows as 102.500 here and 2.500 below. Writing the sum
      // into the record would add the instrument part twice on the next read.
      if (pat.Res != 0)
        out.rec("(A,F10.3,2F11.3,A)", "!", t[sl::U].value + pat.Sig2_i, t[sl::V].value + pat.Sig1_i,
                t[sl::W].value + pat.Sig0_i, " <- Instr. par. + shifts. Only shifts are refined");
      out.rec("(7F11.3,I4/7F11.2)", values(t, widths), ph.Size_Model, codes(t, widths));
    } else {
      out.rec("(A,A)", "!  Scale        Shape1      Bov      Str1", "      Str2      Str3   Strain-Model");
      out.rec("(G12.5,5F10.5,I8/F12.5,5F10.3)", values(t, scale), ph.Strain_Model, codes(t, scale));
      if (q.Npr == 11)
        out.rec("(A,A)", "!       Ul        Vl         Wl          Xl  ", "       Y        GauSiz    LorSiz Size-Model");
      else
        out.rec("(A,A)", "!       U         V          W           X   ", "       Y        GauSiz   LorSiz Size-Model");
      out.rec("(7F11.6,I5/7F11.3)", values(t, widths), ph.Size_Model, codes(t, widths));
    }
  }
  // The reader's condition for the Ur / Gam record.
  if (std::abs(q.Irf) != 4 && (q.Npr == 11 || pat.Uni == 1)) {
    if (pat.Uni == 1) {
      out.rec("(A,A)", "!    Gam-2     Gam-1     Gam-0     LStr", "       LSiz  ");
      if (pat.Res != 0)
        out.rec("(A,F9.3,2F10.3,A)", "!", t[sl::Ur].value + pat.Gamma2_i, t[sl::Ur + 1].value + pat.Gamma1_i,
                t[sl::Ur + 2].value + pat.Gamma0_i, " <- Instr. par. + shifts. Only shifts are refined");
      block(out, t, sl::Ur, 5, "F10.3", "F10.2");
    } else {
      out.text("!       Ur        Vr         Wr        Etar0       Xr   ");
      block(out, t, sl::Ur, 5, "F11.6", "F11.2");
    }
  }
}

// Writes the cell record, then one of four forms of the next record, tried in the order sx, Uni =
// 1, Npr = 7 and the rest, so sx wins over the others. The terms for Npr = 10, the phase's own
// zero shifts and the preferred-orientation axes follow, each on its own condition.
void cell_and_asymmetry(pcr_output& out, int iph, int ipat, bool sx) {
  auto& rs = state();
  const auto& ph = rs.phase[iph];
  const auto& pat = rs.pattern[ipat];
  const auto& q = rs.phase_pattern[iph][ipat];
  const table& t = q.prof_param;
  out.rec("(A,A)", "!     a          b         c        alpha", "      beta       gamma      #Cell Info");
  // The direct cell: during a run the cell slots hold the reciprocal metric.
  const std::vector<float> cell(q.cell_param.begin() + 1, q.cell_param.end());
  out.rec("(6F11.6,3X,A/6F11.5)", cell, fortio::fixlen(ph.phase_comment, 80), codes(t, sl::Cell, 6));
  if (sx) {
    out.text("! x-Lambda/2  +          Not yet used parameters");
    std::vector<float> v{t[sl::x_Lambda_2].value}, c{t[sl::x_Lambda_2].code};
    for (int k = 1; k <= 4; ++k) {
      v.push_back(q.sx_unused[static_cast<std::size_t>(k)].value);
      c.push_back(q.sx_unused[static_cast<std::size_t>(k)].code);
    }
    out.rec("(5F12.5/5F12.2)", v, c);
  } else if (pat.Uni == 1) {
    // Npr = 13 changes the last word of the heading from beta1 to Kappa; the number below comes
    // from the slot Asy2 + 2 in both cases.
    out.text(q.Npr == 13 ? "!      Pref1      Pref2        alph0       beta0       alph1       Kappa"
                         : "!      Pref1      Pref2        alph0       beta0       alph1       beta1");
    if (pat.Res != 0)
      out.rec("(A,4F12.6,A)", "!  Instr. par. + shifts:", t[sl::Asy1].value + pat.Alpha0_i,
              t[sl::Asy2].value + pat.Beta0_i, t[sl::Asy2 + 1].value + pat.Alpha1_i,
              t[sl::Asy2 + 2].value + pat.Beta1_i, " <- Only shifts are refined");
    const std::initializer_list<int> s = {sl::Pref1, sl::Pref2, sl::Asy1, sl::Asy2, sl::Asy2 + 1, sl::Asy2 + 2};
    out.rec("(6F12.6/6F12.2)", values(t, s), codes(t, s));
  } else if (q.Npr == 7) {
    out.text("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
    const std::initializer_list<int> s = {sl::Pref1, sl::Pref2, sl::Asy1, sl::Asy2, sl::Asy2 + 1, sl::Asy2 + 2,
                                          sl::S_L,   sl::D_L};
    out.rec("(8F9.5/8F9.2)", values(t, s), codes(t, s));
  } else {
    out.text("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ");
    const std::initializer_list<int> s = {sl::Pref1, sl::Pref2, sl::Asy1, sl::Asy2, sl::Asy2 + 1, sl::Asy2 + 2};
    out.rec("(6F9.5/6F9.2)", values(t, s), codes(t, s));
  }
  // The reader takes these whatever the kind of block.
  if (pat.Uni == 1 && q.Npr == 10) {
    out.text("!     alph0t      beta0t      alph1t      beta1t");
    if (pat.Res != 0)
      out.rec("(A,4F12.6,A)", "!  Instr. par. + shifts:", t[sl::alph0t].value + pat.Alpha0t_i,
              t[sl::alph0t + 1].value + pat.Beta0t_i, t[sl::alph0t + 2].value + pat.Alpha1t_i,
              t[sl::alph0t + 3].value + pat.Beta1t_i, " <- Only shifts are refined");
    block(out, t, sl::alph0t, 4, "F12.6", "F12.2");
  }
  if (q.Ph_Shift != 0) {
    out.text("!      Zero_ph      SyCos_ph      SySin_ph ");
    // Values and codes are two separate records with one format, so the codes here carry six
    // decimals, unlike the two decimals used for codes in most blocks of this writer.
    out.rec("(3F14.6)", values(t, sl::Zero_ph, 3));
    out.rec("(3F14.6)", codes(t, sl::Zero_ph, 3));
  }
  if (pat.Nor == 2 || pat.Nor == 3) {
    if (pat.Nor == 2) {
      out.text("!  March-Dollase multi-axial model for preferred orientation (naxes)");
      out.rec("(I6)", q.n_po_axes);
    } else {
      out.text("!  March-Dollase-Wright multi-axial model for preferred orientation (naxes, N_Int_steps)");
      out.rec("(2I6)", q.n_po_axes, q.N_Int_steps);
    }
    out.text("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
    // Each axis takes one line with value and code side by side, not a value line above a code
    // line. The clamp keeps the axis number within 1 to MAX_PO_AXES, and a zero or negative count
    // gives no axis line.
    for (int k = 1; k <= std::clamp(q.n_po_axes, 0, pp::MAX_PO_AXES); ++k) {
      const auto& md = t(sl::po_mdr(k));
      const auto& fr = t(sl::po_fraction(k));
      out.rec("(3F6.2,2(F12.4,F9.3))", q.po_axis(k), md.value, md.code, fr.value, fr.code);
    }
  }
}

// The three shifts and ModS are written for any model; the sign and size of ModS then choose what
// follows. Values of ±1 give an axis, negative values below -1 except -102 give a list of
// conditions, and 101 to 114 and -102 give tables of D2 and D4 coefficients. Other values, such as
// 0, add nothing.
void shifts(pcr_output& out, int iph, const table& t) {
  const auto& ph = state().phase[iph];
  out.text("!   Shift1    Shift2    Shift3    ModS");
  out.rec("(3F10.5,i8/3F10.2)", values(t, sl::Shift1, 3), ph.ModS, codes(t, sl::Shift1, 3));
  const int m = ph.ModS;
  if (std::abs(m) == 1) {
    out.rec("(3F8.4,12X,A)", ph.shift_axis, " Shift-cos(1) or Shift-sin(-1) axis");
    return;
  }
  // A negative ModS is minus the number of conditions: -3 prints three lines from the slots Shf1,
  // Shf1+1 and Shf1+2. The value -102 is left out because it names a coefficient table in the
  // switch below; without the exception it would be taken for a count of 102.
  if (m < -1 && m != -102) {
    out.text("! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ");
    for (int i = 1; i <= std::min(-m, pp::MAX_SHIFT_COND); ++i) {
      const auto& s = t(sl::Shf1 + i - 1);
      out.rec("(1(13X,5I7,F12.5,F10.3))", ph.shift_cond(i), s.value, s.code);
    }
    return;
  }
  // The D2 and D4 coefficients start at fixed slots of their own. A symmetry with a single D2 term
  // still has its first D4 term in D4_Shf, so the slots between are skipped and not closed up.
  const auto d2_d4 = [&](std::string_view d2, int n2, std::initializer_list<std::string_view> d4,
                         std::initializer_list<int> n4) {
    named_blocks(out, t, sl::D2_Shf, {d2}, {n2}, "F12.5", "F12.2");
    named_blocks(out, t, sl::D4_Shf, d4, n4, "F12.5", "F12.2");
  };
  const std::string_view d4_five = "!   D4_400      D4_040      D4_004      D4_220      D4_202";
  switch (m) {
    case 101:
      d2_d4("!   D2_200      D2_020      D2_002      D2_011      D2_101      D2_110   (Laue: -1)", 6,
            {d4_five, "!   D4_022      D4_211      D4_121      D4_112      D4_310",
             "!   D4_301      D4_130      D4_103      D4_013      D4_031"},
            {5, 5, 5});
      break;
    case 102:
      d2_d4("!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) ", 4,
            {d4_five, "!   D4_022      D4_121      D4_301      D4_103"}, {5, 4});
      break;
    case -102:
      d2_d4("!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)", 4,
            {d4_five, "!   D4_022      D4_112      D4_310      D4_130"}, {5, 4});
      break;
    case 103:
      d2_d4("!   D2_200      D2_020      D2_002    (Laue:mmm)", 3,
            {"!   D4_400      D4_040      D4_004      D4_220      D4_202       D4_022"}, {6});
      break;
    case 104: d2_d4("!   D2_200      D2_002     (Laue:4/m)", 2, {"!   D4_400      D4_004      D4_220      D4_202 "}, {4}); break;
    case 105: d2_d4("!   D2_200      D2_002     (Laue:4/mmm) ", 2, {"!   D4_400      D4_004      D4_220      D4_202 "}, {4}); break;
    case 106: d2_d4("!   D2_200      D2_002     (Laue:-3 R)  ", 2, {"!   D4_400      D4_004      D4_112      D4_211 "}, {4}); break;
    case 107: d2_d4("!   D2_200      D2_002     (Laue:-3m R)", 2, {"!   D4_400      D4_004      D4_112      D4_211"}, {4}); break;
    case 108: d2_d4("!   D2_200      D2_002     (Laue:-3 H)", 2, {"!   D4_400      D4_004      D4_112"}, {3}); break;
    case 109: d2_d4("!   D2_200      D2_002     (Laue:-3m1)", 2, {"!   D4_400      D4_004      D4_112"}, {3}); break;
    case 110: d2_d4("!   D2_200      D2_002     (Laue:-31m)", 2, {"!   D4_400      D4_004      D4_112"}, {3}); break;
    case 111: d2_d4("!   D2_200      D2_002     (Laue:6/m)", 2, {"!   D4_400      D4_004      D4_112"}, {3}); break;
    case 112: d2_d4("!   D2_200      D2_002     (Laue:6/mmm)", 2, {"!   D4_400      D4_004      D4_112"}, {3}); break;
    case 113: d2_d4("!   D2_200     (Laue: m3)", 1, {"!   D4_400      D4_220    "}, {2}); break;
    case 114: d2_d4("!   D2_200     (Laue: m3m)", 1, {"!   D4_400      D4_220    "}, {2}); break;
    default: break;
  }
}

// Writes the extra size records picked by Size_Model: an axis for ±1, selective conditions for -9
// to -2, and coefficient lists from magnitude 15 up. The sign matters only in the middle range,
// where the model is minus the number of conditions; for example -4 prints four lines from Size1
// to Size1+3.
void size_model(pcr_output& out, int iph, const table& t) {
  const auto& ph = state().phase[iph];
  const int sm = ph.Size_Model;
  if (std::abs(sm) == 1) {
    out.rec("(3F8.4,12X,A)", ph.size_axis, " Platelet-Needle vector (Size)");
    return;
  }
  if (sm > -10 && sm < -1) {
    out.text("! Selective Size-Broadening:");
    out.text("! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par      Code");
    for (int i = 1; i <= -sm; ++i) {
      const auto& s = t(sl::Size1 + i - 1);
      out.rec("(1(3I3,4X,5I7,F12.5,F10.3))", ph.size_cond(i), s.value, s.code);
    }
    return;
  }
  const int a = std::abs(sm);
  // Magnitudes below 15 that reach this point, among them 0, 2 to 14 and -14 to -10, have no
  // further size record, so not even a heading is written.
  if (a < 15) return;
  // The lists of all these models start again at Size1, the slots that the selective conditions
  // and the quadratic form also use. One phase can therefore hold only one meaning for them at a
  // time. A list longer than six runs on: model 15 uses counts 6 and 3, that is Size1 to Size1+8.
  const auto h = [&](std::initializer_list<std::string_view> comments, std::initializer_list<int> counts) {
    named_blocks(out, t, sl::Size1, comments, counts, "F11.6", "F11.2");
  };
  switch (a) {
    case 15:
      h({"!   Y00        Y22+        Y22-       Y20         Y44+      Y44-", "!   Y42+       Y42-        Y40"}, {6, 3});
      break;
    case 16:
      h({"!   Y00        Y20         Y40        Y43-        Y60       Y63 ", "!   Y66+ "}, {6, 1});
      break;
    case 17: h({"!   K00        K41         K61        K62         K81 "}, {5}); break;
    case 18: h({"!   Y00        Y20         Y22+       Y40         Y42+      Y44+ "}, {6}); break;
    case 19: h({"!   Y00        Y20         Y40        Y60         Y66+      Y66- "}, {6}); break;
    case 20: h({"!   Y00        Y20         Y40        Y43+        Y43- "}, {5}); break;
    case 21:
      h({"!   Y00        Y20         Y40        Y44+        Y44-      Y60 ", "!   Y64+       Y64-+ "}, {6, 2});
      break;
    case 22: h({"!   Y00        Y20         Y21+       Y21-        Y22+      Y22- "}, {6}); break;
    // The reader takes six coefficients for every model from 15 on.
    default: h({"!   Size coefficients of the model"}, {6}); break;
  }
}

// The six coefficients occupy the same slots as those of size_model. This is why profile_records
// calls size_model only for Str <= 1: for Str = 2 or 3 the slots hold the quadratic form and are
// printed here.
void generalised_size(pcr_output& out, const table& t) {
  out.text("! Generalised size parameters (quadratic form):");
  block(out, t, sl::Size1, 6, "G13.5", "F13.2");
}

// One heading covers two blocks of six, giving four lines in the order values, codes, values,
// codes over Strain1 to Strain1+11. Printing twelve values and then twelve codes would change the
// order of the records.
void twelve_strains(pcr_output& out, const table& t, std::string_view comment) {
  out.text(comment);
  block(out, t, sl::Strain1, 6, "G13.5", "F13.2");
  block(out, t, sl::Strain1 + 6, 6, "G13.5", "F13.2");
}

// ph.Str selects the group of records and Strain_Model the layout within it. Str = 0 gives an axis
// or five more strains, 2 the size form alone, ±1 the strains of a model or the general twelve,
// and 3 the size form with the twelve strains. These values exclude each other, so at most one
// group is written.
void strain_models(pcr_output& out, int iph, const table& t) {
  const auto& ph = state().phase[iph];
  const int sm = ph.Strain_Model;
  if (sm == 7 && ph.Str == 0) out.rec("(3F8.4,12X,A)", ph.strain_axis, " Axial vector for microstrains");
  if (sm > 8 && ph.Str == 0) {
    out.text("! 5 additional strain parameters (IstrainModel>8)");
    // The list starts at Strain1 + 3 because the first three strains already stand on the scale
    // record when the block is not of the sx kind.
    block(out, t, sl::Strain1 + 3, 5, "F14.5", "F14.2");
  }
  if (ph.Str == 2) generalised_size(out, t);
  if (std::abs(ph.Str) == 1 && sm == 0) twelve_strains(out, t, "! 12 General strain parameters:");
  if (std::abs(ph.Str) == 1 && sm != 0) {
    // Str = -1 differs from 1 by these size terms, which go before the strain coefficients when
    // Strain_Model is not zero.
    if (ph.Str == -1) generalised_size(out, t);
    const auto s = [&](std::initializer_list<std::string_view> comments, std::initializer_list<int> counts,
                       std::string_view ve = "F14.6", std::string_view ce = "F14.2") {
      named_blocks(out, t, sl::Strain1, comments, counts, ve, ce);
    };
    // Unlike in size_model, the sign counts here: 2 and -2 are different settings with different
    // coefficients on the second line. Several models share a layout, such as 8 to 12 with three
    // coefficients, and a model without a case prints no strain block.
    switch (sm) {
      case 1:
        s({"!   S_400         S_040         S_004         S_220         S_202",
           "!   S_022         S_211         S_121         S_112         S_310",
           "!   S_301         S_130         S_103         S_013         S_031"},
          {5, 5, 5});
        break;
      case 2:
        out.text("!   S_400         S_040         S_004         S_220         S_202");
        block(out, t, sl::Strain1, 5, "F14.6", "F14.6");
        out.text("!       S_022         S_121         S_301         S_103");
        block(out, t, sl::Strain1 + 5, 4, "F14.6", "F14.2");
        break;
      case -2:
        s({"!       S_400         S_040         S_004         S_220         S_202",
           "!       S_022         S_112         S_310         S_130"},
          {5, 4});
        break;
      case 3: s({"!      S_400        S_040        S_004        S_220        S_202        S_022"}, {6}, "F13.6", "F13.2"); break;
      case 4: case 5: s({"!       S_400         S_004         S_220         S_202"}, {4}); break;
      case 6: case 7: s({"!       S_400         S_004         S_112         S_211"}, {4}); break;
      case 8: case 9: case 10: case 11: case 12: s({"!       S_400         S_004         S_112"}, {3}); break;
      case 13: case 14: s({"!       S_400         S_220"}, {2}); break;
      default: break;
    }
  }
  if (ph.Str == 3) {
    generalised_size(out, t);
    twelve_strains(out, t, "! 12 Additional strain parameters:");
  }
}

void special_reflections(pcr_output& out, int iph, int ipat) {
  auto& rs = state();
  const auto& q = rs.phase_pattern[iph][ipat];
  const int n = q.Nsp_Ref;
  // Leaves before the heading when the phase has no such reflections, when the list of indices
  // does not exist, or when the count exceeds its capacity, so no heading stands without its
  // lines.
  if (n <= 0 || !rs.SPEC_REF.exists() || n > rs.SPEC_REF.capacity()) return;
  out.text("! Special reflections: ");
  out.text("!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    Cod_Shift");
  int s = sl::SpecialRefl;
  // The slots of these reflections are shared out over the phases of the pattern, three for each
  // reflection. If phases 1 and 2 have 2 and 1 of them, phase 3 starts at SpecialRefl + 9. A
  // negative count is taken as 0 so that it cannot move the start backwards.
  for (int m = 1; m < iph; ++m) s += 3 * std::max(rs.phase_pattern[m][ipat].Nsp_Ref, 0);
  const char* fmt = rs.pattern[ipat].Uni == 1 ? "(3i4,i5,2f12.3,2(f12.5,f12.3))" : "(3i4,i5,g13.5,f12.3,2(f12.5,f12.3))";
  // The second condition requires all three slots of a reflection to lie within MPAR, so the list
  // ends early instead of reading past the last parameter.
  for (int j = 1; j <= n && s + 2 <= pp::MPAR; ++j, s += 3) {
    const auto& t = q.prof_param;
    out.rec(fmt, rs.SPEC_REF(1, j, iph, ipat), rs.SPEC_REF(2, j, iph, ipat), rs.SPEC_REF(3, j, iph, ipat),
            rs.SPEC_REF(4, j, iph, ipat), t(s).value, t(s).code,
            t(s + 1).value, t(s + 1).code,
            t(s + 2).value, t(s + 2).code);
  }
}

}  // namespace

// Calls the block writers in the order in which the records stand in the file. Each record is
// known by its place and its condition, not by a keyword, so moving a call or changing a condition
// here without the same change in the reader would make every later record be read as something
// else.
void profile_records(pcr_output& out, int iph, int ipat) {
  auto& rs = state();
  const auto& ph = rs.phase[iph];
  const auto& pat = rs.pattern[ipat];
  const auto& q = rs.phase_pattern[iph][ipat];
  const table& t = q.prof_param;
  // Either the reflection kind of this phase and pattern or the global Cry = 4 is enough to choose
  // the sx layout. It is worked out once and handed to both writers, so the scale and cell records
  // cannot disagree about it.
  const bool sx = std::abs(q.Irf) == 4 || rs.Cry == 4;

  scale_and_widths(out, iph, ipat, sx);
  cell_and_asymmetry(out, iph, ipat, sx);
  if (pat.Ratio_neg == 1) {
    out.text("!Additional U,V,W parameters for Lambda2");
    out.rec("(3F11.6,A/3F11.6)", values(t, sl::U_Lam2, 3), "   <--  U2,V2,W2 for lambda(2) ", codes(t, sl::U_Lam2, 3));
  }
  // The slots S_L and D_L have several uses, and only the headings and the trailing text tell them
  // apart: absorption for Job < 0, asymmetry for Npr = 12, shape terms otherwise. The numbers keep
  // the same layout, value and code in pairs on one line.
  if (q.Npr == 4 || q.Npr > 7) {
    const auto& a = t[sl::S_L];
    const auto& b = t[sl::D_L];
    if (pat.Job < 0) {
      out.text("!Absorption correction parameters");
      out.rec("(2(F10.5,F8.2),'            ABS: ABSCOR1  ABSCOR2')", a.value, a.code, b.value, b.code);
    } else {
      out.text(q.Npr == 12 ? "!Additional asymmetry parameters (S_L, D_L)" : "!Additional shape parameters");
      out.rec("(2(F10.5,F8.2),'            Shape: Shp1 CShp1 & Shp2 CShp2')", a.value, a.code, b.value, b.code);
    }
  }
  if (ph.Sol == 1) shifts(out, iph, t);
  if (ph.Str <= 1) size_model(out, iph, t);
  strain_models(out, iph, t);
  if (ph.Strain_Model != 0 && q.Npr >= 7) {
    out.text("!  Lorentzian strain coeff.+ code ");
    out.rec("(2F14.5)", t[sl::LorStr].value, t[sl::LorStr].code);
  }
  if (ph.Furth > 0) {
    out.text("! TLS parameters: ");
    // Further parameters are counted from 1, so the first one sits in slot Further + 1, and the
    // loop ends at MPAR even if Furth is larger. A parameter without an entry in further_name gets
    // a blank name of nine characters, which keeps the numeric columns in place.
    for (int k = 1; k <= ph.Furth && sl::Further + k <= pp::MPAR; ++k) {
      const auto& s = t(sl::Further + k);
      const std::string name = static_cast<std::size_t>(k) < ph.further_name.size()
                                   ? ph.further_name[static_cast<std::size_t>(k)]
                                   : std::string();
      out.rec("(A9,F14.6,F14.6)", fortio::fixlen(name, 9), s.value, s.code);
    }
  }
  special_reflections(out, iph, ipat);
}

}  // namespace read_pcr_mod::write_detail
