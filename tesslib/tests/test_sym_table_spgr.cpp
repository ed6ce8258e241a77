// Space-group settings table (Spgr_Info): contents, lifecycle, and checks of every
// entry against the groups of its Hall symbol as cctbx builds them.
#include "TSLB_sym_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "test_sym_table_common.h"

using namespace symmetry_tables;
using symtab_test::rtrim;

namespace {

// Here pos is the place in Spgr_Info counted from 1. The box holds the three lower bounds and then
// the three upper ones, in 24ths of the cell edges, so 12 means 1/2. Where has_box is false the
// box is left empty and must not be compared.
struct TellingRow {
    int pos;
    int number;
    const char* hm;
    const char* hall;
    int laue;
    int pg;
    bool has_box;
    std::array<int, 6> box;
    const char* code;
};

// Entries whose every field is fixed (the box only where has_box).
const TellingRow telling_rows[] = {
    {1, 1, "P 1", "P 1", 1, 1, true, {0, 0, 0, 24, 24, 24}, ""},
    {8, 2, "P -1", "-P 1", 1, 2, true, {0, 0, 0, 12, 24, 24}, ""},
    {15, 3, "P 1 2 1", "P 2y", 2, 3, true, {0, 0, 0, 24, 24, 12}, "b"},
    {23, 5, "C 1 2 1", "C 2y", 2, 3, true, {0, 0, 0, 12, 12, 24}, "b1"},
    {69, 9, "A 1 A 1", "A -2ya", 2, 4, true, {0, 0, 0, 24, 6, 24}, "-b1"},
    {125, 14, "P 1 21/C 1", "-P 2ybc", 2, 5, true, {0, 0, 0, 24, 6, 24}, "b1"},
    {133, 14, "P 1 1 21/A", "-P 2ac", 2, 5, true, {0, 0, 0, 24, 24, 6}, "c1"},
    {145, 15, "A 1 2/A 1", "-A 2ya", 2, 5, true, {0, 0, 0, 12, 12, 12}, "-b1"},
    {184, 26, "P C M 21", "P 2c -2c", 3, 7, true, {0, 0, 0, 12, 12, 24}, "ba-c"},
    {185, 26, "P 21 M A", "P -2a 2a", 3, 9, true, {0, 0, 0, 24, 12, 12}, "cab"},
    {283, 48, "P N N N:1", "P 2 2 -1n", 3, 10, true, {0, 0, 0, 6, 12, 24}, "1"},
    {284, 48, "P N N N", "-P 2ab 2bc", 3, 10, true, {0, -6, 0, 6, 6, 24}, "2"},
    {291, 50, "P N C B", "-P 2b 2bc", 3, 10, true, {0, 0, 0, 12, 6, 24}, "2cab"},
    {347, 62, "P N M A", "-P 2ac 2n", 3, 10, true, {0, 0, 0, 12, 6, 24}, ""},
    {382, 68, "C C C A:1", "C 2 2 -1bc", 3, 10, true, {0, 0, 0, 6, 12, 12}, "1"},
    {384, 68, "C C C B:1", "C 2 2 -1bc", 3, 10, true, {0, 0, 0, 12, 6, 12}, "1ba-c"},
    {396, 70, "F D D D", "-F 2uv 2vw", 3, 10, true, {0, -3, 0, 3, 3, 24}, "2"},
    {421, 85, "P 4/N", "-P 4a", 4, 13, true, {-6, -6, 0, 6, 6, 12}, "2"},
    {426, 88, "I 41/A", "-I 4ad", 4, 13, true, {0, 0, 0, 6, 6, 24}, "2"},
    {492, 141, "I 41/A M D", "-I 4bd 2", 5, 18, true, {0, -6, 0, 12, 6, 3}, "2"},
    {498, 146, "R 3", "R 3", 8, 19, true, {0, 0, 0, 16, 16, 8}, "H"},
    {499, 146, "R 3:R", "P 3*", 6, 19, true, {0, 0, 0, 24, 24, 24}, "R"},
    {504, 150, "P 3 2 1", "P 3 2\"", 9, 21, true, {0, 0, 0, 16, 16, 12}, ""},
    {505, 151, "P 31 1 2", "P 31 2c (0 0 1)", 10, 24, true, {0, 0, 0, 24, 24, 4}, ""},
    {526, 167, "R -3 C:R", "-P 3* 2n", 7, 23, true, {6, 6, 6, 30, 30, 18}, "R"},
    {537, 178, "P 61 2 2", "P 61 2 (0 0 -1)", 12, 30, true, {0, 0, 0, 24, 24, 2}, ""},
    {557, 198, "P 21 3", "P 2ac 2ab 3", 13, 35, true, {0, 0, -12, 12, 12, 12}, ""},
    {561, 201, "P N -3:1", "P 2 2 3 -1n", 13, 36, true, {0, 0, 0, 24, 12, 12}, "1"},
    {562, 201, "P N -3", "-P 2ab 2bc 3", 13, 36, true, {-6, -6, -6, 18, 6, 6}, "2"},
    {603, 227, "F D -3 M:1", "F 4d 2 3 -1d", 14, 39, true, {0, 0, -3, 12, 3, 3}, "1"},
    {604, 227, "F D -3 M", "-F 4vw 2vw 3", 14, 39, true, {-3, -3, -6, 9, 0, 0}, "2"},
    {611, 230, "I A -3 D", "-I 4bd 2c 3", 14, 39, true, {-3, -3, 0, 3, 3, 6}, ""},
    {95, 11, "B 1 21/M 1", "-B 2yb", 2, 5, true, {0, 0, 0, 24, 6, 24}, "b"},
    {109, 12, "F 1 2/M 1", "-F 2y", 2, 5, true, {0, 0, 0, 12, 6, 24}, "b1"},
    {119, 13, "C 1 1 2/A", "-C 2a", 2, 5, true, {0, 0, 0, 12, 12, 24}, "c1"},
    {127, 14, "B 1 21/C 1", "-B 2ybc", 2, 5, true, {0, 0, 0, 24, 6, 24}, "b1"},
    {349, 62, "P M N B:1", "P 2ac 2ab -1ab", 3, 10, true, {0, 0, 0, 6, 12, 24}, ""},
    {351, 62, "P B N M:1", "P 2c 2n -1c", 3, 10, true, {0, 0, 0, 24, 12, 6}, ""},
    {354, 62, "P M C N:1", "P 2bc 2a -1a", 3, 10, true, {0, 0, 0, 6, 24, 12}, ""},
    {362, 63, "B M M B:1", "B 2ab 2c -1ac", 3, 10, false, {}, ""},
    {365, 64, "C C M B:1", "C 2bc 2n -1ab", 3, 10, true, {0, 0, 0, 12, 6, 12}, ""},
    {400, 72, "I C M A:1", "I 2 2 -1b", 3, 10, false, {}, ""},
    {429, 90, "C 4 2 21", "C 4b 2", 5, 14, false, {}, ""},
    {457, 117, "C -4 B 2", "C -4 2b", 5, 17, true, {0, 0, 0, 12, 12, 12}, ""},
    {463, 122, "F -4 D 2", "F -4 -2cd", 5, 16, true, {0, 0, 0, 12, 24, 3}, ""},
    {489, 139, "F 4/M M M", "-F 4 2", 5, 18, true, {0, 0, 0, 12, 12, 6}, ""},
};

// Every symbol of the table in order: "number: symbols, ...; number: ...".
const char* const key_list =
    "1: P 1, A 1, B 1, C 1, I 1, R 1, F 1; 2: P -1, A -1, B -1, C -1, I -1, R -1, F -1; "
    "3: P 1 2 1, P 2, P 1 1 2, P 2 1 1; 4: P 1 21 1, P 21, P 1 1 21, P 21 1 1; "
    "5: C 1 2 1, C 2, A 1 2 1, A 2, I 1 2 1, I 2, A 1 1 2, B 1 1 2, I 1 1 2, B 2 1 1, C 2 1 1, I 2 1 1; "
    "6: P 1 M 1, P M, P 1 1 M, P M 1 1; "
    "7: P 1 C 1, P C, P 1 N 1, P N, P 1 A 1, P A, P 1 1 A, P 1 1 N, P 1 1 B, P B 1 1, P N 1 1, P C 1 1; "
    "8: C 1 M 1, C M, A 1 M 1, A M, I 1 M 1, I M, A 1 1 M, B 1 1 M, I 1 1 M, B M 1 1, C M 1 1, I M 1 1; "
    "9: C 1 C 1, C C, A 1 N 1, A N, I 1 A 1, I A, A 1 A 1, A A, C 1 N 1, C N, I 1 C 1, I C, A 1 1 A, B 1 1 N, I 1 1 B, B 1 1 B, A 1 1 N, I 1 1 A, B B 1 1, C N 1 1, I C 1 1, C C 1 1, B N 1 1, I B 1 1; "
    "10: P 1 2/M 1, P 2/M, P 1 1 2/M, P 2/M 1 1; "
    "11: P 1 21/M 1, P 21/M, P 1 1 21/M, P 21/M 1 1, B 1 21/M 1, B 21/M; "
    "12: C 1 2/M 1, C 2/M, A 1 2/M 1, A 2/M, I 1 2/M 1, I 2/M, A 1 1 2/M, B 1 1 2/M, I 1 1 2/M, B 2/M 1 1, C 2/M 1 1, I 2/M 1 1, F 1 2/M 1, F 2/M; "
    "13: P 1 2/C 1, P 2/C, I 1 2/C 1, P 1 2/N 1, P 2/N, P 1 2/A 1, P 2/A, P 1 1 2/A, C 1 1 2/A, P 1 1 2/N, P 1 1 2/B, P 2/B 1 1, P 2/N 1 1, P 2/C 1 1; "
    "14: P 1 21/C 1, P 21/C, B 1 21/C 1, B 21/C, P 1 21/N 1, P 21/N, P 1 21/A 1, P 21/A, P 1 1 21/A, P 1 1 21/N, P 1 1 21/B, P 21/B 1 1, P 21/N 1 1, P 21/C 1 1; "
    "15: C 1 2/C 1, C 2/C, A 1 2/N 1, A 2/N, I 1 2/A 1, I 2/A, A 1 2/A 1, A 2/A, C 1 2/N 1, C 2/N, I 1 2/C 1, I 2/C, A 1 1 2/A, B 1 1 2/N, I 1 1 2/B, B 1 1 2/B, A 1 1 2/N, I 1 1 2/A, B 2/B 1 1, C 2/N 1 1, I 2/C 1 1, C 2/C 1 1, B 2/N 1 1, I 2/B 1 1; "
    "16: P 2 2 2; 17: P 2 2 21, P 21 2 2, P 2 21 2; 18: P 21 21 2, P 2 21 21, P 21 2 21; "
    "19: P 21 21 21; 20: C 2 2 21, A 21 2 2, B 2 21 2; 21: C 2 2 2, A 2 2 2, B 2 2 2; 22: F 2 2 2; "
    "23: I 2 2 2; 24: I 21 21 21; 25: P M M 2, P 2 M M, P M 2 M; "
    "26: P M C 21, P C M 21, P 21 M A, P 21 A M, P B 21 M, P M 21 B; 27: P C C 2, P 2 A A, P B 2 B; "
    "28: P M A 2, P B M 2, P 2 M B, P 2 C M, P C 2 M, P M 2 A; "
    "29: P C A 21, P B C 21, P 21 A B, P 21 C A, P C 21 B, P B 21 A; "
    "30: P N C 2, P C N 2, P 2 N A, P 2 A N, P B 2 N, P N 2 B; "
    "31: P M N 21, P N M 21, P 21 M N, P 21 N M, P N 21 M, P M 21 N; 32: P B A 2, P 2 C B, P C 2 A; "
    "33: P N A 21, P B N 21, P 21 N B, P 21 C N, P C 21 N, P N 21 A; 34: P N N 2, P 2 N N, P N 2 N; "
    "35: C M M 2, A 2 M M, B M 2 M; 36: C M C 21, C C M 21, A 21 M A, A 21 A M, B B 21 M, B M 21 B; "
    "37: C C C 2, A 2 A A, B B 2 B; 38: A M M 2, B M M 2, B 2 M M, C 2 M M, C M 2 M, A M 2 M; "
    "39: A B M 2, B M A 2, B 2 C M, C 2 M B, C M 2 A, A C 2 M; "
    "40: A M A 2, B B M 2, B 2 M B, C 2 C M, C C 2 M, A M 2 A; "
    "41: A B A 2, B B A 2, B 2 C B, C 2 C B, C C 2 A, A C 2 A; 42: F M M 2, F 2 M M, F M 2 M; "
    "43: F D D 2, F 2 D D, F D 2 D; 44: I M M 2, I 2 M M, I M 2 M; 45: I B A 2, I 2 C B, I C 2 A; "
    "46: I M A 2, I B M 2, I 2 M B, I 2 C M, I C 2 M, I M 2 A; 47: P M M M; 48: P N N N:1, P N N N; "
    "49: P C C M, P M A A, P B M B; 50: P B A N:1, P B A N, P N C B:1, P N C B, P C N A:1, P C N A; "
    "51: P M M A, P M M B, P B M M, P C M M, P M C M, P M A M; "
    "52: P N N A, P N N B, P B N N, P C N N, P N C N, P N A N; "
    "53: P M N A, P N M B, P B M N, P C N M, P N C M, P M A N; "
    "54: P C C A, P C C B, P B A A, P C A A, P B C B, P B A B; 55: P B A M, P M C B, P C M A; "
    "56: P C C N, P N A A, P B N B; 57: P B C M, P C A M, P M C A, P M A B, P B M A, P C M B; "
    "58: P N N M, P M N N, P N M N; 59: P M M N:1, P M M N, P N M M:1, P N M M, P M N M:1, P M N M; "
    "60: P B C N, P C A N, P N C A, P N A B, P B N A, P C N B; 61: P B C A, P C A B; "
    "62: P N M A, P M N B, P M N B:1, P B N M, P B N M:1, P C M N, P M C N, P M C N:1, P N A M; "
    "63: C M C M, C C M M, A M M A, A M A M, B B M M, B M M B, B M M B:1; "
    "64: C M C A, C C M B, C C M B:1, A B M A, A C A M, B B C M, B M A B; "
    "65: C M M M, A M M M, B M M M; 66: C C C M, A M A A, B A M B; "
    "67: C M M A, C M M B, A B M M, A C M M, B M C M, B M A M; "
    "68: C C C A:1, C C C A, C C C B:1, C C C B, A B A A:1, A B A A, A C A A:1, A C A A, B B C B:1, B B C B, B B A B:1, B B A B; "
    "69: F M M M; 70: F D D D:1, F D D D; 71: I M M M; 72: I B A M, I M C B, I C M A:1, I C M A; "
    "73: I B C A, I C A B; 74: I M M A, I M M B, I B M M, I C M M, I M C M, I M A M; 75: P 4; "
    "76: P 41; 77: P 42; 78: P 43; 79: I 4; 80: I 41; 81: P -4; 82: I -4; 83: P 4/M; 84: P 42/M; "
    "85: P 4/N:1, P 4/N; 86: P 42/N:1, P 42/N; 87: I 4/M; 88: I 41/A:1, I 41/A; 89: P 4 2 2; "
    "90: P 4 21 2, C 4 2 21; 91: P 41 2 2; 92: P 41 21 2; 93: P 42 2 2; 94: P 42 21 2; 95: P 43 2 2; "
    "96: P 43 21 2; 97: I 4 2 2; 98: I 41 2 2; 99: P 4 M M; 100: P 4 B M; 101: P 42 C M; "
    "102: P 42 N M; 103: P 4 C C; 104: P 4 N C; 105: P 42 M C; 106: P 42 B C; 107: I 4 M M; "
    "108: I 4 C M; 109: I 41 M D; 110: I 41 C D; 111: P -4 2 M; 112: P -4 2 C; 113: P -4 21 M; "
    "114: P -4 21 C; 115: P -4 M 2; 116: P -4 C 2; 117: P -4 B 2, C -4 B 2; 118: P -4 N 2; "
    "119: I -4 M 2; 120: I -4 C 2; 121: I -4 2 M; 122: I -4 2 D, F -4 D 2; 123: P 4/M M M; "
    "124: P 4/M C C; 125: P 4/N B M:1, P 4/N B M; 126: P 4/N N C:1, P 4/N N C; 127: P 4/M B M; "
    "128: P 4/M N C; 129: P 4/N M M:1, P 4/N M M; 130: P 4/N C C:1, P 4/N C C; 131: P 42/M M C; "
    "132: P 42/M C M; 133: P 42/N B C:1, P 42/N B C; 134: P 42/N N M:1, P 42/N N M; 135: P 42/M B C; "
    "136: P 42/M N M; 137: P 42/N M C:1, P 42/N M C; 138: P 42/N C M:1, P 42/N C M; "
    "139: I 4/M M M, F 4/M M M; 140: I 4/M C M; 141: I 41/A M D:1, I 41/A M D; "
    "142: I 41/A C D:1, I 41/A C D; 143: P 3; 144: P 31; 145: P 32; 146: R 3, R 3:R; 147: P -3; "
    "148: R -3, R -3:R; 149: P 3 1 2; 150: P 3 2 1; 151: P 31 1 2; 152: P 31 2 1; 153: P 32 1 2; "
    "154: P 32 2 1; 155: R 3 2, R 3 2:R; 156: P 3 M 1; 157: P 3 1 M; 158: P 3 C 1; 159: P 3 1 C; "
    "160: R 3 M, R 3 M:R; 161: R 3 C, R 3 C:R; 162: P -3 1 M; 163: P -3 1 C; 164: P -3 M 1; "
    "165: P -3 C 1; 166: R -3 M, R -3 M:R; 167: R -3 C, R -3 C:R; 168: P 6; 169: P 61; 170: P 65; "
    "171: P 62; 172: P 64; 173: P 63; 174: P -6; 175: P 6/M; 176: P 63/M; 177: P 6 2 2; "
    "178: P 61 2 2; 179: P 65 2 2; 180: P 62 2 2; 181: P 64 2 2; 182: P 63 2 2; 183: P 6 M M; "
    "184: P 6 C C; 185: P 63 C M; 186: P 63 M C; 187: P -6 M 2; 188: P -6 C 2; 189: P -6 2 M; "
    "190: P -6 2 C; 191: P 6/M M M; 192: P 6/M C C; 193: P 63/M C M; 194: P 63/M M C; 195: P 2 3; "
    "196: F 2 3; 197: I 2 3; 198: P 21 3; 199: I 21 3; 200: P M -3, P M 3; "
    "201: P N -3:1, P N -3, P N 3; 202: F M -3, F M 3; 203: F D -3:1, F D -3, F D 3; "
    "204: I M -3, I M 3; 205: P A -3, P A 3; 206: I A -3, I A 3; 207: P 4 3 2; 208: P 42 3 2; "
    "209: F 4 3 2; 210: F 41 3 2; 211: I 4 3 2; 212: P 43 3 2; 213: P 41 3 2; 214: I 41 3 2; "
    "215: P -4 3 M; 216: F -4 3 M; 217: I -4 3 M; 218: P -4 3 N; 219: F -4 3 C; 220: I -4 3 D; "
    "221: P M -3 M, P M 3 M; 222: P N -3 N:1, P N -3 N, P N 3 N; 223: P M -3 N, P M 3 N; "
    "224: P N -3 M:1, P N -3 M, P N 3 M; 225: F M -3 M, F M 3 M; 226: F M -3 C, F M 3 C; "
    "227: F D -3 M:1, F D -3 M, F D 3 M; 228: F D -3 C:1, F D -3 C, F D 3 C; 229: I M -3 M, I M 3 M; "
    "230: I A -3 D, I A 3 D"
    ;

// The lifecycle test has its own suite name because GoogleTest does not allow TEST and TEST_F
// under the same one.
class SpgrInfo : public ::testing::Test {
protected:
    // Every test of this suite starts from a freshly written table, so it does not depend on which
    // tests ran before it or on a table that one of them released or changed.
    void SetUp() override { set_spgr_info(); }
};

// Looks for an exact, upper-case symbol without its padding and returns the first position, or 0,
// which is no valid position since the table starts at 1. The first match matters for a symbol
// that occurs twice: "I 1 2/C 1" stands at 113 and at 149, and this returns 113.
int find_hm(const std::string& hm)
{
    for (int i = 1; i <= Spgr_Info.size(); ++i)
        if (rtrim(Spgr_Info(i).sg_hm) == hm) return i;
    return 0;
}

// The first entry of a number serves as its default setting, so the order of entries within a
// group carries meaning. For 14 the result is 125, "P 1 21/C 1", and 0 means that the number does
// not occur.
int first_of_number(int n)
{
    for (int i = 1; i <= Spgr_Info.size(); ++i)
        if (Spgr_Info(i).sg_number == n) return i;
    return 0;
}

// Turns the six bounds into one string, so a failed comparison prints the whole box, such as "0 0
// 0 24 6 24 ". Both sides go through this function, which makes the trailing blank harmless.
std::string box_text(const std::array<int32_t, 6>& b)
{
    std::string s;
    for (int v : b) s += std::to_string(v) + " ";
    return s;
}

}  // namespace

