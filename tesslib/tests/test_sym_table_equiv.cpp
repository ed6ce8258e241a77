// Setting-equivalence table (System_Equiv): contents, lifecycle, and the coordinate
// changes against the groups of the International Tables settings (cctbx).
#include "TSLB_sym_table.h"

#include <gtest/gtest.h>

#include <regex>

#include "test_sym_table_common.h"

using namespace symmetry_tables;
using symtab_test::rtrim;

namespace {

// Rows that are not the identity in all four fields: rows | ML | KO | BC | ZA.
const char* const transforms = R"(
3-4 | z,x,y | -z,x,-y | -x,z,y | z,x,y
5 | z,x,y | -z,x,-y | z,-x+y,-x-y | -x,z,y
6 | z,x,y | -z,x,-y | -x,z,y | z,x,y
7 | z,x,y | -z,x,-y | z,-x,-y | z,x,y
8-9 | z,x,y | -z,x,-y | z,-x+y,-x-y | -x,z,y
10 | z,x,y | -z,x,-y | -x,z,y | z,x,y
11 | z,x,y | -z,x,-y+1/4 | -x,z,y+1/4 | z,x,y
12 | z,x,y | -z,x,-y | z,-x+y,-x-y | -x,z,y
13 | z,x,y | -z+1/4,x,-y | z-1/4,-x,-y | -x,z,y
14 | z,x,y | -z+1/4,x,-y+1/4 | z-1/4,-x,-y+1/4 | -x,z,y
15 | z,x,y | -z+1/4,x,-y | z-1/4,-x+y,-x-y | -x,z,y
16 | x,y,z | x,y,z | -y,x,z | x,y,z
17 | x,y,z | x,y,z | -y,x,z+1/4 | x,y,z
18 | x,y,z | x,y,z | -y,x,z | x,y,z
19 | x,y,z | x,y,z | -x,-y,z | x,y,z
20 | x,y,z | x,y,z+1/4 | x-y,x+y,z | x,y,z
21 | x,y,z | x,y,z | x-y,x+y,z | x,y,z
22 | x,y,z | x,y,z | x+y+z,-x-y+z,x-y-z | x,y,z
23 | x,y,z | x,y,z | x+z,-y+z,x-y | x,y,z
24 | x,y,z | x,y,z | -y+z,-x+z,-x-y | x,y,z
25 | x,y,z | x,y,z | -y,x,z | x,y,z
26 | x,y,z | y,x,z | -y,x,z | x,y,z
27 | x,y,z | x,y,z | -y,x,z | x,y,z
28-29 | x,y,z | x+1/4,y,z | -x-1/4,-y,z | x,y,z
30 | x,y,z | y+1/4,x,z | -y-1/4,x,z | x,y,z
31 | x,y,z | x,y,z | -x,-y,z | x,y,z
32 | x,y,z | x+1/4,y+1/4,z | -y-1/4,x+1/4,z | x,y,z
33 | x,y,z | x+1/4,y+1/4,z | -x-1/4,-y+1/4,z | x,y,z
34 | x,y,z | x+1/4,y+1/4,z | -y-1/4,x+1/4,z | x,y,z
35 | x,y,z | x,y,z | x-y,x+y,z | x,y,z
36 | x,y,z | x,y,z | -x-y,x-y,z | x,y,z
37 | x,y,z | x,y,z | x-y,x+y,z | x,y,z
38-41 | -z,y,x | -z,y,x | -y+z,-y-z,x | -y,-z,x
42 | x,y,z | x,y,z | x+y+z,-x-y+z,x-y-z | x,y,z
43 | x,y,z | x-1/8,y-1/8,z | x+y+z+1/2,-x-y+z-1/2,x-y-z-1/4 | x,y,z
44-45 | x,y,z | x,y,z | x+z,-y+z,x-y | x,y,z
46 | x,y,z | x,y,z | -y+z,-x+z,-x-y | x,y,z
47 | x,y,z | x,y,z | -y,x,z | x,y,z
48 | x-1/4,y-1/4,z-1/4 | x-1/4,y-1/4,z-1/4 | -y+1/4,x-1/4,z-1/4 | x-1/4,y-1/4,z-1/4
49 | x,y,z | x,y,z+1/4 | -y,x,z+1/4 | x,y,z
50 | x-1/4,y-1/4,z | x-1/4,y-1/4,z | -y+1/4,x-1/4,z | x-1/4,y-1/4,z
51 | x,y,z | y,z,x | -y,z,-x | x,y,z
52 | x,y,z | z+1/4,x+1/4,y | z-1/4,x+1/4,y | x,y,z
53 | x,y,z | x-1/4,y,z | -x-1/4,-y,z | x,y,z
54 | x,y,z | y,z+1/4,x | -y,z+1/4,-x | x,y,z
55 | x,y,z | x,y,z | -y,x,z | x,y,z
56 | x,y,z | x+1/4,y+1/4,z+1/4 | -y-1/4,x+1/4,z+1/4 | x,y,z
57 | x,y,z | -z,-y-1/4,-x | -z,y+1/4,x | x,y,z
58 | x,y,z | x,y,z-1/4 | -y,x,z+1/4 | x,y,z
59 | x-1/4,y-1/4,z | x-1/4,y-1/4,z | -y+1/4,x-1/4,z | x-1/4,y-1/4,z+1/4
60 | x,y,z | z+1/4,x,y+1/4 | z-1/4,x,y+1/4 | x,y,z
61 | x,y,z | x,y,z | -x,-y,z | x,y,z
62 | x,y,z | y+1/4,x+1/4,z | -y-1/4,x+1/4,z | x,y,z
63 | x,y,z | y,x,z | x-y,x+y,z | x,y,z
64 | x,y,z | y,x+1/4,z | x-y+1/4,x+y+1/4,z | x,y,z
65 | x,y,z | x,y,z | x-y,x+y,z | x,y,z
66 | x,y,z | x,y,z+1/4 | x-y,x+y,z+1/4 | x,y,z
67 | x,y,z | x+1/4,y,z | x-y+1/4,x+y+1/4,z | x,y,z
68 | x,y-1/4,z-1/4 | x,y-1/4,z-1/4 | x-y+1/4,x+y-1/4,z-1/4 | x,y-1/4,z-1/4
69 | x,y,z | x,y,z | x+y+z,-x-y+z,x-y-z | x,y,z
70 | x-7/8,y-7/8,z-7/8 | x-7/8,y-7/8,z-7/8 | x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8 | x-7/8,y-7/8,z-7/8
71 | x,y,z | x,y,z | x+z,-y+z,x-y | x,y,z
72 | x,y,z | x,y,z-1/4 | x+z+1/4,-y+z+1/4,x-y | x,y,z
73 | x,y,z | x,y,z | x+z+1/2,-y+z,x-y | x,y,z
74 | x,y,z | x,y,z+1/4 | x+z+1/4,-y+z-1/4,x-y | x,y,z
79-80 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
82 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
84 | x,y,z | x,y,z+1/4 | x,y,z+1/4 | x,y,z
85 | x-3/4,y-1/4,z | x-3/4,y-1/4,z | x-3/4,y-1/4,z | x-3/4,y-1/4,z
86 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4
87 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
88 | x,y-3/4,z-7/8 | x,y-3/4,z-7/8 | y+z-13/8,x+z-7/8,x+y-3/4 | x,y-3/4,z-7/8
90 | x,y,z | x,y-1/2,z | x+1/2,y,z | x,y,z
91 | x,y,z | x,y,z+1/4 | x,y,z+1/4 | x,y,z
92 | x,y,z | x,y-1/2,z+1/8 | x+1/2,y,z+1/8 | x,y,z
94 | x,y,z | x,y+1/2,z+1/4 | x+1/2,y,z+1/4 | x,y,z
95 | x,y,z | x,y,z+1/4 | x,y,z+1/4 | x,y,z
96 | x,y,z | x,y-1/2,z-1/8 | x+1/2,y,z+3/8 | x,y,z
97 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
98 | x,y,z | x,y,z | y+z+1/8,x+z+1/8,x+y | x,y,z
102 | x,y,z | x,y-1/2,z | x+1/2,y,z | x,y,z
107-110 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
119-121 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
122 | x,y,z | x+1/2,y,z+1/4 | x+z,-y+z,x-y | x,y,z
124 | x,y,z | x,y,z-1/4 | x,y,z+1/4 | x,y,z
125 | x-3/4,y-3/4,z | x-3/4,y-3/4,z | x-1/4,y-3/4,z | x-3/4,y-3/4,z
126 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-1/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4
127 | x,y,z | x,y,z | x+1/2,y,z | x,y,z
128 | x,y,z | x,y,z+1/4 | x+1/2,y,z+1/4 | x,y,z
129 | x-3/4,y-1/4,z | x-3/4,y+1/4,z | x-1/4,y-1/4,z | x-3/4,y-1/4,z
130 | x-3/4,y-1/4,z | x-3/4,y+1/4,z+1/4 | x-1/4,y-1/4,z+1/4 | x,y,z
132 | x,y,z | x,y,z-1/4 | x,y,z+1/4 | x,y,z
133 | x-3/4,y-1/4,z-3/4 | x-3/4,y+1/4,z-1/2 | x-3/4,y-1/4,z-1/2 | x,y,z
134 | x-3/4,y-1/4,z-3/4 | x-3/4,y+1/4,z-3/4 | x-3/4,y-1/4,z-3/4 | x-3/4,y-1/4,z-3/4
135 | x,y,z | x,y,z | x+1/2,y,z | x,y,z
136 | x,y,z | x,y+1/2,z+1/4 | x,y,z+1/4 | x+1/2,y,z
137 | x-3/4,y-1/4,z-3/4 | x-3/4,y+1/4,z-1/2 | x-1/4,y-1/4,z-1/2 | x,y,z
138 | x-3/4,y-1/4,z-3/4 | x-3/4,y+1/4,z-3/4 | x-1/4,y-1/4,z-3/4 | x,y,z
139 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
140 | x,y,z | x,y,z+1/4 | y+z+1/4,x+z+3/4,x+y+1/2 | x,y,z
141 | x,y-1/4,z-7/8 | x,y-1/4,z-7/8 | y+z-3/4,x+z-3/4,x+y | x,y-1/4,z-7/8
142 | x,y-1/4,z-7/8 | x,y-1/4,z-9/8 | y+z,x+z-1/2,x+y+1/2 | x,y,z
146 | y,-x+y,z | -2x+y,-x-y,z | x+z,-x+y+z,-y+z | y,-x+y,3z
148 | y,-x+y,z | -2x+y,-x-y,z | x+z,-x+y+z,-y+z | y,-x+y,3z
151 | x,y,z-1/6 | x,y,z+1/6 | x,y,z+1/6 | x,y,z+1/6
152 | x,y,z | x,y,z+1/3 | x,y,z | x,y,z
153 | x,y,z-5/6 | x,y,z+1/3 | x,y,z-1/6 | x,y,z-1/6
154 | x,y,z-1/6 | x,y,z+1/6 | x,y,z+1/2 | x,y,z+1/2
155 | y,-x+y,z | -2x+y,-x-y,z | x+z,-x+y+z,-y+z | y,-x+y,3z
160-161 | y,-x+y,z | -2x+y,-x-y,z | x+z,-x+y+z,-y+z | y,-x+y,3z
163 | x,y,z | x,y,z+1/4 | x,y,z | x,y,z
165 | x,y,z | x,y,z+1/4 | x,y,z | x,y,z
166-167 | y,-x+y,z | -2x+y,-x-y,z | x+z,-x+y+z,-y+z | y,-x+y,3z
176 | x,y,z | x,y,z | x,y,z+1/4 | x,y,z
178 | x,y,z | x,y,z+1/6 | x,y,z+1/4 | x,y,z
179 | x,y,z | x,y,z+1/3 | x,y,z+1/4 | x,y,z
180 | x,y,z | x,y,z+1/3 | x,y,z | x,y,z
181 | x,y,z | x,y,z-1/3 | x,y,z | x,y,z
182 | x,y,z | x,y,z | x,y,z+1/4 | x,y,z
188 | x,y,z | x,y,z | x,y,z+1/4 | x,y,z
190 | x,y,z | x,y,z | x,y,z+1/4 | x,y,z
192-193 | x,y,z | x,y,z-1/4 | x,y,z | x,y,z
196 | x,y,z | x,y,z | -x+y+z,x-y+z,x+y-z | x,y,z
197 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
199 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
201 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4
202 | x,y,z | x,y,z | -x+y+z,x-y+z,x+y-z | x,y,z
203 | x-7/8,y-7/8,z-7/8 | x-7/8,y-7/8,z-7/8 | -x+y+z-7/8,x-y+z-7/8,x+y-z-7/8 | x-7/8,y-7/8,z-7/8
204 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
206 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
209-210 | x,y,z | x,y,z | -x+y+z,x-y+z,x+y-z | x,y,z
211 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
214 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
216 | x,y,z | x,y,z | -x+y+z,x-y+z,x+y-z | x,y,z
217 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
219 | x,y,z | x,y,z | -x+y+z,x-y+z,x+y-z | x,y,z
220 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
222 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4
224 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4
225 | x,y,z | x,y,z | -x+y+z,x-y+z,x+y-z | x,y,z
226 | x,y,z | x-1/4,y-1/4,z-1/4 | -x+y+z+1/4,x-y+z+1/4,x+y-z+1/4 | x,y,z
227 | x,y,z | x+1/8,y+1/8,z+1/8 | -x+y+z+1/8,x-y+z+1/8,x+y-z+1/8 | x+1/8,y+1/8,z+1/8
228 | x,y,z | x+3/8,y+3/8,z+3/8 | -x+y+z+3/8,x-y+z+3/8,x+y-z+3/8 | x+3/8,y+3/8,z+3/8
229-230 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
)";

