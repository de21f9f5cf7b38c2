/*
 * Runs scripts through an isql child process and turns its list-mode output into rows. run wraps a
 * script with list mode, blob display off and a final COMMIT; prepare rewrites named parameters
 * and asks only for the plan; scalar takes the single value of a run. exec starts isql with the
 * user, the UTF8 connection character set and the database, feeds the script on standard input,
 * and judges success by exit status, exit code and empty standard error. parseList then splits the
 * output into rows at blank lines.
 */
#include "data/isqlrunner.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace kelpo::test {

namespace {

// isql's list layout: the column name left-aligned in 32 characters, then the value.
constexpr int kValueColumn = 32;
// isql's text for a NULL column; parseList turns it into a null QString.
const QString kNull = QStringLiteral("<null>");

QString IsqlProgram() {
  // The names are tried in order; when neither is found, the plain name is still returned, so a
  // failed start is reported through errorString in exec.
  for (const char* name : {"isql-fb", "isql-fb3"}) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!path.isEmpty()) return path;
  }
  return QStringLiteral("isql-fb");
}

}  // namespace

bool IsqlRow::has(const QString& name) const { return names.contains(name, Qt::CaseInsensitive); }

QString IsqlRow::value(const QString& name) const {
  // Names compare case-insensitively, and the first matching column wins when a name appears
  // twice.
  for (qsizetype i = 0; i < names.size(); ++i)
    if (names[i].compare(name, Qt::CaseInsensitive) == 0) return values[i];
  return QString();
}

QStringList IsqlResult::column(const QString& name) const {
  QStringList list;
  // Rows without the column are skipped, so the list can be shorter than rows.
  for (const IsqlRow& row : rows)
    if (row.has(name)) list << row.value(name);
  return list;
}

IsqlRunner::IsqlRunner(QString database, QString user)
    : database_(std::move(database)), user_(std::move(user)) {}

IsqlResult IsqlRunner::run(const QString& script) const {
  return exec(QStringLiteral("SET LIST ON;\nSET BLOB OFF;\n") + script +
              QStringLiteral("\nCOMMIT;\n"));
}

IsqlResult IsqlRunner::prepare(const QString& statement) const {
  // Matches ":" followed by a letter or underscore and then letters, digits, "_" or "$"; for
  // example "where GUID = :G" becomes "where GUID = ?".
  static const QRegularExpression param(QStringLiteral(":[A-Za-z_][A-Za-z0-9_$]*"));
  QString sql = statement;
  sql.replace(param, QStringLiteral("?"));
  sql = sql.trimmed();
  // Adds the terminator, so a statement given without ";" still runs.
  if (!sql.endsWith(QLatin1Char(';'))) sql += QLatin1Char(';');
  return exec(QStringLiteral("SET PLANONLY ON;\n") + sql + QStringLiteral("\n"));
}

QString IsqlRunner::scalar(const QString& select) const {
  const IsqlResult r = run(select);
  // A failed run, zero or several rows, or several columns all give a null QString, as does a
  // single NULL value.
  if (!r.ok || r.rows.size() != 1 || r.rows[0].values.size() != 1) return QString();
  return r.rows[0].values[0];
}

IsqlResult IsqlRunner::exec(const QString& script) const {
  IsqlResult result;
  QProcess isql;
  isql.setProgram(IsqlProgram());
  // -q quiets isql and -b makes it stop at the first error; the UTF8 character set matches the
  // toUtf8 and fromUtf8 used on the script and the output.
  isql.setArguments({QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), user_,
                     QStringLiteral("-ch"), QStringLiteral("UTF8"), database_});
  isql.start();
  if (!isql.waitForStarted(10000)) {
    result.errors = QStringLiteral("isql did not start: ") + isql.errorString();
    return result;
  }
  isql.write(script.toUtf8());
  // Closing standard input ends isql's input, so it exits after the last statement.
  isql.closeWriteChannel();
  // After two minutes isql is killed and waited for; ok stays false and any output is dropped.
  if (!isql.waitForFinished(120000)) {
    isql.kill();
    isql.waitForFinished();
    result.errors = QStringLiteral("isql did not finish");
    return result;
  }
  result.output = QString::fromUtf8(isql.readAllStandardOutput());
  result.errors = QString::fromUtf8(isql.readAllStandardError());
  // Any text on standard error counts as a failure, even when the exit code is 0.
  result.ok = isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0 &&
              result.errors.trimmed().isEmpty();
  result.rows = parseList(result.output);
  return result;
}

QList<IsqlRow> IsqlRunner::parseList(const QString& output) {
  QList<IsqlRow> rows;
  IsqlRow row;
  // A row is kept only if it has at least one column, so several blank lines in a row add no empty
  // rows.
  auto flush = [&] {
    if (!row.names.isEmpty()) rows << row;
    row = IsqlRow();
  };
  for (const QString& line : output.split(QLatin1Char('\n'))) {
    if (line.trimmed().isEmpty()) {
      flush();
      continue;
    }
    // The first 32 characters hold the padded column name. A line whose head is empty or contains
    // a space is other output and is skipped; for example "HELD" padded to 32 and then "7" gives
    // HELD = "7".
    const QString name = line.left(kValueColumn).trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char(' '))) continue;  // not a list line
    // Trailing padding is removed, so a text that ends in spaces loses them. A line no longer than
    // the name column yields a null value here.
    QString value = line.mid(kValueColumn);
    while (value.endsWith(QLatin1Char(' '))) value.chop(1);
    row.names << name;
    // "<null>" becomes a null QString, and the null value of a short line becomes "", which keeps
    // an empty text apart from NULL.
    row.values << (value == kNull ? QString() : value.isNull() ? QStringLiteral("") : value);
  }
  // Keeps the last row when the output does not end with a blank line.
  flush();
  return rows;
}

}  // namespace kelpo::test
