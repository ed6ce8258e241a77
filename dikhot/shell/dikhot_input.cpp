/*
 * Reads the input file in stages over one unit and one line count: the layout is recognised first,
 * then the parameter lines are read, and these decide which columns a data line has. Once the
 * lines are in, the errors are converted, which needs the wavelength with its default applied, and
 * rising d-spacings are reversed. A stage that fails stores the cause with the current line count
 * and returns false, so the later stages are skipped.
 */
#include "dikhot_input.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dikhot_macros.h"
#include "fortio.h"

namespace dikhot {

namespace {

constexpr int unit_in = 7;
constexpr float deg = std::numbers::pi_v<float> / 180.0f;

// Zero, a negative value and anything up to 1.0E-5 count as not given and take the default.
float or_default(float v, float d) { return v > 1.0e-5f ? v : d; }

// The 2-theta error (degrees) of a d-spacing error.
float tth_error_of_d(float d, float dd, float lambda) {
  // Follows from differentiating lambda = 2 d sin(theta): the error is 2 (dd / d) tan(theta) in
  // radians, and dividing by deg makes it degrees. With d = 2, dd = 0.01 and lambda = 1.54 this
  // gives about 0.0042 radians, or 0.24 degrees. d must be larger than lambda / 2 for the root to
  // have a positive argument.
  return 2.0f * dd * lambda / (d * std::sqrt(4.0f * d * d - lambda * lambda)) / deg;
}

struct reader {
  zuz_input& in;
  std::string path;
  read_result r;
  int line = 0;

  bool fail(read_failure f) {
    r.failure = f;
    r.line = line;
    return false;
  }
  bool record(std::string& s) {
    // Counted before the read, so that a failure reports the record that could not be read.
    ++line;
    return fortio::read_record(unit_in, s).ok() || fail(read_failure::at_line);
  }
  template <class... A>
  bool values(A&... a) {
    ++line;
    return fortio::read_list(unit_in, a...).ok() || fail(read_failure::at_line);
  }

  bool header() {
    std::string s;
    do {
      if (!fortio::read_record(unit_in, s)) {
        line = 1;  // the file ends before its first line
        return fail(read_failure::at_line);
      }
    } while (!s.empty() && s[0] == '#');
    // The count starts again at the first record after the "#" lines, so line numbers reported for
    // this layout leave those comments out.
    line = 1;
    if (!record(s)) return false;
    if (s.compare(0, 9, "! INSTRM:") == 0) {
      if (!fortio::read_str(s.substr(9), "(i3)", in.instrm)) return fail(read_failure::at_line);
    } else {
      in.instrm = -99;
      // The older layout has no lines to spare: two records are already consumed here, so the file
      // is closed and opened again to read the title from the start.
      fortio::close(unit_in);
      if (!fortio::open(unit_in, path, fortio::file_status::old, fortio::file_position::asis,
                        fortio::file_action::read))
        return fail(read_failure::open);
      line = 0;
    }
    return true;
  }

