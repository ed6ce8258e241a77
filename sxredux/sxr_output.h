// sxr_output: the listing header, the intensity file <code>.int in its six
// branches (plain, twinned, satellites, domain-averaged satellites,
// powder-style, and the SXD lines of each), the domain rejects and the final
// report.
#pragma once

#include <string>

namespace sxredux {

struct reduction_state;

void write_listing_header(reduction_state& rs);
void write_intensity_file(reduction_state& rs);
void write_final_report(reduction_state& rs);

// The SXD data format with its closing parenthesis replaced by ",a)", for
// the lines that carry the dubious text.
std::string sxd_text_format(const std::string& sxd_format);

}  // namespace sxredux
