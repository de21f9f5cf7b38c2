/*
 * Builds the archive datasets on the main module's connection as a chain of master and detail:
 * Fonds, then Opis, then Delo, then Docs1, with Docs standing alone. The SQL reads each parameter
 * from the current row of its master, or from CurIDA for the two IDA-filtered sets. Open closes
 * the chain from the details up and opens it from the masters down.
 */
#include "data/dmod.h"

#include "common/vars.h"
#include "data/maindm.h"

namespace kelpo {

namespace {

// UUID keys are read as trimmed text, so detail parameters pass them back through CHAR_TO_UUID.
const QString kRecordColumns = QStringLiteral(
    "select TRIM(UUID_TO_CHAR(GUID)) as GUID, TRIM(UUID_TO_CHAR(GUID_PARENT)) as GUID_PARENT, KTYPE, DNOM, "
    "DLITER, LNOM, LISTS, FNOM, ONOM, NAME, PICCOUNT from KATALOG ");

void setUp(db::Dataset& ds, TMainDM& main, const QString& select) {
  ds.SetTransaction(&main.ReadTrans);
  ds.SetUpdateTransaction(&main.WriteTrans);
  ds.SetSelectSQL(select);
}

}  // namespace

TDM::TDM(TMainDM& main)
    : Fonds(main.ibase),
      Opis(main.ibase),
      Delo(main.ibase),
      Docs1(main.ibase),
      Docs(main.ibase),
      DSFonds(&Fonds),
      DSOpis(&Opis),
      DSDelo(&Delo),
      DSDocs1(&Docs1),
      DSDocs(&Docs) {
  // GUID is selected twice so that the detail's :GUID_FOND parameter finds a column of that name
  // in the master.
  setUp(Fonds, main,
        QStringLiteral("select TRIM(UUID_TO_CHAR(GUID)) as GUID, TRIM(UUID_TO_CHAR(GUID)) as GUID_FOND, FNOM, "
                       "FLITER, NAME from FONDS where IDA=:IDA order by FNOM, FLITER"));
  setUp(Opis, main,
        QStringLiteral("select TRIM(UUID_TO_CHAR(GUID)) as GUID, TRIM(UUID_TO_CHAR(GUID)) as GUID_OPIS, ONOM, "
                       "OLITER, NAME from OPIS where GUID_FOND=CHAR_TO_UUID(:GUID_FOND) order by ONOM, OLITER"));
  Opis.SetMasterSource(&DSFonds);
  // Negative KTYPE rows are files and positive ones are their documents; Docs takes KTYPE 0.
  setUp(Delo, main, kRecordColumns + QStringLiteral("where KTYPE<0 and GUID_OPIS=CHAR_TO_UUID(:GUID_OPIS) order by DNOM"));
  Delo.SetMasterSource(&DSOpis);
  setUp(Docs1, main, kRecordColumns + QStringLiteral("where KTYPE>0 and GUID_PARENT=CHAR_TO_UUID(:GUID) order by LNOM"));
  Docs1.SetMasterSource(&DSDelo);
  setUp(Docs, main, kRecordColumns + QStringLiteral("where KTYPE=0 and IDA=:IDA order by FNOM, ONOM, DNOM"));
}

void TDM::Open() {
  // Details are closed before their masters, so none is left reading a closed master.
  for (db::Dataset* ds : {&Docs1, &Delo, &Opis, &Fonds, &Docs}) ds->Close();
  Fonds.ParamByName(QStringLiteral("IDA")).SetInteger(CurIDA);
  Docs.ParamByName(QStringLiteral("IDA")).SetInteger(CurIDA);
  // Masters are opened first so that each detail finds its parameter on an open record.
  for (db::Dataset* ds : {&Fonds, &Opis, &Delo, &Docs1, &Docs}) ds->Open();
}

}  // namespace kelpo
