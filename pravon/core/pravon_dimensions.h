// pravon_params: the compile-time maxima of the refinement state, the run
// dimensions, the named slots of the parameter tables and the refinable
// value they hold (part of pravon_params.h, which includes it).
#pragma once

namespace pravon_params {

// ---------------------------------------------------------- compile-time maxima
// (printed under " => Dimensions of fixed arrays in this release of Pravon:")
inline constexpr int NPATT = 50;    // powder diffraction patterns
inline constexpr int NATS = 530;    // atoms (all kind) in the asymmetric unit
inline constexpr int MPAR = 350;    // non-atomic parameters per phase (prof_param slots)
inline constexpr int IEXCL = 30;    // excluded regions
inline constexpr int IBACP = 200;   // background points for interpolation
inline constexpr int NPHT = 16;     // phases
inline constexpr int NMAGM = 8;     // rotation-matrix sets for magnetic structures
inline constexpr int NBASIS = 12;   // basis functions of one atom
inline constexpr int NIREPS = 9;    // irreducible representations combined
inline constexpr int N_EQ = 48;     // user-supplied operators / propagation vectors
inline constexpr int NGL = 222;     // global parameters per pattern
inline constexpr int N_LINC = 30;   // global linear restraints
inline constexpr int NAT_P = 64;    // atomic parameters per atom
inline constexpr int NCONST = 500;  // slack constraints per phase
inline constexpr int N_SPE = 16;    // chemical species
inline constexpr int N_FORM = 60;   // scattering-factor values in a table
inline constexpr int NPR = 150;     // points of a numerical profile
inline constexpr int INPR = 25;     // numerical peak shapes
inline constexpr int NPRC = 150;    // terms of the intensity-correction table
inline constexpr int NSOL = 10;     // solutions kept by the Monte-Carlo search
// Columns of atom_param: 1 x, 2 y, 3 z, 4 Biso, 5 Occ; 6-12 moment values
// (magnetic layouts) or rigid-body values; 13-18 beta11 beta22 beta33 beta12
// beta13 beta23; from 19 on form-factor coefficients or modulation waves in
// groups of 7 (wave w in 19 + 7(w - 1) .. 25 + 7(w - 1)).
inline constexpr int ATOM_COLUMNS = NAT_P;
// Modulation waves one atom can hold in its columns.
inline constexpr int MAX_WAVES = (NAT_P - 18) / 7;
// Limits of the control file's records.
inline constexpr int MAX_COMMAND_LINES = 20;   // command block of a phase
inline constexpr int MAX_SYM_BLOCKS = 24;      // explicit operator blocks of a phase
inline constexpr int MAX_SASH_TERMS = 12;      // index sets of one SASH model
inline constexpr int MAX_PO_AXES = 5;          // preferred-orientation axes
inline constexpr int MAX_BKG_PROFILES = 10;    // additional background profiles
inline constexpr int MAX_SHIFT_COND = 10;      // hkl conditions of the shift model
inline constexpr int MAX_SIZE_COND = 9;        // hkl conditions of the size model
inline constexpr int MAX_LIN_COEF = 10;        // coefficients of one linear restraint
inline constexpr int MAX_SC_POINTS = 59;       // tabulated points of one scattering entry
inline constexpr int MAX_BVS_IONS = 16;        // cation or anion names of the BVS request

// Standard run dimensions (no pravon.dim, or a line of it unreadable).
inline constexpr int std_MaxPOINT = 70000;
inline constexpr int std_MaxREFLT = 20000;
inline constexpr int std_MaxPARAM = 500;
inline constexpr int std_MaxOVERL = 2024;
// Approximate size in bytes of the fixed part: where memory_total starts.
inline constexpr long long fixed_part_bytes = 14145640;

// Slots of prof_param, the phase-and-pattern parameter table of 350 slots.
// Powder phases (time-of-flight names in brackets):
//   1 Scale, 2 Bov, 3-5 U V W (Sig-2 Sig-1 Sig-0), 6-11 the cell a b c alpha
//   beta gamma as read (the reciprocal-metric coefficients Cell_A..Cell_F
//   during the cycles), 12-13 Pref1 Pref2, 14 Asy1 (alph0), 15-16 X Y (Xt Yt),
//   17 Shape1 (Extinc), 18-32 Strain1..Strain15 (the scale line's Str1..Str3
//   are 18-20), 33 LorStr, 34 GauSiz (Z1), 35-37 Asy2 Asy3 Asy4 (beta0 alph1
//   beta1/Kappa), 38-40 Shift1..Shift3, 41-42 S_L D_L or Shp1 Shp2 (TOF_Abs1
//   TOF_Abs2), 43-45 U V W of the second wavelength, 46-50 Ur Vr Wr Etar0 Xr
//   (Gam-2 Gam-1 Gam-0 LStr LSiz), 51-59 Size1..Size9 (Size1 = LorSiz, Z0),
//   60-63 alph0t beta0t alph1t beta1t, 64-84 D2_Shf (6) and D4_Shf (15), or
//   the selective shift parameters Shf1.. from 64, 83+2k / 84+2k MD-r and
//   Fraction of preferred-orientation axis k, 95-97 Zero_ph SyCos_ph
//   SySin_ph, 97+i further parameter i, 98.. three slots per special
//   reflection.
// Integrated-intensity phases (|Irf| = 4 or Cry = 4): the scale factor of
// domain d in scale_slot(d), Ext1..Ext7 in 13-19, x-Lambda/2 in 35, the
// fraction of the second chirality domain in 39.
namespace prof_slot {
inline constexpr int Scale = 1;
inline constexpr int Bov = 2;
inline constexpr int U = 3;
inline constexpr int V = 4;
inline constexpr int W = 5;
inline constexpr int Cell = 6;  // a..gamma as read; A..F of 1/d^2 after the set-up
inline constexpr int Pref1 = 12;
inline constexpr int Pref2 = 13;
inline constexpr int Asy1 = 14;
inline constexpr int X = 15;
inline constexpr int Y = 16;
inline constexpr int Shape1 = 17;
inline constexpr int Extinc = 17;
inline constexpr int Strain1 = 18;
inline constexpr int LorStr = 33;
inline constexpr int GauSiz = 34;
inline constexpr int Asy2 = 35;
inline constexpr int Shift1 = 38;
inline constexpr int S_L = 41;
inline constexpr int D_L = 42;
inline constexpr int U_Lam2 = 43;
inline constexpr int Ur = 46;
inline constexpr int Size1 = 51;
inline constexpr int LorSiz = 51;
inline constexpr int alph0t = 60;
inline constexpr int D2_Shf = 64;
inline constexpr int D4_Shf = 70;
inline constexpr int Shf1 = 64;
inline constexpr int Zero_ph = 95;
inline constexpr int Further = 97;     // further parameter i in Further + i
inline constexpr int SpecialRefl = 98;
inline constexpr int Ext1 = 13;
inline constexpr int x_Lambda_2 = 35;
inline constexpr int Chiral = 39;
// MD-r and Fraction of preferred-orientation axis k = 1..5.
constexpr int po_mdr(int k) { return 83 + 2 * k; }
constexpr int po_fraction(int k) { return 84 + 2 * k; }
// Scale factor of twin domain d = 1..24 of an integrated-intensity phase.
constexpr int scale_slot(int d) {
  return d <= 5 ? d : d == 6 ? 12 : d <= 21 ? d + 13 : d + 14;
}
}  // namespace prof_slot
// Positions of pattern_params (1..222) with a name of their own.
//   1 Zero; 2-3 SyCos SySin (TOF Dtt1 Dtt2, energy StE1 StE2); 4-8 Zerot
//   Dtt1t Dtt2t x-cross Width (TOF, Npr 10); 9 Lambda (TOF 2ThetaBank, energy
//   2sinTh, held as 2 sin(theta)); 10-12 P0 Cp Tau; 13-18 background
//   coefficients 1-6 (Nba = 1: four transformed coefficients in 13-16), or
//   12 + k the height of background point k; 19-24 coefficients 7-12; 25-36
//   two further blocks of six (Nba -1); 213-222 the background profiles.
namespace glb_slot {
inline constexpr int Zero = 1;
inline constexpr int SyCos = 2;
inline constexpr int Dtt1 = 2;
inline constexpr int StE1 = 2;
inline constexpr int SySin = 3;
inline constexpr int Dtt2 = 3;
inline constexpr int StE2 = 3;
inline constexpr int Zerot = 4;
inline constexpr int Wcross = 8;
inline constexpr int Lambda = 9;
inline constexpr int P0 = 10;
inline constexpr int Tau = 12;
inline constexpr int Bkg = 13;           // background coefficient 1 / point k at 12 + k
inline constexpr int BkgProfiles = 213;  // coefficient of background profile j at 212 + j
}  // namespace glb_slot

// A refinable value: as read, with its refinement code as the control file
// gives it, and the refined-parameter number and multiplier the code stands
// for (0 when the value is fixed).
struct coded_value {
  float value = 0.0f;
  float code = 0.0f;
  int number = 0;
  float multiplier = 0.0f;
};

}  // namespace pravon_params
