#pragma once
// The files of one schema-upgrade step beside the user's database file a.fdb: the new file is
// filled at the transient path "~~k~a.fdb" and, when complete, exchanged with the user's file;
// the old file then takes its backup name "~k~a.fdb" ("~k~a(2).fdb" when that is taken).
// A user's file and an existing backup are never removed or replaced.
//
// No database work here: the caller says which version a file holds (VersionOf).
#include <QString>
#include <QStringList>
#include <functional>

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

  // Copies the template to the transient path, which must not exist; the copy is writable by
  // its owner. False with the reason in *error.
  bool CopyTemplate(const QString& templatePath, QString* error) const;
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

  // The version a database file holds; 0 when it cannot be read.
  using VersionOf = std::function<int(const QString& path)>;
  // The template the step from version k copies.
  using TemplateOf = std::function<QString(int k)>;
  // Sorts out what a step killed midway left beside fname, looking only at transient files:
  // one of the step's old version goes back to the user's path when that is missing, else to
  // a free backup name; the finished copy goes to the user's path when that is missing (the old
  // file has gone to its backup already). A copy of the new version, or a cut-short copy of
  // the template, is removed when the user's file still holds the old version. Anything else
  // at a transient name was not made by the upgrade: it is moved aside to a free name, and the
  // returned notes say where, for the user.
  static QStringList Recover(const QString& fname, int oldest, int newest, const VersionOf& versionOf,
                             const TemplateOf& templateOf);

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

}  // namespace kelpo
