// sxr_layouts: reading the reflection file, sorting the observations and
// describing the layout.
#include "sxr_layouts.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fortio.h"
#include "sxr_host.h"
#include "fortio_binary.h"
#include "sxr_state.h"
#include "TSLB_math_gen.h"
#include "TSLB_reflct_util.h"

namespace sxredux {

namespace {

// Turns the reflection file into a table of observations ordered by their sort key.
// read_reflections picks a reader by layout number; the reader takes records through next_line,
// settles indices and key, replaces small intensities and sigmas, and hands the result to store,
// which appends to rs.obs. sort_reflections then reorders that table, and write_layout_description
// reports layout and count, so both must follow the reading. The units lun_hkl, lun_rej, lun_int
// and lun_out are used here but not opened, so they must be ready beforehand.
constexpr fortio::blank_mode zero = fortio::blank_mode::zero;

// One record of the reflection file; false at its end.
bool next_line(reduction_state& rs, std::string& line) {
  // The count and the copy of the line serve unreadable_line, so readers must fetch their records
  // through this function.
  if (!fortio::read_record(lun_hkl, line).ok()) return false;
  ++rs.lines_read;
  rs.last_line = line;
  return true;
}

bool finite(float x) { return std::isfinite(x); }

// A line the layout cannot read ends the run with its number and text.
[[noreturn]] void unreadable_line(const reduction_state& rs) {
  // The number and text are those of the last line fetched. For a free-format observation spread
  // over several lines, that is the line where reading failed.
  stop_run(" => Line " + std::to_string(rs.lines_read) + " of the reflection file " + rs.set.reflection_file +
           " cannot be read in layout " + std::to_string(rs.set.layout) + ": " + fortio::trim(rs.last_line));
}

// Counts and reports the observation but cannot stop its processing; the caller has to skip it.
void reject_on_read(reduction_state& rs, const observation& o, std::string_view reason) {
  ++rs.rejected_on_read;
  fortio::write(lun_rej, "(3f8.4,2f12.3,2a)", o.h, o.inten, o.sigma, "  Rejected on reading: ", reason);
  say("(a,3f8.3,2a)", " => Rejected reflection:", o.h, " ", reason);
}

// The integer test of layouts with real indices: false when the observation
// is dropped.
bool integer_test(reduction_state& rs, rvec3& h) {
  const reduction_settings& s = rs.set;
  // Indices accepted as integers are rounded to exact ones only when no transformation follows;
  // otherwise they stay as read. Non-integer indices survive with a propagation vector, which also
  // sets real_indices, or with a transformation. With neither, (1.5, 0, 0) is dropped with a
  // terminal message and is not counted in rejected_on_read.
  if (math_gen::zbelongv(h)) {
    if (!s.transforming()) h = to_real(nint(h));
    return true;
  }
  if (s.kvec_given) {
    rs.real_indices = true;
    return true;
  }
  if (s.transforming()) return true;
  say("(a,3f8.3)", " => Removed reflection (non-integer): ", h);
  return false;
}

// The indices that give the sort key: M h with a matrix from the control
// file (the stored indices stay as read).
rvec3 key_indices(reduction_state& rs, const rvec3& h) { return rs.set.matrix_given ? mat_vec(rs.set.M, h) : h; }

// Two-theta of the indices H in the cell at the run's wavelength; false when
// lambda sin(theta)/lambda exceeds 1 (no such reflection).
bool two_theta(reduction_state& rs, const rvec3& H, float& key) {
  const float x = rs.set.wave * reflections_utilities::hs_r(H, rs.set.cell);
  // The negated test also returns false for NaN, and key is then left untouched. As an example, x
  // = 0.5 gives 2 * 30 = 60 degrees.
  if (!(x <= 1.0f)) return false;
  key = 2.0f * math_gen::asind_sp(x);
  return true;
}

void small_values_a(reduction_state& rs, observation& o) {
  // Counted before the replacements below, which would hide the zeros.
  if (o.inten == 0.0f && o.sigma == 0.0f) ++rs.zero_observations;
  if (o.inten < 0.0001f) o.inten = 0.0001f;
  // The root uses the intensity already raised: 0 and 0 become 0.0001 and 0.01, while intensity
  // 400 with sigma 0 gets sigma 20. NaN fails these comparisons and goes on to store, which
  // rejects it.
  if (o.sigma < 0.00001f) o.sigma = std::sqrt(std::fabs(o.inten));
}

void small_values_b(reduction_state& rs, observation& o) {
  if (o.inten == 0.0f && o.sigma == 0.0f) ++rs.zero_observations;
  // Unlike small_values_a, this keeps every positive value, however small, and puts in fixed
  // numbers: 0 and 0 become 0.001 and 0.004. The negated tests replace NaN too.
  if (!(o.inten > 0.0f)) o.inten = 0.001f;
  if (!(o.sigma > 0.0f)) o.sigma = 0.004f;
}

// Stores the observation, or rejects it when one of its values is not a
// finite number; the table is full at 400000 observations.
void store(reduction_state& rs, const observation& o) {
  // The key is tested along with the data because a NaN among the keys has no place in an
  // ordering.
  bool ok = finite(o.inten) && finite(o.sigma) && finite(o.key);
  for (float x : o.h) ok = ok && finite(x);
  if (!ok) return reject_on_read(rs, o, "a value is not a finite number");
  if (static_cast<int>(rs.obs.size()) >= max_observations)
    stop_run(" => More than 400000 reflections in the file: the program holds at most 400000 observations!");
  rs.obs.push_back(o);
}

// Two-theta from the cell (layouts 0-6); false when rejected.
bool computed_key(reduction_state& rs, observation& o) {
  // Readers call this before the small-value step, so a rejected observation is listed with its
  // intensity and sigma as read and does not enter zero_observations.
  if (two_theta(rs, key_indices(rs, o.h), o.key)) return true;
  reject_on_read(rs, o, "lambda*sin(theta)/lambda > 1: outside the resolution sphere");
  return false;
}

// Both are needed for a computed two-theta: the cell gives sin(theta)/lambda and the wavelength
// scales it.
bool cell_and_wave(reduction_state& rs) { return rs.set.cell_given && rs.set.wave_given; }

// ---------------------------------------------------------------- layouts
void read_shelx(reduction_state& rs) {
  std::string line;
  while (next_line(rs, line)) {
    ivec3 h{};
    observation o;
    // In this blank mode, as in Fortran's BLANK='ZERO', blanks after a digit within a numeric
    // field count as zeros, so an i4 field holding "  1 " reads as 10. Numbers must be
    // right-justified in their columns.
    if (!fortio::read_str_blank(line, zero, "(3i4,2f8.2)", h, o.inten, o.sigma).ok()) unreadable_line(rs);
    // Indices 0 0 0 mark the end of the data; lines after them are not read.
    if (h[0] == 0 && h[1] == 0 && h[2] == 0) return;
    o.h = to_real(h);
    if (!computed_key(rs, o)) continue;
    small_values_a(rs, o);
    store(rs, o);
  }
}

bool blank_text(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

void read_free(reduction_state& rs) {
  // Free-format numbers may span lines; each observation starts on a new
  // line, and what its last line holds beyond its five numbers is skipped.
  // A null value keeps the number of the observation before.
  rvec3 h{};
  // Declared outside the loop, together with h, so that a null value finds the number of the
  // observation before.
  float inten = 0.0f, sigma = 0.0f;
  std::string text, line;
  while (next_line(rs, line)) {
    if (blank_text(line)) continue;
    // Lines are gathered until the list is complete. With "1 0 0" followed by "25.0 1.5", the
    // first attempt runs out of data and the second reads all five numbers from the joined text.
    if (!text.empty()) text += '\n';
    text += line;
    const fortio::io_status st = fortio::read_list_str(text, h, inten, sigma);
    // Running out of data only means that another line is needed; any other failure stops the run.
    if (st.end()) continue;
    if (!st.ok()) unreadable_line(rs);
    text.clear();
    observation o;
    // integer_test may round o.h, while h keeps the numbers as read for later null values.
    o.h = h;
    o.inten = inten;
    o.sigma = sigma;
    if (!integer_test(rs, o.h)) continue;
    if (!computed_key(rs, o)) continue;
    small_values_a(rs, o);
    store(rs, o);
  }
}

void read_coll5_two_lines(reduction_state& rs) {
  std::string line;
  while (next_line(rs, line)) {
    observation o;
    if (!fortio::read_str_blank(line, zero, "(i6,3f7.3,2f10.2,3f8.2)", o.numor, o.h, o.inten, o.sigma, o.ang).ok())
      unreadable_line(rs);
    // The second line is fetched before the observation is judged, so that dropping one does not
    // shift the pairing of the lines after it. Its contents are not used. When it is missing, the
    // observation is still processed and the reading then ends.
    const bool second = next_line(rs, line);
    if (integer_test(rs, o.h) && computed_key(rs, o)) {
      small_values_b(rs, o);
      store(rs, o);
    }
    if (!second) return;
  }
}

// The common end of layouts 3-6: the sort key is the first angle unless the
// cell and the wavelength are both given.
void angles_or_computed(reduction_state& rs, observation& o, float angle1) {
  // The angle from the file is set first and computed_key overwrites it when cell and wavelength
  // are known. If that fails, the observation is already reported and is not stored.
  o.key = angle1;
  if (cell_and_wave(rs) && !computed_key(rs, o)) return;
  small_values_b(rs, o);
  store(rs, o);
}

void read_intensity_file(reduction_state& rs) {
  std::string title, fmt, wave_line;
  // The order of the three calls is the order of the header: title, data format, wavelength.
  if (!next_line(rs, title) || !next_line(rs, fmt) || !next_line(rs, wave_line))
    stop_run(" => The intensity file has fewer than three header lines!");
  float w = 0.0f;
  if (!fortio::read_list_str(wave_line, w).ok())
    stop_run(" => The wavelength cannot be read from the third line of the intensity file: " + fortio::trim(wave_line));
  if (!(w > 0.0f && std::isfinite(w)))
    stop_run(" => The wavelength of the third line of the intensity file must be a positive number: " +
             fortio::trim(wave_line));
  rs.header_wave = w;
  // The header's wavelength replaces the one in the settings, but wave_given is not changed.
  // Two-theta is therefore computed for this layout only if that flag and cell_given were already
  // set; otherwise the first angle is the key.
  rs.set.wave = w;
  // The format comes from the file itself and is built once for all records. It has to supply
  // three integer indices, two reals, an integer code and then the angles; the code is read to
  // keep the fields in step and is not stored.
  const fortio::format data_format(fortio::trim(fortio::adjustl(fmt)));
  std::string line;
  while (next_line(rs, line)) {
    ivec3 h{};
    int code = 0;
    float angle1 = 0.0f;
    observation o;
    if (!fortio::read_str_blank(line, zero, data_format, h, o.inten, o.sigma, code, angle1, o.ang).ok()) unreadable_line(rs);
    o.h = to_real(h);
    angles_or_computed(rs, o, angle1);
  }
}

void read_coll5_integer(reduction_state& rs) {
  std::string line;
  while (next_line(rs, line)) {
    ivec3 h{};
    float angle1 = 0.0f;
    observation o;
    // Of the four f8.2 angles, the first goes to angle1 as a possible sort key and the other three
    // to o.ang.
    if (!fortio::read_str_blank(line, zero, "(i6,3i4,2f10.2,4f8.2)", o.numor, h, o.inten, o.sigma, angle1, o.ang).ok())
      unreadable_line(rs);
    o.h = to_real(h);
    angles_or_computed(rs, o, angle1);
  }
}

void read_real_indices(reduction_state& rs, const char* fmt) {
  std::string line;
  while (next_line(rs, line)) {
    float angle1 = 0.0f;
    observation o;
    // One item list serves layouts 5 and 6, so any format passed in must give an integer, three
    // real indices, intensity, sigma and four angles.
    if (!fortio::read_str_blank(line, zero, fmt, o.numor, o.h, o.inten, o.sigma, angle1, o.ang).ok()) unreadable_line(rs);
    if (!integer_test(rs, o.h)) continue;
    angles_or_computed(rs, o, angle1);
  }
}

void copy_to_intensity_file(const std::string& line) { fortio::write_record(lun_int, line); }

void read_sxd(reduction_state& rs) {
  const reduction_settings& s = rs.set;
  std::string line;
  // The header, copied into the intensity file up to and with the format line.
  for (;;) {
    // A file that ends within the header leaves the table empty without a message here.
    if (!next_line(rs, line)) return;
    copy_to_intensity_file(line);
    // The format line is recognised by '(' in the first column, so a leading blank would make it
    // pass as an ordinary header line.
    if (!line.empty() && line[0] == '(') break;
  }
  rs.sxd_format = fortio::trim(line);
  if (rs.sxd_format.size() > sxd_format_len) rs.sxd_format.resize(sxd_format_len);
  if (!next_line(rs, line)) return;
  // The line after the format is copied without being interpreted.
  copy_to_intensity_file(line);
  if (s.kvec_given) {
    rs.real_indices = true;
    if (!next_line(rs, line)) return;
    copy_to_intensity_file(line);
    int count = 0;
    if (!fortio::read_list_str(line, count).ok())
      stop_run(" => The number of propagation vectors cannot be read from the SXD header: " + fortio::trim(line));
    for (int i = 0; i < count; ++i) {
      if (!next_line(rs, line)) return;
      copy_to_intensity_file(line);
      // The leading number of each vector line is read but not used: arms are numbered by
      // position, the first vector being arm 1.
      int ignored = 0;
      rvec3 k{};
      if (!fortio::read_list_str(line, ignored, k).ok())
        stop_run(" => A propagation vector of the SXD header cannot be read: " + fortio::trim(line));
      rs.sxd_kvecs.push_back(k);
    }
  }
  const fortio::format data_format(rs.sxd_format);
  while (next_line(rs, line)) {
    // Comment lines between the data are passed on to the intensity file; the data lines are not.
    if (!line.empty() && (line[0] == '#' || line[0] == '!')) {
      copy_to_intensity_file(line);
      continue;
    }
    ivec3 h{};
    observation o;
    fortio::io_status st;
    // With propagation vectors each record has an arm number after the indices, so the file's
    // format must contain that extra integer.
    if (s.kvec_given)
      st = fortio::read_str_blank(line, zero, data_format, h, o.arm, o.inten, o.sigma, o.code, o.lambda, o.tth, o.absorp,
                                  o.tbar);
    else
      st = fortio::read_str_blank(line, zero, data_format, h, o.inten, o.sigma, o.code, o.lambda, o.tth, o.absorp,
                                  o.tbar);
    if (!st.ok()) unreadable_line(rs);
    // With propagation vectors, 0 0 0 can be a real satellite, so only arm 0 ends the data. For k
    // = (0.5, 0, 0), the record 0 0 0 with arm 1 is stored as (0.5, 0, 0).
    if (h[0] == 0 && h[1] == 0 && h[2] == 0 && (!s.kvec_given || o.arm == 0)) return;
    o.h = to_real(h);
    if (s.kvec_given) {
      // Arm numbers start at 1; this range test must come before the vector is indexed with arm -
      // 1.
      if (o.arm < 1 || o.arm > static_cast<int>(rs.sxd_kvecs.size())) {
        reject_on_read(rs, o, "its arm number is not one of the propagation vectors of the header");
        continue;
      }
      const rvec3& k = rs.sxd_kvecs[static_cast<std::size_t>(o.arm - 1)];
      for (int i = 0; i < 3; ++i) o.h[i] += k[i];
    }
    // The key here is sin(theta)/lambda and not two-theta. It needs no common wavelength, which is
    // why read_reflections asks only for the cell in this layout. The shift by k must be done
    // first, since the key depends on the final indices.
    o.key = reflections_utilities::hs_r(key_indices(rs, o.h), s.cell);
    small_values_a(rs, o);
    store(rs, o);
  }
}

// ------------------------------------------------------------ scratch file
struct file_closer {
  // Lets unique_ptr close the scratch file on each normal way out of the sort; closing a file from
  // tmpfile also deletes it.
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

// The fields of a record by layout: indices, intensity, sigma and key, then
// nothing (free format), the SXD items, or the run number and angles 2-4.
std::size_t record_size(int layout, bool kvec) {
  // Six 4-byte values make 24 bytes: three indices, intensity, sigma and key. Layout 7 adds 20, or
  // 24 with the arm number, giving 44 or 48; the other layouts add the run number and three
  // angles, giving 40.
  if (layout == 1) return 24;
  if (layout == 7) return 24 + (kvec ? 4 : 0) + 20;
  return 24 + 16;
}

void put_record(const observation& o, int layout, bool kvec, std::span<std::uint8_t> buf) {
  // The order and number of fields must agree with get_record and record_size. A field of
  // observation that is not written here does not survive the sort.
  fortio::le_writer w(buf);
  w.reals(o.h);
  w.f32(o.inten);
  w.f32(o.sigma);
  w.f32(o.key);
  if (layout == 1) return;
  if (layout == 7) {
    if (kvec) w.i32(o.arm);
    w.i32(o.code);
    w.f32(o.lambda);
    w.f32(o.tth);
    w.f32(o.absorp);
    w.f32(o.tbar);
    return;
  }
  w.i32(o.numor);
  w.reals(o.ang);
}

void get_record(observation& o, int layout, bool kvec, std::span<const std::uint8_t> buf) {
  fortio::le_reader r(buf);
  // The slot still holds another observation from before the sort, so it is reset; fields outside
  // this layout's record return to their defaults.
  o = observation{};
  r.reals(o.h);
  o.inten = r.f32();
  o.sigma = r.f32();
  o.key = r.f32();
  if (layout == 1) return;
  if (layout == 7) {
    if (kvec) o.arm = r.i32();
    o.code = r.i32();
    o.lambda = r.f32();
    o.tth = r.f32();
    o.absorp = r.f32();
    o.tbar = r.f32();
    return;
  }
  o.numor = r.i32();
  r.reals(o.ang);
}

}  // namespace

void read_reflections(reduction_state& rs) {
  const reduction_settings& s = rs.set;
  const int layout = s.layout;
  // Layouts 3 to 6 carry angles that can serve as the sort key, so they may do without cell and
  // wavelength. The layouts named here always compute the key, and stopping now avoids reading a
  // whole file in vain.
  if (layout == 0 || layout == 1 || layout == 2 || layout == 7) {
    if (!s.cell_given) stop_run(" => UNIT CELL not GIVEN! Modify your input file.");
    if (layout != 7 && !s.wave_given) stop_run(" => WAVELENGTH not GIVEN! Modify your input file.");
  }
  switch (layout) {
    case 0: read_shelx(rs); break;
    case 1: read_free(rs); break;
    case 2: read_coll5_two_lines(rs); break;
    case 3: read_intensity_file(rs); break;
    case 4: read_coll5_integer(rs); break;
    case 5: read_real_indices(rs, "(i6,3f6.2,f8.0,f4.0,4f8.2)"); break;
    case 6: read_real_indices(rs, "(i4,3f6.2,2f10.2,4f8.2)"); break;
    case 7: read_sxd(rs); break;
    default: break;
  }
}

void sort_reflections(reduction_state& rs) {
  const int n = static_cast<int>(rs.obs.size());
  std::vector<float> keys(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) keys[static_cast<std::size_t>(i)] = rs.obs[static_cast<std::size_t>(i)].key;
  std::vector<int> index(static_cast<std::size_t>(n));
  // index receives positions counted from 1, so keys 30, 10, 20 give 2, 3, 1. That is why 1 is
  // subtracted when the table is addressed below.
  math_gen::sort_r(keys, n, index);
  if (math_gen::err_mathgen) stop_run(" => The reflections cannot be sorted:" + fortio::trim(math_gen::err_mathgen_mess));
  // The observations in sorted order go to an unformatted scratch file
  // (deleted when closed) and come back into the table.
  std::unique_ptr<std::FILE, file_closer> scratch(std::tmpfile());
  if (!scratch) stop_run(" => The scratch file for sorting cannot be created!");
  const int layout = rs.set.layout;
  const bool kvec = rs.set.kvec_given;
  std::vector<std::uint8_t> buf(record_size(layout, kvec));
  // All records must be written before any is read back, because the second loop overwrites the
  // table from which this one takes its observations.
  for (int i = 0; i < n; ++i) {
    put_record(rs.obs[static_cast<std::size_t>(index[static_cast<std::size_t>(i)] - 1)], layout, kvec, buf);
    if (std::fwrite(buf.data(), 1, buf.size(), scratch.get()) != buf.size())
      stop_run(" => The scratch file for sorting cannot be written!");
  }
  // Besides going back to the first record, this is the positioning step that a C stream requires
  // between writing and reading.
  std::rewind(scratch.get());
  for (int i = 0; i < n; ++i) {
    // Records have one fixed size, so a short count means that a whole observation is missing and
    // the run stops.
    if (std::fread(buf.data(), 1, buf.size(), scratch.get()) != buf.size())
      stop_run(" => The scratch file for sorting cannot be read!");
    get_record(rs.obs[static_cast<std::size_t>(i)], layout, kvec, buf);
  }
  say("(a)", " => Reflections ordered by ascending two-theta O.K.!");
}

void write_layout_description(reduction_state& rs) {
  const auto line = [](std::string_view text) { fortio::write(lun_out, "(a)", text); };
  const char* items4 = " For reading the items: Numor, h k l Int Sigma theta omega chi phi";
  switch (rs.set.layout) {
    case 0: line(" Format of the reflections file =>  ShelX-like format h k l intens sigma (3i4,2f8.2)"); break;
    case 1: line(" Format of the reflections file =>  FREE format:  h k l intens sigma "); break;
    case 2:
      line(" Data from COLL5 (two lines per reflection) *.fsq           ");
      line(" Format of the reflections file =>  (i6,3f7.3,2f10.2,3f8.2) ");
      line(" For reading the items: Numor, h k l Int Sigma gamma nu phi");
      break;
    case 3:
      line(" Data in Pravon *.int format           ");
      line(" Format of the reflections read in the file ");
      line(" For reading the items:  h k l Int Sigma angles(1:4)");
      break;
    case 4:
      line(" Data from COLL5 (1 line per reflection) *.col (hkl-integer)      ");
      line(" Format of the reflections file =>  (i6,3i4,2f10.2,4f8.2) ");
      line(items4);
      break;
    case 5:
      line(" Data from COLL5 (1 line per reflection) *.col (hkl-real)");
      line(" Format of the reflections file =>  (i6,3f6.2,f8.0,f4.0,4f8.2) ");
      line(items4);
      break;
    case 6:
      line(" Data from COLL5 (1 line per reflection) *.col (hkl-real) K3Q");
      line(" Format of the reflections file =>  (i4,3f6.2,2f10.2,4f8.2) ");
      line(items4);
      break;
    case 7:
      line(" Data from SXD in format adequate for Pravon");
      // This is the format taken from the file header, so it is filled only after read_sxd has
      // run.
      line(" Format of the reflections file => " + rs.sxd_format);
      line(rs.set.kvec_given ? " For reading:  h k l ivk Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar "
                             : " For reading:  h k l Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar ");
      break;
    default: break;
  }
  line("");
  // The count is that of the stored observations: with 100 data records of which 3 were rejected
  // or removed, it prints 97. The i6 field holds the table's limit of 400000.
  fortio::write(lun_out, "(a,i6)", " => Number of reflections read: ", static_cast<int>(rs.obs.size()));
}

}  // namespace sxredux
