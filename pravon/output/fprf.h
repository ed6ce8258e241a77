// The profile and plot files of the end of a run: the profile file that the
// plotting program reads (compact, tab-separated and IGOR text layouts), the
// two-file plot output (.pl1/.pl2) of three outside plotting programs and the
// Grace project file (.agr).
//
// Every writer takes a pattern number and reads the rest from
// pravon_params::refinement_state; YC already holds the background (the
// end-of-run driver added it). Writers of the profile file (write_prf,
// kaleida, wigor) write into the file the driver opened on unit 17; the
// others open their own files.
//
// Fixed-width fields keep their widths, because readers elsewhere in the suite
// read those columns. A value too wide for its field prints as asterisks; the
// writer then reports it once per file, on the console and in the listing,
// naming the file and the record (checked_output).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fortio.h"
#include "fortio_watch.h"

namespace fprf {

// Lines written to one unit through the formatting layer, with a check of
// every field: a numeric field that overflowed is filled with asterisks, so a
// record holding more asterisks than its format's literals and its text
// items is an overflow. The first overflow of the file is kept and reported
// by report() (console and listing); the writing goes on.
class checked_output {
 public:
  checked_output(int unit, std::string file_name) : unit_(unit), file_(std::move(file_name)) {}
  ~checked_output() { report(); }
  checked_output(const checked_output&) = delete;
  checked_output& operator=(const checked_output&) = delete;

  // One statement: format and items, as fortio::write.
  template <class... A>
  void write(std::string_view fmt, std::string_view what, const A&... a) {
    const auto items = fortio::out_items(a...);
    const fortio::format& f = parsed(fmt);
    star_count seen;
    fortio::write_items(unit_, f, std::span<const fortio::out_item>(items.data(), items.size()), seen);
    // the asterisks of the text items only matter past the format's own
    std::size_t allowed = format_stars_;
    if (seen.stars > allowed) (add_text_stars(allowed, a), ...);
    tally(seen, allowed, what);
  }
  // One record as it stands.
  void line(std::string_view text);
  // The overflow report (once; also from the destructor).
  void report();
  int records() const { return records_; }
  bool overflowed() const { return bad_record_ != 0; }

 private:
  static std::size_t stars_in(std::string_view s);
  template <class T>
  static void add_text_stars(std::size_t& n, const T& v) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) n += stars_in(std::string_view(v));
  }
  // The asterisks and records of one statement.
  struct star_count : fortio::record_watch {
    std::size_t stars = 0;
    int records = 0;
    void record(std::string_view rec) override {
      stars += stars_in(rec);
      ++records;
    }
  };
  // The parsed format of a text, kept while the same text comes again (a
  // loop over points writes one format many times).
  const fortio::format& parsed(std::string_view fmt);
  void tally(const star_count& seen, std::size_t allowed, std::string_view what);

  int unit_;
  std::string format_text_;
  fortio::format format_;
  std::size_t format_stars_ = 0;
  std::string file_;
  int records_ = 0;
  int bad_record_ = 0;
  std::string bad_what_;
  bool reported_ = false;
};

// Decimals of the intensities of a profile file: 4 below 100, 3 below 1000,
// 2 below 10000, 1 below 100000, else 0 (strict thresholds).
int intensity_decimals(float ymax);
// The plotted position of reflection j of pattern p: 2theta with the zero
// shift and the cosine and sine terms (per_phase adds the phase's own
// shifts), or for time of flight and energy the position with the zero and
// quadratic terms (energy takes Zero_i + Zero as time of flight does).
float reflection_position(int p, int j, bool per_phase);
// The title as it heads a data file: without "COMM" when it starts with it;
// keep_blanks keeps the 80 (or 76) characters.
std::string data_title(bool keep_blanks);
// x lies in an excluded region of pattern p (both ends included).
bool excluded(int p, float x);

// The compact profile file (code line "3111").
void write_prf(int pattern, int n_kvec_total, int n_refl, float zero, float ymax);
// The layout of the tab-separated profile file: Prf -3 becomes 3 (for the
// rest of the run) when the reflections outnumber the points.
void choose_tab_layout(int pattern);
// The tab-separated profile file in the layout of the pattern's Prf (3 or -3),
// after choose_tab_layout.
void kaleida(int pattern, int n_refl, int n_kvec_total, float bgmin, float ymax);
// The IGOR text profile file; closes unit 17.
void wigor(int pattern, int n_refl, int nph, int npts);
// The two-file plot outputs (Prf 4, 5, 6). picsure zeroes Y and YC in the
// excluded regions (the run keeps the zeros) and writes nothing when bgmin
// is not below ymax.
void picsure(int pattern, int n_refl, float bgmin, float ymax);
void plot_xvgr(int pattern, int n_refl, float bgmin, float ymax);
void plot_xy(int pattern, int n_refl, float bgmin, float ymax);
// The Grace project file (Prf 7).
void plot_agr(int pattern, int n_refl, float ymax, int npts);

}  // namespace fprf