  bool parameters() {
    std::string s;
    if (!record(s)) return false;
    in.title = fortio::trim(s.substr(0, std::min<std::size_t>(64, s.size())));
    int p1[8] = {};
    if (!values(p1[0], p1[1], p1[2], p1[3], p1[4], p1[5], p1[6], p1[7])) return false;
    in.n = p1[0];
    in.data_type = p1[1];
    for (int k = 0; k < 6; ++k) in.systems[static_cast<std::size_t>(k)] = p1[k + 2];
    if (in.data_type < 1 || in.data_type > 4) return fail(read_failure::bad_type);
    if (in.n < 1) return fail(read_failure::bad_count);
    if (in.n > max_used_lines) {
      r.notices.push_back(" Only the first 50 lines will be considered !");
      in.n = max_used_lines;
    }
    if (!values(in.a_max, in.b_max, in.c_max, in.vol_min, in.vol_max, in.be_min, in.be_max)) return false;
    if (!values(in.wavelength, in.mol_weight, in.density, in.density_err)) return false;
    in.wavelength = or_default(in.wavelength, 1.5405980f);
    in.be_min = or_default(in.be_min, 90.0f);
    in.be_max = or_default(in.be_max, 125.0f);
    in.a_max = or_default(in.a_max, 25.0f);
    in.b_max = or_default(in.b_max, 25.0f);
    in.c_max = or_default(in.c_max, 25.0f);
    in.vol_max = or_default(in.vol_max, 2500.0f);

    // Parameter line 4: its items decide what it holds.
    if (!record(s)) return false;
    // Text after "!" is a remark and must go before the items are counted. The count looks at
    // blanks only, so "0.03,10" is one item and is refused as too few.
    const std::size_t bang = s.find('!');
    if (bang != std::string::npos) s.resize(bang);
    macros::nombre_de_colonnes(s, in.n_items4);
    // nombre_de_colonnes reports 1 for a blank line as well, hence the correction to 0.
    if (fortio::trim(s).empty()) in.n_items4 = 0;
    const int n = in.n_items4;
    if (n < 2) return fail(read_failure::few_items);
    if (n == 4 || n > 6) return fail(read_failure::at_line);
    fortio::io_status st;
    // The item count alone selects the meaning: the third item is the option when there are three,
    // but the impurity count when there are five or six.
    if (n == 2)
      st = fortio::read_list_str(s, in.eps, in.fom);
    else if (n == 3)
      st = fortio::read_list_str(s, in.eps, in.fom, in.option);
    else if (n == 5)
      st = fortio::read_list_str(s, in.eps, in.fom, in.impurities, in.zero_switch, in.zero_refine);
    else
      st = fortio::read_list_str(s, in.eps, in.fom, in.impurities, in.zero_switch, in.zero_refine, in.option);
    if (!st) return fail(read_failure::at_line);
    in.per_line_errors = std::fabs(in.eps - 1.0f) <= 1.0e-5f;
    // Accepted sizes are 0, up to 0.5, and 1 within 1.0E-5. So 0.12 is a given correction, -1 asks
    // for the search just as 1 does, and 0.7 is refused.
    const float z = std::fabs(in.zero_switch);
    if ((z > 0.5f && z < 0.99999f) || z > 1.00001f) return fail(read_failure::zero_refused);
    if (z <= 5.0e-6f || z >= 0.99999f) {
      in.zero = std::lround(in.zero_switch) == 0 ? zero_mode::none : zero_mode::search;
    } else {
      in.zero = zero_mode::given;
      in.zero_given = in.zero_switch;
    }
    in.fom = or_default(in.fom, 10.0f);
    return true;
  }

  bool data_lines() {
    for (;;) {
      float v[4] = {};
      ++line;
      fortio::io_status st;
      if (in.per_line_errors)
        st = in.option ? fortio::read_list(unit_in, v[0], v[1], v[2], v[3]) : fortio::read_list(unit_in, v[0], v[1]);
      else
        st = in.option ? fortio::read_list(unit_in, v[0], v[2], v[3]) : fortio::read_list(unit_in, v[0]);
      if (st.end()) break;
      if (!st) return fail(read_failure::at_line);
      if (in.n_read() == max_input_lines) return fail(read_failure::too_many_lines);
      in.pos.push_back(v[0]);
      in.err.push_back(v[1]);
      in.extra1.push_back(v[2]);
      in.extra2.push_back(v[3]);
    }
    if (in.pos.empty()) return fail(read_failure::no_lines);
    return true;
  }

