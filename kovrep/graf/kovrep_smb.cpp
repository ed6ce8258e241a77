// kovrep_smb.cpp - reading and writing gkovrep's input file.  The reader takes the lines
// kovrep itself reads the way kovrep reads them: KVEC's three components first and the
// zone label after them, "AXI" and "CEL" anywhere on the KOVRE line in any case.
#include "kovrep_smb.h"

#include <fstream>

#include "TSLB_string_util.h"
#include "fortio.h"

namespace kovrep_smb {

namespace {

constexpr std::size_t line_width = 80;

// The first blank-separated word of text, which loses it and is left-adjusted.
std::string cut_word(std::string& text) {
  // One character longer than the text, so the buffer is never empty and a text that is all one
  // word still fits.
  std::string word(text.size() + 1, ' ');
  string_utilities::cutst(text, nullptr, &word);
  return fortio::trim(word);
}

// Only the line is put in capitals, so word must be given in capitals.
bool contains_nocase(std::string_view line, std::string_view word) {
  return string_utilities::u_case(line).find(word) != std::string::npos;
}

// The first three numbers of text, read free-format.
bool three_numbers(std::string_view text, float& x, float& y, float& z) {
  return static_cast<bool>(fortio::read_list_str(text, x, y, z));
}

std::string limit_message() {
  return "Only " + std::to_string(max_atoms) + " atoms can be given: the atoms beyond the " +
         std::to_string(max_atoms) + "th are not loaded";
}

std::string line_message(std::string_view what, int number, std::string_view line) {
  return std::string(what) + " (line " + std::to_string(number) + ": " + fortio::trim(line) + ")";
}

// One pass over the stream: run() chooses by the first four characters of a line and passes the
// rest to the method for that key. All lines come through next(), which keeps the line number and
// the line handed back in step.
struct reader {
  std::istream& in;
  input_data& data;
  std::vector<std::string>& messages;
  int number = 0;          // number of the last line read
  bool limit_told = false;
  std::string pending{};   // a line read ahead that a group did not take
  bool has_pending = false;

  bool next(std::string& line) {
    // A line handed back was counted when it was first read, so number is not raised again.
    if (has_pending) {
      line = pending;
      has_pending = false;
      return true;
    }
    if (!std::getline(in, line)) return false;
    ++number;
    // getline leaves the carriage return of a CRLF file, which goes before the cut. Text beyond
    // column 80 is ignored.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > line_width) line.resize(line_width);
    return true;
  }

  // With ten atoms loaded the eleventh brings the message; later ones are dropped quietly because
  // limit_told is set.
  bool room() {
    if (static_cast<int>(data.atoms.size()) < max_atoms) return true;
    if (!limit_told) messages.push_back(limit_message());
    limit_told = true;
    return false;
  }

  // All or nothing: if a component is missing or unreadable, the old vector and zone label both
  // stay. Cutting word by word leaves the label last, so "0 0 0.5 LD" ends with "LD".
  void kvec(std::string rest) {
    std::array<float, 3> k{};
    for (float& c : k) {
      const std::string word = cut_word(rest);
      if (word.empty() || !fortio::read_list_str(word, c)) return;
    }
    data.kvec = k;
    data.zone_label = cut_word(rest).substr(0, 2);
  }

  // The switch is set before the line is checked, so in a mixed file the last ATOM or SUBL line
  // decides it. A line without three coordinates adds no atom.
  void atom_line(std::string rest) {
    data.explicit_subl = 0;
    const std::string label = cut_word(rest).substr(0, 4);
    cut_word(rest);  // the species
    float x = 0, y = 0, z = 0;
    if (!three_numbers(rest, x, y, z)) return;
    if (!room()) return;
    data.atoms.push_back({label, "", x, y, z});
  }

  void subl_line(std::string rest, int head) {
    data.explicit_subl = 1;
    const std::string name = cut_word(rest).substr(0, 5);
    int n = 0;
    // Without a readable count the lines of the group go back to run(), which skips lines whose
    // key it does not know.
    if (!fortio::read_list_str(rest, n)) return;
    for (int j = 1; j <= n; ++j) {
      std::string line;
      if (!next(line)) {
        messages.push_back("The file ends inside the sublattice " + name + " of line " +
                           std::to_string(head) + ": " + std::to_string(j - 1) + " of its " +
                           std::to_string(n) + " atoms were read");
        return;
      }
      float x = 0, y = 0, z = 0;
      // Coordinates start at the fifth character, after a four-character tag such as "At  ", so a
      // shorter line cannot hold any.
      if (line.size() < 5 || !three_numbers(std::string_view(line).substr(4), x, y, z)) {
        messages.push_back(line_message("A position of the sublattice " + name +
                                            " lacks its three coordinates; the group ends here",
                                        number, line));
        // The line may be the next keyword, such as an ATOM line after a count that was too high,
        // so run() gets it again.
        pending = line;
        has_pending = true;
        return;
      }
      // Reads on when the list is full, so that the remaining lines of the group are used up here.
      if (!room()) continue;
      // The first atom of "Mn" becomes "Mn_1", but "Fe12_1" is cut to "Fe12". The whole name is
      // therefore kept in group.
      std::string label = fortio::trim(name) + "_" + std::to_string(j);
      data.atoms.push_back({label.substr(0, 4), name, x, y, z});
    }
  }

