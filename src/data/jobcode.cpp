/*
 * Decides which code-carrying objects of an attached file are foreign by comparing their lines
 * with lists made by the build, parsed once into sets. Foreign first drops the engine's own
 * objects. For version 10 it counts any template revision's objects as known, and it reports both
 * the file's extras and what the closest revision holds but the file lacks. MarkAccepted records,
 * per Database object, the connection's generation and the file's device and inode, and IsAccepted
 * needs both to be unchanged.
 */
#include "data/jobcode.h"

#include <sys/stat.h>

#include <QFile>
#include <QHash>
#include <QSet>
#include <vector>

#include "data/jobcodelists.h"
#include "data/kelpodmod.h"
#include "platform/db/codeobjects.h"
#include "platform/db/database.h"

namespace kelpo {
namespace {

using Lines = QSet<QString>;

QStringList SplitLines(const char* text) {
  return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The accepted lists, read once.
struct Accepted {
  Lines engine;
  std::vector<Lines> revisions;  // the program's objects of each shipped template of version 10

  // revisions[0] is the current template minus the engine's lines. Each "revision " header in the
  // earlier list opens a new set, while lines before the first header and lines starting with '#'
  // are skipped.
  Accepted() {
    for (const QString& line : SplitLines(jobcode::EngineCode())) engine.insert(line);
    Lines current;
    for (const QString& line : SplitLines(jobcode::TemplateCode()))
      if (!engine.contains(line)) current.insert(line);
    revisions.push_back(current);
    Lines* revision = nullptr;
    for (const QString& line : SplitLines(jobcode::EarlierTemplateCode())) {
      if (line.startsWith(QLatin1String("revision "))) {
        revisions.emplace_back();
        revision = &revisions.back();
      } else if (revision && !line.startsWith(QLatin1Char('#'))) {
        revision->insert(line);
      }
    }
  }
};

const Accepted& AcceptedCode() {
  // Built on the first call and shared by every later call.
  static const Accepted accepted;
  return accepted;
}

QString KindText(const QString& kind) {
  static const QHash<QString, QString> texts = {
      {QStringLiteral("trigger"), QStringLiteral("триггер")},
      {QStringLiteral("procedure"), QStringLiteral("процедура")},
      {QStringLiteral("function"), QStringLiteral("функция")},
      {QStringLiteral("package"), QStringLiteral("пакет")},
      {QStringLiteral("view"), QStringLiteral("представление")},
      {QStringLiteral("external table"), QStringLiteral("внешняя таблица")},
      {QStringLiteral("column"), QStringLiteral("поле")},
      {QStringLiteral("column default"), QStringLiteral("значение по умолчанию поля")},
      {QStringLiteral("domain"), QStringLiteral("домен")},
      {QStringLiteral("index"), QStringLiteral("индекс")},
      {QStringLiteral("filter"), QStringLiteral("фильтр BLOB")},
  };
  // A kind with no entry here is shown in its own words.
  return texts.value(kind, kind);
}

// "kind<TAB>name<TAB>sum" -> "триггер NAME".
QString Described(const QString& line) {
  const QStringList parts = line.split(QLatin1Char('\t'));
  // A line without a tab is shown whole.
  return parts.size() < 2 ? line : KindText(parts[0]) + QLatin1Char(' ') + parts[1];
}

// Fields 0 and 1 keep kind and name but drop the sum, so an object whose code changed still counts
// as present by name.
QString KindAndName(const QString& line) { return line.section(QLatin1Char('\t'), 0, 1); }

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

FileId IdOf(const QString& path) {
  struct stat st {};
  // A failed stat gives zero ids, and IsAccepted treats inode 0 as not accepted.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

struct AcceptedAttachment {
  quint64 generation = 0;
  FileId file;
};

// Keyed by the Database object's address. Nothing here removes an entry; the generation check in
// IsAccepted rejects a stale one.
QHash<const db::Database*, AcceptedAttachment>& AcceptedAttachments() {
  static QHash<const db::Database*, AcceptedAttachment> attachments;
  return attachments;
}

}  // namespace

QStringList TJobCode::Foreign(db::Database& db, int version) {
  const Accepted& accepted = AcceptedCode();
  const std::vector<db::CodeObject> objects = db::ReadCodeObjects(db);
  QStringList foreign;

  if (version > kCurrentSchemaVersion) {
    // A later version's own code is unknown here: only what reaches beyond the file is refused.
    for (const db::CodeObject& o : objects) {
      if (accepted.engine.contains(o.Line())) continue;
      // Only engine lines are skipped here, so any object with such reach is listed even if a
      // template carries it.
      if (o.databaseTrigger || o.external || db::BlrReachesOtherDatabases(o.blr)) foreign << Described(o.Line());
    }
    return foreign;
  }

  Lines own;
  for (const db::CodeObject& o : objects)
    if (const QString line = o.Line(); !accepted.engine.contains(line)) own.insert(line);

  // Versions 3 to 9 carry no code. Version 10 carries the code of one revision of the template,
  // and an object of another revision is the program's all the same (an opening may add what a
  // later revision carries to a file of an earlier one): foreign is what no revision holds,
  // missing what the closest revision holds and the file lacks.
  const std::vector<Lines> none{Lines()};
  // Below version 10 the file is compared with a single empty revision, so every non-engine object
  // is foreign and nothing is missing.
  const std::vector<Lines>& revisions = version == kCurrentSchemaVersion ? accepted.revisions : none;
  Lines known;
  for (const Lines& revision : revisions) known.unite(revision);
  const Lines* closest = nullptr;
  qsizetype closestDifference = 0;
  for (const Lines& revision : revisions) {
    // Symmetric difference size: own {A,B} against revision {B,C} gives 1 + 1 = 2. The strict
    // less-than keeps the earlier revision on a tie, so the current template wins ties.
    const qsizetype difference = (own - revision).size() + (revision - own).size();
    if (!closest || difference < closestDifference) closest = &revision, closestDifference = difference;
  }

  // Sorted so that the message lists objects in a stable order.
  QStringList extra = (own - known).values();
  extra.sort();
  QSet<QString> present;
  for (const QString& line : own) present.insert(KindAndName(line));
  for (const QString& line : extra) foreign << Described(line);
  QStringList missing = (*closest - own).values();
  missing.sort();
  for (const QString& line : missing)
    if (!present.contains(KindAndName(line))) foreign << Described(line) + QStringLiteral(" (отсутствует)");
  return foreign;
}

QString TJobCode::Refusal(const QString& path, const QStringList& foreign) {
  constexpr int kShown = 10;
  QStringList shown = foreign.mid(0, kShown);
  // With 13 entries this shows 10, then "и ещё 3".
  if (foreign.size() > kShown) shown << QStringLiteral("и ещё %1").arg(foreign.size() - kShown);
  return QStringLiteral("БД не открыта: файл %1 содержит код, которого нет в БД этой программы, и мог бы выполнить "
                        "его на этом компьютере:\r%2\rФайл оставлен без изменений.")
      .arg(path, shown.join(QLatin1Char('\r')));
}

void TJobCode::MarkAccepted(const db::Database& db) {
  // Marking the same Database again replaces its earlier entry.
  AcceptedAttachments().insert(&db, AcceptedAttachment{db.Generation(), IdOf(db.DatabaseName())});
}

bool TJobCode::IsAccepted(const db::Database& db) {
  const auto it = AcceptedAttachments().constFind(&db);
  // A different generation means the Database was attached again after it was marked.
  if (it == AcceptedAttachments().constEnd() || !db.Connected() || it->generation != db.Generation()) return false;
  const FileId now = IdOf(db.DatabaseName());
  // A file renamed onto the path after marking has another inode and is not accepted.
  return now.ino != 0 && now == it->file;
}

}  // namespace kelpo
