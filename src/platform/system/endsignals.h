#pragma once
// The signals that end the program: SIGTERM, SIGINT and SIGHUP. They are blocked in every thread
// and read on the user-interface thread, so that the program ends in order (the embedded
// database engine would otherwise shut its connections down in a handler of its own and leave
// the window without its file, and SIGHUP would end the process at once).
#include <QObject>
#include <functional>
#include <thread>

class QProcess;

namespace kelpo {

// Blocks the three signals in the calling thread. Call at the top of main, before any thread
// starts: threads inherit the mask, and a thread that does not block them would take them.
void BlockEndSignals();

// Gives the calling thread the signals back (when they cannot be read, see EndSignalWatcher).
void UnblockEndSignals();

// Children started with QProcess::start inherit the blocked mask across exec; this gives them
// the signals back (set before start). alsoInChild, when given, runs in the child too (it must be
// async-signal-safe, e.g. setsid): a process has one child modifier.
void UnblockEndSignalsInChild(QProcess& process, void (*alsoInChild)() = nullptr);

// Reads the blocked signals through signalfd on a thread of its own. The first signal marks
// the program's end at once (ProgramEnd::Request, seen by long loops that read no events), then
// announces it and calls onSignal (signal number) on the thread that created the watcher, from
// its event loop; later signals do nothing more. Inactive (Active() false) when signalfd is
// unavailable.
class EndSignalWatcher : public QObject {
  Q_OBJECT
 public:
  explicit EndSignalWatcher(std::function<void(int)> onSignal, QObject* parent = nullptr);
  ~EndSignalWatcher() override;
  bool Active() const { return fd_ >= 0; }

 private:
  void readSignals();  // the reader thread's loop

  std::function<void(int)> onSignal_;
  int fd_ = -1;
  int wakeFd_ = -1;  // an eventfd that tells the reader to stop
  std::thread reader_;
};

}  // namespace kelpo
