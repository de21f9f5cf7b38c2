// The page strip: adding pages from files, drops and the clipboard.
#include <QClipboard>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/fileprocs.h"
#include "common/filetypes.h"
#include "common/formatting.h"
#include "common/regularfile.h"
#include "common/vars.h"
#include "controls/appsplash.h"
#include "data/kelpodmod.h"
#include "data/writingfailure.h"
#include "images/addingrun.h"
#include "frames/baseformframe.h"
#include "images/batchpattern.h"
#include "images/kelpoimagesframe.h"
#include "images/picturetrouble.h"
#include "images/thumbnailmodel.h"
#include "images/thumbnailview.h"
#include "platform/db/dataset.h"
#include "platform/db/params.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/thumbnails.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/filedialogs.h"

namespace kelpo {

namespace {

// The progress panel's caption while files are added; LoadFiles also starts each counter line with
// it.
const QString kLoading = QStringLiteral("Загрузка файлов...");

// The offered extensions by group, as the dialog lists them.
struct FilterGroup {
  const char* name;
  const char* exts;
};
// The first group lists every extension of the others, so the dialog opens on all supported files;
// each exts string is split on single spaces in OpenDialogFilter.
const FilterGroup kFilterGroups[] = {
    {"Все поддерживаемые форматы", "jpg jpeg gif png tif tiff pdf txt rtf doc xls odt ods dxf dwg html htm mht docx xlsx"},
    {"Графический JPG", "jpg jpeg"},
    {"Графический GIF", "gif"},
    {"Графический PNG", "png"},
    {"Графический TIFF", "tif tiff"},
    {"Adobe Acrobat PDF", "pdf"},
    {"Текстовый TXT", "txt"},
    {"Rich Text Format RTF", "rtf"},
    {"Microsoft Word DOC", "doc docx"},
    {"Microsoft Excel XLS", "xls xlsx"},
    {"Текстовый OpenOffice ODT", "odt"},
    {"Электронная таблица OpenOffice ODS", "ods"},
    {"Чертёж AutoCAD", "dxf dwg"},
    {"Веб страница", "html htm"},
    {"Веб-архив MHT", "mht"},
};

// "*.[jJ][pP][gG]": file names on Linux keep their case, and a scan named SCAN.JPG must be
// offered as well as scan.jpg.
QString AnyCasePattern(const QString& ext) {
  QString p = QStringLiteral("*.");
  for (QChar c : ext) p += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
  return p;
}

}  // namespace

// Builds one "name (patterns)" entry per group, joined by ";;" as the Qt file dialog's filter
// separator, e.g. "Графический TIFF (*.[tT][iI][fF] *.[tT][iI][fF][fF])".
QString TKelpoImagesFrame::OpenDialogFilter() {
  QStringList groups;
  for (const FilterGroup& g : kFilterGroups) {
    QStringList patterns;
    for (const QString& ext : QString::fromUtf8(g.exts).split(QLatin1Char(' '))) patterns << AnyCasePattern(ext);
    groups << QString::fromUtf8(g.name) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return groups.join(QStringLiteral(";;"));
}

// Walks up the parent chain, so the innermost TBaseFormFrame ancestor is the one returned, not the
// outermost.
TBaseFormFrame* TKelpoImagesFrame::ParentForm() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* form = qobject_cast<TBaseFormFrame*>(w)) return form;
  return nullptr;
}

// Without a parent form nothing happens; otherwise the form's own refresh runs first, then its
// query is executed again so its page counters are read anew.
void TKelpoImagesFrame::RefreshForm() {
  TBaseFormFrame* form = ParentForm();
  if (!form) return;
  form->RefreshBtnClick();
  // Adding a page saves a record being typed: the first file of a job joins the count.
  form->ExecuteQuery();
}

// A hidden strip does not take the focus, which would otherwise go to a widget the user cannot
// see.
void TKelpoImagesFrame::FocusThumbnails() {
  // The keys go on with the pages just added, wherever the form's refresh or a hidden panel
  // left the focus.
  if (isVisible()) ImageMView->setFocus();
}

