// Wyckoff-position table (Wyckoff_Info): contents, lifecycle, and each special
// position against the Wyckoff tables of cctbx (letters, multiplicities, orbits).
#include "TSLB_sym_table.h"

#include <gtest/gtest.h>

#include <cmath>

#include "test_sym_table_common.h"

using namespace symmetry_tables;
using symtab_test::rtrim;

namespace {

// One expected table row. `row` counts from 1 as Wyckoff_Info does, and `key` and `texts` are
// written without the trailing blanks the table stores, so the test pads them before comparing.
// `count` must not exceed the number of texts, because it bounds the loop that indexes them.
struct Row {
    int row;
    const char* key;
    int count;
    std::vector<const char*> texts;
};

const Row telling_rows[] = {
    {2, "P -1", 8, {"0,0,0", "0,0,1/2", "0,1/2,0", "1/2,0,0", "1/2,1/2,0", "1/2,0,1/2", "0,1/2,1/2", "1/2,1/2,1/2"}},
    {16, "C 2/M", 9, {"0,0,0", "0,1/2,0", "0,0,1/2", "0,1/2,1/2", "1/4,1/4,0", "1/4,1/4,1/2", "0,y,0", "0,y,1/2", "x,0,z"}},
    {22, "P 21/C", 4, {"0,0,0", "1/2,0,0", "0,0,1/2", "1/2,0,1/2"}},
    {60, "P N N N:1", 12, {"0,0,0", "1/2,0,0", "0,0,1/2", "0,1/2,0", "1/4,1/4,1/4", "3/4,3/4,3/4", "x,0,0", "x,0,1/2", "0,y,0", "1/2,y,0", "0,0,z", "0,1/2,z"}},
    {61, "P N N N:2", 12, {"1/4,1/4,1/4", "3/4,1/4,1/4", "1/4,1/4,3/4", "1/4,3/4,1/4", "1/2,1/2,1/2", "0,0,0", "x,1/4,1/4", "x,1/4,3/4", "1/4,y,1/4", "3/4,y,1/4", "1/4,1/4,z", "1/4,3/4,z"}},
    {117, "I 4 2 2", 10, {"0,0,0", "0,0,1/2", "0,1/2,0", "0,1/2,1/4", "0,0,z", "0,1/2,z", "x,x,0", "x,0,0", "x,0,1/2", "x,x+1/2,1/4"}},
    {176, "R 3", 1, {"0,0,z"}},
    {177, "R 3:R", 1, {"x,x,x"}},
    {201, "R -3 M", 8, {"0,0,0", "0,0,1/2", "0,0,z", "1/2,0,1/2", "1/2,0,0", "x,0,0", "x,0,1/2", "x,-x,z"}},
    {202, "R -3 M:R", 8, {"0,0,0", "1/2,1/2,1/2", "x,x,x", "1/2,0,0", "0,1/2,1/2", "x,-x,0", "x,-x,1/2", "x,x,z"}},
    {273, "I A -3 D", 7, {"0,0,0", "1/8,1/8,1/8", "1/8,0,1/4", "3/8,0,1/4", "x,x,x", "x,0,1/4", "1/8,y,-y+1/4"}},
};

// The position in this list is the row number: "P 1" is row 1 and "I A -3 D" row 273. The pieces
// join into one string, so each line but the last has to end in ';' or two keys would merge into
// one and the count of 273 would fail.
const char* const keys =
    "P 1;P -1;P 2;P 21;C 2;A 2;I 2;P M;P C;C M;A M;I M;C C;P 2/M;P 21/M;C 2/M;A 2/M;I 2/M;"
    "P 2/C;P 2/N;P 2/A;P 21/C;P 21/N;P 21/A;C 2/C;A 2/N;I 2/A;P 2 2 2;P 2 2 21;P 21 21 2;"
    "P 21 21 21;C 2 2 21;C 2 2 2;F 2 2 2;I 2 2 2;I 21 21 21;P M M 2;P M C 21;P C C 2;P M A 2;"
    "P C A 21;P N C 2;P M N 21;P B A 2;P N A 21;P N N 2;C M M 2;C M C 21;C C C 2;A M M 2;"
    "A B M 2;A M A 2;A B A 2;F M M 2;F D D 2;I M M 2;I B A 2;I M A 2;P M M M;P N N N:1;"
    "P N N N:2;P C C M;P B A N:1;P B A N:2;P M M A;P N N A;P M N A;P C C A;P B A M;P C C N;"
    "P B C M;P N N M;P M M N:1;P M M N:2;P B C N;P B C A;P N M A;C M C M;C M C A;C M M M;"
    "C C C M;C M M A;C C C A:1;C C C A:2;F M M M;F D D D:1;F D D D:2;I M M M;I B A M;I B C A;"
    "I M M A;P 4;P 41;P 42;P 43;I 4;I 41;P -4;I -4;P 4/M;P 42/M;P 4/N:1;P 4/N:2;P 42/N:1;"
    "P 42/N:2;I 4/M;I 41/A:1;I 41/A:2;P 4 2 2;P 4 21 2;P 41 2 2;P 41 21 2;P 42 2 2;P 42 21 2;"
    "P 43 2 2;P 43 21 2;I 4 2 2;I 41 2 2;P 4 M M;P 4 B M;P 42 C M;P 42 N M;P 4 C C;P 4 N C;"
    "P 42 M C;P 42 B C;I 4 M M;I 4 C M;I 41 M D;I 41 C D;P -4 2 M;P -4 2 C;P -4 21 M;P -4 21 C;"
    "P -4 M 2;P -4 C 2;P -4 B 2;P -4 N 2;I -4 M 2;I -4 C 2;I -4 2 M;I -4 2 D;P 4/M M M;"
    "P 4/M C C;P 4/N B M:1;P 4/N B M:2;P 4/N N C:1;P 4/N N C:2;P 4/M B M;P 4/M N C;P 4/N M M:1;"
    "P 4/N M M:2;P 4/N C C:1;P 4/N C C:2;P 42/M M C;P 42/M C M;P 42/N B C:1;P 42/N B C:2;"
    "P 42/N N M:1;P 42/N N M:2;P 42/M B C;P 42/M N M;P 42/N M C:1;P 42/N M C:2;P 42/N C M:1;"
    "P 42/N C M:2;I 4/M M M;I 4/M C M;I 41/A M D:1;I 41/A M D:2;I 41/A C D:1;I 41/A C D:2;P 3;"
    "P 31;P 32;R 3;R 3:R;P -3;R -3;R -3:R;P 3 1 2;P 3 2 1;P 31 1 2;P 31 2 1;P 32 1 2;P 32 2 1;"
    "R 3 2;R 3 2:R;P 3 M 1;P 3 1 M;P 3 C 1;P 3 1 C;R 3 M;R 3 M:R;R 3 C;R 3 C:R;P -3 1 M;"
    "P -3 1 C;P -3 M 1;P -3 C 1;R -3 M;R -3 M:R;R -3 C;R -3 C:R;P 6;P 61;P 65;P 62;P 64;P 63;"
    "P -6;P 6/M;P 63/M;P 6 2 2;P 61 2 2;P 65 2 2;P 62 2 2;P 64 2 2;P 63 2 2;P 6 M M;P 6 C C;"
    "P 63 C M;P 63 M C;P -6 M 2;P -6 C 2;P -6 2 M;P -6 2 C;P 6/M M M;P 6/M C C;P 63/M C M;"
    "P 63/M M C;P 2 3;F 2 3;I 2 3;P 21 3;I 21 3;P M -3;P N -3:1;P N -3:2;F M -3;F D -3:1;"
    "F D -3:2;I M -3;P A -3;I A -3;P 4 3 2;P 42 3 2;F 4 3 2;F 41 3 2;I 4 3 2;P 43 3 2;P 41 3 2;"
    "I 41 3 2;P -4 3 M;F -4 3 M;I -4 3 M;P -4 3 N;F -4 3 C;I -4 3 D;P M -3 M;P N -3 N:1;"
    "P N -3 N:2;P M -3 N;P N -3 M:1;P N -3 M:2;F M -3 M;F M -3 C;F D -3 M:1;F D -3 M:2;"
    "F D -3 C:1;F D -3 C:2;I M -3 M;I A -3 D"
    ;

// Linear scan that returns the 1-based row of the first match, or 0, which is no row, when nothing
// matches. The comparison is exact in case and trailing blanks, so callers pass a key already
// padded to the stored width, normally through key12.
int find_key(const std::string& key12)
{
    for (int i = 1; i <= Wyckoff_Info.size(); ++i)
        if (Wyckoff_Info(i).group_symbol == key12) return i;
    return 0;
}

// Pads or cuts to exactly 12 characters, the width of the stored group symbol. "P 1" gains nine
// blanks, while "P 42/N N M:1" already fills the field.
std::string key12(const std::string& s) { return (s + std::string(12, ' ')).substr(0, 12); }

class WyckoffInfo : public ::testing::Test {
protected:
    // Runs before each test of this fixture, so none of them depends on the lifecycle test having
    // left the table built or unchanged.
    void SetUp() override { set_wyckoff_info(); }
};

}  // namespace