// Adding w blanks before cutting gives exactly w characters for any input, including an empty one.
// Longer text loses its end.
std::string field(const std::string& s, std::size_t w) { return (s + std::string(w, ' ')).substr(0, w); }

// Strips blanks at both ends, which removes the spacing around the '|' separators of the list
// above.
std::string trimmed(const std::string& s)
{
    std::string t = rtrim(s);
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    return t;
}

// Hall symbol of the International Tables setting of each number.
const std::map<int, std::string>& it_settings()
{
    // Filled once, on the first call. The second column is the key under which symtab_test::group
    // finds the operators, so its spelling must match the other fixture exactly.
    static const std::map<int, std::string> m = [] {
        std::map<int, std::string> r;
        // If the file cannot be opened the map stays empty, and the at(n) lookup in
        // TransformsCarryTheGroups throws.
        std::ifstream in(symtab_test::data_path("it_generators_ref.txt"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            const auto f = symtab_test::split(line, '\t');
            r[std::atoi(f[0].c_str())] = f[1];
        }
        return r;
    }();
    return m;
}

class SystemEquiv : public ::testing::Test {
protected:
    // The table is global and another test may have released or changed it. Building it before
    // each test makes these tests independent of the order in which they run.
    void SetUp() override { set_system_equiv(); }
};

}  // namespace

