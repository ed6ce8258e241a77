// configuration_calculations: error pair, parameter table, bond valence.
#include "TSLB_conf_calc.h"

#include <cmath>

namespace configuration_calculations {

// Holds the process-wide error pair and the parameter table that the module's procedures share,
// and computes the valence of a single bond.
bool err_conf = false;
std::string err_conf_mess(err_conf_mess_len, ' ');

void init_err_conf() {
  err_conf = false;
  err_conf_mess.assign(err_conf_mess_len, ' ');
}

scattering_chemical_tables::table_array<bvs_par_type> BVS_Table;

void set_bvs_table() {
  if (!BVS_Table.allocated()) BVS_Table.allocate(bvs_species_n);
  for (int i = 1; i <= bvs_species_n; ++i) {
    const detail::bvs_par_row& r = detail::bvs_rows[i - 1];
    bvs_par_type row;
    row.Symb = r.symb;
    for (int k = 0; k < bvs_anions_n; ++k) {
      row.d0[k] = r.d0[k];
      row.b_par[k] = r.b_par[k];
      row.refnum[k] = r.refnum[k];
    }
    BVS_Table(i) = std::move(row);
  }
}

void deallocate_bvs_table() {
  if (BVS_Table.allocated()) BVS_Table.deallocate();
}

void bond_valence(float d0, float b0, float d, float sd, float& s, float& ss) {
  // The negated test also sends a NaN b0 to the zero result, which b0 <= 0 would not.
  if (!(b0 > 0.0f)) {
    s = 0.0f;
    ss = 0.0f;
    return;
  }
  // With d0 1.759, b0 0.37, d 2.0 and sd 0.01, s is about 0.521 and ss about 0.014.
  s = std::exp((d0 - d) / b0);
  ss = s * sd / b0;
}

}  // namespace configuration_calculations
