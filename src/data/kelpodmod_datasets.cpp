// TKelpoDM: the statements of its datasets and queries, and the second connection.
#include "data/kelpodmod.h"

namespace kelpo {

namespace {

// The GUID columns come out as trimmed text through UUID_TO_CHAR, and every insert or update turns
// them back with CHAR_TO_UUID. The trailing space after KATALOG lets a where clause be appended
// directly, as in the select and refresh statements below.
const QString kDeloColumns = QStringLiteral(
    "SELECT TRIM(UUID_TO_CHAR(GUID)) as GUID, DNOM, DLITER, DATE1, DATE2, NAME, PRIM, DATASORT, COMMENT, KTYPE, "
    "KOLLIST, CHILDCOUNT, FILECHILDCOUNT, FILECHILDSIZE, TRIM(UUID_TO_CHAR(GPODLINNOST)) as GPODLINNOST, "
    "TRIM(UUID_TO_CHAR(GLANGUAGE)) as GLANGUAGE, TRIM(UUID_TO_CHAR(GIZO)) as GIZO, "
    "TRIM(UUID_TO_CHAR(GKODFOTO)) as GKODFOTO, TRIM(UUID_TO_CHAR(GMESTO)) as GMESTO, "
    "TRIM(UUID_TO_CHAR(GSOHRANNOST)) as GSOHRANNOST, KOLPISEM, KOLTELE, FILECOUNT, IND, FULLNOMER FROM KATALOG ");

// The document list reads a narrower column set than the file list, plus GUID_PARENT, which links
// each document to its file.
const QString kDocs1Columns = QStringLiteral(
    "SELECT TRIM(UUID_TO_CHAR(GUID)) as GUID, LNOM, DATE1, DATE2, NAME, PRIM, DATASORT, LISTS, KTYPE, "
    "TRIM(UUID_TO_CHAR(GUID_PARENT)) as GUID_PARENT, FILECOUNT,FULLNOMER FROM KATALOG ");

// OLD_GUID is the key the row had before editing, so a row is still found even if its GUID field
// was changed.
const QString kRecordDelete = QStringLiteral("DELETE FROM KATALOG WHERE GUID = CHAR_TO_UUID(:OLD_GUID)");

// The refresh statements append this to their column lists, which re-reads just the posted row
// with the same columns the list selected.
const QString kRecordRefreshWhere = QStringLiteral("where KATALOG.GUID = CHAR_TO_UUID(:OLD_GUID)");

// The card select as the card list edits it: line 13 and 14 hold its two filters, line 15 the
// order clause. The columns of that order are selected too, so that a saved card goes to its
// place in the list.
QStringList CardSelectLines() {
  return {
      QStringLiteral("SELECT"),
      QStringLiteral("  TRIM(UUID_TO_CHAR(GUID)) as GUID,"),
      QStringLiteral("  DATE1,"),
      QStringLiteral("  DATE2,"),
      QStringLiteral("  NAME,"),
      QStringLiteral("  PRIM,"),
      QStringLiteral("  DATASORT,"),
      QStringLiteral("  CODE,"),
      QStringLiteral("  FILECOUNT,"),
      QStringLiteral("  k.fnom,k.fliter,k.userim,onom,oliter,begyear,endyear,dnom,dliter,lnom,lists,kcode,F,O,ISDOC,SORT1"),
      QStringLiteral("FROM"),
      QStringLiteral("    KATALOG k"),
      QStringLiteral("where KTYPE=0"),
      QString(),
      QString(),
      QStringLiteral("order by F,k.USERIM,k.FNOM,O,ONOM,OLITER,BEGYEAR,ENDYEAR,DNOM,DLITER,ISDOC,LNOM,SORT1"),
  };
}

// Rows are read through one transaction and written through another, with autocommit set on the
// dataset.
void ReadAndWrite(db::Dataset& ds, db::Transaction& read, db::Transaction& write) {
  ds.SetTransaction(&read);
  ds.SetUpdateTransaction(&write);
  ds.SetAutoCommit(true);
}

}  // namespace

void TKelpoDM::SetupRecordDataSets() {
  // The three record datasets read through ReadTrans and post through WriteTrans, and share one
  // BeforePost hook. All three query the same KATALOG table, and KTYPE picks the kind: Delo takes
  // KTYPE<0, Docs1 takes KTYPE>0 and the card select takes KTYPE=0.
  for (db::Dataset* ds : {&Delo, &Docs1, &Docs}) {
    ReadAndWrite(*ds, ReadTrans, WriteTrans);
    ds->SetBeforePost([this](db::Dataset& d) { BeforePost(d); });
  }

  // Files are listed by number, then by letter.
  Delo.SetSelectSQL(kDeloColumns + QStringLiteral("where KTYPE<0 order by DNOM,DLITER"));
  Delo.SetInsertSQL(QStringLiteral(
      "INSERT INTO KATALOG( GUID, DNOM, DLITER, DATE1, DATE2, NAME, PRIM, DATASORT, COMMENT, KTYPE, KOLLIST, "
      "GPODLINNOST, GLANGUAGE, GIZO, GKODFOTO, GMESTO, GSOHRANNOST, KOLPISEM, KOLTELE, IND ) VALUES( "
      "CHAR_TO_UUID(:GUID), :DNOM, :DLITER, :DATE1, :DATE2, :NAME, :PRIM, :DATASORT, :COMMENT, :KTYPE, :KOLLIST, "
      "CHAR_TO_UUID(:GPODLINNOST), CHAR_TO_UUID(:GLANGUAGE), CHAR_TO_UUID(:GIZO), CHAR_TO_UUID(:GKODFOTO), "
      "CHAR_TO_UUID(:GMESTO), CHAR_TO_UUID(:GSOHRANNOST), :KOLPISEM, :KOLTELE, :IND )"));
  Delo.SetUpdateSQL(QStringLiteral(
      "UPDATE KATALOG SET DNOM = :DNOM, DLITER = :DLITER, DATE1 = :DATE1, DATE2 = :DATE2, NAME = :NAME, "
      "PRIM = :PRIM, DATASORT = :DATASORT, COMMENT = :COMMENT, KTYPE = :KTYPE, KOLLIST = :KOLLIST, "
      "GPODLINNOST = CHAR_TO_UUID(:GPODLINNOST), GLANGUAGE = CHAR_TO_UUID(:GLANGUAGE), GIZO = CHAR_TO_UUID(:GIZO), "
      "GKODFOTO = CHAR_TO_UUID(:GKODFOTO), GMESTO = CHAR_TO_UUID(:GMESTO), "
      "GSOHRANNOST = CHAR_TO_UUID(:GSOHRANNOST), KOLPISEM = :KOLPISEM, KOLTELE = :KOLTELE, IND = :IND "
      "WHERE GUID = CHAR_TO_UUID(:OLD_GUID)"));
  Delo.SetDeleteSQL(kRecordDelete);
  Delo.SetRefreshSQL(kDeloColumns + kRecordRefreshWhere);
  // Files show DATASORT with the time, while cards (below) show the date only.
  Delo.SetDisplayFormat(QStringLiteral("DATASORT"), QStringLiteral("dd.mm.yyyy hh:mm"));
  // These calculated fields are not in the select. DeloCalcFields fills them for each row read.
  // STYPE and FULLCAPTION are cut to 15 and 200 characters.
  Delo.AddCalcField(QStringLiteral("PVIS"), db::FieldType::Integer);
  Delo.AddCalcField(QStringLiteral("DVIS"), db::FieldType::Integer);
  Delo.AddCalcField(QStringLiteral("STYPE"), db::FieldType::String, 15);
  Delo.AddCalcField(QStringLiteral("FULLCAPTION"), db::FieldType::String, 200);
  Delo.SetAfterInsert([this](db::Dataset& d) { DeloAfterInsert(d); });
  Delo.SetOnCalcFields([this](db::Dataset& d) { DeloCalcFields(d); });

  // The :GUID parameter is the parent file's GUID, so only that file's documents are listed,
  // ordered by LNOM.
  Docs1.SetSelectSQL(kDocs1Columns +
                     QStringLiteral("where GUID_PARENT=CHAR_TO_UUID(:GUID) and KTYPE>0 order by LNOM"));
  Docs1.SetInsertSQL(QStringLiteral(
      "INSERT INTO KATALOG( GUID, LNOM, DATE1, DATE2, NAME, PRIM, DATASORT, LISTS, KTYPE, GUID_PARENT ) VALUES( "
      "CHAR_TO_UUID(:GUID), :LNOM, :DATE1, :DATE2, :NAME, :PRIM, :DATASORT, :LISTS, :KTYPE, "
      "CHAR_TO_UUID(:GUID_PARENT) )"));
  Docs1.SetUpdateSQL(QStringLiteral(
      "UPDATE KATALOG SET LNOM = :LNOM, DATE1 = :DATE1, DATE2 = :DATE2, NAME = :NAME, PRIM = :PRIM, "
      "DATASORT = :DATASORT, LISTS = :LISTS, KTYPE = :KTYPE, GUID_PARENT = CHAR_TO_UUID(:GUID_PARENT) "
      "WHERE GUID = CHAR_TO_UUID(:OLD_GUID)"));
  Docs1.SetDeleteSQL(kRecordDelete);
  Docs1.SetRefreshSQL(kDocs1Columns + kRecordRefreshWhere);
  Docs1.SetDisplayFormat(QStringLiteral("DATASORT"), QStringLiteral("dd.mm.yyyy hh:mm"));
  Docs1.AddCalcField(QStringLiteral("PVIS"), db::FieldType::Integer);
  // The file list's data source is set as master, so the documents follow the current file.
  Docs1.SetMasterSource(&DSDelo);
  Docs1.SetAfterInsert([this](db::Dataset& d) { Docs1AfterInsert(d); });
  Docs1.SetOnCalcFields([this](db::Dataset& d) { Docs1CalcFields(d); });

  // The card select is given as a list of lines rather than one string, so its filter and order
  // lines can be replaced by index.
  Docs.SetSelectSQL(CardSelectLines());
  // CODE, F, O, ISDOC and SORT1 are read but never written by these statements. After a post, the
  // refresh statement reads them back from the stored row.
  Docs.SetInsertSQL(QStringLiteral(
      "INSERT INTO KATALOG( GUID, DATE1, DATE2, NAME, PRIM, DATASORT, fnom,fliter,userim,onom,oliter,begyear,"
      "endyear,dnom,dliter,lnom,lists,kcode ) VALUES( CHAR_TO_UUID(:GUID), :DATE1, :DATE2, :NAME, :PRIM, "
      ":DATASORT, :fnom,:fliter,:userim,:onom,:oliter,:begyear,:endyear,:dnom,:dliter,:lnom,:lists,:kcode )"));
  Docs.SetUpdateSQL(QStringLiteral(
      "UPDATE KATALOG SET DATE1 = :DATE1, DATE2 = :DATE2, NAME = :NAME, PRIM = :PRIM, DATASORT = :DATASORT, "
      "fnom=:fnom,fliter=:fliter,userim=:userim,onom=:onom,oliter=:oliter,begyear=:begyear,endyear=:endyear, "
      "dnom=:dnom,dliter=:dliter,lnom=:lnom,lists=:lists,kcode=:kcode WHERE GUID = CHAR_TO_UUID(:OLD_GUID)"));
  Docs.SetDeleteSQL(kRecordDelete);
  // These are the same columns as the card select, without the k alias, so a refreshed card keeps
  // every field the list shows and sorts by.
  Docs.SetRefreshSQL(QStringLiteral(
      "SELECT TRIM(UUID_TO_CHAR(GUID)) as GUID, DATE1, DATE2, NAME, PRIM, DATASORT, CODE, FILECOUNT, "
      "fnom,fliter,userim,onom,oliter,begyear,endyear,dnom,dliter,lnom,lists,kcode,F,O,ISDOC,SORT1 FROM KATALOG ") +
                     kRecordRefreshWhere);
  Docs.SetDisplayFormat(QStringLiteral("DATASORT"), QStringLiteral("dd.mm.yyyy"));
  Docs.AddCalcField(QStringLiteral("PVIS"), db::FieldType::Integer);
  Docs.AddCalcField(QStringLiteral("CCODE"), db::FieldType::String, 400);
  Docs.SetAfterInsert([this](db::Dataset& d) { DocsAfterInsert(d); });
  Docs.SetOnCalcFields([this](db::Dataset& d) { DocsCalcFields(d); });

  // NOMER is built as the number and letter, with the comment added after a comma only for a
  // document that has one. For example, number 12, letter a, comment 3 gives 12a,3. DELO is the
  // parent file's number for a document and empty for a file. Files' images come first (KTYPE<0
  // sorts as 0), then documents' images, each group by image number.
  DeloExport.SetSQL(QStringLiteral(
      "select iif(KTYPE<0, NOMER||LITER, iif(COMMENT is NULL,NOMER||LITER,NOMER||LITER||','||COMMENT)) as NOMER, "
      "KTYPE,NOM, ID_TYPE,SMALL_IMAGE,ORIGINAL_IMAGE, iif(KTYPE>0, (select first 1 NOMER||LITER from KATALOG "
      "where GUID=k.GUID_PARENT), '') as DELO from images i left join katalog k on i.guid_rec=k.guid "
      "where k.ktype!=0 order by iif(k.ktype<0,0,1),i.nom"));
  // This selects the images of catalogue cards only (KTYPE=0), by image number.
  KatExport.SetSQL(QStringLiteral(
      "select CODE,ID_TYPE,SMALL_IMAGE,ORIGINAL_IMAGE,NOM from images i left join katalog k on i.guid_rec=k.guid "
      "where k.ktype=0 order by i.nom"));
}

void TKelpoDM::SetupReferenceBooks() {
  // There are six reference books, numbered 1 to 6 and held in sprav_ at n-1. For n=3, sprav_[2]
  // reads and inserts KSPRAV rows with KOD=3.
  for (int n = 1; n <= 6; ++n) {
    db::Dataset& ds = *sprav_[static_cast<size_t>(n - 1)];
    ReadAndWrite(ds, ReadTrans, WriteTrans);
    ds.SetSelectSQL(
        QStringLiteral("SELECT TRIM(UUID_TO_CHAR(GUID)) as GUID, KOD, TEXT FROM KSPRAV where KOD=%1 order by TEXT")
            .arg(n));
    // KOD is written as a literal rather than a parameter, so a new row always lands in the book
    // it was added to.
    ds.SetInsertSQL(
        QStringLiteral("INSERT INTO KSPRAV( GUID, KOD, TEXT ) VALUES( CHAR_TO_UUID(:GUID), %1, :TEXT )").arg(n));
    // Only TEXT can change, so an edited row never moves to another book.
    ds.SetUpdateSQL(QStringLiteral("UPDATE KSPRAV SET TEXT = :TEXT WHERE GUID = CHAR_TO_UUID(:OLD_GUID)"));
    ds.SetDeleteSQL(QStringLiteral("DELETE FROM KSPRAV WHERE GUID = CHAR_TO_UUID(:OLD_GUID)"));
    ds.SetRefreshSQL(QStringLiteral("SELECT TRIM(UUID_TO_CHAR(GUID)) as GUID, KOD, TEXT FROM KSPRAV "
                                    "where KSPRAV.GUID = CHAR_TO_UUID(:OLD_GUID)"));
    // All six books get their GUID from the same after-insert handler.
    ds.SetAfterInsert([this](db::Dataset& d) { LPSprav1AfterInsert(d); });
  }
}

// The second connection logs in with the main connection's user and password and with no role.
void TKelpoDM::SetupUpgradeConnection() {
  cibase.SetSqlDialect(3);
  cibase.SetUserName(ibase.UserName());
  cibase.SetPassword(ibase.Password());
  cibase.SetRoleName(QString());
  cibase.SetNoDbTriggers(true);  // the new file is a copy of a template, attached as the old one is
  cibase.SetCharSet(QStringLiteral("WIN1251"));
  // Its own read and write transactions are set up before the queries and mDataSet below are bound
  // to them.
  SetupTransactions(cibase, cReadTrans, cWriteTrans);
  cWQuery.SetAutoCommit(true);
  cSpravQuery.SetAutoCommit(true);
  // mDataSet posts through the second connection, with the same empty-text-to-NULL hook as the
  // main record datasets.
  ReadAndWrite(mDataSet, cReadTrans, cWriteTrans);
  mDataSet.SetBeforePost([this](db::Dataset& d) { BeforePost(d); });
}

// Report titles are keyed by number, with separate numbering for the file reports and the
// catalogue reports, each starting at 1.
void TKelpoDM::FillReportLists() {
  DeloRep = {
      {1, QStringLiteral("Опись дел л/п")},
      {2, QStringLiteral("Опись дел учреждений")},
      {3, QStringLiteral("Опись дел")},
      {4, QStringLiteral("Опись дел с изображениями")},
      {5, QStringLiteral("Список изображений")},
  };
  KatalogRep = {
      {1, QStringLiteral("Список каталожных карточек")},
      {2, QStringLiteral("Список каталожных карточек с изображениями")},
      {3, QStringLiteral("Список изображений")},
      {4, QStringLiteral("Список с неполными шифрами")},
  };
}

}  // namespace kelpo
