// Every statement that the program, its upgrade and its exchange run against a job file
// must prepare against the template: the columns, their kinds, the generator and the
// procedure must all be there, and no unqualified column of a join may be ambiguous.
#include <gtest/gtest.h>

#include <QString>
#include <ostream>
#include <vector>

#include "data/schema_fixture.h"
#include "data/schema_sql.h"

namespace kelpo::test {
namespace {

// One named entry of the tables below. The name becomes the test's suffix through StatementName,
// so within one list it must be unique and hold only letters, digits and underscores, as gtest
// requires. The sql is prepared exactly as the program would send it, with its ":NAME" parameters
// left in place.
struct Statement {
  std::string name;
  QString sql;
};

// gtest looks this overload up next to the type and uses it to print a parameter in failure
// headers. Printing only the name keeps the long SQL out of them; the assertion in AgainstTemplate
// prints the SQL itself.
void PrintTo(const Statement& statement, std::ostream* os) { *os << statement.name; }

// Builds the statements of the shared datasets: the fixed entries first, then five entries for
// each of six reference books. Entries built from the same sql helper, such as the three deletes
// that all use RecordDelete, are prepared once per name, so each dataset still shows up as its own
// test.
std::vector<Statement> DataModuleStatements() {
  // Docs_select is listed twice, once with both filter lines empty and once with both filled, so
  // the bare select and the form that carries the filters must each prepare.
  std::vector<Statement> list = {
      {"GuidQuery", "select TRIM(UUID_TO_CHAR(gen_uuid())) from rdb$database"},
      {"VersionExists",
       "SELECT count(*) FROM RDB$GENERATORS R WHERE R.RDB$GENERATOR_NAME = 'VERSION'"},
      {"VersionValue", "select gen_id(version, 0) from rdb$database"},
      {"Delo_select",
       "SELECT TRIM(UUID_TO_CHAR(GUID)) as GUID, DNOM, DLITER, DATE1, DATE2, NAME, PRIM, DATASORT, "
       "COMMENT, KTYPE, KOLLIST, CHILDCOUNT, FILECHILDCOUNT, FILECHILDSIZE, "
       "TRIM(UUID_TO_CHAR(GPODLINNOST)) as GPODLINNOST, TRIM(UUID_TO_CHAR(GLANGUAGE)) as "
       "GLANGUAGE, "
       "TRIM(UUID_TO_CHAR(GIZO)) as GIZO, TRIM(UUID_TO_CHAR(GKODFOTO)) as GKODFOTO, "
       "TRIM(UUID_TO_CHAR(GMESTO)) as GMESTO, TRIM(UUID_TO_CHAR(GSOHRANNOST)) as GSOHRANNOST, "
       "KOLPISEM, KOLTELE, FILECOUNT, IND, FULLNOMER FROM KATALOG where KTYPE<0 order by "
       "DNOM,DLITER"},
      {"Delo_insert", sql::FileInsert()},
      {"Delo_update",
       "UPDATE KATALOG SET DNOM = :DNOM, DLITER = :DLITER, DATE1 = :DATE1, DATE2 = :DATE2, NAME = "
       ":NAME, PRIM = :PRIM, DATASORT = :DATASORT, COMMENT = :COMMENT, KTYPE = :KTYPE, KOLLIST = "
       ":KOLLIST, GPODLINNOST = CHAR_TO_UUID(:GPODLINNOST), GLANGUAGE = CHAR_TO_UUID(:GLANGUAGE), "
       "GIZO = CHAR_TO_UUID(:GIZO), GKODFOTO = CHAR_TO_UUID(:GKODFOTO), GMESTO = "
       "CHAR_TO_UUID(:GMESTO), GSOHRANNOST = CHAR_TO_UUID(:GSOHRANNOST), KOLPISEM = :KOLPISEM, "
       "KOLTELE = :KOLTELE, IND = :IND WHERE GUID = CHAR_TO_UUID(:OLD_GUID)"},
      {"Delo_delete", sql::RecordDelete()},
      {"Delo_refresh", sql::FileRefresh()},
      {"Docs1_select",
       "SELECT TRIM(UUID_TO_CHAR(GUID)) as GUID, LNOM, DATE1, DATE2, NAME, PRIM, DATASORT, LISTS, "
       "KTYPE, TRIM(UUID_TO_CHAR(GUID_PARENT)) as GUID_PARENT, FILECOUNT,FULLNOMER FROM KATALOG "
       "where GUID_PARENT=CHAR_TO_UUID(:GUID) and KTYPE>0 order by LNOM"},
      {"Docs1_insert", sql::DocumentInsert()},
      {"Docs1_update", sql::DocumentUpdate()},
      {"Docs1_delete", sql::RecordDelete()},
      {"Docs1_refresh", sql::DocumentRefresh()},
      {"Docs_select", sql::CardSelect(QString(), QString())},
      {"Docs_select_filtered", sql::CardSelect(sql::CipherFilter(), sql::FondFilter())},
      {"Docs_insert", sql::CardInsert()},
      {"Docs_update", sql::CardUpdate()},
      {"Docs_delete", sql::RecordDelete()},
      {"Docs_refresh", sql::CardRefresh()},
      {"DeloExport", sql::FileImagesExport()},
      {"KatExport", sql::CardImagesExport()},
      {"BFiles_select", "SELECT ID, FBLOB FROM FILES WHERE ID=:ID"},
      {"BFiles_update", "UPDATE FILES SET FBLOB = :FBLOB WHERE ID = :OLD_ID"},
      {"DirList_select",
       "SELECT ID, ID_PARENT, NAME, FSIZE, DATA, DIR FROM FILES where DIR=1 order by NAME"},
      {"FileList_select",
       "SELECT ID, ID_PARENT, NAME, FSIZE, DATA, DIR FROM FILES where DIR=0 and ID_PARENT=:ID "
       "order "
       "by NAME"},
      {"FilesNextId", "select max(ID)+1 from FILES"},
  };
  // Six books, LPSprav1 to LPSprav6, add thirty entries. The book number is written into the text
  // rather than bound: for n = 3 the select reads "where KOD=3" and the insert puts 3 into KOD.
  for (int n = 1; n <= 6; ++n) {
    const std::string book = "LPSprav" + std::to_string(n);
    // Each book lists only its own KOD's rows, sorted by TEXT.
    list.push_back({book + "_select",
                    QStringLiteral("SELECT TRIM(UUID_TO_CHAR(GUID)) as GUID, KOD, TEXT FROM KSPRAV "
                                   "where KOD=%1 order by TEXT")
                        .arg(n)});
    // Only GUID and TEXT stay as parameters; the book's KOD is a literal, so a row inserted
    // through LPSprav4 always gets KOD 4.
    list.push_back(
        {book + "_insert", QStringLiteral("INSERT INTO KSPRAV( GUID, KOD, TEXT ) VALUES( "
                                          "CHAR_TO_UUID(:GUID), %1, :TEXT )")
                               .arg(n)});
    // Update and delete do not depend on n: a row is found by :OLD_GUID alone, so all six books
    // share the same text here.
    list.push_back(
        {book + "_update", "UPDATE KSPRAV SET TEXT = :TEXT WHERE GUID = CHAR_TO_UUID(:OLD_GUID)"});
    list.push_back({book + "_delete", sql::BookDelete()});
    // The refresh qualifies GUID with the table name, which the other book statements do not.
    list.push_back({book + "_refresh",
                    "SELECT TRIM(UUID_TO_CHAR(GUID)) as GUID, KOD, TEXT FROM KSPRAV where "
                    "KSPRAV.GUID = CHAR_TO_UUID(:OLD_GUID)"});
  }
  return list;
}

// Statements of the screens, the page-image strip, the upgrade into this version and
// the exchange, which read and write the same file.
std::vector<Statement> ScreenStatements() {
  // Statements that the screens, the page-image strip, the upgrade and the exchange send, some
  // written out here and some taken from the sql helpers that schema_test.cpp also runs. In the
  // joins, a column that KATALOG and IMAGES or KSPRAV both have is written with its alias; for
  // instance Exchange_readRecords says k.GUID because every KSPRAV alias also has a GUID. The
  // CardList_counters and CardForm_count entries append the filter lines straight after "KTYPE=0",
  // so preparing them checks that each filter reads as a continuation of that where clause.
  return {
      {"StartPage_countFiles", "select count(*) from katalog where ktype!=0"},
      {"StartPage_countCards", "select count(*) from katalog where ktype=0"},
      {"ExportFiles_count",
       "select count(*) from images i left join katalog k on i.guid_rec=k.guid where k.ktype!=0"},
      {"ExportCards_count",
       "select count(*) from images i left join katalog k on i.guid_rec=k.guid where k.ktype=0"},
      {"FileList_counters",
       "Select count(*),sum(kollist),sum(childcount),sum(filecount) from KATALOG where KTYPE<0"},
      {"Recalc_filecount", sql::RecalcFileCount()},
      {"Recalc_filesize", sql::RecalcFileSize()},
      {"Recalc_childcount", sql::RecalcChildCount()},
      {"Recalc_filechildcount", sql::RecalcFileChildCount()},
      {"Recalc_filechildsize", sql::RecalcFileChildSize()},
      {"FileForm_nextNumber", "select max(DNOM) from KATALOG where KTYPE<0"},
      {"FileForm_count", "Select count(*) from KATALOG where KTYPE<0"},
      {"DocList_counters",
       "Select count(*), sum(FILECOUNT) from KATALOG where KTYPE>0 and "
       "GUID_PARENT=CHAR_TO_UUID(:GUID)"},
      {"DocList_clearCount",
       "select count(*),sum(FILECOUNT) from KATALOG \n where GUID_PARENT=CHAR_TO_UUID(:GUID) and "
       "KTYPE>0"},
      {"DocList_clear", "delete from KATALOG \nwhere GUID_PARENT=CHAR_TO_UUID(:GUID) and KTYPE>0"},
      {"CardList_counters", "Select count(*),sum(filecount) from KATALOG k where KTYPE=0" +
                                sql::CipherFilter() + sql::FondFilter()},
      {"CardForm_count", "Select count(*) from KATALOG k where KTYPE=0" + sql::FondFilter()},
      {"FondFilter_fonds",
       "select fnom,userim,count(*) as C from katalog\nwhere fnom>0 \nand KTYPE=0\ngroup by "
       "1,2\norder by 2,1"},
      {"FondFilter_chosen", "select fnom,userim from TEMPFONDS"},
      {"FondFilter_clear", "delete from TEMPFONDS"},
      {"FondFilter_add", "insert into TEMPFONDS(FNOM,USERIM) VALUES(:FNOM,:USERIM)"},
      {"Strip_select",
       "select FILESIZE, ID_TYPE, TRIM(UUID_TO_CHAR(GUID)) as GUID, NOM, HEIGHT, WIDTH, "
       "TRIM(UUID_TO_CHAR(GUID_REC)) as GUID_REC, ANNO from IMAGES where "
       "GUID_REC=CHAR_TO_UUID(:GUID_REC) order by NOM"},
      {"Strip_count",
       "select count(*),sum(FILESIZE) from IMAGES where GUID_REC=CHAR_TO_UUID(:GUID_REC)"},
      {"Strip_file", "select original_image from images where GUID=CHAR_TO_UUID(:GUID)"},
      {"Strip_fileAndThumbnail",
       "select original_image,small_image from images where GUID=CHAR_TO_UUID(:GUID)"},
      {"Strip_nextNumber",
       "select first 1 NOM from IMAGES where GUID_REC=CHAR_TO_UUID(:GUID) order by NOM desc"},
      {"Strip_renumber", "update IMAGES set NOM=:NOM where GUID=CHAR_TO_UUID(:GUID)"},
      {"Strip_insert", sql::ImageInsert()},
      {"Strip_delete", sql::ImageDelete()},
      {"Strip_replace", sql::ImageReplace()},
      {"Anno_select",
       "SELECT TRIM(UUID_TO_CHAR(GUID)) as GUID, ANNO FROM IMAGES where GUID=CHAR_TO_UUID(:GUID)"},
      {"Anno_update", "UPDATE IMAGES SET ANNO = :ANNO WHERE GUID = CHAR_TO_UUID(:OLD_GUID)"},
      {"Anno_load", "select ANNO from IMAGES where GUID=CHAR_TO_UUID(:GUID)"},
      {"Upgrade_readBooks", "select TRIM(UUID_TO_CHAR(GUID)) as GUID,KOD,TEXT from KSPRAV"},
      {"Upgrade_insertBook",
       "insert into KSPRAV(GUID,KOD,TEXT) VALUES(CHAR_TO_UUID(:GUID),:KOD,:TEXT)"},
      {"Upgrade_selectRecords",
       "select TRIM(UUID_TO_CHAR(GUID)) as "
       "GUID,DATE1,DATE2,NAME,PRIM,DATASORT,COMMENT,KTYPE,TRIM(UUID_TO_CHAR(GUID_PARENT)) as "
       "GUID_PARENT,KOLLIST,TRIM(UUID_TO_CHAR(GPODLINNOST)) as GPODLINNOST,"
       "TRIM(UUID_TO_CHAR(GLANGUAGE)) as GLANGUAGE,TRIM(UUID_TO_CHAR(GIZO)) as "
       "GIZO,TRIM(UUID_TO_CHAR(GKODFOTO)) as GKODFOTO,TRIM(UUID_TO_CHAR(GMESTO)) as "
       "GMESTO,TRIM(UUID_TO_CHAR(GSOHRANNOST)) as "
       "GSOHRANNOST,KOLPISEM,KOLTELE,IND,CODE,KCODE,DNOM,DLITER,LNOM,LISTS,FNOM,FLITER,USERIM,ONOM,"
       "OLITER,BEGYEAR,ENDYEAR from KATALOG"},
      {"Upgrade_insertRecord", sql::UpgradeRecordInsert()},
      {"Upgrade_selectImages",
       "select TRIM(UUID_TO_CHAR(GUID)) as GUID,ID_TYPE,FILESIZE,NOM,HEIGHT,WIDTH,"
       "TRIM(UUID_TO_CHAR(GUID_REC)) as GUID_REC,ANNO,ORIGINAL_IMAGE,SMALL_IMAGE from IMAGES"},
      {"Upgrade_insertImage",
       "insert into "
       "IMAGES(GUID,ID_TYPE,NOM,GUID_REC,SMALL_IMAGE,ORIGINAL_IMAGE,FILESIZE,HEIGHT,WIDTH,ANNO) "
       "VALUES(CHAR_TO_UUID(:GUID),:ID_TYPE,:NOM,CHAR_TO_UUID(:GUID_REC),:SMALL_IMAGE,:ORIGINAL_"
       "IMAGE,:FILESIZE,:HEIGHT,:WIDTH,:ANNO)"},
      {"Exchange_countRecords", "Select count(*),sum(FILECOUNT) from KATALOG where  KTYPE!=0 "},
      {"Exchange_readRecords",
       "Select TRIM(UUID_TO_CHAR(k.GUID)) as GUID,DATE1,DATE2,NAME,PRIM,DATASORT,COMMENT,KTYPE, "
       "KCODE,TRIM(UUID_TO_CHAR(GUID_PARENT)) as GUID_PARENT,KOLLIST,k1.text as PODLINNOST, "
       "k2.text as LANGUAGE,k3.text as IZO,k4.text as KODFOTO,k5.text as MESTO,k6.text as "
       "SOHRANNOST, "
       "KOLPISEM,KOLTELE,IND,FNOM,FLITER,USERIM,ONOM,OLITER,BEGYEAR,ENDYEAR,DNOM,DLITER,LNOM,LISTS "
       "from KATALOG k left join ksprav k1 on k.gpodlinnost=k1.guid left join ksprav k2 on "
       "k.glanguage=k2.guid left join ksprav k3 on k.gizo=k3.guid left join ksprav k4 on "
       "k.gkodfoto=k4.guid left join ksprav k5 on k.gmesto=k5.guid left join ksprav k6 on "
       "k.gsohrannost=k6.guid where KTYPE!=0 order by KTYPE"},
      {"Exchange_readImages",
       "select TRIM(UUID_TO_CHAR(i.GUID)) as "
       "GUID,i.ID_TYPE,i.FILESIZE,i.NOM,i.HEIGHT,i.WIDTH,TRIM(UUID_TO_CHAR(i.GUID_REC)) as "
       "GUID_REC,i.ANNO,i.ORIGINAL_IMAGE,i.SMALL_IMAGE from IMAGES i left join KATALOG k on "
       "i.GUID_REC=k.GUID where KTYPE=0"},
      {"Exchange_writeRecord", sql::ExchangeRecordWrite()},
  };
}

// Parameterised fixture: SchemaTest supplies db_ on a copy of the template, and the parameter
// supplies one Statement. Both instantiations below share this fixture and its single test.
class StatementPrepares : public SchemaTest, public ::testing::WithParamInterface<Statement> {};

// Only prepares the statement, without running it, so parameters need no values and the template
// copy is left unchanged. On failure the message shows the SQL followed by the errors that isql
// reported.
TEST_P(StatementPrepares, AgainstTemplate) {
  const IsqlResult r = db_.prepare(GetParam().sql);
  EXPECT_TRUE(r.ok) << GetParam().sql.toStdString() << "\n" << r.errors.toStdString();
}

// Names each case after its Statement, so a failure reads, for example,
// DataModule/StatementPrepares.AgainstTemplate/Delo_select instead of a bare index.
std::string StatementName(const ::testing::TestParamInfo<Statement>& info) {
  return info.param.name;
}

// The prefixes DataModule and Screens keep the two lists apart in test names. A name used in both
// lists would therefore not clash, but a name repeated within one list would be rejected by gtest.
INSTANTIATE_TEST_SUITE_P(DataModule, StatementPrepares, ::testing::ValuesIn(DataModuleStatements()),
                         StatementName);
INSTANTIATE_TEST_SUITE_P(Screens, StatementPrepares, ::testing::ValuesIn(ScreenStatements()),
                         StatementName);

// The runner itself must report a statement that does not fit, or the table above
// proves nothing.
TEST_F(SchemaTest, PrepareReportsUnknownColumn) {
  // A column that no table has must make prepare report failure.
  EXPECT_FALSE(db_.prepare("select NOSUCH from KATALOG where GUID=CHAR_TO_UUID(:GUID)").ok);
  // IMAGES and KATALOG both have GUID, so an unqualified GUID in this join must fail. If the
  // runner let it through, an ambiguous column in the tables above would go unnoticed.
  EXPECT_FALSE(db_.prepare("select NOM from images i left join katalog k on i.guid_rec=k.guid "
                           "where GUID=CHAR_TO_UUID(:GUID)")
                   .ok);  // GUID is ambiguous
}

}  // namespace
}  // namespace kelpo::test
