#pragma once
// The temporary copies one viewer has written into the program's private temporary folder.
// A viewer deletes only these, never other files of the same extension (a report window's
// output may be open there). User-interface thread only.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kelpo {

class TTempCopies {
 public:
  TTempCopies() = default;
  ~TTempCopies() { DeleteAll(); }
  TTempCopies(const TTempCopies&) = delete;
  TTempCopies& operator=(const TTempCopies&) = delete;

  // A new name in TempFolder(): "{GUID}" in upper case with its braces + "." + ext; recorded.
  QString NewName(const QString& ext);
  // Writes bytes under NewName(ext); the path, or empty when it could not be written.
  QString Write(const QByteArray& bytes, const QString& ext);
  // Deletes every recorded copy (a folder with its content); one that cannot be deleted
  // stays recorded.
  void DeleteAll();
  // Records a file that another program wrote for this viewer.
  void Record(const QString& path) { paths_.push_back(path); }
  // Forgets path: it is no longer this viewer's to delete.
  void Release(const QString& path) { paths_.removeAll(path); }
  const QStringList& Paths() const { return paths_; }

 private:
  QStringList paths_;
};

}  // namespace kelpo
