// reflections_utilities: reflection conditions found from the absences that
// the operators of a group produce on sample reflections.

#include "TSLB_reflct_util.h"
#include "fortio.h"

namespace reflections_utilities {

// Finds the reflection conditions of a group by trial: small sample reflections that break a
// candidate rule go to the absence test, and the rule is reported when all of them are absent.
// search_extinctions fills the text tables if needed, then runs the integral, zonal and serial
// passes, which print their findings and return nothing. Each pass pairs condition numbers with a
// zone and a rule, lets holds decide, and fetches the text by number. The tables and their ready
// flag are the shared state, so a pass called directly relies on an earlier init_ref_cond.
std::array<std::string, 20> ref_cond_tab1;
std::array<std::string, 19> ref_cond_tab2;
std::array<std::string, 19> ref_cond_tab3;
// Until init_ref_cond sets this flag the tables hold empty strings, and a condition would be
// printed as its number followed by blanks.
bool ref_cond_ready = false;

namespace {

constexpr std::size_t cond_len = 80;

// Entry i is the text of condition i + 1, and the case lists below refer to it by that number, so
// inserting or reordering texts means renumbering the cases. Numbers 1-6 are integral, 7-39 zonal
// and 40-58 serial.
constexpr const char* cond_texts[58] = {
    "(h k l)    h+k=2n : xy0 centred face (C)",
    "(h k l)    k+l=2n : 0yz centred face (A)",
    "(h k l)    h+l=2n : x0z centred face (B)",
    "(h k l)  h+k+l=2n : body centred (I)",
    "(h k l)  h,k,l same parity: all-face centred (F)",
    "(h k l) -h+k+l=3n : rhombohedrally centred (R)",
    "(  0  k  l)     k=2n : (100) glide plane with b/2 translation (b)",
    "(  0  k  l)     l=2n : (100) glide plane with c/2 translation (c)",
    "(  0  k  l)   k+l=2n : (100) glide plane with b/2 + c/2 translations (n)",
    "(  0  k  l)   k+l=4n : (100) glide plane with b/4 +- c/4 translations (d)",
    "(  h  0  l)     l=2n : (010) glide plane with a/2 translation (c)",
    "(  h  0  l)     h=2n : (010) glide plane with c/2 translation (a)",
    "(  h  0  l)   l+h=2n : (010) glide plane with c/2 + a/2 translations (n)",
    "(  h  0  l)   l+h=4n : (010) glide plane with c/4 +- a/4 translations (d)",
    "(  h  k  0)     h=2n : (001) glide plane with a/2 translation (a)",
    "(  h  k  0)     k=2n : (001) glide plane with b/2 translation (b)",
    "(  h  k  0)   h+k=2n : (001) glide plane with a/2 + b/2 translations (n)",
    "(  h  k  0)   h+k=4n : (001) glide plane with a/4 +- b/4 translations (d)",
    "(  h  -h   0 l) l=2n : (11-20) glide plane with c/2 translation (c)",
    "(  0   k  -k l) l=2n : (-2110) glide plane with c/2 translation (c)",
    "( -h   0   h l) l=2n : (1-210) glide plane with c/2 translation (c)",
    "(  h   h -2h l) l=2n : (1-100) glide plane with c/2 translation (c)",
    "(-2h   h   h l) l=2n : (01-10) glide plane with c/2 translation (c)",
    "(  h -2h   h l) l=2n : (-1010) glide plane with c/2 translation (c)",
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
    "(  h  h  l)  2h+l=4n : (1-10) glide plane with a/4 +- b/4 +- c/4 translation (d)",
    "(  h -h  l)     l=2n : (110)  glide plane with c/2 translation (c,n)",
    "(  h -h  l)  2h+l=4n : (110)  glide plane with a/4 +- b/4 +- c/4 translation (d)",
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
    "(  h  k  k)  2k+h=4n : (01-1) glide plane with +-a/4 + b/4 +- c/4 translation(d)",
    "(  h  k -k)     h=2n : (011)  glide plane with a/2 translation (a,n)",
    "(  h  k -k)  2k+h=4n : (011)  glide plane with +-a/4 + b/4 +- c/4 translation(d)",
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
    "(  h  k  h)  2h+k=4n : (-101) glide plane with +-a/4 +- b/4 + c/4 translation(d)",
    "( -h  k  h)     k=2n : (101)  glide plane with b/2 translation (b,n)",
    "( -h  k  h)  2h+k=4n : (101)  glide plane with +-a/4 +- b/4 + c/4 translation(d)",
    "(h 0 0)      h=2n : screw axis // [100] with  a/2 translation (21)",
    "(h 0 0)      h=2n : screw axis // [100] with 2a/4 translation (42)",
    "(h 0 0)      h=4n : screw axis // [100] with  a/4 translation (41)",
    "(h 0 0)      h=4n : screw axis // [100] with 3a/4 translation (43)",
    "(0 k 0)      k=2n : screw axis // [010] with  b/2 translation (21)",
    "(0 k 0)      k=2n : screw axis // [010] with 2b/4 translation (42)",
    "(0 k 0)      k=4n : screw axis // [010] with  b/4 translation (41)",
    "(0 k 0)      k=4n : screw axis // [010] with 3b/4 translation (43)",
    "(0 0 l)      l=2n : screw axis // [00l] with  c/2 translation (21)",
    "(0 0 l)      l=2n : screw axis // [00l] with 2c/4 translation (42)",
    "(0 0 l)      l=4n : screw axis // [00l] with  c/4 translation (41)",
    "(0 0 l)      l=4n : screw axis // [00l] with 3c/4 translation (43)",
    "(0 0 0 l)    l=2n : screw axis // [00l] axis with 3c/6 translation (63)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with  c/3 translation (31)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/3 translation (32)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/6 translation (62)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 4c/6 translation (64)",
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with  c/6 translation (61)",
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with 5c/6 translation (65)",
};

// Thirteen values per free index reach every remainder of the divisors 2, 3, 4 and 6 in both
// signs. A much smaller range would leave some rule breakers untested: with -1..1, the rule l=4n
// would never meet l=2.
constexpr int sample = 6;  // free indices run over -6..6

// A zone maps its free indices (a, b, c) onto a triple; rule tells whether
// the free indices obey the condition.
using zone_fn = ivec3 (*)(int a, int b, int c);
using rule_fn = bool (*)(int a, int b, int c);

// In C++ the remainder of a negative number is zero or negative, so these helpers compare with 0
// and work for both signs: -3 % 2 is -1, hence odd.
bool even(int x) { return x % 2 == 0; }
bool four(int x) { return x % 4 == 0; }
bool three(int x) { return x % 3 == 0; }
bool six(int x) { return x % 6 == 0; }

// True when every triple of the zone that breaks the rule is absent.
bool holds(const spacegroup_type& sg, int free, zone_fn zone, rule_fn rule) {
  // n counts the sampled triples that break the rule and m those of them that are absent. For one
  // free index and the rule l=4n, the breakers are +-1, +-2, +-3, +-5 and +-6, so n is 10 and all
  // ten must be absent.
  int n = 0, m = 0;
  const int lb = -sample, ub = sample;
  // An index that is not free stays at -6 for a single pass instead of being looped over. Zones
  // and rules must therefore ignore the arguments beyond their free count, or they would read that
  // -6 as a real index.
  const int b_hi = free >= 2 ? ub : lb;
  const int c_hi = free >= 3 ? ub : lb;
  for (int a = lb; a <= ub; ++a)
    for (int b = lb; b <= b_hi; ++b)
      for (int c = lb; c <= c_hi; ++c) {
        // Triples that obey the rule are skipped without asking whether they are absent, so a
        // weaker rule holds along with a stronger one: where l=4n holds, l=2n holds too. The
        // triple (0,0,0) obeys every rule used here and never reaches the absence test.
        if (rule(a, b, c)) continue;
        ++n;
        if (hkl_absenti(zone(a, b, c), sg)) ++m;
      }
  // With no breaker at all this would be true (0 == 0), so a new rule must be broken by at least
  // one sampled triple to mean anything.
  return m == n;
}

// Compares the leading characters, so blanks or other text after the name do not matter, but the
// case of the letters does.
bool system_is(const spacegroup_type& sg, std::string_view name) {
  return sg.crystal_system.compare(0, name.size(), name) == 0;
}

// Looks at the lattice symbol rather than the crystal system. The letter must be lower case, and
// an empty symbol gives false.
bool hexagonal_lattice(const spacegroup_type& sg) {
  return !sg.lattice_symbol.empty() && sg.lattice_symbol[0] == 'h';
}

// Three characters are compared, so both "6/m" and "6/mmm" match.
bool laue_6m(const spacegroup_type& sg) { return sg.laue_class.compare(0, 3, "6/m") == 0; }

void header(int lun, std::string_view title, std::size_t dashes) {
  fortio::write_list(lun, "");
  fortio::write_list(lun, title);
  fortio::write_list(lun, std::string(dashes, '-'));
  fortio::write_list(lun, "");
}

// The i2 field right-justifies the number to keep the texts aligned, and fits because the numbers
// stop at 58. Condition 7 starts as five blanks, then "# 7: ".
void print_condition(int lun, int number) {
  fortio::write(lun, "(5x,a,i2,a,a)", "#", number, ": ", ref_cond_text(number));
}

// One row of a pass: the number selects the text and free tells holds how many indices to loop
// over. The zone and rule are plain function pointers, so the lambdas stored here cannot capture
// anything.
struct cond_case {
  int number;
  int free;
  zone_fn zone;
  rule_fn rule;
};

}  // namespace

// Cuts the 58 texts into runs of 20, 19 and 19 starting at entries 0, 20 and 39. The cuts follow
// the table sizes and not the kinds of condition: the first table holds the six integral texts and
// the first 14 zonal ones. Running it again rewrites the same texts.
void init_ref_cond() {
  for (int i = 0; i < 20; ++i) ref_cond_tab1[i] = fortio::fixlen(cond_texts[i], cond_len);
  for (int i = 0; i < 19; ++i) ref_cond_tab2[i] = fortio::fixlen(cond_texts[20 + i], cond_len);
  for (int i = 0; i < 19; ++i) ref_cond_tab3[i] = fortio::fixlen(cond_texts[39 + i], cond_len);
  ref_cond_ready = true;
}

// Undoes the split made by init_ref_cond by subtracting the first number of each table: 21 gives
// entry 0 of the second table, 39 its entry 18, and 40 entry 0 of the third. The offsets here and
// there must change together.
std::string ref_cond_text(int n) {
  if (n >= 1 && n <= 20) return fortio::fixlen(ref_cond_tab1[n - 1], cond_len);
  if (n >= 21 && n <= 39) return fortio::fixlen(ref_cond_tab2[n - 21], cond_len);
  if (n >= 40 && n <= 58) return fortio::fixlen(ref_cond_tab3[n - 40], cond_len);
  return std::string(cond_len, ' ');
}

void integral_conditions(const spacegroup_type& sg, std::optional<int> unit) {
  // Since printing is the sole result of a pass, nothing is computed without a unit.
  if (!unit) return;
  const zone_fn all = [](int a, int b, int c) { return ivec3{a, b, c}; };
  // The six rules are tested independently, so several can be printed for one lattice. When
  // condition 5 holds, 1, 2 and 3 hold as well, because an odd h+k, k+l or h+l already means mixed
  // parity.
  const cond_case cases[] = {
      {1, 3, all, [](int h, int k, int) { return even(h + k); }},
      {2, 3, all, [](int, int k, int l) { return even(k + l); }},
      {3, 3, all, [](int h, int, int l) { return even(h + l); }},
      {4, 3, all, [](int h, int k, int l) { return even(h + k + l); }},
      {5, 3, all,
       [](int h, int k, int l) {
         // All three even or all three odd: (1,1,1) and (2,0,4) obey, while (2,1,1) breaks the
         // rule and has to be absent.
         return (even(h) && even(k) && even(l)) || (!even(h) && !even(k) && !even(l));
       }},
      {6, 3, all, [](int h, int k, int l) { return three(-h + k + l); }},
  };
  const int lun = *unit;
  header(lun, " >>> Integral reflections conditions for centred lattices:", 58);
  bool any = false;
  for (const cond_case& c : cases)
    if (holds(sg, c.free, c.zone, c.rule)) {
      print_condition(lun, c.number);
      any = true;
    }
  if (!any) fortio::write_list(lun, "     =====>>> no general reflection condition");
}

// Tests each zone that suits the crystal system or lattice. Absences caused by centring count too,
// so a zonal condition that merely follows from an integral one is also printed: h+k+l=2n on (0 k
// l) is k+l=2n, condition 9.
void glide_planes_conditions(const spacegroup_type& sg, std::optional<int> unit) {
  if (!unit) return;
  // The zones take two free indices and ignore the third argument. The texts with four indices (h
  // k i l) are tested on three, dropping i = -(h+k): (h -h 0 l) becomes (h,-h,l).
  const zone_fn z0kl = [](int k, int l, int) { return ivec3{0, k, l}; };
  const zone_fn zh0l = [](int h, int l, int) { return ivec3{h, 0, l}; };
  const zone_fn zhk0 = [](int h, int k, int) { return ivec3{h, k, 0}; };
  const zone_fn zhml = [](int h, int l, int) { return ivec3{h, -h, l}; };
  const zone_fn zmh0l = [](int h, int l, int) { return ivec3{-h, 0, l}; };
  const zone_fn zhhl = [](int h, int l, int) { return ivec3{h, h, l}; };
  const zone_fn zm2hhl = [](int h, int l, int) { return ivec3{-2 * h, h, l}; };
  const zone_fn zhm2hl = [](int h, int l, int) { return ivec3{h, -2 * h, l}; };
  const zone_fn zhkk = [](int h, int k, int) { return ivec3{h, k, k}; };
  const zone_fn zhkh = [](int h, int k, int) { return ivec3{h, k, h}; };
  const zone_fn zhkmk = [](int h, int k, int) { return ivec3{h, k, -k}; };
  const zone_fn zmhkh = [](int h, int k, int) { return ivec3{-h, k, h}; };
  // Rules see the free indices and not the finished triple, so the same rule means different
  // things by zone: first2 is k=2n on (0 k l) but h=2n on (h 0 l).
  const rule_fn first2 = [](int a, int, int) { return even(a); };
  const rule_fn second2 = [](int, int b, int) { return even(b); };
  const rule_fn sum2 = [](int a, int b, int) { return even(a + b); };
  const rule_fn sum4 = [](int a, int b, int) { return four(a + b); };
  // The doubled index is the one that occurs twice in the triple. On (h h l) this is 2h+l=4n, so
  // h=1, l=2 obeys and h=1, l=0 breaks it; twosecond4 does the same for (h k k), where k is
  // repeated.
  const rule_fn twofirst4 = [](int a, int b, int) { return four(2 * a + b); };
  const rule_fn twosecond4 = [](int a, int b, int) { return four(a + 2 * b); };
  // zone (h k l) written with the free indices: (0 k l) k, l; (h 0 l) h, l;
  // (h k 0) h, k; (h -h l), (-h 0 l), (h h l), (-2h h l), (h -2h l) h, l;
  // (h k k), (h k h), (h k -k), (-h k h) h, k.
  const cond_case cases[] = {
      {7, 2, z0kl, first2},     {8, 2, z0kl, second2},     {9, 2, z0kl, sum2},
      {10, 2, z0kl, sum4},      {11, 2, zh0l, second2},    {12, 2, zh0l, first2},
      {13, 2, zh0l, sum2},      {14, 2, zh0l, sum4},       {15, 2, zhk0, first2},
      {16, 2, zhk0, second2},   {17, 2, zhk0, sum2},       {18, 2, zhk0, sum4},
      {19, 2, zhml, second2},   {20, 2, z0kl, second2},    {21, 2, zmh0l, second2},
      {22, 2, zhhl, second2},   {23, 2, zm2hhl, second2},  {24, 2, zhm2hl, second2},
      {25, 2, zhhl, second2},   {26, 2, zhkk, first2},     {27, 2, zhkh, second2},
      {28, 2, zhhl, second2},   {29, 2, zhhl, twofirst4},  {30, 2, zhml, second2},
      {31, 2, zhml, twofirst4}, {32, 2, zhkk, first2},     {33, 2, zhkk, twosecond4},
      {34, 2, zhkmk, first2},   {35, 2, zhkmk, twosecond4}, {36, 2, zhkh, second2},
      {37, 2, zhkh, twofirst4}, {38, 2, zmhkh, second2},   {39, 2, zmhkh, twofirst4},
  };
  const bool mono = system_is(sg, "Monoclinic");
  const bool tetra = system_is(sg, "Tetragonal");
  const bool ortho = system_is(sg, "Orthorhombic");
  const bool cubic = system_is(sg, "Cubic");
  const bool hexa = hexagonal_lattice(sg);
  // Chooses by condition number which rows make sense for the group. It is asked before holds, so
  // a row that does not apply costs none of the 169 sample triples.
  const auto tested = [&](int n) {
    if ((n >= 7 && n <= 9) || (n >= 11 && n <= 13) || (n >= 15 && n <= 17))
      return mono || tetra || ortho || cubic;
    if (n == 10 || n == 14 || n == 18) return ortho || cubic;
    if (n >= 19 && n <= 24) return hexa;
    // These three rows are tried for every group. Rows 28, 32 and 36 repeat their zones and rules
    // for certain systems, so a cubic group that meets such a condition gets it printed under both
    // numbers.
    if (n >= 25 && n <= 27) return true;
    if (n >= 28 && n <= 31) return tetra || cubic;
    // Reached by the numbers the tests above let through, which for this case list are 32-39. A
    // new row with another number would be treated as cubic unless it gets its own test.
    return cubic;  // 32-39
  };
  const int lun = *unit;
  header(lun, " >>> Zonal reflections conditions for glide planes:", 51);
  bool any = false;
  for (const cond_case& c : cases)
    if (tested(c.number) && holds(sg, c.free, c.zone, c.rule)) {
      print_condition(lun, c.number);
      any = true;
    }
  if (!any) fortio::write_list(lun, "     =====>>> no zonal reflection condition");
}

// Each axis is a zone with one free index, 13 samples at most per test. As in the zonal pass,
// centring absences count: with h+k+l=2n, (h 0 0) already needs h=2n, so condition 40 is printed
// whether or not there is a screw axis.
void screw_axis_conditions(const spacegroup_type& sg, std::optional<int> unit) {
  if (!unit) return;
  const zone_fn zh00 = [](int h, int, int) { return ivec3{h, 0, 0}; };
  const zone_fn z0k0 = [](int k, int, int) { return ivec3{0, k, 0}; };
  const zone_fn z00l = [](int l, int, int) { return ivec3{0, 0, l}; };
  const rule_fn r2 = [](int a, int, int) { return even(a); };
  const rule_fn r3 = [](int a, int, int) { return three(a); };
  const rule_fn r4 = [](int a, int, int) { return four(a); };
  const rule_fn r6 = [](int a, int, int) { return six(a); };
  const bool mono = system_is(sg, "Monoclinic");
  const bool tetra = system_is(sg, "Tetragonal");
  const bool ortho = system_is(sg, "Orthorhombic");
  const bool cubic = system_is(sg, "Cubic");
  const bool hexa = hexagonal_lattice(sg);
  const bool six_m = hexa && laue_6m(sg);
  const int lun = *unit;
  header(lun, " >>> Serial reflections conditions for screw axes:", 51);
  bool any = false;
  // One test, printed as the listed numbers when it holds.
  const auto test = [&](bool when, zone_fn zone, rule_fn rule, std::initializer_list<int> numbers) {
    // Several numbers share one test because absences cannot tell those axes apart: 41 and 43 both
    // give l=4n, so both texts are printed as possibilities.
    if (!when || !holds(sg, 1, zone, rule)) return;
    for (int n : numbers) print_condition(lun, n);
    any = true;
  };
  // Monoclinic groups are tested along all three axes, so the pass does not need to know which one
  // is unique.
  test(mono || ortho || tetra || cubic, zh00, r2, {40});
  test(cubic, zh00, r2, {41});
  test(cubic, zh00, r4, {42, 43});
  test(mono || ortho || tetra || cubic, z0k0, r2, {44});
  test(cubic, z0k0, r2, {45});
  test(cubic, z0k0, r4, {46, 47});
  test(mono || ortho || cubic, z00l, r2, {48});
  // For (0 0 l) the rule l=2n is reported under 49 in tetragonal groups, 48 in monoclinic and
  // orthorhombic ones, and both in cubic ones.
  test(tetra || cubic, z00l, r2, {49});
  test(tetra || cubic, z00l, r4, {50, 51});
  test(hexa, z00l, r2, {52});
  if (six_m)
    test(hexa, z00l, r3, {53, 54, 55, 56});
  else
    test(hexa, z00l, r3, {53, 54});
  // A group with l=6n also meets l=2n and l=3n, so it prints 52 to 58 in full.
  test(six_m, z00l, r6, {57, 58});
  if (!any) fortio::write_list(lun, "     =====>>> no serial reflection condition");
}

void search_extinctions(const spacegroup_type& sg, std::optional<int> unit) {
  // Comes before the passes because they read the tables without checking the flag. The texts are
  // filled even when no unit is given.
  if (!ref_cond_ready) init_ref_cond();
  integral_conditions(sg, unit);
  glide_planes_conditions(sg, unit);
  screw_axis_conditions(sg, unit);
}

}  // namespace reflections_utilities
