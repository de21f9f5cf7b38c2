#pragma once
// How long the window stops answering during one action: a 10 ms heartbeat timer on the
// interface thread notes the longest gap between its ticks while the action runs and until
// it has ended, and the peak memory the action took beside it. Each source file of
// ui_pause_bench registers its cases with BENCHMARK and measures them with MeasurePause;
// fixtures that hold windows or job files are freed through AtBenchEnd, before the
// application object goes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <functional>
#include <string>

namespace kelpo::bench {

// Resident memory in MB, now and at its peak since ResetPeakMemory.
inline double ProcStatusMb(const char* key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}
inline double ResidentMb() { return ProcStatusMb("VmRSS:"); }
inline double PeakResidentMb() { return ProcStatusMb("VmHWM:"); }
// Lets the peak start again from what is resident now.
inline void ResetPeakMemory() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// Ticks every 10 ms on the interface thread while it lives; the longest time between two
// ticks (or between arming and the first tick, or the last tick and Longest) is the longest
// pause.
class Heartbeat {
 public:
  Heartbeat() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    clock_.start();
    timer_.start();
  }
  double LongestMs() {
    Tick();
    return longest_;
  }

 private:
  void Tick() {
    const double now = clock_.nsecsElapsed() / 1e6;
    longest_ = qMax(longest_, now - last_);
    last_ = now;
  }
  QTimer timer_;
  QElapsedTimer clock_;
  double last_ = 0, longest_ = 0;
};

struct PauseFigures {
  double longestGapMs = 0;  // the window's longest pause
  double totalMs = 0;       // from the action's start until done said so
  double peakMemoryMb = 0;  // the resident memory's peak above what was resident before
};

// Runs action on the interface thread with the heartbeat ticking, then lets the event loop run
// until done() is true (work handed to workers lands there); at most timeoutMs in all.
inline PauseFigures MeasurePause(const std::function<void()>& action, const std::function<bool()>& done = {},
                                 int timeoutMs = 600000) {
  QCoreApplication::processEvents();
  const double before = ResidentMb();
  ResetPeakMemory();
  PauseFigures f;
  QElapsedTimer total;
  {
    Heartbeat beat;
    total.start();
    action();
    while (done && !done() && total.elapsed() < timeoutMs)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
    f.longestGapMs = beat.LongestMs();
  }
  f.totalMs = total.nsecsElapsed() / 1e6;
  f.peakMemoryMb = qMax(0.0, PeakResidentMb() - before);
  return f;
}

// The figures of one round per iteration: the worst pause and memory over the rounds, the
// mean time. Goal: longest_gap_ms at most 100.
class PauseReport {
 public:
  void Add(const PauseFigures& f) {
    longest_ = qMax(longest_, f.longestGapMs);
    memory_ = qMax(memory_, f.peakMemoryMb);
    total_ += f.totalMs;
    ++rounds_;
  }
  // prefix tells several actions of one case apart.
  void Put(benchmark::State& state, const std::string& prefix = {}) const {
    state.counters[prefix + "longest_gap_ms"] = longest_;
    state.counters[prefix + "peak_mem_mb"] = memory_;
    state.counters[prefix + "total_ms"] = rounds_ > 0 ? total_ / rounds_ : 0;
  }

 private:
  double longest_ = 0, memory_ = 0, total_ = 0;
  int rounds_ = 0;
};

// Called at the end of the run, before the application object is destroyed, in the reverse
// order of registration.
void AtBenchEnd(std::function<void()> cleanup);

}  // namespace kelpo::bench
