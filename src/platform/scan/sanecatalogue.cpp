/*
 * Loads a gettext message catalogue into a hash from original bytes to UTF-8 translations.
 * SaneTranslate looks titles up in one catalogue, which it reads once, on its first call.
 */
#include "platform/scan/sanecatalogue.h"

#include <QFile>
#include <QtEndian>

namespace kelpo {

QHash<QByteArray, QString> ReadMoCatalogue(const QString& path) {
  QHash<QByteArray, QString> map;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > (64 << 20)) return map;
  const QByteArray mo = file.readAll();
  if (mo.size() < 28) return map;
  const auto* p = reinterpret_cast<const uchar*>(mo.constData());
  // The magic number, accepted in either byte order, decides how every later word of the file is
  // read.
  const quint32 magic = qFromLittleEndian<quint32>(p);
  const bool little = magic == 0x950412deu;
  if (!little && qFromBigEndian<quint32>(p) != 0x950412deu) return map;
  // Gives -1 for any word past the end, so a bad offset in the header or tables fails the checks
  // below instead of reading outside the data.
  auto word = [&](qint64 at) -> qint64 {
    if (at < 0 || at + 4 > mo.size()) return -1;
    return little ? qFromLittleEndian<quint32>(p + at) : qFromBigEndian<quint32>(p + at);
  };
  const qint64 count = word(8), originals = word(12), translations = word(16);
  if (count < 0 || originals < 0 || translations < 0) return map;
  for (qint64 i = 0; i < count; ++i) {
    const qint64 olen = word(originals + 8 * i), ooff = word(originals + 8 * i + 4);
    const qint64 tlen = word(translations + 8 * i), toff = word(translations + 8 * i + 4);
    // One bad entry empties the whole map rather than leaving it partial.
    if (olen < 0 || ooff < 0 || tlen < 0 || toff < 0) return {};
    if (ooff + olen > mo.size() || toff + tlen > mo.size()) return {};
    if (olen == 0) continue;  // the header entry
    map.insert(mo.mid(ooff, olen), QString::fromUtf8(mo.constData() + toff, int(tlen)));
  }
  return map;
}

QString SaneTranslate(const char* text) {
  if (!text) return QString();
  static const QHash<QByteArray, QString> catalogue =
      ReadMoCatalogue(QStringLiteral("/usr/share/locale/ru/LC_MESSAGES/sane-backends.mo"));
  const auto it = catalogue.constFind(QByteArray(text));
  // An empty translation counts as missing, and the English text is returned.
  return it != catalogue.constEnd() && !it->isEmpty() ? *it : QString::fromUtf8(text);
}

}  // namespace kelpo
