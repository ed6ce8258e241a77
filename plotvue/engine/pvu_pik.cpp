/*
 * Turns peak-fit input blocks, constant-wavelength or time-of-flight, into fixed-column text and
 * writes lists of them to disk. Each kind has a text function that builds one whole block in
 * memory, and both file writers pass theirs to a shared template that streams the blocks in order
 * through the safe writer. Every line is formatted by a Fortran-style format string, so the
 * argument order and the format must be changed together.
 */
#include "pvu_pik.h"

#include <cmath>

#include "fortio.h"
#include "pvu_safe_write.h"

namespace pvu_pik {

// Shared mutable start values, one block per kind; the writers below don't read them but work on
// the blocks they are given.
cw_block cw_start_values;
tof_block tof_start_values;

namespace {

// The nine labels of the constant-wavelength global parameters (37 characters each).
const std::array<std::string, 9> cw_labels = {
    " <= Kalph2/Kalph1 ratio      &  Flag ",
    " <= Asymmetry parameter(S_L) &    \"  ",
    " <= Asymmetry parameter(D_L) &    \"  ",
    " <= Parameter  U             &    \"  ",
    " <= Parameter  V             &    \"  ",
    " <= Parameter  W             &    \"  ",
    " <= Parameter  Z             &    \"  ",
    " <= Parameter Eta0           &    \"  ",
    " <= Parameter  X             &    \"  ",
};
// Paired by index with the block's global and global_code, so the order is part of the file
// layout: index 2 is labelled Sig-2 and index 4 Sig-0.
const std::array<std::string, 6> tof_labels = {
    " <= Global-Alpha &  Flag  ", " <= Global-Beta  &   ''   ", " <= Sig-2        &   ''   ",
    " <= Sig-1        &   ''   ", " <= Sig-0        &   ''   ", " <= Global-Eta   &   ''   ",
};

// Percent as the control lines write it: the nearest integer, halves away from zero.
int percent_integer(float percent) { return static_cast<int>(std::lround(percent)); }

// Ends every record with a newline, which also makes the next block's title start on its own line
// when blocks are joined.
void line(std::string& out, const std::string& text) {
  out += text;
  out += '\n';
}

// An empty list streams no text but still goes through finish, whose result is the caller's
// success flag.
template <class Block>
bool write_blocks(const std::filesystem::path& file, const std::vector<Block>& blocks,
                  std::string (*text)(const Block&)) {
  pvu_safe_write::safe_file f(file);
  for (const auto& b : blocks) f.out() << text(b);
  return pvu_safe_write::finish(f);
}

}  // namespace

// An empty title still takes up its line, so the control values stay on the third line of the
// block.
std::string cw_text(const cw_block& b) {
  std::string out;
  line(out, b.title);
  line(out, "! Ang_init   Ang_fin  Nbac Npeak  Ncyc  Inte  Inst  Jobt  Cont Weight Corr Constr  Percent   IRF");
  // The counts come from the vectors' sizes and so match the records written below. 9I6 covers
  // Nbac to Corr; Constr, Percent and IRF have their own fields, so a new integer before Constr
  // also needs a higher repeat count. A percent of 12.5 is written as 13.
  line(out, fortio::write_str("(2F10.4,9I6,1X,I6,3X,I6,I6)", b.ang_init, b.ang_fin,
                              static_cast<int>(b.background.size()), static_cast<int>(b.peaks.size()),
                              b.ncyc, b.inte, b.inst, b.jobt, b.cont, b.weight, b.corr, b.constr ? 1 : 0,
                              percent_integer(b.percent), b.irf ? 1 : 0));
  line(out, fortio::write_str("(2F12.6,A)", b.lambda1, b.lambda2, "  <=  Lambda1 & Lambda2"));
  line(out, "!  Global Profile Parameters:");
  for (std::size_t j = 0; j < cw_labels.size(); ++j)
    line(out, fortio::write_str("(F16.6,4X,I2,5X,A)", b.global[j], b.global_code[j], cw_labels[j]));
  line(out, "!  Background Parameters:");
  line(out, "!    2Theta/TOF/Energy   Background    Flag");
  for (const auto& p : b.background) line(out, fortio::write_str("(2F14.4,I6)", p.x, p.value, p.code));
  line(out, "!  Reflection Parameters:");
  line(out, "!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags ");
  for (const auto& p : b.peaks)
    line(out, fortio::write_str("(F14.6,F14.2,2F14.6,4I3)", p.position, p.intensity, p.fwhm_shift,
                                p.eta_shift, p.codes[0], p.codes[1], p.codes[2], p.codes[3]));
  // Without a chi-square the block simply ends after its last peak.
  if (b.chi2) line(out, fortio::write_str("(A,E14.6)", "!  Chi2 = ", *b.chi2));
  return out;
}

std::string tof_text(const tof_block& b) {
  std::string out;
  line(out, b.title);
  line(out, "!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent ");
  // Unlike the constant-wavelength control line, this one has no Inte or IRF value.
  line(out, fortio::write_str("(2F15.4,11I6)", b.tof_init, b.tof_fin, static_cast<int>(b.background.size()),
                              static_cast<int>(b.peaks.size()), b.ncyc, b.inst, b.jobt, b.cont, b.weight,
                              b.corr, b.constr ? 1 : 0, percent_integer(b.percent)));
  line(out, fortio::write_str("(F14.6,A)", b.dtt, "  <=  d to T.O.F. coefficient"));
  line(out, "!  Global Profile Parameters:");
  for (std::size_t j = 0; j < tof_labels.size(); ++j)
    line(out, fortio::write_str("(F14.4,4X,I2,5X,A)", b.global[j], b.global_code[j], tof_labels[j]));
  line(out, "!  Background Parameters:");
  line(out, "!       TOF        Background   Flag ");
  for (const auto& p : b.background) line(out, fortio::write_str("(2F14.4,I6)", p.tof, p.value, p.code));
  line(out, "!  Reflection Parameters:");
  line(out, "!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta     Shift-Eta   Flags");
  for (const auto& p : b.peaks) {
    const auto& v = p.values;
    const auto& c = p.codes;
    // Flags are two columns wide here, against three in the constant-wavelength records: 1, 0, 1
    // gives " 1 0 1".
    line(out, fortio::write_str("(6F14.4,2X,6I2)", v[0], v[1], v[2], v[3], v[4], v[5], c[0], c[1], c[2],
                                c[3], c[4], c[5]));
  }
  return out;
}

bool write_cw_file(const std::filesystem::path& file, const std::vector<cw_block>& blocks) {
  return write_blocks(file, blocks, &cw_text);
}

bool write_tof_file(const std::filesystem::path& file, const std::vector<tof_block>& blocks) {
  return write_blocks(file, blocks, &tof_text);
}

}  // namespace pvu_pik
