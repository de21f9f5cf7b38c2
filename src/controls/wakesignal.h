#pragma once
// A wake-up for a thread that sleeps in poll(). Any thread may Notify; the signal stays set until
// the sleeper clears it, so a Notify that comes between the sleeper's last look at its state and
// its poll() is never lost: that poll() returns at once.
namespace kelpo {

class WakeSignal {
 public:
  WakeSignal();  // throws std::system_error when the kernel gives no eventfd
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  int Fd() const { return fd_; }  // readable while set
  void Notify();
  void Clear();  // sleeper only: call after waking, before looking at the state again

 private:
  int fd_;
};

}  // namespace kelpo
