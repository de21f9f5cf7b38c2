// The strip's file mode: choosing, creating, feeding and clearing the viewer of the selected
// page. The viewers live in src/viewers/ and call back only through TViewerOwner.
#include <QCryptographicHash>
#include <QLabel>
#include <QListView>
#include <QToolButton>

#include "common/filetypes.h"
#include "common/tempfolder.h"
#include "controls/appwait.h"
#include "controls/waitguard.h"
#include "controls/workerwait.h"
#include "common/vars.h"
#include "data/kelpodmod.h"
#include "images/pagereader.h"
#include "images/kelpoimagesframe.h"
#include "images/picviewframeu.h"
#include "images/thumbnailview.h"
#include "platform/system/mappedfile.h"
#include "viewers/aviviewframeu.h"
#include "viewers/baseoleframeu.h"
#include "viewers/htmviewframeu.h"
#include "viewers/pdfviewframeu.h"
#include "viewers/rtfviewframeu.h"
#include "viewers/txtviewframeu.h"
#include "viewers/viewerfactory.h"

namespace kelpo {

bool TKelpoImagesFrame::FileMode() const { return Button2 && Button2->isChecked(); }

QString TKelpoImagesFrame::SelectedGuid() const {
  const int s = Selected();
  return s < 0 ? QString() : ImageByIndex(s).Guid;
}

void TKelpoImagesFrame::AskViewerToSave() {
  if (CurrentFrame) CurrentFrame->AskSaveChanges();
}

bool TKelpoImagesFrame::SettleViewerBeforeDeleting() { return !CurrentFrame || CurrentFrame->AskSaveChanges(true); }

void TKelpoImagesFrame::FreeFrame() {
  delete CurrentFrame;
  CurrentFrame = nullptr;
  shownGuid_.clear();
}

void TKelpoImagesFrame::ClearViewer() {
  shownGuid_.clear();
  if (CurrentFrame) CurrentFrame->Clear();
}

void TKelpoImagesFrame::FollowSelection() {
  if (!FileMode()) return;
  const QString guid = SelectedGuid();
  if (!guid.isEmpty() && guid != shownGuid_) ViewPicFromBase();
}

void TKelpoImagesFrame::CentreSelected() {
  const int s = Selected();
  if (s >= 0) ImageMView->scrollTo(ImageMView->model()->index(s, 0), QAbstractItemView::PositionAtCenter);
}

void TKelpoImagesFrame::ViewPicFromBase() {
  if (ImagesAr.empty() || !FileMode()) return;
  const int s = Selected();
  if (s < 0) return;
  // Typing into the page shown so far goes into that page, whatever is selected now.
  AskViewerToSave();
  const TSmallImage im = ImageByIndex(s);
  WaitGuard wait(AppWaitSplash());
  CreateFileFrame(im.FType);
  shownGuid_ = im.Guid;
  if (!CurrentFrame) return;
  CurrentFrame->show();
  QByteArray stream;
  std::shared_ptr<const TMappedFile> file;
  if (ReadForViewer(im, &stream, &shownHash_, &file)) {
    viewerFile_ = std::move(file);
    LoadStreamToFrame(stream, im.FType, ReadOnly);
    viewerFile_.reset();
  } else {
    // The page is gone or unreadable: nothing of another page may stay on view as if it were this one.
    CurrentFrame->Clear();
    SetROFrame();
  }
}

bool TKelpoImagesFrame::ReadForViewer(const TSmallImage& im, QByteArray* stream, QByteArray* hash,
                                      std::shared_ptr<const TMappedFile>* file) {
  // A large file is read (and its hash taken) over a connection of its own on a worker, while
  // the window goes on answering; a small one costs less than that connection.
  constexpr qint64 kReadOnWorker = qint64(16) << 20;
  // A picture this large goes into a mapped temporary file a segment at a time: the viewer
  // reads it from there, and the program's memory never holds it whole.
  constexpr qint64 kMapAbove = qint64(64) << 20;
  if (file && IsPictureType(im.FType) && im.FSize >= kMapAbove && KelpoDM) {
    std::shared_ptr<TMappedFile> mapped;
    QByteArray sha1;
    try {
      const db::Database& source = KelpoDM->ibase;
      const QString folder = TempFolder();
      RunWithWait([&] {
        TPageReader reader(source);
        QCryptographicHash hashing(QCryptographicHash::Sha1);
        mapped = TMappedFile::Make(folder, [&](const std::function<bool(const char*, qsizetype)>& write) {
          return reader.ReadInPieces(im.Guid, [&](const char* data, qsizetype n) {
            hashing.addData(QByteArrayView(data, n));
            return write(data, n);
          });
        });
        sha1 = hashing.result();
      });
    } catch (const std::exception&) {
      mapped.reset();
    }
    if (mapped) {
      *stream = mapped->Bytes();
      *hash = sha1;
      *file = std::move(mapped);
      return true;
    }
    // No room for the temporary file: read into memory as any other file.
  }
  if (im.FSize < kReadOnWorker || !KelpoDM) {
    const bool read = GetImage(im, stream);
    *hash = read ? QCryptographicHash::hash(*stream, QCryptographicHash::Sha1) : QByteArray();
    return read;
  }
  bool read = false;
  try {
    const db::Database& source = KelpoDM->ibase;
    RunWithWait([&] {
      TPageReader reader(source);
      read = reader.Read(im.Guid, stream);
      *hash = read ? QCryptographicHash::hash(*stream, QCryptographicHash::Sha1) : QByteArray();
    });
  } catch (const std::exception&) {
    read = false;
  }
  return read;
}

void TKelpoImagesFrame::CreateFileFrame(int FType) {
  const TViewerKind kind = ViewerKindOf(FType);
  if (kind == TViewerKind::None) {
    // The previous viewer would show this page's bytes as its own kind of file (and a text
    // viewer could write them back): no viewer at all.
    FreeFrame();
    NoViewLabel->show();
    NoViewLabel->raise();
    FrameResize();
    return;
  }
  NoViewLabel->hide();
  if (CurrentFrame && CurrentFrame->Kind() == kind) return;
  FreeFrame();
  if (kind == TViewerKind::Picture) {
    // The picture viewer lives here, beside the strip it writes into.
    CurrentFrame = new TPicViewFrame(this, this);
    CurrentFrame->hide();
  } else {
    CurrentFrame = CreateViewerFrame(kind, this, this);
  }
  FrameResize();
}

void TKelpoImagesFrame::LoadStreamToFrame(const QByteArray& Stream, int FType, bool ReadOnly) {
  const QString ext = FileTypeExt(FType);
  if (auto* pic = qobject_cast<TPicViewFrame*>(CurrentFrame))
    pic->LoadImage(Stream, FType, ReadOnly, viewerFile_);
  else if (auto* pdf = qobject_cast<TPDFViewFrame*>(CurrentFrame))
    pdf->LoadImage(Stream);
  else if (auto* txt = qobject_cast<TTxtViewFrame*>(CurrentFrame))
    txt->LoadTxt(Stream, ReadOnly);
  else if (auto* rtf = qobject_cast<TRTFViewFrame*>(CurrentFrame))
    rtf->LoadRTF(Stream, ReadOnly);
  else if (auto* ole = qobject_cast<TBaseOLEFrame*>(CurrentFrame))
    ole->LoadFile(Stream, ext);
  else if (auto* htm = qobject_cast<THTMViewFrame*>(CurrentFrame))
    htm->LoadHtm(Stream, ext);
  else if (auto* avi = qobject_cast<TAviViewFrame*>(CurrentFrame))
    avi->LoadVideo(Stream, ext);
}

void TKelpoImagesFrame::SetROFrame() {
  if (auto* edit = qobject_cast<TEditViewFrame*>(CurrentFrame)) edit->SetReadOnly(true);
  if (auto* pic = qobject_cast<TPicViewFrame*>(CurrentFrame)) {
    pic->SetReadOnly(true);
    pic->DisableAll();
  }
}

void TKelpoImagesFrame::Button1Click() {
  if (!Button1->isChecked()) return;
  AskViewerToSave();
  FreeFrame();
  NoViewLabel->hide();
  FrameResize();
  CentreSelected();
}

void TKelpoImagesFrame::Button2Click() {
  if (!Button2->isChecked()) return;
  shownGuid_.clear();
  ViewPicFromBase();
  FrameResize();
  if (CurrentFrame) CurrentFrame->show();
  CentreSelected();
}

void TKelpoImagesFrame::ImageMViewDblClick() {
  if (FileMode()) return;
  Button2->setChecked(true);
  Button2Click();
}

}  // namespace kelpo
