#pragma once
// The main data module of this edition: opens and closes the database file of a typing job and
// owns the datasets every typing screen binds to (archival files, the documents of the current
// file, catalogue cards, the six reference books), the page-image export queries, the second
// connection of the schema upgrade, the report lists and the image lists of the screens.
//
// User-interface thread only. Created once at start-up (the globals KelpoDM and BaseDM hold it);
// its destruction closes the file.
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "data/basedm.h"
#include "data/imagelist.h"
#include "data/reportitem.h"

namespace kelpo {

class TUpgradeWriter;
struct TUpgradeStepInfo;
struct TCopyPlan;

inline constexpr int kCurrentSchemaVersion = 10;
inline constexpr int kOldestUpgradableVersion = 3;

class TKelpoDM : public TBaseDM {
 public:
  TKelpoDM();
  ~TKelpoDM() override;

  // The path of the file the start page opened.
  QString CurFileName;

  // Record datasets on ibase: read in ReadTrans, written in WriteTrans, each change committed.
  db::Dataset Delo;   // archival files
  db::Dataset Docs1;  // documents of the current archival file (detail of Delo by GUID)
  db::Dataset Docs;   // catalogue cards; lines 13 and 14 of its select take the card list's filters
  db::DataSource DSDelo;
  db::DataSource DSDocs1;
  db::DataSource DSDocs;
  // Reference books 1 to 6 (KSPRAV.KOD).
  db::Dataset LPSprav1, LPSprav2, LPSprav3, LPSprav4, LPSprav5, LPSprav6;
  db::DataSource DSSprav1, DSSprav2, DSSprav3, DSSprav4, DSSprav5, DSSprav6;
  // Page images of files and documents, and of cards, for the export to a folder.
  db::Query DeloExport;
  db::Query KatExport;
  // Further row sources on ibase for the upgrade steps.
  db::Query Query1;
  db::Query Query2;

  // The second connection, used only by the upgrade steps (WIN1251 until a step sets its own).
  db::Database cibase;
  db::Transaction cReadTrans;
  db::Transaction cWriteTrans;
  db::Query cWQuery;      // commits after each statement
  db::Query cSpravQuery;  // commits after each statement
  db::Query cQuery;
  db::Dataset mDataSet;   // statements set by the steps; BeforePost as the record datasets

  // The report lists: fixed rows sorted by ID.
  std::vector<TReportItem> DeloRep;     // archival-file reports
  std::vector<TReportItem> KatalogRep;  // catalogue-card reports

  TImageList ImageList;   // 16 by 16: buttons, tabs and list icons of the typing screens
  TImageList Images;      // 24 by 24
  TImageList ImageBar;    // 16 by 16
  TImageList ImageList1;  // 16 by 16: recent files of the start page, the page-image strip

  // Reference book n (1 to 6) and its data source; nullptr outside.
  db::Dataset* Sprav(int n);
  db::DataSource* DSSprav(int n);

  // Opens the job file at Path with the local login (entry 0 of Connections), bringing a file
  // of schema version 3 to 9 up to 10, and opens Docs, Delo and Docs1. False after a message
  // to the user; then no file is open, except that a missing Path, or one the engine cannot
  // open (EngineRefusesPath), leaves the open file open.
  bool OpenLocalBase(const QString& Path);
  // As OpenLocalBase with the given login, without the existence test and without upgrading:
  // a version below 10 is refused. The full system's server databases; nothing calls it here.
  bool OpenRemoteBase(const QString& Path, const QString& User, const QString& Password);
  // Closes every dataset of ibase and detaches; nothing when not connected.
  void CloseBase();

  // Ends the application after a failed login: by default it leaves the event loop (exit code
  // 1, no close question) once the current event has been handled. Tests replace it.
  std::function<void()> EndApplication;

  // One upgrade step: brings the file fname, open on ibase, from its version k to k + 1 and
  // leaves ibase open on it with UTF8; false when it failed (it has shown its own message).
  using UpgradeStep = std::function<bool(const QString& fname)>;
  // The chain by the version a step starts from: UpgradeSteps[k - kOldestUpgradableVersion]
  // for k = 3 to 9. A file whose chain has a gap is refused before anything is changed.
  std::array<UpgradeStep, kCurrentSchemaVersion - kOldestUpgradableVersion> UpgradeSteps;
  bool CanUpgradeFrom(int version) const;
  // Runs the steps from version up to 10 on ibase's file; false at the first that fails.
  bool UpgradeSchema(int version);