TEST(SystemEquivLifecycle, AbsentBuiltRebuiltReleased)
{
    remove_system_equiv();
    // The second call meets a table that is already absent, so releasing twice must be allowed.
    remove_system_equiv();
    EXPECT_FALSE(System_Equiv.allocated());
    set_system_equiv();
    ASSERT_TRUE(System_Equiv.allocated());
    ASSERT_EQ(System_Equiv.size(), 230);
    // Kept to show that a rebuild works in place: the address of entry 1 must be the same
    // afterwards, so references to entries survive a second set_system_equiv. Nothing of the kind
    // is checked across a release.
    const auto* first = &System_Equiv(1);
    const std::string saved = System_Equiv(70).bc_transform;
    // Damages one entry to prove that a repeated build writes the contents again and does not just
    // notice that the table exists.
    System_Equiv(70).bc_transform = "x";
    set_system_equiv();
    EXPECT_EQ(&System_Equiv(1), first);
    EXPECT_EQ(System_Equiv(70).bc_transform, saved);
    // After a release the table is built from nothing, and the same text must return.
    remove_system_equiv();
    set_system_equiv();
    EXPECT_EQ(System_Equiv(70).bc_transform, saved);
}

TEST_F(SystemEquiv, CompleteContents)
{
    std::map<int, std::array<std::string, 4>> rows;
    // Begins with the identity for all 230 numbers, and the list then overwrites the rows it
    // names. A number missing from the list is therefore still tested, against "x,y,z".
    for (int n = 1; n <= 230; ++n) rows[n] = {"x,y,z", "x,y,z", "x,y,z", "x,y,z"};
    std::istringstream in(transforms);
    std::string line;
    while (std::getline(in, line)) {
        // The raw string opens with a line break, so the first line read is empty.
        if (line.empty()) continue;
        auto f = symtab_test::split(line, '|');
        ASSERT_EQ(f.size(), 5u) << line;
        const std::string r = trimmed(f[0]);
        // The dash is looked for in the first field alone, so minus signs in the transforms play
        // no part. "28-29" gives a = 28 and b = 29; a single number has no dash and gives a range
        // of one row.
        const auto dash = r.find('-');
        const int a = std::atoi(r.substr(0, dash).c_str());
        const int b = dash == std::string::npos ? a : std::atoi(r.substr(dash + 1).c_str());
        // Field 0 holds the row numbers, so transform k is in field k + 1.
        for (int n = a; n <= b; ++n)
            for (int k = 0; k < 4; ++k) rows[n][static_cast<std::size_t>(k)] = trimmed(f[static_cast<std::size_t>(k + 1)]);
    }
    for (int n = 1; n <= 230; ++n) {
        const auto& e = System_Equiv(n);
        // The comparison includes the padding, which fixes the widths at 17, 18, 32 and 18
        // characters as well as the texts.
        EXPECT_EQ(e.ml_transform, field(rows[n][0], 17)) << n;
        EXPECT_EQ(e.ko_transform, field(rows[n][1], 18)) << n;
        EXPECT_EQ(e.bc_transform, field(rows[n][2], 32)) << n;
        EXPECT_EQ(e.za_transform, field(rows[n][3], 18)) << n;
        EXPECT_EQ(e.schoenflies.size(), 6u);
    }
    // the longest texts fit their fields
    EXPECT_EQ(rtrim(System_Equiv(70).bc_transform), "x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8");
    EXPECT_EQ(System_Equiv(48).ml_transform, "x-1/4,y-1/4,z-1/4");
    EXPECT_EQ(rtrim(System_Equiv(146).za_transform), "y,-x+y,3z");
}

