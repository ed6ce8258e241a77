// Generator table (IT_Generators) and its look-up get_generators.
#include "TSLB_sym_table.h"

#include <gtest/gtest.h>

#include "test_sym_table_common.h"

using namespace symmetry_tables;
using symtab_test::rtrim;

namespace {

// The text is compared with a row after its trailing blanks are cut, so it must match byte for
// byte: ten columns of symbol, then ": ", then the operator list from column 12, counting from 0.
struct Row {
    int number;
    const char* text;  // up to the last non-blank character
};

const Row telling_rows[] = {
    {1, "P 1       : x,y,z"},
    {2, "P -1      : -x,-y,-z"},
    {5, "C 2       : x+1/2,y+1/2,z; -x,y,-z"},
    {14, "P 21/c    : -x,y+1/2,-z+1/2; -x,-y,-z"},
    {48, "P n n n   : -x+1/2,-y+1/2,z; -x+1/2,y,-z+1/2; -x,-y,-z"},
    {62, "P n m a   : -x+1/2,-y,z+1/2; -x,y+1/2,-z; -x,-y,-z"},
    {70, "F d d d   : x+1/2,y+1/2,z; x+1/2,y,z+1/2; -x+3/4,-y+3/4,z; -x+3/4,y,-z+3/4; -x,-y,-z"},
    {146, "R 3       : x+1/3,y+2/3,z+2/3; -y,x-y,z"},
    {166, "R -3 m    : x+1/3,y+2/3,z+2/3; -y,x-y,z; y,x,-z; -x,-y,-z"},
    {194, "P 63/m m c: -y,x-y,z; -x,-y,z+1/2; y,x,-z; -x,-y,-z"},
    {221, "P m -3 m  : -x,-y,z; -x,y,-z; z,x,y; y,x,-z; -x,-y,-z"},
    {227, "F d -3 m  : x+1/2,y+1/2,z; x+1/2,y,z+1/2;-x+3/4,-y+1/4,z+1/2;-x+1/4,y+1/2,-z+3/4;z,x,y;y+3/4,x+1/4,-z+1/2;-x,-y,-z"},
};

// The symbols of the 230 texts in order, comma-separated.
const char* const symbols =
    "P 1,P -1,P 2,P 21,C 2,P m,P c,C m,C c,P 2/m,P 21/m,C 2/m,P 2/c,P 21/c,C 2/c,P 2 2 2,"
    "P 2 2 21,P 21 21 2,P 21 21 21,C 2 2 21,C 2 2 2,F 2 2 2,I 2 2 2,I 21 21 21,P m m 2,"
    "P m c 21,P c c 2,P m a 2,P c a 21,P n c 2,P m n 21,P b a 2,P n a 21,P n n 2,C m m 2,"
    "C m c 21,C c c 2,A m m 2,A b m 2,A m a 2,A b a 2,F m m 2,F d d 2,I m m 2,I b a 2,I m a 2,"
    "P m m m,P n n n,P c c m,P b a n,P m m a,P n n a,P m n a,P c c a,P b a m,P c c n,P b c m,"
    "P n n m,P m m n,P b c n,P b c a,P n m a,C m c m,C m c a,C m m m,C c c m,C m m a,C c c a,"
    "F m m m,F d d d,I m m m,I b a m,I b c a,I m m a,P 4,P 41,P 42,P 43,I 4,I 41,P -4,I -4,"
    "P 4/m,P 42/m,P 4/n,P 42/n,I 4/m,I 41/a,P 4 2 2,P 4 21 2,P 41 2 2,P 41 21 2,P 42 2 2,"
    "P 42 21 2,P 43 2 2,P 43 21 2,I 4 2 2,I 41 2 2,P 4 m m,P 4 b m,P 42 c m,P 42 n m,P 4 c c,"
    "P 4 n c,P 42 m c,P 42 b c,I 4 m m,I 4 c m,I 41 m d,I 41 c d,P -4 2 m,P -4 2 c,P -4 21 m,"
    "P -4 21 c,P -4 m 2,P -4 c 2,P -4 b 2,P -4 n 2,I -4 m 2,I -4 c 2,I -4 2 m,I -4 2 d,"
    "P 4/m m m,P 4/m c c,P 4/n b m,P 4/n n c,P 4/m b m,P 4/m n c,P 4/n m m,P 4/n c c,"
    "P 42/m m c,P 42/m c m,P 42/n b c,P 42/n n m,P 42/m b c,P 42/m n m,P 42/n m c,P 42/n c m,"
    "I 4/m m m,I 4/m c m,I 41/a m d,I 41/a c d,P 3,P 31,P 32,R 3,P -3,R -3,P 3 1 2,P 3 2 1,"
    "P 31 1 2,P 31 2 1,P 32 1 2,P 32 2 1,R 3 2,P 3 m 1,P 3 1 m,P 3 c 1,P 3 1 c,R 3 m,R 3 c,"
    "P -3 1 m,P -3 1 c,P -3 m 1,P -3 c 1,R -3 m,R -3 c,P 6,P 61,P 65,P 62,P 64,P 63,P -6,P 6/m,"
    "P 63/m,P 6 2 2,P 61 2 2,P 65 2 2,P 62 2 2,P 64 2 2,P 63 2 2,P 6 m m,P 6 c c,P 63 c m,"
    "P 63 m c,P -6 m 2,P -6 c 2,P -6 2 m,P -6 2 c,P 6/m m m,P 6/m c c,P 63/m c m,P 63/m m c,"
    "P 2 3,F 2 3,I 2 3,P 21 3,I 21 3,P m -3,P n -3,F m -3,F d -3,I m -3,P a -3,I a -3,P 4 3 2,"
    "P 42 3 2,F 4 3 2,F 41 3 2,I 4 3 2,P 43 3 2,P 41 3 2,I 41 3 2,P -4 3 m,F -4 3 m,I -4 3 m,"
    "P -4 3 n,F -4 3 c,I -4 3 d,P m -3 m,P n -3 n,P m -3 n,P n -3 m,F m -3 m,F m -3 c,F d -3 m,"
    "F d -3 c,I m -3 m,I a -3 d"
    ;

// Fixed-width text: n blanks are added first and the result is cut to n, so one expression both
// fills short strings and truncates long ones. "ab" with n = 4 gives "ab" and two blanks, with n =
// 1 it gives "a".
std::string padded(const std::string& s, std::size_t n) { return (s + std::string(n, ' ')).substr(0, n); }

// The size of the text handed in fixes how much get_generators may write, so len is set here and
// must come back unchanged. Passing before shows whether a failing call left the caller's text
// alone.
std::string call(const std::string& key, std::size_t len = 130, const std::string& before = "")
{
    std::string out = padded(before, len);
    get_generators(key, out);
    EXPECT_EQ(out.size(), len);
    return out;
}

// Expected lists start with a blank because the returned text begins at column 11 of the row, the
// blank after the colon, not at the first operator.
const std::string list14 = " -x,y+1/2,-z+1/2; -x,-y,-z";
const std::string list1 = " x,y,z";
const std::string message = " Error in the symbol or number of the space group";

}  // namespace