TEST(WyckoffInfoLifecycle, AbsentBuiltRebuiltReleased)
{
    remove_wyckoff_info();
    // The second call checks that releasing a table that is already absent is harmless. The first
    // one makes the starting state independent of which tests ran earlier.
    remove_wyckoff_info();
    EXPECT_FALSE(Wyckoff_Info.allocated());
    set_wyckoff_info();
    ASSERT_TRUE(Wyckoff_Info.allocated());
    ASSERT_EQ(Wyckoff_Info.size(), 273);
    // The address is kept to show that a second build refills the same storage. It is compared
    // only before the release below, after which it must not be used. `saved` is a copy and stays
    // valid throughout.
    const auto* first = &Wyckoff_Info(1);
    const std::string saved = Wyckoff_Info(59).representatives(26);
    // Two kinds of damage: a text in use (the last position of P M M M) and a slot that should be
    // blank, since P 1 has no positions. A rebuild must restore both, so it has to write the
    // unused slots too.
    Wyckoff_Info(59).representatives(26) = "changed";
    Wyckoff_Info(1).representatives(3) = "junk";
    set_wyckoff_info();
    EXPECT_EQ(&Wyckoff_Info(1), first);
    EXPECT_EQ(Wyckoff_Info(59).representatives(26), saved);
    EXPECT_EQ(Wyckoff_Info(1).representatives(3), std::string(15, ' '));
    remove_wyckoff_info();
    EXPECT_FALSE(Wyckoff_Info.allocated());
    set_wyckoff_info();
    EXPECT_EQ(Wyckoff_Info(59).representatives(26), saved);
}

