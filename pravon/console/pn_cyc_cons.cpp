// Console variant of sequential mode (library pravon_console): the questions
// on the console, every message of the runs on the log unit 33, no
// extension asked (a blank one: the data files are looked for with the file
// opener's extensions), the running header, progress lines and final lines
// on the console.
#include <string>

#include "fortio.h"
#include "pn_cyc.h"
#include "pravon_inout.h"
#include "pravon_params.h"

namespace pn_cyc {

namespace {

namespace io = pravon_inout;
constexpr int log_unit = 33;

std::string ask(const std::string& question) {
  fortio::write_na(6, "(a)", question);
  std::string reply;
  if (!fortio::read_record(5, reply).ok()) reply.clear();
  return reply;
}

void say(const std::string& line) { fortio::write_record(6, line); }

void wait_for_enter() {
  say(" => Press <Enter> to close this session ....");
  std::string reply;
  fortio::read_record(5, reply);
}

[[noreturn]] void command_line_error() {
  say("  ==> Error in command line! ");
  throw io::program_stop{1};
}

}  // namespace

void pn_cyc(std::string_view text) {
  series s;
  io::job_code.clear();
  io::pattern_data_ext[1].clear();
  pravon_params::refinement_state.processed_files = 0;

  if (fortio::len_trim(text) == 0) {
    s.job_code = fortio::trim(ask("  ==> Code of the starting *.pcr file (xx for xx.pcr): "));
    say("  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)  ");
    const std::string shown = fortio::fixlen(s.job_code, std::max<std::size_t>(17, s.job_code.size()));
    const std::string code = fortio::trim(ask("                               (<cr> =" + shown + "): "));
    s.data_code = code.empty() ? s.job_code : code.substr(0, 16);
    s.first = number_reply(ask("  ==> Number of the starting *.dat file: "));
    s.last = number_reply(ask("  ==> Number of the     last *.dat file: "));
    s.save[save_prf] = yes(ask("  ==> Do you want to save PRF files (<cr>=n)?: "));
    s.save[save_hkl] = yes(ask("  ==> Do you want to save HKL files of each phase (<cr>=n)?: "));
    s.save[save_mic] = yes(ask("  ==> Do you want to save MIC/STR/SIZ files of each phase (<cr>=n)?: "));
    s.save[save_dis] = yes(ask("  ==> Do you want to save DIS files of each phase (<cr>=n)?: "));
  } else if (!parse_command(text, s, "")) {
    command_line_error();
  }
  io::set_name(io::job_code, s.job_code);

  fortio::open(log_unit, fortio::trim(s.job_code) + ".log", fortio::file_status::replace);
  io::message_channel = log_unit;
  for (const std::string& line : log_head(s, "(Multi_Pattern: WindowsConsole-version - Sequential mode)"))
    fortio::write_record(log_unit, line);
  say(" ");
  say("");

  const int width = naming_width(s);
  if (width < 0) {
    say(" => Abnormal end... Illegal format of names of data files! ");
    wait_for_enter();
    io::message_channel = 6;
    return;
  }

  for (const std::string& line : running_header()) say(line);

  run_series(s, width, log_unit, say);
  const auto& rs = pravon_params::refinement_state;

  say("");
  say("");
  say("    ");
  if (rs.processed_files == 0) {
    say(" => No file processed! Check the input code for data files! ");
  } else {
    say(" => Number of processed files: " + fortio::edit("I5", rs.processed_files));
    say(" => Normal end...Details in " + fortio::trim(s.job_code) + ".log file");
    wait_for_enter();
  }
  // The entry's last line goes to the console again.
  io::message_channel = 6;
}

}  // namespace pn_cyc