TEST_F(SystemEquiv, SchoenfliesSymbols)
{
    // Hand-picked anchors for the symbols. The counting further down checks the superscripts, but
    // it would not notice a wrong subscript that still gave a consistent sequence.
    const std::pair<int, const char*> examples[] = {
        {1, "C1_1"},    {2, "C1_i"},   {4, "C2_2"},   {6, "C1_s"},  {11, "C2_2h"}, {16, "D1_2"},
        {25, "C1_2v"},  {46, "C22_2v"}, {47, "D1_2h"}, {81, "S1_4"}, {98, "D10_4"}, {147, "C1_3i"},
        {162, "D1_3d"}, {194, "D4_6h"}, {3, "C1_2"},  {146, "C4_3"}, {195, "T1"},   {199, "T5"},
        {207, "O1"},    {214, "O8"},    {200, "T1_h"}, {215, "T1_d"}, {230, "O10_h"}};
    for (const auto& [n, s] : examples) EXPECT_EQ(rtrim(System_Equiv(n).schoenflies), s) << n;
    // superscripts count 1, 2, 3 ... in the order of the numbers within each symbol
    const std::regex form("([CDSTO])([0-9]+)(_[0-9a-z]+)?");
    std::map<std::string, int> last;
    for (int n = 1; n <= 230; ++n) {
        const std::string s = rtrim(System_Equiv(n).schoenflies);
        std::smatch m;
        // regex_match must cover the whole string, so a stray character fails. Asserting here also
        // keeps the groups below from being used without a match.
        ASSERT_TRUE(std::regex_match(s, m, form)) << n << " " << s;
        const std::string base = m[1].str() + m[3].str();
        // A new key starts at 0 in the map, so the first symbol with a given base must carry 1.
        // Numbers 3 and 4, "C1_2" and "C2_2", share the base "C_2" and count 1, 2.
        EXPECT_EQ(std::atoi(m[2].str().c_str()), ++last[base]) << n << " " << s;
    }
}

