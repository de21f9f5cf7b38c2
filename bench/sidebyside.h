#pragma once
// Two sides of a comparison (the program's way and its baseline) run in turn, A B B A, so that
// what the machine does meanwhile (other work, caches, the engine's page cache warming) hits both
// alike; rounds are repeated until each side has run at least three times and the case has taken
// at least two seconds. One ratio A/B per round; the counters give its min, median and max, and
// each side's median time. Every bench that sets its program beside a baseline goes through here.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kelpo::bench {

struct SideBySideFigures {
  std::vector<double> aMs, bMs, ratios;  // per round: the two runs of a side summed
};

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// a and b return the milliseconds they measured (a side may time only part of what it does,
// leaving set-up and clearing-up out, or count CPU time instead of wall time).
inline SideBySideFigures RunSideBySide(const std::function<double()>& a, const std::function<double()>& b,
                                       int minRuns = 3, double minSeconds = 2.0) {
  using Clock = std::chrono::steady_clock;
  SideBySideFigures f;
  const auto start = Clock::now();
  int runs = 0;
  while (runs < minRuns || std::chrono::duration<double>(Clock::now() - start).count() < minSeconds) {
    double aMs = a();
    double bMs = b();
    bMs += b();
    aMs += a();
    f.aMs.push_back(aMs / 2);
    f.bMs.push_back(bMs / 2);
    f.ratios.push_back(bMs > 0 ? aMs / bMs : 0);
    runs += 2;
  }
  return f;
}

// Counters: <a>_ms and <b>_ms (medians of a round's mean), ratio_min, ratio (the median),
// ratio_max, rounds.
inline void PutSideBySide(benchmark::State& state, const SideBySideFigures& f, const std::string& a,
                          const std::string& b, const std::string& prefix = {}) {
  state.counters[prefix + a + "_ms"] = Median(f.aMs);
  state.counters[prefix + b + "_ms"] = Median(f.bMs);
  state.counters[prefix + "ratio_min"] = f.ratios.empty() ? 0 : *std::min_element(f.ratios.begin(), f.ratios.end());
  state.counters[prefix + "ratio"] = Median(f.ratios);
  state.counters[prefix + "ratio_max"] = f.ratios.empty() ? 0 : *std::max_element(f.ratios.begin(), f.ratios.end());
  state.counters[prefix + "rounds"] = static_cast<double>(f.ratios.size());
}

// Times fn in milliseconds.
inline double TimeMs(const std::function<void()>& fn) {
  const auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace kelpo::bench
