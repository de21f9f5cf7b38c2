#pragma once
// A large file's bytes held in a temporary file on disk and mapped read-only, instead of in
// the program's memory: the pages read stay in the system's file cache, and Trim gives them
// back from this process (they are read again when touched). The file has no name (made
// unlinked in folder), so nothing else can open, change or delete it. Safe on any thread;
// the bytes live as long as the object.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace kelpo {

class TMappedFile {
 public:
  // Writes what fill hands to write (which fill calls with each piece of the file, returning
  // false when the file cannot be read) into a new unnamed file in folder and maps it; null
  // when fill fails or the file cannot be made, written or mapped.
  static std::shared_ptr<TMappedFile> Make(
      const QString& folder, const std::function<bool(const std::function<bool(const char*, qsizetype)>& write)>& fill);
  ~TMappedFile();
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  // The mapped bytes, without a copy: valid while this object lives.
  QByteArray Bytes() const;
  qsizetype Size() const { return size_; }
  // Lets the system take back the pages of the mapping this process has touched.
  void Trim() const;

 private:
  TMappedFile(void* data, qsizetype size) : data_(data), size_(size) {}
  void* data_;
  qsizetype size_;
};

}  // namespace kelpo
