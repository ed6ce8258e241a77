// Linear independence of complex vectors, tested one candidate at a time
// against those already accepted: an orthonormal basis of their span is
// kept (Gram-Schmidt with a second pass, in double precision), so a test
// costs one projection on the accepted vectors. A candidate is independent
// when what is left of it after the projection is more than a relative
// tolerance of its own length, whatever the scale of the vectors.
#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace kovrep {

class span_builder {
 public:
  using cplx = std::complex<double>;

  // The default tolerance lies far above the rounding of vectors built from
  // single-precision representation matrices (about 1e-6 relative) and far
  // below the residuals of truly independent basis functions.
  explicit span_builder(double rel_tol = 1e-4) : tol_(rel_tol) {}

  void clear() { q_.clear(); }
  int size() const { return static_cast<int>(q_.size()); }

  // True when v is not a combination of the accepted vectors; v is then
  // accepted. A zero vector is never independent.
  bool add(const std::vector<cplx>& v) {
    const double length = norm(v);
    if (length == 0.0) return false;
    std::vector<cplx> r = v;
    for (int pass = 0; pass < 2; ++pass)
      for (const auto& q : q_) {
        cplx c{};
        for (std::size_t k = 0; k < r.size(); ++k) c += std::conj(q[k]) * r[k];
        for (std::size_t k = 0; k < r.size(); ++k) r[k] -= c * q[k];
      }
    const double left = norm(r);
    if (left <= tol_ * length) return false;
    for (auto& x : r) x /= left;
    q_.push_back(std::move(r));
    return true;
  }

 private:
  static double norm(const std::vector<cplx>& v) {
    double s = 0.0;
    for (const auto& x : v) s += std::norm(x);
    return std::sqrt(s);
  }

  double tol_;
  std::vector<std::vector<cplx>> q_;
};

}  // namespace kovrep
