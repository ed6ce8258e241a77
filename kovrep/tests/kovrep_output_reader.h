// Test helpers: the blocks of a .pn file read back record by record, as the
// refinement program's control-file reader takes them (the symbol line,
// the count and indicator lines, then per atom a SYMM, a BASR and a BASI
// line, numbers free-format from column 5); the basis-function sections of
// a listing; and the value of a coefficient expression Sk(i) for each
// coefficient letter.
#pragma once

#include <array>
#include <cctype>
#include <complex>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kovrep_test {

using cplx = std::complex<double>;

inline std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

inline bool starts(const std::string& s, std::string_view p) { return s.rfind(p, 0) == 0; }

inline std::vector<double> numbers_from(const std::string& text) {
  std::istringstream is(text);
  std::vector<double> v;
  for (double x; is >> x;) v.push_back(x);
  return v;
}

struct pn_block {
  int irrep = 0, site = 0;
  std::string group_line;
  std::array<int, 5> counts{};  // Nsym Cen Laue Ireps N_Bas
  std::vector<int> indicators;
  std::vector<std::string> symm;                 // the operator, from column 6
  std::vector<std::vector<cplx>> components;     // per atom: 3 N_Bas values, BASR + i BASI
  std::vector<std::string> errors;               // what the reader would refuse
  int n_bas() const { return counts[4]; }
  // Basis vector b (from 0) as 3n components, atom by atom.
  std::vector<cplx> vector(int b) const {
    std::vector<cplx> v;
    for (const auto& atom : components)
      for (int c = 0; c < 3; ++c) v.push_back(atom[static_cast<std::size_t>(3 * b + c)]);
    return v;
  }
};

// The blocks of a .pn file in order.
inline std::vector<pn_block> read_pn(const std::string& path) {
  const auto lines = read_lines(path);
  std::vector<pn_block> blocks;
  int irrep = 0, site = 0;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    if (starts(lines[l], "    Representation number    : ")) {
      irrep = std::stoi(lines[l].substr(31, 2));
      site = std::stoi(lines[l].substr(44, 2));
    }
    if (lines[l] != " ----- Block-of-lines for PCR start just below this line") continue;
    pn_block b;
    b.irrep = irrep;
    b.site = site;
    std::size_t at = l + 1;
    // Lines read through the field reader pass over comments and blank
    // lines; raw lines pass over comments only.
    auto field_line = [&]() -> std::string {
      while (at < lines.size() && (lines[at].empty() || lines[at][0] == '!' || lines[at][0] == '#' ||
                                   lines[at].find_first_not_of(' ') == std::string::npos))
        ++at;
      return at < lines.size() ? lines[at++] : std::string();
    };
    auto raw_line = [&]() -> std::string {
      while (at < lines.size() && !lines[at].empty() && lines[at][0] == '!') ++at;
      return at < lines.size() ? lines[at++] : std::string();
    };
    b.group_line = raw_line();
    const auto counts = numbers_from(field_line());
    if (counts.size() != 5) b.errors.push_back("count line");
    for (std::size_t i = 0; i < std::min<std::size_t>(5, counts.size()); ++i) b.counts[i] = static_cast<int>(counts[i]);
    // Twelve indicators to a line: the reader takes one line, and at most
    // twelve basis functions.
    while (static_cast<int>(b.indicators.size()) < b.n_bas()) {
      const auto values = numbers_from(field_line());
      if (values.empty()) break;
      for (const double x : values) b.indicators.push_back(static_cast<int>(x));
    }
    if (static_cast<int>(b.indicators.size()) != b.n_bas()) b.errors.push_back("indicator line");
    for (int a = 0; a < b.counts[0]; ++a) {
      const std::string s = raw_line(), r = raw_line(), i = raw_line();
      if (!starts(s, "SYMM ") || !starts(r, "BASR") || !starts(i, "BASI")) {
        b.errors.push_back("atom " + std::to_string(a + 1) + ": not SYMM, BASR, BASI");
        break;
      }
      b.symm.push_back(s.substr(5));
      const auto re = numbers_from(r.substr(4)), im = numbers_from(i.substr(4));
      if (static_cast<int>(re.size()) != 3 * b.n_bas() || static_cast<int>(im.size()) != 3 * b.n_bas()) {
        b.errors.push_back("atom " + std::to_string(a + 1) + ": fewer basis functions than asked");
        break;
      }
      std::vector<cplx> comp;
      for (std::size_t k = 0; k < re.size(); ++k) comp.emplace_back(re[k], im[k]);
      b.components.push_back(comp);
    }
    if (raw_line() != " ----- End-of-block of lines for PCR ") b.errors.push_back("no end line");
    blocks.push_back(b);
  }
  return blocks;
}

