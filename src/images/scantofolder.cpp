/*
 * Stores a scanned page for the full system's image strip. SaveScanToFolder finds the owner's
 * network folder for its current folder GUID in archive CurIDA, builds a file path from the
 * cleaned record key and page GUID, creates the sub-folder, encodes the image and writes it as a
 * new file. For picture types it then stores a thumbnail in the thumbnail base, posts the parent
 * record and inserts the IMAGES row. If any of these server steps throws, the new file and
 * thumbnail are removed before the error is rethrown; the owner is refreshed only on success.
 */
#include "images/scantofolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "common/fileprocs.h"
#include "common/filetypes.h"
#include "data/maindm.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/imaging/picturekind.h"
#include "platform/imaging/thumbnails.h"
#include "platform/system/systemerror.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {
namespace {

// Counted in UTF-8 bytes, not characters, so a name of Cyrillic letters (two bytes each) keeps at
// most 100 of them.
constexpr int kMaxNameBytes = 200;

// The trailing slash on the root keeps "/srv/img2/x" from counting as inside "/srv/img", and the
// root folder itself never counts as inside.
bool Inside(const QString& path, const QString& folder) {
  const QString root = QDir::cleanPath(folder) + QLatin1Char('/');
  return QDir::cleanPath(path).startsWith(root);
}

}  // namespace

// The GUID is matched without regard to case and the archive exactly; the first match is returned
// as a pointer into the owner's list, valid while that list is unchanged.
const TNetFolder* FindNetFolder(const TNetImagesOwner& owner, const QString& guid, int ida) {
  for (const TNetFolder& folder : owner.NetFolders())
    if (folder.Guid.compare(guid, Qt::CaseInsensitive) == 0 && folder.IDA == ida) return &folder;
  return nullptr;
}

QString GetRecordGuid(const TNetImagesOwner& owner) { return owner.FolderGuid(); }

QString GetNetFolderPath(const TNetImagesOwner& owner) {
  const TNetFolder* folder = FindNetFolder(owner, GetRecordGuid(owner), CurIDA);
  return folder ? NetFolderPath(folder->NetPath, folder->LocalPath) : QString();
}

// Each refused character becomes exactly one "_". Stripping blanks and dots afterwards turns "."
// and ".." into empty text, hence "_". Example: " a:b. " becomes " a_b. ", then "a_b".
QString SafeNamePart(const QString& text) {
  QString name;
  for (const QChar c : text) {
    const bool refused = c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c);
    name += refused ? QChar(u'_') : c;
  }
  while (!name.isEmpty() && (name.front() == u' ' || name.front() == u'.')) name.remove(0, 1);
  while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'.')) name.chop(1);
  while (name.toUtf8().size() > kMaxNameBytes) name.chop(1);
  return name.isEmpty() ? QStringLiteral("_") : name;
}

