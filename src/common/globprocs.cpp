#include "common/globprocs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/fileprocs.h"
#include "common/inifile.h"
#include "common/programfolder.h"
#include "common/sharedplaces.h"
#include "common/vars.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {

QString SettingsFolder() {
  const QString shared = ProgramFolder() + QStringLiteral("Settings/");
  return QFileInfo(shared).isDir() ? shared : ProgramFolder();
}

QString UserIniPath() { return SettingsFolder() + WinUserName + QStringLiteral(".ini"); }

QByteArray ReadIniBytes(const QString& section, const QString& key) {
  return IniFile::Read(UserIniPath(), section.toUtf8(), key.toUtf8()).value_or(QByteArray());
}

bool WriteIniBytes(const QString& section, const QString& key, const QByteArray& value) {
  return IniFile::Write(UserIniPath(), section.toUtf8(), key.toUtf8(), value);
}

QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue) {
  QByteArray value = ReadIniBytes(section, key);
  return value.isEmpty() ? defaultValue : QString::fromUtf8(value);
}

bool WriteIniString(const QString& section, const QString& key, const QString& value) {
  return WriteIniBytes(section, key, value.toUtf8());
}

QString BoolToYN(bool flag) { return flag ? QStringLiteral("Y") : QStringLiteral("N"); }

QByteArray ScramblePassword(const QByteArray& text, bool decode) {
  // 64 bits: the first shift n * n overflows an int from 46,341 bytes on.
  const qint64 n = text.size();
  qint64 k = n * n;
  QByteArray result(text.size(), Qt::Uninitialized);
  for (qint64 i = 1; i <= n; ++i) {
    const int c = static_cast<unsigned char>(text[i - 1]);
    qint64 v = c;
    if (c > 32) {
      if (decode) {
        v = c - k;
        if (v < 33) v += 223;
      } else {
        v = c + k;
        if (v > 255) v -= 223;
      }
    }
    result[i - 1] = char(v & 0xFF);
    k = (k + 2 * i) & 127;
  }
  return result;
}

namespace {

QString ownerName(uid_t uid) {
  const passwd* entry = ::getpwuid(uid);
  return entry && entry->pw_name && *entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

// The new file, 0600, made only where nothing is: a link or file that appeared meanwhile fails.
bool createOwnFile(const QString& path, const QByteArray& content) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  qsizetype done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  const bool ok = done == content.size() && ::fchmod(fd, 0600) == 0;
  ::close(fd);
  if (!ok) ::unlink(QFile::encodeName(path).constData());
  return ok;
}

}  // namespace

bool PrepareUserIni() {
  const QString target = UserIniPath();
  const QDir folder(SettingsFolder());
  // A FIFO or device would block start-up, an absurdly large file fill the memory, another
  // user's file would take this user's password: such a file is left alone and the defaults apply.
  const IniFile::Problem problem = IniFile::Unusable(target);
  if (problem != IniFile::Problem::None) {
    struct stat st {};
    ::lstat(QFile::encodeName(target).constData(), &st);
    const QString why = problem == IniFile::Problem::NotRegular ? QStringLiteral("не является обычным файлом")
                        : problem == IniFile::Problem::TooLarge ? QStringLiteral("слишком велик (больше 16 МБ)")
                                                                : QStringLiteral("принадлежит другому пользователю (%1)")
                                                                      .arg(ownerName(st.st_uid));
    ShowError(QStringLiteral("Файл настроек %1 %2. Он не будет ни прочитан, ни записан: программа работает "
                             "с настройками по умолчанию. Удалить его может владелец установки "
                             "(scripts/share-installation).")
                  .arg(target, why));
    return true;
  }
  if (QFile::exists(target)) {
    // A file written before settings were kept private.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return true;
  }

  // The installation's starting settings, when its owner made them; never a member's file,
  // which could carry a recent list towards a file of that member's choosing.
  bool cut = false;
  const auto start = ReadOwnedFile(folder.filePath(QStringLiteral("connect.ini")), ProgramFolderOwner(),
                                   IniFile::kMaxSize, &cut);
  if (createOwnFile(target, start && !cut ? *start : QByteArray())) return true;
  ShowError(QStringLiteral("Ошибка создания файла ") + WinUserName + QStringLiteral(".ini!"));
  return false;
}

}  // namespace kelpo