// One representation's section of the listing: its Sk texts (after the
// colon) and its real constants.
struct listing_section {
  int irrep = 0;
  std::vector<std::string> sk;
  std::map<std::string, double> constants;
};

inline std::vector<listing_section> read_sections(const std::string& path) {
  std::vector<listing_section> out;
  for (const auto& line : read_lines(path)) {
    if (starts(line, " => Basis functions of Representation IRrep(")) {
      out.push_back({});
      out.back().irrep = std::stoi(line.substr(44, 2));
    } else if (!out.empty() && starts(line, "       Sk(")) {
      const auto colon = line.find(": ");
      out.back().sk.push_back(line.substr(colon + 2, line.find_last_not_of(' ') - colon - 1));
    } else if (!out.empty() && starts(line, "          ") && line.find(" = ") != std::string::npos &&
               line.find("Sk(") == std::string::npos) {
      std::istringstream is(line);
      for (std::string name, eq; is >> name >> eq;) {
        double v = 0.0;
        is >> v;
        out.back().constants[name] = v;
      }
    }
  }
  return out;
}

// The value of a coefficient expression for each coefficient letter: the
// Fourier coefficient when that letter is 1 and every other is 0.
class sk_value {
 public:
  sk_value(const std::string& text, const std::map<std::string, double>& constants) : k_(constants) {
    std::string t = text.substr(0, text.find(" = "));
    cplx factor = 1.0;
    // (Qa+i.Qb).(A) or (Qa-i.Qb).(A)
    if (t.size() > 10 && t[0] == '(' && t.find(").(") == 8 && t.substr(4, 2) == "i.") {
      factor = cplx(constant(t.substr(1, 2)), (t[3] == '-' ? -1.0 : 1.0) * constant(t.substr(6, 2)));
      part(t.substr(10), factor);
      return;
    }
    std::string re = t, im;
    if (starts(t, "i.")) {
      re.clear();
      im = t.substr(2);
    } else if (const auto p = t.find("+i."); p != std::string::npos) {
      re = t.substr(0, p);
      im = t.substr(p + 3);
    }
    if (!re.empty()) part(re, 1.0);
    if (!im.empty()) part(im, cplx(0.0, 1.0));
  }
  bool ok() const { return ok_; }
  // The three components for letter L (zero when L does not occur).
  std::array<cplx, 3> of(char letter) const {
    const auto it = v_.find(letter);
    return it == v_.end() ? std::array<cplx, 3>{} : it->second;
  }

 private:
  void part(std::string t, cplx factor) {
    if (t.size() > 3 && t[2] == '.' && t[3] == '(') {
      factor *= constant(t.substr(0, 2));
      t = t.substr(3);
    }
    if (t.size() < 2 || t.front() != '(' || t.back() != ')') {
      ok_ = false;
      return;
    }
    std::istringstream is(t.substr(1, t.size() - 2));
    std::string comp;
    for (int c = 0; c < 3 && std::getline(is, comp, ','); ++c) component(comp, c, factor);
  }
  void component(const std::string& s, int c, cplx factor) {
    if (s == "0") return;
    std::size_t i = 0;
    while (i < s.size()) {
      double coef = 1.0;
      if (s[i] == '+' || s[i] == '-') coef = s[i++] == '-' ? -1.0 : 1.0;
      if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) coef *= s[i++] - '0';
      if (i + 2 < s.size() && s[i + 2] == '.') {
        coef *= constant(s.substr(i, 2));
        i += 3;
      }
      if (i >= s.size()) {
        ok_ = false;
        return;
      }
      v_[s[i++]][static_cast<std::size_t>(c)] += factor * coef;
    }
  }
  double constant(const std::string& name) {
    const auto it = k_.find(name);
    if (it == k_.end()) ok_ = false;
    return it == k_.end() ? 0.0 : it->second;
  }

  std::map<std::string, double> k_;
  std::map<char, std::array<cplx, 3>> v_;
  bool ok_ = true;
};

}  // namespace kovrep_test
