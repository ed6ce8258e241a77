// pravon_params: the refinement state, its sizing from the run dimensions and
// the removal of a pattern or a phase.
#include "pravon_params.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>

#include "fortio.h"
#include "pravon_inout.h"

namespace pravon_params {

namespace {
// The state lasts as long as the process and is never destroyed: at the exit
// its destructor would only hand back memory (some 30,000 texts of the
// space-group records), at a cost like that of building it. Its storage is
// static, hence zero before it is built: the tables without a member
// initialiser start as zeros.
union lasting_state {
  // A union member is neither constructed nor destroyed by itself, so the constructor below builds
  // it and the empty destructor leaves it standing at exit.
  refinement_state_type value;
  // The missing parentheses after the type matter: writing () or {} would first zero the whole
  // object, touching every page, while this form runs only the member initialisers and keeps the
  // zeros of the static storage.
  lasting_state() { ::new (static_cast<void*>(&value)) refinement_state_type; }
  ~lasting_state() {}
};
lasting_state lasting;
}  // namespace

// A reference into the static storage, so the address stays the same for the whole process; rs
// further down is a short alias of the same object.
refinement_state_type& refinement_state = lasting.value;
fortio::one_based<int, NPATT> calc_mode_table{};
cellx_type cellx;

// In the quadratic form of h, k, l each cross term occurs twice, once for (i, j) and once for (j,
// i). The two are folded into the upper triangle: GR[0][1] = 0.01 gives m[0][1] = 0.02, the
// coefficient of hk. The lower triangle must stay zero, or a sum over all nine elements would
// count the cross terms again.
std::array<std::array<float, 3>, 3> metric_coefficients(const crystal_types::crystal_cell_type& cell) {
  std::array<std::array<float, 3>, 3> m{};
  for (int i = 0; i < 3; ++i) {
    m[i][i] = cell.GR[i][i];
    for (int j = i + 1; j < 3; ++j) m[i][j] = 2.0f * cell.GR[i][j];
  }
  return m;
}

vec1<std::string> NAMPAR;
vec1<int> ILI, NUMPAR, JPOUT, IANA;
vec1<float> SHF, VLIM1, VLIM2, DERIV, VX, DVX;
std::vector<float> VALX, SVALX;
mat1<float> RJAC;
vec1<float> TANN, TANN2, HSS;
mat1<float> DERSTO;
mat1<float> SOLUC;
mat1<int> spec_ref, IREFS, MLT, ICOD, IHKL;
mat1<float> FF, PHASEN, HALFL, HALFG, GAM, GGI, CCI, SL_I, DL_I, ASFA, BSFA, FOBS, SIGM, CORR;
mat1<std::array<float, 6>> REFS;
mat1<float> TXV, Y, VAR, YC, BK;
mat1<int> IWW;
mat1<std::int64_t> KR;
mat1<float> FHASEN;
mat1<float> BK_pr;
std::array<int, 2> bk_pr_extent{};
mat1<float> MAG_PART;

std::function<bool(std::string_view name)> allocation_refused;

namespace {

refinement_state_type& rs = refinement_state;

// Bytes of one element as the sizes are reported: 4 for an integer or a real,
// 8 for the reflection range of KR, 20 for a parameter name, 24 for the six
// reals of REFS.
template <class T>
constexpr long long element_bytes() {
  // The size of a std::string object depends on the library and says nothing about its text, so
  // the fixed name length is counted instead.
  if constexpr (std::is_same_v<T, std::string>) return 20;
  else return static_cast<long long>(sizeof(T));
}

template <class T>
long long bytes_of(const vec1<T>& a) {
  return element_bytes<T>() * a.size();
}
template <class T>
long long bytes_of(const mat1<T>& a) {
  // The product is formed in 64 bits from its first factor on: a real matrix of 50000 x 50000
  // takes 10,000,000,000 bytes, which an int cannot hold.
  return element_bytes<T>() * static_cast<long long>(a.rows()) * a.cols();
}
long long bytes_of(const std::vector<float>& a) { return 4LL * static_cast<long long>(a.size()); }

// Runs one allocation, reporting a failure by the array's name.
template <class F>
void guarded(std::string_view name, F&& allocate) {
  // The hook is asked before anything is allocated. write_err does not return, so neither a
  // refusal nor a caught exception lets the caller go on with an array that was not obtained.
  if (allocation_refused && allocation_refused(name)) write_err(name, rs.memory_total);
  try {
    allocate();
  } catch (const std::bad_alloc&) {
    write_err(name, rs.memory_total);
  } catch (const std::length_error&) {
    write_err(name, rs.memory_total);
  }
}

template <class T>
void alloc(vec1<T>& a, std::string_view name, int n, const T& fill = T{}) {
  guarded(name, [&] { a.allocate(n, fill); });
  // Added only once the allocation has succeeded, so the total that write_err reports covers the
  // arrays before the failing one and not that one itself.
  rs.memory_total += bytes_of(a);
}
template <class T>
void alloc(mat1<T>& a, std::string_view name, int rows, int cols) {
  guarded(name, [&] { a.allocate(rows, cols); });
  rs.memory_total += bytes_of(a);
}
void alloc(std::vector<float>& a, std::string_view name, int n) {
  // The extra element makes index n valid alongside index 0; a negative n still gives one element.
  // The byte count includes this extra element.
  guarded(name, [&] { a.assign(static_cast<std::size_t>(std::max(n, 0)) + 1, 0.0f); });
  rs.memory_total += bytes_of(a);
}

// Re-sizes a per-pattern array to at least cols columns.
template <class T>
void fit(mat1<T>& a, std::string_view name, int cols) {
  // An array is only ever widened here: one that is already wide enough keeps its columns and
  // contents. One that is widened loses its contents, as it is released and allocated anew.
  if (!a.allocated() || a.cols() >= cols) return;
  const int rows = a.rows();
  // The row count and the byte count are taken from the array's extents, so both must be read
  // before deallocate.
  rs.memory_total -= bytes_of(a);
  a.deallocate();
  alloc(a, name, rows, cols);
}

template <class T>
void move_column(mat1<T>& a, int from, int to) {
  // Lets callers name a pattern for which an array has no column, or an array that is not
  // allocated at the moment; the move is then skipped.
  if (!a.allocated() || from > a.cols() || to < 1) return;
  for (int i = 1; i <= a.rows(); ++i) a(i, to) = a(i, from);
}

// The run's own count is limited to the compile-time maximum of the same name. A count of 0 still
// gives one column, so the per-pattern arrays are never empty.
int per_pattern_extent() { return std::clamp(rs.NPATT, 1, NPATT); }

void standard_dimensions() {
  rs.MaxPOINT = std_MaxPOINT;
  rs.MaxREFLT = std_MaxREFLT;
  rs.MaxPARAM = std_MaxPARAM;
  rs.MaxOVERL = std_MaxOVERL;
}

void dimension_warning() {
  pravon_inout::mess_cons("=>       WARNING: error opening file pravon.dim");
  pravon_inout::mess_cons("                  Standard dimensions are adopted");
}

// The value of one dimensions line: the text between its first "=" and the
// first "!" after it, as a free-format integer; 0 when there is none.
int dimension_value(std::string line) {
  // A file with Windows line ends leaves a carriage return at the end of what getline delivers.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = line.substr(0, 80);
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return 0;
  std::string piece = line.substr(eq + 1);
  // Without a "!" the search gives npos and the whole rest is kept. For "points = 40000 ! max" the
  // piece is " 40000 ", which reads as 40000.
  piece = piece.substr(0, piece.find('!'));
  int v = 0;
  if (!fortio::read_list_str(piece, v).ok()) return 0;
  // Zero stands for "no usable value" to read_dimensions, so negative numbers are folded into it.
  return v > 0 ? v : 0;
}

}  // namespace

// ------------------------------------------------------ phase in pattern
void phase_pattern_table::reset() {
  // The byte test below and the use of zeroed memory as ready records hold only for a type without
  // constructors or owned memory to care for, hence this check at compile time.
  static_assert(std::is_trivially_copyable_v<phase_pattern_state>);
  static const phase_pattern_state fresh{};
  // A fresh record of zero bytes is what fresh pages hold; should a default
  // ever be other than zero, each record is written.
  static const bool fresh_is_zero = [] {
    unsigned char b[sizeof(phase_pattern_state)];
    std::memcpy(b, &fresh, sizeof b);
    return std::all_of(std::begin(b), std::end(b), [](unsigned char c) { return c == 0; });
  }();
  // The old block is handed back before the new one is requested; a single reset with zero_rows()
  // as its argument would hold both blocks at once.
  data_.reset();
  data_.reset(zero_rows());
  if (!fresh_is_zero)
    for (row& r : *this) r.fill(fresh);
}

// Fresh zero pages (fortio::zero_block): the C library's heap would clear
// all 5 MB by hand at every run's reset, where fresh pages cost only those a
// run writes.
phase_pattern_table::row* phase_pattern_table::zero_rows() {
  return static_cast<row*>(fortio::zero_block(rows * sizeof(row)));
}

void phase_pattern_table::release::operator()(row* r) const noexcept {
  // The size must equal the one zero_rows asked for, so both are computed from rows and the row
  // type.
  fortio::release_zeros(r, rows * sizeof(row));
}

phase_pattern_table::row& phase_pattern_table::at(std::size_t ph) {
  if (ph >= rows) throw std::out_of_range("phase_pattern_table index out of range");
  return data_[ph];
}
const phase_pattern_table::row& phase_pattern_table::at(std::size_t ph) const {
  if (ph >= rows) throw std::out_of_range("phase_pattern_table index out of range");
  return data_[ph];
}

// ------------------------------------------------------ special reflections
std::size_t spec_ref_table::index(int i, int j, int n, int p) const {
  // The limit of j is the present capacity, so a table that does not exist yet, with capacity 0,
  // refuses every index.
  if (i < 1 || i > 4 || j < 1 || j > per_slot_ || n < 1 || n > NPHT || p < 1 || p > NPATT)
    throw std::out_of_range("SPEC_REF index out of range");
  // The entry's four numbers lie together (i runs fastest), then come j, the phase n and the
  // pattern p. With 80 entries per slot, (2, 3, 1, 1) is element 2 x 4 + 1 = 9 and (1, 1, 2, 1) is
  // element 80 x 4 = 320.
  return ((static_cast<std::size_t>(p - 1) * NPHT + static_cast<std::size_t>(n - 1)) *
              static_cast<std::size_t>(per_slot_) +
          static_cast<std::size_t>(j - 1)) *
             4 +
         static_cast<std::size_t>(i - 1);
}

void spec_ref_table::reserve(int n) {
  if (n <= per_slot_) return;
  // Simply lengthening data_ would misplace the entries, since the capacity is part of the index:
  // the first entry of phase 2 moves from element 320 to 400 when the capacity goes from 80 to
  // 100. Each entry is therefore copied by its indices into a new table, whose added entries are
  // zero.
  spec_ref_table grown;
  grown.per_slot_ = n;
  grown.data_.assign(static_cast<std::size_t>(n) * 4 * NPHT * NPATT, 0);
  for (int p = 1; p <= NPATT && per_slot_ > 0; ++p)
    for (int ph = 1; ph <= NPHT; ++ph)
      for (int j = 1; j <= per_slot_; ++j)
        for (int i = 1; i <= 4; ++i) grown(i, j, ph, p) = (*this)(i, j, ph, p);
  *this = std::move(grown);
}

void spec_ref_table::clear() {
  per_slot_ = 0;
  // Swapping with an empty vector gives the memory back, whereas the vector's own clear would keep
  // its capacity.
  std::vector<int>().swap(data_);
}

int& spec_ref_table::operator()(int i, int j, int n, int p) { return data_[index(i, j, n, p)]; }
int spec_ref_table::operator()(int i, int j, int n, int p) const { return data_[index(i, j, n, p)]; }

void read_dimensions() {
  namespace fs = std::filesystem;
  std::string file;
  std::error_code ec;
  // The error_code form reports a file system error as "not there" instead of throwing.
  if (fs::exists("pravon.dim", ec)) {
    file = "pravon.dim";
  } else if (const char* env = std::getenv("PRAVON")) {
    const std::string folder = fortio::trim(env);
    if (!folder.empty()) {
      const fs::path p = fs::path(folder) / "pravon.dim";
      if (fs::exists(p, ec)) file = p.string();
    }
  }
  // Set before the early returns, so a run with no file, or with one that cannot be opened, has
  // valid dimensions; only the second case gives a warning.
  standard_dimensions();
  if (file.empty()) return;
  std::ifstream in(file);
  if (!in) {
    dimension_warning();
    return;
  }
  const std::array<int, 4> standard{std_MaxPOINT, std_MaxREFLT, std_MaxPARAM, std_MaxOVERL};
  std::array<int, 4> dims{};
  bool unreadable = false;
  // The lines are taken by position: points, reflections, parameters, overlaps. The text before
  // "=" is not looked at, so swapping two lines swaps their values.
  for (int k = 0; k < 4; ++k) {
    std::string line;
    dims[k] = std::getline(in, line) ? dimension_value(line) : 0;
    if (dims[k] == 0) {
      dims[k] = standard[k];
      // Only noted here, so that several bad lines produce one warning, after the good lines have
      // been taken over.
      unreadable = true;
    }
  }
  rs.MaxPOINT = dims[0];
  rs.MaxREFLT = dims[1];
  rs.MaxPARAM = dims[2];
  rs.MaxOVERL = dims[3];
  if (unreadable) dimension_warning();
}

void allocate_arrays() {
  const int np = rs.MaxPARAM, nr = rs.MaxREFLT, npt = rs.MaxPOINT, nov = rs.MaxOVERL;
  const int ext = per_pattern_extent();
  // parameter_arrays
  alloc(NAMPAR, "NAMPAR", np, std::string(20, ' '));
  alloc(ILI, "ILI", np);
  alloc(NUMPAR, "NUMPAR", np);
  alloc(JPOUT, "JPOUT", np);
  alloc(IANA, "IANA", np);
  alloc(SHF, "SHF", np);
  alloc(VLIM1, "VLIM1", np);
  alloc(VLIM2, "VLIM2", np);
  alloc(DERIV, "DERIV", np);
  alloc(VX, "VX", np);
  alloc(DVX, "DVX", np);
  alloc(VALX, "VALX", np);
  alloc(SVALX, "SVALX", np);
  // Grows with the square of MaxPARAM: 1000 parameters need 4,000,000 bytes.
  alloc(RJAC, "RJAC", np, np);
  alloc(TANN, "TANN", nov);
  alloc(TANN2, "TANN2", nov);
  alloc(HSS, "HSS", nov);
  alloc(DERSTO, "DERSTO", nov, np);
  alloc(SOLUC, "SOLUC", np, 10);
  // reflection_arrays
  alloc(spec_ref, "SPEC_REF", nr, ext);
  alloc(IREFS, "IREFS", nr, ext);
  alloc(MLT, "MLT", nr, ext);
  alloc(ICOD, "ICOD", nr, ext);
  alloc(IHKL, "IHKL", nr, ext);
  alloc(FF, "FF", nr, ext);
  alloc(PHASEN, "PHASEN", nr, ext);
  alloc(HALFL, "HALFL", nr, ext);
  alloc(HALFG, "HALFG", nr, ext);
  alloc(GAM, "GAM", nr, ext);
  alloc(GGI, "GGI", nr, ext);
  alloc(CCI, "CCI", nr, ext);
  alloc(SL_I, "SL_I", nr, ext);
  alloc(DL_I, "DL_I", nr, ext);
  alloc(ASFA, "ASFA", nr, ext);
  alloc(BSFA, "BSFA", nr, ext);
  alloc(FOBS, "FOBS", nr, ext);
  alloc(SIGM, "SIGM", nr, ext);
  alloc(CORR, "CORR", nr, ext);
  alloc(REFS, "REFS", nr, ext);
  // pattern_arrays
  alloc(TXV, "TXV", npt + 1, ext);
  // A second column exists even in a run with one pattern, the same width that reallocate_y gives.
  alloc(Y, "Y", npt, std::max(ext, 2));
  alloc(VAR, "VAR", npt, ext);
  alloc(YC, "YC", npt, ext);
  alloc(BK, "BK", npt, ext);
  alloc(KR, "KR", npt, ext);
  alloc(IWW, "IWW", npt, ext);
  // Reached only when every allocation succeeded, as a failure leaves through the exception of
  // write_err. fit_pattern_extent and clear_arrays do nothing while this is 0.
  rs.arrays_allocated = 1;
}

void fit_pattern_extent() {
  // Nothing to adapt yet: allocate_arrays will take its extent from the run's NPATT when it is
  // called.
  if (rs.arrays_allocated == 0) return;
  const int ext = per_pattern_extent();
  fit(spec_ref, "SPEC_REF", ext);
  fit(IREFS, "IREFS", ext);
  fit(MLT, "MLT", ext);
  fit(ICOD, "ICOD", ext);
  fit(IHKL, "IHKL", ext);
  fit(FF, "FF", ext);
  fit(PHASEN, "PHASEN", ext);
  fit(HALFL, "HALFL", ext);
  fit(HALFG, "HALFG", ext);
  fit(GAM, "GAM", ext);
  fit(GGI, "GGI", ext);
  fit(CCI, "CCI", ext);
  fit(SL_I, "SL_I", ext);
  fit(DL_I, "DL_I", ext);
  fit(ASFA, "ASFA", ext);
  fit(BSFA, "BSFA", ext);
  fit(FOBS, "FOBS", ext);
  fit(SIGM, "SIGM", ext);
  fit(CORR, "CORR", ext);
  fit(REFS, "REFS", ext);
  fit(TXV, "TXV", ext);
  fit(Y, "Y", std::max(ext, 2));
  fit(VAR, "VAR", ext);
  fit(YC, "YC", ext);
  fit(BK, "BK", ext);
  fit(KR, "KR", ext);
  fit(IWW, "IWW", ext);
}

namespace {
// A fresh zero array of the same extents (fresh pages: nothing is written).
template <class T>
void renew(mat1<T>& a) {
  // The extents do not change, so memory_total needs no correction here, unlike in release.
  if (a.allocated()) a.allocate(a.rows(), a.cols());
}
template <class T>
void release(mat1<T>& a) {
  if (!a.allocated()) return;
  rs.memory_total -= bytes_of(a);
  a.deallocate();
}
}  // namespace

void clear_arrays() {
  if (rs.arrays_allocated == 0) return;
  NAMPAR.fill(std::string(20, ' '));
  for (vec1<int>* a : {&ILI, &NUMPAR, &JPOUT, &IANA}) a->fill(0);
  for (vec1<float>* a : {&SHF, &VLIM1, &VLIM2, &DERIV, &VX, &DVX}) a->fill(0.0f);
  std::fill(VALX.begin(), VALX.end(), 0.0f);
  std::fill(SVALX.begin(), SVALX.end(), 0.0f);
  for (mat1<float>* a : {&RJAC, &DERSTO, &SOLUC}) renew(*a);
  for (vec1<float>* a : {&TANN, &TANN2, &HSS}) a->fill(0.0f);
  for (mat1<int>* a : {&spec_ref, &IREFS, &MLT, &ICOD, &IHKL, &IWW}) renew(*a);
  for (mat1<float>* a : {&FF, &PHASEN, &HALFL, &HALFG, &GAM, &GGI, &CCI, &SL_I, &DL_I, &ASFA, &BSFA, &FOBS,
                         &SIGM, &CORR, &TXV, &Y, &VAR, &YC, &BK})
    renew(*a);
  renew(REFS);
  renew(KR);
  release(FHASEN);
  release(BK_pr);
  // Must go back to zero together with BK_pr: bk_pr then refuses every profile index until
  // allocate_bk_pr has run again.
  bk_pr_extent = {};
  release(MAG_PART);
}

void allocate_fhasen() {
  // An array that still fits is kept with its old contents; allocate_magnetic_part, in contrast,
  // zeroes the one it keeps.
  if (FHASEN.allocated() && FHASEN.rows() == rs.MaxREFLT && FHASEN.cols() >= per_pattern_extent()) return;
  if (FHASEN.allocated()) rs.memory_total -= bytes_of(FHASEN);
  alloc(FHASEN, "FHASEN", rs.MaxREFLT, per_pattern_extent());
}

float& bk_pr(int i, int k, int p) {
  // The three indices share a matrix of two, so the matrix's own check would miss a bad k: with 3
  // profiles, k = 4 of pattern 1 is column 4, which belongs to profile 1 of pattern 2.
  if (k < 1 || k > bk_pr_extent[1]) throw std::out_of_range("BK_pr profile index out of range");
  return BK_pr(i, (p - 1) * bk_pr_extent[1] + k);
}

void allocate_bk_pr(int points, int profiles) {
  if (BK_pr.allocated()) rs.memory_total -= bytes_of(BK_pr);
  bk_pr_extent = {std::max(points, 1), std::max(profiles, 1)};
  // Each pattern has its own block of profile columns: 3 profiles and 2 patterns make 6 columns.
  alloc(BK_pr, "BK_pr", bk_pr_extent[0], bk_pr_extent[1] * per_pattern_extent());
}

float& magnetic_part(int r, int p) { return MAG_PART(r, p); }

void allocate_magnetic_part() {
  if (MAG_PART.allocated() && MAG_PART.rows() == rs.MaxREFLT && MAG_PART.cols() >= per_pattern_extent()) {
    MAG_PART.fill(0.0f);
    return;
  }
  if (MAG_PART.allocated()) rs.memory_total -= bytes_of(MAG_PART);
  alloc(MAG_PART, "MAG_PART", rs.MaxREFLT, per_pattern_extent());
}

void write_err(std::string_view name, long long memory) {
  pravon_inout::mess_cons(" => Error allocating " + std::string(name));
  pravon_inout::mess_cons("    Already allocated memory: " + fortio::edit("I10", memory) + " bytes");
  pravon_inout::mess_cons("    Deallocation of memory and stop proceeds");
  deallocate_all();
  // Thrown last, after the messages and the release, so whoever catches it finds the arrays gone
  // and arrays_allocated at 0.
  throw pravon_inout::program_stop{1};
}

void deallocate_all() {
  NAMPAR.deallocate();
  ILI.deallocate();
  NUMPAR.deallocate();
  JPOUT.deallocate();
  IANA.deallocate();
  SHF.deallocate();
  VLIM1.deallocate();
  VLIM2.deallocate();
  DERIV.deallocate();
  VX.deallocate();
  DVX.deallocate();
  std::vector<float>().swap(VALX);
  std::vector<float>().swap(SVALX);
  RJAC.deallocate();
  TANN.deallocate();
  TANN2.deallocate();
  HSS.deallocate();
  DERSTO.deallocate();
  SOLUC.deallocate();
  for (mat1<int>* a : {&spec_ref, &IREFS, &MLT, &ICOD, &IHKL, &IWW}) a->deallocate();
  KR.deallocate();
  for (mat1<float>* a : {&FF, &PHASEN, &HALFL, &HALFG, &GAM, &GGI, &CCI, &SL_I, &DL_I, &ASFA,
                         &BSFA, &FOBS, &SIGM, &CORR, &TXV, &Y, &VAR, &YC, &BK})
    a->deallocate();
  REFS.deallocate();
  FHASEN.deallocate();
  BK_pr.deallocate();
  bk_pr_extent = {};
  MAG_PART.deallocate();
  rs.arrays_allocated = 0;
}

void reallocate_y() {
  rs.memory_total -= bytes_of(Y);
  Y.deallocate();
  // Guarded directly instead of through alloc, so that a failure is reported under a name that
  // tells it from the first allocation of Y. The observed values held before are lost.
  guarded("Y_SimAnneal", [&] { Y.allocate(rs.MaxPOINT, 2); });
  rs.memory_total += bytes_of(Y);
}

void delete_pattern(int ip) {
  if (ip < 1 || ip > rs.NPATT) return;
  // Going upwards, each source is read before it is overwritten: removing pattern 2 of 4 copies 3
  // to 2, then 4 to 3. The run's NPATT is not lowered here, and the records of the last pattern
  // also stay in their old place.
  for (int j = ip + 1; j <= std::min(rs.NPATT, NPATT); ++j) {
    rs.pattern[j - 1] = rs.pattern[j];
    for (int ph = 1; ph <= NPHT; ++ph) rs.phase_pattern[ph][j - 1] = rs.phase_pattern[ph][j];
    calc_mode_table[j - 1] = calc_mode_table[j];
    // The form-factor entries are kept per atom and indexed by pattern, so they are shifted inside
    // each atom's record.
    rs.atom.each([j](atom_state& at) {
      at.ff_entry[j - 1] = at.ff_entry[j];
      at.mag_ff_entry[j - 1] = at.mag_ff_entry[j];
    });
    pravon_inout::pattern_data_file[j - 1] = pravon_inout::pattern_data_file[j];
    pravon_inout::pattern_data_ext[j - 1] = pravon_inout::pattern_data_ext[j];
    for (mat1<int>* a : {&IREFS, &MLT, &ICOD, &IHKL, &IWW}) move_column(*a, j, j - 1);
    move_column(KR, j, j - 1);
    for (mat1<float>* a : {&FF, &PHASEN, &HALFL, &HALFG, &GAM, &GGI, &CCI, &SL_I, &DL_I, &ASFA,
                           &BSFA, &FOBS, &SIGM, &CORR, &TXV, &Y, &VAR, &YC, &BK})
      move_column(*a, j, j - 1);
    move_column(REFS, j, j - 1);
    move_column(MAG_PART, j, j - 1);
  }
}

int atom_offset(int phase) {
  int n = 0;
  // With 5 atoms in phase 1 and 7 in phase 2, phase 3 gets 12, so its first atom is number 13;
  // phase 1 gets 0.
  for (int k = 1; k < phase && k <= NPHT; ++k) n += rs.phase[k].Nat;
  return n;
}

void delete_phase(int iph) {
  if (iph < 1 || iph > rs.Nph) return;
  // Upward order for the same reason as in delete_pattern. The row of phase_pattern moves whole,
  // with the entries for all patterns, and Nph keeps its value.
  for (int j = iph + 1; j <= std::min(rs.Nph, NPHT); ++j) {
    rs.phase[j - 1] = rs.phase[j];
    rs.phase_pattern[j - 1] = rs.phase_pattern[j];
  }
}

}  // namespace pravon_params