TEST_F(WyckoffInfo, TellingRowsExact)
{
    for (const auto& r : telling_rows) {
        SCOPED_TRACE(r.key);
        const auto& w = Wyckoff_Info(r.row);
        EXPECT_EQ(w.group_symbol, key12(r.key));
        // Fatal on mismatch, so that the loop below doesn't go on comparing texts against a row of
        // another length.
        ASSERT_EQ(w.num_orbits, r.count);
        for (int k = 1; k <= r.count; ++k)
            EXPECT_EQ(w.representatives(k), (std::string(r.texts[static_cast<std::size_t>(k - 1)]) + std::string(15, ' ')).substr(0, 15));
    }
    // P M M M: the eight points, the twelve lines, then the six planes
    const auto& pmmm = Wyckoff_Info(59);
    ASSERT_EQ(rtrim(pmmm.group_symbol), "P M M M");
    ASSERT_EQ(pmmm.num_orbits, 26);
    EXPECT_EQ(rtrim(pmmm.representatives(1)), "0,0,0");
    EXPECT_EQ(rtrim(pmmm.representatives(8)), "1/2,1/2,1/2");
    EXPECT_EQ(rtrim(pmmm.representatives(9)), "x,0,0");
    EXPECT_EQ(rtrim(pmmm.representatives(20)), "1/2,1/2,z");
    const char* planes[] = {"0,y,z", "1/2,y,z", "x,0,z", "x,1/2,z", "x,y,0", "x,y,1/2"};
    // Slots 21 to 26 follow the 8 points and 12 lines, and they use up the 26 slots a row has.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(rtrim(pmmm.representatives(21 + k)), planes[k]);
}

