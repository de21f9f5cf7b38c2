/*
 * Moves catalogue records, and optionally their page images, between the server and a standalone
 * Firebird job file. OpenBase opens the file and refuses it unless its VERSION generator exists,
 * is above 9 and TJobCode finds nothing foreign. Import copies cards (KTYPE 0) or other records
 * from the file to the server through MainDM->WQuery under one commit, then the pages; Export
 * copies the matching CurIDA records into the file, made from a template when new. Query and
 * wquery work on the file, each with its own transaction, while the server side uses MainDM's
 * queries.
 */
#include "catalogue/importmod.h"

#include <QBuffer>
#include <QFile>
#include <cerrno>
#include <cmath>
#include <exception>

#include "common/fileprocs.h"
#include "common/sharedplaces.h"
#include "common/programfolder.h"
#include "common/vars.h"
#include "controls/progresspanel.h"
#include "platform/system/systemerror.h"
#include "platform/ui/kelpoapplication.h"
#include "data/dmod.h"
#include "data/jobcode.h"
#include "data/maindm.h"
#include "frames/basemainframe.h"
#include "frames/basepanelframe.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/filedialogs.h"

namespace kelpo {
namespace {

const QString kOldFormat = QStringLiteral("Внимание!\rБД имеет устаревший формат!");
const QString kLoadFailed = QStringLiteral("Ошибка при загрузке файла!");
// Ends in "where" so each caller appends its condition; the six ksprav joins give reference texts
// under the aliases the insert statements map back to keys through getspravguid.
const QString kRecordSelect = QStringLiteral("Select TRIM(UUID_TO_CHAR(k.GUID)) as GUID,DATE1,DATE2,NAME,PRIM,DATASORT,COMMENT,KTYPE, KCODE,TRIM(UUID_TO_CHAR(GUID_PARENT)) as GUID_PARENT,KOLLIST,k1.text as PODLINNOST, k2.text as LANGUAGE,k3.text as IZO,k4.text as KODFOTO,k5.text as MESTO,k6.text as SOHRANNOST, KOLPISEM,KOLTELE,IND,FNOM,FLITER,USERIM,ONOM,OLITER,BEGYEAR,ENDYEAR,DNOM,DLITER,LNOM,LISTS from KATALOG k left join ksprav k1 on k.gpodlinnost=k1.guid left join ksprav k2 on k.glanguage=k2.guid left join ksprav k3 on k.gizo=k3.guid left join ksprav k4 on k.gkodfoto=k4.guid left join ksprav k5 on k.gmesto=k5.guid left join ksprav k6 on k.gsohrannost=k6.guid where");
// Parameter names equal the select's column names apart from case, so copyColumns fills most of
// them; ida, the user keys, guid_fond and guid_opis have no column and are bound per row. The name
// is trimmed of spaces and then of a surrounding CR-LF sequence.
const QString kImportRecord = QStringLiteral("update or insert into KATALOG (guid,ida,date1,date2,name,prim,datasort,comment,ktype, guid_parent,guid_fond,guid_opis,guid_iuser,guid_uuser,idate,udate,kcode,fnom,fliter, userim,onom,oliter,begyear,endyear,dnom,dliter,lnom,lists,ind,kollist,gpodlinnost, kolpisem,koltele,glanguage,gizo,gkodfoto,gmesto,gsohrannost ) VALUES( char_to_uuid(:guid),:ida,:date1,:date2,trim(both ascii_char(13)||ascii_char(10) from trim(:name)),:prim,:datasort,:comment,:ktype, char_to_uuid(:guid_parent),char_to_uuid(:guid_fond),char_to_uuid(:guid_opis), char_to_uuid(:guid_iuser),char_to_uuid(:guid_uuser),'NOW','NOW',trim(:kcode),:fnom,:fliter, :userim,:onom,:oliter,:begyear,:endyear,:dnom,:dliter,:lnom,:lists, :ind,:kollist,(select guid from getspravguid(:ida,2,:podlinnost)),:kolpisem,:koltele, (select guid from getspravguid(:ida,1,:language)),(select guid from getspravguid(:ida,3,:izo)), (select guid from getspravguid(:ida,4,:kodfoto)),(select guid from getspravguid(:ida,5,:mesto)), (select guid from getspravguid(:ida,6,:sohrannost)))");
const QString kImageSelect = QStringLiteral("select TRIM(UUID_TO_CHAR(i.GUID)) as GUID,i.ID_TYPE,i.FILESIZE,i.NOM,i.HEIGHT,i.WIDTH,TRIM(UUID_TO_CHAR(i.GUID_REC)) as GUID_REC,i.ANNO,i.ORIGINAL_IMAGE,i.SMALL_IMAGE from IMAGES i left join KATALOG k on i.GUID_REC=k.GUID where");
// ORIGINAL_IMAGE and SMALL_IMAGE are not parameters: the original goes to a file and the small
// image through SaveSmallImage.
const QString kImportImage = QStringLiteral("update or insert into IMAGES (IDA,IDATE,UDATE,FILESIZE,ID_TYPE,GUID,NOM,HEIGHT,WIDTH,KOD,GUID_REC,GUID_IUSER,GUID_UUSER,GUID_FOLDER,ANNO) VALUES(:IDA,'NOW','NOW',:FILESIZE,:ID_TYPE,CHAR_TO_UUID(:GUID),:NOM,:HEIGHT,:WIDTH,:KOD,CHAR_TO_UUID(:GUID_REC),CHAR_TO_UUID(:GUID_IUSER),CHAR_TO_UUID(:GUID_UUSER),CHAR_TO_UUID(:GUID_FOLDER),:ANNO)");
// Runs against the job file: it binds no ida, user, guid_fond or guid_opis values, and
// getspravguid takes no ida there.
const QString kExportRecord = QStringLiteral("update or insert into KATALOG (guid,date1,date2,name,prim,datasort,comment,ktype, guid_parent,kcode,fnom,fliter, userim,onom,oliter,begyear,endyear,dnom,dliter,lnom,lists,ind,kollist,gpodlinnost, kolpisem,koltele,glanguage,gizo,gkodfoto,gmesto,gsohrannost ) VALUES( char_to_uuid(:guid),:date1,:date2,trim(:name),:prim,:datasort,:comment,:ktype, char_to_uuid(:guid_parent),:kcode,:fnom,:fliter, :userim,:onom,:oliter,:begyear,:endyear,:dnom,:dliter,:lnom,:lists, :ind,:kollist,(select guid from getspravguid(2,:podlinnost)),:kolpisem,:koltele, (select guid from getspravguid(1,:language)),(select guid from getspravguid(3,:izo)), (select guid from getspravguid(4,:kodfoto)),(select guid from getspravguid(5,:mesto)), (select guid from getspravguid(6,:sohrannost)))");

// Cards are told apart by dataset identity: only DM->Docs selects KTYPE=0 rows.
bool isCards(db::Dataset* ds) { return DM && ds == &DM->Docs; }

// The key of a dataset's current record; empty when it is closed or empty.
QString currentKey(db::Dataset& ds, const QString& field) {
  if (!ds.Active() || ds.IsEmpty()) return {};
  return ds.FieldByName(field).AsString();
}

// Every parameter of target named like a column of source takes that column's value.
void copyColumns(db::Query& source, db::Query& target) {
  // Fields are looked up by upper-cased parameter name; parameters without a column keep whatever
  // value they held, so per-row keys must be bound separately.
  db::Params& params = target.GetParams();
  for (int i = 0; i < params.Count(); ++i) {
    db::Param& p = params.At(i);
    if (db::Field* f = source.FindField(p.Name().toUpper())) p.SetValue(f->Value());
  }
}

void setKey(db::Query& q, const QString& name, const QString& key) {
  // An empty key becomes NULL, so char_to_uuid gets null rather than an empty string.
  if (key.isEmpty()) q.ParamByName(name).SetNull();
  else q.ParamByName(name).SetString(key);
}

}  // namespace

TImportDM* ImportDM = nullptr;

TImportDM::TImportDM()
    : ReadTrans(ImportBase, db::Transaction::ReadOptions()),
      WriteTrans(ImportBase, db::Transaction::WriteOptions()),
      Query(ImportBase, &ReadTrans),
      wquery(ImportBase, &WriteTrans) {
  ImportBase.SetSqlDialect(3);
  ImportBase.SetCharSet(QStringLiteral("UTF8"));
  // Reads use ReadTrans and writes WriteTrans by default; wquery commits each statement itself, so
  // exported rows land one by one.
  ImportBase.SetDefaultTransaction(&ReadTrans);
  ImportBase.SetDefaultUpdateTransaction(&WriteTrans);
  wquery.SetAutoCommit(true);
  DialogFolder = TerminalMode ? UserJobFolder()
                              : ProgramFolder() + QStringLiteral("FDB");
}

TImportDM::~TImportDM() { ImportBase.Close(); }

void TImportDM::progress(const QString& text, int done, int total) {
  // Worked out before the panel check; e.g. 1 of 3 rounds to 33, and a total of 0 counts as 100.
  const int p = total > 0 ? int(std::lround(100.0 * done / total)) : 100;
  if (!Splash) return;
  // The panel's label breaks lines at "\n".
  Splash->SetCaption(DialogText(text + QStringLiteral("\rВыполнено: ") + QString::number(p) + QLatin1Char('%')));
  Splash->SetPosition(p);
}

bool TImportDM::OpenBase(const QString& FileName) {
  // Any earlier file is closed first, even when FileName is empty.
  ImportBase.Close();
  if (FileName.isEmpty()) return false;
  ImportBase.SetDatabaseName(FileName);
  // A job file from anyone: as SYSDBA with its database triggers off, and checked for code
  // before anything is read from its tables.
  ImportBase.SetUserName(QStringLiteral("SYSDBA"));
  ImportBase.SetPassword(Connections[0].Password);
  ImportBase.SetNoDbTriggers(true);
  try {
    ImportBase.Open();
  } catch (const db::DbError& e) {
    ShowError(QStringLiteral("Ошибка открытия БД!\r") + e.Message());
    return false;
  }
  Query.Close();
  // A file without a VERSION generator is refused as old format.
  Query.SetSQL(QStringLiteral("SELECT count(*) FROM RDB$GENERATORS R WHERE R.RDB$GENERATOR_NAME = 'VERSION'"));
  Query.ExecQuery();
  const int generators = Query.Fields(0).AsInteger();
  Query.Close();
  if (generators == 0) {
    ShowError(kOldFormat);
    ImportBase.Close();
    return false;
  }
  Query.SetSQL(QStringLiteral("select gen_id(version, 0) from rdb$database"));
  Query.ExecQuery();
  const qint64 version = Query.Fields(0).AsInt64();
  Query.Close();
  // Versions up to 9 are refused; every refusal closes the base, so callers only need to check the
  // result.
  if (version <= 9) {
    ShowError(kOldFormat + QStringLiteral("\rИмпорт невозможен!"));
    ImportBase.Close();
    return false;
  }
  // The version is capped at 1000 before narrowing to int; any names Foreign returns refuse the
  // file with the text Refusal builds from them.
  if (const QStringList foreign = TJobCode::Foreign(ImportBase, int(qMin<qint64>(version, 1000)));
      !foreign.isEmpty()) {
    ShowError(TJobCode::Refusal(FileName, foreign));
    ImportBase.Close();
    return false;
  }
  return true;
}

void TImportDM::Import(db::Dataset* DataSet) {
  if (!MainDM || !DataSet) return;
  const QString file = FileDialogs().getOpenFileName(QStringLiteral("Импорт"), DialogFolder,
                                                     QStringLiteral("FireBird (*.fdb);;Все файлы (*)"));
  if (file.isEmpty() || !OpenBase(file)) return;
  const bool cards = isCards(DataSet);
  // The spaces around the condition keep it apart from "where" and from the "order by" appended
  // later.
  const QString condition = cards ? QStringLiteral(" KTYPE=0 ") : QStringLiteral(" KTYPE!=0 ");

  int count = 0, pages = 0;
  try {
    Query.SetSQL(QStringLiteral("Select count(*),sum(FILECOUNT) from KATALOG where ") + condition);
    Query.ExecQuery();
    count = Query.Fields(0).AsInteger();
    // sum() over no rows is NULL, read here as 0 pages.
    pages = Query.Fields(1).IsNull() ? 0 : Query.Fields(1).AsInteger();
    Query.Close();
  } catch (...) {
    // A failing count closes the file before the error goes on to the caller.
    Query.Close();
    ImportBase.Close();
    throw;
  }
  if (count == 0) {
    ShowInformation(QStringLiteral("Записи для импорта отсутствуют!"));
    ImportBase.Close();
    return;
  }
  // The question is asked only when the file holds at least one page.
  const bool withPages = pages >= 1 && AskYesNo(QStringLiteral("Импортировать изображения?"));

  if (Splash) {
    Splash->Open(QStringLiteral("Загрузка файла..."), 100);
    Splash->SetCaption(DialogText(QStringLiteral("Загрузка карточек...\rВыполнено: 0%")));
  }
  DataSet->DisableControls();
  db::Query& server = MainDM->WQuery;
  // Autocommit off makes every row wait for the single commit below; it is switched back on
  // afterwards.
  server.SetAutoCommit(false);
  bool failed = false;
  std::exception_ptr selectError;
  try {
    Query.SetSQL(kRecordSelect + condition + QStringLiteral("order by KTYPE"));
    Query.ExecQuery();  // its failure passes to the caller after the clean-up
    // Read once from the current fond and opis rows; cards, or a missing data module, get NULL
    // keys.
    const QString fond = cards || !DM ? QString() : currentKey(DM->Fonds, QStringLiteral("GUID"));
    const QString opis = cards || !DM ? QString() : currentKey(DM->Opis, QStringLiteral("GUID"));
    try {
      server.Close();
      server.SetSQL(kImportRecord);
      int done = 0;
      for (; !Query.Eof(); Query.Next()) {
        // Each row is copied by name, stamped with CurIDA and UserGuid as both creator and
        // updater, and placed under the chosen fond and opis.
        copyColumns(Query, server);
        server.ParamByName(QStringLiteral("ida")).SetInteger(CurIDA);
        setKey(server, QStringLiteral("guid_iuser"), UserGuid);
        setKey(server, QStringLiteral("guid_uuser"), UserGuid);
        setKey(server, QStringLiteral("guid_fond"), fond);
        setKey(server, QStringLiteral("guid_opis"), opis);
        server.ExecQuery();
        server.Close();
        progress(QStringLiteral("Загрузка карточек..."), ++done, count);
      }
      Query.Close();
      // Pages follow the records, after Query is closed because importPages reuses it; its false
      // result for a missing default folder still counts as success.
      if (withPages) importPages(condition, pages);
    } catch (const db::DbError&) {
      failed = true;
      ShowError(kLoadFailed);
    } catch (...) {
      // Any other failure ends the import the same way, with its cause.
      failed = true;
      ShowError(kLoadFailed + QStringLiteral("\r") + CurrentExceptionText());
    }
  } catch (const db::DbError&) {
    selectError = std::current_exception();
  } catch (...) {
    failed = true;
    ShowError(kLoadFailed + QStringLiteral("\r") + CurrentExceptionText());
  }

  // What was written before an error stays on the server.
  try {
    server.Close();
    MainDM->WriteTrans.Commit();
  } catch (const db::DbError& e) {
    // A commit error is shown only if no earlier error was reported; it still marks the import
    // failed.
    if (!selectError && !failed) ShowError(e.Message());
    failed = true;
  }
  // Clean-up runs on every path: autocommit back on, controls enabled, the file query and the file
  // closed.
  server.SetAutoCommit(true);
  DataSet->EnableControls();
  Query.Close();
  ImportBase.Close();
  if (!failed && !selectError && DM) {
    if (MainFrame)
      if (auto* panel = dynamic_cast<TBasePanelFrame*>(MainFrame->CurrentFrame)) panel->ExecuteQuery();
    if (cards) {
      MainDM->HardRefresh(&DM->Docs);
    } else {
      MainDM->HardRefresh(&DM->Delo);
      MainDM->HardRefresh(&DM->Docs1);
      // Opis and Fonds are refreshed only when open with a current row.
      for (db::Dataset* ds : {&DM->Opis, &DM->Fonds})
        if (ds->Active() && !ds->IsEmpty()) ds->Refresh();
    }
  }
  // Paired with SelectSmallBase in importPages, yet called on every path.
  MainDM->CloseSmallBase();
  if (Splash) Splash->Close();
  if (selectError) std::rethrow_exception(selectError);
}

bool TImportDM::importPages(const QString& condition, int total) {
  // The small image store of CurIDA is chosen before any SaveSmallImage call.
  MainDM->SelectSmallBase(CurIDA);
  progress(QStringLiteral("Загрузка файлов..."), 0, total);
  const QString folder = MainDM->GetDefaultFolderPath(1);
  const QString folderKey = MainDM->GetDefaultFolderGuid(1);
  // Returns false with nothing written; Import still commits its records.
  if (folderKey.isEmpty()) {
    // Without it the files would land under a relative path, rows pointing at no folder.
    ShowWarning(QStringLiteral("Не задана папка для изображений по умолчанию!\rИзображения не импортированы."));
    return false;
  }
  db::Query& server = MainDM->WQuery;
  Query.SetSQL(kImageSelect + condition);
  Query.ExecQuery();
  server.Close();
  server.SetSQL(kImportImage);
  int done = 0;
  for (; !Query.Eof(); Query.Next()) {
    const QString guid = Query.FieldByName(QStringLiteral("GUID")).AsString();
    const QString record = Query.FieldByName(QStringLiteral("GUID_REC")).AsString();
    const int type = Query.FieldByName(QStringLiteral("ID_TYPE")).AsIntegerOr(0);
    // The file first: a row must never point at a page file that was not written.
    if (!MakeFolder(folder, record))
      throw db::DbError(QStringLiteral("Не удалось создать папку ") + folder + record);
    QFile file(MakeImageFileName(folder, record, guid, type));
    const QByteArray original = Query.FieldByName(QStringLiteral("ORIGINAL_IMAGE")).AsBytes();
    // A failed open, short write or failed flush is thrown as db::DbError, as a folder failure is
    // above, and Import's inner handler reports either with its general load message.
    if (!file.open(QIODevice::WriteOnly) || file.write(original) != original.size() || !file.flush())
      throw db::DbError(QStringLiteral("Не удалось записать файл %1: %2").arg(file.fileName(), SystemErrorText(errno)));
    file.close();

    copyColumns(Query, server);
    server.ParamByName(QStringLiteral("IDA")).SetInteger(CurIDA);
    server.ParamByName(QStringLiteral("KOD")).SetInteger(1);
    setKey(server, QStringLiteral("GUID_IUSER"), UserGuid);
    setKey(server, QStringLiteral("GUID_UUSER"), UserGuid);
    setKey(server, QStringLiteral("GUID_FOLDER"), folderKey);
    server.ExecQuery();
    server.Close();
    // Copied into a modifiable array because QBuffer works on a pointer to it.
    QByteArray small = Query.FieldByName(QStringLiteral("SMALL_IMAGE")).AsBytes();
    QBuffer stream(&small);
    stream.open(QIODevice::ReadOnly);
    MainDM->SaveSmallImage(guid, stream);
    progress(QStringLiteral("Загрузка файлов..."), ++done, total);
  }
  Query.Close();
  return true;
}

void TImportDM::Export(db::Dataset* DataSet) {
  if (!MainDM || !DataSet) return;
  const QString file = FileDialogs().getSaveFileName(QStringLiteral("Экспорт"), DialogFolder,
                                                     QStringLiteral("FireBird *.fdb (*.fdb)"), QStringLiteral("fdb"));
  if (file.isEmpty()) return;
  // An existing file is written into after confirmation; a new one is first copied from the
  // template kelpo10.fdb.
  if (QFile::exists(file)) {
    if (MessageDlg(QStringLiteral("Данные экспортировать в заданный файл?"), MsgType::Confirmation,
                   mbYes | mbCancel) != mbYes)
      return;
  } else {
    const QString tmpl = ProgramFolder() + QStringLiteral("Templates/kelpo10.fdb");
    if (!QFile::copy(tmpl, file)) {
      ShowError(QStringLiteral("Не удалось создать файл ") + file + QStringLiteral("!"));
      return;
    }
    // The owner is given write permission, which the copy may lack.
    QFile(file).setPermissions(QFile(file).permissions() | QFile::WriteOwner);
  }
  // The template also has to pass OpenBase's version and code checks.
  if (!OpenBase(file)) return;

  const bool cards = isCards(DataSet);
  const QString ida = QString::number(CurIDA);
  const QString fond = cards || !DM ? QString() : currentKey(DM->Fonds, QStringLiteral("GUID"));
  const QString opis = cards || !DM ? QString() : currentKey(DM->Opis, QStringLiteral("GUID"));
  // Only non-card selections carry the fond and opis parameters, so cards bind nothing.
  auto bindPlace = [&](db::Query& q) {
    if (cards) return;
    setKey(q, QStringLiteral("GUID_OPIS"), opis);
    setKey(q, QStringLiteral("GUID_FOND"), fond);
  };
  db::Query& server = MainDM->Query;
  server.Close();
  server.SetSQL(QStringLiteral("Select count(*),sum(PICCOUNT) from KATALOG where ") +
                (cards ? QStringLiteral(" ktype = 0 and ida=") + ida
                       : QStringLiteral(" ktype!=0 and ida=") + ida +
                             QStringLiteral(" and GUID_OPIS=CHAR_TO_UUID(:GUID_OPIS) and GUID_FOND=CHAR_TO_UUID(:GUID_FOND)")));
  bindPlace(server);
  server.ExecQuery();
  const int count = server.Fields(0).AsInteger();
  server.Close();
  // With nothing to export the file is closed; a newly made file stays on disk as the copied
  // template.
  if (count == 0) {
    ShowInformation(QStringLiteral("Записи для экспорта отсутствуют!"));
    ImportBase.Close();
    return;
  }

  if (Splash) {
    Splash->Open(QStringLiteral("Загрузка файла..."), 100);
    Splash->SetCaption(DialogText(QStringLiteral("Экспорт данных...\rВыполнено: 0%")));
  }
  DataSet->DisableControls();
  try {
    QString select = kRecordSelect;
    // Each ksprav join is narrowed to the record's archive: "k.glanguage=k2.guid" takes k2 from
    // the text after '=' and before '.', and becomes "k.glanguage=k2.guid and k.ida=k2.ida".
    for (const char* join : {"k.gpodlinnost=k1.guid", "k.glanguage=k2.guid", "k.gizo=k3.guid", "k.gkodfoto=k4.guid",
                             "k.gmesto=k5.guid", "k.gsohrannost=k6.guid"}) {
      const QString on = QString::fromLatin1(join);
      select.replace(on, on + QStringLiteral(" and k.ida=") + on.section(QLatin1Char('='), 1).section(QLatin1Char('.'), 0, 0) +
                             QStringLiteral(".ida"));
    }
    // Drops the trailing "where" so a condition on k.ida can follow; only the non-card one ends
    // with "order by KTYPE".
    select.chop(QStringLiteral("where").size());
    select += cards ? QStringLiteral("where ktype=0 and k.ida=") + ida
                    : QStringLiteral("where ktype!=0 and k.ida=") + ida +
                          QStringLiteral(" and GUID_OPIS=CHAR_TO_UUID(:GUID_OPIS) and GUID_FOND=CHAR_TO_UUID(:GUID_FOND) "
                                         "order by KTYPE");
    server.SetSQL(select);
    bindPlace(server);
    server.ExecQuery();
    // wquery commits each row itself, so rows already copied stay in the file if a later one
    // fails.
    wquery.Close();
    wquery.SetSQL(kExportRecord);
    int done = 0;
    for (; !server.Eof(); server.Next()) {
      copyColumns(server, wquery);
      wquery.ExecQuery();
      wquery.Close();
      progress(QStringLiteral("Экспорт данных..."), ++done, count);
    }
    server.Close();
  } catch (...) {
    // Controls, file and progress panel are restored before the error goes to the caller.
    server.Close();
    DataSet->EnableControls();
    ImportBase.Close();
    if (Splash) Splash->Close();
    throw;
  }
  DataSet->EnableControls();
  ImportBase.Close();
  if (Splash) Splash->Close();
}

// One past the highest NOM among the record's pages in archive IDA: pages 1, 2 and 5 give 6, and
// no pages give 1.
int TImportDM::GetNom(const QString& Guid, int IDA) {
  db::Query& q = MainDM->Query;
  q.Close();
  q.SetSQL(QStringLiteral("select first 1 NOM from IMAGES where GUID_REC=CHAR_TO_UUID(:GUID) and IDA=") +
           QString::number(IDA) + QStringLiteral(" order by NOM desc"));
  q.ParamByName(QStringLiteral("GUID")).SetString(Guid);
  q.ExecQuery();
  const int nom = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
  q.Close();
  return nom + 1;
}

}  // namespace kelpo
