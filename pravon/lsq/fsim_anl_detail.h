// fsim_anl: what the searches share inside the procedures of the file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pravon_params.h"

namespace fsim_detail {

using slot_visitor = std::function<void(pravon_params::coded_value&)>;
// The slots of a phase in the order of the searches: its atoms (slots
// 1..64 each), then its phase slots 1..350 of the pattern.
void visit_slots(int pattern, int phase, int offset, int nat, const slot_visitor& f);
void clear_marks();  // IANA(1..MaxPARAM) = 0
// Sets every parameter p that `wanted` accepts: its first slot takes
// value(p), the further ones follow by their multiplier times the shift.
void set_parameters(int pattern, int phase, int offset, int nat, const std::function<bool(int)>& wanted,
                    const std::function<float(int)>& value);
// The value of parameter p (its first slot).
float first_value(int pattern, int phase, int offset, int nat, int p, bool& found);
// A line to the console and to the listing and summary files (when open).
void everywhere(const std::string& line);
void to_listings(const std::string& line);
// Groups of 8 parameters: names (2X, 8(1X, A8)) when asked, numbers (2X,
// 8I9) and values (2X, 8F9.4).
void parameter_block(const std::vector<int>& params, const std::function<float(int)>& value, bool names,
                     const std::function<void(const std::string&)>& out);
std::vector<int> limited_parameters();  // ILI(1..Nre)
bool searchable_type(int jbt);
std::string not_searched(int phase, const std::string& why);
// Sum of FOBS over lo..last of the positive ones (at or above RMub SIGM with
// the rule).
float observed_sum(int pattern, int phase, int lo, int last, bool rmub_rule);
// The kept configurations of a phase (the end reports of both searches).
void solutions_report(int phase, const std::string& title, bool with_names);

}  // namespace fsim_detail