TEST(SpgrInfoLifecycle, AbsentBuiltRebuiltReleased)
{
    // An earlier test may have left a table behind, so the first call brings about the absent
    // state and the second one tests removal when there is nothing to remove.
    remove_spgr_info();  // on an absent table: nothing
    remove_spgr_info();
    EXPECT_FALSE(Spgr_Info.allocated());
    set_spgr_info();
    ASSERT_TRUE(Spgr_Info.allocated());
    ASSERT_EQ(Spgr_Info.size(), 612);
    // The address of the first entry is kept to tell a rewrite in place from a new allocation. It
    // may be compared only until remove_spgr_info releases the array.
    const spgr_info_type* first = &Spgr_Info(1);
    // The entries are copied by value before position 7 is spoiled, so the loop further down can
    // show that the rebuild restored that symbol as well as the other entries. The vector counts
    // from 0, hence i - 1 there and copy[611] for position 612.
    std::vector<spgr_info_type> copy(Spgr_Info.begin(), Spgr_Info.end());
    Spgr_Info(7).sg_hm = "changed";
    set_spgr_info();  // rewrites in place, no new array
    EXPECT_EQ(&Spgr_Info(1), first);
    for (int i = 1; i <= 612; ++i) {
        const auto& a = Spgr_Info(i);
        const auto& b = copy[static_cast<std::size_t>(i - 1)];
        ASSERT_EQ(a.sg_hm, b.sg_hm) << i;
        ASSERT_EQ(a.sg_hall, b.sg_hall) << i;
        ASSERT_EQ(a.asu_limits, b.asu_limits) << i;
    }
    remove_spgr_info();
    EXPECT_FALSE(Spgr_Info.allocated());
    set_spgr_info();
    ASSERT_EQ(Spgr_Info.size(), 612);
    EXPECT_EQ(Spgr_Info(612).sg_hm, copy[611].sg_hm);
}

