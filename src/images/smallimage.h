#pragma once
// One page image or attached file of a catalogue record as the page strip holds it: only the
// light columns of IMAGES; the file and its thumbnail are read from the database when needed.
#include <QDateTime>
#include <QString>

namespace kelpo {

struct TSmallImage {
  int Index = 0;  // position in the strip
  int IDA = 0;
  int FType = 0;  // ID_TYPE
  int Nom = 0;    // NOM, 1-based
  int Height = 0;
  int Width = 0;
  int ArIndex = 0;
  QString Guid;
  QString Guid_Rec;
  QString Guid_Folder;
  QString Folder;
  int FSize = 0;
  QString FSizeString;
  QString FTypeString;
  QString IUser;
  QString UUser;
  QDateTime IDate;
  QDateTime UDate;
  QString Annotation;
  bool ReadOnly = false;
  bool RO = false;
  bool Exist = false;
  QString Path;
  // "empty" (thumbnail not fetched yet), "ok" (thumbnail shown), "no" (none stored).
  QString Status;
};

}  // namespace kelpo
