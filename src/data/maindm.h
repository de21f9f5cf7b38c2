#pragma once
// The full archive system's main data module on its server database: user parameters, the
// default network folders, the archives' thumbnail databases and the report lists. This edition
// never creates it (start-up fixes the mode at 7 and MainDM stays null); it works whenever the
// full system's modes create it with a server connection (ibase named "host/port:path").
//
// User-interface thread only. Operations let engine errors pass to the caller.
#include <QString>
#include <utility>
#include <vector>

#include "common/vars.h"
#include "data/basedm.h"

class QIODevice;

namespace kelpo {

// One archive's thumbnail database and its login.
struct TSmallBase {
  int IDA = 0;
  QString DBName;
  QString User;
  QString Password;
};

class TMainDM : public TBaseDM {
 public:
  TMainDM();
  ~TMainDM() override;

  // The thumbnail connection (UTF8, dialect 3) with its transactions and the writing query
  // that commits after each statement.
  db::Database ibaseSmall;
  db::Transaction smReadTrans;
  db::Transaction smWriteTrans;
  db::Query smWQuery;
  // One entry per archive, filled by the full system.
  std::vector<TSmallBase> SmallBases;

  // The server connection as the report server is told it (database path on the server, user,
  // password), set by the full system when it connects. Holds a password: never logged.
  TConParams ServerCon;

  // The report connection with its transactions; its database is set by the full system.
  db::Database ibaseRep;
  db::Transaction repReadTrans;
  db::Transaction repWriteTrans;
  // The groups of reports by object type (ID, NAME), in memory, sorted by ID (the report
  // frame's ReportType values, set up at creation); the reports of the current group on the
  // report connection.
  db::Dataset RepGroups;
  db::DataSource DSRepGroups;
  db::Dataset Reports;
  db::DataSource DSReports;

  // The settings pages' datasets on the server connection (read in ReadTrans, each change
  // committed): the card of archive :IDA, the users of archive :IDA (a new one gets a key and
  // the archive), the spelling exceptions of archive :IDA and the style list of every archive.
  db::Dataset Arhive;
  db::DataSource DSArhive;
  db::Dataset Users;
  db::DataSource DSUsers;
  db::Dataset SpellExceptions;
  db::DataSource DSSpellExceptions;
  db::Dataset ArchiveStyles;
  db::DataSource DSArchiveStyles;

  // Stores the current user's parameter Name (upper case) of the current archive, adding the
  // row when it is missing. Does nothing while UseServerParams is 0. A failed write is rolled
  // back; Query reads in ReadTrans again in every case.
  void SaveUserParam(const QString& Name, const QString& Value);
  // The path (NetFolderPath of the row) and the key of the current archive's (CurIDA) default
  // network folder of kind Kod; empty when there is none.
  QString GetDefaultFolderPath(int Kod);
  QString GetDefaultFolderGuid(int Kod);
  // Connects the thumbnail connection to the database of archive Ida (reconnecting only when
  // that is another database). An archive without an entry fails to connect to an empty name.
  void SelectSmallBase(int Ida);
  void CloseSmallBase();
  // Stores the whole of Stream as the thumbnail of page Guid (added or replaced) and leaves
  // Stream at its start.
  void SaveSmallImage(const QString& Guid, QIODevice& Stream);
  // Removes the thumbnail of page Guid from the connected thumbnail database.
  void DeleteSmallImage(const QString& Guid);
  // The rows of RepGroups (ID, NAME), shown sorted by ID from its next opening.
  void SetRepGroups(std::vector<std::pair<int, QString>> groups);
  // Connects the report connection when needed, then opens RepGroups and Reports.
  void OpenReportDataSets();

 private:
  void SetUpSettingsDataSets();
};

}  // namespace kelpo