TEST_F(SpgrInfo, TellingRowsExact)
{
    for (const auto& r : telling_rows) {
        SCOPED_TRACE(r.pos);
        const auto& e = Spgr_Info(r.pos);
        EXPECT_EQ(e.sg_number, r.number);
        EXPECT_EQ(rtrim(e.sg_hm), r.hm);
        EXPECT_EQ(rtrim(e.sg_hall), r.hall);
        EXPECT_EQ(e.laue_index, r.laue);
        EXPECT_EQ(e.pg_index, r.pg);
        // Positions 362, 400 and 429 carry no box here. Their bounds are judged by what they
        // cover, in EveryBoxHoldsAnAsymmetricUnit and RepairedBoxes.
        if (r.has_box) {
            EXPECT_EQ(box_text(e.asu_limits), box_text({r.box[0], r.box[1], r.box[2], r.box[3], r.box[4], r.box[5]}));
        }
        EXPECT_EQ(rtrim(e.setting_code), r.code);
    }
}

TEST_F(SpgrInfo, KeyListInOrder)
{
    std::vector<std::pair<int, std::string>> keys;
    for (const auto& grp : symtab_test::split(key_list, ';')) {
        // Only the first colon ends the number, since later ones belong to symbols. From "48: P N
        // N N:1, P N N N" come the pairs (48, "P N N N:1") and (48, "P N N N"), which are
        // positions 283 and 284.
        const auto colon = grp.find(':');
        const int n = std::atoi(grp.substr(0, colon).c_str());
        for (auto k : symtab_test::split(grp.substr(colon + 1), ',')) {
            while (!k.empty() && k.front() == ' ') k.erase(k.begin());
            keys.emplace_back(n, k);
        }
    }
    // The count has to be right before the loop, which reads keys[0] to keys[611]. The comparison
    // is by position, so one entry inserted or dropped makes the rows after it fail too.
    ASSERT_EQ(keys.size(), 612u);
    for (int i = 1; i <= 612; ++i) {
        EXPECT_EQ(Spgr_Info(i).sg_number, keys[static_cast<std::size_t>(i - 1)].first) << i;
        EXPECT_EQ(rtrim(Spgr_Info(i).sg_hm), keys[static_cast<std::size_t>(i - 1)].second) << i;
    }
}

