// mod_kovrep: the symbolic texts of the Fourier coefficients. A component
// text such as u-2v+r0.w per axis, the three as a vector expression with a
// common real constant factored out, and the real and imaginary parts joined,
// a complex factor of two constants becoming one factor (r0+i.r1). These are
// rules on texts: they neither simplify nor check the algebra.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "TSLB_math_gen.h"
#include "TSLB_string_util.h"
#include "fortio.h"
#include "mod_kovrep.h"

namespace mod_kovrep {

namespace {

std::string rtrim(std::string_view s) { return fortio::trim(s); }

// Characters from..to (from 1, inclusive) of s; empty when the range is.
std::string part(std::string_view s, int from, int to) {
  // Clamping lets callers pass ranges worked out from text positions without testing them: a start
  // below 1, an end past the text or a reversed range gives a shorter or empty result.
  if (from < 1) from = 1;
  if (to > static_cast<int>(s.size())) to = static_cast<int>(s.size());
  if (to < from) return {};
  return std::string(s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)));
}

// Position (from 1) of the first (or last) c in s, 0 when there is none.
int first_of(std::string_view s, char c) {
  const auto p = s.find(c);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}
int last_of(std::string_view s, char c) {
  const auto p = s.rfind(c);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// Blanks characters from..to (from 1, inclusive).
void blank(std::string& s, int from, int to) {
  for (int k = std::max(from, 1); k <= std::min(to, static_cast<int>(s.size())); ++k)
    s[static_cast<std::size_t>(k - 1)] = ' ';
}

bool contains(std::string_view s, std::string_view q) { return s.find(q) != std::string_view::npos; }

// True when every term of the component text carries the constant name q.
bool carries(const std::string& t, const std::string& q) {
  // The text is cut at its signs. A component with no sign is a single term, and "0" counts as
  // carrying any constant because a factor can be taken out of zero.
  std::vector<int> signs;
  if (plus_minus_sep(t, &signs) == 0) return contains(t, q) || rtrim(t) == "0";
  const int end = fortio::len_trim(t);
  // A first term without a sign lies before the first separator and needs its own test: in "
  // r0.u-r0.v" the only sign is at 6, so the loop below sees just "-r0.v".
  if (signs.front() != 1 && !contains(part(t, 1, signs.front()), q)) return false;
  for (std::size_t i = 0; i < signs.size(); ++i) {
    const int to = i + 1 < signs.size() ? signs[i + 1] : end;
    if (!contains(part(t, signs[i], to), q)) return false;
  }
  return true;
}

// The negated form of the inside of a vector expression, component by
// component: a leading "-" goes, any other leading character but "0" gets
// one.
std::string negated(std::string b) {
  auto flip = [&b](int pos) {  // pos from 1
    if (pos < 1) return;
    if (pos > static_cast<int>(b.size())) b.resize(static_cast<std::size_t>(pos), ' ');
    char& c = b[static_cast<std::size_t>(pos - 1)];
    if (c == '-') c = ' ';
    else if (c != '0') b.insert(static_cast<std::size_t>(pos - 1), 1, '-');
  };
  // Works from the last component back to the first, because an inserted "-" moves everything
  // behind it while the earlier positions stay valid. "u,-v,0" becomes "-u,v,0".
  const int last = last_of(b, ','), first = first_of(b, ',');
  if (last > 0) flip(last + 1);
  if (first > 0) flip(first + 1);
  flip(1);
  return rtrim(string_utilities::pack_string(b));
}

void insert_after(std::string& s, int pos, std::string_view what) {  // pos from 1
  s.insert(static_cast<std::size_t>(pos), what);
}

constexpr double constant_match = 0.001;

bool is_integer(double x) { return math_gen::zbelongn(static_cast<float>(x)); }
int nearest(double x) { return static_cast<int>(std::lround(x)); }

// One character per coefficient: ten or more shows as an asterisk.
std::string digit(int n) { return n >= 10 ? std::string("*") : std::string(1, static_cast<char>('0' + n)); }

// Component texts of atom a (from 0) from the real (or imaginary) parts of
// the basis vectors.
std::array<std::string, 3> component_texts(const basis_vectors& basis, int a, bool imag,
                                           const std::vector<double>& constants) {
  // Builds the three axis texts side by side, one basis vector after another, each with its own
  // letter. For the values (0.5,-1,0), letter u and a first constant of 0.5, the result is "
  // r0.u", "-u" and "0".
  std::array<std::string, 3> t;
  for (std::size_t b = 0; b < basis.size(); ++b) {
    const char letter = coefficient_letters[b];
    std::array<double, 3> x{};
    for (int c = 0; c < 3; ++c) {
      const cplx z = basis[b][static_cast<std::size_t>(3 * a + c)];
      x[c] = imag ? z.imag() : z.real();
    }
    // When all three values are whole, rounding alone decides what is zero and what is written;
    // otherwise each value is tested for zero, whole number and known constant in turn.
    const bool integers = is_integer(x[0]) && is_integer(x[1]) && is_integer(x[2]);
    for (int m = 0; m < 3; ++m) {
      std::string coef;
      if (integers) {
        const int n = nearest(x[m]);
        if (n == 0) continue;
        t[m] = rtrim(t[m]) + (n > 0 ? "+" : "-");
        // A coefficient of one is left out, so the term is just the sign and the letter.
        if (std::abs(n) != 1) coef = digit(std::abs(n));
      } else {
        if (std::fabs(x[m]) <= 0.001) continue;
        t[m] = rtrim(t[m]) + (x[m] > 0.0 ? "+" : "-");
        if (is_integer(x[m])) {
          if (nearest(std::fabs(x[m])) != 1) coef = digit(nearest(std::fabs(x[m])));
        } else {
          // Constants are compared by absolute value, since the sign is already in the text; the
          // first one within the tolerance gives the name.
          for (std::size_t k = 0; k < constants.size(); ++k)
            if (std::fabs(std::fabs(x[m]) - constants[k]) < constant_match) {
              coef = constant_name(static_cast<int>(k)) + ".";
              break;
            }
        }
      }
      t[m] = rtrim(t[m] + coef) + letter;
    }
  }
  // A leading plus becomes a blank instead of being erased; pack_string removes it later.
  for (auto& tm : t)
    if (!tm.empty() && tm[0] == '+') tm[0] = ' ';
  // Empty axes are filled with "0" only if some axis has a term. If none has, all three stay
  // empty, and blank_texts uses this to tell sk_expression that the part is absent.
  if (std::any_of(t.begin(), t.end(), [](const std::string& s) { return fortio::len_trim(s) > 0; }))
    for (auto& tm : t)
      if (fortio::len_trim(tm) == 0) tm = "0";
  return t;
}

bool blank_texts(const std::array<std::string, 3>& t) {
  return std::all_of(t.begin(), t.end(), [](const std::string& s) { return fortio::len_trim(s) == 0; });
}

double constant_value(const std::vector<double>& constants, const std::string& name) {
  for (std::size_t k = 0; k < constants.size(); ++k)
    if (constant_name(static_cast<int>(k)) == name) return constants[k];
  return 0.0;
}

}  // namespace

