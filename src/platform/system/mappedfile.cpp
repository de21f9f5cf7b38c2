#include "platform/system/mappedfile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kelpo {

namespace {

// An unnamed file in folder, readable and writable by this process only; -1 when none.
int UnnamedFile(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  int fd = ::open(path.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // A file system without unnamed files: a named one, unlinked at once.
  QByteArray name = path + "/mappedXXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.constData());
  return fd;
}

bool WriteAll(int fd, const char* data, qsizetype size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size_t(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

}  // namespace

std::shared_ptr<TMappedFile> TMappedFile::Make(
    const QString& folder, const std::function<bool(const std::function<bool(const char*, qsizetype)>&)>& fill) {
  const int fd = UnnamedFile(folder);
  if (fd < 0) return nullptr;
  qsizetype size = 0;
  const bool filled = fill([fd, &size](const char* data, qsizetype n) {
    if (!WriteAll(fd, data, n)) return false;
    size += n;
    return true;
  });
  void* data = filled && size > 0 ? ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
  ::close(fd);  // the mapping keeps the file
  if (data == MAP_FAILED) return nullptr;
  return std::shared_ptr<TMappedFile>(new TMappedFile(data, size));
}

TMappedFile::~TMappedFile() { ::munmap(data_, size_t(size_)); }

QByteArray TMappedFile::Bytes() const { return QByteArray::fromRawData(static_cast<const char*>(data_), size_); }

void TMappedFile::Trim() const { ::madvise(data_, size_t(size_), MADV_DONTNEED); }

}  // namespace kelpo
