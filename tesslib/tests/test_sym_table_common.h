// Helpers shared by the space-group table tests: the operator fixture written
// from cctbx (tests/data/sym_table/hall_ops.txt), integer operator algebra modulo
// lattice translations, and a small reader of x,y,z texts. Independent of the
// library's own symmetry code on purpose.
#pragma once

#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace symtab_test {

// TESS_DATA_DIR has to be defined by the build as a string literal without a trailing slash.
inline std::string data_path(const std::string& name)
{
    return std::string(TESS_DATA_DIR) + "/sym_table/" + name;
}

// Removes blanks but not tabs. The test for empty comes first because back() on an empty string is
// undefined.
inline std::string rtrim(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Empty fields are kept: "a,,b" gives three parts and an empty string gives one. The callers'
// checks on the number of fields depend on this.
inline std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Operator with translations in 24ths, reduced to 0..23 where noted.
struct Op {
    std::array<int, 9> r{};  // row by row
    std::array<int, 3> t{};  // 24ths
    // Orders by rotation, then by translation. std::set uses this order to drop duplicates, so
    // translations must be reduced before insertion: 0 and 24 are the same operator but compare as
    // different.
    bool operator<(const Op& o) const { return r != o.r ? r < o.r : t < o.t; }
    bool operator==(const Op& o) const { return r == o.r && t == o.t; }
};

// The remainder of a negative number is negative or zero in C++, hence the second step: -6 gives
// -6, then 18.
inline int mod24(int v) { return ((v % 24) + 24) % 24; }

inline Op reduced(Op a)
{
    for (int& v : a.t) v = mod24(v);
    return a;
}

// Applying b and then a gives the rotation Ra*Rb and the translation Ra*tb + ta.
inline Op compose(const Op& a, const Op& b)  // a after b
{
    Op c;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            int s = 0;
            for (int k = 0; k < 3; ++k) s += a.r[3 * i + k] * b.r[3 * k + j];
            c.r[3 * i + j] = s;
        }
        int s = a.t[i];
        for (int k = 0; k < 3; ++k) s += a.r[3 * i + k] * b.t[k];
        c.t[i] = s;
    }
    return reduced(c);
}

inline int determinant(const std::array<int, 9>& m)
{
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// A group from the cctbx fixture.
struct Group {
    std::string hall;
    int number = 0;
    std::vector<std::array<int, 3>> centrings;  // 24ths, (0,0,0) first
    std::optional<std::array<int, 3>> inversion;
    std::vector<Op> reduced_ops;                // identity first
    // Every operator modulo lattice translations.
    std::vector<Op> all_ops() const
    {
        // The set merges operators that become equal after reduction and returns them in sorted
        // order, so identity first does not hold for the result.
        std::set<Op> s;
        for (const Op& o : reduced_ops) {
            std::vector<Op> both{o};
            if (inversion) {
                Op m;
                for (int k = 0; k < 9; ++k) m.r[k] = -o.r[k];
                // The inversion acts after the operator: x' = -(R x + t) + v, which gives -R and
                // -t + v.
                for (int k = 0; k < 3; ++k) m.t[k] = -o.t[k] + (*inversion)[k];
                both.push_back(m);
            }
            for (const Op& b : both)
                for (const auto& c : centrings) {
                    // Works on a copy so that each centring is added to the original translation
                    // and not to the previous sum.
                    Op x = b;
                    for (int k = 0; k < 3; ++k) x.t[k] += c[k];
                    s.insert(reduced(x));
                }
        }
        return {s.begin(), s.end()};
    }
};

// Lower-case digits only; any other character throws, so a damaged fixture stops the test.
inline int base12(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c == 'a') return 10;
    if (c == 'b') return 11;
    throw std::runtime_error(std::string("bad base-12 digit ") + c);
}

inline std::array<int, 3> vec12(const std::string& s)
{
    if (s.size() != 3) throw std::runtime_error("bad vector " + s);
    // The digits count twelfths, and doubling gives 24ths: '6' becomes 12, which is 1/2, and 'a'
    // becomes 20, which is 5/6.
    return {2 * base12(s[0]), 2 * base12(s[1]), 2 * base12(s[2])};
}