TEST(ItGenerators, TellingRowsAndSymbols)
{
    set_it_gen();
    ASSERT_TRUE(it_generators_ready);
    for (const auto& r : telling_rows) EXPECT_EQ(rtrim(IT_Generators(r.number)), r.text) << r.number;
    const auto syms = symtab_test::split(symbols, ',');
    ASSERT_EQ(syms.size(), 230u);
    // The comparison is strict, so the first row of the greatest length is kept. Row 227 has 12
    // columns of heading and 102 of operators, 114 in all, which fits the 120 columns without
    // being cut.
    std::size_t longest = 0;
    int longest_n = 0;
    for (int n = 1; n <= 230; ++n) {
        const std::string& t = IT_Generators(n);
        ASSERT_EQ(t.size(), 120u);
        EXPECT_EQ(rtrim(t.substr(0, 10)), syms[static_cast<std::size_t>(n - 1)]) << n;
        EXPECT_EQ(t.substr(10, 2), ": ") << n;
        EXPECT_NE(t[12], ' ') << n;
        if (rtrim(t).size() > longest) {
            longest = rtrim(t).size();
            longest_n = n;
        }
    }
    EXPECT_EQ(longest, 114u);
    EXPECT_EQ(longest_n, 227);
}

// Form of every list: centring translations first, one to seven operators, the
// identity only for P 1, -x,-y,-z last in the centrosymmetric groups, "; " between
// operators except after the first separator of groups 227 and 228.
TEST(ItGenerators, ListForm)
{
    set_it_gen();
    // Only generating translations are listed: the third one of F is the product of the two given,
    // and the second one of R is twice the first, modulo the lattice.
    const std::map<char, std::vector<std::string>> centrings = {
        {'P', {}},
        {'C', {"x+1/2,y+1/2,z"}},
        {'A', {"x,y+1/2,z+1/2"}},
        {'I', {"x+1/2,y+1/2,z+1/2"}},
        {'F', {"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"}},
        {'R', {"x+1/3,y+2/3,z+2/3"}}};
    for (int n = 1; n <= 230; ++n) {
        SCOPED_TRACE(n);
        const std::string t = rtrim(IT_Generators(n));
        const std::string list = t.substr(12);
        // In these two rows the second search must fail, because one blank follows the first
        // separator and none follows the later ones.
        if (n == 227 || n == 228) {
            const auto first = list.find("; ");
            ASSERT_NE(first, std::string::npos);
            EXPECT_EQ(list.find("; ", first + 1), std::string::npos);
        }
        std::vector<std::string> ops;
        // Splitting at the bare semicolon handles both separator forms. One leading blank is then
        // removed, so " -x,-y,-z" and "-x,-y,-z" become the same operator text for the comparisons
        // below.
        for (auto p : symtab_test::split(list, ';')) {
            if (!p.empty() && p[0] == ' ') p.erase(p.begin());
            ops.push_back(p);
        }
        ASSERT_GE(ops.size(), 1u);
        ASSERT_LE(ops.size(), 7u);
        const auto& cent = centrings.at(t[0]);
        for (std::size_t k = 0; k < cent.size(); ++k) EXPECT_EQ(ops[k], cent[k]);
        for (const auto& o : ops) {
            EXPECT_TRUE(symtab_test::parse_op(o).has_value()) << o;
            // Comparing two truth values checks both directions: row 1 must hold the identity, and
            // no other row may.
            EXPECT_EQ(o == "x,y,z", n == 1) << o;
        }
    }
}

