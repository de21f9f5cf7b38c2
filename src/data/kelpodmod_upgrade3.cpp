// TKelpoDM: the step from schema version 3, whose rows were keyed by integers, told their
// kind by their parent number and kept the reference texts in the file rows. Every row gets
// a new key, every reference text an entry of KSPRAV, every page its type, number, size and
// a new thumbnail.
#include "data/kelpodmod.h"
#include "data/upgradestatements.h"
#include "data/upgradestep.h"
#include "data/upgradewriter.h"
#include "platform/imaging/thumbnails.h"

namespace kelpo {

namespace {

// Files are the rows with parent number -1 or -2. The six reference-text columns read here become
// KSPRAV keys, not copied text.
const QString kFilesRead = QStringLiteral(
    "select ID,ID_PARENT,NOMER,LITER,DATE1,DATE2,NAME,DATASORT,KOLLIST,PODLINNOST,PRIM,COMMENT,KOLPISEM,KOLTELE,IZO,"
    "KODFOTO,SOHRANNOST,MESTO,LANGUAGE,IND from KATALOG where ID_PARENT in (-1,-2)");
// :ID is the old integer key of the file whose documents are read.
const QString kDocumentsRead =
    QStringLiteral("select ID,NOMER,LITER,DATE1,DATE2,NAME,DATASORT,PRIM,COMMENT from KATALOG where ID_PARENT=:ID");
// Cards are the rows with parent number -3; no children of a card are read.
const QString kCardsRead =
    QStringLiteral("select ID,CODE,DATE1,DATE2,NAME,DATASORT,PRIM from KATALOG where ID_PARENT=-3");
// :ID (ID_KAT) is the old key of the row owning the pages; the order the rows come in sets their
// page numbers.
const QString kImagesRead = QStringLiteral("select SMALL_IMAGE,ORIGINAL_IMAGE from IMAGES where ID_KAT=:ID");

const QString kDocumentInsert = QStringLiteral(
    "insert into KATALOG (GUID,NOMER,LITER,DATE1,DATE2,NAME,PRIM,DATASORT,COMMENT,KTYPE,GUID_PARENT) \n"
    "VALUES(CHAR_TO_UUID(:GUID),:NOMER,:LITER,:DATE1,:DATE2,:NAME,:PRIM,:DATASORT,:COMMENT,:KTYPE,"
    "CHAR_TO_UUID(:GUID_PARENT))");
const QString kCardInsert = QStringLiteral(
    "insert into KATALOG (GUID,CODE,DATE1,DATE2,NAME,PRIM,DATASORT,KTYPE) \n"
    "VALUES(CHAR_TO_UUID(:GUID),:CODE,:DATE1,:DATE2,:NAME,:PRIM,:DATASORT,:KTYPE)");
const QString kImageInsert = QStringLiteral(
    "insert into IMAGES(GUID,ID_TYPE,NOM,GUID_REC,SMALL_IMAGE,ORIGINAL_IMAGE,FILESIZE,HEIGHT,WIDTH) "
    "VALUES(CHAR_TO_UUID(:GUID),:ID_TYPE,:NOM,CHAR_TO_UUID(:GUID_REC),:SMALL_IMAGE,:ORIGINAL_IMAGE,:FILESIZE,"
    ":HEIGHT,:WIDTH)");

// A NULL integer column becomes 0, so NOMER, KOLLIST and the like are never written as NULL.
int IntOrZero(db::Query& q, const char* name) {
  const db::Field& f = q.FieldByName(QLatin1String(name));
  return f.IsNull() ? 0 : f.AsInteger();
}

QString Text(db::Query& q, const char* name) { return q.FieldByName(QLatin1String(name)).AsString(); }

// The columns every kind of row takes over as they are.
void SetCommon(TUpgradeInsert& insert, db::Query& q) {
  // Text columns go over as strings; DATASORT is passed as its raw value, so it keeps its own
  // type.
  for (const char* name : {"DATE1", "DATE2", "NAME", "PRIM"}) insert.Param(QLatin1String(name)).SetString(Text(q, name));
  insert.Param(QStringLiteral("DATASORT")).SetValue(q.FieldByName(QStringLiteral("DATASORT")).Value());
}

}  // namespace

// Returns the KSPRAV key of text Str in reference book Kod, adding the entry with a fresh key when
// the pair is missing; an empty Str gives an empty key and adds nothing. Lookup is by KOD and TEXT
// together, so two files with the same LANGUAGE text share one key, while that text under another
// Kod gets its own entry. Q is closed on every return.
QString TKelpoDM::GetSpravGuid(db::Query& Q, const QString& Str, int Kod) {
  if (Str.isEmpty()) return QString();
  Q.Close();
  Q.SetSQL(QStringLiteral("select TRIM(UUID_TO_CHAR(GUID)) from KSPRAV where KOD=:KOD and TEXT=:TEXT"));
  Q.ParamByName(QStringLiteral("KOD")).SetInteger(Kod);
  Q.ParamByName(QStringLiteral("TEXT")).SetString(Str);
  Q.ExecQuery();
  // No row and a NULL key both count as missing.
  if (Q.Eof() || Q.Fields(0).IsNull()) {
    Q.Close();
    const QString guid = GetGuid();
    Q.SetSQL(QStringLiteral("insert into KSPRAV(GUID,KOD,TEXT) VALUES(CHAR_TO_UUID(:GUID),:KOD,:TEXT)"));
    Q.ParamByName(QStringLiteral("GUID")).SetString(guid);
    Q.ParamByName(QStringLiteral("KOD")).SetInteger(Kod);
    Q.ParamByName(QStringLiteral("TEXT")).SetString(Str);
    Q.ExecQuery();
    Q.Close();
    return guid;
  }
  // The key is kept as text so later inserts can pass it through CHAR_TO_UUID.
  const QString guid = Q.Fields(0).AsString().trimmed();
  Q.Close();
  return guid;
}

bool TKelpoDM::ConvertTo4(const QString& fname) {
  // Cleared first so a run never reports an earlier run's numbers, and cleared again on failure so
  // a failed step reports nothing dropped.
  droppedRecords_ = 0;
  droppedPages_ = 0;
  // CopyVersion3 is the body of the step.
  const bool ok = RunUpgradeStep({3, "kelpo4", "WIN1251", "WIN1251"}, fname, [this] { CopyVersion3(); });
  if (!ok) {
    droppedRecords_ = 0;
    droppedPages_ = 0;
  }
  return ok;
}

// Copies files with their documents, then cards, each with its pages, and last sets
// droppedRecords_ and droppedPages_ from the source totals. Every new row gets a fresh GUID; the
// old integer ids only serve to find children and pages.
void TKelpoDM::CopyVersion3() {
  TUpgradeWriter& writer = *writer_;
  int records = 0;
  int pages = 0;

  // The pages of the old row id under the new key guid, numbered from 1 in the order read.
  const auto copyImages = [&](db::Query& q, int id, const QString& guid) {
    // One prepared insert serves every page of the call; each row sets its parameters again before
    // Post.
    TUpgradeInsert& insert = writer.Insert(kImageInsert);
    // q is closed here and at the end, so the caller may pass a query it used before, but not one
    // it is still walking.
    q.Close();
    q.SetSQL(kImagesRead);
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.ExecQuery();
    for (int n = 1; !q.Eof(); ++n, q.Next()) {
      // copyTable_ and copyKey_ name the source row being copied at each moment, e.g. "ID_KAT=57,
      // 2" for the second page of row 57.
      copyTable_ = QStringLiteral("IMAGES");
      copyKey_ = QStringLiteral("ID_KAT=%1, %2").arg(id).arg(n);
      const QByteArray original = q.FieldByName(QStringLiteral("ORIGINAL_IMAGE")).AsBytes();
      insert.Param(QStringLiteral("GUID")).SetString(GetGuid());
      insert.Param(QStringLiteral("ID_TYPE")).SetInteger(1);
      insert.Param(QStringLiteral("NOM")).SetInteger(n);
      insert.Param(QStringLiteral("GUID_REC")).SetString(guid);
      insert.Param(QStringLiteral("ORIGINAL_IMAGE")).SetBytes(original);
      insert.Param(QStringLiteral("FILESIZE")).SetInteger(static_cast<int>(original.size()));
      // Bytes that are no picture keep their row: the file stays, without size or thumbnail.
      QSize size;
      // size receives the picture's dimensions from the thumbnail maker, which is given the
      // original bytes.
      const QByteArray small = MakeThumbnail(original, 1, &size);
      insert.Param(QStringLiteral("HEIGHT")).SetInteger(size.height());
      insert.Param(QStringLiteral("WIDTH")).SetInteger(size.width());
      if (!small.isEmpty()) insert.Param(QStringLiteral("SMALL_IMAGE")).SetBytes(small);
      insert.Post();
      ++pages;
    }
    q.Close();
  };

  Query.Close();
  Query.SetSQL(kFilesRead);
  Query.ExecQuery();
  for (; !Query.Eof(); Query.Next()) {
    const int id = IntOrZero(Query, "ID");
    // Parent -1 keeps kind -1; any other parent read here (only -2, by the query) gives -4.
    const int kind = IntOrZero(Query, "ID_PARENT") == -1 ? -1 : -4;
    copyTable_ = QStringLiteral("KATALOG");
    copyKey_ = QStringLiteral("ID=%1").arg(id);
    const QString file = GetGuid();
    TUpgradeInsert& insert = writer.Insert(kOldRecordInsert);
    insert.Param(QStringLiteral("GUID")).SetString(file);
    // The file's numbers and counts, each NULL read as 0.
    for (const char* name : {"NOMER", "KOLLIST", "KOLPISEM", "KOLTELE", "IND"})
      insert.Param(QLatin1String(name)).SetInteger(IntOrZero(Query, name));
    for (const char* name : {"LITER", "COMMENT"}) insert.Param(QLatin1String(name)).SetString(Text(Query, name));
    SetCommon(insert, Query);
    insert.Param(QStringLiteral("KTYPE")).SetInteger(kind);
    // In the order the entries were always made, so that new entries get their keys alike.
    static const std::pair<const char*, int> books[] = {{"PODLINNOST", 2}, {"LANGUAGE", 1}, {"IZO", 3},
                                                         {"KODFOTO", 4},   {"MESTO", 5},    {"SOHRANNOST", 6}};
    // Each reference column fills the parameter named G plus the column, e.g. LANGUAGE fills
    // GLANGUAGE with its KSPRAV key in book 1; an empty text gives an empty key.
    for (const auto& [column, kod] : books)
      insert.Param(QLatin1Char('G') + QLatin1String(column)).SetString(GetSpravGuid(cSpravQuery, Text(Query, column), kod));
    insert.Post();
    ++records;
    // The file's pages go first on Query1, because Query1 is reused just below for the documents.
    copyImages(Query1, id, file);

    Query1.Close();
    Query1.SetSQL(kDocumentsRead);
    Query1.ParamByName(QStringLiteral("ID")).SetInteger(id);
    Query1.ExecQuery();
    for (; !Query1.Eof(); Query1.Next()) {
      const int docId = IntOrZero(Query1, "ID");
      copyTable_ = QStringLiteral("KATALOG");
      copyKey_ = QStringLiteral("ID=%1").arg(docId);
      const QString doc = GetGuid();
      TUpgradeInsert& docInsert = writer.Insert(kDocumentInsert);
      docInsert.Param(QStringLiteral("GUID")).SetString(doc);
      docInsert.Param(QStringLiteral("GUID_PARENT")).SetString(file);
      // The negated kind: a file of kind -1 gives its documents 1, a file of kind -4 gives them 4.
      docInsert.Param(QStringLiteral("KTYPE")).SetInteger(-kind);
      docInsert.Param(QStringLiteral("NOMER")).SetInteger(IntOrZero(Query1, "NOMER"));
      for (const char* name : {"LITER", "COMMENT"}) docInsert.Param(QLatin1String(name)).SetString(Text(Query1, name));
      SetCommon(docInsert, Query1);
      docInsert.Post();
      ++records;
      // Query2 rather than Query1, since Query1 is still walking the documents and copyImages
      // closes the query it is given.
      copyImages(Query2, docId, doc);
    }
    Query1.Close();
  }
  Query.Close();

  Query.SetSQL(kCardsRead);
  Query.ExecQuery();
  for (; !Query.Eof(); Query.Next()) {
    const int id = IntOrZero(Query, "ID");
    copyTable_ = QStringLiteral("KATALOG");
    copyKey_ = QStringLiteral("ID=%1").arg(id);
    const QString card = GetGuid();
    TUpgradeInsert& insert = writer.Insert(kCardInsert);
    insert.Param(QStringLiteral("GUID")).SetString(card);
    insert.Param(QStringLiteral("CODE")).SetString(Text(Query, "CODE"));
    SetCommon(insert, Query);
    // Cards take KTYPE 0 and no parent key.
    insert.Param(QStringLiteral("KTYPE")).SetInteger(0);
    insert.Post();
    ++records;
    copyImages(Query1, id, card);
  }
  Query.Close();

  // Rows of no known shape (below a document or a card, of another parent number) and pages
  // of no carried row stay behind in the backup; the user is told once the chain ends.
  copyTable_.clear();
  copyKey_.clear();
  // Both tables' totals on the database Query reads, in a single row.
  Query.SetSQL(QStringLiteral("select (select count(*) from KATALOG), (select count(*) from IMAGES) from rdb$database"));
  Query.ExecQuery();
  // Dropped means total minus carried: 120 KATALOG rows with 100 files, documents and cards copied
  // leaves 20.
  droppedRecords_ = static_cast<int>(Query.Fields(0).AsInt64()) - records;
  droppedPages_ = static_cast<int>(Query.Fields(1).AsInt64()) - pages;
  Query.Close();
}

}  // namespace kelpo