// Does nothing when there is no parent dataset, it is closed, or it is in neither Edit nor Insert
// state, so callers may run it before every write.
void TKelpoImagesFrame::PostParent() {
  if (ParentDataSet && ParentDataSet->Active() &&
      (ParentDataSet->State() == db::DataSetState::Edit || ParentDataSet->State() == db::DataSetState::Insert))
    ParentDataSet->Post();
}

// Takes the single highest NOM of the current record by sorting descending; e.g. pages numbered 1,
// 2 and 5 give 6. IQuery is left closed either way.
int TKelpoImagesFrame::GetNom() {
  IQuery.Close();
  IQuery.SetSQL(QStringLiteral("select first 1 NOM from IMAGES where GUID_REC=CHAR_TO_UUID(:GUID) order by NOM desc"));
  IQuery.ParamByName(QStringLiteral("GUID")).SetString(ParentCurrentGuid());
  IQuery.ExecQuery();
  // No page gives 1; a page whose NOM reads as null counts as 0 and also gives 1.
  const int nom = IQuery.Eof() ? 1 : IQuery.Fields(0).AsIntegerOr(0) + 1;
  IQuery.Close();
  return nom;
}

// Small may be null when only the picture's size is wanted; the sizes are those MakeThumbnail
// reports, 0 when it found no picture.
void TKelpoImagesFrame::GetSmall(const QByteArray& Origin, QByteArray* Small, int FType, int& Height, int& Width) {
  QSize size;
  const QByteArray small = MakeThumbnail(Origin, FType, &size);
  Height = size.height();
  Width = size.width();
  if (Small) *Small = small;
}

// The parent record is posted before the order number is read and the row written, so a record
// still being typed exists when its first page refers to it by GUID_REC.
void TKelpoImagesFrame::InsertRow(const QString& guid, int fType, const QByteArray& bytes, int height, int width,
                                  const QByteArray& small, int nomer) {
  PostParent();
  // An explicit nomer is taken as given, even when another page already has it; only 0 asks
  // GetNom.
  const int nom = nomer != 0 ? nomer : GetNom();
  WIQuery.Close();
  WIQuery.SetSQL(QStringLiteral(
      "insert into IMAGES (GUID,GUID_REC,ID_TYPE,FILESIZE,HEIGHT,WIDTH,NOM,ORIGINAL_IMAGE,SMALL_IMAGE) "
      "VALUES(CHAR_TO_UUID(:GUID),CHAR_TO_UUID(:GUID_REC),:ID_TYPE,:FILESIZE,:HEIGHT,:WIDTH,:NOM,:ORIGINAL_IMAGE,"
      ":SMALL_IMAGE)"));
  WIQuery.ParamByName(QStringLiteral("GUID")).SetString(guid);
  WIQuery.ParamByName(QStringLiteral("GUID_REC")).SetString(ParentCurrentGuid());
  WIQuery.ParamByName(QStringLiteral("ID_TYPE")).SetInteger(fType);
  // Both callers keep the bytes at or under INT_MAX (SetImage throws, PreparePage returns
  // TooLarge), so this cast does not wrap.
  WIQuery.ParamByName(QStringLiteral("FILESIZE")).SetInteger(static_cast<int>(bytes.size()));
  WIQuery.ParamByName(QStringLiteral("HEIGHT")).SetInteger(height);
  WIQuery.ParamByName(QStringLiteral("WIDTH")).SetInteger(width);
  WIQuery.ParamByName(QStringLiteral("NOM")).SetInteger(nom);
  WIQuery.ParamByName(QStringLiteral("ORIGINAL_IMAGE")).SetBytes(bytes);
  // A thumbnail that is empty but not null is passed as a null array, like one that was never
  // made.
  WIQuery.ParamByName(QStringLiteral("SMALL_IMAGE")).SetBytes(small.isEmpty() ? QByteArray() : small);
  try {
    WIQuery.ExecQuery();
  } catch (const db::DbError& e) {
    throw WithWritingFailureText(e);  // a full disk by its name
  }
  WIQuery.Close();
}