// The operators generated by each list are those of the group's standard setting
// (cctbx, from the Hall symbol of that setting), modulo lattice translations.
TEST(ItGenerators, ListsGenerateTheStandardSettings)
{
    set_it_gen();
    std::ifstream in(symtab_test::data_path("it_generators_ref.txt"));
    ASSERT_TRUE(in);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto f = symtab_test::split(line, '\t');
        ASSERT_EQ(f.size(), 3u);
        const int n = std::atoi(f[0].c_str());
        // The second field is the key that selects the reference group. Its number must agree with
        // the first field before the operators are compared, and the third field appears only in
        // the failure message.
        const auto& g = symtab_test::group(f[1]);
        ASSERT_EQ(g.number, n);
        std::vector<symtab_test::Op> gens;
        for (const auto& p : symtab_test::split(rtrim(IT_Generators(n)).substr(12), ';')) {
            const auto op = symtab_test::parse_op(p);
            ASSERT_TRUE(op) << p;
            gens.push_back(*op);
        }
        // closure under composition modulo lattice translations
        symtab_test::Op id;
        id.r = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        // Starting from the identity makes P 1 work like the rest: its only generator yields
        // nothing new and the set keeps one element.
        std::set<symtab_test::Op> closed{id};
        std::vector<symtab_test::Op> frontier{id};
        // Each round multiplies the operators found in the last one by every generator and stops
        // when nothing new turns up. Inverses need no extra step, since in a finite group they are
        // powers. The largest space group has 192 operators per cell (48 rotations times 4 for F),
        // so a wrong list that passes 400 ends the loop and fails the comparison.
        while (!frontier.empty() && closed.size() <= 400) {
            std::vector<symtab_test::Op> next;
            for (const auto& a : frontier)
                for (const auto& b : gens) {
                    const auto c = symtab_test::compose(a, b);
                    if (closed.insert(c).second) next.push_back(c);
                }
            frontier.swap(next);
        }
        const auto want = g.all_ops();
        EXPECT_EQ(closed, std::set<symtab_test::Op>(want.begin(), want.end())) << n << " " << f[2];
        ++count;
    }
    // Without this count an empty or shortened reference file would pass, as the loop would simply
    // check fewer groups.
    EXPECT_EQ(count, 230);
}

