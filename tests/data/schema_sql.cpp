/*
 * Builds the SQL text that the tests run against the KATALOG, IMAGES and KSPRAV tables. It covers
 * selects, inserts, updates and deletes for files, documents, cards and images, statements for
 * upgrade and exchange writes, and updates that recompute stored counts and sizes. Keys travel as
 * text, converted with CHAR_TO_UUID on the way in and with trimmed UUID_TO_CHAR on the way out.
 * Statements keep named parameters; Bind turns one into a script line for isql by pasting values
 * in, and Text quotes a string for that.
 */
#include "data/schema_sql.h"

#include <QRegularExpression>

namespace kelpo::test::sql {

// The two filters go between the KTYPE=0 condition and the order clause, so each must be empty or
// begin with "and", as CipherFilter and FondFilter do.
QString CardSelect(const QString& cipherFilter, const QString& fondFilter) {
  return QStringLiteral(
             "SELECT\n"
             "  TRIM(UUID_TO_CHAR(GUID)) as GUID,\n  DATE1,\n  DATE2,\n  NAME,\n  PRIM,\n"
             "  DATASORT,\n  CODE,\n  FILECOUNT,\n"
             "  k.fnom,k.fliter,k.userim,onom,oliter,begyear,endyear,dnom,dliter,lnom,lists,kcode,F,O,ISDOC,SORT1\n"
             "FROM\n    KATALOG k\nwhere KTYPE=0\n") +
         cipherFilter + QStringLiteral("\n") + fondFilter +
         QStringLiteral(
             "\norder by F,k.USERIM,k.FNOM,O,ONOM,OLITER,BEGYEAR,ENDYEAR,DNOM,DLITER,ISDOC,LNOM,"
             "SORT1");
}

// Keeps cards with fnom 0, with onom 0 and an empty oliter, or with dnom 0.
QString CipherFilter() {
  return QStringLiteral(" and (k.FNOM=0 or (k.ONOM=0 and OLITER='') or k.DNOM=0)");
}
// Keeps only cards whose fnom and userim pair appears in tempfonds.
QString FondFilter() {
  return QStringLiteral(
      " and exists (select t.fnom,t.userim from tempfonds t where t.fnom=k.fnom and "
      "t.userim=k.userim)");
}

// Refresh, update and delete statements find their row by :OLD_GUID, the key before editing, while
// inserts take :GUID.
QString RecordDelete() {
  return QStringLiteral("DELETE FROM KATALOG WHERE GUID = CHAR_TO_UUID(:OLD_GUID)");
}

// Every column starting with G is a key and goes through CHAR_TO_UUID.
QString FileInsert() {
  return QStringLiteral(
      "INSERT INTO KATALOG( GUID, DNOM, DLITER, DATE1, DATE2, NAME, PRIM, DATASORT, COMMENT, "
      "KTYPE, "
      "KOLLIST, GPODLINNOST, GLANGUAGE, GIZO, GKODFOTO, GMESTO, GSOHRANNOST, KOLPISEM, KOLTELE, "
      "IND "
      ") VALUES( CHAR_TO_UUID(:GUID), :DNOM, :DLITER, :DATE1, :DATE2, :NAME, :PRIM, :DATASORT, "
      ":COMMENT, :KTYPE, :KOLLIST, CHAR_TO_UUID(:GPODLINNOST), CHAR_TO_UUID(:GLANGUAGE), "
      "CHAR_TO_UUID(:GIZO), CHAR_TO_UUID(:GKODFOTO), CHAR_TO_UUID(:GMESTO), "
      "CHAR_TO_UUID(:GSOHRANNOST), :KOLPISEM, :KOLTELE, :IND )");
}

QString FileRefresh() {
  return QStringLiteral(
      "SELECT TRIM(UUID_TO_CHAR(GUID)) as GUID, DNOM, DLITER, DATE1, DATE2, NAME, PRIM, DATASORT, "
      "COMMENT, KTYPE, KOLLIST, CHILDCOUNT, FILECHILDCOUNT, FILECHILDSIZE, "
      "TRIM(UUID_TO_CHAR(GPODLINNOST)) as GPODLINNOST, TRIM(UUID_TO_CHAR(GLANGUAGE)) as GLANGUAGE, "
      "TRIM(UUID_TO_CHAR(GIZO)) as GIZO, TRIM(UUID_TO_CHAR(GKODFOTO)) as GKODFOTO, "
      "TRIM(UUID_TO_CHAR(GMESTO)) as GMESTO, TRIM(UUID_TO_CHAR(GSOHRANNOST)) as GSOHRANNOST, "
      "KOLPISEM, KOLTELE, FILECOUNT, IND, FULLNOMER FROM KATALOG where KATALOG.GUID = "
      "CHAR_TO_UUID(:OLD_GUID)");
}

QString DocumentInsert() {
  return QStringLiteral(
      "INSERT INTO KATALOG( GUID, LNOM, DATE1, DATE2, NAME, PRIM, DATASORT, LISTS, KTYPE, "
      "GUID_PARENT ) VALUES( CHAR_TO_UUID(:GUID), :LNOM, :DATE1, :DATE2, :NAME, :PRIM, :DATASORT, "
      ":LISTS, :KTYPE, CHAR_TO_UUID(:GUID_PARENT) )");
}

QString DocumentUpdate() {
  return QStringLiteral(
      "UPDATE KATALOG SET LNOM = :LNOM, DATE1 = :DATE1, DATE2 = :DATE2, NAME = :NAME, PRIM = "
      ":PRIM, "
      "DATASORT = :DATASORT, LISTS = :LISTS, KTYPE = :KTYPE, GUID_PARENT = "
      "CHAR_TO_UUID(:GUID_PARENT) WHERE GUID = CHAR_TO_UUID(:OLD_GUID)");
}

QString DocumentRefresh() {
  return QStringLiteral(
      "SELECT TRIM(UUID_TO_CHAR(GUID)) as GUID, LNOM, DATE1, DATE2, NAME, PRIM, DATASORT, LISTS, "
      "KTYPE, TRIM(UUID_TO_CHAR(GUID_PARENT)) as GUID_PARENT, FILECOUNT,FULLNOMER FROM KATALOG "
      "where KATALOG.GUID = CHAR_TO_UUID(:OLD_GUID)");
}

QString CardInsert() {
  return QStringLiteral(
      "INSERT INTO KATALOG( GUID, DATE1, DATE2, NAME, PRIM, DATASORT, "
      "fnom,fliter,userim,onom,oliter,begyear,endyear,dnom,dliter,lnom,lists,kcode ) VALUES( "
      "CHAR_TO_UUID(:GUID), :DATE1, :DATE2, :NAME, :PRIM, :DATASORT, "
      ":fnom,:fliter,:userim,:onom,:oliter,:begyear,:endyear,:dnom,:dliter,:lnom,:lists,:kcode )");
}

QString CardUpdate() {
  return QStringLiteral(
      "UPDATE KATALOG SET DATE1 = :DATE1, DATE2 = :DATE2, NAME = :NAME, PRIM = :PRIM, DATASORT = "
      ":DATASORT, "
      "fnom=:fnom,fliter=:fliter,userim=:userim,onom=:onom,oliter=:oliter,begyear=:begyear,"
      "endyear=:endyear, dnom=:dnom,dliter=:dliter,lnom=:lnom,lists=:lists,kcode=:kcode WHERE GUID "
      "= CHAR_TO_UUID(:OLD_GUID)");
}

QString CardRefresh() {
  return QStringLiteral(
      "SELECT TRIM(UUID_TO_CHAR(GUID)) as GUID, DATE1, DATE2, NAME, PRIM, DATASORT, CODE, "
      "FILECOUNT, fnom,fliter,userim,onom,oliter,begyear,endyear,dnom,dliter,lnom,lists,kcode,F,O,ISDOC,SORT1 FROM "
      "KATALOG where KATALOG.GUID = CHAR_TO_UUID(:OLD_GUID)");
}

// NOMER is number and liter, with the comment added after a comma when KTYPE is not negative and
// the comment is not NULL. DELO is the parent's number and liter for positive KTYPE, and empty
// otherwise. Negative KTYPE comes first, then image number. Cards, and images without a record,
// drop out because the where clause needs a non-zero KTYPE.
QString FileImagesExport() {
  return QStringLiteral(
      "select iif(KTYPE<0, NOMER||LITER, iif(COMMENT is "
      "NULL,NOMER||LITER,NOMER||LITER||','||COMMENT)) as NOMER, KTYPE,NOM, "
      "ID_TYPE,SMALL_IMAGE,ORIGINAL_IMAGE, iif(KTYPE>0, (select first 1 NOMER||LITER from KATALOG "
      "where GUID=k.GUID_PARENT), '') as DELO from images i left join katalog k on "
      "i.guid_rec=k.guid where k.ktype!=0 order by iif(k.ktype<0,0,1),i.nom");
}

// Returns only images of cards, each with its card's CODE, in image-number order.
QString CardImagesExport() {
  return QStringLiteral(
      "select CODE,ID_TYPE,SMALL_IMAGE,ORIGINAL_IMAGE,NOM from images i left join katalog k on "
      "i.guid_rec=k.guid where k.ktype=0 order by i.nom");
}

QString ImageInsert() {
  return QStringLiteral(
      "insert into IMAGES (GUID,GUID_REC,ID_TYPE,FILESIZE,HEIGHT,WIDTH,NOM,ORIGINAL_IMAGE,"
      "SMALL_IMAGE) "
      "VALUES(CHAR_TO_UUID(:GUID),CHAR_TO_UUID(:GUID_REC),:ID_TYPE,:FILESIZE,:HEIGHT,:WIDTH,:NOM,"
      ":ORIGINAL_IMAGE,:SMALL_IMAGE)");
}

QString ImageDelete() {
  return QStringLiteral("delete from IMAGES where GUID=CHAR_TO_UUID(:GUID)");
}

// Replaces an image's data and sizes in place, leaving GUID_REC and NOM unchanged.
QString ImageReplace() {
  return QStringLiteral(
      "update IMAGES set "
      "ID_TYPE=:ID_TYPE,FILESIZE=:FILESIZE,HEIGHT=:HEIGHT,WIDTH=:WIDTH,ORIGINAL_IMAGE=:ORIGINAL_"
      "IMAGE,SMALL_IMAGE=:SMALL_IMAGE WHERE GUID=CHAR_TO_UUID(:GUID)");
}

// Inserts a record with file, document and card columns all at once.
QString UpgradeRecordInsert() {
  return QStringLiteral(
      "insert into KATALOG "
      "(GUID,DATE1,DATE2,NAME,PRIM,DATASORT,COMMENT,KTYPE,GUID_PARENT,KOLLIST,GPODLINNOST,"
      "GLANGUAGE,GIZO,GKODFOTO,GMESTO,GSOHRANNOST,KOLPISEM,KOLTELE,IND,CODE,KCODE,DNOM,DLITER,LNOM,"
      "LISTS,FNOM,FLITER,USERIM,ONOM,OLITER,BEGYEAR,ENDYEAR) \n"
      "VALUES(CHAR_TO_UUID(:GUID),:DATE1,:DATE2,:NAME,:PRIM,:DATASORT,:COMMENT,:KTYPE,CHAR_TO_"
      "UUID(:GUID_PARENT),:KOLLIST,CHAR_TO_UUID(:GPODLINNOST),\n"
      "CHAR_TO_UUID(:GLANGUAGE),CHAR_TO_UUID(:GIZO),CHAR_TO_UUID(:GKODFOTO),CHAR_TO_UUID(:GMESTO),"
      "CHAR_TO_UUID(:GSOHRANNOST),:KOLPISEM,:KOLTELE,:IND,:CODE,:KCODE,:DNOM,:DLITER,:LNOM,:LISTS,"
      ":FNOM,:FLITER,:USERIM,:ONOM,:OLITER,:BEGYEAR,:ENDYEAR)");
}

// With no MATCHING clause, Firebird's UPDATE OR INSERT matches on the table's primary key. The
// name is trimmed, and the six reference keys are looked up from the given values through
// getspravguid, one kind number per column, instead of being passed as keys.
QString ExchangeRecordWrite() {
  return QStringLiteral(
      "update or insert into KATALOG (guid,date1,date2,name,prim,datasort,comment,ktype, "
      "guid_parent,kcode,fnom,fliter, "
      "userim,onom,oliter,begyear,endyear,dnom,dliter,lnom,lists,ind,kollist,gpodlinnost, "
      "kolpisem,koltele,glanguage,gizo,gkodfoto,gmesto,gsohrannost ) VALUES( "
      "char_to_uuid(:guid),:date1,:date2,trim(:name),:prim,:datasort,:comment,:ktype, "
      "char_to_uuid(:guid_parent),:kcode,:fnom,:fliter, "
      ":userim,:onom,:oliter,:begyear,:endyear,:dnom,:dliter,:lnom,:lists, "
      ":ind,:kollist,(select guid from getspravguid(2,:podlinnost)),:kolpisem,:koltele, (select "
      "guid from getspravguid(1,:language)),(select guid from getspravguid(3,:izo)), (select guid "
      "from getspravguid(4,:kodfoto)),(select guid from getspravguid(5,:mesto)), (select guid from "
      "getspravguid(6,:sohrannost)))");
}

QString RecalcFileCount() {
  return QStringLiteral(
      "update katalog k set filecount=(select count(*) from images where guid_rec=k.guid)");
}

// A sum over no rows is NULL, so a record without images gets a NULL filesize, whereas count gives
// 0.
QString RecalcFileSize() {
  return QStringLiteral(
      "update katalog k set filesize=(select sum(filesize) from images where guid_rec=k.guid)");
}

QString RecalcChildCount() {
  return QStringLiteral(
      "update katalog k set childcount=(select count(*) from katalog k1 where "
      "k1.guid_parent=k.guid)");
}

// Sums the children's filecount, so it reads the values that the earlier recalculations left.
QString RecalcFileChildCount() {
  return QStringLiteral(
      "update katalog k set filechildcount=(select sum(filecount) from katalog k1 where "
      "k1.guid_parent=k.guid)");
}

QString RecalcFileChildSize() {
  return QStringLiteral(
      "update katalog k set filechildsize=(select sum(filesize) from katalog k1 where "
      "k1.guid_parent=k.guid)");
}

QString BookDelete() {
  return QStringLiteral("DELETE FROM KSPRAV WHERE GUID = CHAR_TO_UUID(:OLD_GUID)");
}

// The order matters: file counts and sizes are recomputed before the child sums that read them.
QString RecalcStatistics() {
  return RecalcFileCount() + QStringLiteral(";\n") + RecalcFileSize() + QStringLiteral(";\n") +
         RecalcChildCount() + QStringLiteral(";\n") + RecalcFileChildCount() +
         QStringLiteral(";\n") + RecalcFileChildSize() + QStringLiteral(";\n");
}

// Each :name is replaced by the value whose upper-cased key matches, inserted exactly as given, or
// by NULL when none matches. For example, a GUID key bound to Text(Key(1)) turns "delete from
// IMAGES where GUID=CHAR_TO_UUID(:GUID)" into "delete from IMAGES where
// GUID=CHAR_TO_UUID('00000000-0000-0000-0000-000000000001');" followed by a newline.
QString Bind(const QString& statement, const QMap<QString, QString>& values) {
  // A parameter starts with a letter or underscore, so digits after a colon, as in '12:30', stay
  // untouched.
  static const QRegularExpression param(QStringLiteral(":([A-Za-z_][A-Za-z0-9_$]*)"));
  QString out;
  qsizetype last = 0;
  for (auto it = param.globalMatch(statement); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += statement.mid(last, m.capturedStart() - last);
    out += values.value(m.captured(1).toUpper(), QStringLiteral("NULL"));
    last = m.capturedEnd();
  }
  out += statement.mid(last);
  return out + QStringLiteral(";\n");
}

// Doubles each single quote and wraps the text in quotes, so O'Neil gives 'O''Neil'.
QString Text(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

}  // namespace kelpo::test::sql