// A null Stream is refused before its size is checked; an empty but non-null Stream is stored as
// an empty page.
bool TKelpoImagesFrame::SetImage(const QByteArray& Stream, const QString& Guid, int FType, int nomer) {
  if (FType == 0 || Stream.isNull()) return false;
  if (Stream.size() > INT_MAX) throw std::runtime_error("Файл больше 2 ГБ и не может быть сохранён в базе");
  int height = 0, width = 0;
  QByteArray small;
  GetSmall(Stream, &small, FType, height, width);
  InsertRow(Guid, FType, Stream, height, width, small, nomer);
  return true;
}

// A file whose extension FileTypeByExt does not know returns at once, unread, with FType 0 and the
// page's default state.
TPreparedPage TKelpoImagesFrame::PreparePage(const QString& Path) {
  TPreparedPage page;
  page.Path = Path;
  const QFileInfo info(Path);
  page.FType = FileTypeByExt(info.suffix());
  if (page.FType == 0) return page;
  const QString name = info.fileName();
  // Only a regular file is read (a link is followed): opening a FIFO or a device could wait
  // for ever. Opened without waiting and checked on the open file itself, so that nothing
  // can be swapped in between.
  const int fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  // A failed fstat counts as not regular, like a FIFO or a device; the error is then just the
  // file's name. A failed open (fd below 0) falls through to the next check and is reported as
  // unreadable.
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    page.State = TPreparedPage::TState::NotRegular;
    page.Error = name;
    return page;
  }
  QFile file;
  // Clearing the flags drops O_NONBLOCK, so the reads below wait for data as usual. Once QFile has
  // opened the descriptor, it closes it.
  if (fd < 0 || ::fcntl(fd, F_SETFL, 0) != 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    // The descriptor is closed here only when QFile did not take it over.
    if (fd >= 0 && !file.isOpen()) ::close(fd);
    page.State = TPreparedPage::TState::Unreadable;
    page.Error = QStringLiteral("Не удалось прочитать файл: ") + name;
    return page;
  }
  // FILESIZE is a 32-bit integer: the size is checked before anything is read.
  if (file.size() > INT_MAX) {
    page.State = TPreparedPage::TState::TooLarge;
    page.Error = QStringLiteral("Файл больше 2 ГБ и не может быть сохранён в базе: ") + name;
    return page;
  }
  // The size is kept to detect a short read, e.g. a file that shrank or grew while it was being
  // read.
  const qint64 size = file.size();
  page.Bytes = file.readAll();
  if (page.Bytes.size() != size || file.error() != QFileDevice::NoError) {
    page.Bytes.clear();
    page.State = TPreparedPage::TState::Unreadable;
    page.Error = QStringLiteral("Не удалось прочитать файл: ") + name;
    return page;
  }
  // This also keeps the bytes from being taken as no file at all, since SetImage refuses a null
  // Stream.
  if (page.Bytes.isNull()) page.Bytes = QByteArray("");  // an empty file is stored as an empty file
  // The file is decoded only for its thumbnail and size; the bytes are stored as read.
  QSize picture;
  page.Small = MakeThumbnail(page.Bytes, page.FType, &picture);
  page.Width = picture.width();
  page.Height = picture.height();
  // Only a type with a picture format can be undecodable: its bytes are still stored, just without
  // a thumbnail, and Trouble tells why.
  page.Undecodable = PictureFormat(page.FType).has_value() && page.Small.isEmpty();
  if (page.Undecodable) page.Trouble = PictureTroubleText(page.Bytes, *PictureFormat(page.FType));
  page.State = TPreparedPage::TState::Ready;
  return page;
}

// Each inserted page gets a fresh key from KelpoDM->GetGuid; nom 0 is resolved to the end in
// InsertRow.
bool TKelpoImagesFrame::InsertPage(const TPreparedPage& Page, int nom) {
  if (Page.State != TPreparedPage::TState::Ready) return false;
  InsertRow(KelpoDM->GetGuid(), Page.FType, Page.Bytes, Page.Height, Page.Width, Page.Small, nom);
  return true;
}

TPreparedPage TKelpoImagesFrame::AddFile(const QString& Path) { return AddFile(Path, 0); }