TEST_F(WyckoffInfo, KeysInRowOrderAndWidths)
{
    const auto ks = symtab_test::split(keys, ';');
    // Fatal, because the loop below indexes the split keys by row number up to 273.
    ASSERT_EQ(ks.size(), 273u);
    for (int i = 1; i <= 273; ++i) {
        const auto& w = Wyckoff_Info(i);
        EXPECT_EQ(w.group_symbol, key12(ks[static_cast<std::size_t>(i - 1)])) << i;
        ASSERT_GE(w.num_orbits, 0);
        ASSERT_LE(w.num_orbits, 26);
        for (int k = 1; k <= 26; ++k) {
            const std::string& t = w.representatives(k);
            ASSERT_EQ(t.size(), 15u);
            if (k > w.num_orbits) {
                // Slots past num_orbits must hold blanks at full width, not an empty string or
                // leftovers of another row.
                EXPECT_EQ(t, std::string(15, ' ')) << i << " " << k;
            }
        }
    }
    // keys are unique, so a scan finds one row per key
    for (int i = 1; i <= 273; ++i) EXPECT_EQ(find_key(Wyckoff_Info(i).group_symbol), i);
}

TEST_F(WyckoffInfo, LookupsByKey)
{
    EXPECT_EQ(find_key(key12("P 1")), 1);
    EXPECT_EQ(Wyckoff_Info(1).num_orbits, 0);
    // Groups whose rows hold no special position. Together with the count of empty rows below,
    // which must also be 13, this shows that no other row is empty.
    const char* none[] = {"P 1", "P 21", "P C", "C C", "P 21 21 21", "P C A 21", "P N A 21",
                          "P 41", "P 43", "P 31", "P 32", "P 61", "P 65"};
    for (const char* k : none) EXPECT_EQ(Wyckoff_Info(find_key(key12(k))).num_orbits, 0) << k;
    int zero = 0;
    for (const auto& w : Wyckoff_Info) zero += w.num_orbits == 0;
    EXPECT_EQ(zero, 13);
    // settings that have no row
    for (const char* k : {"P N N N", "P 1 21/C 1", "p 21/c", "P 2/M 1 1", "R 3:H"})
        EXPECT_EQ(find_key(key12(k)), 0) << k;
    // The suffix is part of the key: "P N N N" alone finds nothing above, while "P N N N:1" finds
    // its row.
    EXPECT_EQ(Wyckoff_Info(find_key(key12("P N N N:1"))).num_orbits, 12);
    EXPECT_EQ(rtrim(Wyckoff_Info(find_key(key12("R 3"))).representatives(1)), "0,0,z");
    EXPECT_EQ(rtrim(Wyckoff_Info(find_key(key12("R 3:R"))).representatives(1)), "x,x,x");
    EXPECT_EQ(Wyckoff_Info(find_key(key12("P 21/C"))).num_orbits, 4);
}

TEST_F(WyckoffInfo, TextForm)
{
    for (const auto& w : Wyckoff_Info)
        for (int k = 1; k <= w.num_orbits; ++k) {
            const std::string t = rtrim(w.representatives(k));
            SCOPED_TRACE(rtrim(w.group_symbol) + " " + t);
            ASSERT_FALSE(t.empty());
            // The bound is reached by "1/8,y,-y+1/4", which has exactly 12 characters.
            EXPECT_LE(t.size(), 12u);
            EXPECT_EQ(t.find_first_not_of("0123456789/,+-xyz"), std::string::npos);
            const auto parts = symtab_test::split(t, ',');
            ASSERT_EQ(parts.size(), 3u);
            for (const auto& p : parts) {
                ASSERT_FALSE(p.empty());
                EXPECT_NE(p[0], '+');
                const auto slash = p.find('/');
                if (slash != std::string::npos) {
                    // The slash must be the last character but one, so a fraction has a one-digit
                    // denominator and ends its part. In "x+1/2" the slash is at index 3 and the
                    // size is 5; "1/2+x" would fail.
                    EXPECT_EQ(p.size(), slash + 2) << "one-digit denominator";
                }
            }
            EXPECT_TRUE(symtab_test::parse_xyz(t).has_value());
        }
}

