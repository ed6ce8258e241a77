// fsim_anl: the global searches of a starting configuration against the
// integrated intensities of a phase (|Irf| = 4): the cost (the agreement
// factor between observed and calculated intensities), the Monte-Carlo
// search (|Cry| = 2), the simulated annealing (|Cry| = 3), their solution
// table and files, and the annealing's animation frames.
//
// The reflections of the phases' integrated blocks sit at the top of the
// reflection arrays: phase ph occupies first = MaxREFLT - n_before + 1 ..
// last = first + nref(ph) - 1, n_before being the reflections of phases
// 1..ph. The searches walk them from last down.
//
// Searched parameters: the refined-parameter numbers with limits (NUMPAR 1,
// VLIM1, VLIM2); the annealing takes the list ILI(1..Nre) with the steps in
// DERIV(1..Nre) and the boundary conditions in JPOUT (0 hard, else
// periodic). A parameter p drives every slot whose number is p: the first
// one met (the phase's atoms in order, slots 1..64, then its phase slots
// 1..350 of the pattern) takes the value, every further one moves by its
// multiplier times the shift SHF(p).
//
// A phase is not searched, with a message, when its observed or calculated
// intensities sum to zero or its type Jbt has no structure factor. The run's
// random generator is seeded with Seed_Random.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "fortio_arrays.h"
#include "pravon_params.h"

// The solution table: costs of the kept configurations, ascending (empty
// entries 9.9999e24); their values are SOLUC(p, k).
inline constexpr float empty_solution_cost = 9.9999e24f;
extern fortio::one_based<float, pravon_params::NSOL> solution_cost;

// ---------------------------------------------------------------- the cost
// Tabulates into Y(c, 1) (and Y(c, 2) for magnetic species) the scattering
// factor of atom j of the phase for reflection r, c = Nat (highest - r) + j,
// for r = highest down to lowest, and sets CORR of those reflections. Stops
// the run when Nat x reflections exceeds MaxPOINT.
void set_formfactors(int pattern, int phase, int offset, int highest, int lowest,
                     const std::array<std::array<float, 3>, 3>& metric);
// F^2 of reflection r without derivatives from that table, equal to
// structure_factors_mod::stfac of the same structure (unit scatterers f = 1,
// model atoms by their model).
void stfac_nd(int pattern, int highest, int reflection, int phase, int nops, int nat, int offset, int cen,
              const std::array<float, 3>& h, float s2, float& f2);
// FF of reflections last down to first and the cost (percent). Returns false
// (cost 0) when the phase cannot be searched: obs_sum or the calculated sum
// (with Nscalef) is zero, or the phase type has no structure factor.
bool calc_cost(int pattern, int phase, int offset, int last, int first, float obs_sum, float& cost);
// Test seam: when set, calc_cost returns its value (for checks of the
// search rules on a cost of known shape).
extern std::function<float()> search_cost_override;
// H (indices plus propagation vector) and s^2 of reflection r.
void reflection_vector(int pattern, int phase, int r, const std::array<std::array<float, 3>, 3>& metric,
                       std::array<float, 3>& h, float& s2, std::array<int, 3>* hkl = nullptr);
// The reciprocal metric of the phase from its slots 6-11 in the pattern.
std::array<std::array<float, 3>, 3> phase_metric(int pattern, int phase);
// Reflection range of the phase's integrated block (first, last; 0, -1 when
// empty).
void integrated_range(int phase, int& first, int& last);

// ---------------------------------------------------- configurations
void setconfg(int pattern, int phase, int offset, int nat);
void saveconfg(int pattern, int k, int n, int phase, int offset, int nat, float cost, int verbose);
void bestconfg(int pattern, int phase, int offset, int nat);
// The solution files <code>.so1 .. .so9 (control-file fragments); the state
// is left exactly as it was.
void write_configs(int pattern);
void getconfg(int pattern, int phase, int offset, int nat);
void setconfg_sa(int pattern, int phase, int offset, int nat, int p, float v);
// The slot lists of parameters ILI(1..n_params): atom slots coded 65 atom +
// slot, phase slots 1..350; entries 1..n_params the first slot, the further
// ones after n_params. Returns false when a list would pass 1590 entries.
bool get_indexes(int pattern, int phase, int nat, int offset, int n_params, std::vector<int>& slot_count,
                 std::vector<int>& atom_slot_list, std::vector<int>& phase_slot_list);
void setconfg_sa_indx(int pattern, int phase, int i, int& list_position, int slot_count,
                      const std::vector<int>& atom_slot_list, const std::vector<int>& phase_slot_list, float delta);
inline constexpr int max_slot_list = 1590;

// ------------------------------------------------------------ searches
void monte(int pattern);
void simulated_annealing(int pattern, int n_params);

// ------------------------------------------------------- animation file
void write_xdatcar(int phase, int offset, int unit);
void write_xdatcarmag(int phase, int offset, int unit);
// The animation header of an annealed phase.
void write_snl_header(int phase, int unit);
// Brings a coordinate into [0, 0.99999): the lattice translation applied.
int into_cell(float& x);
// Forgets the per-run flags of the frames (defaults of a run).
void reset_frames();
