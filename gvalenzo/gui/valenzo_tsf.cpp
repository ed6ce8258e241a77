// valenzo_tsf.cpp - GValenzo's structure file: reader and writer.
#include "valenzo_tsf.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "TSLB_string_util.h"
#include "fortio.h"

namespace valenzo_tsf {

namespace {

// lines() writes these four texts and own_comment() recognises them by comparing, so both must go
// on using the same constants. After a change of wording, the comments in files saved earlier look
// like foreign lines, which read() keeps and Save writes back.
const std::string cell_comment = "!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma";
const std::string group_comment = "!     Space Group";
const std::string atoms_comment =
    "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]";
const std::string instructions_comment = "!   VALENZO instructions ";

// The comment lines the writer writes itself: not kept from a loaded file, so that a
// file saved again does not hold them twice.
bool own_comment(std::string_view line) {
  const std::string t = fortio::trim(line);
  for (const std::string* c : {&cell_comment, &group_comment, &atoms_comment, &instructions_comment})
    if (t == fortio::trim(*c)) return true;
  return false;
}

std::string left_adjusted(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : fortio::trim(s.substr(first));
}

// The line from its (1-based) character `from` on, or nothing.
std::string_view from_column(std::string_view line, std::size_t from) {
  // The length test keeps substr from throwing on a line shorter than the column asked for: "Titl"
  // from column 6 gives an empty view.
  return line.size() >= from ? line.substr(from - 1) : std::string_view();
}

// One number as valenzo's reader takes it: an optional "-", digits with at most one
// ".", and an optional exponent "E" with an optional "-" and digits.
bool number_word(const std::string& word, float& value) {
  // The word must come in upper case, as numbers() hands it over, because only "E" opens the
  // exponent. "-1.5E-3" and "5." pass; "+5", "1E+3" and "5%" are refused.
  std::size_t i = 0;
  const std::size_t n = word.size();
  if (i < n && word[i] == '-') ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < n && word[i] != 'E'; ++i) {
    if (word[i] == '.' && !point) {
      point = true;
    } else if (word[i] >= '0' && word[i] <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  // At least one digit must stand before the exponent: "-", "." and "E5" end here.
  if (digits == 0) return false;
  if (i < n) {  // the exponent
    ++i;
    if (i < n && word[i] == '-') ++i;
    if (i == n) return false;
    for (; i < n; ++i)
      if (word[i] < '0' || word[i] > '9') return false;
  }
  value = std::strtof(word.c_str(), nullptr);
  return true;
}

// The numbers of a text, every word one; false when a word is not a number.
bool numbers(std::string_view text, std::vector<float>& values) {
  // After false the vector may still hold the numbers ahead of the bad word, so callers use it
  // only after true. A blank text gives true with no values, which is why the callers also test
  // for an empty vector.
  values.clear();
  for (const std::string& w : fortio::words(string_utilities::u_case(text))) {
    float v = 0.0f;
    if (!number_word(w, v)) return false;
    values.push_back(v);
  }
  return true;
}

// Fw.d, or the value's own digits when it is too wide for the field.
std::string fixed(double value, int width, int decimals) {
  const std::string f = "F" + std::to_string(width) + "." + std::to_string(decimals);
  const std::string text = fortio::edit(f, value);
  // Fortran editing fills a field with asterisks when the number does not fit. F6.3 turns 3.2 into
  // " 3.200", but 100.0 needs seven characters; it is edited again 24 wide and returned as "
  // 100.000". The result can therefore be longer than the width asked for.
  if (text.find('*') == std::string::npos) return text;
  return " " + left_adjusted(fortio::edit("F24." + std::to_string(decimals), value));
}

std::string keyword_of(std::string_view line) {
  // Padding to four characters makes "TOL" the key "TOL ", while "TOLERANCE" gives "TOLE", which
  // read() does not take for the tolerance. Leading blanks are not skipped, so a keyword has to
  // start in the first column.
  return string_utilities::u_case(fortio::fixlen(line.substr(0, std::min<std::size_t>(line.size(), 4)), 4));
}

}  // namespace

bool read_dmax(std::string_view text, float& dmax, float& dangle) {
  std::vector<float> v;
  // Both results are set before the text is looked at, so either reason for returning false leaves
  // the defaults in place. Numbers after the second are ignored.
  dmax = 3.2f;
  dangle = 0.0f;
  if (!numbers(text, v) || v.empty()) return false;
  dmax = v[0];
  dangle = v.size() >= 2 ? v[1] : 0.0f;
  return true;
}

bool read_tolerance(std::string_view text, float& tolerance) {
  std::vector<float> v;
  tolerance = 20.0f;
  if (!numbers(text, v) || v.empty()) return false;
  tolerance = v[0];
  return true;
}

bool read(const std::vector<std::string>& lines, input_data& data, std::vector<std::string>& messages) {
  int n_atoms = 0, n_parameters = 0;
  // Counting comes before any parsing so that an oversized file is refused with nothing built:
  // 1024 lines of a kind pass, 1025 do not.
  for (const std::string& line : lines) {
    const std::string key = keyword_of(line);
    if (key == "ATOM") ++n_atoms;
    if (key == "BVPA") ++n_parameters;
  }
  if (n_atoms > max_strings || n_parameters > max_strings) {
    messages.push_back("The file holds " + std::to_string(n_atoms > max_strings ? n_atoms : n_parameters) +
                       (n_atoms > max_strings ? " atom" : " bond-valence parameter") +
                       " lines: at most " + std::to_string(max_strings) + " can be given");
    return false;
  }

  // Everything is gathered in a local that replaces data only at the end. Items the file does not
  // give thus get the defaults of input_data, not what data held before. When a title, cell, group
  // or limit line is repeated, the last one wins.
  input_data d;
  // The atom whose line the next unknown lines follow; none before the first atom and
  // after any other keyword.
  int owner = -1;
  for (const std::string& line : lines) {
    const std::string key = keyword_of(line);
    const std::string upper = string_utilities::u_case(line);
    bool known = true;
    if (key == "TITL") {
      // Column 6 suits both spellings: it is the blank after "Title" and the first character of
      // the text after "Titl ".
      d.title = left_adjusted(from_column(line, 6));
    } else if (key == "CELL") {
      d.cell = left_adjusted(from_column(upper, 5));
    } else if (key == "SPGR") {
      d.space_group = left_adjusted(from_column(line, 6));
    } else if (key == "ATOM") {
      d.atoms.push_back(left_adjusted(from_column(line, 5)));
      // atoms and atom_lines grow together, so one index names the same atom in both. The continue
      // skips the reset of owner further down, which would cut the atom off from the lines that
      // follow it.
      d.atom_lines.emplace_back();
      owner = static_cast<int>(d.atoms.size()) - 1;
      continue;
    } else if (key == "BVPA") {
      const auto blank = upper.find(' ');
      // The text starts at the first blank, however long the keyword is. A line without a blank
      // adds an empty string, which still counts as a parameter.
      d.parameters.push_back(blank == std::string::npos ? std::string() : left_adjusted(upper.substr(blank)));
    } else if (key == "DMAX") {
      float dmax = 0.0f, dangle = 0.0f;
      if (!read_dmax(from_column(upper, 5), dmax, dangle))
        messages.push_back("The distance limits cannot be read; 3.2 and 0.0 are taken: " + fortio::trim(line));
      d.dmax = fixed(dmax, 6, 3) + fixed(dangle, 6, 3);
    } else if (key == "TOL ") {
      float tolerance = 0.0f;
      if (!read_tolerance(from_column(upper, 4), tolerance))
        messages.push_back("The tolerance cannot be read; 20.0 is taken: " + fortio::trim(line));
      d.tolerance = fixed(tolerance, 8, 3);
    } else if (key == "DIST") {
      d.distances = 1;
    } else if (key == "REST") {
      d.restraints = 1;
    } else {
      known = false;
    }
    // The writer's own comments are dropped, and like a keyword they end the group of the current
    // atom. Unknown lines after the instructions comment therefore go to other_lines and not to
    // the last atom.
    if (known || own_comment(line)) {
      owner = -1;
    } else if (owner >= 0) {
      d.atom_lines[static_cast<std::size_t>(owner)].push_back(fortio::trim(line));
    } else {
      d.other_lines.push_back(fortio::trim(line));
    }
  }
  // The file has no entry for the switch; it is on when at least one BVPARM line was found.
  d.parameter_switch = d.parameters.empty() ? 0 : 1;
  data = std::move(d);
  return true;
}

bool has_symmetry_lines(const input_data& data) {
  // The blank is part of the comparison: "Symm x,y,z" counts, "SYMMETRY" does not. Leading blanks
  // are dropped first.
  const auto symm = [](const std::string& line) {
    return string_utilities::u_case(fortio::fixlen(left_adjusted(line), 5)) == "SYMM ";
  };
  // Both lists have to be searched, because read() files a Symm line under an atom when it follows
  // one and under other_lines otherwise.
  for (const std::string& l : data.other_lines)
    if (symm(l)) return true;
  for (const auto& group : data.atom_lines)
    for (const std::string& l : group)
      if (symm(l)) return true;
  return false;
}

// The order matters to read(): an atom's kept lines come straight after it, and other_lines come
// last, behind the instructions comment, DMAX and TOL, so that a reload does not attach them to
// the last atom. Title, cell and group are written even when blank.
std::vector<std::string> lines(const input_data& data) {
  std::vector<std::string> out;
  out.push_back("Title " + fortio::trim(data.title));
  out.push_back(cell_comment);
  out.push_back("Cell  " + fortio::trim(data.cell));
  out.push_back(group_comment);
  out.push_back("Spgr  " + fortio::trim(data.space_group));
  if (!data.atoms.empty()) {
    out.push_back(atoms_comment);
    for (std::size_t i = 0; i < data.atoms.size(); ++i) {
      out.push_back("Atom " + fortio::trim(data.atoms[i]));
      // atom_lines may be shorter than atoms; an atom without an entry gets just its own line.
      if (i < data.atom_lines.size())
        for (const std::string& l : data.atom_lines[i]) out.push_back(l);
    }
  }
  out.push_back(instructions_comment);
  if (data.distances == 1) out.push_back("DISTANCE ");
  if (data.restraints == 1) out.push_back("RESTRAINTS ");
  // With the switch at 0 the strings stay in data but not in the file, so a reload does not bring
  // them back.
  if (data.parameter_switch == 1)
    for (const std::string& p : data.parameters) out.push_back("BVPARM " + fortio::trim(p));
  out.push_back("DMAX " + fortio::fixlen(data.dmax, 130));
  out.push_back("TOL  " + fortio::fixlen(data.tolerance, 130));
  for (const std::string& l : data.other_lines) out.push_back(l);
  return out;
}

bool write(const std::string& file, const input_data& data) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (const std::string& l : lines(data)) out << l << '\n';
  // Closing flushes the buffer, so a failed write may show only here; the state must be tested
  // after it.
  out.close();
  return !out.fail();
}

namespace {

// The values of a CIF line: blank-separated, a quoted value taken whole.
std::vector<std::string> cif_values(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // "#" opens a comment only where a value would begin; "a#b" stays one value.
    if (i >= line.size() || line[i] == '#') break;
    if (line[i] == '\'' || line[i] == '"') {
      const char q = line[i];
      std::size_t end = i + 1;
      // A quote closes the value only before a blank, a tab or the end of the line, so 'a'b' gives
      // a'b. If no closing quote is found, the rest of the line is the value and i moves past the
      // end, which stops the outer loop.
      while (end < line.size() && !(line[end] == q && (end + 1 == line.size() || line[end + 1] == ' ' ||
                                                         line[end + 1] == '\t')))
        ++end;
      out.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      std::size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
      out.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return out;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// "Si4+", "Si+4", "O2-", "O-2", "Na+", "Cl-": the element and its charge; else blank.
std::string species_of(const std::string& type) {
  std::size_t i = 0;
  while (i < type.size() && i < 2 && std::isalpha(static_cast<unsigned char>(type[i]))) ++i;
  if (i == 0) return {};
  const std::string element = type.substr(0, i);
  const std::string rest = type.substr(i);
  char sign = 0;
  std::string digits;
  // Sign and digit may come in either order: "Si4+" and "Si+4" both leave '+' and "4". A second
  // sign or any other character, such as the point in "Fe2.5+", gives a blank species.
  for (char c : rest) {
    if (c == '+' || c == '-') {
      if (sign) return {};
      sign = c;
    } else if (c >= '0' && c <= '9') {
      digits += c;
    } else {
      return {};
    }
  }
  if (!sign) return {};
  if (digits.empty()) digits = "1";
  if (digits.size() > 1) return {};
  return element + sign + digits;
}

}  // namespace

std::vector<std::string> cif_species(const std::vector<std::string>& cif_lines) {
  for (std::size_t i = 0; i < cif_lines.size(); ++i) {
    if (lower(fortio::trim(fortio::adjustl(cif_lines[i]))) != "loop_") continue;
    std::vector<std::string> names;
    std::size_t j = i + 1;
    for (; j < cif_lines.size(); ++j) {
      const std::string t = fortio::trim(fortio::adjustl(cif_lines[j]));
      if (t.empty() || t[0] != '_') break;
      names.push_back(lower(cif_values(t).front()));
    }
    const auto column = [&](const std::string& name) {
      for (std::size_t k = 0; k < names.size(); ++k)
        if (names[k] == name) return static_cast<int>(k);
      return -1;
    };
    // A loop without this column is some other table, and the search goes on from the next line.
    // Once the column is found, names cannot be empty, which the division below relies on.
    if (column("_atom_site_fract_x") < 0) continue;
    const int type = column("_atom_site_type_symbol");
    std::vector<std::string> values;
    // Values are pooled across lines, so a row may be spread over several of them. An item name, a
    // text field, or a new loop or data block ends the table.
    for (; j < cif_lines.size(); ++j) {
      const std::string t = fortio::trim(fortio::adjustl(cif_lines[j]));
      if (t.empty()) continue;
      if (t[0] == '_' || t[0] == ';' || lower(t).starts_with("loop_") || lower(t).starts_with("data_")) break;
      for (std::string& v : cif_values(t)) values.push_back(std::move(v));
    }
    // The integer division drops an unfinished last row. With 5 names and 10 values there are 2
    // atoms; if the type symbol is column 1, the second atom's is value 1 * 5 + 1 = 6.
    std::vector<std::string> species(values.size() / names.size());
    if (type >= 0)
      for (std::size_t r = 0; r < species.size(); ++r)
        species[r] = species_of(values[r * names.size() + static_cast<std::size_t>(type)]);
    return species;
  }
  return {};
}

std::string cif_missing_cell_item(const std::vector<std::string>& cif_lines) {
  for (const char* item : {"_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha",
                           "_cell_angle_beta", "_cell_angle_gamma"}) {
    bool found = false;
    for (const std::string& line : cif_lines) {
      const std::vector<std::string> v = cif_values(line);
      // The name and its value must stand on the same line; a name alone, as in a loop header,
      // does not count.
      if (v.size() >= 2 && lower(v[0]) == item) {
        found = true;
        break;
      }
    }
    if (!found) return item;
  }
  return {};
}

std::string with_species(const std::string& atom_line, const std::string& species) {
  const std::vector<std::string> w = fortio::words(atom_line);
  if (species.empty() || species.size() > 7 || w.size() < 3 || w[0] != "Atom") return atom_line;
  // The symbol is the third word: its two columns and the five blanks after them.
  std::size_t at = atom_line.find(w[1]) + w[1].size();
  at = atom_line.find(w[2], at);
  const std::string room = fortio::fixlen(w[2], 7);
  // All seven columns must hold just the symbol and blanks, since the species overwrites them: "Si
  // 0.25" becomes "Si+4   0.25".
  if (w[2].size() > 2 || atom_line.compare(at, 7, room) != 0) return atom_line;
  // The species must be of the same element. "Si+4" does not replace "S": the first letter agrees,
  // but another letter follows it.
  if (lower(species.substr(0, w[2].size())) != lower(w[2]) || std::isalpha(static_cast<unsigned char>(species[w[2].size()])))
    return atom_line;
  return atom_line.substr(0, at) + fortio::fixlen(species, 7) + atom_line.substr(at + 7);
}

}  // namespace valenzo_tsf