namespace {

// Acts as x' = m x + t, with m stored row by row like the rotations of Op.
struct Transform {
    std::array<int, 9> m{};
    std::array<int, 3> t{};  // 24ths
};

// Conjugate of an operator by x' = M x + t: (M R M^-1, M s + t - M R M^-1 t), or
// nullopt when M R M^-1 is not integral. adj is the adjugate of M, det its determinant.
std::optional<symtab_test::Op> conjugate(const symtab_test::Op& o, const Transform& tr,
                                         const std::array<int, 9>& adj, int det)
{
    // Product of two 3x3 matrices stored row by row. The result starts at zero because its
    // elements are summed in place.
    auto mul = [](const std::array<int, 9>& a, const std::array<int, 9>& b) {
        std::array<int, 9> c{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) c[static_cast<std::size_t>(3 * i + j)] += a[static_cast<std::size_t>(3 * i + k)] * b[static_cast<std::size_t>(3 * k + j)];
        return c;
    };
    // The adjugate equals det times the inverse, so this product is det times M R M^-1. Everything
    // stays in integers, and the division by det comes last. The determinant must not be zero.
    const auto num = mul(mul(tr.m, o.r), adj);
    symtab_test::Op r;
    for (int k = 0; k < 9; ++k) {
        // A multiple of det leaves remainder 0 whatever the signs, so the test also works for a
        // determinant of -1. With a larger determinant a remainder means that the operator does
        // not map the new cell's axes to integral combinations.
        if (num[static_cast<std::size_t>(k)] % det != 0) return std::nullopt;
        r.r[static_cast<std::size_t>(k)] = num[static_cast<std::size_t>(k)] / det;
    }
    for (int i = 0; i < 3; ++i) {
        // Computes t + M s - R' t, where R' is the conjugated rotation. Example: with M the
        // identity, t = 6 along z (that is, 1/4) and an inversion at the origin, z gives 6 + 0 + 6
        // = 12, so the inversion now carries a translation of 1/2.
        int v = tr.t[static_cast<std::size_t>(i)];
        for (int k = 0; k < 3; ++k)
            v += tr.m[static_cast<std::size_t>(3 * i + k)] * o.t[static_cast<std::size_t>(k)] - r.r[static_cast<std::size_t>(3 * i + k)] * tr.t[static_cast<std::size_t>(k)];
        r.t[static_cast<std::size_t>(i)] = v;
    }
    // Reduced modulo the new cell's translations, so operators that differ by a whole cell become
    // equal and merge in the caller's set.
    return symtab_test::reduced(r);
}

// The transposed cofactors, row by row, so that a times the result is the determinant times the
// identity. The transposition matters: untransposed cofactors would give wrong conjugates for
// matrices that are not symmetric.
std::array<int, 9> adjugate(const std::array<int, 9>& a)
{
    return {a[4] * a[8] - a[5] * a[7], a[2] * a[7] - a[1] * a[8], a[1] * a[5] - a[2] * a[4],
            a[5] * a[6] - a[3] * a[8], a[0] * a[8] - a[2] * a[6], a[2] * a[3] - a[0] * a[5],
            a[3] * a[7] - a[4] * a[6], a[1] * a[6] - a[0] * a[7], a[0] * a[4] - a[1] * a[3]};
}

}  // namespace