TEST_F(SpgrInfo, FieldWidthsAndCase)
{
    for (const auto& e : Spgr_Info) {
        ASSERT_EQ(e.sg_hm.size(), 12u);
        ASSERT_EQ(e.sg_hall.size(), 16u);
        ASSERT_EQ(e.setting_code.size(), 5u);
        // The upper-case rule covers sg_hm only. Hall symbols need their lower-case letters, which
        // stand for translations, as in "-P 2ybc".
        for (char c : e.sg_hm) EXPECT_FALSE(c >= 'a' && c <= 'z') << e.sg_hm;
        EXPECT_NE(e.sg_hm[0], ' ');
        EXPECT_NE(e.sg_hall[0], ' ');
    }
    // the widths are used up
    EXPECT_EQ(Spgr_Info(find_hm("P 42/N B C:1")).sg_hm, "P 42/N B C:1");
    // These symbols are compared without trimming because they fill their fields exactly: "I 41/A
    // C D:1" has 12 characters and "P 32 2c (0 0 -1)" has 16. A narrower field would cut off the
    // origin mark or the closing bracket.
    EXPECT_EQ(Spgr_Info(find_hm("I 41/A C D:1")).sg_hm, "I 41/A C D:1");
    EXPECT_EQ(Spgr_Info(find_hm("P 32 1 2")).sg_hall, "P 32 2c (0 0 -1)");
    EXPECT_EQ(Spgr_Info(find_hm("P 64 2 2")).sg_hall, "P 64 2c (0 0 -1)");
}

