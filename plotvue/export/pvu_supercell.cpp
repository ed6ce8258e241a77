// The supercell search program's input file: its layout.
#include "pvu_supercell.h"

#include "fortio.h"

namespace supercell_module {

// Builds the search input as text in fixed columns and screens the numbers typed for it. The
// values here persist between dialogs, while cell() takes a snapshot of the shared cell variables.
// sat_text reads neither: it works from its arguments alone, so the caller passes the current
// values and writes the result.
sat_values sat;
std::string sat_file_name;

std::array<float, 6> cell() { return {a, b, c, alpha, beta, gamma}; }

std::string sat_text(const sat_values& v, const std::array<float, 6>& cl, const std::vector<float>& positions) {
  std::string out;
  const auto line = [&](const std::string& text) { out += text + '\n'; };
  line(fortio::trim(v.sat_title));
  line("! Nobser  TOL  Nsol  Idat(=1 2th,=2 1/d)  Ind(1=tri,2=mon,3=orth)   K_VT");
  // nobs is written as given, not counted from positions, so the caller must keep it equal to
  // positions.size().
  line(fortio::write_str("(1X,I4,1X,F7.3,1X,I3,7X,I1,22X,I1,21X,I1)", v.nobs, v.tol, v.nsol, v.idat, v.ind, v.kvt));
  line("!    a          b         c         alpha       beta      gamma   Wavelength");
  line(fortio::write_str("(1X,F9.5,5(2X,F9.5),2X,F8.5)", cl[0], cl[1], cl[2], cl[3], cl[4], cl[5], v.sat_wavelength));
  line(v.idat == 1 ? "! 2*theta (deg.)" : "! 1/d (A-1)");
  for (const float x : positions) line(fortio::write_str("(F9.5)", x));
  // Zero ends the file with the trial block and returns early; any other kvt falls through to the
  // lattice and harmonic block.
  if (v.kvt == 0) {
    line("!     IAmax   IBmax   ICmax");
    line(fortio::write_str("(5X,I3,5X,I3,5X,I3)", v.i_amax, v.i_bmax, v.i_cmax));
    line("!     NTRIALS  CSYSTEM");
    line(fortio::write_str("(5X,I4,5X,I4)", v.ntrials, v.csystem));
    line("! delta_A  delta_B  delta_C  delta_ALFA  delta_BETA  delta_GAMMA");
    const auto& d = v.delta_cell;
    line(fortio::write_str("(3(2X,F7.4),3(5X,F7.4))", d[0], d[1], d[2], d[3], d[4], d[5]));
    return out;
  }
  line("!     Lattice_Type   Harmonics");
  line(fortio::write_str("(10X,I2,10X,I2)", v.ilat, v.n_harmonic));
  line("!  axe,x=y,z=0,y=z,x=0,x=z,y=0, Conditions");
  line(fortio::write_str("(2X,8I2)", v.iaxe, v.ixy, v.iz0, v.iyz, v.ix0, v.ixz, v.iy0, v.icond));
  // icond closes the preceding record and also decides whether the K ranges and divisions follow,
  // so the two must agree.
  if (v.icond != 0) {
    const auto& k = v.k_range;
    line("! Kx_min  Kx_max      Ky_min  Ky_max      Kz_min  Kz_max");
    line(fortio::write_str("(2F8.2,4X,2F8.2,4X,2F8.2)", k[0], k[1], k[2], k[3], k[4], k[5]));
    line("!    ndiv_a  ndiv_b  ndiv_c");
    line(fortio::write_str("(3(4X,I4))", v.n_div[0], v.n_div[1], v.n_div[2]));
  }
  line("! R_admis (max. value)");
  line(fortio::write_str("(2X,F6.3)", v.r_admis));
  return out;
}

void verif_edit_box(std::string_view text, int& error_flag) {
  // Refusal is set first, so each early return leaves 1; "0" reads correctly but is refused below
  // 0.0001, while "90" reaches the final line.
  error_flag = 1;
  if (text.find_first_not_of(' ') == std::string_view::npos) return;
  float value = 0;
  if (fortio::read_list_str(text, value).iostat != 0) return;
  if (value < 0.0001f) return;
  error_flag = 0;
}

}  // namespace supercell_module
