// Tesslib module scattering_chemical_tables: the element table and its
// lookups, the anomalous-dispersion table and the X-ray and magnetic
// form-factor tables.
//
// Conventions of this module
// - The tables are module arrays indexed from 1, as callers use them:
//   Chem_Info(1) is hydrogen. An array is either not allocated (empty) or
//   allocated with its fixed number of entries.
// - Chem_Info is filled on first use by the lookups that need it; the other
//   tables only by an explicit call of their set_... procedure. Every
//   remove_... procedure releases what its set_... procedure allocated.
// - Fixed-length texts are std::string of exactly the field's length,
//   blank-padded ("H ", "fe+3", "MFE3").
// - A symbol argument of the lookups is read through its first two characters
//   only (a shorter text counts as blank-padded).
// - The optional output of get_chemsymb is a pointer (nullptr when absent).
// - The module keeps no error pair: no procedure reports an error.
// - Not re-entrant: the tables are process-wide module data.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fortio_arrays.h"

namespace scattering_chemical_tables {

// A module array with indices 1..size(), empty while not allocated. An index
// outside 1..size() is a caller's fault and throws std::out_of_range.
template <class T>
using table_array = fortio::allocatable_vector<T>;

// ------------------------------------------------------------ element table
struct chem_info_type {
  std::string symb;  // 2 characters, upper case, blank-padded ("FE", "H ")
  std::string name;  // 12 characters, blank-padded ("Iron")
  int z = 0;
  float atomic_mass = 0.0f;               // g/mol
  float covalent_radius = 0.0f;           // angstrom, 0 = none
  float second_radius = 0.0f;             // angstrom, 0 = none
  float atomic_volume = 0.0f;             // cm3/mol, 0 = none
  std::array<int, 5> oxidation_states{};  // 0 = empty place
  std::array<float, 5> ionic_radii{};     // angstrom, radius of the state in the same place
  float fermi_length = 0.0f;              // bound coherent scattering length, 1e-12 cm
  float incoherent_cross_section = 0.0f;  // barn
  float absorption_cross_section = 0.0f;  // barn, 2200 m/s
};

constexpr int chem_info_entries = 108;
extern table_array<chem_info_type> Chem_Info;

void set_chem_info();
void remove_chem_info();

// Value lookups. The key is the first two characters in upper case, a second
// character other than A-Z counting as a blank ("Fe1" -> "FE", "O-" -> "O ").
// Without a match: mass 0, covalent radius 1.4, scattering length 0, ionic
// radius 0. Each loads Chem_Info when it is not loaded.
void get_atomic_mass(std::string_view symbol, float& mass);
void get_covalent_radius(std::string_view symbol, float& radius);
void get_fermi_length(std::string_view symbol, float& length);
void get_ionic_radius(std::string_view symbol, int valence, float& radius);

// Chemical symbol of an atom label: the first two characters of the
// left-adjusted label, the second blanked when it is one of "1234567890+-.",
// written as "Fe", "O ". The result is blank-padded or cut to the size of
// chemsymb (an empty chemsymb receives the two characters). With z present
// the table is loaded when needed and z receives the atomic number of the
// matching entry; without a match z keeps its value.
void get_chemsymb(std::string_view label, std::string& chemsymb, int* z = nullptr);

// ------------------------------------------------- anomalous-dispersion table
// Columns 1..5: Cr, Fe, Cu, Mo and Ag K-alpha.
struct anomalous_scfac_type {
  std::string symb;  // 2 characters, lower case, blank-padded ("fe", "h ")
  std::array<float, 5> f_prime{};
  std::array<float, 5> f_double_prime{};
};

constexpr int anomalous_scfac_entries = 98;
extern table_array<anomalous_scfac_type> Anomalous_ScFac;

void set_delta_fp_fpp();
void remove_delta_fp_fpp();

// ------------------------------------------------------ X-ray form factors
// f0(s) = sum a_i exp(-b_i s^2) + c, s = sin(theta)/lambda in 1/angstrom.
struct xray_form_type {
  std::string symb;  // 4 characters, lower case, blank-padded ("fe+3", "o   ")
  int z = 0;
  std::array<float, 4> a{};
  std::array<float, 4> b{};
  float c = 0.0f;
};

constexpr int xray_form_entries = 214;
extern table_array<xray_form_type> Xray_Form;

void set_xray_form();
void remove_xray_form();

// --------------------------------------------------- magnetic form factors
// coef = A, a, B, b, C, c, D:
// <j0>(s) = A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D,
// <jl>(s) = s^2 (A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D), l = 2, 4, 6.
// Magnetic_j2 and Magnetic_j4 entry j and Magnetic_j6 entry j - 57 belong to
// the ion of Magnetic_Form entry j.
struct magnetic_form_type {
  std::string symb;  // 4 characters, upper case, blank-padded ("MFE3", "FE3 ")
  std::array<float, 7> coef{};
};

constexpr int magnetic_form_entries = 116;
constexpr int magnetic_j2_entries = 95;
constexpr int magnetic_j4_entries = 95;
constexpr int magnetic_j6_entries = 38;
extern table_array<magnetic_form_type> Magnetic_Form;
extern table_array<magnetic_form_type> Magnetic_j2;
extern table_array<magnetic_form_type> Magnetic_j4;
extern table_array<magnetic_form_type> Magnetic_j6;

void set_magnetic_form();
void remove_magnetic_form();

// ------------------------------------------------ compiled-in table rows
// Constant data generated by tools/make_chem_scatt_*.py; the set_...
// procedures copy them into the module arrays.
namespace detail {

struct chem_info_row {
  char symb[3];
  char name[13];
  int z;
  float atomic_mass;
  float covalent_radius;
  float second_radius;
  float atomic_volume;
  int oxidation_states[5];
  float ionic_radii[5];
  float fermi_length;
  float incoherent_cross_section;
  float absorption_cross_section;
};

struct anomalous_scfac_row {
  char symb[3];
  float f_prime[5];
  float f_double_prime[5];
};

struct xray_form_row {
  char symb[5];
  int z;
  float a[4];
  float b[4];
  float c;
};

struct magnetic_form_row {
  char symb[5];
  float coef[7];
};

extern const chem_info_row chem_info_rows[chem_info_entries];
extern const anomalous_scfac_row anomalous_scfac_rows[anomalous_scfac_entries];
extern const xray_form_row xray_form_rows[xray_form_entries];
extern const magnetic_form_row magnetic_form_rows[magnetic_form_entries];
extern const magnetic_form_row magnetic_j2_rows[magnetic_j2_entries];
extern const magnetic_form_row magnetic_j4_rows[magnetic_j4_entries];
extern const magnetic_form_row magnetic_j6_rows[magnetic_j6_entries];

}  // namespace detail

}  // namespace scattering_chemical_tables