bool SaveScanToFolder(TNetImagesOwner& Owner, const QImage& View, const QString& Guid, int Nom, int FType) {
  // Type 0, or no data module, returns false without a message.
  if (FType == 0 || !MainDM) return false;
  const QString root = GetNetFolderPath(Owner);
  if (root.isEmpty()) {
    ShowError(QStringLiteral("Папка для изображений не найдена!"));
    return false;
  }
  // The record key names the page's sub-folder under the network folder.
  const QString sub = SafeNamePart(Owner.RecordKey());
  const QString file = MakeImageFileName(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'), sub,
                                         SafeNamePart(Guid), FType);
  // Checked after the name is composed, so no key or GUID text can place the file outside the
  // folder.
  if (!Inside(file, root)) {
    ShowError(QStringLiteral("Ошибка создания папки!"));
    return false;
  }
  // Creates the page's sub-folder, the directory part of the full file path.
  if (!MakeFolder(QFileInfo(file).path(), QString())) {
    ShowError(QStringLiteral("Ошибка создания папки!"));
    return false;
  }
  // A type with no image format and a failed encoding both end in empty bytes and the same
  // message.
  const std::optional<ImageFormat> format = PictureFormat(FType);
  const QByteArray bytes = format ? EncodeAs(View, *format) : QByteArray();
  if (bytes.isEmpty()) {
    ShowError(QStringLiteral("Не удалось сохранить изображение."));
    return false;
  }
  // A shared folder: an existing file is never replaced, also one made a moment ago.
  QFile out(file);
  // NewOnly makes the open fail when the file exists; the message then tells apart an existing
  // file from any other system error reported through errno.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    ShowError(QFileInfo::exists(file)
                  ? QStringLiteral("Файл «%1» уже существует.\rИзображение не сохранено.").arg(QDir::toNativeSeparators(file))
                  : QStringLiteral("Не удалось записать файл «%1»: %2").arg(QDir::toNativeSeparators(file), SystemErrorText(errno)));
    return false;
  }
  const bool written = out.write(bytes) == bytes.size() && out.flush();
  // Taken before close, which may change errno.
  const int cause = errno;
  out.close();
  if (!written) {
    // A partly written file is not left in the shared folder.
    QFile::remove(file);
    ShowError(QStringLiteral("Не удалось записать файл «%1»: %2").arg(QDir::toNativeSeparators(file), SystemErrorText(cause)));
    return false;
  }
  // Tells the rollback whether a thumbnail row must be deleted too.
  bool thumbnailSaved = false;
  try {
    // Stays 0 by 0 for non-picture types, so their HEIGHT and WIDTH are stored as 0.
    QSize size(0, 0);
    if (IsPictureType(FType)) {
      QByteArray small = MakeThumbnail(bytes, FType, &size);
      QBuffer stream(&small);
      stream.open(QIODevice::ReadOnly);
      MainDM->SelectSmallBase(CurIDA);
      MainDM->SaveSmallImage(Guid, stream);
      thumbnailSaved = true;
    }
    // Posted first so that ParentGuid names a record the server already holds.
    Owner.PostParent();
    db::Query& q = MainDM->WQuery;
    q.Close();
    q.SetSQL(QStringLiteral(
        "insert into IMAGES (IDA,GUID_FOLDER,GUID,GUID_REC,ID_TYPE,FILESIZE,GUID_IUSER,GUID_UUSER,IDATE,UDATE,HEIGHT,"
        "WIDTH,NOM,KOD) VALUES(:IDA,CHAR_TO_UUID(:GUID_FOLDER),CHAR_TO_UUID(:GUID),CHAR_TO_UUID(:GUID_REC),:ID_TYPE,"
        ":FILESIZE,CHAR_TO_UUID(:GUID_IUSER),CHAR_TO_UUID(:GUID_UUSER),'NOW','NOW',:HEIGHT,:WIDTH,:NOM,:KOD)"));
    q.ParamByName(QStringLiteral("IDA")).SetInteger(CurIDA);
    q.ParamByName(QStringLiteral("GUID_FOLDER")).SetString(GetRecordGuid(Owner));
    q.ParamByName(QStringLiteral("GUID")).SetString(Guid);
    q.ParamByName(QStringLiteral("GUID_REC")).SetString(Owner.ParentGuid());
    q.ParamByName(QStringLiteral("ID_TYPE")).SetInteger(FType);
    q.ParamByName(QStringLiteral("FILESIZE")).SetInteger(int(bytes.size()));
    q.ParamByName(QStringLiteral("GUID_IUSER")).SetString(UserGuid);
    q.ParamByName(QStringLiteral("GUID_UUSER")).SetString(UserGuid);
    q.ParamByName(QStringLiteral("HEIGHT")).SetInteger(size.height());
    q.ParamByName(QStringLiteral("WIDTH")).SetInteger(size.width());
    // A zero Nom takes the owner's next page number.
    q.ParamByName(QStringLiteral("NOM")).SetInteger(Nom != 0 ? Nom : Owner.NextPageNumber());
    q.ParamByName(QStringLiteral("KOD")).SetInteger(Owner.RecordKind());
    q.ExecQuery();
    q.Close();
  } catch (...) {
    // No page file and no thumbnail without the server's row.
    QFile::remove(file);
    if (thumbnailSaved) {
      try {
        MainDM->DeleteSmallImage(Guid);
      } catch (const db::DbError&) {
        // The first error is the one the user is told.
      }
    }
    // The original exception reaches the caller, not any rollback error.
    throw;
  }
  // Reached only when the file, thumbnail and row were all stored.
  Owner.Refresh();
  return true;
}

}  // namespace kelpo
