/*
 * Reads and extends the user word list shared by everyone using the installation. Read takes at
 * most kMaxSize bytes through ReadOwnedFile and decodes each non-blank line as UTF-8, falling back
 * to FromAnsi for that line alone. Append opens the file with raw POSIX calls so it can refuse a
 * link, a non-regular file or another owner's file before writing, and it closes an unfinished
 * last line first. CutNotice keeps a flag for the whole process, so its text comes back only once.
 */
#include "spelling/spelluserdictionary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "common/ansitext.h"
#include "common/programfolder.h"
#include "common/sharedplaces.h"

namespace kelpo {

QString TSpellUserDictionary::Path() { return ProgramFolder() + QStringLiteral("Dictionary/User.dic"); }

QStringList TSpellUserDictionary::Read(const QString& path, bool* cut) {
  bool more = false;
  std::optional<QByteArray> read = ReadOwnedFile(path, ProgramFolderOwner(), kMaxSize, &more);
  if (cut) *cut = more;
  if (!read) return {};
  QByteArray content = std::move(*read);
  // With no line break at all, lastIndexOf gives -1 and truncate(0) leaves nothing, so a cut file
  // never yields a half word.
  if (more) content.truncate(content.lastIndexOf('\n') + 1);  // no word cut in two
  // The UTF-8 byte order mark is dropped so the first word does not carry it.
  if (content.startsWith("\xEF\xBB\xBF")) content.remove(0, 3);
  QStringList words;
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  for (const QByteArray& raw : content.split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.isEmpty()) continue;
    // The reset makes hasError describe this line only, so one bad line does not send the next
    // ones to FromAnsi.
    utf8.resetState();
    QString word = utf8.decode(line);
    if (utf8.hasError()) word = FromAnsi(line);
    words.append(word);
  }
  return words;
}

bool TSpellUserDictionary::Append(const QString& path, const QString& word, bool* full) {
  if (full) *full = false;
  QDir().mkpath(QFileInfo(path).absolutePath());
  const QByteArray name = QFile::encodeName(path);
  // O_NONBLOCK keeps the open from hanging on a FIFO at this path; fstat below then rejects it as
  // not regular.
  int fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  // The file is created only when it was missing, and O_EXCL fails if another process created it
  // in between, rather than taking it over.
  if (fd < 0 && errno == ENOENT) fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0664);
  if (fd < 0) return false;
  QFile file;
  // From here on, QFile owns fd (AutoCloseHandle), so each early return below closes it. Only this
  // failed open closes it by hand.
  if (!file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ProgramFolderOwner()) return false;
  // With 5 MiB = 5,242,880 bytes, a file of exactly that size is already full.
  if (st.st_size >= kMaxSize) {
    if (full) *full = true;
    return false;
  }
  // Every user of the installation adds to this one file: it stays open to the group.
  if (st.st_uid == ::geteuid()) ::fchmod(fd, (st.st_mode & 07777) | S_IRGRP | S_IWGRP);
  QByteArray line = word.toUtf8() + '\n';
  const qint64 size = st.st_size;
  if (size > 0) {
    if (!file.seek(size - 1)) return false;
    // The last byte is read to see whether the file ends with a line break. If not, the word gets
    // one in front, so it starts a line of its own.
    if (file.read(1) != "\n") line.prepend('\n');
    if (!file.seek(size)) return false;
  }
  // Success needs every byte written and flushed.
  return file.write(line) == line.size() && file.flush();
}

QString TSpellUserDictionary::CutNotice(const QString& path) {
  static std::atomic<bool> told{false};
  // exchange returns the old value, so only the first call in a run gets the text. Later calls get
  // an empty string.
  if (told.exchange(true)) return {};
  return QStringLiteral("Словарь пользователя %1 больше %2 МБ: слова после первых %2 МБ не используются, и новые слова "
                        "в него не добавляются. Владелец установки может сократить этот файл.")
      .arg(QDir::toNativeSeparators(path))
      .arg(kMaxSize / (1024 * 1024));
}

}  // namespace kelpo
