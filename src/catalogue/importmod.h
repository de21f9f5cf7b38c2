#pragma once
// The exchange between a job file and the full archive system's server database: import of a
// job file's archival files and documents, or catalogue cards, into the current archive (with
// their page images when the user wants them), export of the server's records of the current
// fond and inventory, or of the archive's cards, into a job file. Full-system code: it works
// through MainDM and DM, which this edition never creates, and only the base menus' "Импорт"
// and "Экспорт" start it.
//
// The job file is opened by its plain path like every job file here: the engine runs in the
// process (Debian's server runs as its own user and cannot read the user's files), so no login
// is asked for. User-interface thread only.
#include <QString>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace kelpo {

namespace db {
class Dataset;
}
class TProgressPanel;

class TImportDM {
 public:
  // The dialogs start in FDB/ (in terminal mode FDB/<user>/) of the program folder.
  TImportDM();
  ~TImportDM();
  TImportDM(const TImportDM&) = delete;
  TImportDM& operator=(const TImportDM&) = delete;

  db::Database ImportBase;
  db::Transaction ReadTrans;
  db::Transaction WriteTrans;
  db::Query Query;   // reads the job file
  db::Query wquery;  // writes the job file, committing after each statement

  // The progress panel of the main window (MainForm.Splash); may be null (nothing shown).
  TProgressPanel* Splash = nullptr;
  QString DialogFolder;

  // Connects ImportBase to a job file of schema version 10 or later; false after the message.
  bool OpenBase(const QString& FileName);
  // DataSet: DM's files (Delo), documents (Docs1) or cards (Docs): the kind of records.
  void Import(db::Dataset* DataSet);
  void Export(db::Dataset* DataSet);
  // The next page number of a server record (1 without pages).
  int GetNom(const QString& Guid, int IDA);

 private:
  bool importPages(const QString& condition, int total);
  void progress(const QString& text, int done, int total);
};

// The exchange module of the base menus, made on first use; null until then.
extern TImportDM* ImportDM;

}  // namespace kelpo
