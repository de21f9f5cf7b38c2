#pragma once
// Whether a job file carries only the program's own code. A job file may come from anyone, and
// the embedded engine would run whatever triggers, routines, computed columns, defaults, checks
// or expression indexes it carries inside this process, with this user's rights. Before any
// statement that could fire a trigger or call a routine, the file's code-carrying objects
// (db/codeobjects.h) are compared with what the engine itself puts into every database and
// with the code of the schema version the file claims: none for versions 3 to 9, for version
// 10 the code of one revision of the template the program has shipped (the current one, taken
// from the built template, and the earlier ones, db/kelpo10.code). A file above version 10 is
// taken as it is unless it carries code that acts beyond the file: database triggers, external
// functions and filters, external tables, or statements run on another database.
//
// User-interface thread only.
#include <QString>
#include <QStringList>

namespace kelpo {

namespace db {
class Database;
}

class TJobCode {
 public:
  // What of the file that db is attached to does not belong to schema version `version`, as
  // the user reads it ("триггер KATALOG_X", "поле KATALOG.F"); empty when the file is
  // accepted. Throws DbError when the system tables cannot be read.
  static QStringList Foreign(db::Database& db, int version);

  // The message for a refused file: at most ten of the objects, then "и ещё N".
  static QString Refusal(const QString& path, const QStringList& foreign);

  // db's present attachment passed the check: its file may be handed to the report interpreter,
  // which cannot switch database triggers off, while db stays attached to that very file.
  static void MarkAccepted(const db::Database& db);
  // True while db is attached as it was when marked and its path still names that file.
  static bool IsAccepted(const db::Database& db);
};

}  // namespace kelpo
