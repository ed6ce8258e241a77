// The Hall symbols of the 530 settings of the Hall-symbol list, as the
// settings table writes them: the table less its 82 further entries
// (centred triclinic cells, short monoclinic symbols, unbarred cubic
// symbols and the fifteen single entries).
#pragma once

#include <string>
#include <vector>

#include "TSLB_sym_table.h"
#include "fortio.h"

namespace bench_settings {

inline std::vector<std::string> standard_halls() {
  namespace st = symmetry_tables;
  static const std::vector<std::string> singles{
      "B 1 21/M 1", "F 1 2/M 1", "C 1 1 2/A", "B 1 21/C 1", "P M N B:1", "P B N M:1",
      "P M C N:1", "B M M B:1", "C C M B:1", "I C M A:1", "C 4 2 21", "C -4 B 2",
      "F -4 D 2", "F 4/M M M"};
  st::set_spgr_info();
  std::vector<std::string> halls;
  for (int i = 1; i <= st::num_spgr_info; ++i) {
    const auto& e = st::Spgr_Info(i);
    const auto w = fortio::words(e.sg_hm);
    const std::string hm = e.sg_hm.substr(0, e.sg_hm.find_last_not_of(' ') + 1);
    if (e.sg_number <= 2 && w[0] != "P") continue;
    if (e.sg_number >= 3 && e.sg_number <= 15 && w.size() == 2) continue;
    if ((e.laue_index == 13 || e.laue_index == 14) && w.size() >= 3 && w[2] == "3" &&
        w[1][0] >= 'A' && w[1][0] <= 'Z' && hm.find(":1") == std::string::npos)
      continue;
    if (i == 113) continue;  // "I 1 2/C 1" kept under number 13
    bool single = false;
    for (const auto& s : singles) single = single || hm == s;
    if (single) continue;
    halls.push_back(e.sg_hall.substr(0, e.sg_hall.find_last_not_of(' ') + 1));
  }
  return halls;
}

}  // namespace bench_settings
