// The console entry of the refinement program.
#include "dfxpc.h"

#include "fortio.h"
#include "pn_cyc.h"
#include "pravon.h"
#include "pravon_2k.h"
#include "pravon_inout.h"
#include "pravon_params.h"

namespace dfxpc {

namespace {

using pravon_inout::mess_cons;
namespace io = pravon_inout;

bool is_cyc(std::string_view word) { return word == "cyc" || word == "CYC" || word == "Cyc"; }

// Whether the command line's first word is exactly the word of sequential
// mode (a job code that merely begins with it is a job code).
bool starts_sequential(const std::string& line) {
  return is_cyc(std::string_view(line).substr(0, 3)) && (line.size() == 3 || line[3] == ' ');
}

// Splits text at its first blank: the part before it is returned, the rest
// (left-adjusted, without trailing blanks) goes to rest.
std::string split_at_blank(const std::string& text, std::string& rest) {
  const std::string t = fortio::trim(text);
  const std::size_t blank = t.find(' ');
  if (blank == std::string::npos) {
    rest.clear();
    return t;
  }
  rest = fortio::trim(fortio::adjustl(t.substr(blank + 1)));
  return t.substr(0, blank);
}

// The entry's steps from the reading of the command line to the end.
void entry() {
  std::string line(256, ' ');
  int length = 0;
  pravon_2k::get_command(line, &length);
  io::message_channel = 6;
  char continue_answer = 's';

  for (;;) {
    if (length == 0) {
      // Prompt for the job code.
      pravon_2k::header();
      fortio::write_na(6, "(a)", "  ==> Give the code of the files (xx for xx.pcr): ");
      std::string code;
      if (!fortio::read_record(5, code).ok()) code.clear();
      io::set_name(io::job_code, code);
      if (fortio::trim(io::job_code).empty())
        io::stop_cond("  No input file has been provided! ", 1);
      io::pattern_data_file[1].clear();
      io::pattern_data_ext[1].clear();
    } else {
      if (starts_sequential(line)) {
        io::sequential_flag = 1;
        pn_cyc::pn_cyc(line.substr(4, 252));
        return;
      }
      std::string rest;
      std::string code = split_at_blank(line, rest);
      if (const std::size_t dot = io::extension_dot(code); dot != std::string::npos) code.resize(dot);
      io::set_name(io::job_code, code);
      std::string log_name;
      if (rest.empty()) {
        io::pattern_data_file[1] = io::job_code;
        io::pattern_data_ext[1].clear();
      } else {
        std::string data = split_at_blank(rest, log_name);
        log_name = log_name.substr(0, 80);
        if (const std::size_t dot = io::extension_dot(data); dot != std::string::npos) {
          io::set_ext(io::pattern_data_ext[1], data.substr(dot));
          data.resize(dot);
        } else {
          io::pattern_data_ext[1].clear();
        }
        io::set_name(io::pattern_data_file[1], data);
      }
      if (!log_name.empty()) {
        pravon_2k::header();
        mess_cons("                       PCR file: " + fortio::trim(io::job_code) + ".pcr");
        mess_cons("                       DAT file: " + fortio::trim(io::pattern_data_file[1]) + ".dat");
        mess_cons("    Pravon log-output in file: " + fortio::trim(log_name) + ".log");
        io::message_channel = 33;
        fortio::open(33, fortio::trim(log_name) + ".log", fortio::file_status::unknown,
                     fortio::file_position::append);
        pravon_2k::header();
      } else if (io::message_channel == 6) {
        pravon_2k::header();
      }
    }

    // A code typed at the prompt may ask for sequential mode too.
    if (length == 0 && is_cyc(fortio::trim(io::job_code))) {
      io::sequential_flag = 1;
      pn_cyc::pn_cyc(line);
      return;
    }

    io::sequential_flag = 0;
    pravon_params::refinement_state.processed_files = 0;
    while (continue_answer == 's' || continue_answer == 'S') {
      pravon(0);
      mess_cons(" ");
      mess_cons(" => Data Files : ");
      for (int p = 1; p <= pravon_params::refinement_state.NPATT && p <= io::max_patterns; ++p)
        mess_cons("            - " + fortio::trim(io::pattern_data_file[p]));
      mess_cons(" => PCR  File  : " + io::job_code);
      if (length > 0) {
        continue_answer = 'q';
      } else {
        fortio::write_record(6, " => Do you want to continue (<cr>=N)? ");
        fortio::write_na(6, "(a)", "         (s:same, a:another problem): ");
        std::string reply;
        if (!fortio::read_record(5, reply).ok()) reply.clear();
        continue_answer = reply.empty() ? ' ' : reply[0];
      }
    }
    if (continue_answer != 'a' && continue_answer != 'A') return;
    continue_answer = 's';
    length = 0;
    line.assign(256, ' ');
  }
}

}  // namespace

int run(std::vector<std::string> args) {
  pravon_2k::set_arguments(std::move(args));
  int status = 0;
  try {
    entry();
    // The normal end: the line, then status 0 (every stop on the way out of a
    // failed run carries a nonzero status).
    io::stop_cond(" END ", 0);
  } catch (const io::program_stop& stop) {
    status = stop.status;
  }
  // Where the messages went when the run ended: a failed log may have taken
  // the line that says what failed.
  const bool messages_to_a_file = io::message_channel != 6;
  io::close_units();
  // A file whose last records or close failed only now still fails the run.
  if (const std::string failed = io::write_failure_line();
      !failed.empty() && (status == 0 || messages_to_a_file)) {
    fortio::write_record(fortio::unit_stderr, failed);
    status = 1;
  }
  return status;
}

}  // namespace dfxpc
