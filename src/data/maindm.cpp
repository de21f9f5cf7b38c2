/*
 * Sets up the full system's main data module over three connections: the inherited server
 * connection ibase, the thumbnail connection ibaseSmall and the report connection ibaseRep, each
 * with its own read and write transactions. The constructor fixes character sets, dialects and
 * transactions, holds the report groups in memory as master of Reports, and prepares the settings
 * datasets' statements. The remaining methods share the inherited Query, which reads in ReadTrans
 * between calls, and smWQuery, which commits each statement on the thumbnail database.
 */
#include "data/maindm.h"

#include <QIODevice>
#include <algorithm>

#include "common/fileprocs.h"
#include "common/vars.h"

namespace kelpo {

TMainDM::TMainDM()
    : smReadTrans(ibaseSmall, db::Transaction::ReadOptions()),
      smWriteTrans(ibaseSmall, db::Transaction::WriteOptions()),
      smWQuery(ibaseSmall, &smWriteTrans),
      repReadTrans(ibaseRep, db::Transaction::ReadOptions()),
      repWriteTrans(ibaseRep, db::Transaction::WriteOptions()),
      RepGroups(ibaseRep),
      DSRepGroups(&RepGroups),
      Reports(ibaseRep),
      DSReports(&Reports),
      Arhive(ibase),
      DSArhive(&Arhive),
      Users(ibase),
      DSUsers(&Users),
      SpellExceptions(ibase),
      DSSpellExceptions(&SpellExceptions),
      ArchiveStyles(ibase),
      DSArchiveStyles(&ArchiveStyles) {
  // ibase gets only its character set here; ibaseSmall and ibaseRep are also set to dialect 3.
  ibase.SetCharSet(QStringLiteral("UTF8"));
  ibaseSmall.SetSqlDialect(3);
  ibaseSmall.SetCharSet(QStringLiteral("UTF8"));
  SetupTransactions(ibaseSmall, smReadTrans, smWriteTrans);
  // Each statement of SaveSmallImage and DeleteSmallImage is thus committed on its own.
  smWQuery.SetAutoCommit(true);

  ibaseRep.SetSqlDialect(3);
  ibaseRep.SetCharSet(QStringLiteral("UTF8"));
  SetupTransactions(ibaseRep, repReadTrans, repWriteTrans);
  // RepGroups keeps its rows in memory rather than reading them from a database, so it needs its
  // field list before SetRepGroups fills it.
  RepGroups.SetMemoryFields({{QStringLiteral("ID"), db::FieldType::Integer}, {QStringLiteral("NAME"), db::FieldType::String}});
  Reports.SetTransaction(&repReadTrans);
  Reports.SetUpdateTransaction(&repWriteTrans);
  Reports.SetSelectSQL(QStringLiteral("SELECT ID_TABLE, NAME, GUID, PARAMS, FNAME FROM REPORTS where ID_TABLE=:ID order by NAME"));
  // Reports is the detail of RepGroups: its :ID takes the current group's ID.
  Reports.SetMasterSource(&DSRepGroups);
  // The order given does not matter, since SetRepGroups sorts by ID.
  SetRepGroups({{1, QStringLiteral("Фонды")},
                {2, QStringLiteral("Описи")},
                {3, QStringLiteral("Дела")},
                {4, QStringLiteral("Документы")},
                {5, QStringLiteral("Учреждения - фондообразователи")},
                {6, QStringLiteral("Лица - фондообразователи")},
                {8, QStringLiteral("Статистика пользователей")},
                {9, QStringLiteral("Персональный состав")}});
  SetUpSettingsDataSets();
}

void TMainDM::SetUpSettingsDataSets() {
  // All four settings datasets read in ReadTrans and write in WriteTrans, committing each change.
  for (db::Dataset* ds : {&Arhive, &Users, &SpellExceptions, &ArchiveStyles}) {
    ds->SetTransaction(&ReadTrans);
    ds->SetUpdateTransaction(&WriteTrans);
    ds->SetAutoCommit(true);
  }
  const QString archive = QStringLiteral(
      "select ID, NAME, SHORTNAME, CODENAME, COUNTRY, OBLAST, IND, CITY, ADRES, HOUSE, CONTACT, DOLGNOST, PHONE, "
      "FAX, SITE, EMAIL, PRIM, FOTO from ARCHIVES ");
  // Arhive gets no insert or delete statement, so the archive card can only be edited.
  Arhive.SetSelectSQL(archive + QStringLiteral("where ID=:IDA"));
  Arhive.SetUpdateSQL(QStringLiteral(
      "update ARCHIVES set NAME=:NAME, SHORTNAME=:SHORTNAME, CODENAME=:CODENAME, COUNTRY=:COUNTRY, OBLAST=:OBLAST, "
      "IND=:IND, CITY=:CITY, ADRES=:ADRES, HOUSE=:HOUSE, CONTACT=:CONTACT, DOLGNOST=:DOLGNOST, PHONE=:PHONE, FAX=:FAX, "
      "SITE=:SITE, EMAIL=:EMAIL, PRIM=:PRIM, FOTO=:FOTO where ID=:OLD_ID"));
  Arhive.SetRefreshSQL(archive + QStringLiteral("where ID=:OLD_ID"));

  // Keys are read as text through UUID_TO_CHAR and written back through CHAR_TO_UUID, so :OLD_GUID
  // is the text form; TRIM strips any padding.
  const QString users = QStringLiteral(
      "select TRIM(UUID_TO_CHAR(GUID)) as GUID, IDA, FIRST_NAME, SECOND_NAME, THIRD_NAME, DOLGNOST, PHONE, MOBILE, "
      "EMAIL, ICQ, PRIM, PASSWD, DIRECTOR, FOTO from USERS ");
  Users.SetSelectSQL(users + QStringLiteral("where IDA=:IDA order by FIRST_NAME, SECOND_NAME"));
  Users.SetInsertSQL(QStringLiteral(
      "insert into USERS (GUID, IDA, FIRST_NAME, SECOND_NAME, THIRD_NAME, DOLGNOST, PHONE, MOBILE, EMAIL, ICQ, PRIM, "
      "PASSWD, DIRECTOR, FOTO) values (CHAR_TO_UUID(:GUID), :IDA, :FIRST_NAME, :SECOND_NAME, :THIRD_NAME, :DOLGNOST, "
      ":PHONE, :MOBILE, :EMAIL, :ICQ, :PRIM, :PASSWD, :DIRECTOR, :FOTO)"));
  Users.SetUpdateSQL(QStringLiteral(
      "update USERS set FIRST_NAME=:FIRST_NAME, SECOND_NAME=:SECOND_NAME, THIRD_NAME=:THIRD_NAME, DOLGNOST=:DOLGNOST, "
      "PHONE=:PHONE, MOBILE=:MOBILE, EMAIL=:EMAIL, ICQ=:ICQ, PRIM=:PRIM, PASSWD=:PASSWD, DIRECTOR=:DIRECTOR, FOTO=:FOTO "
      "where GUID=CHAR_TO_UUID(:OLD_GUID)"));
  Users.SetDeleteSQL(QStringLiteral("delete from USERS where GUID=CHAR_TO_UUID(:OLD_GUID)"));
  Users.SetRefreshSQL(users + QStringLiteral("where GUID=CHAR_TO_UUID(:OLD_GUID)"));
  // A new user gets a fresh key, the current archive CurIDA and DIRECTOR 0 before anything is
  // typed.
  Users.SetAfterInsert([this](db::Dataset& ds) {
    ds.FieldByName(QStringLiteral("GUID")).SetAsString(GetGuid());
    ds.FieldByName(QStringLiteral("IDA")).SetAsInteger(CurIDA);
    ds.FieldByName(QStringLiteral("DIRECTOR")).SetAsInteger(0);
  });

  const QString exceptions = QStringLiteral("select TRIM(UUID_TO_CHAR(GUID)) as GUID, IDA, TEXT from SPELLEXCEPTIONS ");
  SpellExceptions.SetSelectSQL(exceptions + QStringLiteral("where IDA=:IDA order by TEXT"));
  SpellExceptions.SetInsertSQL(
      QStringLiteral("insert into SPELLEXCEPTIONS (GUID, IDA, TEXT) values (CHAR_TO_UUID(:GUID), :IDA, :TEXT)"));
  SpellExceptions.SetUpdateSQL(QStringLiteral("update SPELLEXCEPTIONS set TEXT=:TEXT where GUID=CHAR_TO_UUID(:OLD_GUID)"));
  SpellExceptions.SetDeleteSQL(QStringLiteral("delete from SPELLEXCEPTIONS where GUID=CHAR_TO_UUID(:OLD_GUID)"));
  SpellExceptions.SetRefreshSQL(exceptions + QStringLiteral("where GUID=CHAR_TO_UUID(:OLD_GUID)"));
  SpellExceptions.SetAfterInsert([this](db::Dataset& ds) {
    ds.FieldByName(QStringLiteral("GUID")).SetAsString(GetGuid());
    ds.FieldByName(QStringLiteral("IDA")).SetAsInteger(CurIDA);
  });

  const QString styles = QStringLiteral(
      "select ID, SHORTNAME as ARCHIVE, BRUSHCOLOR, FONTNAME, FONTSIZE, FONTSTYLE, FONTCOLOR from ARCHIVES ");
  // Lists every archive, with SHORTNAME shown as ARCHIVE; updates write back only the five style
  // columns.
  ArchiveStyles.SetSelectSQL(styles + QStringLiteral("order by ID"));
  ArchiveStyles.SetUpdateSQL(QStringLiteral(
      "update ARCHIVES set BRUSHCOLOR=:BRUSHCOLOR, FONTNAME=:FONTNAME, FONTSIZE=:FONTSIZE, FONTSTYLE=:FONTSTYLE, "
      "FONTCOLOR=:FONTCOLOR where ID=:OLD_ID"));
  ArchiveStyles.SetRefreshSQL(styles + QStringLiteral("where ID=:OLD_ID"));
}

TMainDM::~TMainDM() {
  // The thumbnail connection is closed first, then the report connection.
  CloseSmallBase();
  ibaseRep.Close();
}

void TMainDM::SaveUserParam(const QString& Name, const QString& Value) {
  // This return comes before back is built, so Query's transaction is left untouched here.
  if (UseServerParams == 0) return;
  // Query goes back to reading whatever happens: a read left in a write transaction would
  // keep that transaction open.
  struct BackToReading {
    TMainDM& dm;
    // Runs on the normal return and also while the catch block rethrows, after the rollback.
    ~BackToReading() {
      dm.Query.Close();
      dm.Query.SetTransaction(&dm.ReadTrans);
    }
  } back{*this};
  Query.Close();
  Query.SetTransaction(&WriteTrans);
  // Matching on (IDA, GUID_USER, NAME) makes a second save of the same name replace the value;
  // with Name upper-cased, "Width" and "WIDTH" land in one row.
  Query.SetSQL(QStringLiteral(
      "update or insert into PARAMS (IDA, GUID_USER, NAME, PVALUE) "
      "values (:IDA, CHAR_TO_UUID(:GUID_USER), :NAME, :VALUE) matching (IDA, GUID_USER, NAME)"));
  Query.ParamByName(QStringLiteral("VALUE")).SetString(Value);
  Query.ParamByName(QStringLiteral("IDA")).SetInteger(CurIDA);
  Query.ParamByName(QStringLiteral("GUID_USER")).SetString(UserGuid);
  Query.ParamByName(QStringLiteral("NAME")).SetString(Name.toUpper());
  try {
    Query.ExecQuery();
    Query.Close();
    WriteTrans.Commit();
  } catch (...) {
    Query.Close();
    WriteTrans.Rollback();
    throw;
  }
}

QString TMainDM::GetDefaultFolderPath(int Kod) {
  QString result;
  Query.Close();
  Query.SetSQL(QStringLiteral("select netpath, localpath from netfolders where IDA=:IDA and KOD=:KOD and DEFSEL=1"));
  Query.ParamByName(QStringLiteral("IDA")).SetInteger(CurIDA);
  Query.ParamByName(QStringLiteral("KOD")).SetInteger(Kod);
  Query.ExecQuery();
  // When several folders of this kind are marked default, only the first row read is used.
  if (!Query.Eof())
    result = NetFolderPath(Query.FieldByName(QStringLiteral("NETPATH")).AsString(),
                           Query.FieldByName(QStringLiteral("LOCALPATH")).AsString());
  Query.Close();
  return result;
}

QString TMainDM::GetDefaultFolderGuid(int Kod) {
  QString result;
  Query.Close();
  Query.SetSQL(QStringLiteral(
      "select TRIM(UUID_TO_CHAR(GUID)) as GUID from netfolders where IDA=:IDA and KOD=:KOD and DEFSEL=1"));
  Query.ParamByName(QStringLiteral("IDA")).SetInteger(CurIDA);
  Query.ParamByName(QStringLiteral("KOD")).SetInteger(Kod);
  Query.ExecQuery();
  if (!Query.Eof()) result = Query.FieldByName(QStringLiteral("GUID")).AsString();
  Query.Close();
  return result;
}

void TMainDM::SelectSmallBase(int Ida) {
  TSmallBase base;
  // A linear search. An archive with no entry leaves base at its defaults, so DBName is empty.
  for (const TSmallBase& entry : SmallBases) {
    if (entry.IDA == Ida) {
      base = entry;
      break;
    }
  }
  // Reconnects only when the database name changes: selecting the archive already connected skips
  // this.
  if (ibaseSmall.DatabaseName() != base.DBName) {
    CloseSmallBase();
    ibaseSmall.SetDatabaseName(base.DBName);
    ibaseSmall.SetUserName(base.User);
    ibaseSmall.SetPassword(base.Password);
    ibaseSmall.Open();
  }
  // Covers the case of an unchanged name on a closed connection, e.g. after CloseSmallBase.
  if (!ibaseSmall.Connected()) ibaseSmall.Open();
}

void TMainDM::CloseSmallBase() {
  if (ibaseSmall.Connected()) ibaseSmall.Close();  // closes its datasets too
}

void TMainDM::SaveSmallImage(const QString& Guid, QIODevice& Stream) {
  if (!ibaseSmall.Connected()) ibaseSmall.Open();
  // Rewinds before reading so the whole stream is stored wherever it stood, then rewinds again so
  // the caller finds it at its start.
  Stream.seek(0);
  const QByteArray bytes = Stream.readAll();
  Stream.seek(0);
  smWQuery.Close();
  smWQuery.SetSQL(QStringLiteral("update or insert into IMAGES (GUID,SMALL) VALUES(CHAR_TO_UUID(:G),:SMALL)"));
  smWQuery.ParamByName(QStringLiteral("G")).SetString(Guid);
  smWQuery.ParamByName(QStringLiteral("SMALL")).SetBytes(bytes);
  smWQuery.ExecQuery();
  smWQuery.Close();
}

void TMainDM::DeleteSmallImage(const QString& Guid) {
  // Unlike SaveSmallImage this never opens ibaseSmall, so the thumbnail database must already be
  // connected.
  smWQuery.Close();
  smWQuery.SetSQL(QStringLiteral("delete from IMAGES where GUID=CHAR_TO_UUID(:G)"));
  smWQuery.ParamByName(QStringLiteral("G")).SetString(Guid);
  smWQuery.ExecQuery();
  smWQuery.Close();
}

void TMainDM::SetRepGroups(std::vector<std::pair<int, QString>> groups) {
  // stable_sort keeps groups with equal IDs in the order given.
  std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::vector<QVariant>> rows;
  for (const auto& [id, name] : groups) rows.push_back({id, name});
  RepGroups.SetMemoryRows(std::move(rows));
}

void TMainDM::OpenReportDataSets() {
  if (!ibaseRep.Connected()) ibaseRep.Open();
  // RepGroups opens before Reports, which takes its :ID from the current group.
  RepGroups.Open();
  Reports.Open();
}

}  // namespace kelpo
