// TKelpoDM: the schema upgrade. Every step fills a copy of its version's template beside the
// user's file through the second connection, then exchanges the two files; the copy steps from
// version 4 on are one routine driven by each step's statements. The rows of version 3 are
// read in kelpodmod_upgrade3.cpp.
#include <QCryptographicHash>
#include <QFileInfo>
#include <QSet>
#include <optional>

#include "common/globprocs.h"
#include "common/programfolder.h"
#include "common/vars.h"
#include "controls/appwait.h"
#include "controls/waitguard.h"
#include "data/kelpodmod.h"
#include "data/upgradefiles.h"
#include "data/upgradestatements.h"
#include "data/upgradestep.h"
#include "data/upgradewriter.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {

namespace {

using Shape = TCopyPlan::Shape;

const QString kConversionError = QStringLiteral("Ошибка конвертации!");

// The statements of the copy steps, pieces joined by line breaks.
QString Lines(std::initializer_list<QString> pieces) {
  QStringList l;
  for (const QString& p : pieces) l << p;
  return l.join(QLatin1Char('\n'));
}

const QString kPieceA = QStringLiteral(
    "TRIM(UUID_TO_CHAR(GUID_PARENT)) as GUID_PARENT,KOLLIST,TRIM(UUID_TO_CHAR(GPODLINNOST)) as GPODLINNOST,");
const QString kPieceB = QStringLiteral(
    "TRIM(UUID_TO_CHAR(GLANGUAGE)) as GLANGUAGE,TRIM(UUID_TO_CHAR(GIZO)) as GIZO,TRIM(UUID_TO_CHAR(GKODFOTO)) as "
    "GKODFOTO,TRIM(UUID_TO_CHAR(GMESTO)) as GMESTO,");

const QString kBooksRead = QStringLiteral("select TRIM(UUID_TO_CHAR(GUID)) as GUID,KOD,TEXT from KSPRAV");
const QString kBooksInsert =
    QStringLiteral("insert into KSPRAV(GUID,KOD,TEXT) VALUES(CHAR_TO_UUID(:GUID),:KOD,:TEXT)");

QString OldRecordsRead(const QString& name) {
  return Lines({QStringLiteral("select TRIM(UUID_TO_CHAR(GUID)) as GUID,NOMER,LITER,DATE1,DATE2,") + name +
                    QStringLiteral(",PRIM,DATASORT,COMMENT,KTYPE,CODE,"),
                kPieceA, kPieceB,
                QStringLiteral("TRIM(UUID_TO_CHAR(GSOHRANNOST)) as GSOHRANNOST,KOLPISEM,KOLTELE,IND from KATALOG "
                               "order by KTYPE")});
}

const QString kVersion9RecordsRead = Lines(
    {QStringLiteral("select TRIM(UUID_TO_CHAR(GUID)) as GUID,DATE1,DATE2,NAME,PRIM,DATASORT,COMMENT,KTYPE,CODE,KCODE,"),
     kPieceA, kPieceB,
     QStringLiteral("TRIM(UUID_TO_CHAR(GSOHRANNOST)) as GSOHRANNOST,KOLPISEM,KOLTELE,IND,FNOM,FLITER,USERIM,ONOM,"
                    "OLITER,BEGYEAR,ENDYEAR,DNOM,DLITER,LNOM,LISTS from KATALOG order by KTYPE")});

const QString kVersion9RecordInsert = Lines(
    {QStringLiteral("insert into KATALOG (GUID,DATE1,DATE2,NAME,PRIM,DATASORT,COMMENT,KTYPE,GUID_PARENT,KOLLIST,"
                    "GPODLINNOST,GLANGUAGE,GIZO,GKODFOTO,GMESTO,GSOHRANNOST,KOLPISEM,KOLTELE,IND,CODE,KCODE,DNOM,"
                    "DLITER,LNOM,LISTS) "),
     QStringLiteral("VALUES(CHAR_TO_UUID(:GUID),:DATE1,:DATE2,:NAME,:PRIM,:DATASORT,:COMMENT,:KTYPE,"
                    "CHAR_TO_UUID(:GUID_PARENT),:KOLLIST,CHAR_TO_UUID(:GPODLINNOST),"),
     QStringLiteral("CHAR_TO_UUID(:GLANGUAGE),CHAR_TO_UUID(:GIZO),CHAR_TO_UUID(:GKODFOTO),CHAR_TO_UUID(:GMESTO),"
                    "CHAR_TO_UUID(:GSOHRANNOST),:KOLPISEM,:KOLTELE,:IND,:CODE,:KCODE,:DNOM,:DLITER,:LNOM,:LISTS)")});

const QString kVersion10RecordInsert = Lines(
    {QStringLiteral("insert into KATALOG (GUID,DATE1,DATE2,NAME,PRIM,DATASORT,COMMENT,KTYPE,GUID_PARENT,KOLLIST,"
                    "GPODLINNOST,GLANGUAGE,GIZO,GKODFOTO,GMESTO,GSOHRANNOST,KOLPISEM,KOLTELE,IND,CODE,KCODE,DNOM,"
                    "DLITER,LNOM,LISTS,FNOM,FLITER,USERIM,ONOM,OLITER,BEGYEAR,ENDYEAR) "),
     QStringLiteral("VALUES(CHAR_TO_UUID(:GUID),:DATE1,:DATE2,:NAME,:PRIM,:DATASORT,:COMMENT,:KTYPE,"
                    "CHAR_TO_UUID(:GUID_PARENT),:KOLLIST,CHAR_TO_UUID(:GPODLINNOST),"),
     QStringLiteral("CHAR_TO_UUID(:GLANGUAGE),CHAR_TO_UUID(:GIZO),CHAR_TO_UUID(:GKODFOTO),CHAR_TO_UUID(:GMESTO),"
                    "CHAR_TO_UUID(:GSOHRANNOST),:KOLPISEM,:KOLTELE,:IND,:CODE,:KCODE,:DNOM,:DLITER,:LNOM,:LISTS,:FNOM,"
                    ":FLITER,:USERIM,:ONOM,:OLITER,:BEGYEAR,:ENDYEAR)")});

QString CastAnnoImagesRead(int length) {
  return QStringLiteral(
             "select TRIM(UUID_TO_CHAR(GUID)) as GUID,ID_TYPE,FILESIZE,NOM,HEIGHT,WIDTH,TRIM(UUID_TO_CHAR(GUID_REC)) "
             "as GUID_REC,CAST(ANNO as VARCHAR(%1)) as ANNO,ORIGINAL_IMAGE,SMALL_IMAGE from IMAGES")
      .arg(length);
}

const QString kImagesRead = QStringLiteral(
    "select TRIM(UUID_TO_CHAR(GUID)) as GUID,ID_TYPE,FILESIZE,NOM,HEIGHT,WIDTH,TRIM(UUID_TO_CHAR(GUID_REC)) as "
    "GUID_REC,ANNO,ORIGINAL_IMAGE,SMALL_IMAGE from IMAGES");

const QString kImagesInsert = QStringLiteral(
    "insert into IMAGES(GUID,ID_TYPE,NOM,GUID_REC,SMALL_IMAGE,ORIGINAL_IMAGE,FILESIZE,HEIGHT,WIDTH,ANNO) "
    "VALUES(CHAR_TO_UUID(:GUID),:ID_TYPE,:NOM,CHAR_TO_UUID(:GUID_REC),:SMALL_IMAGE,:ORIGINAL_IMAGE,:FILESIZE,"
    ":HEIGHT,:WIDTH,:ANNO)");

// How a column's value moves from the old row to the new one.
enum class Transfer { Text, Integer, Unchanged, Bytes };

Transfer TransferOf(const QString& column, bool indText) {
  static const QSet<QString> integers = {
      QStringLiteral("NOMER"), QStringLiteral("KTYPE"),  QStringLiteral("KOLLIST"), QStringLiteral("KOLPISEM"),
      QStringLiteral("KOLTELE"), QStringLiteral("DNOM"), QStringLiteral("LNOM"),    QStringLiteral("FNOM"),
      QStringLiteral("USERIM"), QStringLiteral("ONOM"),  QStringLiteral("BEGYEAR"), QStringLiteral("ENDYEAR"),
      QStringLiteral("KOD"),    QStringLiteral("ID_TYPE"), QStringLiteral("NOM"),   QStringLiteral("HEIGHT"),
      QStringLiteral("WIDTH")};
  if (integers.contains(column)) return Transfer::Integer;
  if (column == QLatin1String("IND")) return indText ? Transfer::Text : Transfer::Integer;
  if (column == QLatin1String("DATASORT") || column == QLatin1String("FILESIZE")) return Transfer::Unchanged;
  if (column == QLatin1String("ORIGINAL_IMAGE") || column == QLatin1String("SMALL_IMAGE")) return Transfer::Bytes;
  return Transfer::Text;
}

// The old row's value of a column by the transfer rules: integers with NULL as 0, texts with
// NULL as empty text, DATASORT and FILESIZE as they are, blobs byte for byte.
QVariant Moved(const db::Field& f, Transfer how) {
  switch (how) {
    case Transfer::Integer:
      return f.IsNull() ? 0 : f.AsInteger();
    case Transfer::Text:
      return f.AsString();
    case Transfer::Unchanged:
      return f.Value();
    case Transfer::Bytes:
      return f.IsNull() ? QVariant() : QVariant(f.AsBytes());
  }
  return QVariant();
}

int IntOrZero(const db::Field& f) { return f.IsNull() ? 0 : f.AsInteger(); }

// One old row's fields by the insert's column names, found once per table: the cursor keeps
// its fields from row to row.
class OldRow {
 public:
  OldRow(db::Query& q, const QStringList& columns) : q_(q) {
    for (const QString& c : columns) fields_.push_back(q.FindField(c));
  }
  const db::Field* At(int i) const { return fields_[static_cast<size_t>(i)]; }
  const db::Field* Named(const QString& name) const { return &q_.FieldByName(name); }

