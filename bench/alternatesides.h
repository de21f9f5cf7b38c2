#pragma once
// Two sides of a comparison run in turn, a b b a, so that load on the machine meets both
// alike; repeated until each side has run at least 3 times and 2 s have passed. Each side
// returns its own time (any unit, the same for both); the ratio a / b is taken over each
// a b b a group and given as min / median / max.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace kelpo::bench {

struct TSideRatio {
  double min = 0, median = 0, max = 0;
  double a = 0, b = 0;  // each side's mean time
  int runs = 0;         // of each side
};

inline TSideRatio AlternateSides(const std::function<double()>& a, const std::function<double()>& b) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::vector<double> ratios;
  double sumA = 0, sumB = 0;
  int runs = 0;
  while (runs < 3 || Clock::now() - start < std::chrono::seconds(2)) {
    const double a1 = a(), b1 = b(), b2 = b(), a2 = a();
    sumA += a1 + a2, sumB += b1 + b2, runs += 2;
    if (b1 + b2 > 0) ratios.push_back((a1 + a2) / (b1 + b2));
  }
  TSideRatio r;
  r.runs = runs;
  r.a = sumA / runs, r.b = sumB / runs;
  if (ratios.empty()) return r;
  std::sort(ratios.begin(), ratios.end());
  r.min = ratios.front(), r.max = ratios.back();
  r.median = ratios.size() % 2 ? ratios[ratios.size() / 2]
                               : (ratios[ratios.size() / 2 - 1] + ratios[ratios.size() / 2]) / 2;
  return r;
}

}  // namespace kelpo::bench
