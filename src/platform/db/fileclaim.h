#pragma once
// One database file is open by one OS user at a time. Each user's engine keeps its lock tables
// in a private folder (fbenvironment.h), and two lock tables on one file damage it: before the
// engine attaches, the process claims the file for its user. The claim is an open-file-
// description lock (F_OFD_SETLK) on one byte far past any end of the file, at an offset given
// by the uid: the processes of one user share their byte (read locks), and any other uid's
// byte says that user has the file. The own byte is locked first and the others tested after
// it, so that of two users who claim at once at least one sees the other. An upgrade holds the
// whole uid area with a write lock: nobody, not even the same user's other programs, claims
// the file meanwhile. Locks go with the claim's descriptor, and with the process.
//
// A process keeps one descriptor per file (by device and inode), shared by all its claims.
// Any thread.
#include <sys/types.h>

#include <QString>
#include <chrono>
#include <memory>

#include "platform/db/dberror.h"

namespace kelpo::db {

// The file is claimed by someone else; nothing was opened or changed.
class FileClaimRefused : public DbError {
 public:
  enum class Holder { OtherUser, Upgrade };
  FileClaimRefused(const QString& path, Holder holder, uid_t uid);
  Holder HolderKind() const { return holder_; }
  // The other user's login name (or uid when the system has no name for it).
  QString OtherUser() const { return otherUser_; }

 private:
  Holder holder_;
  QString otherUser_;
};

class FileClaim {
 public:
  FileClaim() = default;
  // Claims path for this process's user. Throws FileClaimRefused when another user holds it or
  // an upgrade does. A path that cannot be opened is not claimed (Held() is false): the engine
  // cannot open it either and says why.
  explicit FileClaim(const QString& path);
  ~FileClaim();
  FileClaim(FileClaim&&) noexcept = default;
  FileClaim& operator=(FileClaim&&) noexcept;
  FileClaim(const FileClaim&) = delete;
  FileClaim& operator=(const FileClaim&) = delete;

  bool Held() const { return entry_ != nullptr; }
  void Release() noexcept;

  struct Entry;

 private:
  friend class ExclusiveHold;
  std::shared_ptr<Entry> entry_;
};

// Holds a file exclusively while it lives: an upgrade. Waits up to wait for this user's other
// programs to let go of the file; only one of several programs that try at once waits, the
// others are refused at once (FileClaimRefused, Holder::Upgrade), as is everyone while another
// user holds the file. The file must be open for writing to this user.
class ExclusiveHold {
 public:
  ExclusiveHold(const QString& path, std::chrono::milliseconds wait);
  ~ExclusiveHold();
  ExclusiveHold(const ExclusiveHold&) = delete;
  ExclusiveHold& operator=(const ExclusiveHold&) = delete;

 private:
  FileClaim claim_;
};

// Whether a process of any user other than this one holds path (claimed or held): without
// opening it for the engine, e.g. before sorting out what an interrupted upgrade left.
bool ClaimedByOthers(const QString& path);

}  // namespace kelpo::db
