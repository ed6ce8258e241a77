// reflections_mod: the list of a phase read from its reflection file (reflec).
#include <algorithm>
#include <cmath>
#include <string>

#include "TSLB_math_gen.h"
#include "TSLB_reflct_util.h"
#include "fortio.h"
#include "pravon_inout.h"
#include "reflections_mod_detail.h"

namespace reflections_mod {

using namespace detail;
namespace ps = pp::prof_slot;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int hkl_unit = 15;

// The range of the read list: only an upper bound of sin(theta)/lambda.
struct read_range {
  // s_max is what the reader tests each reflection against; x_min and x_max later bound the
  // computed position. density stays 0 for patterns whose Uni is neither 0, 1 nor 2.
  float s_max = 0, x_min = 0, x_max = 0, density = 0;
};

read_range range_of(const list_setup& ls) {
  const int p = ls.pattern, ph = ls.phase;
  const auto& pat = pattern_of(p);
  const float dlim = phase_pattern_of(ph, p).dlim;
  read_range r;
  switch (pat.Uni) {
    case 0: {
      // Thmax is a full scattering angle in degrees, so dividing by 360 gives the half angle in
      // radians. The width polynomial in its tangent tells how far beyond Thmax a peak can still
      // reach into the pattern.
      const double tm = pi * pat.Thmax / 360.0, t = std::tan(tm);
      const double h2 = std::abs((pat.work_U[1] * t + pat.work_V[1]) * t + pat.work_W[1]);
      double delta = std::abs(phase_of(ph).Jbt) == 2 ? 0.0 : std::min(pat.Wdt * std::sqrt(h2), 10.0);
      // The half angle is capped at 89.5 degrees, which keeps x_max at or below 179 and stops the
      // sine from turning back past 90 degrees.
      const double tp = std::min(tm + delta * pi / 360.0, 1.5620697);
      r.x_max = static_cast<float>(tp * 360.0 / pi);
      r.s_max = static_cast<float>(std::sin(tp) / pat.lambda1);
      // s equals 1/(2d), so a limit of d = 2 gives s_max = 0.25.
      if (dlim > 0.001f) r.s_max = std::min(r.s_max, 0.5f / dlim);
      // A shorter second wavelength reaches larger s at the same angle: 1.5 against 1.0 raises
      // s_max by a factor of 1.5.
      if (pat.Lambda2 > 0.0f && pat.Lambda2 < pat.lambda1) r.s_max *= pat.lambda1 / pat.Lambda2;
      const double l1 = pat.lambda1;
      r.density = static_cast<float>(ls.step * ls.volume * (16.0 * pi * pi / 180.0) / (l1 * l1 * l1));
      r.x_min = pat.Thmin;
      break;
    }
    case 1: {
      const float dtt1 = pat.total_Dtt1;
      r.density = static_cast<float>(ls.step * ls.volume * 4.0 * pi / dtt1);
      // Position grows with d here, so the lower end of the pattern sets s_max, unlike in the
      // other cases. With dtt1 = 5000 and a final dmin of 2.5, s_max is 0.2 and x_min is 12500.
      float dmin = lowered_dmin(pat.Thmin / dtt1);
      if (dlim > 0.001f) dmin = std::max(dmin, dlim);
      r.s_max = 0.5f / dmin;
      r.x_max = pat.Thmax;
      r.x_min = dmin * dtt1;
      break;
    }
    default:
      if (pat.Uni == 2) {
        r.density = static_cast<float>(ls.step * ls.volume * 4.0 * pi / pat.total_Dtt1);
        r.s_max = 0.5f * pat.Thmax / pat.total_Dtt1;
      } else if (pat.Uni == 3) {
        r.s_max = static_cast<float>(pat.Thmax / (4.0 * pi));
      } else {
        r.s_max = 0.5f * pat.Thmax;
      }
      r.x_max = pat.Thmax;
      r.x_min = pat.Thmin;
      if (dlim > 0.001f) r.s_max = std::min(r.s_max, 0.5f / dlim);
      break;
  }
  return r;
}

// One line of the file, counted; false at its end.
struct hkl_reader {
  int line_number = 0;
  bool next(std::string& line) {
    if (!fortio::read_record(hkl_unit, line).ok()) return false;
    // Blank lines count too, so the number in an error message matches the line in the file.
    ++line_number;
    return true;
  }
  [[noreturn]] void unreadable() const {
    pravon_inout::mess_cons(" => Error reading the reflection file " + fortio::trim(pravon_inout::work_file_name) +
                            " at line " + std::to_string(line_number));
    fortio::close(hkl_unit);
    stop(" Error reading the (hkl)-file ");
  }
  // A header line that must be there.
  void header(std::string& line) {
    if (!next(line)) {
      // next() does not count a line it failed to read, so the missing one is added for the
      // message to name it.
      ++line_number;
      unreadable();
    }
  }
};

// An empty line is blank as well, and so is one holding only a carriage return.
bool blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

}  // namespace

