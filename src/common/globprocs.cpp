#include "common/globprocs.h"

#include <QDir>
#include <QFile>

#include "common/fileprocs.h"
#include "common/inifile.h"
#include "common/programfolder.h"
#include "common/vars.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {

QString UserIniPath() { return ProgramFolder() + WinUserName + QStringLiteral(".ini"); }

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
  const QDir folder(ProgramFolder());
  // A FIFO or device would block start-up, an absurdly large file fill the memory: such a file
  // is left alone and the defaults apply.
  const IniFile::Problem problem = IniFile::Unusable(target);
  if (problem != IniFile::Problem::None) {
    ShowError(QStringLiteral("Файл настроек %1 %2. Он не будет ни прочитан, ни записан: программа работает "
                             "с настройками по умолчанию.")
                  .arg(target, problem == IniFile::Problem::NotRegular
                                   ? QStringLiteral("не является обычным файлом")
                                   : QStringLiteral("слишком велик (больше 16 МБ)")));
    return true;
  }
  if (QFile::exists(target)) return true;

  const QString connectIni = folder.filePath(QStringLiteral("connect.ini"));
  if (QFile::exists(connectIni)) {
    // A failed move (unwritable folder) falls through to the steps below, which report it.
    if (QFile::rename(connectIni, target)) return true;
  }

  TStringArray others = FindFiles(ProgramFolder(), QStringLiteral("*.ini"));
  others.removeIf([&](const QString& name) { return IniFile::Unusable(folder.filePath(name)) != IniFile::Problem::None; });
  if (!others.isEmpty() && QFile::copy(folder.filePath(others.first()), target)) {
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ReadOwner | QFile::WriteOwner);
    const QString common = QStringLiteral("Common");
    WriteIniString(common, QStringLiteral("SavePassword"), QStringLiteral("N"));
    WriteIniString(common, QStringLiteral("PrevPassword"), QString());
    WriteIniString(common, QStringLiteral("PrevIDA"), QString());
    WriteIniString(common, QStringLiteral("PrevUser"), QString());
    WriteIniString(common, QStringLiteral("OBD"), QStringLiteral("N"));
    return true;
  }

  QFile file(target);
  if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    file.close();
    return true;
  }
  ShowError(QStringLiteral("Ошибка создания файла ") + WinUserName + QStringLiteral(".ini!"));
  return false;
}

}  // namespace kelpo