// Positions count from 1 and trailing blanks of both texts are ignored. The search moves on by one
// character, so overlapping matches count: "aa" is found twice in "aaa". An empty sub gives 0.
int rep_char(std::string_view text, std::string_view sub, std::vector<int>* positions) {
  if (positions) positions->clear();
  const std::string q = rtrim(sub);
  const int n = fortio::len_trim(text), m = static_cast<int>(q.size());
  if (m == 0) return 0;
  int count = 0;
  for (int i = 1; i <= n - m + 1; ++i)
    if (text.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(m)) == q) {
      ++count;
      if (positions) positions->push_back(i);
    }
  return count;
}

// A sign at the very start counts too, so the result is the number of signs and not of terms;
// carries relies on this to spot an unsigned first term.
int plus_minus_sep(std::string_view text, std::vector<int>* positions) {
  if (positions) positions->clear();
  int count = 0;
  for (int i = 1; i <= fortio::len_trim(text); ++i)
    if (text[static_cast<std::size_t>(i - 1)] == '+' || text[static_cast<std::size_t>(i - 1)] == '-') {
      ++count;
      if (positions) positions->push_back(i);
    }
  return count;
}

// Only the constant before the first dot is tried, and it is taken out only if every term of all
// three components carries it. "r0.u", "-r0.v" and "0" give "r0.(u,-v,0)"; with "u" in place of
// "r0.u" the plain vector is returned.
std::string common_fact(const std::string& t1, const std::string& t2, const std::string& t3) {
  const std::string e = "(" + rtrim(t1) + "," + rtrim(t2) + "," + rtrim(t3) + ")";
  const int dot = first_of(e, '.');
  // A two-character name must fit between the opening bracket and the dot; with no dot at all the
  // position is 0 and the vector is returned as it is.
  if (dot < 3) return e;
  const std::string q = part(e, dot - 2, dot - 1);
  std::array<std::string, 3> t = {t1, t2, t3};
  for (const auto& tm : t)
    if (!carries(tm, q)) return e;
  for (auto& tm : t) {
    std::vector<int> at;
    rep_char(tm, q, &at);
    // The range is inclusive, so it covers the name and the dot after it.
    for (const int p : at) blank(tm, p, p + static_cast<int>(q.size()));
    tm = string_utilities::pack_string(tm);
  }
  return q + ".(" + rtrim(t[0]) + "," + rtrim(t[1]) + "," + rtrim(t[2]) + ")";
}

