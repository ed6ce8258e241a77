// sxr_output: listing header, intensity file, domain rejects, final report.
#include "sxr_output.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "fortio.h"
#include "sxr_host.h"
#include "sxr_state.h"
#include "twin_mod.h"
#include "TSLB_reflct_util.h"

namespace sxredux {

namespace {

// Turns the merged groups into the lines of the intensity file, and writes the heading of the
// listing and the closing report. write_intensity_file picks one of five writers from the
// settings, and the chosen writer walks rs.groups in order. Items the merge does not average, such
// as angles and codes, come from the first observation of a group, so rs.obs must keep the order
// it had during the merge. The twinned writer also counts the groups it rejects, and
// write_final_report prints those totals, so the report has to come last.
void to_int(std::string_view text) { fortio::write(lun_int, "(a)", text); }

// g.first counts from 1, hence the subtraction. A group that was never filled has first = 0 and
// must not come here, as the index would wrap round to a huge value.
const observation& first_of(reduction_state& rs, const merged_group& g) { return rs.obs[static_cast<std::size_t>(g.first - 1)]; }

// The SXD lines of the intensity file go through the format of the file.
template <class... A>
void write_sxd(const fortio::format& fmt, const A&... a) {
  // The format comes from the data file, so it may parse and still not suit these items. The
  // status is checked on each line and a failure ends the run, so that no incomplete intensity
  // file passes for a good one.
  const fortio::io_status st = fortio::write(lun_int, fmt, a...);
  if (!st.ok()) stop_run(" => The format of the SXD file cannot write the intensity file: " + st.message);
}

// Title, format line and wavelength line of layouts 0-6.
void header(reduction_state& rs, std::string_view format_line, std::string_view tail) {
  to_int(rs.set.title);
  to_int(format_line);
  fortio::write(lun_int, "(f9.5,a)", rs.set.wave, tail);
}

// One line per group. Layout 7 gets no header and takes its line format from the data file; the
// other layouts use the fixed format below.
void write_plain(reduction_state& rs, const fortio::format& sxd) {
  const bool sxd_layout = rs.set.layout == 7;
  if (!sxd_layout) header(rs, "(3i4,2F14.4,i5,4f8.2)", "   0   0");
  const fortio::format line("(3i4,2f14.4,i5,4f8.2,a)");
  for (const merged_group& g : rs.groups) {
    const observation& o = first_of(rs, g);
    if (!sxd_layout)
      fortio::write(lun_int, line, nint(o.h), g.mean, g.sigma, 1, o.key, o.ang, dubious_text(g.dubious));
    else
      write_sxd(sxd, nint(o.h), g.mean, g.sigma, o.code, o.lambda, o.tth, o.absorp, o.tbar, dubious_text(g.dubious));
  }
}

// Writes a block of lines for each group, one line per contributing domain, or sends the group to
// the reject file when no domain contributes.
void write_twinned(reduction_state& rs) {
  if (rs.set.layout != 7) header(rs, "(3i4,2F14.4,i5,4f8.2)", "   0   1");
  fortio::write(lun_out, "(a)", "");
  fortio::write(lun_out, "(a)", " => Indices have been transformed according to TWIN commands ");
  say("(a)", " => Indices have been transformed according to TWIN commands ");
  const fortio::format contribution("(3i4,2f14.4,i5)");
  const fortio::format line("(3i4,2f14.4,i5,4f8.2,a)");
  // A null pointer tells get_domain_contrib that the twin law came without a space group of its
  // own.
  const crystallographic_symmetry::spacegroup_type* tg = twin_mod::spg_given ? &rs.twin_sg : nullptr;
  // hd and contrib hold max_domains entries, so the domain count is cut to that before it bounds
  // the loops below.
  const int nd = std::min(twin_mod::twin.n_domains, twin_mod::max_domains);
  std::array<rvec3, twin_mod::max_domains> hd{};
  std::array<int, twin_mod::max_domains> contrib{};
  run_totals& t = rs.tot;
  for (const merged_group& g : rs.groups) {
    const observation& o = first_of(rs, g);
    const std::array<float, 4> angles{o.key, o.ang[0], o.ang[1], o.ang[2]};
    twin_mod::get_domain_contrib(o.h, hd, contrib, &angles, tg);
    int d1 = 0;
    // Finds the lowest contributing domain, counted from 1; d1 stays 0 when there is none.
    for (int d = 1; d <= nd && d1 == 0; ++d)
      if (contrib[static_cast<std::size_t>(d - 1)] == 1) d1 = d;
    if (d1 > 0) {
      // The other contributing domains come first, from the highest down, with -1.0 in place of
      // the intensity; the measured values stand on the last line, that of d1. With contributions
      // {0, 1, 1} the block is domain 3 with -1.0, then domain 2 with the mean and sigma.
      for (int d = nd; d > d1; --d)
        if (contrib[static_cast<std::size_t>(d - 1)] == 1)
          fortio::write(lun_int, contribution, nint(hd[static_cast<std::size_t>(d - 1)]), -1.0f, 0.0f, d);
      fortio::write(lun_int, line, nint(hd[static_cast<std::size_t>(d1 - 1)]), g.mean, g.sigma, d1, angles,
                    dubious_text(g.dubious));
      continue;
    }
    // No domain contributes: the group goes to the reject file.
    if (t.domain_rejected == 0) {
      // The count is still 0 at the first rejected group, so the heading is written once, and not
      // at all when nothing is rejected. The count must therefore be raised after this test.
      fortio::write(lun_rej, "(a)", "");
      fortio::write(lun_rej, "(a)", " => LIST OF REJECTED REFLECTIONS FOR DOMAIN CONTRIBUTION:");
      fortio::write(lun_rej, "(a)", "");
    }
    ++t.domain_rejected;
    t.domain_rejected_sum += g.mean;
    fortio::write(lun_rej, "(a)", "");
    fortio::write(lun_rej, "(a,3f6.2,2f10.2,a)", " => Reflection:", o.h, g.mean, g.sigma,
                  " has been rejected for the present TWIN LAW");
    for (int d = 1; d <= nd; ++d) {
      // A contribution of -1 marks a reflection that is forbidden in the domain; for other values
      // the text stays empty.
      const std::string forbidden =
          contrib[static_cast<std::size_t>(d - 1)] == -1 ? " Forbidden in " + fortio::trim(twin_mod::twin.spg) : "";
      fortio::write(lun_rej, "(a,i3,a,3f6.2,a)", "                Domain:", d, "    -> ", hd[static_cast<std::size_t>(d - 1)],
                    forbidden);
    }
  }
}

// Lists the arms of the star, then one line per group with its fundamental indices and arm number.
// The arm table is written for layout 7 too, which has no other header.
void write_satellites(reduction_state& rs, const fortio::format& sxd) {
  const bool sxd_layout = rs.set.layout == 7;
  if (!sxd_layout) header(rs, "(3i4,i5,2F14.4,i5,4f8.2)", "   0   0");
  const propagation_vectors::group_k_type& gk = rs.gk;
  // Keeps the loop inside gk.arms whatever num_arms holds.
  const int na = std::clamp(gk.num_arms, 0, propagation_vectors::max_arms);
  fortio::write(lun_int, "(i6,a)", na, "  ! Number of Propagation vectors (star_k)");
  for (int j = 1; j <= na; ++j) fortio::write(lun_int, "(i4,3f10.4)", j, gk.arms[static_cast<std::size_t>(j - 1)]);
  const fortio::format line("(3i4,i5,2f14.4,i5,4f8.2,a)");
  for (const merged_group& g : rs.groups) {
    const observation& o = first_of(rs, g);
    if (!sxd_layout)
      fortio::write(lun_int, line, g.fund, g.arm, g.mean, g.sigma, 1, o.key, o.ang, dubious_text(g.dubious));
    else
      write_sxd(sxd, g.fund, g.arm, g.mean, g.sigma, o.code, o.lambda, o.tth, o.absorp, o.tbar, dubious_text(g.dubious));
  }
}

// Reduces the star to two arms, standing for k and -k, and combines the groups that then share
// fundamental indices and arm and lie close in sort key. Each combination gives one line, with the
// values of its first group for all that is not averaged.
void write_domain_averaged(reduction_state& rs, const fortio::format& sxd) {
  const bool sxd_layout = rs.set.layout == 7;
  const propagation_vectors::group_k_type& gk = rs.gk;
  const rvec3 k1 = gk.arms[0];
  if (!sxd_layout) {
    header(rs, "(3i4,i5,2F14.4,i5,4f8.2)", "   0   0");
    const char* note = "  ! Number of Propagation vectors (Domain averaged: only k,-k)";
    if (!gk.minus_k_equiv) {
      fortio::write(lun_int, "(i6,a)", 2, note);
      fortio::write(lun_int, "(i4,3f10.4)", 1, k1);
      // Subtracting from 0.0f turns a zero component into +0; a unary minus would give -0, which
      // can print with a sign.
      fortio::write(lun_int, "(i4,3f10.4)", 2, rvec3{0.0f - k1[0], 0.0f - k1[1], 0.0f - k1[2]});
    } else {
      // k and -k are one vector: it is written once.
      fortio::write(lun_int, "(i6,a)", 1, note);
      fortio::write(lun_int, "(i4,3f10.4)", 1, k1);
    }
  }
  // Arms 1..N/2 become arm 1, the others arm 2; a star of one arm keeps it.
  const int half = std::max(1, std::clamp(gk.num_arms, 0, propagation_vectors::max_arms) / 2);
  const std::size_t ng = rs.groups.size();
  std::vector<int> new_arm(ng);
  // Lets the loop below look only at groups with the same indices and arm instead of all later
  // ones. Groups are added by rising index, and upper_bound needs the lists in that order.
  std::map<std::array<int, 4>, std::vector<std::size_t>> alike;  // fundamental and new arm -> groups in order
  for (std::size_t i = 0; i < ng; ++i) {
    const merged_group& g = rs.groups[i];
    new_arm[i] = g.arm > half ? 2 : 1;
    alike[{g.fund[0], g.fund[1], g.fund[2], new_arm[i]}].push_back(i);
  }
  std::vector<bool> used(ng, false);
  const fortio::format line("(3i4,i5,2f14.4,i5,4f8.2,5x,f8.2,i5,a)");
  int combinations = 0;
  for (std::size_t i = 0; i < ng; ++i) {
    if (used[i]) continue;
    const merged_group& g = rs.groups[i];
    const observation& o = first_of(rs, g);
    used[i] = true;
    int c = 1;
    double si = g.mean, ss = g.sigma, sd = 0.0;
    const auto& list = alike[{g.fund[0], g.fund[1], g.fund[2], new_arm[i]}];
    // Starts just behind group i in its list, so a group is never combined with itself or with an
    // earlier one.
    for (auto it = std::upper_bound(list.begin(), list.end(), i); it != list.end(); ++it) {
      const merged_group& g2 = rs.groups[*it];
      // Ending the scan here relies on the groups following the sort order of their first
      // observations: once one key is too far off, the later ones are as well.
      if (std::fabs(first_of(rs, g2).key - o.key) > key_window) break;
      if (used[*it]) continue;
      used[*it] = true;
      ++c;
      si += g2.mean;
      ss += g2.sigma;
      sd += std::fabs(static_cast<double>(g.mean) - g2.mean);
    }
    // The average over the c groups found, times half, stands for the sum over half the star even
    // when some arms were not measured. With half = 2, means 100 and 110 give 210 * 2 / 2 = 210;
    // the 100 alone would give 200. Sigmas are added linearly and scaled the same way.
    const float id = static_cast<float>(si * half / c);
    const float sigma = static_cast<float>(ss * half / c);
    // Percentage deviation of the later groups from the first, zero when the intensity is zero to
    // avoid the division. For means 100 and 110 with half = 2 it is (2 * 10 / 2) * 100 / 210,
    // about 4.76.
    const float rd = id != 0.0f ? static_cast<float>((half * sd / c) * 100.0 / id) : 0.0f;
    ++combinations;
    if (!sxd_layout)
      fortio::write(lun_int, line, g.fund, new_arm[i], id, sigma, 1, o.key, o.ang, rd, c, dubious_text(g.dubious));
    else
      write_sxd(sxd, g.fund, new_arm[i], id, sigma, o.code, o.lambda, o.tth, o.absorp, o.tbar, dubious_text(g.dubious));
  }
  say("(a,i6)", " => Number of domain-averaged reflections    : ", combinations);
}

// Writes the square root of the mean with the multiplicity of the reflection, which depends on the
// Friedel setting.
void write_powder(reduction_state& rs) {
  to_int(rs.set.title);
  to_int("Intensities to be read from Pravon JBT=-3, IRF=2");
  const fortio::format line("(3i4,i6,2f14.4)");
  for (const merged_group& g : rs.groups) {
    const ivec3 h = nint(first_of(rs, g).h);
    const float f = std::sqrt(g.mean);
    // The error of a square root is half the error of the value divided by the root: mean 400 and
    // sigma 20 give 20 and 0.5.
    fortio::write(lun_int, line, h, reflections_utilities::hkl_multi(h, rs.sg, rs.set.friedel), f, 0.5f * g.sigma / f);
  }
}

}  // namespace

std::string sxd_text_format(const std::string& sxd_format) {
  // Searching from the end finds the outer parenthesis, so nested groups stay whole:
  // "(3i4,2(f8.2))" becomes "(3i4,2(f8.2),a)". Text behind it is dropped. Without a parenthesis
  // the ending is simply appended, and the caller's check of the format decides.
  const std::size_t close = sxd_format.rfind(')');
  return (close == std::string::npos ? sxd_format : sxd_format.substr(0, close)) + ",a)";
}

void write_listing_header(reduction_state& rs) {
  const auto line = [](std::string_view text) { fortio::write(lun_out, "(a)", text); };
  line("       ===============================");
  line("       DATA REDUCTION PROGRAM: Sxredux");
  line("       ===============================");
  line("       Version: 1-4-2000");
  line("       ");
  line(rs.set.control_mode ? " Control file: " + rs.set.control_file : std::string(" Control file: interactive"));
  line(" Input   file: " + rs.set.reflection_file);
  line(" Output  file: " + output_name(rs, ".out"));
  line(" Reflex  file: " + output_name(rs, ".int"));
  line(" Reject  file: " + output_name(rs, ".rej"));
  line("");
  line("");
}

// The powder setting overrides the others. The twin setting counts only without a propagation
// vector, and domain averaging only with one.
void write_intensity_file(reduction_state& rs) {
  const reduction_settings& s = rs.set;
  const fortio::format sxd(s.layout == 7 ? sxd_text_format(rs.sxd_format) : std::string("(a)"));
  // Tested before any writer starts, so an unusable format stops the run while the intensity file
  // is still empty.
  if (s.layout == 7 && !sxd.ok()) stop_run(" => The format of the SXD file cannot be used: " + rs.sxd_format);
  if (s.powder)
    write_powder(rs);
  else if (!s.kvec_given)
    s.twin ? write_twinned(rs) : write_plain(rs, sxd);
  else
    s.domain_avg ? write_domain_averaged(rs, sxd) : write_satellites(rs, sxd);
}

void write_final_report(reduction_state& rs) {
  const run_totals& t = rs.tot;
  const bool twin = rs.set.twin;
  // Stays 0 when no group was rejected, which avoids a division by zero.
  const float avg_rejected = t.domain_rejected > 0 ? static_cast<float>(t.domain_rejected_sum / t.domain_rejected) : 0.0f;
  // The totals go to the listing, then to the terminal.
  const auto totals = [&](const auto& out) {
    out("(a)", "");
    out("(a,i6)", " => Number of reflections read               : ", static_cast<int>(rs.obs.size()));
    out("(a,i6)", " => Number of valid independent   reflections: ", t.groups);
    out("(a,i6)", " => Number of obs. with equival.  reflections: ", t.with_equivalents);
    out("(a,i6)", " => Number of rejected (absences) reflections: ", t.absences);
    out("(a,f6.2)", " => R-internal for equivalent reflections (%): ", t.r_int);
    out("(a,f6.2)", " => R-weighted for equivalent reflections (%): ", t.r_w);
    out("(a,f6.2)", " => Average sigma for equivalent reflections : ", t.avg_sigma);
    if (twin) {
      out("(a,i6)", " => Number of domain rejected reflections    : ", t.domain_rejected);
      out("(a,f9.2)", " => Average intensity of domain rejected ref.: ", avg_rejected);
    }
  };
  totals([](const auto&... a) { fortio::write(lun_out, a...); });
  totals([](const auto&... a) { say(a...); });
  say("(a)", " => Program finished O.K.!, look in output files!");
  say("(a)", "           Output  file: " + output_name(rs, ".out"));
  say("(a)", "           Reflex  file: " + output_name(rs, ".int"));
  say("(a)", "           Reject  file: " + output_name(rs, ".rej"));
}

}  // namespace sxredux