TEST_F(SpgrInfo, DefaultSettingsAndLookups)
{
    struct Case {
        int number;
        const char* hm;
        const char* code;
    };
    // What comes first differs between groups: origin 1 for 48 and 227, hexagonal axes for 146,
    // and unique axis b with cell choice 1 for 5 and 14. Reordering entries would change these
    // defaults.
    const Case firsts[] = {{1, "P 1", ""},          {5, "C 1 2 1", "b1"}, {14, "P 1 21/C 1", "b1"},
                           {48, "P N N N:1", "1"}, {146, "R 3", "H"},    {227, "F D -3 M:1", "1"},
                           {62, "P N M A", ""},     {230, "I A -3 D", ""}};
    for (const auto& c : firsts) {
        const int i = first_of_number(c.number);
        // A missing number gives 0, which must not be used as an index, so the test stops here.
        ASSERT_GT(i, 0);
        EXPECT_EQ(rtrim(Spgr_Info(i).sg_hm), c.hm);
        EXPECT_EQ(rtrim(Spgr_Info(i).setting_code), c.code);
    }
    for (int n = 1; n <= 230; ++n) EXPECT_GT(first_of_number(n), 0) << n;

    // the short monoclinic symbol is an entry of its own with the fields of the full one
    EXPECT_EQ(find_hm("P 21/C"), 126);
    EXPECT_EQ(rtrim(Spgr_Info(126).sg_hall), "-P 2ybc");
    EXPECT_EQ(rtrim(Spgr_Info(126).setting_code), "b1");
    // cubic symbols with and without the bar
    const auto& pm3b = Spgr_Info(find_hm("P M -3"));
    const auto& pm3 = Spgr_Info(find_hm("P M 3"));
    EXPECT_EQ(pm3.sg_hall, pm3b.sg_hall);
    EXPECT_EQ(pm3.asu_limits, pm3b.asu_limits);
    EXPECT_EQ(pm3.setting_code, pm3b.setting_code);
    // The form without the bar follows the origin 2 entry "P N -3" and not "P N -3:1", which is
    // why the code is "2" although the symbol has no suffix.
    const auto& pn3 = Spgr_Info(find_hm("P N 3"));
    EXPECT_EQ(rtrim(pn3.setting_code), "2");
    EXPECT_EQ(rtrim(pn3.sg_hall), "-P 2ab 2bc 3");
    // no keys for these
    for (const char* k : {"P N N N:2", "R 3:H", "C M C E", "P 1 21/C 1:1"}) EXPECT_EQ(find_hm(k), 0) << k;
    // A symbol without a suffix means origin 2 here, while looking up number 48 gives the origin 1
    // entry. The two ways of searching therefore lead to different settings of the same group.
    EXPECT_EQ(rtrim(Spgr_Info(find_hm("P N N N")).setting_code), "2");
    // cell choices
    EXPECT_EQ(rtrim(Spgr_Info(find_hm("I 1 2 1")).setting_code), "b3");
    EXPECT_EQ(rtrim(Spgr_Info(find_hm("I 2")).setting_code), "b3");
    EXPECT_EQ(rtrim(Spgr_Info(find_hm("I 1 1 2")).setting_code), "c3");
    EXPECT_EQ(rtrim(Spgr_Info(find_hm("I 2 1 1")).setting_code), "a3");
    // both origin-1 settings of C c c a share their Hall symbol
    const auto& ccca1 = Spgr_Info(find_hm("C C C A:1"));
    const auto& cccb1 = Spgr_Info(find_hm("C C C B:1"));
    // A Hall symbol is therefore no unique key to the table. Only the setting code, the box and
    // the symbol itself separate these two entries.
    EXPECT_EQ(ccca1.sg_hall, cccb1.sg_hall);
    EXPECT_NE(ccca1.setting_code, cccb1.setting_code);
    EXPECT_NE(ccca1.asu_limits, cccb1.asu_limits);
    // change-of-basis Hall symbols of the screw-axis groups
    const std::pair<int, const char*> cob[] = {{151, "P 31 2c (0 0 1)"}, {153, "P 32 2c (0 0 -1)"},
                                               {178, "P 61 2 (0 0 -1)"}, {179, "P 65 2 (0 0 1)"},
                                               {180, "P 62 2c (0 0 1)"}, {181, "P 64 2c (0 0 -1)"}};
    // The bracketed vector shifts the origin, in twelfths of the cell edges. Its sign is opposite
    // within each mirror-image pair, 151 and 153, 178 and 179, 180 and 181, so copying a symbol
    // from one partner to the other needs the sign changed too.
    for (const auto& [n, h] : cob) EXPECT_EQ(rtrim(Spgr_Info(first_of_number(n)).sg_hall), h);
}

