/*
 * Applies the set of the three ending signals in three ways: blocking or unblocking it in the
 * calling thread, unblocking it in a QProcess child between fork and exec, and reading it through
 * a signalfd. The watcher's reader thread polls that signalfd beside an eventfd and passes each
 * signal to ProgramEnd::Request. Only the first signal is queued to the watcher's own thread.
 */
#include "platform/system/endsignals.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QProcess>

#include "platform/system/programend.h"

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
  ProgramEnd::Instance();  // made on this thread, which announces the end
  const sigset_t set = endSignals();
  // A signalfd yields only signals that are blocked, so it is of use only after BlockEndSignals; a
  // failure here leaves fd_ at -1 and Active() false.
  fd_ = signalfd(-1, &set, SFD_CLOEXEC);
  if (fd_ < 0) return;
  wakeFd_ = eventfd(0, EFD_CLOEXEC);
  if (wakeFd_ < 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  reader_ = std::thread([this] { readSignals(); });
}

EndSignalWatcher::~EndSignalWatcher() {
  if (reader_.joinable()) {
    const quint64 one = 1;
    (void)::write(wakeFd_, &one, sizeof one);
    reader_.join();
  }
  if (wakeFd_ >= 0) ::close(wakeFd_);
  if (fd_ >= 0) ::close(fd_);
}

void EndSignalWatcher::readSignals() {
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;  // EINTR
    // A stop request wins over a signal that arrived at the same moment.
    if (fds[1].revents) return;
    signalfd_siginfo info{};
    if (::read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
    // Later signals are still read, which empties the signalfd, and are then dropped.
    if (!ProgramEnd::Request()) continue;
    const int signo = static_cast<int>(info.ssi_signo);
    // Queued to this object: dropped when the watcher is gone first.
    QMetaObject::invokeMethod(
        this,
        [this, signo] {
          ProgramEnd::Instance().Announce();
          if (onSignal_) onSignal_(signo);
        },
        Qt::QueuedConnection);
  }
}

}  // namespace kelpo
