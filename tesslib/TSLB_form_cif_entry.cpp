// io_formats: the structure-file entry, which loads a file as lines and
// hands it to the CIF, SHELX or keyword-format reader by the mode word.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_form_cif.h"
#include "TSLB_molecules.h"
#include "TSLB_string_util.h"
#include "fortio.h"

namespace io_formats {

namespace {

enum class file_format { keyword, cif, shelx };

file_format format_of(const std::string* mode) {
  if (!mode) return file_format::keyword;
  std::string word = mode->substr(0, std::min<std::size_t>(3, mode->size()));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (word == "cif") return file_format::cif;
  if (word == "shx") return file_format::shelx;
  return file_format::keyword;
}

void empty_job(job_info_type& job) {
  job.Patt_typ.clear();
  job.Phas_nam.clear();
  job.cmd.clear();
  job.range_stl.clear();
  job.range_q.clear();
  job.range_d.clear();
  job.range_2theta.clear();
  job.range_Energy.clear();
  job.range_tof.clear();
  job.Lambda.clear();
  job.ratio.clear();
  job.dtt1.clear();
  job.dtt2.clear();
}

// Every record of the file in one pass, as string_utilities::number_lines
// counts them and reading_lines loads them (a unit the file is open on is
// rewound, read and rewound again; otherwise a free unit is opened and
// closed). Lines are kept whole (a CIF row may be longer than 132
// characters); shorter ones are blank-padded to 132.
void file_lines(const std::string& name, std::vector<std::string>& lines) {
  lines.clear();
  if (!fortio::file_exists(name)) return;
  int unit = fortio::unit_of_file(name);
  const bool was_open = unit >= 0;
  if (was_open) {
    fortio::rewind(unit);
  } else {
    string_utilities::get_logunit(unit);
    if (unit < 0 ||
        !fortio::open(unit, name, fortio::file_status::old, fortio::file_position::rewind, fortio::file_action::read))
      return;
  }
  std::string record;
  while (fortio::read_record(unit, record).ok()) {
    std::string& l = lines.emplace_back();
    l.reserve(std::max<std::size_t>(record.size(), 132));
    l.assign(record);
    if (l.size() < 132) l.resize(132, ' ');
  }
  if (!lines.empty()) string_utilities::init_err_string();  // as reading_lines leaves it
  if (was_open)
    fortio::rewind(unit);
  else
    fortio::close(unit);
}

// The start of both entries: the job and the file list emptied, the error
// pair cleared, then the lines of the file, 132 characters each (into the
// file list too when given); false, with the error set, for a missing or
// empty file.
bool load_lines(std::string_view file_name, std::vector<std::string>& lines, job_info_type* job,
                file_list_type* file_list, bool keyword_format) {
  if (job) empty_job(*job);
  if (file_list) {
    file_list->nlines = 0;
    file_list->lines.clear();
  }
  init_err_form();
  const std::string name(fortio::trim_view(file_name));
  file_lines(name, lines);
  const int count = static_cast<int>(lines.size());
  if (count <= 0) {
    detail::set_form_error("The file " + name.substr(0, std::min<std::size_t>(name.size(), 141)) +
                           " contains nothing");
    return false;
  }
  if (file_list) {
    file_list->nlines = count;
    file_list->lines = lines;
  }
  // Tabs separate the words of a keyword file as blanks do.
  if (keyword_format)
    for (std::string& l : lines) std::replace(l.begin(), l.end(), '\t', ' ');
  return true;
}

// Reads cell, group and atoms with the reader of the format.
void read_with(file_format format, const std::vector<std::string>& lines,
               crystal_types::crystal_cell_type& cell, crystallographic_symmetry::spacegroup_type& group,
               atom_module::atom_list_type& atoms, const int* phase, job_info_type* job) {
  const int n = static_cast<int>(lines.size());
  switch (format) {
    case file_format::cif: readn_set_xtal_cif(lines, n, cell, group, atoms, phase); break;
    case file_format::shelx: readn_set_xtal_shx(lines, n, cell, group, atoms); break;
    case file_format::keyword: readn_set_xtal_tsf(lines, n, cell, group, atoms, phase, job); break;
  }
}

}  // namespace

void readn_set_xtal_structure_split(std::string_view file_name, crystal_types::crystal_cell_type& cell,
                                    crystallographic_symmetry::spacegroup_type& group,
                                    atom_module::atom_list_type& atoms, const std::string* mode,
                                    const int* phase, job_info_type* job, file_list_type* file_list) {
  atom_module::deallocate_atom_list(atoms);
  atoms.natoms = 0;
  std::vector<std::string> lines;
  const file_format format = format_of(mode);
  if (!load_lines(file_name, lines, job, file_list, format == file_format::keyword)) return;
  read_with(format, lines, cell, group, atoms, phase, format == file_format::keyword ? job : nullptr);
}

namespace detail {

void read_structure_molcr(std::string_view file_name, molecular_crystals::molecular_crystal_type& crystal,
                          const std::string* mode, const int* phase, job_info_type* job,
                          file_list_type* file_list, bool mark_placed) {
  crystal.N_Free = 0;
  crystal.N_Mol = 0;
  crystal.Atm.deallocate();
  crystal.Mol.deallocate();
  std::vector<std::string> lines;
  const file_format format = format_of(mode);
  if (!load_lines(file_name, lines, job, file_list, format == file_format::keyword)) return;
  atom_module::atom_list_type work;
  read_with(format, lines, crystal.Cell, crystal.SpG, work, phase,
            format == file_format::keyword ? job : nullptr);
  if (!err_form && format == file_format::keyword)
    readn_set_xtal_tsf_molec(lines, static_cast<int>(lines.size()), crystal);
  if (err_form) return;

  crystal.N_Free = std::max(0, std::min(work.natoms, work.atom.size()));
  if (crystal.N_Free > 0) {
    crystal.Atm.allocate(crystal.N_Free);
    for (int i = 1; i <= crystal.N_Free; ++i) crystal.Atm(i) = work.atom(i);
  }
  atom_module::deallocate_atom_list(work);
  if (mark_placed && crystal.Cell.cell[0] > 0.0f && crystal.Cell.cell[1] > 0.0f && crystal.Cell.cell[2] > 0.0f)
    for (molecular_crystals::molecule_type& m : crystal.Mol) m.Placed = true;
}

}  // namespace detail

}  // namespace io_formats
