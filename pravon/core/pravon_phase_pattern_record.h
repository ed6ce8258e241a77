// pravon_params: the record of one phase in one pattern (phase_pattern_state)
// (part of pravon_params.h, which includes it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>
#include <memory>

#include "fortio_arrays.h"
#include "pravon_dimensions.h"

namespace pravon_params {

// ----------------------------------------------- one phase in one pattern
struct phase_pattern_state {
  int contrib = 0, Irf = 0, Npr = 0, Jtyp = 0, Nsp_Ref = 0, Ph_Shift = 0;
  float Pr1 = 0.0f, Pr2 = 0.0f, Pr3 = 0.0f, Brind = 0.0f, Rmua = 0.0f, Rmub = 0.0f, Rmuc = 0.0f;
  fortio::one_based<coded_value, MPAR> prof_param{};  // slots 1..MPAR
  fortio::one_based<float, 6> cell_param{};  // 1..6: a b c alpha beta gamma of the phase in the pattern
  // Agreement factors of the phase in the pattern: Bragg R and R_F (percent).
  float R_Bragg = 0.0f, R_F = 0.0f;
  // Written with each cycle's cell: 1 the volume V, 2 its variance from the
  // variances of a, b and c, 3 the variance of the scale factor.
  std::array<float, 4> phase_volume_terms{};
  // Preferred orientation with several axes (Nor 2 or 3): directions 1..5
  // (their MD-r and Fraction are slots 83+2k, 84+2k) and metric squared lengths.
  int n_po_axes = 0, N_Int_steps = 0;
  fortio::one_based<std::array<float, 3>, MAX_PO_AXES> po_axis{};
  fortio::one_based<float, MAX_PO_AXES> po_axis_sq{};
  // Single-crystal layout: the four values read after x-Lambda/2, not used.
  std::array<coded_value, 5> sx_unused{};
  // Integrated data: the RF2 factor of the last agreement pass.
  float RF2 = 0.0f;
  // Set by the run set-up: the cell volume of the phase in the pattern, and
  // the command DLIM (d-spacing limit of the reflections, active above 0.001).
  float cell_volume = 0.0f;
  float dlim = 0.0f;
  // Entries of the phase in the pattern's reflection list (its block follows
  // those of the lower-numbered phases).
  int n_refl = 0;
};

// The records of every phase in every pattern, [ph][p] (0..NPHT by
// 0..NPATT), in storage of their own that the system clears when a page is
// first touched: a run then pays only for the slots it uses, and a reset
// hands the storage back for fresh zero pages instead of writing all of it.
class phase_pattern_table {
 public:
  using row = fortio::one_based<phase_pattern_state, NPATT>;
  static constexpr std::size_t rows = NPHT + 1;

  phase_pattern_table() { reset(); }
  phase_pattern_table(const phase_pattern_table& o) : phase_pattern_table() { *this = o; }
  phase_pattern_table& operator=(const phase_pattern_table& o) {
    if (this != &o)
      for (std::size_t i = 0; i < rows; ++i) data_[i] = o.data_[i];
    return *this;
  }

  // Every record a fresh phase_pattern_state{}.
  void reset();

  row& operator[](std::size_t ph) { return data_[ph]; }
  const row& operator[](std::size_t ph) const { return data_[ph]; }
  row& operator()(int ph) { return data_[static_cast<std::size_t>(ph)]; }
  const row& operator()(int ph) const { return data_[static_cast<std::size_t>(ph)]; }
  row& at(std::size_t ph);
  const row& at(std::size_t ph) const;
  static constexpr std::size_t size() { return rows; }
  row* begin() { return data_.get(); }
  row* end() { return data_.get() + rows; }
  const row* begin() const { return data_.get(); }
  const row* end() const { return data_.get() + rows; }

 private:
  // The records' memory: pages of zeros from the system, handed back whole.
  static row* zero_rows();
  struct release {
    void operator()(row* r) const noexcept;
  };
  std::unique_ptr<row[], release> data_;
};

}  // namespace pravon_params
