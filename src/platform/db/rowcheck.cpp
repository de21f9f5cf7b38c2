/*
 * Builds the re-reading select for an update from the update's own text by regular expressions. It
 * also supplies the messages and the NULL-aware equality used when the re-read values are
 * compared.
 */
#include "platform/db/rowcheck.h"

#include <QRegularExpression>
#include <QStringList>

#include "platform/db/sqltext.h"

namespace kelpo::db::rowcheck {
namespace {

// The SET list split at its top-level commas.
QStringList SplitAssignments(const QString& list) {
  // Each single quote flips the state, so a doubled quote inside a literal flips twice and stays
  // quoted. Example: "A = :A, B = COALESCE(:B, 0)" gives two parts.
  QStringList parts;
  int depth = 0;
  bool quoted = false;
  qsizetype start = 0;
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QChar c = list[i];
    if (c == u'\'') quoted = !quoted;
    if (quoted) continue;
    if (c == u'(') ++depth;
    if (c == u')') --depth;
    if (c == u',' && depth == 0) {
      parts << list.mid(start, i - start);
      start = i + 1;
    }
  }
  parts << list.mid(start);
  return parts;
}

}  // namespace

QString CheckSelect(const QString& update) {
  // Capture 1 is the table, optionally in double quotes; capture 2 is the SET list, taken lazily
  // up to the first WHERE with whitespace around it.
  static const QRegularExpression shape(QStringLiteral(R"(^\s*UPDATE\s+("?[\w$]+"?)\s+SET\s+(.*?)\s+WHERE\s)"),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression plain(QStringLiteral(R"(^\s*("?[\w$]+"?)\s*=\s*:([\w$]+)\s*$)"));
  static const QRegularExpression uuid(QStringLiteral(R"(^\s*("?[\w$]+"?)\s*=\s*CHAR_TO_UUID\s*\(\s*:([\w$]+)\s*\)\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = shape.match(update);
  const QString where = sql::WhereClause(update);
  if (!m.hasMatch() || where.isEmpty()) return {};
  QStringList columns;
  // Assignments of other shapes are not read back. Example: "SET NAME = :NAME, ID =
  // CHAR_TO_UUID(:ID), N = N + 1" gives "NAME as NAME, TRIM(UUID_TO_CHAR(ID)) as ID".
  for (const QString& assignment : SplitAssignments(m.captured(2))) {
    if (const QRegularExpressionMatch p = plain.match(assignment); p.hasMatch())
      columns << p.captured(1) + QStringLiteral(" as ") + p.captured(2);
    else if (const QRegularExpressionMatch u = uuid.match(assignment); u.hasMatch())
      columns << QStringLiteral("TRIM(UUID_TO_CHAR(%1)) as %2").arg(u.captured(1), u.captured(2));
  }
  if (columns.isEmpty()) return {};
  return QStringLiteral("select %1 from %2 where %3 with lock").arg(columns.join(QStringLiteral(", ")), m.captured(1), where);
}

QString GoneMessage() {
  return QStringLiteral(
      "Запись не сохранена: в базе данных её больше нет (удалена другим пользователем?). Набранное осталось в форме.");
}

QString LockConflictMessage() {
  return QStringLiteral("Запись сейчас сохраняет другой пользователь; попробуйте ещё раз");
}

bool SameValue(const QVariant& a, const QVariant& b) {
  // Example: NULL against NULL is equal, NULL against 0 is not; otherwise QVariant equality
  // decides.
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
  return a == b;
}

}  // namespace kelpo::db::rowcheck
