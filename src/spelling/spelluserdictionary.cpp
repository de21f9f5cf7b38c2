#include "spelling/spelluserdictionary.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "common/ansitext.h"
#include "common/programfolder.h"

namespace kelpo {

QString TSpellUserDictionary::Path() { return ProgramFolder() + QStringLiteral("Dictionary/User.dic"); }

QStringList TSpellUserDictionary::Read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray content = file.readAll();
  if (content.startsWith("\xEF\xBB\xBF")) content.remove(0, 3);
  QStringList words;
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  for (const QByteArray& raw : content.split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.isEmpty()) continue;
    utf8.resetState();
    QString word = utf8.decode(line);
    if (utf8.hasError()) word = FromAnsi(line);
    words.append(word);
  }
  return words;
}

bool TSpellUserDictionary::Append(const QString& path, const QString& word) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  // Every user of the installation adds to this one file: it stays open to the group.
  if (QFileInfo(path).ownerId() == ::geteuid())
    file.setPermissions(file.permissions() | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
  QByteArray line = word.toUtf8() + '\n';
  const qint64 size = file.size();
  if (size > 0) {
    if (!file.seek(size - 1)) return false;
    if (file.read(1) != "\n") line.prepend('\n');
    if (!file.seek(size)) return false;
  }
  return file.write(line) == line.size() && file.flush();
}

}  // namespace kelpo