// Unreadable throws, TooLarge warns and inserts nothing, an unknown type or a non-regular file is
// passed over without a message, and only Ready is inserted.
TPreparedPage TKelpoImagesFrame::AddFile(const QString& Path, int nomer) {
  TPreparedPage page = PreparePage(Path);
  switch (page.State) {
    case TPreparedPage::TState::Unreadable: throw std::runtime_error(page.Error.toStdString());
    case TPreparedPage::TState::TooLarge: ShowWarning(page.Error); break;
    case TPreparedPage::TState::Ready: InsertPage(page, nomer); break;
    case TPreparedPage::TState::UnknownType:
    case TPreparedPage::TState::NotRegular: break;
  }
  // The returned page keeps its state and error text but no longer holds the file's bytes or its
  // thumbnail in memory.
  page.Bytes.clear();
  page.Small.clear();
  return page;
}

// Non-regular paths are weeded out first, then the rest are stored through TAddingRun; fileOf maps
// each stored file's index back into paths, so notAdded keeps the order the caller gave.
void TKelpoImagesFrame::LoadFiles(const QStringList& paths, QStringList skipped) {
  TProgressPanel& splash = AppSplash();
  const int n = static_cast<int>(paths.size());
  // Dangling and looping links, pipes, devices and folders are named, never read; a file that
  // is not there at all is unreadable, which ends the adding.
  std::vector<QString> notAdded(n);  // why, in the order of the files
  QStringList toStore;
  std::vector<int> fileOf;  // the position in paths of each file stored
  for (int i = 0; i < n; ++i) {
    const QFileInfo info(paths[i]);
    // A path that neither exists nor is a link gets no reason and goes on to be stored, where it
    // fails as unreadable.
    const QString why = info.exists() || info.isSymLink() ? NotRegularFileReason(paths[i]) : QString();
    if (!why.isEmpty()) {
      notAdded[i] = info.fileName() + QStringLiteral(" (") + why + QStringLiteral(")");
    } else {
      fileOf.push_back(i);
      toStore << paths[i];
    }
  }
  auto showProgress = [&](int handled) {
    splash.SetCaption(kLoading + QStringLiteral("\nОбработано: ") + QString::number(handled) + QStringLiteral(" из ") +
                      QString::number(n));
    splash.SetPosition(ProgressPercent(handled - 1, n - 1));
  };
  QStringList tooLarge, undecodable;
  QString failure;
  splash.Open(kLoading, 100);
  try {
    // The pages are stored over a connection of their own: a record being typed is saved first.
    PostParent();
    // The files already weeded out count as handled: with 5 paths of which 2 are skipped, the
    // panel starts at "Обработано: 2 из 5" and the run then adds its own count to 2.
    const int before = n - int(toStore.size());
    if (before > 0) showProgress(before);
    if (!toStore.isEmpty()) {
      TAddingRun run(KelpoDM->ibase, ParentCurrentGuid(), toStore);
      run.Exec([&](int handled) { showProgress(before + handled); });
      // Later database errors and unreadable files overwrite this text, so only the last failure
      // of the run is shown.
      failure = run.Failure();
      for (std::size_t k = 0; k < run.Results().size(); ++k) {
        const std::optional<TStoredPage>& page = run.Results()[k];
        // An empty result is a file the run did not reach; it is neither listed nor reported.
        if (!page) continue;
        const QString name = QFileInfo(toStore[k]).fileName();
        if (!page->DbError.isEmpty()) {
          failure = QStringLiteral("Файл %1 не сохранён в базе:\r%2").arg(name, page->DbError);
          continue;
        }
        switch (page->State) {
          case TPreparedPage::TState::TooLarge: tooLarge << page->Error; break;
          case TPreparedPage::TState::Unreadable: failure = page->Error; break;
          case TPreparedPage::TState::UnknownType:
            notAdded[fileOf[k]] = name + QStringLiteral(" (неизвестный тип файла)");
            break;
          case TPreparedPage::TState::NotRegular: notAdded[fileOf[k]] = name + QStringLiteral(" (не обычный файл)"); break;
          case TPreparedPage::TState::Ready:
            // An undecodable picture is listed only when its page was kept, not when it was
            // abandoned.
            if (page->Undecodable && !page->Abandoned) undecodable << name + QStringLiteral(": ") + page->Trouble;
            break;
        }
      }
    }
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // Every message waits until the progress panel is closed.
  splash.Close();
  for (const QString& text : tooLarge) ShowWarning(text);
  if (!failure.isEmpty()) ShowError(failure);
  // The files passed over here come after those the caller already left out, in the order of
  // paths.
  for (const QString& why : notAdded)
    if (!why.isEmpty()) skipped << why;
  if (!skipped.isEmpty())
    ShowWarning(QStringLiteral("Пропущены файлы, они не загружены:\r") + skipped.join(QLatin1Char('\r')));
  if (!undecodable.isEmpty())
    ShowWarning(QStringLiteral("Изображения не удалось прочитать, они сохранены без миниатюр:\r") +
                undecodable.join(QLatin1Char('\r')));
  // The pages written before a failure or a stop show too.
  RefreshBtnClick();
}

// A cancelled dialog adds nothing, but the status, strip and form are still refreshed and the
// focus returns to the thumbnails.
void TKelpoImagesFrame::AppBtnClick() {
  const QStringList files = FileDialogs().getOpenFileNames(QString(), QString(), OpenDialogFilter());
  if (!files.isEmpty()) LoadFiles(files);
  FillStatus2(Selected());
  RefreshBtnClick();
  RefreshForm();
  FocusThumbnails();
}

// Dropping adds nothing while the add button is off, so the button rules decide here as well.
void TKelpoImagesFrame::DropFileTarget1Drop(const QStringList& names) {
  if (!AppBtn->isEnabled() || names.isEmpty()) return;
  QStringList files, skipped;
  for (const QString& name : names) {
    const QFileInfo info(name);
    if (IsPlainFolder(info.absoluteFilePath())) {
      const TFolderFiles listing = ListRecordFolder(info.absoluteFilePath());
      files << listing.Files;
      for (const TSkippedFile& f : listing.Skipped) skipped << f.Name + QStringLiteral(" (") + f.Why + QStringLiteral(")");
    } else {
      files << info.absoluteFilePath();  // what it is, LoadFiles tells
    }
  }
  // Nothing to add and nothing to report: returns without a reload.
  if (files.isEmpty() && skipped.isEmpty()) return;
  // Loose files and files from folders are sorted together, without regard to case, so "A.png"
  // comes before "b.jpg" whatever their folders.
  std::sort(files.begin(), files.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  LoadFiles(files, skipped);
  FillStatus2(Selected());
  RefreshBtnClick();
  RefreshForm();
  FocusThumbnails();
}

// A clipboard image wins over any file URLs it also holds: it is stored as a JPEG of quality 80
// with type 1, and nothing happens when the encoding comes out empty.
void TKelpoImagesFrame::PasteFromClipboard() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data) return;
  if (data->hasImage()) {
    const QByteArray jpeg = EncodeJpeg(qvariant_cast<QImage>(data->imageData()), 80);
    if (jpeg.isEmpty()) return;
    SetImage(jpeg, KelpoDM->GetGuid(), 1, 0);
    RefreshBtnClick();
    RefreshForm();
    return;
  }
  QStringList names;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) names << url.toLocalFile();
  DropFileTarget1Drop(names);
}

// A drop is refused while the strip is not shown, while adding is off, or when the drag is this
// strip's own page being dragged out, which would otherwise come back as a new page.
Qt::DropAction TKelpoImagesFrame::FileDropAction(const QDropEvent* event) const {
  if (!ShowFr || !AppBtn->isEnabled() || IsOwnDrag(event->mimeData(), OwnDrag::Out)) return Qt::IgnoreAction;
  const QList<QUrl> urls = event->mimeData()->urls();
  if (std::none_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); })) return Qt::IgnoreAction;
  // A move would let the source delete the files it gave us.
  const Qt::DropAction proposed = event->proposedAction();
  // A proposed copy or link is kept as proposed; otherwise copy is preferred to link when the
  // source offers it.
  if (proposed == Qt::CopyAction || proposed == Qt::LinkAction) return proposed;
  if (event->possibleActions() & Qt::CopyAction) return Qt::CopyAction;
  if (event->possibleActions() & Qt::LinkAction) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

}  // namespace kelpo
