#pragma once
// The objects of a database file that carry code the engine runs: triggers of every kind
// (check constraints among them), procedures, functions (also external ones), packages, views,
// computed columns, defaults, domain validations, expression indexes, BLOB filters and
// external tables, the engine's own system objects as much as anyone else's. Each object is
// summed (SHA-256) over what the engine runs: its BLR and the settings that decide when and
// how it runs; source texts and the generated names of implicit domains are left out, so two
// files made by the same script sum the same.
//
// Reading runs only selects on the system tables, which fire no trigger and call no routine.
#include <QByteArray>
#include <QString>
#include <vector>

namespace kelpo::db {

class Database;

struct CodeObject {
  // "trigger", "procedure", "function", "package", "view", "external table", "column",
  // "column default", "domain", "index", "filter".
  QString kind;
  // Its name; a column's is "TABLE.COLUMN"; a routine of a package "PACKAGE.NAME".
  QString name;
  QByteArray sum;  // hexadecimal
  // Fires on connect, disconnect, a transaction or DDL, not on a table's rows.
  bool databaseTrigger = false;
  // Runs code from outside the file: a library function, a routine of an external engine, a
  // BLOB filter, a table kept in an outside file.
  bool external = false;
  // The BLR of a trigger, procedure or function, for BlrReachesOtherDatabases.
  QByteArray blr;

  // "kind<TAB>name<TAB>sum": one line of a list of accepted code.
  QString Line() const;
  bool operator<(const CodeObject& o) const { return Line() < o.Line(); }
};

// Every code-carrying object of the file db is attached to, sorted by Line(). Throws DbError.
std::vector<CodeObject> ReadCodeObjects(Database& db);

// True when the BLR runs EXECUTE STATEMENT with a data source (ON EXTERNAL), or runs a
// statement whose text is not a literal or names EXTERNAL, or cannot be read.
bool BlrReachesOtherDatabases(const QByteArray& blr);

}  // namespace kelpo::db
