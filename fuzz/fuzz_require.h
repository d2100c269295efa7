#pragma once
// The fuzz targets' checks: a property that does not hold stops the run, so
// that libFuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// A target's checks, each failure reported as "<problem>: <what>".
class Checks {
 public:
  constexpr explicit Checks(const char* problem) : fProblem(problem) {}

  void operator()(bool condition, const char* what) const {
    if (condition) return;
    std::fprintf(stderr, "%s: %s\n", fProblem, what);
    std::abort();
  }

 private:
  const char* fProblem;
};

}  // namespace fuzz
