// The profile file in its compact and tab-separated layouts, and the helpers
// that every profile and plot writer shares.
#include "fprf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fcal1.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "reflections_mod.h"

namespace fprf {

namespace pp = pravon_params;

namespace {
constexpr char tab = '\t';
constexpr int prf_unit = 17;
}  // namespace

// ------------------------------------------------------------ checked output

std::size_t checked_output::stars_in(std::string_view s) {
  // Each pass starts one character past the last hit. When c reaches the end the length passed to
  // memchr is 0, which gives null and ends the loop.
  std::size_t n = 0;
  for (const char *c = s.data(), *end = c + s.size(); (c = static_cast<const char*>(std::memchr(c, '*', end - c)));
       ++c)
    ++n;
  return n;
}

// Text goes out without the asterisk check, so a title that holds a "*" is not taken for an
// overflow. It still advances records_, because tally derives the record number it reports from
// that count.
void checked_output::line(std::string_view text) {
  fortio::write_record(unit_, text);
  ++records_;
}

// Keeps the last format parsed, so a run of writes with the same text parses it once. Asterisks in
// the format text itself are counted into format_stars_, apart from those an overflow produces.
// The reference returned is to the member, and the next call with another format replaces what it
// refers to.
const fortio::format& checked_output::parsed(std::string_view fmt) {
  if (!format_.ok() || fmt != format_text_) {
    format_text_.assign(fmt);
    format_ = fortio::format(fmt);
    format_stars_ = stars_in(fmt);
  }
  return format_;
}

// Only the first overflow is kept, with bad_record_ 0 meaning none so far. The number must be
// taken before records_ is advanced, and it is that of the first record of the write. With 12
// records out and a write of 3 that overflows in its last, record 13 is reported.
void checked_output::tally(const star_count& seen, std::size_t allowed, std::string_view what) {
  if (seen.stars > allowed && bad_record_ == 0) {
    bad_record_ = records_ + 1;
    bad_what_ = what;
  }
  records_ += seen.records;
}

// Gives its message at most once, however often it is called, and nothing when no overflow was
// tallied. The copy to unit 7 depends on that unit being open.
void checked_output::report() {
  if (reported_ || bad_record_ == 0) return;
  reported_ = true;
  const std::string text = " => " + file_ + ": a value too wide for its field in record " +
                           std::to_string(bad_record_) + " (" + bad_what_ + "), written as asterisks";
  pravon_inout::mess_cons(text);
  if (fortio::is_open(7)) fortio::write_record(7, text);
}

// -------------------------------------------------------------------- helpers

int intensity_decimals(float ymax) {
  // The decimals shrink as ymax grows so that a value up to ymax fills about seven characters, the
  // width of the compact layout's F7 fields: 99.5 gives 99.5000, 2500 gives 2500.00 and 250000
  // gives "250000." with no decimals.
  if (ymax < 100.0f) return 4;
  if (ymax < 1000.0f) return 3;
  if (ymax < 10000.0f) return 2;
  if (ymax < 100000.0f) return 1;
  return 0;
}

// Adds the zero and systematic shifts to the stored position, by a rule that depends on Uni. The
// phase's own shifts are reached only in the last, angular case, since the branches for Uni 1 and
// 2 return earlier and ignore per_phase.
float reflection_position(int p, int j, bool per_phase) {
  const auto& pat = pp::refinement_state.pattern(p);
  const float p2 = pp::refs(j, 2, p);
  const float d = pp::refs(j, 4, p);
  const float zero = pat.pattern_params[pp::glb_slot::Zero].value;
  if (pat.Uni == 1) {
    // With Npr 10 the stored position is returned as it is, with neither the d-squared term nor
    // the zeros added.
    if (pat.Npr == 10) return p2;
    return p2 + pat.total_Dtt2 * d * d + pat.Zero_i + zero;
  }
  // A d of zero drops the Dtt2 term instead of dividing by it; the zeros are still added.
  if (pat.Uni == 2) return p2 + (d != 0.0f ? pat.total_Dtt2 / (d * d) : 0.0f) + pat.Zero_i + zero;
  float z = zero, sc = pat.pattern_params[pp::glb_slot::SyCos].value, ss = pat.pattern_params[pp::glb_slot::SySin].value;
  if (per_phase) {
    const int ph = reflections_mod::unpack_code(pp::IREFS(j, p)).phase;
    // The phase number comes out of a packed code, so it is checked before it indexes the phase
    // table. A code outside the range gets the pattern's shifts alone.
    if (ph >= 1 && ph <= pp::NPHT) {
      const auto& q = pp::refinement_state.phase_pattern(ph)(p);
      z += q.prof_param[pp::prof_slot::Zero_ph].value;
      sc += q.prof_param[pp::prof_slot::Zero_ph + 1].value;
      ss += q.prof_param[pp::prof_slot::Zero_ph + 2].value;
    }
  }
  constexpr float rad = 0.017453287f;
  // Positions are in degrees: the cosine takes half the angle and the sine the whole. At p2 = 90,
  // sc = 0.1 adds 0.0707 and ss = 0.1 adds 0.1.
  return p2 + z + sc * std::cos(0.5f * p2 * rad) + ss * std::sin(p2 * rad);
}

std::string data_title(bool keep_blanks) {
  std::string t = fortio::fixlen(pp::refinement_state.title, 80);
  // The prefix goes after the title is set to 80 characters, so a title that had it comes back
  // with 76 when the blanks are kept.
  if (t.compare(0, 4, "COMM") == 0) t.erase(0, 4);
  return keep_blanks ? t : fortio::trim(t);
}

// Both ends of a region belong to it. The loop stops at IEXCL, the limit of the region table, even
// if Nex is larger.
bool excluded(int p, float x) {
  const auto& pat = pp::refinement_state.pattern(p);
  for (int r = 1; r <= std::min(pat.Nex, pp::IEXCL); ++r)
    if (pat.LowT(r) <= x && x <= pat.HighT(r)) return true;
  return false;
}

namespace {

const pp::pattern_state& pattern(int p) { return pp::refinement_state.pattern(p); }

int nph() { return std::clamp(pp::refinement_state.Nph, 0, pp::NPHT); }

std::vector<int> reflection_counts(int p, int from, int to) {
  std::vector<int> v;
  for (int ph = from; ph <= to; ++ph)
    v.push_back(pp::refinement_state.phase_pattern(ph)(p).n_refl);
  return v;
}

std::vector<int> kvector_counts(int from, int to) {
  std::vector<int> v;
  for (int ph = from; ph <= to; ++ph) v.push_back(pp::refinement_state.phase(ph).Nvk);
  return v;
}

// The count record(s): reflections and propagation vectors of phases 1..8,
// then of 9..Nph; tail (Nex of the tab layout) ends the last record.
void count_records(checked_output& out, int p, const std::vector<int>& tail) {
  // With 10 phases the first record holds 8 reflection counts and 8 vector counts, and the second
  // holds 2 and 2 followed by the tail. No record comes near the 100 values of the format, so each
  // stays on one line.
  const int n = nph();
  const auto record = [&](int from, int to, bool last) {
    std::vector<int> v = reflection_counts(p, from, to);
    const std::vector<int> k = kvector_counts(from, to);
    v.insert(v.end(), k.begin(), k.end());
    if (last) v.insert(v.end(), tail.begin(), tail.end());
    out.write("(100I5)", "reflection and propagation-vector counts", std::span<const int>(v));
  };
  if (n <= 8) {
    record(1, n, true);
  } else {
    record(1, 8, false);
    record(9, n, true);
  }
}

void kvector_records(checked_output& out) {
  for (int ph = 1; ph <= nph(); ++ph) {
    const auto& phase = pp::refinement_state.phase(ph);
    for (int v = 1; v <= std::min(phase.Nvk, pp::N_EQ); ++v) {
      const auto& k = phase.phase_kvectors(v);
      out.write("(3F10.5)", "propagation vector", k[1].value, k[2].value, k[3].value);
    }
  }
}

// Instrument values of the header record: Zero, SyCos, SySin, or for time of
// flight and energy Zero_i + Zero, Dtt1, Dtt2.
std::array<float, 3> instrument_values(int p) {
  const auto& pat = pattern(p);
  const float zero = pat.pattern_params[pp::glb_slot::Zero].value;
  if (pat.Uni == 0)
    return {zero, pat.pattern_params[pp::glb_slot::SyCos].value, pat.pattern_params[pp::glb_slot::SySin].value};
  return {pat.Zero_i + zero, pat.total_Dtt1, pat.total_Dtt2};
}

// Copies the 1-based column of pattern p into a 0-based vector that can be passed as a span; a
// negative n gives an empty one.
std::vector<float> column(const pp::mat1<float>& a, int p, int n) {
  std::vector<float> v(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 1; i <= n; ++i) v[static_cast<std::size_t>(i - 1)] = a(i, p);
  return v;
}

std::string prf_name() { return fortio::unit_file_name(prf_unit); }

}  // namespace

// ------------------------------------------------------------- compact layout

void write_prf(int p, int n_kvec_total, int n_refl, float zero, float ymax) {
  // A reader finds its way by the counts, so the order of the records matters. Here Nex has a
  // record of its own after the reflections, and the propagation vectors follow the excluded
  // regions, whereas kaleida puts Nex in the count record and the vectors first.
  const auto& pat = pattern(p);
  const int n = pat.NPTS;
  checked_output out(prf_unit, prf_name());
  out.line(data_title(true));
  out.write("(A,F9.4)", "zero", "3111   1.0000", zero);
  out.write("(2F8.3,F8.6,2I8)", "range", pat.Thmax, pat.Thmin, pat.Step, 8, pat.Uni);
  const auto iv = instrument_values(p);
  out.write("(I3,I7,5F10.5)", "header", nph(), n, pat.lambda1, pat.Lambda2, iv[0], iv[1], iv[2]);
  count_records(out, p, {});
  // For ymax 2500 this is (8(F7.2,1X)): eight values a record, so 20 points take three records.
  // The 1X keeps full-width numbers apart.
  const std::string f = "(8(F7." + std::to_string(intensity_decimals(ymax)) + ",1X))";
  out.write(f, "observed profile", std::span<const float>(column(pp::Y, p, n)));
  out.write(f, "calculated profile", std::span<const float>(column(pp::YC, p, n)));
  std::vector<int> codes, ivk;
  std::vector<float> pos;
  for (int j = 1; j <= n_refl; ++j) {
    codes.push_back(pp::IREFS(j, p));
    // The position is stored without the shifts that reflection_position adds; the zero values are
    // in the header records.
    pos.push_back(pp::refs(j, 2, p));
    ivk.push_back(pp::IHKL(j, p));
  }
  out.write("(8I10)", "reflection codes", std::span<const int>(codes));
  out.write("(10F8.3)", "reflection positions", std::span<const float>(pos));
  out.write("(I8)", "Nex", pat.Nex);
  for (int r = 1; r <= std::min(pat.Nex, pp::IEXCL); ++r)
    out.write("(2F8.2)", "excluded region", pat.LowT(r), pat.HighT(r));
  if (n_kvec_total != 0) kvector_records(out);
  out.write("(24I3)", "propagation-vector numbers", std::span<const int>(ivk));
}

// ------------------------------------------------------- tab-separated layout

void choose_tab_layout(int p) {
  // Prf -3 puts reflection j on the row of point j, which needs at least as many points as
  // reflections. With 500 points and 620 reflections Prf becomes 3, which lists the reflections
  // after the points. The change is made in the shared pattern state, and kaleida reads Prf on
  // entry, so this has to run before it.
  auto& pat = pp::refinement_state.pattern(p);
  // Only the job's phases have reflections: the records of the others are
  // not read (each phase's row lies on pages of its own).
  int total = 0;
  for (int ph = 1; ph <= nph(); ++ph) total += pp::refinement_state.phase_pattern(ph)(p).n_refl;
  if (pat.NPTS < total && pat.Prf == -3) pat.Prf = 3;
}

void kaleida(int p, int n_refl, int n_kvec_total, float bgmin, float ymax) {
  const auto& pat = pp::refinement_state.pattern(p);
  const int n = pat.NPTS;
  const int prf = pat.Prf;

  checked_output out(prf_unit, prf_name());
  out.line(data_title(true));
  const auto iv = instrument_values(p);
  out.write("(I3,I7,5F12.5,I5)", "header", nph(), n, pat.lambda1, pat.Lambda2, iv[0], iv[1], iv[2], pat.Uni);
  count_records(out, p, {pat.Nex});
  if (n_kvec_total != 0) kvector_records(out);
  for (int r = 1; r <= std::min(pat.Nex, pp::IEXCL); ++r)
    out.write("(2F14.5)", "excluded region", pat.LowT(r), pat.HighT(r));
  // Uni indexes the table of first headings, so any other value leaves the heading line out.
  if (pat.Uni >= 0 && pat.Uni <= 2) {
    static const char* first[] = {" 2Theta", " T.O.F.", " Energy"};
    std::string h = first[pat.Uni];
    // In the combined layout a row already starts with the point's abscissa, so the reflection
    // position needs the extra Bragg column. Otherwise it goes in the first column. In both, Posr
    // heads the height of the tick mark.
    const std::vector<std::string_view> names =
        prf == -3 ? std::vector<std::string_view>{"Yobs", "Ycal", "Yobs-Ycal", "Backg", "Bragg", "Posr", "(hkl)", "K"}
                  : std::vector<std::string_view>{"Yobs", "Ycal", "Yobs-Ycal", "Backg", "Posr", "(hkl)", "K"};
    for (std::string_view s : names) (h += tab) += s;
    out.line(h);
  }

  const std::string d = std::to_string(intensity_decimals(ymax));
  // The separators are one tab each: A1 writes them as A does, and a layout
  // of fixed widths is laid out in one copy.
  const std::string point_format = "(F12.4,4(A1,F8." + d + "))";
  const std::string t(1, tab);
  const float tick = std::trunc(ymax * 0.0625f);
  struct point_values {
    float x, o, c, diff, bkg;
  };
  // The difference curve is lowered by a quarter of ymax: with ymax 1000, 520 observed and 500
  // calculated give -230. In an excluded region the difference counts as zero, so the curve runs
  // flat at -250.
  const auto point = [&](int i) {
    point_values v{pp::TXV(i, p), pp::Y(i, p), pp::YC(i, p), 0.0f, 0.0f};
    const float oc = excluded(p, v.x) ? 0.0f : v.o - v.c;
    v.diff = oc - 0.25f * ymax;
    v.bkg = backa(i, p) - 0.25f * bgmin;
    return v;
  };
  // Each phase has its own row of marks, a sixteenth of ymax below the one before. With ymax 1000
  // the step is 62, so phases 1, 2 and 3 lie at 0, -62 and -124.
  const auto mark = [&](int j) {
    const reflections_mod::reflection_code rc = reflections_mod::unpack_code(pp::IREFS(j, p));
    return static_cast<int>(-static_cast<float>(rc.phase - 1) * tick);
  };
  if (prf != -3) {
    for (int i = 1; i <= n; ++i) {
      const point_values v = point(i);
      out.write(point_format, "point", v.x, t, v.o, t, v.c, t, v.diff, t, v.bkg);
    }
    // Five tabs around four blank fields skip the Yobs, Ycal, difference and background columns,
    // so the mark lands under Posr. A change in the number of point columns must be matched here.
    const std::string gap = t + std::string(8, ' ') + t + std::string(8, ' ') + t + std::string(8, ' ') + t +
                            std::string(8, ' ') + t;
    for (int j = 1; j <= n_refl; ++j) {
      const reflections_mod::reflection_code rc = reflections_mod::unpack_code(pp::IREFS(j, p));
      out.write("(F12.4,A,I8,A,3I3,A,I3)", "reflection", reflection_position(p, j, true), gap, mark(j), t + "(",
                rc.h, rc.k, rc.l, ")" + t, pp::IHKL(j, p));
    }
    return;
  }
  // Point and reflection share a row by index alone, not by position. With 500 points and 120
  // reflections, rows 1 to 120 carry both and the loop below writes points 121 to 500 alone.
  const int combined = std::min(n_refl, n);
  const std::string f = "(F12.4,4(A,F8." + d + "),A,F12.4,A,I8,A,3I3,A,I3)";
  for (int j = 1; j <= combined; ++j) {
    const point_values v = point(j);
    const reflections_mod::reflection_code rc = reflections_mod::unpack_code(pp::IREFS(j, p));
    out.write(f, "point and reflection", v.x, t, v.o, t, v.c, t, v.diff, t, v.bkg, t,
              reflection_position(p, j, true), t, mark(j), t + "(", rc.h, rc.k, rc.l, ")" + t, pp::IHKL(j, p));
  }
  for (int i = n_refl + 1; i <= n; ++i) {
    const point_values v = point(i);
    out.write(point_format, "point", v.x, t, v.o, t, v.c, t, v.diff, t, v.bkg);
  }
}

}  // namespace fprf
