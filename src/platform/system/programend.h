#pragma once
// The program's end, asked for by an ending signal (endsignals.h).
//
// Long loops ask ProgramEndRequested() between their items and stop after the item in hand, as
// their "Отмена" does: the flag is set by the thread that reads the signals, so it turns true
// even while the user-interface thread is busy and reads no events. Whatever must react on the
// user-interface thread (boxes that are open, players) connects to ProgramEnd::requested.
#include <QObject>
#include <stdexcept>

namespace kelpo {

// True from the first ending signal on. Any thread may ask.
bool ProgramEndRequested();

class ProgramEnd : public QObject {
  Q_OBJECT
 public:
  // The one instance; create it first on the user-interface thread (the watcher does).
  static ProgramEnd& Instance();

  // Marks the end as requested (any thread). True only for the first call: a second signal
  // while the first is handled does nothing more.
  static bool Request();
  // Emits requested() (user-interface thread), once after Request.
  void Announce();
  // For a process that goes on after a request (a test): forgets it.
  static void Clear();

 signals:
  void requested();

 private:
  ProgramEnd() = default;
  bool announced_ = false;
};

// Thrown by work that stops for the program's end where its callers unwind through exceptions:
// they give up as on any failure (nothing half-done is kept), and no box is shown meanwhile.
class ProgramEnding : public std::runtime_error {
 public:
  ProgramEnding() : std::runtime_error("Программа завершается") {}
};

}  // namespace kelpo