TEST_F(SpgrInfo, NamedPositions)
{
    // The constants are fixed positions, so inserting or removing an entry ahead of one of them
    // shifts the table under it. The symbols at those places reveal this. In the names, m4 stands
    // for -4.
    const std::pair<int, const char*> named[] = {
        {spgr_pos_p_n_m_21, "P N M 21"}, {spgr_pos_p_21_n_m, "P 21 N M"}, {spgr_pos_p_m_21_n, "P M 21 N"},
        {spgr_pos_b_a_m_b, "B A M B"},   {spgr_pos_c_4_2_21, "C 4 2 21"}, {spgr_pos_c_m4_b_2, "C -4 B 2"},
        {spgr_pos_f_m4_d_2, "F -4 D 2"}};
    for (const auto& [pos, hm] : named) EXPECT_EQ(rtrim(Spgr_Info(pos).sg_hm), hm) << pos;
}

// Every Hall symbol gives a group of the entry's number (cctbx), except the entry
// at 113: its symbol I 1 2/C 1 and its Hall symbol -I 2yc name a setting of group
// 15 (the entry at 149); it keeps the number 13 at its place in the list.
TEST_F(SpgrInfo, HallSymbolsGiveTheEntrysGroup)
{
    for (int i = 1; i <= 612; ++i) {
        const auto& e = Spgr_Info(i);
        const auto& g = symtab_test::group(rtrim(e.sg_hall));
        if (i == 113) {
            EXPECT_EQ(e.sg_number, 13);
            EXPECT_EQ(g.number, 15);
            // The position is written out because find_hm("I 1 2/C 1") would stop at 113, the very
            // entry being examined.
            const int other = 149;  // I 1 2/C 1 of group 15, code -b3
            ASSERT_EQ(rtrim(Spgr_Info(other).sg_hm), "I 1 2/C 1");
            EXPECT_EQ(Spgr_Info(other).sg_number, 15);
            EXPECT_EQ(e.sg_hall, Spgr_Info(other).sg_hall);
            continue;
        }
        EXPECT_EQ(g.number, e.sg_number) << i << " " << e.sg_hm;
    }
}