// Expects blank-free texts such as "Sk(1):r0.(u,v,0)" and "+ir1.(u,v,0)", and joins them to
// "Sk(1): (r0+i.r1).(u,v,0)". Without two separate dots and an "i", or when the vectors are
// neither equal nor opposite by negated, the plain concatenation is returned.
std::string phase_fact(const std::string& re, const std::string& im) {
  std::string x = rtrim(re) + rtrim(im);
  const int k1 = first_of(x, '.'), k2 = last_of(x, '.'), ki = first_of(x, 'i');
  if (k1 == 0 || k2 == k1 || ki == 0) return x;
  // The offsets skip ".(" after each constant and stop before the closing bracket: for the real
  // part that is followed by the sign and "i", for the imaginary part it is the last character.
  const std::string a = rtrim(part(x, k1 + 2, ki - 3));
  const std::string b = rtrim(part(x, k2 + 2, fortio::len_trim(x) - 1));
  bool minus = false;
  if (a != b) {
    if (negated(b) != a) return x;
    minus = true;
  }
  const int end = fortio::len_trim(x);
  // Both vectors are wiped, but the final ")" stays to close the new factor; its opening bracket
  // is put in after the colon.
  blank(x, k1, ki - 2);
  blank(x, k2, end - 1);
  // With opposite vectors the real one is kept, so the minus moves into the factor and replaces
  // the "+" before "i".
  if (minus && ki >= 2) x[static_cast<std::size_t>(ki - 2)] = '-';
  x = rtrim(string_utilities::pack_string(x));
  if (const int colon = first_of(x, ':'); colon > 0) insert_after(x, colon, " (");
  if (const int i = first_of(x, 'i'); i > 0) insert_after(x, i, ".");
  return x + ".(" + a + ")";
}

std::string sk_expression(int atom, const basis_vectors& basis, const std::vector<double>& constants) {
  const int a = atom - 1;
  const std::string head = fortio::write_str("(a,i2,a)", "       Sk(", atom, "): ");
  const auto tr = component_texts(basis, a, false, constants);
  // The head alone is 14 characters without its trailing blank, so the length test below 16 tells
  // whether a real part was written and a "+" is needed before "i".
  const std::string r = blank_texts(tr) ? head : head + rtrim(common_fact(tr[0], tr[1], tr[2]));
  const auto ti = component_texts(basis, a, true, constants);
  std::string i;
  if (!blank_texts(ti))
    i = (fortio::len_trim(r) < 16 ? "    i  " : "  + i  ") + rtrim(common_fact(ti[0], ti[1], ti[2]));
  std::string x = phase_fact(rtrim(string_utilities::pack_string(r)), rtrim(string_utilities::pack_string(i)));
  // Packing removed the blank after the colon and the joined factor already has one, so it is
  // added only where missing; the dot after "i" is handled likewise.
  if (const int colon = first_of(x, ':'); colon > 0 && colon < static_cast<int>(x.size()) &&
                                          x[static_cast<std::size_t>(colon)] != ' ')
    insert_after(x, colon, " ");
  if (const int ip = first_of(x, 'i'); ip > 0 && (ip == static_cast<int>(x.size()) ||
                                                  x[static_cast<std::size_t>(ip)] != '.'))
    insert_after(x, ip, ".");
  // The sequence ").(" arises only when phase_fact has joined two constants, and p >= 7 keeps the
  // name offsets inside the text.
  if (const auto p = x.find(").("); p != std::string::npos && p >= 7) {
    // "(r0+i.r1).(": the names end 6 and 1 characters before the ")" at p,
    // the sign stands 5 before it.
    const double ca = constant_value(constants, x.substr(p - 7, 2));
    double cb = constant_value(constants, x.substr(p - 2, 2));
    if (x[p - 5] == '-') cb = -cb;
    // The angle as a fraction of a full turn, from -0.5 to 0.5: constants 0.5 and 0.8660254 give
    // 60 degrees, or 0.1666667.
    const double phi = std::atan2(cb, ca) / (2.0 * std::numbers::pi);
    const std::string tail = rtrim(x.substr(p + 2));
    x = rtrim(x) + " = " + tail;
    std::string phase = phi >= 0.0 ? " . exp{ 2.pi.i.          }              "
                                   : " . exp{-2.pi.i.          }              ";
    // The sign is already in the chosen template, so the absolute value goes into the ten blanks
    // from index 15, exactly the width of f10.7.
    phase.replace(15, 10, fortio::write_str("(f10.7)", std::fabs(phi)));
    x = rtrim(x) + rtrim(phase);
  }
  return x;
}

}  // namespace mod_kovrep
