#pragma once
// Runs SQL against a database file through Firebird's isql tool (embedded engine, the
// FIREBIRD root and the FIREBIRD_LOCK folder of the environment, as the program's), for tests that check a database file without the
// program's own data-access layer.
//
// Scripts run with SET LIST ON and end with a COMMIT; isql stops at the first failing
// statement. Rows come back as name/value pairs in select order. Text values are read
// from isql's list layout: a blob shows as its id only, so a test that needs its text
// casts it to VARCHAR, and avoids line breaks in selected values.
#include <QList>
#include <QString>
#include <QStringList>
#include <ostream>

// Readable QString values in test failure messages.
static inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace kelpo::test {

// One selected row. A NULL column reads as a null QString (isNull()), an empty text
// as an empty, non-null one.
struct IsqlRow {
  QStringList names;
  QStringList values;

  bool has(const QString& name) const;
  QString value(const QString& name) const;
  bool isNull(const QString& name) const { return value(name).isNull(); }
};

struct IsqlResult {
  bool ok = false;
  QString output;
  QString errors;
  QList<IsqlRow> rows;

  // The named column of every row that has it, in order.
  QStringList column(const QString& name) const;
};

class IsqlRunner {
 public:
  explicit IsqlRunner(QString database = QString(), QString user = QStringLiteral("SYSDBA"));

  void setDatabase(const QString& database) { database_ = database; }
  const QString& database() const { return database_; }

  // Runs the statements (each ended by ";") and commits.
  IsqlResult run(const QString& script) const;

  // Prepares one statement without running it. Named parameters (":NAME") are sent as
  // "?", as a client library does.
  IsqlResult prepare(const QString& statement) const;

  // The rows of a script of select statements; empty when the script fails.
  QList<IsqlRow> rows(const QString& script) const { return run(script).rows; }

  // The single value of a one-row, one-column select; a null QString on failure.
  QString scalar(const QString& select) const;

  static QList<IsqlRow> parseList(const QString& output);

 private:
  IsqlResult exec(const QString& script) const;

  QString database_;
  QString user_;
};

}  // namespace kelpo::test
