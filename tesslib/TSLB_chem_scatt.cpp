// Tesslib module scattering_chemical_tables: filling and release of the
// tables, and the element lookups. The table rows themselves are generated
// (TSLB_chem_scatt_table_*.cpp).
#include "TSLB_chem_scatt.h"

#include <algorithm>

#include "TSLB_string_util.h"

namespace scattering_chemical_tables {

table_array<chem_info_type> Chem_Info;
table_array<anomalous_scfac_type> Anomalous_ScFac;
table_array<xray_form_type> Xray_Form;
table_array<magnetic_form_type> Magnetic_Form;
table_array<magnetic_form_type> Magnetic_j2;
table_array<magnetic_form_type> Magnetic_j4;
table_array<magnetic_form_type> Magnetic_j6;

namespace {

template <class T, class Row, class Copy>
void fill(table_array<T>& table, const Row* rows, int count, Copy copy) {
  if (!table.allocated()) table.allocate(count);
  for (int i = 1; i <= count; ++i) copy(table(i), rows[i - 1]);
}

void copy_magnetic(magnetic_form_type& e, const detail::magnetic_form_row& r) {
  e.symb = r.symb;
  std::copy(std::begin(r.coef), std::end(r.coef), e.coef.begin());
}

// The first two characters of a symbol, a missing one counting as a blank.
std::string first_two(std::string_view text) {
  std::string key(text.substr(0, std::min<std::size_t>(2, text.size())));
  key.resize(2, ' ');
  return key;
}

bool is_upper_letter(char c) { return c >= 'A' && c <= 'Z'; }

// Key of the value lookups: the first two characters in upper case, a second
// character that is not a letter read as a blank ("Fe1" -> "FE", "O-" -> "O ").
std::string lookup_key(std::string_view symbol) {
  std::string key = string_utilities::u_case(first_two(symbol));
  if (!is_upper_letter(key[1])) key[1] = ' ';
  return key;
}

// Index of the first entry whose symbol equals the key, 0 when none does.
int find_element(const std::string& key) {
  for (int i = 1; i <= Chem_Info.size(); ++i)
    if (Chem_Info(i).symb == key) return i;
  return 0;
}

// The entry a value lookup reads, loading the table when needed; 0 for none.
int lookup(std::string_view symbol) {
  if (!Chem_Info.allocated()) set_chem_info();
  return find_element(lookup_key(symbol));
}

}  // namespace

// ------------------------------------------------------------ element table
void set_chem_info() {
  fill(Chem_Info, detail::chem_info_rows, chem_info_entries,
       [](chem_info_type& e, const detail::chem_info_row& r) {
         e.symb = r.symb;
         e.name = r.name;
         e.z = r.z;
         e.atomic_mass = r.atomic_mass;
         e.covalent_radius = r.covalent_radius;
         e.second_radius = r.second_radius;
         e.atomic_volume = r.atomic_volume;
         std::copy(std::begin(r.oxidation_states), std::end(r.oxidation_states),
                   e.oxidation_states.begin());
         std::copy(std::begin(r.ionic_radii), std::end(r.ionic_radii), e.ionic_radii.begin());
         e.fermi_length = r.fermi_length;
         e.incoherent_cross_section = r.incoherent_cross_section;
         e.absorption_cross_section = r.absorption_cross_section;
       });
}

void remove_chem_info() {
  if (Chem_Info.allocated()) Chem_Info.deallocate();
}

// The same key as the other lookups: a label such as "C1" or "Fe3+" finds its
// element (the bare upper-cased pair would find nothing for "C1").
void get_atomic_mass(std::string_view symbol, float& mass) {
  const int i = lookup(symbol);
  mass = i > 0 ? Chem_Info(i).atomic_mass : 0.0f;
}

void get_covalent_radius(std::string_view symbol, float& radius) {
  const int i = lookup(symbol);
  radius = i > 0 ? Chem_Info(i).covalent_radius : 1.4f;
}

void get_fermi_length(std::string_view symbol, float& length) {
  const int i = lookup(symbol);
  length = i > 0 ? Chem_Info(i).fermi_length : 0.0f;
}

void get_ionic_radius(std::string_view symbol, int valence, float& radius) {
  radius = 0.0f;
  const int i = lookup(symbol);
  if (i == 0) return;
  const chem_info_type& e = Chem_Info(i);
  for (std::size_t j = 0; j < e.oxidation_states.size(); ++j) {
    if (e.oxidation_states[j] == valence) {
      radius = e.ionic_radii[j];
      return;
    }
  }
}

void get_chemsymb(std::string_view label, std::string& chemsymb, int* z) {
  const std::size_t start = std::min(label.find_first_not_of(' '), label.size());
  std::string symb = first_two(label.substr(start));
  if (std::string_view("1234567890+-.").find(symb[1]) != std::string_view::npos) symb[1] = ' ';
  symb = string_utilities::u_case(symb);
  symb[1] = string_utilities::l_case(symb.substr(1, 1))[0];

  if (chemsymb.empty()) {
    chemsymb = symb;
  } else {
    const std::size_t len = chemsymb.size();
    chemsymb = symb.substr(0, std::min<std::size_t>(len, 2));
    chemsymb.resize(len, ' ');
  }

  if (z == nullptr) return;
  if (!Chem_Info.allocated()) set_chem_info();
  const int i = find_element(string_utilities::u_case(first_two(chemsymb)));
  if (i > 0) *z = Chem_Info(i).z;
}

// ------------------------------------------------- anomalous-dispersion table
void set_delta_fp_fpp() {
  fill(Anomalous_ScFac, detail::anomalous_scfac_rows, anomalous_scfac_entries,
       [](anomalous_scfac_type& e, const detail::anomalous_scfac_row& r) {
         e.symb = r.symb;
         std::copy(std::begin(r.f_prime), std::end(r.f_prime), e.f_prime.begin());
         std::copy(std::begin(r.f_double_prime), std::end(r.f_double_prime),
                   e.f_double_prime.begin());
       });
}

void remove_delta_fp_fpp() {
  if (Anomalous_ScFac.allocated()) Anomalous_ScFac.deallocate();
}

// ------------------------------------------------------ X-ray form factors
void set_xray_form() {
  fill(Xray_Form, detail::xray_form_rows, xray_form_entries,
       [](xray_form_type& e, const detail::xray_form_row& r) {
         e.symb = r.symb;
         e.z = r.z;
         std::copy(std::begin(r.a), std::end(r.a), e.a.begin());
         std::copy(std::begin(r.b), std::end(r.b), e.b.begin());
         e.c = r.c;
       });
}

void remove_xray_form() {
  if (Xray_Form.allocated()) Xray_Form.deallocate();
}

// --------------------------------------------------- magnetic form factors
void set_magnetic_form() {
  fill(Magnetic_Form, detail::magnetic_form_rows, magnetic_form_entries, copy_magnetic);
  fill(Magnetic_j2, detail::magnetic_j2_rows, magnetic_j2_entries, copy_magnetic);
  fill(Magnetic_j4, detail::magnetic_j4_rows, magnetic_j4_entries, copy_magnetic);
  fill(Magnetic_j6, detail::magnetic_j6_rows, magnetic_j6_entries, copy_magnetic);
}

void remove_magnetic_form() {
  if (Magnetic_Form.allocated()) Magnetic_Form.deallocate();
  if (Magnetic_j2.allocated()) Magnetic_j2.deallocate();
  if (Magnetic_j4.allocated()) Magnetic_j4.deallocate();
  if (Magnetic_j6.allocated()) Magnetic_j6.deallocate();
}

}  // namespace scattering_chemical_tables
