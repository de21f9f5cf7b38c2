#include "common/globprocs.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/fileprocs.h"
#include "common/inifile.h"
#include "common/programfolder.h"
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

bool PrepareUserIni() {
  const QString target = UserIniPath();
  const QDir folder(SettingsFolder());
  // A FIFO or device would block start-up, an absurdly large file fill the memory, another
  // user's file would take this user's password: such a file is left alone and the defaults apply.
  const IniFile::Problem problem = IniFile::Unusable(target);
  if (problem != IniFile::Problem::None) {
    const QString why = problem == IniFile::Problem::NotRegular ? QStringLiteral("не является обычным файлом")
                        : problem == IniFile::Problem::TooLarge ? QStringLiteral("слишком велик (больше 16 МБ)")
                                                                : QStringLiteral("принадлежит другому пользователю");
    ShowError(QStringLiteral("Файл настроек %1 %2. Он не будет ни прочитан, ни записан: программа работает "
                             "с настройками по умолчанию.")
                  .arg(target, why));
    return true;
  }
  if (QFile::exists(target)) {
    // A file written before settings were kept private.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return true;
  }

  const QString connectIni = folder.filePath(QStringLiteral("connect.ini"));
  if (IniFile::Unusable(connectIni) == IniFile::Problem::None && QFile::exists(connectIni)) {
    // A failed move (unwritable folder) falls through to the steps below, which report it.
    if (QFile::rename(connectIni, target)) {
      QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
      return true;
    }
  }

  // Another user's settings, when this user may read them: the server login and the lists carry
  // over, the password never does.
  TStringArray others = FindFiles(SettingsFolder(), QStringLiteral("*.ini"));
  others.removeIf([&](const QString& name) {
    const QString path = folder.filePath(name);
    const IniFile::Problem p = IniFile::Unusable(path);
    return (p != IniFile::Problem::None && p != IniFile::Problem::OtherOwner) ||
           ::access(QFile::encodeName(path).constData(), R_OK) != 0;
  });
  if (!others.isEmpty() &&
      IniFile::WriteKeysFrom(folder.filePath(others.first()), target, "LocalConnection", {{"Password", ""}})) {
    IniFile::WriteKeys(target, "Common",
                       {{"SavePassword", "N"}, {"PrevPassword", ""}, {"PrevIDA", ""}, {"PrevUser", ""}, {"OBD", "N"}});
    return true;
  }

  QFile file(target);
  if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.close();
    return true;
  }
  ShowError(QStringLiteral("Ошибка создания файла ") + WinUserName + QStringLiteral(".ini!"));
  return false;
}

}  // namespace kelpo
