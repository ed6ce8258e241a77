/*
 * Moves the X values between the native axis of the data and the derived spaces by chaining the
 * elementary conversions of pvu_xscale. Each step returns false when it could not be done, &&
 * stops the chain there, and the snapshot taken before the first step puts the values back. The
 * steps find the data kind in the flags of pv, while pv.X_space tells which space the values are
 * in, so it and the legend change only after a chain has ended. back_to_native and native_to_shown
 * are the two halves used around the reading of a file, the menu commands the interactive way in.
 */
#include "pvu_xspace.h"

#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_box.h"
#include "pvu_log.h"
#include "pvu_xscale.h"
#include "realwin.h"

using plotvue_params::pv;
namespace xs = pvu_xscale;

namespace {

// The two dialogs handed to the conversions that depend on a wavelength or on the constant p1.
const xs::dialogs& ask() {
  static const xs::dialogs d{select_longueurdonde, coefficient_passage};
  return d;
}

void log(std::string_view line) {
  if (pv.log_file) write_log_file(line);
}

// Time of flight is tested first, then energy; anything else is taken as 2theta. Time of flight
// has no direct step from Q and goes through d, where one call serves both directions because Q
// and d are reciprocal.
bool q_to_native() {
  if (pv.data_tof) return xs::passage_d_q_q_d() && xs::passage_d_tof(ask());
  if (pv.data_energy) return xs::passage_q_energy(ask());
  return xs::passage_q_2theta(ask());
}

bool native_to_q() {
  if (pv.data_tof) return xs::passage_tof_d(ask()) && xs::passage_d_q_q_d();
  if (pv.data_energy) return xs::passage_energy_q(ask());
  return xs::passage_2theta_q(ask());
}

// For energy the same call is used here and in d_to_native, as it converts either way.
bool native_to_d() {
  if (pv.data_tof) return xs::passage_tof_d(ask());
  if (pv.data_energy) return xs::passage_energy_d_d_energy(ask());
  return xs::passage_2theta_d(ask());
}

bool d_to_native() {
  if (pv.data_tof) return xs::passage_d_tof(ask());
  if (pv.data_energy) return xs::passage_energy_d_d_energy(ask());
  return xs::passage_d_2theta(ask());
}

// sin(theta)/lambda back to the native axis; a single-crystal refinement profile asks its
// one wavelength first and shares it among its three curves.
bool s_to_native() {
  if (pv.data_2theta && pv.prof_fit_type.Pravon && pv.PN_Xtal) {
    // Below 0.1 the wavelength counts as not given, in line with select_longueurdonde, which
    // stores only values above 0.1. Later calls find it set and do not ask again.
    if (pv.longueur_d_onde(1) < 0.1f) {
      select_longueurdonde(1);
      if (!pv.wl) return false;
      for (int i = 2; i <= 3 && i <= pv.longueur_d_onde.size(); ++i) pv.longueur_d_onde(i) = pv.longueur_d_onde(1);
    }
  }
  return xs::passage_s_q() && q_to_native();
}

// \xC5 is the angstrom sign in Latin-1. The character after it must not be a hexadecimal digit, or
// it would become part of the escape.
const char* legend_of(int space) {
  switch (space) {
    case 2: return "Q (\xC5-1)";
    case 3: return "d (\xC5)";
    case 4: return "sin Theta / lambda (\xC5-1)";
    default: return "s = 1 / d (\xC5-1)";
  }
}

// The chain from the native axis to a space.
bool native_to(int space) {
  // Spaces 4 and 5 are reached through Q. Since 1/d is twice sin(theta)/lambda, 5 is 4 doubled:
  // 0.25 becomes 0.5, that is d = 2.
  switch (space) {
    case 2: return native_to_q();
    case 3: return native_to_d();
    case 4: return native_to_q() && xs::passage_q_s();
    case 5: return native_to_q() && xs::passage_q_s() && xs::multiplication_x(2.0f);
    default: return true;
  }
}

// The chain from the current derived space (2-5) to another (2-5).
bool between(int from, int to) {
  // Space 5 is reduced to 4 by halving and reached from 4 by doubling, so the recursion is at most
  // one call deep: 5 to 2 halves, then runs 4 to 2.
  if (from == to) return true;
  // through sin(theta)/lambda for s, and the direct members otherwise
  if (from == 5) return xs::multiplication_x(0.5f) && between(4, to);
  if (to == 5) return between(from, 4) && xs::multiplication_x(2.0f);
  if (from == 2 && to == 3) return xs::passage_d_q_q_d();
  if (from == 3 && to == 2) return xs::passage_d_q_q_d();
  if (from == 2 && to == 4) return xs::passage_q_s();
  if (from == 4 && to == 2) return xs::passage_s_q();
  return xs::passage_s_d_d_s();  // 3 <-> 4
}

bool converts(int space) { return space >= 1 && space <= 5; }

// The native legend of the data kind (when its constant is known).
void native_legend() {
  // Without the constant of its data kind the legend is left as it is.
  if (pv.data_2theta && pv.wl) pv.legend_X.text = "2 Theta (deg.)";
  else if (pv.data_tof && pv.coef_p1) pv.legend_X.text = "t.o.f. (microsec.)";
  else if (pv.data_energy && pv.coef_p1) pv.legend_X.text = "Energy (Kev)";
}

// X_space must already hold its new value, since the drawing and the state of menu item 802 depend
// on it.
void after_change() {
  dessin();
  const bool list = pv.X_space == 1 && pv.data_2theta && (pv.file_.RIETVELD || pv.file_.XRF || pv.peak_search);
  realwin::update_menu_item(menu_module::item(802), list ? 0 : 1);
  if (pv.file_infos_window != 0 && realwin::window_exists(pv.file_infos_window)) display_file_infos();
}

void to_native_command() {
  log("> Plot in 2Theta/tof/energy space");
  if (!converts(pv.X_space)) return after_change();  // no diffraction scale: nothing to convert
  const bool none = !pv.data_2theta && !pv.data_tof && !pv.data_energy;
  bool ok = true;
  if (pv.X_space == 1) {
    // Already native but of unknown kind: the user is asked which axis the data have.
    if (none) dialog_box_x_space();
  } else if (converts(pv.X_space)) {
    ok = back_to_native();
  }
  if (ok && (pv.wl || pv.coef_p1 || pv.PN_Xtal)) {
    native_legend();
    pv.X_space = 1;
  }
  after_change();
}

void to_space_command(int space) {
  static constexpr const char* lines[] = {"> Plot in Q space", "> Plot in d space", "> Plot in sin(Theta)/l space",
                                          "> Plot in 1/d space"};
  // The index needs space in 2-5, which x_space_command ensures by passing 503-506 less 501.
  log(lines[space - 2]);
  if (!pv.data_2theta && !pv.data_tof && !pv.data_energy) pv.data_2theta = true;
  if (!converts(pv.X_space)) return;  // no diffraction scale: nothing to convert from
  // A refusal can come at a later step, when earlier ones have already rewritten the values, so
  // the copy is taken before the chain starts.
  const xs::snapshot before;
  const bool ok = pv.X_space == 1 ? native_to(space) : between(pv.X_space, space);
  if (!ok) {
    before.restore();
    return;
  }
  if (!(pv.wl || pv.coef_p1 || pv.PN_Xtal)) return;
  pv.legend_X.text = legend_of(space);
  pv.X_space = space;
  after_change();
}

}  // namespace

