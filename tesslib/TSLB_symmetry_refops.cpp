// crystallographic_symmetry: reference operators of the cubic (P m -3 m) and
// hexagonal (P 6/m m m) holohedries, with their element, Kovalev, moment and
// Seitz texts, in the order of the International Tables (Vol. A).
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry {

// Entry k - 1 holds operator k: 1 to 24 are cubic, 25 to 36 hexagonal. Each matrix row gives one
// coordinate of the image, so {0, 0, 1} as first row of operator 5 means z. Only proper rotations
// are stored, because searchop finds the others by negating these. Four matrices occur in both
// parts (1 = 25, 2 = 28, 13 = 31, 14 = 34), so the range searched decides which number is
// returned. The text tables below depend on this order.
const std::array<imat3, 36> ref_rotations{{
    imat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},  // 1 x,y,z
    imat3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},  // 2 -x,-y,z
    imat3{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},  // 3 -x,y,-z
    imat3{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},  // 4 x,-y,-z
    imat3{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},  // 5 z,x,y
    imat3{{{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}},  // 6 z,-x,-y
    imat3{{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}},  // 7 -z,-x,y
    imat3{{{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}},  // 8 -z,x,-y
    imat3{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},  // 9 y,z,x
    imat3{{{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}},  // 10 -y,z,-x
    imat3{{{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}}},  // 11 y,-z,-x
    imat3{{{0, -1, 0}, {0, 0, -1}, {1, 0, 0}}},  // 12 -y,-z,x
    imat3{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},  // 13 y,x,-z
    imat3{{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}},  // 14 -y,-x,-z
    imat3{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},  // 15 y,-x,z
    imat3{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},  // 16 -y,x,z
    imat3{{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},  // 17 x,z,-y
    imat3{{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},  // 18 -x,z,y
    imat3{{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}},  // 19 -x,-z,-y
    imat3{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},  // 20 x,-z,y
    imat3{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},  // 21 z,y,-x
    imat3{{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}},  // 22 z,-y,x
    imat3{{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},  // 23 -z,y,x
    imat3{{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}},  // 24 -z,-y,-x
    imat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},  // 25 x,y,z
    imat3{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}},  // 26 -y,x-y,z
    imat3{{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},  // 27 -x+y,-x,z
    imat3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},  // 28 -x,-y,z
    imat3{{{0, 1, 0}, {-1, 1, 0}, {0, 0, 1}}},  // 29 y,-x+y,z
    imat3{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}},  // 30 x-y,x,z
    imat3{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},  // 31 y,x,-z
    imat3{{{1, -1, 0}, {0, -1, 0}, {0, 0, -1}}},  // 32 x-y,-y,-z
    imat3{{{-1, 0, 0}, {-1, 1, 0}, {0, 0, -1}}},  // 33 -x,-x+y,-z
    imat3{{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}},  // 34 -y,-x,-z
    imat3{{{-1, 1, 0}, {0, 1, 0}, {0, 0, -1}}},  // 35 -x+y,y,-z
    imat3{{{1, 0, 0}, {1, -1, 0}, {0, 0, -1}}},  // 36 x,x-y,-z
}};

// Rows 1 to 24 follow ref_rotations and rows 25 to 48 are the same operators negated, so row n +
// 24 belongs to minus operator n. Every text is 14 characters wide, the width that get_symel
// writes and get_symkov counts on.
const std::array<std::string_view, 48> element_texts_cubic{{
    "  1           ",  // 1 x,y,z
    "  2 ( 0, 0, z)",  // 2 -x,-y,z
    "  2 ( 0, y, 0)",  // 3 -x,y,-z
    "  2 ( x, 0, 0)",  // 4 x,-y,-z
    " 3+ ( x, x, x)",  // 5 z,x,y
    " 3+ (-x, x,-x)",  // 6 z,-x,-y
    " 3+ ( x,-x,-x)",  // 7 -z,-x,y
    " 3+ (-x,-x, x)",  // 8 -z,x,-y
    " 3- ( x, x, x)",  // 9 y,z,x
    " 3- ( x,-x,-x)",  // 10 -y,z,-x
    " 3- (-x,-x, x)",  // 11 y,-z,-x
    " 3- (-x, x,-x)",  // 12 -y,-z,x
    "  2 ( x, x, 0)",  // 13 y,x,-z
    "  2 ( x,-x, 0)",  // 14 -y,-x,-z
    " 4- ( 0, 0, z)",  // 15 y,-x,z
    " 4+ ( 0, 0, z)",  // 16 -y,x,z
    " 4- ( x, 0, 0)",  // 17 x,z,-y
    "  2 ( 0, y, y)",  // 18 -x,z,y
    "  2 ( 0, y,-y)",  // 19 -x,-z,-y
    " 4+ ( x, 0, 0)",  // 20 x,-z,y
    " 4+ ( 0, y, 0)",  // 21 z,y,-x
    "  2 ( x, 0, x)",  // 22 z,-y,x
    " 4- ( 0, y, 0)",  // 23 -z,y,x
    "  2 (-x, 0, x)",  // 24 -z,-y,-x
    " -1           ",  // 25 -x,-y,-z
    "  m ( x, y, 0)",  // 26 x,y,-z
    "  m ( x, 0, z)",  // 27 x,-y,z
    "  m ( 0, y, z)",  // 28 -x,y,z
    "-3+ ( x, x, x)",  // 29 -z,-x,-y
    "-3+ (-x, x,-x)",  // 30 -z,x,y
    "-3+ ( x,-x,-x)",  // 31 z,x,-y
    "-3+ (-x,-x, x)",  // 32 z,-x,y
    "-3- ( x, x, x)",  // 33 -y,-z,-x
    "-3- ( x,-x,-x)",  // 34 y,-z,x
    "-3- (-x,-x, x)",  // 35 -y,z,x
    "-3- (-x, x,-x)",  // 36 y,z,-x
    "  m ( x,-x, z)",  // 37 -y,-x,z
    "  m ( x, x, z)",  // 38 y,x,z
    "-4- ( 0, 0, z)",  // 39 -y,x,-z
    "-4+ ( 0, 0, z)",  // 40 y,-x,-z
    "-4- ( x, 0, 0)",  // 41 -x,-z,y
    "  m ( x, y,-y)",  // 42 x,-z,-y
    "  m ( x, y, y)",  // 43 x,z,y
    "-4+ ( x, 0, 0)",  // 44 -x,z,-y
    "-4+ ( 0, y, 0)",  // 45 -z,-y,x
    "  m (-x, y, x)",  // 46 -z,y,-x
    "-4- ( 0, y, 0)",  // 47 z,-y,-x
    "  m ( x, y, x)",  // 48 z,y,x
}};

// Shares the row order of element_texts_cubic, since one row number indexes both. Each label is
// padded on the left to 3 characters, which keeps the get_symkov text at a constant length.
const std::array<std::string_view, 48> kovalev_cubic{{
    " h1",  // 1
    " h4",  // 2
    " h3",  // 3
    " h2",  // 4
    " h9",  // 5
    "h10",  // 6
    "h12",  // 7
    "h11",  // 8
    " h5",  // 9
    " h7",  // 10
    " h6",  // 11
    " h8",  // 12
    "h16",  // 13
    "h13",  // 14
    "h15",  // 15
    "h14",  // 16
    "h20",  // 17
    "h18",  // 18
    "h17",  // 19
    "h19",  // 20
    "h24",  // 21
    "h23",  // 22
    "h22",  // 23
    "h21",  // 24
    "h25",  // 25
    "h28",  // 26
    "h27",  // 27
    "h26",  // 28
    "h33",  // 29
    "h34",  // 30
    "h36",  // 31
    "h35",  // 32
    "h29",  // 33
    "h31",  // 34
    "h30",  // 35
    "h32",  // 36
    "h40",  // 37
    "h37",  // 38
    "h39",  // 39
    "h38",  // 40
    "h44",  // 41
    "h42",  // 42
    "h41",  // 43
    "h43",  // 44
    "h48",  // 45
    "h47",  // 46
    "h46",  // 47
    "h45",  // 48
}};

// Two lists in one table: rows 1 to 48 are the cubic operators and rows 49 to 72 the hexagonal
// ones, so hexagonal row r is found at 48 + r. Both write_sym and decodmatmag rely on that offset.
// The cubic texts are padded to the 19 characters of the hexagonal ones.
const std::array<std::string_view, 72> magnetic_texts{{
    "( Mx, My, Mz)      ",  // 1 x,y,z
    "(-Mx,-My, Mz)      ",  // 2 -x,-y,z
    "(-Mx, My,-Mz)      ",  // 3 -x,y,-z
    "( Mx,-My,-Mz)      ",  // 4 x,-y,-z
    "( Mz, Mx, My)      ",  // 5 z,x,y
    "( Mz,-Mx,-My)      ",  // 6 z,-x,-y
    "(-Mz,-Mx, My)      ",  // 7 -z,-x,y
    "(-Mz, Mx,-My)      ",  // 8 -z,x,-y
    "( My, Mz, Mx)      ",  // 9 y,z,x
    "(-My, Mz,-Mx)      ",  // 10 -y,z,-x
    "( My,-Mz,-Mx)      ",  // 11 y,-z,-x
    "(-My,-Mz, Mx)      ",  // 12 -y,-z,x
    "( My, Mx,-Mz)      ",  // 13 y,x,-z
    "(-My,-Mx,-Mz)      ",  // 14 -y,-x,-z
    "( My,-Mx, Mz)      ",  // 15 y,-x,z
    "(-My, Mx, Mz)      ",  // 16 -y,x,z
    "( Mx, Mz,-My)      ",  // 17 x,z,-y
    "(-Mx, Mz, My)      ",  // 18 -x,z,y
    "(-Mx,-Mz,-My)      ",  // 19 -x,-z,-y
    "( Mx,-Mz, My)      ",  // 20 x,-z,y
    "( Mz, My,-Mx)      ",  // 21 z,y,-x
    "( Mz,-My, Mx)      ",  // 22 z,-y,x
    "(-Mz, My, Mx)      ",  // 23 -z,y,x
    "(-Mz,-My,-Mx)      ",  // 24 -z,-y,-x
    "(-Mx,-My,-Mz)      ",  // 25 -x,-y,-z
    "( Mx, My,-Mz)      ",  // 26 x,y,-z
    "( Mx,-My, Mz)      ",  // 27 x,-y,z
    "(-Mx, My, Mz)      ",  // 28 -x,y,z
    "(-Mz,-Mx,-My)      ",  // 29 -z,-x,-y
    "(-Mz, Mx, My)      ",  // 30 -z,x,y
    "( Mz, Mx,-My)      ",  // 31 z,x,-y
    "( Mz,-Mx, My)      ",  // 32 z,-x,y
    "(-My,-Mz,-Mx)      ",  // 33 -y,-z,-x
    "( My,-Mz, Mx)      ",  // 34 y,-z,x
    "(-My, Mz, Mx)      ",  // 35 -y,z,x
    "( My, Mz,-Mx)      ",  // 36 y,z,-x
    "(-My,-Mx, Mz)      ",  // 37 -y,-x,z
    "( My, Mx, Mz)      ",  // 38 y,x,z
    "(-My, Mx,-Mz)      ",  // 39 -y,x,-z
    "( My,-Mx,-Mz)      ",  // 40 y,-x,-z
    "(-Mx,-Mz, My)      ",  // 41 -x,-z,y
    "( Mx,-Mz,-My)      ",  // 42 x,-z,-y
    "( Mx, Mz, My)      ",  // 43 x,z,y
    "(-Mx, Mz,-My)      ",  // 44 -x,z,-y
    "(-Mz,-My, Mx)      ",  // 45 -z,-y,x
    "(-Mz, My,-Mx)      ",  // 46 -z,y,-x
    "( Mz,-My,-Mx)      ",  // 47 z,-y,-x
    "( Mz, My, Mx)      ",  // 48 z,y,x
    "( Mx   ,    My, Mz)",  // 49 x,y,z
    "(   -My, Mx-My, Mz)",  // 50 -y,x-y,z
    "(-Mx+My,-Mx   , Mz)",  // 51 -x+y,-x,z
    "(-Mx   ,   -My, Mz)",  // 52 -x,-y,z
    "(    My,-Mx+My, Mz)",  // 53 y,-x+y,z
    "( Mx-My, Mx   , Mz)",  // 54 x-y,x,z
    "(    My, Mx   ,-Mz)",  // 55 y,x,-z
    "( Mx-My,   -My,-Mz)",  // 56 x-y,-y,-z
    "(-Mx   ,-Mx+My,-Mz)",  // 57 -x,-x+y,-z
    "(   -My,-Mx   ,-Mz)",  // 58 -y,-x,-z
    "(-Mx+My,    My,-Mz)",  // 59 -x+y,y,-z
    "( Mx   , Mx-My,-Mz)",  // 60 x,x-y,-z
    "(-Mx   ,   -My,-Mz)",  // 61 -x,-y,-z
    "(    My,-Mx+My,-Mz)",  // 62 y,-x+y,-z
    "( Mx-My, Mx   ,-Mz)",  // 63 x-y,x,-z
    "( Mx   ,    My,-Mz)",  // 64 x,y,-z
    "(   -My, Mx-My,-Mz)",  // 65 -y,x-y,-z
    "(-Mx+My,-Mx   ,-Mz)",  // 66 -x+y,-x,-z
    "(   -My,-Mx   , Mz)",  // 67 -y,-x,z
    "(-Mx+My,    My, Mz)",  // 68 -x+y,y,z
    "( Mx   , Mx-My, Mz)",  // 69 x,x-y,z
    "(    My, Mx   , Mz)",  // 70 y,x,z
    "( Mx-My,   -My, Mz)",  // 71 x-y,-y,z
    "(-Mx   ,-Mx+My, Mz)",  // 72 -x,-x+y,z
}};

// The parentheses are removed by get_seitz, which takes everything between the first and last
// character. A new row must therefore keep one enclosing character at each end.
const std::array<std::string_view, 48> seitz_rot_cubic{{
    "( x, y, z)",  // 1
    "(-x,-y, z)",  // 2
    "(-x, y,-z)",  // 3
    "( x,-y,-z)",  // 4
    "( z, x, y)",  // 5
    "( z,-x,-y)",  // 6
    "(-z,-x, y)",  // 7
    "(-z, x,-y)",  // 8
    "( y, z, x)",  // 9
    "(-y, z,-x)",  // 10
    "( y,-z,-x)",  // 11
    "(-y,-z, x)",  // 12
    "( y, x,-z)",  // 13
    "(-y,-x,-z)",  // 14
    "( y,-x, z)",  // 15
    "(-y, x, z)",  // 16
    "( x, z,-y)",  // 17
    "(-x, z, y)",  // 18
    "(-x,-z,-y)",  // 19
    "( x,-z, y)",  // 20
    "( z, y,-x)",  // 21
    "( z,-y, x)",  // 22
    "(-z, y, x)",  // 23
    "(-z,-y,-x)",  // 24
    "(-x,-y,-z)",  // 25
    "( x, y,-z)",  // 26
    "( x,-y, z)",  // 27
    "(-x, y, z)",  // 28
    "(-z,-x,-y)",  // 29
    "(-z, x, y)",  // 30
    "( z, x,-y)",  // 31
    "( z,-x, y)",  // 32
    "(-y,-z,-x)",  // 33
    "( y,-z, x)",  // 34
    "(-y, z, x)",  // 35
    "( y, z,-x)",  // 36
    "(-y,-x, z)",  // 37
    "( y, x, z)",  // 38
    "(-y, x,-z)",  // 39
    "( y,-x,-z)",  // 40
    "(-x,-z, y)",  // 41
    "( x,-z,-y)",  // 42
    "( x, z, y)",  // 43
    "(-x, z,-y)",  // 44
    "(-z,-y, x)",  // 45
    "(-z, y,-x)",  // 46
    "( z,-y,-x)",  // 47
    "( z, y, x)",  // 48
}};

// With only 12 proper hexagonal rotations, the negated ones start at row 13: row r + 12 belongs to
// minus row r. Row 14 (y,-x+y,-z), for example, negates row 2 (-y,x-y,z).
const std::array<std::string_view, 24> element_texts_hexa{{
    "  1           ",  // 1 x,y,z
    " 3+ ( 0, 0, z)",  // 2 -y,x-y,z
    " 3- ( 0, 0, z)",  // 3 -x+y,-x,z
    "  2 ( 0, 0, z)",  // 4 -x,-y,z
    " 6- ( 0, 0, z)",  // 5 y,-x+y,z
    " 6+ ( 0, 0, z)",  // 6 x-y,x,z
    "  2 ( x, x, 0)",  // 7 y,x,-z
    "  2 ( x, 0, 0)",  // 8 x-y,-y,-z
    "  2 ( 0, y, 0)",  // 9 -x,-x+y,-z
    "  2 ( x,-x, 0)",  // 10 -y,-x,-z
    "  2 ( x,2x, 0)",  // 11 -x+y,y,-z
    "  2 (2x, x, 0)",  // 12 x,x-y,-z
    " -1           ",  // 13 -x,-y,-z
    "-3+ ( 0, 0, z)",  // 14 y,-x+y,-z
    "-3- ( 0, 0, z)",  // 15 x-y,x,-z
    "  m ( x, y, 0)",  // 16 x,y,-z
    "-6- ( 0, 0, z)",  // 17 -y,x-y,-z
    "-6+ ( 0, 0, z)",  // 18 -x+y,-x,-z
    "  m ( x,-x, z)",  // 19 -y,-x,z
    "  m ( x,2x, z)",  // 20 -x+y,y,z
    "  m (2x, x, z)",  // 21 x,x-y,z
    "  m ( x, x, z)",  // 22 y,x,z
    "  m ( x, 0, z)",  // 23 x-y,-y,z
    "  m ( 0, y, z)",  // 24 -x,-x+y,z
}};

// Indexed by the same row as element_texts_hexa; get_symkov joins the two entries, so neither
// table can be reordered alone.
const std::array<std::string_view, 24> kovalev_hexa{{
    " h1",  // 1
    " h3",  // 2
    " h5",  // 3
    " h4",  // 4
    " h6",  // 5
    " h2",  // 6
    "h11",  // 7
    " h9",  // 8
    " h7",  // 9
    " h8",  // 10
    "h12",  // 11
    "h10",  // 12
    "h13",  // 13
    "h15",  // 14
    "h17",  // 15
    "h16",  // 16
    "h18",  // 17
    "h14",  // 18
    "h23",  // 19
    "h21",  // 20
    "h19",  // 21
    "h20",  // 22
    "h24",  // 23
    "h22",  // 24
}};

// The blanks inside the terms keep all rows at 14 characters, so the bar that get_seitz appends
// lands in the same column for each operator.
const std::array<std::string_view, 24> seitz_rot_hexa{{
    "( x  ,   y, z)",  // 1
    "(  -y, x-y, z)",  // 2
    "(-x+y,-x  , z)",  // 3
    "(-x  ,  -y, z)",  // 4
    "(   y,-x+y, z)",  // 5
    "( x-y, x  , z)",  // 6
    "(   y, x  ,-z)",  // 7
    "( x-y,  -y,-z)",  // 8
    "(-x  ,-x+y,-z)",  // 9
    "(  -y,-x  ,-z)",  // 10
    "(-x+y,   y,-z)",  // 11
    "( x  , x-y,-z)",  // 12
    "(-x  ,  -y,-z)",  // 13
    "(   y,-x+y,-z)",  // 14
    "( x-y, x  ,-z)",  // 15
    "( x  ,   y,-z)",  // 16
    "(  -y, x-y,-z)",  // 17
    "(-x+y,-x  ,-z)",  // 18
    "(  -y,-x  , z)",  // 19
    "(-x+y,   y, z)",  // 20
    "( x  , x-y, z)",  // 21
    "(   y, x  , z)",  // 22
    "( x-y,  -y, z)",  // 23
    "(-x  ,-x+y, z)",  // 24
}};

// Holds magnitudes only, as get_seitz writes the sign separately. Every text has 3 characters, so
// each translation component that finds a match takes 4 with its sign. The values lie much further
// apart than the matching tolerance, so a component can match one entry at most and the order of
// entries does not affect the result.
const std::array<seitz_fraction, 16> seitz_fractions{{
    {0.0f, " 0 "},
    {0.5f, "1/2"},
    {1.0f / 3.0f, "1/3"},
    {2.0f / 3.0f, "2/3"},
    {0.25f, "1/4"},
    {0.75f, "3/4"},
    {1.0f / 6.0f, "1/6"},
    {5.0f / 6.0f, "5/6"},
    {0.125f, "1/8"},
    {0.375f, "3/8"},
    {0.625f, "5/8"},
    {0.875f, "7/8"},
    {1.0f, "1  "},
    {2.0f, "2  "},
    {3.0f, "3  "},
    {4.0f, "4  "},
}};

namespace {

// Must equal the size of ref_rotations, because searchop checks its range against this number
// before indexing the table.
constexpr int num_ref_rotations = 36;

// Text row of a searchop index: cubic rows 1..48, hexagonal rows 1..24; 0
// when the index names no row of the list.
int cubic_row(int isym) {
  if (isym > 0 && isym <= 24) return isym;
  // Negated operators follow the 24 proper ones: -5 becomes 24 + 5 = 29, the row for -z,-x,-y.
  if (isym < 0 && isym >= -24) return -isym + 24;
  // Reached for 0 (nothing found) and for hexagonal indices such as 26, which have no cubic text.
  return 0;
}
int hexa_row(int isym) {
  if (isym > 24 && isym <= 36) return isym - 24;
  // Subtracting 24 removes the offset of the hexagonal part and adding 12 skips its proper
  // rotations: -26 becomes 26 - 24 + 12 = 14.
  if (isym < -24 && isym >= -36) return -isym - 24 + 12;
  return 0;
}

// Searches the reference list selected by hexa_reference; 0 when not found.
int reference_row(const imat3& rot) {
  int isym = 0;
  if (hexa_reference) {
    // The search has to start at 25. From 1, the identity would be found as cubic operator 1 and
    // hexa_row would turn it into 0 instead of row 1.
    searchop(rot, 25, 36, isym);
    return hexa_row(isym);
  }
  searchop(rot, 1, 24, isym);
  return cubic_row(isym);
}

}  // namespace

// Returns the signed number of the reference operator equal to rot: +k for a match with operator
// k, -k for a match with its negative. isym is 0 when nothing matches or the range is refused, and
// both cases set an error message. Callers convert the number to a text row before indexing any
// table.
void searchop(const imat3& rot, int first, int last, int& isym) {
  init_err_symm();
  isym = 0;
  // Keeps k - 1 inside the table. A range with first greater than last passes this test, but its
  // loops do not run, so it ends in the not-found message.
  if (first < 1 || last > num_ref_rotations) {
    detail::set_error(" Range of reference operators outside 1..36 in SEARCHOP");
    return;
  }
  // All stored rotations have determinant +1, so a matrix can match with one sign only and the
  // order of the signs is harmless. The order of k does matter: for a matrix stored twice, the
  // lower number in the range wins.
  for (int s : {1, -1}) {
    for (int k = first; k <= last; ++k) {
      const imat3& ref = ref_rotations[static_cast<std::size_t>(k - 1)];
      bool same = true;
      // Both loops stop at the first differing element. The comparison is exact, which works
      // because the elements are integers.
      for (int i = 0; i < 3 && same; ++i)
        for (int j = 0; j < 3 && same; ++j) same = rot[i][j] == s * ref[i][j];
      if (same) {
        isym = s * k;
        return;
      }
    }
  }
  // isym is still 0 here. The hint names the reference group of the range searched, and any range
  // other than the two standard ones gets the message for both groups.
  std::string mess = " Try to re-write your S.O. using a rotational part";
  if (first == 1 && last == 24)
    mess += " identical to a S.O. of the space group P m -3 m";
  else if (first == 25 && last == 36)
    mess += " identical to a S.O. of the space group P 6/m m m";
  else
    mess += " identical to a S.O. of the space group P m -3 m or P 6/m m m";
  detail::set_error(mess);
}

// The table is chosen by hexa_reference, the same flag that reference_row used for its search, so
// the row always fits the table. An unknown rotation leaves s empty, and the error message set by
// searchop remains as the sign of failure.
void get_symel(const imat3& rot, std::string& text) {
  const int row = reference_row(rot);
  std::string_view s;
  if (row > 0)
    s = hexa_reference ? element_texts_hexa[static_cast<std::size_t>(row - 1)]
                       : element_texts_cubic[static_cast<std::size_t>(row - 1)];
  detail::put_text(text, detail::fixlen(s, 14));
}

void get_symkov(const imat3& rot, std::string& text) {
  const int row = reference_row(rot);
  // 21 blanks match the length of a full entry: 14 for the element, 4 for the arrow and 3 for the
  // label. An unknown rotation thus yields a text of the same length.
  std::string s(21, ' ');
  if (row > 0) {
    const auto r = static_cast<std::size_t>(row - 1);
    s = std::string(hexa_reference ? element_texts_hexa[r] : element_texts_cubic[r]) + " -> " +
        std::string(hexa_reference ? kovalev_hexa[r] : kovalev_cubic[r]);
  }
  detail::put_text(text, s);
}

// Unlike get_symel, this searches both parts of the reference list at once and picks the row
// afterwards. It leaves text without a moment when the rotation is unknown, or when a purely
// hexagonal one is met in the cubic setting.
void decodmatmag(const imat3& rot, std::string& text) {
  int isym = 0;
  searchop(rot, 1, 36, isym);
  int row = 0;
  // In the hexagonal setting, -26 gives hexa_row 14 and so row 62, y,-x+y,-z. The four matrices
  // stored twice come back under their cubic number, for which hexa_row is 0, so the cubic row
  // supplies their text: the identity uses row 1, not 49, with the same components in narrower
  // spacing.
  if (hexa_reference && hexa_row(isym) > 0)
    row = 48 + hexa_row(isym);
  else
    row = cubic_row(isym);
  std::string_view s;
  if (row > 0) s = magnetic_texts[static_cast<std::size_t>(row - 1)];
  detail::put_text(text, detail::fixlen(s, 19));
}

// Builds a symbol such as "{-x,-y, z|  0  1/2-1/3}", which is cubic n = 2 with t = (0, 0.5,
// -0.3333). Here n is a text row counted from 1, like j in write_sym, and not the signed number
// from searchop.
void get_seitz(int n, const rvec3& t, std::string& text) {
  const int rows = hexa_reference ? 24 : 48;
  // The row limit depends on the current setting: row 30 is valid for cubic but refused for
  // hexagonal. On refusal text is left as it was, so callers should hand in a value they can
  // accept unchanged.
  if (n < 1 || n > rows) {
    detail::set_error(" Reference operator number out of range in GET_SEITZ");
    return;
  }
  std::string out = "{";
  const std::string_view rot = hexa_reference ? seitz_rot_hexa[static_cast<std::size_t>(n - 1)]
                                              : seitz_rot_cubic[static_cast<std::size_t>(n - 1)];
  out += rot.substr(1, rot.size() - 2);
  out += '|';
  for (int i = 0; i < 3; ++i) {
    for (const seitz_fraction& f : seitz_fractions) {
      // Magnitudes are compared with a tolerance because thirds and sixths are not exact in
      // floating point. 0.3333 is taken as 1/3, while 0.333 is about 0.00033 away and is not. A
      // component without a match adds no characters.
      if (std::fabs(f.value - std::fabs(t[static_cast<std::size_t>(i)])) < 0.0002f) {
        // The sign comes from the component itself, and a positive one gets a blank so that the
        // fractions stay aligned.
        out += t[static_cast<std::size_t>(i)] >= 0.0f ? ' ' : '-';
        out += f.text;
        break;
      }
    }
  }
  out += '}';
  // An empty string takes the whole symbol. Otherwise text acts as a buffer of fixed length, and a
  // symbol longer than it would be cut. The longest symbol has 27 characters (hexagonal, three
  // matched components), so the 40 blanks passed by write_sym are enough.
  if (text.empty()) {
    text = out;
    return;
  }
  // Written from position 1; what follows the brace is kept.
  for (std::size_t p = 0; p < out.size() && p < text.size(); ++p) text[p] = out[p];
}

}  // namespace crystallographic_symmetry