  void run() {
    std::string line;
    while (next(line)) {
      const int at = number;
      const std::string text = fortio::adjustl(line);
      // Padding makes a bare "GEN" equal to "GEN ", and "TITLE" is matched by "TITL".
      const std::string key = string_utilities::u_case(fortio::fixlen(text, 4));
      std::string rest = text;
      if (key == "TITL") {
        cut_word(rest);
        data.title = fortio::trim(rest);
      } else if (key == "SPGR" || key == "GEN ") {
        cut_word(rest);
        data.space_group = fortio::trim(rest);
      } else if (key == "KVEC") {
        cut_word(rest);
        kvec(rest);
      } else if (key == "KOVR") {
        // Both switches are set by each KOVRE line, so a plain "KOVRE" means polar and no CEL.
        data.polar = contains_nocase(line, "AXI") ? 0 : 1;
        data.whole_cell = contains_nocase(line, "CEL") ? 1 : 0;
      } else if (key == "ATOM") {
        cut_word(rest);
        atom_line(rest);
      } else if (key == "SUBL") {
        cut_word(rest);
        subl_line(rest, at);
      }
    }
  }
};

}  // namespace

void init_values(input_data& data) {
  const int keep = data.explicit_subl;
  data = input_data{};
  data.explicit_subl = keep;
}

void read(std::istream& in, input_data& data, std::vector<std::string>& messages) {
  data.atoms.clear();
  reader{in, data, messages}.run();
}

std::string group_of(const atom& a) {
  if (!fortio::trim(a.group).empty()) return fortio::trim(a.group);
  const std::string label = fortio::trim(a.label);
  const auto bar = label.find('_');
  // A blank name would leave the count as the first word, which neither reader takes.
  return bar == std::string::npos || bar == 0 ? label : label.substr(0, bar);
}

std::vector<std::string> lines(const input_data& data) {
  std::vector<std::string> out;
  auto add = [&](const std::string& s) { out.push_back(s); };
  add("TITLE " + fortio::trim(data.title));
  const std::string sg = fortio::trim(data.space_group);
  // A comma marks generators: "P 21 3" goes out as SPGR. The reader puts both keys into
  // space_group.
  add((sg.find(',') != std::string::npos ? "GEN  " : "SPGR  ") + sg);
  // k has four decimals here against five for positions, so 0.33333 is saved as 0.3333.
  add(fortio::trim(fortio::write_str("(a,3f8.4,1x,a2)", "KVEC ", data.kvec,
                                     fortio::fixlen(data.zone_label, 2))));
  add(std::string("KOVRE") + (data.polar == 0 ? " AXIAL" : "") + (data.whole_cell == 1 ? " CEL" : ""));
  const auto xyz = [](const atom& a) { return fortio::write_str("(3f9.5)", a.x, a.y, a.z); };
  if (data.explicit_subl == 0) {
    for (const atom& a : data.atoms) {
      // Written twice, since the reader expects a species after the label and skips it.
      const std::string label = fortio::fixlen(a.label, 4);
      add("ATOM " + label + " " + label + xyz(a));
    }
    return out;
  }
  // Only neighbours are joined: Mn_1, Mn_2, Si_1 give "SUBL Mn" with 2 and "SUBL Si" with 1, while
  // Mn, Si, Mn would give three groups. The first atom matches itself, so each turn moves i on.
  for (std::size_t i = 0; i < data.atoms.size();) {
    const std::string group = group_of(data.atoms[i]);
    std::size_t end = i;
    while (end < data.atoms.size() && group_of(data.atoms[end]) == group) ++end;
    std::string name = group;
    if (name.size() < 4) name.resize(4, ' ');
    add("SUBL " + name + fortio::write_str("(i6)", static_cast<int>(end - i)));
    for (; i < end; ++i) add("At   " + xyz(data.atoms[i]));
  }
  return out;
}

bool write(const std::string& file, const input_data& data) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (const std::string& l : lines(data)) out << l << '\n';
  // Buffered text may fail only when flushed, so the state is tested after that. Opening has
  // already emptied the old file.
  return static_cast<bool>(out.flush());
}

std::string code_problem(std::string_view code) {
  const std::string c = fortio::trim(code);
  const auto slash = c.rfind('/');
  // The dot rule covers only the part after the last slash, so "../jobs/mnsi" passes and "mn.si"
  // does not.
  const std::string name = slash == std::string::npos ? c : c.substr(slash + 1);
  if (c.find('!') != std::string::npos)
    return "The code of files may not hold \"!\": kovrep ends its argument there";
  if (name.find('.') != std::string::npos)
    return "The name in the code of files may not hold \".\": kovrep takes it as the start "
           "of an extension";
  // Counts the folder too; 128 and the four characters of ".smb" make 132.
  if (c.size() > 128)
    return "The code of files may not be longer than 128 characters: kovrep keeps 132 "
           "characters of its argument, extension included";
  // A blank code also passes; read_dialog refuses that one.
  return {};
}

}  // namespace kovrep_smb
