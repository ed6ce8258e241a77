// Windowed variant of sequential mode (library pravon_windowed): the
// questions and their replies in the message window, the log on unit 34,
// which receives the messages of the runs, and the window's banner,
// running header, progress lines and final lines.
#include <string>

#include "fortio.h"
#include "pn_cyc.h"
#include "pravon_2k.h"
#include "pravon_inout.h"
#include "pravon_params.h"

namespace pn_cyc {

namespace {

namespace io = pravon_inout;
using io::mess_cons;
constexpr int log_unit = 34;

std::string ask(const std::string& question) {
  mess_cons(question);
  std::string reply;
  io::read_cons(reply);
  return reply;
}

void wait_for_enter() {
  mess_cons(" => Press <Enter> to close this session ....");
  std::string reply;
  io::read_cons(reply);
}

}  // namespace

// A blank text asks for each setting in the window, any other text goes through parse_command;
// either way the settings end up in s, which run_series then works through. The job code must be
// known before the log is opened, since the log takes its name from it.
void pn_cyc(std::string_view text) {
  series s;
  io::job_code.clear();
  io::pattern_data_ext[1].clear();
  // Channel 6 is the window. Nothing moves it before the running header is out, so the return on
  // an illegal file name leaves it there.
  io::message_channel = 6;
  auto& rs = pravon_params::refinement_state;
  rs.processed_files = 0;

  if (fortio::len_trim(text) == 0) {
    s.job_code = fortio::trim(ask("  ==> Code of the starting *.pcr file (xx for xx.pcr): "));
    mess_cons("  ==> Give the code of data files (yy for yynnn.dat,uxd,acq,...)  ");
    // Pads the default to 17 characters so that the closing bracket keeps its column; a longer
    // code widens the field and is not cut. A four-letter code is followed by 13 blanks.
    const std::string shown = fortio::fixlen(s.job_code, std::max<std::size_t>(17, s.job_code.size()));
    const std::string code = fortio::trim(ask("                               (<cr> =" + shown + "): "));
    s.data_code = code.empty() ? s.job_code : code;
    const std::string ext = fortio::trim(ask("  ==> Extension of the data files (<cr> = .dat): "));
    // A reply is used as typed, with no dot added, and keeps its first six characters: ".uxd"
    // stays whole, "datafile" becomes "datafi".
    s.extension = ext.empty() ? ".dat" : ext.substr(0, 6);
    const std::string ext6 = fortio::fixlen(s.extension, 6);
    s.first = number_reply(ask("  ==> Number of the starting *" + ext6 + " file: "));
    s.last = number_reply(ask("  ==> Number of the     last *" + ext6 + " file: "));
    s.save[save_prf] = yes(ask("  ==> Do you want to save PRF files (<cr>=n)?: "));
    s.save[save_hkl] = yes(ask("  ==> Do you want to save HKL files of each phase (<cr>=n)?:  "));
    s.save[save_mic] = yes(ask("  ==> Do you want to save MIC/STR/SIZ files of each phase (<cr>=n)?:  "));
    s.save[save_dis] = yes(ask("  ==> Do you want to save DIS files of each phase (<cr>=n)?:  "));
  } else if (!parse_command(text, s, ".dat")) {
    mess_cons("  ==> Error in command line! ");
    io::stop_cond("Pravon stopped!", 1);
  }
  io::set_name(io::job_code, s.job_code);

  // Replaces a log left by an earlier session with the same job code.
  fortio::open(log_unit, fortio::trim(s.job_code) + ".log", fortio::file_status::replace);
  for (const std::string& line : log_head(s, "(Multi_Pattern: Windows-version - Sequential mode)"))
    fortio::write_record(log_unit, line);

  const std::string stars = std::string(8, ' ') + std::string(58, '*');
  mess_cons("");
  mess_cons(stars);
  mess_cons(std::string(8, ' ') + pravon_2k::program_line());
  mess_cons(stars);
  mess_cons(std::string(23, ' ') + "M U L T I -- P A T T E R N");
  mess_cons(std::string(12, ' ') + "Rietveld, Profile Matching & Integrated Intensity");
  mess_cons(std::string(17, ' ') + "Refinement of X-ray and/or Neutron Data");
  mess_cons(std::string(27, ' ') + "Sequential Mode");
  mess_cons("");

  // Tested while messages still go to the window, so that the user sees the reason there.
  const int width = naming_width(s);
  if (width < 0) {
    mess_cons(" => Abnormal end... Illegal format of names of data files! ");
    mess_cons(" => files: " + abnormal_stem(s) + fortio::trim(s.extension));
    wait_for_enter();
    return;
  }

  for (const std::string& line : running_header()) mess_cons(line);
  io::message_channel = log_unit;

  // The progress lines go to the window, every other message to the log.
  run_series(s, width, log_unit, [](const std::string& line) {
    // The channel must go back to the log after the line, or the next messages of the run would
    // land in the window.
    io::message_channel = 6;
    mess_cons(line);
    io::message_channel = log_unit;
  });

  // Must come before the final lines, which would otherwise go to the log.
  io::message_channel = 6;
  // This ending returns at once, without waiting for Enter as the normal end does.
  if (rs.processed_files == 0) {
    mess_cons(" WARNING!: No file processed! Check the input code for data files! ");
    return;
  }
  io::message_cons(" Number of processed files:", rs.processed_files, 0.0f, 1);
  mess_cons(" => Normal end...Details in " + fortio::trim(s.job_code) + ".log file");
  wait_for_enter();
}

}  // namespace pn_cyc