namespace {
bool chain_to_native() {
  switch (pv.X_space) {
    case 2: return q_to_native();
    case 3: return d_to_native();
    case 4: return s_to_native();
    case 5: return xs::multiplication_x(0.5f) && s_to_native();
    default: return true;
  }
}
}  // namespace

bool back_to_native() {
  const xs::snapshot before;
  if (chain_to_native()) return true;
  before.restore();
  return false;
}

bool native_to_shown() {
  const int space = pv.X_space;
  if (space < 2 || space > 5) return true;
  bool ok = true;
  // Only spaces 4 and 5 take this short way; Q and d go through the full chain for a
  // single-crystal profile too.
  if (pv.PN_Xtal && space >= 4) {
    // the single-crystal profile holds sin(theta)/lambda already
    if (space == 5) xs::multiplication_x(2.0f);
  } else {
    const xs::snapshot before;
    ok = native_to(space);
    if (!ok) before.restore();
  }
  // The legend follows the data kind alone here, not native_legend, which would need the constant
  // that was just refused.
  if (!ok) {
    pv.X_space = 1;
    if (pv.data_2theta) pv.legend_X.text = "2 Theta (deg.)";
    else if (pv.data_tof) pv.legend_X.text = "t.o.f. (microsec.)";
    else if (pv.data_energy) pv.legend_X.text = "Energy (Kev)";
    return false;
  }
  pv.legend_X.text = legend_of(space);
  return true;
}

bool x_space_command(int command) {
  // The result tells whether the command belongs to this menu, not whether the conversion
  // succeeded.
  if (command == 502) to_native_command();
  else if (command >= 503 && command <= 506) to_space_command(command - 501);
  else return false;
  return true;
}
