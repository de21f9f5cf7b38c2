#pragma once
// The files of one schema-upgrade step beside the user's database file a.fdb: the new file is
// filled at the transient path "~~k~a.fdb" and, when complete, exchanged with the user's file;
// the old file then takes its backup name "~k~a.fdb" ("~k~a(2).fdb" when that is taken).
// A user's file and an existing backup are never removed or replaced, and no file found
// beside the user's is ever attached: a stranger may have put it there.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kelpo {

class TUpgradeFiles {
 public:
  // The step from version k of the file fname.
  TUpgradeFiles(const QString& fname, int k);

  QString UserPath() const { return fname_; }
  QString TransientPath() const { return TransientPathOf(fname_, k_); }
  // The first free backup name: "~k~a.fdb", else "~k~a(2).fdb", "~k~a(3).fdb", ...
  QString FreeBackupPath() const;

  static QString BackupPathOf(const QString& fname, int k);
  static QString TransientPathOf(const QString& fname, int k);

  // A file as the upgrade knows it again: its device and inode.
  struct FileId {
    quint64 dev = 0;
    quint64 ino = 0;
    bool operator==(const FileId&) const = default;
    bool IsNull() const { return ino == 0; }
  };
  // The id of the regular file at path, its link not followed; null when there is none. With
  // ownOnly, only a file of this process's user counts: nobody else can make one.
  static FileId IdOf(const QString& path, bool ownOnly = false);

  // What a step notes in the user's own settings before it copies anything, so that the next
  // opening knows the files a killed step left from a stranger's: the step, the user's old file
  // and the new file the step made at the transient path.
  struct Record {
    int k = 0;
    FileId oldFile;
    FileId newFile;
    QByteArray Text() const;
    static std::optional<Record> Parse(const QByteArray& text);
  };

  // Copies the template to the transient path, which must not exist; the copy is writable by
  // its owner. made gets the new file's id once it exists, before a byte is copied. False with
  // the reason in *error.
  bool CopyTemplate(const QString& templatePath, QString* error,
                    const std::function<void(const FileId& made)>& made = {}) const;
  // Bytes the new file needs at most beside the old one, and whether the folder has them.
  qint64 SpaceNeeded(const QString& templatePath) const;
  // Writes the transient file to the disk, then puts it at the user's path in one step and
  // the old file at a free backup name; where the file system cannot exchange two names, two
  // renames that never replace a file, the first undone when the second fails. *backup gets
  // the old file's new path. False with the reason in *error: the user's path then still
  // holds the old file.
  bool Swap(QString* backup, QString* error) const;
  // Removes the transient file (a copy that failed).
  void RemoveTransient() const;
  // A file at the transient path that this step did not make is in its way: it is moved to a
  // free name beside it, never removed. The note for the user; empty when the name was free.
  QString MoveStrangerAside() const;

  // Sorts out what the step of record, killed midway, left beside fname. Only the two files of
  // the record are touched, none is ever attached: the new file (this user's) goes to the
  // user's path when that is missing (the old file has its backup name already) and is removed
  // when the user's path still holds the old file; the old file goes back to the user's path
  // when that is missing, else to a free backup name. Anything else at the transient name is
  // left where it is.
  static void Recover(const QString& fname, const Record& record);
  // True while the transient path still holds one of the record's files.
  static bool Pending(const QString& fname, const Record& record);

  // Free bytes for an unprivileged user in the folder; tests replace it.
  static std::function<qint64(const QString& folder)> FreeSpace;
  // True: behave as on a file system without the exchange of two names (tests).
  static bool ForceRenameFallback;
  // Called at named points of a step ("template copied", "row written", "rows copied",
  // "files exchanged", "old file moved");
  // tests end the process there to see what the next opening finds.
  static std::function<void(const char* point)> TestHook;
  static void Hook(const char* point);

 private:
  QString fname_;
  int k_;
};

// The record of the step running on (or killed on) the job file path, kept in this user's
// settings; writing nothing removes it. False when the settings file cannot be written.
std::optional<TUpgradeFiles::Record> ReadUpgradeRecord(const QString& path);
bool WriteUpgradeRecord(const QString& path, const std::optional<TUpgradeFiles::Record>& record);

}  // namespace kelpo