namespace {

using Mat = std::array<double, 9>;

// Gauss-Jordan elimination on a by-value copy, so the caller's vectors stay intact. For (1,1,0)
// and (-1,-1,0) the first is the pivot, the factor is -1 and the second becomes zero, giving rank
// 1. An empty set has rank 0.
int rank_of(std::vector<std::array<double, 3>> cols)
{
    // rank of a set of 3-vectors
    int r = 0;
    for (int c = 0; c < 3 && r < static_cast<int>(cols.size()); ++c) {
        int piv = -1;
        // The search starts at r because earlier vectors already serve as pivots. The tolerance
        // keeps rounding residue from the divisions by 24 from counting as an independent
        // direction.
        for (int i = r; i < static_cast<int>(cols.size()); ++i)
            if (std::fabs(cols[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)]) > 1e-9) {
                piv = i;
                break;
            }
        if (piv < 0) continue;
        std::swap(cols[static_cast<std::size_t>(r)], cols[static_cast<std::size_t>(piv)]);
        const auto p = cols[static_cast<std::size_t>(r)];
        for (std::size_t i = 0; i < cols.size(); ++i) {
            // The pivot must be skipped, or it would be subtracted from itself and vanish.
            if (static_cast<int>(i) == r) continue;
            const double f = cols[i][static_cast<std::size_t>(c)] / p[static_cast<std::size_t>(c)];
            for (int k = 0; k < 3; ++k) cols[i][static_cast<std::size_t>(k)] -= f * p[static_cast<std::size_t>(k)];
        }
        ++r;
    }
    return r;
}

// An affine set {M p + t} of fractional coordinates.
struct Set {
    // Row-major, one row per coordinate, so the columns are the directions the set extends in. For
    // x,x,0 the only non-zero column is (1,1,0): a line. A fixed point has a zero matrix.
    Mat m{};
    std::array<double, 3> t{};
    std::vector<std::array<double, 3>> columns() const
    {
        std::vector<std::array<double, 3>> c;
        for (int j = 0; j < 3; ++j) c.push_back({m[static_cast<std::size_t>(j)], m[static_cast<std::size_t>(3 + j)], m[static_cast<std::size_t>(6 + j)]});
        return c;
    }
};

Set set_of(const symtab_test::Affine& a)
{
    Set s;
    for (int k = 0; k < 9; ++k) s.m[static_cast<std::size_t>(k)] = a.m[static_cast<std::size_t>(k)];
    // Parsed translations are counted in 24ths, so 1/4 arrives as 6 and becomes 0.25 here.
    for (int k = 0; k < 3; ++k) s.t[static_cast<std::size_t>(k)] = a.t[static_cast<std::size_t>(k)] / 24.0;
    return s;
}

// Applies the operator (R,T) to the whole set: the matrix becomes R·M and the offset R·t + T. With
// -x,y+1/2,-z+1/2 the point 0,0,1/2 goes to 0,1/2,0. The offset is not brought back into the cell;
// same_set and its lattice shifts allow for that.
Set image(const symtab_test::Op& o, const Set& s)
{
    Set r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double v = 0;
            for (int k = 0; k < 3; ++k) v += o.r[static_cast<std::size_t>(3 * i + k)] * s.m[static_cast<std::size_t>(3 * k + j)];
            r.m[static_cast<std::size_t>(3 * i + j)] = v;
        }
        double v = o.t[static_cast<std::size_t>(i)] / 24.0;
        for (int k = 0; k < 3; ++k) v += o.r[static_cast<std::size_t>(3 * i + k)] * s.t[static_cast<std::size_t>(k)];
        r.t[static_cast<std::size_t>(i)] = v;
    }
    return r;
}

// The two sets are equal modulo lattice translations.
bool same_set(const Set& a, const Set& b)
{
    // First the directions: both sets must have equal rank, and pooling their columns must not
    // raise it. Then the offset between them, less some lattice shift, must lie in that span. For
    // x,x+1/2,1/4 and x+1/2,x,1/4 the offset is (1/2,-1/2,0); the shift (0,-1,0) turns it into
    // (1/2,1/2,0), which lies along the line, so the sets are equal.
    auto ca = a.columns(), cb = b.columns();
    const int ra = rank_of(ca);
    if (rank_of(cb) != ra) return false;
    auto both = ca;
    both.insert(both.end(), cb.begin(), cb.end());
    if (rank_of(both) != ra) return false;
    // Offsets are not reduced to one cell, so several cells are tried each way. Sets that coincide
    // only after a shift of more than three cells along an axis would be reported as different.
    for (int n0 = -3; n0 <= 3; ++n0)
        for (int n1 = -3; n1 <= 3; ++n1)
            for (int n2 = -3; n2 <= 3; ++n2) {
                auto c = ca;
                c.push_back({b.t[0] - a.t[0] - n0, b.t[1] - a.t[1] - n1, b.t[2] - a.t[2] - n2});
                if (rank_of(c) == ra) return true;
            }
    return false;
}