namespace {

using R = std::array<int, 9>;

// Collects the distinct rotation parts and drops the translations, so centring copies fall
// together and the size of the set is the order of the point group. F 2 2 2 has 16 operators per
// cell but only 4 rotations.
std::set<R> rotations(const symtab_test::Group& g)
{
    std::set<R> s;
    for (const auto& o : g.all_ops()) s.insert(o.r);
    return s;
}

// Negating all nine elements combines the rotation with the inversion. A twofold axis thus becomes
// the mirror plane perpendicular to it, which the checks for 3m and -6m2 use. The argument is
// taken by value, so the caller's matrix stays as it is.
R neg(R r)
{
    for (int& v : r) v = -v;
    return r;
}

}  // namespace

// Laue class and point group agree with the rotations of the group: orders,
// centrosymmetry, and the directions that tell apart the settings of mm2, 32/312,
// 3m/31m, -3m/-31m and -62m/-6m2.
TEST_F(SpgrInfo, LaueClassAndPointGroupMatchTheOperators)
{
    // Indexed directly by pg_index. The 0 in front fills the unused index 0, and an entry with
    // that index would fail, since every group has at least the identity. Index 5, the point group
    // of P 21/c, gives 4, and index 39 gives 48.
    const int pg_order[40] = {0, 1, 2, 2, 2, 4, 4, 4, 4, 4, 8, 4, 4, 8, 8, 8, 8, 8, 16, 3, 6,
                              6, 6, 12, 6, 6, 12, 6, 6, 12, 12, 12, 12, 12, 24, 12, 24, 24, 24, 48};
    // Indexed by laue_index in the same way. The class -3 has one index for each choice of axes, 8
    // for "R 3" and 6 for "R 3:R", and both have order 6.
    const int laue_order[15] = {0, 2, 4, 8, 8, 16, 6, 12, 6, 12, 12, 12, 24, 24, 48};
    const std::set<int> centric = {2, 5, 10, 13, 18, 20, 23, 26, 29, 34, 36, 39};
    const R id = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Matrices are stored row by row, so two_x reads x,-y,-z. In the same way two_a is x-y,-y,-z,
    // which leaves the a direction unchanged, and two_ab is -y,-x,-z, which leaves [1 -1 0]
    // unchanged.
    const R two_x = {1, 0, 0, 0, -1, 0, 0, 0, -1}, two_y = {-1, 0, 0, 0, 1, 0, 0, 0, -1},
            two_z = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
    const R two_a = {1, -1, 0, 0, -1, 0, 0, 0, -1};   // twofold along a, hexagonal axes
    const R two_ab = {0, -1, 0, -1, 0, 0, 0, 0, -1};  // twofold along [1 -1 0]
    for (int i = 1; i <= 612; ++i) {
        const auto& e = Spgr_Info(i);
        SCOPED_TRACE(std::to_string(i) + " " + e.sg_hm);
        const auto rots = rotations(symtab_test::group(rtrim(e.sg_hall)));
        ASSERT_EQ(static_cast<int>(rots.size()), pg_order[e.pg_index]);
        // Comparing the two truth values catches an inversion that is missing as well as one that
        // should not be there.
        EXPECT_EQ(rots.count(neg(id)) == 1, centric.count(e.pg_index) == 1);
        // The Laue class is the point group with the inversion added. The negated rotations double
        // a group without a centre, for example 3 to 6 for R 3, and add nothing to a
        // centrosymmetric one.
        std::set<R> laue = rots;
        for (const auto& r : rots) laue.insert(neg(r));
        EXPECT_EQ(static_cast<int>(laue.size()), laue_order[e.laue_index]);
        // two_a and two_ab are written for hexagonal axes. On rhombohedral axes the same twofold
        // axes have other matrices, so these entries skip the direction checks.
        const bool rhombohedral_axes = rtrim(e.setting_code) == "R";
        // Indices 7, 8 and 9 all have order 4 and no centre, and only the direction of the twofold
        // axis separates them. "P C M 21" has it along z and index 7, "P 21 M A" along x and index
        // 9.
        switch (e.pg_index) {
        case 7: EXPECT_TRUE(rots.count(two_z)); break;
        case 8: EXPECT_TRUE(rots.count(two_y)); break;
        case 9: EXPECT_TRUE(rots.count(two_x)); break;
        default: break;
        }
        if (!rhombohedral_axes) {
            // Groups such as 3 2 1 and 3 1 2 have the same order, so the direction decides: their
            // twofold axes lie along a for index 21 and along [1 -1 0] for index 24. For 3m and
            // 31m the mirrors perpendicular to these directions are tested instead.
            if (e.pg_index == 21 || e.pg_index == 23 || e.pg_index == 32) {
                EXPECT_TRUE(rots.count(two_a));
            }
            if (e.pg_index == 22) {
                EXPECT_TRUE(rots.count(neg(two_a)));
            }
            if (e.pg_index == 24 || e.pg_index == 26) {
                EXPECT_TRUE(rots.count(two_ab));
            }
            if (e.pg_index == 25) {
                EXPECT_TRUE(rots.count(neg(two_ab)));
            }
            // Index 33 has the same order, 12, as index 32. It has the mirror perpendicular to a
            // but no twofold axis along a, so the absence of two_a is tested as well.
            if (e.pg_index == 33) {
                EXPECT_TRUE(rots.count(neg(two_a)) && !rots.count(two_a));
            }
        }
    }
}

