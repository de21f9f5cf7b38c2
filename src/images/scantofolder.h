#pragma once
// Storing a scan in the full system: the page goes as a file into the archive's network image
// folder (a sub-folder per record), its row into the server's IMAGES and its thumbnail into
// the archive's thumbnail database. The owner is the full system's image strip; this edition
// has none, so nothing here runs for its users. User-interface thread only.
#include <QImage>
#include <QString>
#include <vector>

#include "common/vars.h"

namespace kelpo {

// What storing a scan needs of the image strip that owns the scan dialog.
class TNetImagesOwner {
 public:
  virtual ~TNetImagesOwner() = default;
  // The owner's network-folder list.
  virtual const std::vector<TNetFolder>& NetFolders() const = 0;
  // The GUID of the current row of the owner's folder dataset: the folder new pages go to.
  virtual QString FolderGuid() const = 0;
  // The current record's key, the name of its sub-folder (typed text: made safe before use).
  virtual QString RecordKey() const = 0;
  // The GUID of the current record, posted first when it is being edited or inserted.
  virtual QString ParentGuid() const = 0;
  virtual void PostParent() = 0;
  // The record-kind code of the owner's pages (KOD of IMAGES).
  virtual int RecordKind() const = 0;
  // The number after the record's last page.
  virtual int NextPageNumber() const = 0;
  // The owner's refresh button.
  virtual void Refresh() = 0;
};

// The entry of the owner's network-folder list with this GUID and archive; null when none.
const TNetFolder* FindNetFolder(const TNetImagesOwner& owner, const QString& guid, int ida);
QString GetRecordGuid(const TNetImagesOwner& owner);
// The path of the owner's current folder of archive CurIDA (NetFolderPath); empty when the
// list has no such folder.
QString GetNetFolderPath(const TNetImagesOwner& owner);

// text as one component of a file name: characters a file system refuses or that separate
// folders become "_", no leading or trailing blanks and dots, never "." or "..", at most 200
// bytes; "_" for empty text.
QString SafeNamePart(const QString& text);

// Stores view as page Guid (number Nom, or the owner's next when 0) of type FType (1 to 6).
// The file is never replaced and never written outside the folder. False, with the user
// told, when nothing was stored; type 0 stores nothing silently. Errors of the server
// statements pass to the caller after the new file is removed.
bool SaveScanToFolder(TNetImagesOwner& Owner, const QImage& View, const QString& Guid, int Nom, int FType);

}  // namespace kelpo