 private:
  db::Query& q_;
  std::vector<db::Field*> fields_;
};

// The value of one column of the new row, read from the current old row.
using ValueOf = std::function<QVariant()>;
// A step's own value for a column; an empty function leaves the column to the transfer rules.
using Computed = std::function<ValueOf(const QString& column, const OldRow& row)>;

const ValueOf kNoValue = [] { return QVariant(); };

// The column's value by the transfer rules; NULL for a column the old row lacks.
ValueOf Transferred(const db::Field* f, Transfer how) {
  if (!f) return kNoValue;
  return [f, how] { return Moved(*f, how); };
}

// Longest text of a column plus 5, the length the old steps cast it to.
int CastLength(db::Query& q, const QString& select) {
  q.Close();
  q.SetSQL(select);
  q.ExecQuery();
  const int length = (q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger()) + 5;
  q.Close();
  return length;
}

constexpr int kV3 = 3;

}  // namespace

namespace {

// The settings key of the upgrade record of a job file: its absolute path, hashed, since a
// key cannot hold every character a path can.
QString UpgradeRecordKey(const QString& path) {
  return QString::fromLatin1(
      QCryptographicHash::hash(QFileInfo(path).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex());
}

const QString kUpgradeSection = QStringLiteral("Upgrade");

}  // namespace

std::optional<TUpgradeFiles::Record> ReadUpgradeRecord(const QString& path) {
  return TUpgradeFiles::Record::Parse(ReadIniBytes(kUpgradeSection, UpgradeRecordKey(path)));
}

bool WriteUpgradeRecord(const QString& path, const std::optional<TUpgradeFiles::Record>& record) {
  return WriteIniBytes(kUpgradeSection, UpgradeRecordKey(path), record ? record->Text() : QByteArray());
}

void TKelpoDM::SetupUpgradeSteps() {
  UpgradeSteps = {
      [this](const QString& f) { return ConvertTo4(f); }, [this](const QString& f) { return ConvertTo5(f); },
      [this](const QString& f) { return ConvertTo6(f); }, [this](const QString& f) { return ConvertTo7(f); },
      [this](const QString& f) { return ConvertTo8(f); }, [this](const QString& f) { return ConvertTo9(f); },
      [this](const QString& f) { return ConvertTo10(f); },
  };
}

bool TKelpoDM::ConvertTo5(const QString& fname) {
  return CopyStep({{4, "kelpo5", "UTF8", "WIN1251"}, true, true, false, false, Shape::Old}, fname);
}
bool TKelpoDM::ConvertTo6(const QString& fname) {
  return CopyStep({{5, "kelpo6", "UTF8", "UTF8"}, false, true, false, false, Shape::Old}, fname);
}
bool TKelpoDM::ConvertTo7(const QString& fname) {
  return CopyStep({{6, "kelpo7", "UTF8", "UTF8"}, false, true, true, true, Shape::Old}, fname);
}
bool TKelpoDM::ConvertTo8(const QString& fname) {
  return CopyStep({{7, "kelpo8", "UTF8", "UTF8"}, false, true, true, true, Shape::Old}, fname);
}
bool TKelpoDM::ConvertTo9(const QString& fname) {
  return CopyStep({{8, "kelpo9", "UTF8", "UTF8"}, false, false, true, false, Shape::Version9}, fname);
}
bool TKelpoDM::ConvertTo10(const QString& fname) {
  return CopyStep({{9, "kelpo10", "UTF8", "UTF8"}, false, false, true, false, Shape::Version10}, fname);
}

bool TKelpoDM::CopyStep(const TCopyPlan& plan, const QString& fname) {
  return RunUpgradeStep(plan.step, fname, [&] { CopyTables(plan); });
}

void TKelpoDM::CopyTables(const TCopyPlan& plan) {
  TUpgradeWriter& writer = *writer_;

  // Every table by the same rules; compute gives the values a step works out itself. How each
  // column gets its value is settled before the first row, so a row costs no lookups by name.
  const auto copy = [&](const QString& read, const QString& insertSql, const Computed& compute) {
    TUpgradeInsert& insert = writer.Insert(insertSql);
    copyTable_ = insert.Table();
    copyKey_.clear();
    Query.Close();
    Query.SetSQL(read);
    Query.ExecQuery();
    const OldRow row(Query, insert.Columns());
    const QStringList& columns = insert.Columns();
    std::vector<ValueOf> values;
    for (int i = 0; i < columns.size(); ++i) {
      ValueOf v = compute ? compute(columns[i], row) : ValueOf();
      values.push_back(v ? std::move(v) : Transferred(row.At(i), TransferOf(columns[i], plan.indText)));
    }
    const db::Field* key = row.Named(QStringLiteral("GUID"));
    for (; !Query.Eof(); Query.Next()) {
      copyKey_ = key->AsString();
      for (int i = 0; i < columns.size(); ++i) insert.ColumnParam(i).SetValue(values[static_cast<size_t>(i)]());
      insert.Post();
    }
    Query.Close();
    copyKey_.clear();
  };

  copy(kBooksRead, kBooksInsert, nullptr);

  QString recordsRead;
  if (plan.shape == Shape::Version10) {
    recordsRead = kVersion9RecordsRead;
  } else if (plan.castName) {
    const int length = CastLength(Query, QStringLiteral("Select max(char_length(name)) as KOL from KATALOG"));
    recordsRead = OldRecordsRead(QStringLiteral("CAST(NAME as VARCHAR(%1)) as NAME").arg(length));
  } else {
    recordsRead = OldRecordsRead(QStringLiteral("NAME"));
  }
  switch (plan.shape) {
    case Shape::Old:
      copy(recordsRead, kOldRecordInsert, nullptr);
      break;
    case Shape::Version9:
      // The number and letter of a file go to DNOM and DLITER, of a document to LNOM and LISTS
      // (with the comment right after the letter); a card's cipher as typed goes to KCODE.
      copy(recordsRead, kVersion9RecordInsert, [](const QString& c, const OldRow& row) -> ValueOf {
        const db::Field* ktype = row.Named(QStringLiteral("KTYPE"));
        const db::Field* nomer = row.Named(QStringLiteral("NOMER"));
        const db::Field* liter = row.Named(QStringLiteral("LITER"));
        if (c == QLatin1String("KCODE")) return Transferred(row.Named(QStringLiteral("CODE")), Transfer::Text);
        if (c == QLatin1String("CODE")) return kNoValue;
        if (c == QLatin1String("DNOM"))
          return [=] {
            const int k = IntOrZero(*ktype);
            return k < 0 ? QVariant(IntOrZero(*nomer)) : k > 0 ? QVariant(0) : QVariant();
          };
        if (c == QLatin1String("DLITER"))
          return [=] { return IntOrZero(*ktype) < 0 ? QVariant(liter->AsString()) : QVariant(); };
        if (c == QLatin1String("LNOM"))
          return [=] {
            const int k = IntOrZero(*ktype);
            return k < 0 ? QVariant(0) : k > 0 ? QVariant(IntOrZero(*nomer)) : QVariant();
          };
        if (c == QLatin1String("LISTS")) {
          const db::Field* comment = row.Named(QStringLiteral("COMMENT"));
          return [=] { return IntOrZero(*ktype) > 0 ? QVariant(liter->AsString() + comment->AsString()) : QVariant(); };
        }
        return {};
      });
      break;
    case Shape::Version10:
      // Only a card keeps the fond and inventory columns; the database derives CODE.
      copy(recordsRead, kVersion10RecordInsert, [](const QString& c, const OldRow& row) -> ValueOf {
        static const QSet<QString> cardNumbers = {QStringLiteral("FNOM"), QStringLiteral("USERIM"),
                                                  QStringLiteral("ONOM"), QStringLiteral("BEGYEAR"),
                                                  QStringLiteral("ENDYEAR")};
        static const QSet<QString> cardTexts = {QStringLiteral("FLITER"), QStringLiteral("OLITER")};
        if (c == QLatin1String("CODE")) return kNoValue;
        if (!cardNumbers.contains(c) && !cardTexts.contains(c)) return {};
        const db::Field* ktype = row.Named(QStringLiteral("KTYPE"));
        const db::Field* f = row.Named(c);
        const bool text = cardTexts.contains(c);
        return [=] {
          const bool card = ktype->IsNull() || ktype->AsInteger() == 0;
          if (!card) return QVariant();
          return text ? QVariant(f->AsString()) : QVariant(IntOrZero(*f));
        };
      });
      break;
  }

  const QString imagesRead =
      plan.castAnno ? CastAnnoImagesRead(CastLength(Query, QStringLiteral("Select max(char_length(ANNO)) as KOL from IMAGES")))
                    : kImagesRead;
  copy(imagesRead, kImagesInsert, nullptr);

  if (plan.fixInd) {
    copyTable_ = QStringLiteral("KATALOG");
    writer.Commit();
    cWQuery.Close();
    cWQuery.SetSQL(QStringLiteral("update katalog set IND='' where IND='0'"));
    cWQuery.ExecQuery();
    cWQuery.Close();
  }
}

bool TKelpoDM::RunUpgradeStep(const TUpgradeStepInfo& step, const QString& fname, const std::function<void()>& copy) {
  const TUpgradeFiles files(fname, step.from);
  const QString templ = ProgramFolder() + QStringLiteral("Templates/") + QLatin1String(step.templateName) +
                        QStringLiteral(".fdb");
  const auto fail = [&](const QString& reason) {
    MessageDlg(kConversionError + (reason.isEmpty() ? QString() : QStringLiteral("\r") + reason),
               MsgType::Information, mbOK);
    return false;
  };
  // Leaves the old file as the step found it, closed, and the main connection set for UTF8.
  const auto giveUp = [&] {
    cibase.Close();
    cibase.SetForcedWrites(-1);
    ibase.Close();
    ibase.SetCharSet(QStringLiteral("UTF8"));
    files.RemoveTransient();
  };

  cibase.Close();
  const QString folder = QFileInfo(fname).absolutePath();
  const qint64 needed = files.SpaceNeeded(templ);
  const qint64 available = TUpgradeFiles::FreeSpace(folder);
  if (available >= 0 && available < needed) {
    const auto mb = [](qint64 bytes) { return QString::number((bytes + (1 << 20) - 1) >> 20); };
    MessageDlg(QStringLiteral("Недостаточно места на диске для обновления БД!\rНужно не менее %1 МБ свободного "
                              "места в папке %2, свободно %3 МБ.\rФайл оставлен без изменений.")
                   .arg(mb(needed), folder, mb(available)),
               MsgType::Information, mbOK);
    return false;
  }

  // A file at the transient name now was not made by this step: it is moved out of the way,
  // never attached nor removed.
  if (const QString note = files.MoveStrangerAside(); !note.isEmpty()) MessageDlg(note, MsgType::Information, mbOK);

  // The step's files are noted in the user's settings before anything is copied, and the note
  // goes once neither is left at the transient name.
  TUpgradeFiles::Record record{step.from, TUpgradeFiles::IdOf(fname), {}};
  struct Settle {
    const QString& fname;
    const TUpgradeFiles::Record& record;
    ~Settle() {
      if (!record.newFile.IsNull() && !TUpgradeFiles::Pending(fname, record)) WriteUpgradeRecord(fname, std::nullopt);
    }
  } settle{fname, record};
  QString error;
  if (!files.CopyTemplate(templ, &error, [&](const TUpgradeFiles::FileId& made) {
        record.newFile = made;
        WriteUpgradeRecord(fname, record);
      }))
    return fail(error);
  // Held before anything else opens it: once exchanged, it stands at the user's path.
  try {
    upgradeHolds_.push_back(std::make_unique<db::ExclusiveHold>(files.TransientPath(), std::chrono::milliseconds(0)));
  } catch (const db::FileClaimRefused& e) {
    files.RemoveTransient();
    return fail(e.Message());
  }
  TUpgradeFiles::Hook("template copied");

  cibase.SetUserName(ibase.UserName());
  cibase.SetPassword(ibase.Password());
  cibase.SetDatabaseName(files.TransientPath());
  cibase.SetCharSet(QLatin1String(step.newCharSet));
  // The new file is nobody's until the swap: written without a disk flush per page, made
  // safe in one go before it takes the user's path.
  cibase.SetForcedWrites(0);
  try {
    cibase.Open();
    ibase.CloseDataSets();
    ibase.Close();
    ibase.SetCharSet(QLatin1String(step.oldCharSet));
    ibase.Open();
  } catch (const db::DbError& e) {
    giveUp();
    return fail(e.Message().trimmed());
  }

  {
    WaitGuard wait(AppWaitSplash());
    try {
      TUpgradeWriter writer(cibase, cWriteTrans, cQuery);
      writer_ = &writer;
      copyTable_.clear();
      copyKey_.clear();
      copy();
      writer.Commit();
      writer_ = nullptr;
    } catch (const std::exception& e) {
      writer_ = nullptr;
      const auto* dbError = dynamic_cast<const db::DbError*>(&e);
      error = dbError ? dbError->Message().trimmed() : QString::fromLocal8Bit(e.what());
      if (!copyTable_.isEmpty()) {
        error = QStringLiteral("Таблица %1").arg(copyTable_) +
                (copyKey_.isEmpty() ? QString() : QStringLiteral(", запись %1").arg(copyKey_)) +
                QStringLiteral(":\r") + error;
      }
    }
    Query.Close();
    Query1.Close();
    Query2.Close();
    cSpravQuery.Close();
    cWQuery.Close();
  }
  if (!error.isEmpty()) {
    giveUp();
    return fail(error);
  }
  TUpgradeFiles::Hook("rows copied");

  // Everything is committed: forced writes back on for the user's work, and the engine
  // writes the file out as it detaches (the swap flushes it to the disk once more).
  cibase.Close();
  ibase.Close();
  ibase.SetCharSet(QStringLiteral("UTF8"));
  cibase.SetForcedWrites(1);
  try {
    cibase.Open();
    cibase.Close();
  } catch (const db::DbError& e) {
    cibase.SetForcedWrites(-1);
    files.RemoveTransient();
    return fail(e.Message().trimmed());
  }
  cibase.SetForcedWrites(-1);
  QString backup;
  if (!files.Swap(&backup, &error)) {
    if (QFileInfo::exists(fname)) files.RemoveTransient();
    return fail(error);
  }
  if (step.from == kV3) droppedBackup_ = backup;
  try {
    ibase.Open();
  } catch (const db::DbError& e) {
    return fail(e.Message().trimmed());
  }
  return true;
}

void TKelpoDM::RecoverInterruptedUpgrade(const QString& Path) {
  // Only what this user's own settings say a step of this file made: no other file beside the
  // user's is looked at here.
  const std::optional<TUpgradeFiles::Record> record = ReadUpgradeRecord(Path);
  if (!record) return;
  TUpgradeFiles::Recover(Path, *record);
  if (!TUpgradeFiles::Pending(Path, *record)) WriteUpgradeRecord(Path, std::nullopt);
}

void TKelpoDM::ReportDroppedRows() {
  if (droppedRecords_ > 0 || droppedPages_ > 0) {
    MessageDlg(QStringLiteral("При обновлении БД перенесены не все данные.\r"
                              "Не перенесены записи, которые не являются ни делом, ни документом дела, ни "
                              "каталожной карточкой: %1.\r"
                              "Не перенесены изображения этих записей и изображения без записи: %2.\r"
                              "Эти данные остались в файле %3.")
                   .arg(droppedRecords_)
                   .arg(droppedPages_)
                   .arg(droppedBackup_),
               MsgType::Information, mbOK);
  }
  droppedRecords_ = 0;
  droppedPages_ = 0;
  droppedBackup_.clear();
}

}  // namespace kelpo