namespace {

// Does the box (24ths) hold an image of every sampled point of the cell?
bool box_holds_asu(const symtab_test::Group& g, const std::array<int32_t, 6>& box, int npoints)
{
    // The operators include the centring translations, so only whole-cell shifts remain to be
    // tried for each image.
    const auto ops = g.all_ops();
    // The fixed seed gives the same points on every run and for every entry, so a failure can be
    // repeated.
    std::mt19937 rng(20240611u);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = box[static_cast<std::size_t>(k)] / 24.0;
        hi[k] = box[static_cast<std::size_t>(k + 3)] / 24.0;
    }
    for (int n = 0; n < npoints; ++n) {
        const double p[3] = {u(rng), u(rng), u(rng)};
        bool found = false;
        for (const auto& o : ops) {
            bool inside = true;
            // Whole-cell shifts act on each axis separately, so the axes can be tested one by one.
            // A shift m with lo <= q + m <= hi exists when floor(hi - q) is at least ceil(lo - q).
            // For the range 0 to 0.5, q = -0.7 gives 1 and 1, so m = 1 moves it to 0.3, while q =
            // 0.7 gives -1 and 0 and fails. The 1e-9 keeps points on a face inside despite
            // rounding.
            for (int k = 0; k < 3 && inside; ++k) {
                // The rotation is applied row by row and the translation is converted from 24ths,
                // so o.t[k] = 12 adds 1/2.
                const double q = o.r[3 * k] * p[0] + o.r[3 * k + 1] * p[1] + o.r[3 * k + 2] * p[2] + o.t[k] / 24.0;
                // some lattice translation puts q into [lo, hi]
                inside = std::floor(hi[k] - q + 1e-9) >= std::ceil(lo[k] - q - 1e-9);
            }
            if (inside) {
                found = true;
                break;
            }
        }
        // One point without an image in the box is enough to reject it. A true result speaks only
        // for the sampled points, and the box may still be larger than an asymmetric unit.
        if (!found) return false;
    }
    return true;
}

}  // namespace

TEST_F(SpgrInfo, EveryBoxHoldsAnAsymmetricUnit)
{
    // For position 8, "-P 1" with x from 0 to 12/24, the point (0.8, 0.3, 0.4) is outside, but its
    // inverse shifted by one cell, (0.2, 0.7, 0.6), is inside. The box may therefore be half the
    // cell.
    for (int i = 1; i <= 612; ++i) {
        const auto& e = Spgr_Info(i);
        EXPECT_TRUE(box_holds_asu(symtab_test::group(rtrim(e.sg_hall)), e.asu_limits, 600))
            << i << " " << e.sg_hm << " " << box_text(e.asu_limits);
    }
}

// The bounds first proposed for these entries are those of a neighbouring entry in
// another origin or cell; they miss part of the cell, the table's do not.
TEST_F(SpgrInfo, RepairedBoxes)
{
    struct Case {
        int pos;
        const char* hm;
        std::array<int32_t, 6> neighbour_box;
    };
    const Case cases[] = {{362, "B M M B:1", {0, 0, 0, 12, 24, 12}},
                          {400, "I C M A:1", {0, 0, 0, 12, 12, 6}},
                          {429, "C 4 2 21", {0, 0, 0, 12, 12, 12}}};
    for (const auto& c : cases) {
        const auto& e = Spgr_Info(c.pos);
        // Checking the symbol first makes a shifted table show up as such, and not as a box that
        // seems wrong.
        ASSERT_EQ(rtrim(e.sg_hm), c.hm);
        const auto& g = symtab_test::group(rtrim(e.sg_hall));
        // This expectation needs at least one sample in the part that the neighbour's box misses.
        // With 4000 points instead of 600, even a small uncovered part is likely to be hit, and
        // the table's own box faces the same denser sample.
        EXPECT_FALSE(box_holds_asu(g, c.neighbour_box, 4000)) << c.hm;
        EXPECT_TRUE(box_holds_asu(g, e.asu_limits, 4000)) << c.hm;
    }
}
