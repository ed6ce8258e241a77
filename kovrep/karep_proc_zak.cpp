// karep_proc: the allowable irreducible representations of G_k by Zak's
// method. Along the series {E} = H_0 < H_1 < ... < H_n = G_k/T each step adds
// one generator g of index p = 2 or 3: a representation of H_(i-1) that
// conjugation by g maps to itself is extended in p ways, one that it moves
// is induced together with its conjugates into one representation of p
// times the dimension. A lattice translation tau is represented by
// exp(2 pi i k.tau) times the identity throughout.
#include <cmath>
#include <memory>
#include <numbers>

#include "fortio.h"
#include "kovrep_host.h"
#include "karep_proc.h"
#include "karep_proc_detail.h"
#include "kovrep_state.h"
#include "kovrep_stop.h"

namespace karep_proc {

namespace detail {

// Shared by every failure path; karep sets it before any other work, so that later messages reach
// the current listing.
int listing_unit = 2;

void fail(std::initializer_list<std::string_view> lines) {
  for (const auto line : lines) {
    kovrep::say("(a)", std::string(line));
    // The terminal has the line already; the listing gets it too if it is open and is not standard
    // output, where it could appear twice.
    if (listing_unit != fortio::unit_stdout && fortio::is_open(listing_unit))
      fortio::write(listing_unit, "(a)", std::string(line));
  }
  kovrep::stop_program(1);
}

}  // namespace detail

namespace {

// Agreement of characters in the orbit search.
constexpr float char_tolerance = 0.0001f;

[[noreturn]] void fail_limit(const std::string& what) {
  detail::fail({" => " + what, " => The program has finished with errors!"});
}

// Representation m of buffer b at element h (both from 1).
struct rep_ref {
  // A view and not a copy: writing through it changes the buffers. mod and pha give the matrix in
  // stored form, cmod and cpha its character.
  zak_buffers& w;
  int b, m;
  irrep_matrix& mod(int h) { return w.rep1[b][m - 1][h - 1]; }
  irrep_matrix& pha(int h) { return w.rep2[b][m - 1][h - 1]; }
  float& cmod(int h) { return w.ch1[b][m - 1][h - 1]; }
  float& cpha(int h) { return w.ch2[b][m - 1][h - 1]; }
};

// A new representation of dimension d in buffer b.
int add_rep(zak_buffers& w, int b, int d) {
  if (w.count[b] >= max_sub_irreps)
    fail_limit("More than " + std::to_string(max_sub_irreps) +
               " irreducible representations of a subgroup of G_k");
  // j counts from 0 for the arrays, while the returned number counts from 1 as rep_ref expects.
  const int j = w.count[b]++;
  w.drep[b][j] = d;
  // The buffers take turns, so a slot may still hold matrices of an earlier step. Induction fills
  // only the diagonal blocks for elements of H and relies on the zeros set here for the rest.
  for (auto& m : w.rep1[b][j]) m = irrep_matrix{};
  for (auto& m : w.rep2[b][j]) m = irrep_matrix{};
  w.ch1[b][j].fill(0.0f);
  w.ch2[b][j].fill(0.0f);
  return j + 1;
}

// The elements are added as complex numbers, since moduli and phases do not add: 1 at phase 0 and
// 1 at phase 12 give 0.
cplx trace_of(rep_ref& r, int h, int d) {
  cplx t{};
  for (int i = 0; i < d; ++i) t += stored_value(r.mod(h)[i][i], r.pha(h)[i][i]);
  return t;
}

}  // namespace

// Each step reads the representations of H_(i-1) from one buffer and builds those of H_i in the
// other. It needs gk ordered by the series, with g^a h in slot a * hprev + h. On return, order is
// the group order reached and current the buffer with the result.
void zak(const rvec3& k, const series_list& series, int n_gen, int order_gk, int n_gen_before,
         const op_table& gk, zak_buffers& w, int& order, int& current) {
  // The start is the single representation of {E}: dimension 1, matrix 1, character 1.
  w.count = {1, 0};
  w.drep[0][0] = 1;
  w.ch1[0][0][0] = 1.0f;
  w.ch2[0][0][0] = 0.0f;
  w.rep1[0][0][0][0][0] = 1.0f;
  current = 0;
  op_table wt{};
  if (n_gen_before == 0) {
    order = 1;
    return;
  }
  conj_table kt{};
  phase_table pt{};
  for (int i = 1; i <= n_gen; ++i) {
    const int cur = current, oth = 1 - current;
    w.count[oth] = 0;
    const int gslot = series[i];
    // A generator takes the first slot after the subgroup before it, so its slot less one is that
    // subgroup's order. With series 2, 3 and order_gk 4 the steps go from 1 to 2 and from 2 to 4,
    // both with p = 2.
    const int hprev = series[i] - 1;
    const int hi = i < n_gen ? series[i + 1] - 1 : order_gk;
    order = hi;
    // The division drops a remainder, so p * hprev is compared with hi as well: orders 2 and 5
    // give p = 2, but 4 is not 5.
    const int p = hprev > 0 ? hi / hprev : 0;
    if ((p != 2 && p != 3) || p * hprev != hi)
      fail_limit("A step of the composition series of G_k does not have index 2 or 3");
    invert(gk, gslot, wt, 1);  // W(1) = g^-1

    // Row 1 is conjugation by the identity, which lets the induction below treat its first block
    // like the others.
    for (int h = 1; h <= hprev; ++h) {
      kt[1][h] = h;
      pt[1][h] = 0.0f;
    }
    // Row q describes g^-(q-1) h g^(q-1). In wt, slot 47 - h keeps the conjugate of h, 48 is
    // scratch, 1 holds g^-1, and for q = 3 slots 0 and 49 hold g^-2 and g^2.
    for (int q = 2; q <= p; ++q) {
      if (q == 2) {
        for (int h = 1; h <= hprev; ++h) {
          matmult(gk, h, gk, gslot, wt, 48);
          matmult(wt, 1, wt, 48, wt, 47 - h);
        }
      } else {
        matmult(wt, 1, wt, 1, wt, 0);
        matmult(gk, gslot, gk, gslot, wt, 49);
        for (int h = 1; h <= hprev; ++h) {
          matmult(wt, 0, gk, h, wt, 48);
          matmult(wt, 48, wt, 49, wt, 47 - h);
        }
      }
      for (int h = 1; h <= hprev; ++h) {
        int pos = 0;
        for (int l = 1; l <= hprev; ++l)
          if (equal(3, wt, 47 - h, gk, l)) pos = l;
        // Only rotations were compared, so a miss means that the subgroup is not normal in the
        // next one.
        if (pos == 0) fail_limit("A conjugate of an element of a subgroup of G_k is not in it");
        kt[q][h] = pos;
        // The conjugate may differ from the stored element by a lattice vector. With k = (0.5, 0,
        // 0) and one cell along the first axis, 24 units, the phase is 12, a factor of -1.
        pt[q][h] = expon(k, wt, 47 - h, gk, pos);
      }
    }

    // Marks representations already taken up in the orbit of an earlier one, so that each orbit is
    // handled once.
    std::array<bool, max_sub_irreps> done{};
    for (int m = 1; m <= w.count[cur]; ++m) {
      if (done[m - 1]) continue;
      rep_ref rm{w, cur, m};
      const int d = w.drep[cur][m - 1];
      std::array<int, 4> orbit{m, m, 0, 0};
      // The representation conjugated by g^(q-1), among m, m+1, ...
      for (int q = 2; q <= p; ++q) {
        orbit[q] = 0;
        for (int mm = m; mm <= w.count[cur]; ++mm) {
          if (w.drep[cur][mm - 1] != d) continue;
          rep_ref rc{w, cur, mm};
          bool match = true;
          // Compares the character of m at the conjugate of h with that of mm at h. Where the
          // modulus vanishes the phase has no meaning and is not compared.
          auto test = [&](int h) {
            const int hk = kt[q][h];
            const float x = fold24(rm.cpha(hk) + pt[q][h] + 24.0f);
            if (std::fabs(rm.cmod(hk) - rc.cmod(h)) >= char_tolerance) return false;
            if (rm.cmod(hk) >= char_tolerance && phase_distance(x, rc.cpha(h)) >= char_tolerance)
              return false;
            return true;
          };
          // A one-dimensional character is multiplicative, so agreement on the generators carries
          // over to their products. A larger one is not, and is compared on every element.
          if (d == 1) {
            for (int e = 0; e < i && match; ++e) match = test(series[e]);
          } else {
            for (int h = 1; h <= hprev && match; ++h) match = test(h);
          }
          if (match) {
            done[mm - 1] = true;
            orbit[q] = mm;
          }
        }
        if (orbit[q] == 0)
          fail_limit("No conjugate of an irreducible representation of a subgroup of G_k found");
      }

      // g^p and the element l of H with its rotation.
      matmult(gk, gslot, gk, gslot, wt, 50 - p);
      // For p = 2 the product above went straight to slot 48. For p = 3 it went to slot 47, which
      // the conjugates leave free since they end at 46, and this line forms g^3 in 48.
      if (p == 3) matmult(gk, gslot, wt, 47, wt, 48);
      int l = 0;
      for (int j = 1; j <= hprev; ++j)
        if (equal(3, wt, 48, gk, j)) l = j;
      if (l == 0) fail_limit("A power of a generator of G_k is not in the subgroup before it");
      // g^p is l times a lattice translation, so D(g^p) is D(l) with delta added to its phases.
      const float delta = expon(k, wt, 48, gk, l);

      // It is enough to look at conjugation by g: if that leaves m in place, g^2 does so too.
      if (orbit[2] == m) {
        // Extension: D(g) = lambda_s U with U D(g^-1 h g) = D(h) U.
        if (d > max_extend_dim)
          fail_limit("An invariant representation of dimension " + std::to_string(d) +
                     " cannot be extended: the limit is " + std::to_string(max_extend_dim));
        cmat3 umod{}, upha{};
        int r0 = 1, c0 = 1;
        float phi_u = 0.0f;
        // In one dimension U commutes with everything and can be 1, which leaves r0, c0 and phi_u
        // at their starting values.
        if (d == 1) {
          umod[0][0] = 1.0f;
        } else {
          unitrn(i - 1, d, w, cur, m, series, kt, pt, umod, upha, r0, c0, phi_u, p);
        }
        for (int s = 1; s <= p; ++s) {
          const int nn = add_rep(w, oth, d);
          rep_ref rn{w, oth, nn};
          // From (lambda U)^p = D(g^p), read at element (r0, c0): p theta + phi_u equals delta
          // plus the phase of D(l), up to whole turns. Adding 24 (s - 1) before dividing gives the
          // p different roots. With all phases 0, p = 2 gives theta 0 and 12, so D(g) = 1 and -1;
          // p = 3 gives 0, 8 and 16.
          const float theta =
              (delta + rm.pha(l)[r0 - 1][c0 - 1] + 24.0f * static_cast<float>(s - 1) - phi_u) /
              static_cast<float>(p);
          const cplx lambda = stored_value(1.0f, theta);
          std::array<std::array<cplx, 3>, 3> lu{};
          for (int r = 0; r < d; ++r)
            for (int c = 0; c < d; ++c) lu[r][c] = lambda * stored_value(umod[r][c], upha[r][c]);
          // On H itself the extended representation is the old one, so all p extensions agree
          // there and differ only in the other cosets.
          for (int h = 1; h <= hprev; ++h) {
            rn.mod(h) = rm.mod(h);
            rn.pha(h) = rm.pha(h);
            rn.cmod(h) = rm.cmod(h);
            rn.cpha(h) = rm.cpha(h);
          }
          // D(g^a h) = D(g) D(g^(a-1) h), so the cosets must be built in rising order of a. With
          // hprev = 4, element 2 of the first new coset is slot 6 and is made from slot 2.
          for (int a = 1; a < p; ++a)
            for (int h = 1; h <= hprev; ++h) {
              const int x = a * hprev + h, y = (a - 1) * hprev + h;
              for (int r = 0; r < d; ++r)
                for (int c = 0; c < d; ++c) {
                  cplx sum{};
                  for (int u = 0; u < d; ++u)
                    sum += lu[r][u] * stored_value(rn.mod(y)[u][c], rn.pha(y)[u][c]);
                  decmpl(sum, rn.mod(x)[r][c], rn.pha(x)[r][c]);
                }
              decmpl(trace_of(rn, x, d), rn.cmod(x), rn.cpha(x));
            }
        }
      } else {
        // Induction of the orbit of m into one representation of p d.
        if (d > max_extend_dim || p * d > max_dim)
          fail_limit("An induced representation would have dimension " + std::to_string(p * d) +
                     ": the limit is " + std::to_string(max_dim));
        // This is D(g^p) within m, needed whenever g carries the last block back to the first.
        std::array<std::array<cplx, 3>, 3> bm{};
        for (int r = 0; r < d; ++r)
          for (int c = 0; c < d; ++c)
            bm[r][c] = stored_value(rm.mod(l)[r][c], delta + rm.pha(l)[r][c]);
        const int nn = add_rep(w, oth, p * d);
        rep_ref rn{w, oth, nn};
        const int dd = p * d;
        for (int h = 1; h <= hprev; ++h) {
          for (int a = 1; a <= p; ++a) {
            // Block a on the diagonal is m evaluated at g^-(a-1) h g^(a-1), with the phase of the
            // lattice translation added. One copy of m thus supplies the whole orbit, and the
            // stored matrices of its partners are not used.
            const int hk = kt[a][h];
            for (int r = 0; r < d; ++r)
              for (int c = 0; c < d; ++c) {
                rn.mod(h)[(a - 1) * d + r][(a - 1) * d + c] = rm.mod(hk)[r][c];
                rn.pha(h)[(a - 1) * d + r][(a - 1) * d + c] =
                    fold24(rm.pha(hk)[r][c] + pt[a][h]);
              }
          }
          decmpl(trace_of(rn, h, dd), rn.cmod(h), rn.cpha(h));
          for (int b = 1; b < p; ++b) {
            const int x = b * hprev + h, y = (b - 1) * hprev + h;
            // Multiplying by g from the left moves block row a - 1 of D(y) down to block row a
            // unchanged.
            for (int a = 1; a < p; ++a)
              for (int r = 0; r < d; ++r)
                for (int c = 0; c < dd; ++c) {
                  rn.mod(x)[a * d + r][c] = rn.mod(y)[(a - 1) * d + r][c];
                  rn.pha(x)[a * d + r][c] = rn.pha(y)[(a - 1) * d + r][c];
                }
            // The first block row comes from the last one of D(y), multiplied by D(g^p) to close
            // the cycle.
            for (int r = 0; r < d; ++r)
              for (int c = 0; c < dd; ++c) {
                cplx sum{};
                for (int u = 0; u < d; ++u)
                  sum += bm[r][u] * stored_value(rn.mod(y)[(p - 1) * d + u][c],
                                                 rn.pha(y)[(p - 1) * d + u][c]);
                decmpl(sum, rn.mod(x)[r][c], rn.pha(x)[r][c]);
              }
            // Outside H the blocks are permuted with none left on the diagonal, so the character
            // is exactly 0 and is set so instead of being summed.
            rn.cmod(x) = 0.0f;
            rn.cpha(x) = 0.0f;
          }
        }
      }
    }
    // The buffer just filled is the input of the next step, or the result after the last one.
    current = oth;
  }
}

// Runs the whole calculation: space group, little group of k, then zak, with the results copied
// into ks for the rest of the program.
void karep(kovrep::kovrep_state& ks, int unit, const rvec3& k, std::string_view zone_label,
           std::string_view group_text, bool gen_list,
           std::optional<std::string_view> standard_symbol) {
  detail::listing_unit = unit;
  auto w = std::make_unique<zak_buffers>();
  w->rep1[0][0][0][0][0] = 1.0f;
  op_table gk{};
  gk[1] = seitz::identity();
  fortio::write(unit, "(a)", "");
  fortio::write(unit, "(a)", "  ");

  series_list series_g{};
  int ngen_g = 0, order_g = 0;
  op_table g{};
  space_group(ks, unit, group_text, series_g, ngen_g, order_g, g, gen_list, standard_symbol);

  std::string lattice = fortio::fixlen(ks.rep.spg.lattice_symbol, 2);
  fortio::write(unit, "(a)", "");
  fortio::write(unit, "(a,a)", " => The lattice symbol is ", lattice);
  // The listing above shows the symbol as given; little_group receives it in capitals. The cast to
  // unsigned char is needed because toupper is undefined for negative values.
  for (char& c : lattice) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  fortio::write(unit, "(a)", "");
  fortio::write(unit, "(a)", "");
  fortio::write(unit, "(1x,a)", "The conventional k-vector is");
  fortio::write(unit, "(3(3x,f9.5))", k);
  fortio::write(unit, "(a)", "");

  series_list series{};
  int n_gen = 0, order_gk = 0, n_gen_before = 0, inversion_pos = 0;
  little_group(unit, lattice, zone_label, k, order_g, g, series, n_gen, order_gk, n_gen_before,
               inversion_pos, gk);

  int order = 0, current = 0;
  zak(k, series, n_gen, order_gk, n_gen_before, gk, *w, order, current);
  // Without generators zak stops at order 1, so this also checks that G_k then has a single
  // element.
  if (order != order_gk) fail_limit("The construction did not reach the order of G_k");

  fortio::write(unit, "(a)", "");
  fortio::write(unit, "(a,a)",
                " REPRESENTATIVE ELEMENTS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT ",
                std::string(zone_label));
  fortio::write(unit, "(a)", "");
  for (int e = 1; e <= order; ++e) {
    std::string text(40, ' ');
    crystallographic_symmetry::get_symsymbi(gk[e].rot(), gk[e].trans(), text);
    fortio::write(unit, "(a,i2,a,a)", "  Operator of Gk Number(", e, "): ", fortio::trim(text));
  }

  using namespace symmetry_var;
  ks.sym.nirr = w->count[current];
  ks.sym.ngk = order;
  for (int j = 0; j < ks.sym.nirr; ++j) ks.rep.irrep_dim[j] = w->drep[current][j];
  for (int e = 1; e <= order; ++e) {
    // expon takes the translation relative to element 1 and returns 24ths of a turn. The state
    // keeps fractions of a turn, so 12 is stored as 0.5. Its arrays count from 0, while gk counts
    // from 1.
    ks.rep.phase_k[e - 1] = expon(k, gk, e, gk, 1) / 24.0f;
    ks.rep.gk_rot[e - 1] = gk[e].rot();
    ks.rep.gk_trans[e - 1] = gk[e].trans();
    ks.sym.gk_name[e - 1] = fortio::write_str("(a,i2,a)", "SYMM_K(", e, ")");
  }
  for (int j = 0; j < ks.sym.nirr; ++j)
    for (int e = 0; e < order; ++e) {
      ks.sym.char_mod[j][e] = w->ch1[current][j][e];
      ks.sym.char_phase[j][e] = w->ch2[current][j][e] / 24.0f;
      ks.rep.irrep_mod[j][e] = w->rep1[current][j][e];
      // The full max_dim square is copied, so elements outside the dimension of representation j
      // also replace what the state held before.
      for (int r = 0; r < max_dim; ++r)
        for (int c = 0; c < max_dim; ++c)
          ks.rep.irrep_phase[j][e][r][c] = w->rep2[current][j][e][r][c] / 24.0f;
    }
}

}  // namespace karep_proc
