// TKelpoDM: what its datasets do before a post, after an insert and for each row read.
#include "data/kelpodmod.h"

namespace kelpo {

namespace {

const QString kGuid = QStringLiteral("GUID");

int IntOrZero(db::Dataset& ds, const char* name) { return ds.FieldByName(QLatin1String(name)).AsIntegerOr(0); }

QString Text(db::Dataset& ds, const char* name) { return ds.FieldByName(QLatin1String(name)).AsString(); }

// A calculated text field keeps at most its declared size.
void SetCalcText(db::Dataset& ds, const char* name, const QString& text) {
  db::Field& f = ds.FieldByName(QLatin1String(name));
  f.SetAsString(f.Size() > 0 ? text.left(f.Size()) : text);
}

// Short labels of the kinds of archival file, KTYPE -1 to -10.
QString KindLabel(int ktype) {
  static const char* const labels[] = {"у", "н", "л/с", "л/п", "фото", "фоно", "кино", "видео", "МЧД", "м.ф."};
  const int i = -ktype - 1;
  if (i < 0 || i >= static_cast<int>(std::size(labels))) return QString();
  return QString::fromUtf8(labels[i]);
}

}  // namespace

void TKelpoDM::BeforePost(db::Dataset& DataSet) {
  if (!DataSet.Active()) return;
  // Empty plain texts go to the database as NULL, so that an unset reference reaches
  // CHAR_TO_UUID as NULL. Memos keep an empty text; calculated fields are not posted.
  for (int i = 0; i < DataSet.FieldCount(); ++i) {
    db::Field& f = DataSet.Fields(i);
    if (f.Calculated() || f.DataType() != db::FieldType::String) continue;
    if (!f.IsNull() && f.AsString().isEmpty()) f.Clear();
  }
}

void TKelpoDM::DocsAfterInsert(db::Dataset& DataSet) { DataSet.FieldByName(kGuid).SetAsString(GetGuid()); }

void TKelpoDM::Docs1AfterInsert(db::Dataset& DataSet) {
  // A document belongs to the current archival file; without one it would be stored as a
  // record of no kind that no list shows.
  if (!Delo.Active() || Delo.IsEmpty() || Delo.State() == db::DataSetState::Insert) {
    throw db::DbError(QStringLiteral("Документ добавляется в сохранённое дело: выберите дело в списке дел."));
  }
  DataSet.FieldByName(kGuid).SetAsString(GetGuid());
  DataSet.FieldByName(QStringLiteral("GUID_PARENT")).SetAsString(Text(Delo, "GUID"));
  DataSet.FieldByName(QStringLiteral("KTYPE")).SetAsInteger(-IntOrZero(Delo, "KTYPE"));
}

void TKelpoDM::DeloAfterInsert(db::Dataset& DataSet) {
  DataSet.FieldByName(kGuid).SetAsString(GetGuid());
  // Unset references: BeforePost turns these into NULL.
  for (const char* name : {"GPODLINNOST", "GIZO", "GLANGUAGE", "GMESTO", "GSOHRANNOST", "GKODFOTO"})
    DataSet.FieldByName(QLatin1String(name)).SetAsString(QStringLiteral(""));
}

void TKelpoDM::LPSprav1AfterInsert(db::Dataset& DataSet) { DataSet.FieldByName(kGuid).SetAsString(GetGuid()); }

void TKelpoDM::DocsCalcFields(db::Dataset& DataSet) {
  DataSet.FieldByName(QStringLiteral("PVIS")).SetAsInteger(IntOrZero(DataSet, "FILECOUNT") > 0 ? 1 : 0);
  const bool fullCipher = IntOrZero(DataSet, "FNOM") != 0 &&
                          (IntOrZero(DataSet, "ONOM") != 0 || !Text(DataSet, "OLITER").isEmpty()) &&
                          IntOrZero(DataSet, "DNOM") != 0;
  SetCalcText(DataSet, "CCODE", fullCipher ? Text(DataSet, "CODE") : Text(DataSet, "KCODE"));
}

void TKelpoDM::Docs1CalcFields(db::Dataset& DataSet) {
  DataSet.FieldByName(QStringLiteral("PVIS")).SetAsInteger(IntOrZero(DataSet, "FILECOUNT") > 0 ? 1 : 0);
}

void TKelpoDM::DeloCalcFields(db::Dataset& DataSet) {
  int pvis = 0;
  if (IntOrZero(DataSet, "FILECOUNT") > 0) pvis = 1;
  else if (IntOrZero(DataSet, "FILECHILDCOUNT") > 0) pvis = 2;
  DataSet.FieldByName(QStringLiteral("PVIS")).SetAsInteger(pvis);
  DataSet.FieldByName(QStringLiteral("DVIS")).SetAsInteger(IntOrZero(DataSet, "CHILDCOUNT") > 0 ? 1 : 0);
  SetCalcText(DataSet, "STYPE", KindLabel(IntOrZero(DataSet, "KTYPE")));
  SetCalcText(DataSet, "FULLCAPTION",
              QStringLiteral("Дело № ") + Text(DataSet, "FULLNOMER") + QStringLiteral(". \"") +
                  Text(DataSet, "NAME") + QStringLiteral("\""));
}

}  // namespace kelpo