  // The upgrade steps (kelpodmod_upgrade*.cpp), put into UpgradeSteps at creation. Each
  // brings the file fname, open on ibase, one version up: the new file is filled from the
  // template beside it and exchanged with it, the old one stays as the backup "~k~" + name.
  // On success ibase is open on fname with UTF8; on failure "Ошибка конвертации!" with the
  // reason was shown, the new file is removed and fname is unchanged.
  bool ConvertTo4(const QString& fname);
  bool ConvertTo5(const QString& fname);
  bool ConvertTo6(const QString& fname);
  bool ConvertTo7(const QString& fname);
  bool ConvertTo8(const QString& fname);
  bool ConvertTo9(const QString& fname);
  bool ConvertTo10(const QString& fname);
  // The key of the reference entry of book Kod with the text Str, made through Q (a query on
  // the new file that commits) when the book lacks it; empty for an empty Str.
  QString GetSpravGuid(db::Query& Q, const QString& Str, int Kod);
  // Sorts out what an upgrade step ended midway (a killed process) left beside Path.
  void RecoverInterruptedUpgrade(const QString& Path);
  // Why Path cannot be opened now: another OS user has it, or another program upgrades it
  // (its files beside Path are held); empty when it can, and *claim then holds Path's claim.
  static QString ClaimedElsewhere(const QString& Path, db::FileClaim* claim);
  // After the chain: tells the user what the step from version 3 could not carry over.
  void ReportDroppedRows();

  // Handlers.
  void BeforePost(db::Dataset& DataSet);
  void DocsAfterInsert(db::Dataset& DataSet);
  void Docs1AfterInsert(db::Dataset& DataSet);
  void DeloAfterInsert(db::Dataset& DataSet);
  void LPSprav1AfterInsert(db::Dataset& DataSet);
  void DocsCalcFields(db::Dataset& DataSet);
  void Docs1CalcFields(db::Dataset& DataSet);
  void DeloCalcFields(db::Dataset& DataSet);

 private:
  void SetupRecordDataSets();
  void SetupReferenceBooks();
  void SetupUpgradeConnection();
  void SetupUpgradeSteps();
  // The frame of every step: template copy, both connections, the copy, the swap.
  bool RunUpgradeStep(const TUpgradeStepInfo& step, const QString& fname, const std::function<void()>& copy);
  bool CopyStep(const TCopyPlan& plan, const QString& fname);
  void CopyTables(const TCopyPlan& plan);
  void CopyVersion3();
  void FillReportLists();
  // Attaches ibase to path; false after ConnectFailed. A job file is attached as SYSDBA with
  // its database triggers off.
  bool Connect(const QString& path, const QString& user, const QString& password, bool jobFile);
  // Refuses the file open on ibase (message, closed, false) when it carries code beyond that
  // of schema version `version`; else marks it accepted.
  bool AcceptCode(int version);
  // After a connection failed: the message with the engine's reason, then the end.
  void ConnectFailed(const db::DbError& error);
  // Shows why the file is not taken, closes it, false.
  bool Refuse(const QString& message);
  // Opens Docs, Delo and Docs1; on a failure shows its message, closes the file, false.
  bool OpenDataSets();
  int ReadVersion();
  bool HasVersionGenerator();

  // While the upgrade runs: the user's file and every new file of a step, held exclusively.
  std::vector<std::unique_ptr<db::ExclusiveHold>> upgradeHolds_;
  // Rows of version 3 that fit none of its shapes, and the backup that keeps them.
  int droppedRecords_ = 0;
  int droppedPages_ = 0;
  QString droppedBackup_;
  // The step running: the new file's writer, the table and key of the row being copied.
  TUpgradeWriter* writer_ = nullptr;
  QString copyTable_;
  QString copyKey_;

  std::array<db::Dataset*, 6> sprav_;
  std::array<db::DataSource*, 6> dsSprav_;
};

}  // namespace kelpo
