/*
 * Helpers for adding files from record folders in a batch: naming a record's folder from a
 * pattern, finding the folders that match it, listing the files a folder offers, and describing
 * which numbers of a range are absent. Folder names replace [n] with the full number and [0] with
 * a run of zeros that pads the number. Listings separate loadable files from skipped entries with
 * a reason, both sorted by name without regard to case.
 */
#include "images/batchpattern.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "common/fileprocs.h"
#include "common/filetypes.h"
#include "common/regularfile.h"

namespace kelpo {

// Example: z=4 and d=37 take the second branch and give "000"; numbers of 100000 and more give no
// zeros, and a negative count is clipped to none.
QString ZeroRun(int d, int z) {
  int count = 0;
  if (d < 10) count = z;
  else if (d < 100) count = z - 1;
  else if (d < 1000) count = z - 2;
  else if (d < 10000) count = z - 3;
  else if (d < 100000) count = z - 4;
  return QString(std::max(count, 0), QLatin1Char('0'));
}

QString RecordFolderName(const QString& pattern, const QString& fullNomer, int dnom, int zeroCount) {
  QString name = pattern;
  name.replace(QStringLiteral("[n]"), fullNomer, Qt::CaseInsensitive);
  name.replace(QStringLiteral("[0]"), ZeroRun(dnom, zeroCount));
  return name;
}

QStringList MatchingFolders(const QString& root, const QString& name) {
  // A name holding a separator or a dot entry would point outside root, so it matches nothing.
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name == u"." || name == u"..")
    return {};
  QStringList found;
  const QDir dir(root);
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
    if (MaskMatches(name, entry.fileName())) found << entry.absoluteFilePath();
  std::sort(found.begin(), found.end());
  return found;
}

TFolderFiles ListRecordFolder(const QString& folder) {
  TFolderFiles found;
  const QDir dir(folder);
  // System takes in dangling links and special files, which the listing must name.
  const QStringList names =
      dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  for (const QString& name : names) {
    const QString path = dir.filePath(name);
    // Plain subfolders are left out without a reason; every other entry is either listed or
    // skipped with one.
    if (IsPlainFolder(path)) continue;
    const QString why = NotRegularFileReason(path);
    if (!why.isEmpty()) found.Skipped.push_back({name, why});
    else if (FileTypeByExt(QFileInfo(name).suffix()) <= 0)
      found.Skipped.push_back({name, QStringLiteral("неизвестный тип файла")});
    else found.Files << path;
  }
  auto byName = [](const QString& a, const QString& b) {
    return QFileInfo(a).fileName().compare(QFileInfo(b).fileName(), Qt::CaseInsensitive) < 0;
  };
  std::sort(found.Files.begin(), found.Files.end(), byName);
  std::sort(found.Skipped.begin(), found.Skipped.end(),
            [&](const TSkippedFile& a, const TSkippedFile& b) { return byName(a.Name, b.Name); });
  return found;
}

QStringList KnownFiles(const QString& folder) { return ListRecordFolder(folder).Files; }

QStringList MissingNumberRanges(const std::vector<int>& numbers, int s, int e, int maxRanges, int* more) {
  QStringList ranges;
  int left = 0;
  // Bounds are qint64 so that n + 1 cannot overflow when n is the largest int.
  auto add = [&](qint64 from, qint64 to) {
    if (from > to) return;
    // Past maxRanges the ranges are only counted, for *more.
    if (ranges.size() >= maxRanges) {
      ++left;
      return;
    }
    ranges << (from == to ? QString::number(from) : QString::number(from) + QChar(0x2013) + QString::number(to));
  };
  qint64 next = s;  // the first number not yet known to be present or missing
  for (const int n : numbers) {
    // Example: numbers {3, 4, 7}, s=1, e=8 give "1–2", "5–6" and "8"; a number below next, such as
    // a duplicate or one out of order, is ignored.
    if (n < s || n > e || n < next) continue;
    add(next, qint64(n) - 1);
    next = qint64(n) + 1;
  }
  add(next, e);
  if (more) *more = left;
  return ranges;
}

}  // namespace kelpo