inline const std::map<std::string, Group>& groups()
{
    // The file is read on the first call and the table is kept until the program ends, so
    // references into it stay valid. If reading throws, the next call tries again.
    static const std::map<std::string, Group> table = [] {
        std::map<std::string, Group> m;
        std::ifstream in(data_path("hall_ops.txt"));
        if (!in) throw std::runtime_error("cannot open hall_ops.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            const auto f = split(line, '\t');
            if (f.size() != 5) throw std::runtime_error("bad line " + line);
            Group g;
            g.hall = f[0];
            g.number = std::atoi(f[1].c_str());
            // The zero vector is not taken from the file. Without it all_ops would lose the
            // uncentred operators, and for a primitive lattice would return nothing.
            g.centrings.push_back({0, 0, 0});
            if (f[2] != "-")
                for (const auto& c : split(f[2], ' ')) g.centrings.push_back(vec12(c));
            if (f[3] != "-") g.inversion = vec12(f[3]);
            for (const auto& o : split(f[4], ' ')) {
                if (o.size() != 12) throw std::runtime_error("bad op " + o);
                Op op;
                // An operator has 12 characters: nine signs for the rotation, row by row, then
                // three base-12 digits for the translation.
                for (int k = 0; k < 9; ++k) op.r[k] = o[k] == '-' ? -1 : o[k] == '+' ? 1 : 0;
                const auto t = vec12(o.substr(9));
                for (int k = 0; k < 3; ++k) op.t[k] = t[k];
                g.reduced_ops.push_back(op);
            }
            m[g.hall] = g;
        }
        return m;
    }();
    return table;
}

inline const Group& group(const std::string& hall)
{
    const auto& g = groups();
    const auto it = g.find(hall);
    if (it == g.end()) throw std::runtime_error("no fixture group for " + hall);
    return it->second;
}

// Affine map read from an x,y,z text: rows of integer coefficients and a
// constant in 24ths. Accepts signed terms such as x, -2y, 3z, 2*x, fractions
// n/d with d dividing 24, integers, and blanks anywhere. nullopt on any other text.
struct Affine {
    std::array<int, 9> m{};
    std::array<int, 3> t{};  // 24ths, not reduced
};

// Works term by term on each row. In "-2x+y+1/4" the first term adds -2 to x, the second adds 1 to
// y, and the last adds 6 to the constant.
inline std::optional<Affine> parse_xyz(const std::string& text)
{
    std::string s;
    for (char c : text)
        if (c != ' ') s += c;
    const auto parts = split(s, ',');
    if (parts.size() != 3) return std::nullopt;
    Affine a;
    for (int row = 0; row < 3; ++row) {
        const std::string& p = parts[static_cast<std::size_t>(row)];
        if (p.empty()) return std::nullopt;
        std::size_t i = 0;
        while (i < p.size()) {
            int sign = 1;
            if (p[i] == '+' || p[i] == '-') {
                sign = p[i] == '-' ? -1 : 1;
                ++i;
            } else if (i != 0) {
                // Every term after the first needs a sign, so "xy" is refused instead of being
                // read as two terms.
                return std::nullopt;
            }
            std::size_t j = i;
            while (j < p.size() && p[j] >= '0' && p[j] <= '9') ++j;
            const bool has_num = j > i;
            // A letter without a number has the coefficient 1.
            const int num = has_num ? std::atoi(p.substr(i, j - i).c_str()) : 1;
            if (j < p.size() && p[j] == '*') ++j;
            if (j < p.size() && (p[j] == 'x' || p[j] == 'y' || p[j] == 'z')) {
                // Coefficients are added, so "x+x" gives 2. The letter selects the column: y in
                // the third row goes to index 3*2 + 1 = 7.
                a.m[static_cast<std::size_t>(3 * row + (p[j] - 'x'))] += sign * num;
                i = j + 1;
                continue;
            }
            if (!has_num) return std::nullopt;
            int den = 1;
            if (j < p.size() && p[j] == '/') {
                std::size_t k = j + 1;
                while (k < p.size() && p[k] >= '0' && p[k] <= '9') ++k;
                if (k == j + 1) return std::nullopt;
                den = std::atoi(p.substr(j + 1, k - j - 1).c_str());
                j = k;
            }
            // Zero is rejected before the remainder is taken, and the divisibility test keeps the
            // result exact: "-15/8" becomes -15 * 3 = -45 in 24ths.
            if (den <= 0 || 24 % den != 0) return std::nullopt;
            a.t[static_cast<std::size_t>(row)] += sign * num * (24 / den);
            i = j;
        }
    }
    return a;
}

inline std::optional<Op> parse_op(const std::string& text)
{
    const auto a = parse_xyz(text);
    if (!a) return std::nullopt;
    Op o;
    o.r = a->m;
    o.t = a->t;
    return reduced(o);
}

}  // namespace symtab_test
