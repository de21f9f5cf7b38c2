#pragma once
// Statements that more than one upgrade step runs.
#include <QString>

namespace kelpo {

// A KATALOG row of the versions before 9, written to the new file.
inline const QString kOldRecordInsert = QStringLiteral(
    "insert into KATALOG (GUID,NOMER,LITER,DATE1,DATE2,NAME,PRIM,DATASORT,COMMENT,KTYPE,GUID_PARENT,"
    "KOLLIST,GPODLINNOST,GLANGUAGE,GIZO,GKODFOTO,GMESTO,GSOHRANNOST,KOLPISEM,KOLTELE,IND,CODE) \n"
    "VALUES(CHAR_TO_UUID(:GUID),:NOMER,:LITER,:DATE1,:DATE2,:NAME,:PRIM,:DATASORT,:COMMENT,:KTYPE,"
    "CHAR_TO_UUID(:GUID_PARENT),:KOLLIST,CHAR_TO_UUID(:GPODLINNOST),\n"
    "CHAR_TO_UUID(:GLANGUAGE),CHAR_TO_UUID(:GIZO),CHAR_TO_UUID(:GKODFOTO),CHAR_TO_UUID(:GMESTO),"
    "CHAR_TO_UUID(:GSOHRANNOST),:KOLPISEM,:KOLTELE,:IND,:CODE)");

}  // namespace kelpo
