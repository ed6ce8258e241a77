// Test support for the run set-up: the bodies.
#include "setup_test_support.h"

namespace setup_test {

// Reads the reference rows once, on the first call, into a function-local static that ref and refs
// then search. A kind without a row fails the test in ref, which goes on with an empty vector.
const keyed_rows& reference() {
  static const keyed_rows rows = test_fixture::load_keyed_rows("write_out/reference.txt");
  return rows;
}

std::vector<double> ref(const std::string& kind) {
  const auto it = reference().find(kind);
  EXPECT_NE(it, reference().end()) << "no row " << kind;
  return it == reference().end() ? std::vector<double>{} : it->second;
}

std::vector<std::vector<double>> refs(const std::string& kind) {
  std::vector<std::vector<double>> v;
  const auto range = reference().equal_range(kind);
  for (auto it = range.first; it != range.second; ++it) v.push_back(it->second);
  return v;
}

}  // namespace setup_test