// Every text reads as an integer rotation and translation with the determinant
// the conventions have; each carries the operators of the group into integral
// operators that form a group again, and "BC" into a primitive cell.
TEST_F(SystemEquiv, TransformsCarryTheGroups)
{
    // For these numbers the "KO" text exchanges two axes, as y,x,z does for 26, and that makes its
    // determinant -1.
    const std::set<int> swapped = {26, 30, 62, 63, 64};
    // The groups with an R lattice. Their "KO" and "ZA" texts lead to a cell with determinant 3:
    // y,-x+y,3z gives 1 for the x,y part times 3.
    const std::set<int> rhombohedral = {146, 148, 155, 160, 161, 166, 167};
    for (int n = 1; n <= 230; ++n) {
        const auto& e = System_Equiv(n);
        const auto& g = symtab_test::group(it_settings().at(n));
        // Ties the two fixture files together: the Hall symbol listed for n must belong to group
        // n, or the checks below would test the wrong operators.
        ASSERT_EQ(g.number, n);
        const auto ops = g.all_ops();
        // The lattice letter comes first in a Hall symbol, or second when a minus sign stands in
        // front.
        const char lattice = g.hall[g.hall[0] == '-' ? 1 : 0];
        const std::pair<const char*, const std::string*> fields[] = {
            {"ML", &e.ml_transform}, {"KO", &e.ko_transform}, {"BC", &e.bc_transform}, {"ZA", &e.za_transform}};
        for (const auto& [word, text] : fields) {
            SCOPED_TRACE(std::to_string(n) + " " + word + " " + rtrim(*text));
            const auto a = symtab_test::parse_xyz(*text);
            ASSERT_TRUE(a);
            Transform tr{a->m, a->t};
            const int det = symtab_test::determinant(tr.m);
            // Made a std::string so that the comparisons below look at the text and not at
            // pointers.
            const std::string w = word;
            int want = 1;
            if (w == "BC") {
                // A primitive cell holds one lattice point, so the determinant must equal the
                // number of points in the centred cell: 2 for A, C and I, 3 for R, 4 for F. The
                // centring list gives the same number because it contains the zero vector.
                want = std::string("ACI").find(lattice) != std::string::npos ? 2 : lattice == 'R' ? 3 : lattice == 'F' ? 4 : 1;
                EXPECT_EQ(static_cast<int>(g.centrings.size()), want);
            } else if (w == "KO") {
                want = rhombohedral.count(n) ? 3 : swapped.count(n) ? -1 : 1;
            } else if (w == "ZA") {
                want = rhombohedral.count(n) ? 3 : 1;
            }
            EXPECT_EQ(det, want);
            // With a wrong determinant, already reported, the counts below would mean nothing. The
            // rhombohedral "KO" and "ZA" texts are tested by their determinant alone. The jump
            // goes to the next text, so the other transforms of this number are still checked.
            if (det != want || (rhombohedral.count(n) && (w == "KO" || w == "ZA"))) continue;
            const auto adj = adjugate(tr.m);
            std::set<symtab_test::Op> image;
            bool integral = true;
            for (const auto& o : ops) {
                const auto c = conjugate(o, tr, adj, det);
                if (!c) {
                    integral = false;
                    break;
                }
                image.insert(*c);
            }
            // Stops before the counts, since the loop above broke off and the image set is
            // incomplete.
            ASSERT_TRUE(integral);
            // lattice translations go to integral translations only in BC's primitive cell
            if (w == "BC") {
                for (const auto& c : g.centrings)
                    for (int i = 0; i < 3; ++i) {
                        int v = 0;
                        for (int k = 0; k < 3; ++k) v += tr.m[static_cast<std::size_t>(3 * i + k)] * c[static_cast<std::size_t>(k)];
                        EXPECT_EQ(symtab_test::mod24(v), 0);
                    }
                // In the primitive cell, operators that differ by a centring become the same one,
                // so det of them merge into each image.
                EXPECT_EQ(image.size() * static_cast<std::size_t>(det), ops.size());
            } else {
                // Here no operators may merge, so the counts must agree exactly.
                EXPECT_EQ(image.size(), ops.size());
            }
            // A finite set of invertible operators that is closed under composition is a group, so
            // testing all products is enough. compose returns reduced translations, the same form
            // in which the set was filled.
            for (const auto& x : image)
                for (const auto& y : image) ASSERT_TRUE(image.count(symtab_test::compose(x, y)));
        }
        // the unique axis b of the monoclinic groups is the z axis of "ML"
        if (n >= 3 && n <= 15) {
            // The loop above has already asserted that this text parses, so the optional holds a
            // value when it is dereferenced.
            const auto a = symtab_test::parse_xyz(e.ml_transform);
            // The rows mean x' = z, y' = x, z' = y, so the old y coordinate becomes the new z. The
            // rotation part is the same for all of 3 to 15.
            EXPECT_EQ(a->m, (std::array<int, 9>{0, 0, 1, 1, 0, 0, 0, 1, 0})) << n;
        }
    }
}
