// look_scatt: the chemical species of each pattern and their scattering data
// from the library's element tables, and the interpolation of tabulated
// scattering factors.
//
// The species of pattern p are pattern(p).species(1..n_species): entries
// 1..|Nsc| are the control file's, lookup appends the others. A species has
// its name (4 characters), species_coef (sc_table: a1 b1 a2 b2 a3 b3 a4 b4 c
// of an X-ray species; for a magnetic species <j0> in 1-7, <j2> 8-14, <j4>
// 15-21, <j6> 22-28), Dfp and Dfpp (f' and f''; a neutron species keeps its
// scattering length in Dfp), and for a tabulated curve sc_npoints points of
// sc_abscissa (2000 sin(theta)/lambda) and species_coef.
// Each atom gets ff_entry(p) (its species; negative: -species of the element
// filling a form-factor object) and, in magnetic phases, mag_ff_entry(p).
//
// The look-up writes its species lines to the listing (unit 7); a type found
// in no table, and a seventeenth species, stop the run (stop_cond).
#pragma once

namespace pravon_params {
struct species_entry;
}

namespace look_scatt {

// Object keywords: 1-8 nuclear form-factor objects, 9-15 magnetic ones.
inline constexpr const char* object_keywords[15] = {"SPHS", "PARA", "ELLI", "CYLI", "SASH",
                                                    "TORE", "SPHE", "ANOM", "MPOL", "DIPO",
                                                    "QUAD", "HXAP", "OCTU", "DISP", "MULT"};

// Species of every atom of the phase (nat atoms after those of the earlier
// phases) for the pattern. n_user: the control file's species of the
// pattern; anomalous_column 1..5 (Cr, Fe, Cu, Mo, Ag K-alpha) selects f' and
// f''; radiation 1 or 3 means neutrons, any other value X-rays.
void lookup(int pattern, int phase, int nat, int n_user, int anomalous_column, int radiation);

// The <j0>, <j2>, <j4> and <j6> coefficients of entry e of the library's
// magnetic form-factor table into species_coef 1-7, 8-14, 15-21 and 22-28;
// an ion absent from the <j2>/<j4> or <j6> tables leaves those columns.
void fill_magnetic(pravon_params::species_entry& sp, int e);

// The X-ray coefficients of a control-file species named but not given.
void look_for(int species, int pattern);

// Linear interpolation of the tabulated curve of the species at x =
// 2000 sin(theta)/lambda (the end values outside the table); f is left as it
// is when x is not a number.
void sfint(int pattern, int species, float x, float& f);

}  // namespace look_scatt
