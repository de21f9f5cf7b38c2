#include "platform/db/fileclaim.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QThread>
#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

namespace kelpo::db {

namespace {

// The uid area: one byte per uid, far past the largest file the engine writes. Locks past the
// end of a file are allowed and change nothing in it.
constexpr off_t kAreaStart = off_t(1) << 62;
constexpr off_t kAreaLength = off_t(1) << 32;
// Taken by a program that means to upgrade, so that of several only one waits for the others.
constexpr off_t kUpgradeToken = kAreaStart - 1;

off_t ownByte() { return kAreaStart + off_t(::geteuid()); }

bool setLock(int fd, short type, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The first lock of another open file description that a write lock on the range would meet.
struct flock conflictIn(int fd, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) lock.l_type = F_UNLCK;
  return lock;
}

struct Holder {
  bool found = false;
  FileClaimRefused::Holder kind = FileClaimRefused::Holder::OtherUser;
  uid_t uid = 0;
};

// What a lock met in the uid area says. One byte names a user; a longer range inside the
// area is an upgrade's hold. A lock outside it (NFS and CIFS show another host's flock as a
// lock of the whole file) names nobody.
Holder holderOf(const struct flock& lock) {
  Holder h;
  if (lock.l_type == F_UNLCK) return h;
  if (lock.l_start < kAreaStart || lock.l_start >= kAreaStart + kAreaLength) return h;
  h.found = true;
  if (lock.l_len == 1) {
    h.uid = uid_t(lock.l_start - kAreaStart);
  } else {
    h.kind = FileClaimRefused::Holder::Upgrade;
  }
  return h;
}

// Another user's byte on either side of the own one, or an upgrade's range over it.
Holder otherHolder(int fd) {
  const off_t own = ownByte();
  // A length of 0 would mean "to the end of all": an empty side is not asked about.
  const auto side = [&](off_t start, off_t length) { return length > 0 ? holderOf(conflictIn(fd, start, length)) : Holder{}; };
  Holder h = side(kAreaStart, own - kAreaStart);
  if (!h.found) h = side(own + 1, kAreaStart + kAreaLength - own - 1);
  if (!h.found) {
    // Only an upgrade's write lock stands on the own byte against a read lock.
    const struct flock over = conflictIn(fd, own, 1);
    if (over.l_type == F_WRLCK && over.l_len != 1) h = {true, FileClaimRefused::Holder::Upgrade, 0};
  }
  return h;
}

QString userName(uid_t uid) {
  const passwd* entry = ::getpwuid(uid);
  return entry && entry->pw_name && *entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

QString refusalText(const QString& path, FileClaimRefused::Holder holder, const QString& user) {
  if (holder == FileClaimRefused::Holder::Upgrade)
    return QStringLiteral("Файл %1 сейчас открыть нельзя: файл обновляется другой программой. Попробуйте открыть "
                          "его ещё раз, когда обновление закончится. Файл оставлен без изменений.")
        .arg(path);
  return QStringLiteral("Файл %1 открыт пользователем %2. С одним файлом одновременно работает только один "
                        "пользователь. Файл оставлен без изменений: откройте его, когда пользователь %2 его закроет.")
      .arg(path, user);
}

}  // namespace

FileClaimRefused::FileClaimRefused(const QString& path, Holder holder, uid_t uid)
    : DbError(refusalText(path, holder, userName(uid))), holder_(holder), otherUser_(userName(uid)) {}

// The process's descriptor of one file and what its claims ask of it.
struct FileClaim::Entry {
  dev_t dev = 0;
  ino_t ino = 0;
  int fd = -1;
  int exclusive = 0;  // ExclusiveHolds alive
  ~Entry() {
    if (fd >= 0) ::close(fd);
  }
};

namespace {

std::mutex g_mutex;
// By device and inode; the entry lives as long as a claim uses it.
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<FileClaim::Entry>> g_entries;

// Opens path for a claim: for writing when the user may (an upgrade's hold needs it).
int openForClaim(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  // O_NONBLOCK: a FIFO put at the path must not hold the opening (it is no regular file, and
  // not claimed).
  int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
    fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  return fd;
}

// The entry of path's file, made and its own byte claimed when this process has none yet.
// Caller holds g_mutex.
std::shared_ptr<FileClaim::Entry> entryFor(const QString& path) {
  const int fd = openForClaim(path);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  const auto key = std::make_pair(st.st_dev, st.st_ino);
  if (auto it = g_entries.find(key); it != g_entries.end()) {
    if (auto existing = it->second.lock()) {
      ::close(fd);
      return existing;
    }
  }
  auto entry = std::make_shared<FileClaim::Entry>();
  entry->dev = st.st_dev;
  entry->ino = st.st_ino;
  entry->fd = fd;
  // The own byte first, the test after it.
  Holder holder;
  if (setLock(fd, F_RDLCK, ownByte(), 1)) {
    holder = otherHolder(fd);
  } else if (errno == EAGAIN || errno == EACCES) {
    holder = otherHolder(fd);
    if (!holder.found) holder = {true, FileClaimRefused::Holder::Upgrade, 0};
  }
  // Else the file system keeps no such locks (a few FUSE ones): nothing to claim there.
  if (holder.found) throw FileClaimRefused(path, holder.kind, holder.uid);  // the entry closes fd
  g_entries[key] = entry;
  return entry;
}

}  // namespace

FileClaim::FileClaim(const QString& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  entry_ = entryFor(path);
}

FileClaim::~FileClaim() { Release(); }

FileClaim& FileClaim::operator=(FileClaim&& other) noexcept {
  if (this != &other) {
    Release();
    entry_ = std::move(other.entry_);
  }
  return *this;
}

void FileClaim::Release() noexcept {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!entry_) return;
  const auto key = std::make_pair(entry_->dev, entry_->ino);
  entry_.reset();
  if (auto it = g_entries.find(key); it != g_entries.end() && it->second.expired()) g_entries.erase(it);
}

ExclusiveHold::ExclusiveHold(const QString& path, std::chrono::milliseconds wait) : claim_(path) {
  std::unique_lock<std::mutex> lock(g_mutex);
  // A file this user cannot open for writing holds nothing: the upgrade cannot change it.
  if (!claim_.entry_ || (::fcntl(claim_.entry_->fd, F_GETFL) & O_ACCMODE) != O_RDWR) return;
  FileClaim::Entry& e = *claim_.entry_;
  if (e.exclusive++ > 0) return;
  const auto refuse = [&](const Holder& other) {
    --e.exclusive;
    setLock(e.fd, F_UNLCK, kUpgradeToken, 1);
    lock.unlock();
    throw FileClaimRefused(path, other.found ? other.kind : FileClaimRefused::Holder::Upgrade, other.uid);
  };
  if (!setLock(e.fd, F_WRLCK, kUpgradeToken, 1)) refuse(Holder{});
  // Programs that lost the token let go of the file as soon as they learn it.
  const auto until = std::chrono::steady_clock::now() + wait;
  while (!setLock(e.fd, F_WRLCK, kAreaStart, kAreaLength)) {
    if (std::chrono::steady_clock::now() >= until) refuse(otherHolder(e.fd));
    lock.unlock();
    QThread::msleep(50);
    lock.lock();
  }
}

ExclusiveHold::~ExclusiveHold() {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto& entry = claim_.entry_;
  if (!entry || entry->exclusive == 0 || --entry->exclusive > 0) return;
  // Back to the own byte: set before the rest of the range goes, so that the file is never
  // unclaimed in between.
  const off_t own = ownByte();
  setLock(entry->fd, F_RDLCK, own, 1);
  if (own > kAreaStart) setLock(entry->fd, F_UNLCK, kAreaStart, own - kAreaStart);
  if (own + 1 < kAreaStart + kAreaLength) setLock(entry->fd, F_UNLCK, own + 1, kAreaStart + kAreaLength - own - 1);
  setLock(entry->fd, F_UNLCK, kUpgradeToken, 1);
}

bool ClaimedByOthers(const QString& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Anyone may have put something at the path: a link is not followed, and a FIFO or device
  // neither blocks the opening nor counts.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  int probe = fd;
  if (auto it = g_entries.find({st.st_dev, st.st_ino}); it != g_entries.end())
    if (auto own = it->second.lock()) probe = own->fd;  // this process's own claims do not count
  const bool claimed = conflictIn(probe, kUpgradeToken, kAreaLength + 1).l_type != F_UNLCK;
  ::close(fd);
  return claimed;
}

}  // namespace kelpo::db