TEST(GetGenerators, ByNumberAndSymbol)
{
    EXPECT_EQ(call("14"), padded(list14, 130));
    EXPECT_FALSE(err_symtab);
    EXPECT_EQ(call("14", 120), padded(list14, 120));
    EXPECT_EQ(call("  14   "), padded(list14, 130));
    EXPECT_EQ(call("14 and more"), padded(list14, 130));
    // A leading plus sign is accepted, and reading the number stops at the comma, so this is 14
    // and not 143.
    EXPECT_EQ(call("+14,3"), padded(list14, 130));
    // the whole 109 columns, cut to a shorter text
    EXPECT_EQ(call("227", 20), " x+1/2,y+1/2,z; x+1/");
    EXPECT_EQ(call("227", 200).size(), 200u);
    EXPECT_EQ(rtrim(call("227", 200)), rtrim(IT_Generators(227).substr(11)));
    // symbols: case does not matter, blanks do, trailing blanks do not
    for (const char* k : {"p 21/c", "P 21/C", "P 21/c", "P 21/c              "}) {
        EXPECT_EQ(call(k), padded(list14, 130)) << k;
        EXPECT_FALSE(err_symtab) << k;
    }
    EXPECT_EQ(rtrim(call("48")), " -x+1/2,-y+1/2,z; -x+1/2,y,-z+1/2; -x,-y,-z");
    EXPECT_EQ(call("R 3").substr(0, 19), " x+1/3,y+2/3,z+2/3;");
    // Several symbols begin with "P m -3", and row 200 is the first of them. The next line needs
    // the full "P m -3 m" to reach row 221.
    EXPECT_EQ(call("P m -3"), call("200"));
    EXPECT_EQ(call("P m -3 m            "), call("221"));
    // a key shorter than the symbols is compared with as many leading characters
    EXPECT_EQ(call("P 2"), call("3"));
}

TEST(GetGenerators, Failures)
{
    const std::string before = "caller's text";
    for (const char* k : {"P 1 21/c 1", "P21/c", " P 21/c", "P m 3", "P 21/c    x", "X 1",
                          "                    "}) {
        // The flag is cleared by hand so that a true value afterwards can come only from this
        // call.
        err_symtab = false;
        EXPECT_EQ(call(k, 130, before), padded(before, 130)) << '"' << k << '"';
        EXPECT_TRUE(err_symtab) << k;
        EXPECT_EQ(err_symtab_mess, padded(message, 150));
    }
    for (const char* k : {"0", "231", "-5", "99999999999"}) {
        err_symtab = false;
        // An out-of-range number that fits an integer sets the flag but still delivers the list of
        // P 1, while 99999999999 exceeds 2147483647 and leaves the text as it was. The std::string
        // makes the comparison look at characters instead of pointers.
        EXPECT_EQ(call(k, 130, before), padded(k == std::string("99999999999") ? before : list1, 130)) << k;
        EXPECT_TRUE(err_symtab) << k;
    }
    // a success after a failure clears the flag, not the message
    call("231");
    ASSERT_TRUE(err_symtab);
    call("14");
    EXPECT_FALSE(err_symtab);
    EXPECT_EQ(err_symtab_mess, padded(message, 150));
}

TEST(GetGenerators, FillsTheTableOnce)
{
    call("1");
    ASSERT_TRUE(it_generators_ready);
    const std::string saved = IT_Generators(5);
    // The marker shows which table is read: get_generators must return it, so a filled table is
    // not rebuilt, whereas a direct set_it_gen restores the row. The saved value has to be a copy,
    // because IT_Generators(5) is overwritten here. The marker keeps the twelve heading columns so
    // that the list still starts in the right place.
    IT_Generators(5) = padded("C 2       : marker", 120);
    EXPECT_EQ(rtrim(call("5")), " marker");
    set_it_gen();
    EXPECT_EQ(IT_Generators(5), saved);
}