// Number of distinct images of a point modulo lattice translations.
int multiplicity(const std::vector<symtab_test::Op>& ops, const Set& s)
{
    // Arbitrary parameter values away from simple fractions. With a value such as 0, x,0,0 would
    // land on a more symmetric point and have too few distinct images.
    const double p[3] = {0.1123, 0.2571, 0.3719};
    double q[3];
    for (int i = 0; i < 3; ++i)
        q[i] = s.m[static_cast<std::size_t>(3 * i)] * p[0] + s.m[static_cast<std::size_t>(3 * i + 1)] * p[1] +
               s.m[static_cast<std::size_t>(3 * i + 2)] * p[2] + s.t[static_cast<std::size_t>(i)];
    std::vector<std::array<double, 3>> seen;
    for (const auto& o : ops) {
        std::array<double, 3> v{};
        for (int i = 0; i < 3; ++i) {
            double x = o.t[static_cast<std::size_t>(i)] / 24.0;
            for (int k = 0; k < 3; ++k) x += o.r[static_cast<std::size_t>(3 * i + k)] * q[k];
            // Brings each coordinate into one cell, for example -0.25 to 0.75, so images that
            // differ by a lattice translation compare equal.
            v[static_cast<std::size_t>(i)] = x - std::floor(x);
        }
        bool dup = false;
        for (const auto& w : seen) {
            bool eq = true;
            for (int i = 0; i < 3; ++i) {
                double d = std::fabs(w[static_cast<std::size_t>(i)] - v[static_cast<std::size_t>(i)]);
                // Distance around the cell: 0.99999999 and 0 are neighbours, which matters when
                // rounding leaves a coordinate just below a whole number.
                d = std::min(d, 1.0 - d);
                eq = eq && d < 1e-7;
            }
            if (eq) {
                dup = true;
                break;
            }
        }
        if (!dup) seen.push_back(v);
    }
    return static_cast<int>(seen.size());
}

}  // namespace

// Letter by letter, each representative lies in the orbit of the position that
// cctbx gives the same letter, with cctbx's multiplicity.
TEST_F(WyckoffInfo, PositionsAgreeWithCctbx)
{
    std::ifstream in(symtab_test::data_path("wyckoff_cctbx.txt"));
    // Without this a missing data file would only show up as a wrong row count at the end.
    ASSERT_TRUE(in);
    std::string line;
    int row = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Only data lines count, so the file has to list the groups in the table's row order. The
        // symbol check below catches any slip.
        ++row;
        const auto f = symtab_test::split(line, '\t');
        ASSERT_EQ(f.size(), 3u);
        const auto& w = Wyckoff_Info(row);
        SCOPED_TRACE(f[0]);
        ASSERT_EQ(rtrim(w.group_symbol), f[0]);
        const auto ops = symtab_test::group(f[1]).all_ops();
        std::vector<std::string> pos;
        // A group without special positions has an empty third field. Leaving the list empty makes
        // its size 0, to match num_orbits.
        if (!f[2].empty()) pos = symtab_test::split(f[2], ' ');
        ASSERT_EQ(w.num_orbits, static_cast<int>(pos.size()));
        for (int k = 1; k <= w.num_orbits; ++k) {
            const std::string& p = pos[static_cast<std::size_t>(k - 1)];
            const auto colon = p.find(':');
            // Each entry reads multiplicity, colon, coordinates: "2:1/2,0,0" gives 2 and the text
            // after the colon.
            const int mult = std::atoi(p.substr(0, colon).c_str());
            const auto theirs = symtab_test::parse_xyz(p.substr(colon + 1));
            const auto ours = symtab_test::parse_xyz(rtrim(w.representatives(k)));
            ASSERT_TRUE(theirs && ours) << p;
            const Set a = set_of(*ours), b = set_of(*theirs);
            bool in_orbit = false;
            // The two sources may choose different representatives of one orbit, so it is enough
            // that some operator carries theirs onto ours.
            for (const auto& o : ops)
                if (same_set(a, image(o, b))) {
                    in_orbit = true;
                    break;
                }
            EXPECT_TRUE(in_orbit) << "letter " << k << ": " << rtrim(w.representatives(k)) << " vs " << p;
            // Counted from the operators and our own text, so it also ties the multiplicity in the
            // file to the group built from its second field.
            EXPECT_EQ(multiplicity(ops, a), mult) << rtrim(w.representatives(k));
        }
    }
    // A data file cut short would pass the loop above; this count makes it fail.
    EXPECT_EQ(row, 273);
}