  // Each line's error in the unit of its data type, and the largest 2-theta
  // error of the run.
  void errors() {
    const float lambda = in.wavelength;
    const int nr = in.n_read();
    if (in.per_line_errors) {
      float e_max = 0;
      for (int i = 0; i < nr; ++i) {
        const auto u = static_cast<std::size_t>(i);
        float e = 0;
        switch (in.data_type) {
          case type_theta: e = 2.0f * in.err[u]; break;
          case type_two_theta: e = in.err[u]; break;
          case type_d: e = tth_error_of_d(in.pos[u], in.err[u], lambda); break;
          default: {
            // Q positions and errors in units of 1.0E-4 for this conversion.
            const float q = in.pos[u] * 1.0e-4f, dq = in.err[u] * 1.0e-4f;
            // Q is 1 / d^2, so dd = d dq / (2 q). A position of 2500 with error 25 becomes q =
            // 0.25 and dq = 0.0025, hence d = 2 and dd = 0.01.
            const float d = 1.0f / std::sqrt(q);
            e = tth_error_of_d(d, d * dq / (2.0f * q), lambda);
          }
        }
        e_max = std::max(e_max, e);
      }
      in.max_error = e_max + 0.015f;
      return;
    }
    // The default scales with the wavelength: 1.540598 gives 0.03 degrees, half that wavelength
    // 0.015.
    in.eps = or_default(in.eps, 0.03f * in.wavelength * 0.6490986f);
    in.max_error = in.eps + 0.015f;
    const float dtheta = in.eps / 2.0f * deg;
    for (int i = 0; i < nr; ++i) {
      const auto u = static_cast<std::size_t>(i);
      const float p = in.pos[u];
      switch (in.data_type) {
        case type_theta: in.err[u] = in.eps / 2.0f; break;
        case type_two_theta: in.err[u] = in.eps; break;
        // The inverse of tth_error_of_d: dd = d cot(theta) dtheta. For d = 2, lambda = 1.54 and
        // eps = 0.03, dtheta is 2.62E-4 radians and dd about 0.0013.
        case type_d: in.err[u] = p * std::sqrt(4.0f * p * p - lambda * lambda) / lambda * dtheta; break;
        default: in.err[u] = 2.0f / lambda * std::sqrt(p * (4.0f - lambda * lambda * p)) * dtheta;
      }
    }
  }

  // d-spacings given in increasing order are turned round.
  void order() {
    if (in.data_type != type_d || in.n_read() < 2) return;
    // At most the first four positions are compared, and a single pair that does not rise keeps
    // the order: 1.5, 1.8, 2.1, 3.0 turns the list, 3.0, 2.1 does not.
    const int k = std::min(4, in.n_read());
    for (int i = 1; i < k; ++i)
      if (!(in.pos[static_cast<std::size_t>(i)] > in.pos[static_cast<std::size_t>(i - 1)])) return;
    // The four arrays are parallel by index and have to be reversed together.
    for (auto* v : {&in.pos, &in.err, &in.extra1, &in.extra2}) std::reverse(v->begin(), v->end());
  }
};

}  // namespace

read_result read_zuz04(std::string_view path, zuz_input& in) {
  in = zuz_input{};
  reader rd{in, std::string(path), {}};
  if (!fortio::open(unit_in, path, fortio::file_status::old, fortio::file_position::asis,
                    fortio::file_action::read)) {
    rd.r.failure = read_failure::open;
    return rd.r;
  }
  if (rd.header() && rd.parameters() && rd.data_lines()) {
    rd.errors();
    rd.order();
    if (in.n > in.n_read()) {
      rd.r.notices.push_back(" Only " + std::to_string(in.n_read()) + " lines were read: N = " +
                             std::to_string(in.n_read()) + " is used !");
      in.n = in.n_read();
    }
  }
  fortio::close(unit_in);
  return rd.r;
}

std::string failure_text(const read_result& r) {
  switch (r.failure) {
    case read_failure::few_items: return " ERROR IN READING !";
    case read_failure::zero_refused: return "  Error in reading : too big value for zero ! ";
    case read_failure::bad_type: return " ERROR IN READING : the spacing data type must be 1, 2, 3 or 4 !";
    case read_failure::bad_count:
      return " ERROR IN READING : N, the number of lines the searches use, must be at least 1 !";
    case read_failure::too_many_lines:
      return " ERROR IN READING : more than " + std::to_string(max_input_lines) +
             " observed lines; the searches hold " + std::to_string(max_input_lines) + " !";
    case read_failure::no_lines: return " ERROR IN READING : no observed line in the input file !";
    // An opening failure, a failure at a line and no failure all give an empty text, so a caller
    // must look at the failure code for these.
    default: return "";
  }
}

}  // namespace dikhot
