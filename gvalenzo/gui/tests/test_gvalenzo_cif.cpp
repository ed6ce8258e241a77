// GValenzo's CIF import against python3-gemmi (tools/make_gvalenzo_cif.py): the file
// written, read back by the library, holds gemmi's cell, group and atoms; saved again by
// GValenzo it keeps every line; a CIF that cannot be read writes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "gvalenzo_test.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using namespace gvalenzo_test;

const fs::path cif_dir = fs::path(TESS_DATA_DIR) / "gvalenzo" / "cif";

// One atom as the reference file gives it. The order of u must match that of the library's tensor,
// since expect_structure compares the two index by index.
struct reference_atom {
  std::string label, element;
  double x = 0, y = 0, z = 0, occ = 0;
  std::vector<double> u;  // U11 U22 U33 U12 U13 U23; empty when isotropic
};
// The expected values for one CIF. cell holds three lengths and then three angles, so index k + 3
// is the angle that goes with length k; order is compared with the group's multiplicity.
struct reference {
  std::vector<double> cell;
  std::string group;
  int order = 0;
  std::vector<reference_atom> atoms;
};

// Parses records of the form "kind name values...", skipping blank lines and those starting with
// '#', into one entry per structure name.
std::map<std::string, reference> references() {
  std::map<std::string, reference> r;
  std::istringstream in(file_text(cif_dir / "cif_reference.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string kind, name;
    is >> kind >> name;
    // The first record of a name creates its entry and later ones add to it, so the records of
    // different structures may be mixed. Within one structure the atoms keep their file order,
    // which the comparison relies on.
    reference& ref = r[name];
    if (kind == "cell") {
      for (double v; is >> v;) ref.cell.push_back(v);
    } else if (kind == "group") {
      is >> ref.group >> ref.order;
      // The symbol is read as one blank-free word, so underscores stand for its blanks: "P_1"
      // becomes "P 1".
      for (char& c : ref.group)
        if (c == '_') c = ' ';
    } else if (kind == "atom") {
      reference_atom a;
      is >> a.label >> a.element >> a.x >> a.y >> a.z >> a.occ;
      ref.atoms.push_back(a);
    } else if (kind == "aniso") {
      // The label is read only to step over it. The values go to the atom added last, so an aniso
      // record must come after its own atom and before the next one.
      std::string label;
      is >> label;
      for (double v; is >> v;) ref.atoms.back().u.push_back(v);
    }
  }
  return r;
}

// The structure file read by the library equals gemmi's reading of the CIF.
void expect_structure(const fs::path& tsf, const reference& ref, const std::string& what) {
  crystal_types::crystal_cell_type cell;
  crystallographic_symmetry::spacegroup_type group;
  atom_module::atom_list_type atoms;
  const std::string mode = "TSF";
  io_formats::readn_set_xtal_structure_split(tsf.string(), cell, group, atoms, &mode);
  // A fatal assertion leaves only this function; the calling test goes on with its next statement.
  ASSERT_FALSE(io_formats::err_form) << what << io_formats::err_form_mess;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(cell.cell[k], ref.cell[k], 5e-5) << what;
    EXPECT_NEAR(cell.ang[k], ref.cell[k + 3], 5e-4) << what;
  }
  EXPECT_TRUE(fortio::equal(string_utilities::u_case(group.hm_symbol), string_utilities::u_case(ref.group)))
      << what << " [" << group.hm_symbol << "]";
  EXPECT_EQ(group.multiplicity, ref.order) << what;
  // Fatal because the loop below indexes the reference atoms by the library's count.
  ASSERT_EQ(atoms.natoms, static_cast<int>(ref.atoms.size())) << what;
  for (int i = 1; i <= atoms.natoms; ++i) {
    const atom_module::atom_type& a = atoms.atom(i);
    // The library's atoms count from 1 and the reference's from 0, so atom 1 is compared with
    // element 0.
    const reference_atom& r = ref.atoms[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(fortio::trim(a.lab), r.label) << what;
    EXPECT_EQ(fortio::trim(a.chem_symb), r.element) << what;
    EXPECT_NEAR(a.x[0], r.x, 5e-6) << what << r.label;
    EXPECT_NEAR(a.x[1], r.y, 5e-6) << what << r.label;
    EXPECT_NEAR(a.x[2], r.z, 5e-6) << what << r.label;
    EXPECT_NEAR(a.occ, r.occ, 5e-6) << what << r.label;
    if (r.u.empty()) {
      EXPECT_EQ(a.thtype, "isotr") << what << r.label;
      continue;
    }
    ASSERT_EQ(a.thtype, "aniso") << what << r.label;
    // The tensor as U_ij, whatever form the file holds it in.
    std::array<float, 6> u = a.u;
    // The conversion depends on the cell, so it uses the one read from the same file.
    if (fortio::equal(a.utype, "beta")) u = crystal_types::convert_betas_u(a.u, cell);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(u[k], r.u[k], 5e-6) << what << r.label << " U" << k;
  }
}

// A newline at the end of the file adds no empty last line, so back() is the last line written.
std::vector<std::string> lines_of(const fs::path& p) {
  std::vector<std::string> out;
  std::istringstream in(file_text(p));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(GvalenzoCif, ImportEqualsGemmiAndSaveKeepsEveryLine) {
  const auto refs = references();
  for (const char* name : {"quartz", "rutile_aniso"}) {
    const fs::path f = work / (std::string("import_") + name);
    fs::remove_all(f);
    fs::create_directories(f);
    fs::copy_file(cif_dir / (std::string(name) + ".cif"), f / (std::string(name) + ".cif"));
    // An earlier import is replaced.
    put_file(f / (std::string(name) + "_tsf.tsf"), "an earlier import\n");
    const std::string code = std::string(name) + "_tsf";
    const gui_run r = run_here(f, "command 40013\nfile \"" + std::string(name) + ".cif\"\n", {}, stub_bin());
    EXPECT_THAT(r.transcript, HasSubstr("put_string 1002 \"" + code + "\""));
    EXPECT_THAT(r.transcript, HasSubstr("put_check 1009 1"));
    EXPECT_THAT(r.transcript, HasSubstr("put_string 1004 \"TSF-file imported from CIF-file:" + std::string(name) + ".cif\""));
    const fs::path imported = f / (code + ".tsf");
    // Kept in memory before the second run, which saves over this same file.
    const std::vector<std::string> lines = lines_of(imported);
    // Fatal because the index lines.size() - 2 below would wrap round on a shorter list.
    ASSERT_GE(lines.size(), 4u) << name;
    EXPECT_EQ(lines.front(), "Title   TSF-file imported from CIF-file:" + std::string(name) + ".cif");
    EXPECT_EQ(lines[lines.size() - 2], "DISTANCE");
    EXPECT_EQ(lines.back(), "DMAX   3.200  0.000");
    expect_structure(imported, refs.at(name), std::string(name) + " imported ");

    // Loaded again, saved: every line of the library's stays, each tensor after its
    // atom; the library reads the same structure back.
    run_here(f, "command 40008\n", {code + ".tsf"}, stub_bin());
    const std::string saved = file_text(imported);
    // Leaves out the title and the last two lines: of 10 lines, indices 1 to 7 are checked. Adding
    // 2 to i avoids an unsigned subtraction.
    for (std::size_t i = 1; i + 2 < lines.size(); ++i) {
      const std::string l = fortio::trim(lines[i]);
      if (l.rfind("Atom", 0) == 0) {
        // Saving leaves one blank after the keyword, so the expected line is rebuilt that way:
        // "Atom   Ti1 ..." has its label at 4 + 3 and is looked for as "Atom Ti1 ...". The rest
        // must be unchanged.
        EXPECT_THAT(saved, HasSubstr("Atom " + l.substr(4 + l.substr(4).find_first_not_of(' ')) + "\n")) << name;
      } else {
        // The newlines on both sides demand a whole line, not a piece of a longer one.
        EXPECT_THAT(saved, HasSubstr("\n" + l + "\n")) << name << ": " << l;
      }
    }
    // The saved keyword is followed by a blank, unlike the imported one, so it is checked outside
    // the loop.
    EXPECT_THAT(saved, HasSubstr("DISTANCE \n"));
    expect_structure(imported, refs.at(name), std::string(name) + " saved ");
    if (std::string(name) == "rutile_aniso") {
      // The tensor lines follow their atom.
      EXPECT_THAT(saved, ::testing::ContainsRegex("Atom Ti1 +Ti\\+4[^\n]*\nBeta [^\n]*\n!U_ij "));
    }
  }
}

TEST(GvalenzoCif, ACifThatCannotBeReadWritesNothing) {
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"no_cell.cif", "gives no cell: _cell_length_a is missing"},
      {"no_atoms.cif", "Error reading atoms"},
      {"missing.cif", "contains nothing"},
  };
  for (const auto& c : cases) {
    const fs::path f = work / "bad_cif";
    fs::remove_all(f);
    fs::create_directories(f);
    // missing.cif is never copied, so its case asks for a file that does not exist.
    for (const char* n : {"no_cell.cif", "no_atoms.cif"}) fs::copy_file(cif_dir / n, f / n);
    fs::copy_file(fs::path(GVALENZO_EXAMPLES) / "rutile.tsf", f / "rutile.tsf");
    // The job loaded before stays in the dialog and behind it.
    const gui_run r = run_here(f, std::string("command 40013\nfile \"") + c.file + "\"\nbox 1\ncommand 40008\n",
                               {"rutile.tsf"}, stub_bin());
    EXPECT_THAT(r.transcript, HasSubstr(c.message)) << c.file;
    // The first and last occurrences coincide only if there is no second error box.
    EXPECT_EQ(r.transcript.find("\"Error Message\""), r.transcript.rfind("\"Error Message\"")) << c.file;
    const std::string stem = fs::path(c.file).stem().string();
    EXPECT_FALSE(fs::exists(f / (stem + "_tsf.tsf"))) << c.file;
    // The closing quote is left out so that both "no_cell" and "no_cell_tsf" would be caught as a
    // changed code.
    EXPECT_THAT(r.transcript, Not(HasSubstr("put_string 1002 \"" + stem))) << c.file;
    // The script saves after the failed import, so this reads what the dialog still held, not just
    // the copied file.
    EXPECT_THAT(file_text(f / "rutile.tsf"), HasSubstr("Atom Ti1")) << c.file;
  }
}

}  // namespace