// Entries are appended from ls.first onwards, up to one per wavelength for each line read, and the
// phase is sorted once the file is closed. The header lines must be consumed in exactly this
// order, since which of them exist depends on nvk and magnetic_sf.
void reflec(int p, int max_reflections, int ph) {
  list_setup ls = prepare_list(p, max_reflections, ph, true);
  const auto& pat = pattern_of(p);
  auto& phase = phase_of(ph);
  const auto& pps = phase_pattern_of(ph, p);
  const read_range r = range_of(ls);
  ls.density = r.density;
  ls.x_min = r.x_min;
  ls.x_max = r.x_max;
  limit_by_dlim(ls, " => Reading of reflections limited by user to d > ", " Angtroms",
                "                                ");

  // Header.
  fortio::write_record(listing_unit, "");
  fortio::write_record(listing_unit, " => Given Laue symmetry " + fortio::fixlen(phase.phase_spacegroup.laue_class, 5) +
                                         " Indices are read from file");
  pravon_inout::openfile(6, p, ph);
  if (pravon_inout::inout_error_state.flag != 0) stop(pravon_inout::inout_error_state.message);
  hkl_reader in;
  std::string line, title;
  in.header(line);
  in.header(title);
  title = fortio::fixlen(title, 132);
  // The position counts from 1, with 0 for not found, so at + 3 is the zero-based offset just
  // behind the four characters. A value that can't be read leaves phase.ATZ as it was.
  if (const int at = fortio::index(title, "ATZ:"); at > 0) {
    float atz = 0.0f;
    if (fortio::read_list_str(title.substr(static_cast<std::size_t>(at + 3)), atz).ok()) phase.ATZ = atz;
  }
  // The clamp bounds the loop over the vectors, while the count in the file is compared with the
  // unclamped phase.Nvk.
  const int nvk = std::clamp(phase.Nvk, 0, pp::N_EQ);
  const bool magnetic_sf = pps.Irf == 1 && std::abs(phase.Jbt) == 1;
  if (nvk > 0) {
    in.header(line);
    int count = 0;
    // The count sits in columns 32 to 34; the line is brought to 34 characters so that the fixed
    // format fits.
    if (!fortio::read_str(fortio::fixlen(line, 34), "(31x,i3)", count).ok()) in.unreadable();
    if (count != phase.Nvk) {
      pravon_inout::mess_cons(" => Header: " + title);
      fortio::close(hkl_unit);
      stop(" Wrong number of k-vectors!! ");
    }
    if (magnetic_sf) in.header(line);
    for (int j = 1; j <= nvk; ++j) {
      in.header(line);
      int number = 0;
      float kx = 0, ky = 0, kz = 0;
      if (!fortio::read_list_str(line, number, kx, ky, kz).ok()) in.unreadable();
      const auto& kv = phase.phase_kvectors(j);
      // Vectors are compared in file order, and a mismatch only warns: the supplied ones stay in
      // use. Reading 0.3333 for 0.33333 passes, 0.333 does not.
      if (std::abs(kx - kv[1].value) >= 1.0e-4f || std::abs(ky - kv[2].value) >= 1.0e-4f ||
          std::abs(kz - kv[3].value) >= 1.0e-4f)
        pravon_inout::message_cons(" Warning! difference between read and supplied K-vectors:", j, 0.0f, 1);
    }
  }
  if (magnetic_sf) in.header(line);

  // Reflections.
  const int irf = pps.Irf;
  const int jbt = phase.Jbt;
  const int nwave = wavelength_count(p);
  int entries = ls.first;
  while (in.next(line)) {
    if (blank(line)) continue;
    int h = 0, k = 0, l = 0, ivk = 0, mult = 0;
    float r1 = 0.0f, a = 0.0f, b = 0.0f;
    fortio::io_status st;
    // Decides whether a value follows the multiplicity. With propagation vectors, "1 1 0 1 12 3.5"
    // means ivk = 1, mult = 12 and r1 = 3.5; without them the ivk column is absent and ivk stays
    // 0.
    const bool with_r = irf == 2 || (irf == 1 && phase.Sol == 1);
    if (nvk > 0) {
      if (irf == 3) st = fortio::read_list_str(line, h, k, l, ivk, mult, a, b);
      else if (with_r) st = fortio::read_list_str(line, h, k, l, ivk, mult, r1);
      else st = fortio::read_list_str(line, h, k, l, ivk, mult);
    } else {
      if (irf == 3) st = fortio::read_list_str(line, h, k, l, mult, a, b);
      else if (with_r) st = fortio::read_list_str(line, h, k, l, mult, r1);
      else st = fortio::read_list_str(line, h, k, l, mult);
    }
    if (!st.ok()) in.unreadable();
    if (ivk < 0 || ivk > nvk) {
      pravon_inout::message_cons(" Propagation vector number out of range:", ivk, 0.0f, 1);
      in.unreadable();
    }
    // Such a line is skipped with a note in the listing, whereas one beyond s_max is dropped
    // silently.
    if (std::abs(h) > 127 || std::abs(k) > 127 || std::abs(l) > 127) {
      fortio::write(listing_unit, "(a,3i6)", " => Reflection skipped, indices beyond +/-127: ", h, k, l);
      continue;
    }
    rvec3 H{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
    if (ivk > 0) {
      const auto& kv = phase.phase_kvectors(ivk);
      // H is indexed from 0 and the vector components from 1. Indices (1,0,0) with k = (0.5,0,0)
      // give (1.5,0,0); the integer indices and ivk are still what gets stored.
      H = {H[0] + kv[1].value, H[1] + kv[2].value, H[2] + kv[3].value};
    }
    const float s = reflections_utilities::hs_r(H, phase.phase_cell);
    if (s > r.s_max) continue;
    check_room(ls, entries, true);
    for (int w = 1; w <= nwave; ++w) {
      // Slot n is provisional until entries is advanced below. A rejected wavelength leaves
      // entries alone, so the next attempt reuses the slot, which is why it is cleared first.
      const int n = entries + 1;
      clear_entry(n, p);
      // The coefficient of the shift model 2 is known before the position.
      if (irf == 1 && phase.Sol == 1) pp::PHASEN(n, p) = r1;
      const entry_position pos = position(ls, n, w, H, s);
      // Written as a negated range test so that a NaN position is rejected too.
      if (!pos.valid || !(pos.X >= ls.x_min && pos.X <= ls.x_max)) continue;
      entries = n;
      pp::IREFS(n, p) = pack_code(ph, w, h, k, l);
      pp::MLT(n, p) = mult;
      pp::IHKL(n, p) = ivk;
      mark_special(ls, n, h, k, l, ivk);
      const float lp = complete(ls, n, w, H, s, pos);
      // The values read with the reflection.
      const float rw = w == 2 ? pat.Ratio[2] : 1.0f;
      const float scale = prof(ph, p, ps::Scale);
      const float m = static_cast<float>(mult);
      if (std::abs(jbt) == 2 || std::abs(jbt) == 3) {
        // Here r1 is taken as an amplitude and squared, so 12 is stored as 144.
        if (jbt == -3 || (jbt == -2 && irf == 2)) pp::FF(n, p) = r1 * r1;
        unit_correction(ls, n, w, H, s, pos);
      } else if (irf == 2) {
        pp::refs(n, 3, p) = lp * r1;
      }
      if (irf == 3) {
        pp::ASFA(n, p) = a;
        pp::BSFA(n, p) = b;
      }
      // Here r1 is an intensity, reduced by the factors that multiply it in the pattern: r1 = 240,
      // rw = 1, lp = 2, CORR = 1 and m = 12 give 10. For jbt 2 the phase scale is divided out as
      // well.
      if (jbt == 3) pp::FF(n, p) = r1 * rw / (lp * pp::CORR(n, p) * m);
      else if (jbt == 2 && irf == 2) pp::FF(n, p) = r1 * rw / (lp * scale * pp::CORR(n, p) * m);
      if (std::abs(jbt) == 2 && irf == 1) {
        const int i = point_of(p, pos.X);
        // With no value in the file to use, FF starts from the observed height above background at
        // the peak position. Y = 520, BK = 20, a factor of 0.4 and a density of 4 give 50. The
        // floor of 0.001 on the next line keeps the start above zero where the net height
        // vanishes.
        const float net = std::abs(pp::Y(i, p) - pp::BK(i, p)) * pp::refs(n, 1, p) / std::max(1.0f, pos.density);
        pp::FF(n, p) = std::max(net, 0.001f) * rw / (lp * scale * m);
      }
    }
  }
  fortio::write(listing_unit, "(a,i2,a,i2,a,i6)", " => The Number of Reflections read for phase ", ph,
                " and pattern# ", p, " is: ", entries);
  // Only this phase's own entries count, so what precedes ls.first is subtracted. It is stored
  // before sort, which is passed no count.
  phase_pattern_of(ph, p).n_refl = entries - ls.first;
  fortio::close(hkl_unit);
  sort(p, max_reflections, ph);
}

}  // namespace reflections_mod
