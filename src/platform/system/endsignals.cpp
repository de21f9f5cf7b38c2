#include "platform/system/endsignals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QProcess>
#include <QSocketNotifier>

namespace kelpo {
namespace {

sigset_t endSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void BlockEndSignals() {
  const sigset_t set = endSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void UnblockEndSignals() {
  const sigset_t set = endSignals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void UnblockEndSignalsInChild(QProcess& process, void (*alsoInChild)()) {
  // Runs in the child between fork and exec: only async-signal-safe calls.
  process.setChildProcessModifier([alsoInChild] {
    const sigset_t set = endSignals();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    if (alsoInChild) alsoInChild();
  });
}

EndSignalWatcher::EndSignalWatcher(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  const sigset_t set = endSignals();
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) return;
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &EndSignalWatcher::readSignals);
}

EndSignalWatcher::~EndSignalWatcher() {
  delete notifier_;
  if (fd_ >= 0) ::close(fd_);
}

void EndSignalWatcher::readSignals() {
  signalfd_siginfo info{};
  while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
    if (onSignal_) onSignal_(static_cast<int>(info.ssi_signo));
}

}  // namespace kelpo
