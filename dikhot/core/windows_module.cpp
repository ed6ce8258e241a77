/*
 * Formats the progress lines and funnels them through `mess`, the one place that chooses between
 * the installed sink and standard output. The sink is a single process-wide object that `mess`
 * looks up on each call, so replacing it affects the next line written, even in the middle of a
 * heading. The writers keep no state of their own, and the order of their calls is the order of
 * the lines.
 */
#include "windows_module.h"

#include <string>
#include <utility>
#include <vector>

#include "fortio.h"

namespace windows_module {

namespace {

// Built on first use and initially empty, which `mess` reads as "write to standard output".
line_sink& sink() {
  static line_sink s;
  return s;
}

}  // namespace

// The replaced sink is moved out to the caller, who can pass it back later to restore it.
line_sink set_line_sink(line_sink s) { return std::exchange(sink(), std::move(s)); }

void mess(std::string_view text) {
  const std::string_view t = fortio::trim_view(text);
  // The view handed on points into the caller's text or at a literal, so a sink that keeps lines
  // beyond the call has to copy them.
  const std::string_view line = t.empty() ? std::string_view("  ") : t;
  // Calling an empty std::function throws, hence the test before the call.
  if (sink())
    sink()(line);
  else
    fortio::write_record(fortio::unit_stdout, line);
}

void write_texte_format_4(float beta_min, float beta_max) {
  mess(fortio::write_str("(2x,'ANGLE RANGE SCANNED :  BETA MIN=',f7.3,' Deg.  BETA MAX=',f7.3,' Deg.')", beta_min,
                         beta_max));
}

// Needs first >= 1 and last <= counts.size(). When last < first, only the heading and the two
// empty lines appear.
void write_texte_format_10(std::span<const int> counts, int first, int last) {
  mess(fortio::write_str("(16x,'ITERATION NUMBER AT EACH DICHOTOMY LEVEL:')"));
  for (int i = first; i <= last; i += 7) {
    // With first = 1 and last = 10 the rows hold counters 1 to 7 and 8 to 10.
    const int end = std::min(last, i + 6);
    std::vector<int> row(counts.begin() + (i - 1), counts.begin() + end);
    mess(fortio::write_str("(7i8)", row));
  }
  mess("");
  mess("");
}

void write_texte_format_1055(int n, float fom) {
  mess("");
  mess(fortio::write_str("(10x,'W A R N I N G   :  THE NUMBER OF SOLUTIONS FOUND WITH M(',i2,') .GT.',f5.2)", n, fom));
  mess(fortio::write_str("(29x,' IS GREATER THAN 30.')"));
  mess(fortio::write_str("(29x,'THE CALCULATION HAS BEEN STOPPED.')"));
  mess("");
  mess(fortio::write_str("(29x,'PLEASE, CHECK YOUR INPUT DATA !')"));
}

void write_cell_volume(float volume, int n, float m, float /*unused*/, float f, float mean_diff, int n_calc) {
  mess("");
  mess(fortio::write_str("(2x,'=====>  CELL VOLUME = ',f9.1,' A**3','   M(',i2,')=',f6.1,'  F(',i2,')=',f6.1,'(',f6.4,';',i3,')')",
                         volume, n, m, n, f, mean_diff, n_calc));
  mess("");
}

// "A/B" gives the lines A and B. A trailing slash leaves an empty last piece, which `mess` shows
// as an empty line.
void message_formate(std::string_view text) {
  for (;;) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
      mess(text);
      return;
    }
    mess(text.substr(0, slash));
    text.remove_prefix(slash + 1);
  }
}

void write_search_solution(std::string_view system_name) {
  const std::string t = "SEARCH OF " + std::string(system_name) + " SOLUTION(S)";
  mess("");
  mess(std::string(18, ' ') + t);
  mess("");
  // The underline takes its length from the built title, so it fits whatever name is passed: 27
  // asterisks for CUBIC.
  mess(std::string(18, ' ') + std::string(t.size(), '*'));
}

void write_system(std::string_view system_name) {
  const std::string t = std::string(system_name) + " SYSTEM";
  mess(std::string(8, ' ') + t);
  mess(std::string(8, ' ') + std::string(t.size(), '-'));
}

void write_texte_system(std::string_view system_name) { write_system(system_name); }

void write_time(float seconds, std::string_view system_name) {
  mess("");
  mess("  --- TIME FOR SEARCH DOWN TO " + std::string(system_name) + " SYMMETRY:" + fortio::edit("F10.3", seconds) +
       " SEC.");
  mess("");
}

void write_scanned_volume(float lower, float upper) {
  mess("");
  mess("  VOLUME DOMAIN BEING SCANNED :");
  mess("  ===========================");
  mess("");
  mess(fortio::write_str("(15x,'LOWER BOUND = ',f10.2,' A**3',5x,'HIGHER BOUND = ',f10.2,' A**3')", lower, upper));
  mess("");
}

void write_texte_format_808(float a, float b, float c) {
  mess("");
  mess("   SEARCH OF MONOCLINIC SOLUTION(S) WITHIN THE LIMITS ON LINEAR PARAMETERS");
  // 71 is the length of the heading text above; change both together.
  mess("   " + std::string(71, '*'));
  mess(fortio::write_str("(3x,'(SLIGHT TOLERANCE ACCEPTED): A MAX=',f7.3,'   B MAX=',f7.3,'   C MAX=',f7.3)", a, b, c));
}

void write_texte_format_809(float a, float b, float c) {
  mess("");
  mess("            ====> EXTENSION OF THE SEARCH OF MONOCLINIC SOLUTIONS(S)");
  mess("");
  mess("                    WITHIN THE LIMITS ON LINEAR PARAMETERS :");
  mess("");
  mess(fortio::write_str("(14x,'A MAX =',f8.3,6x,'B MAX =',f8.3,6x,'C MAX =',f8.3)", a, b, c));
}

// The fixed span extent of 8 matches the 8i5 in the format.
void write_texte_format_611(std::span<const int, 8> counts) {
  mess(fortio::write_str("(2x,'ITERATION NUMBER AT ','EACH DICHOTOMY:',8i5)", std::vector<int>(counts.begin(), counts.end())));
}

void write_solutions_heading() {
  mess(std::string(125, '='));
  mess("");
  mess(std::string(20, ' ') + " D I K H O T 0 4    S O L U T I O N (S)");
  mess("");
  mess("    a(A)    b(A)    c(A)    alfa    beta    gama   symmetry  Volume(A3)   zero_shift       M(N) "
       "      F(N)       N     IMP");
  mess("");
}

}  // namespace windows_module
