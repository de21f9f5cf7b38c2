// The picture viewer: writing the edited picture back into its page.
#include <QFile>
#include <QPushButton>
#include <cerrno>
#include <stdexcept>

#include "common/fileprocs.h"
#include "controls/workerwait.h"
#include "images/pictureowner.h"
#include "images/picviewframeu.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/imageview.h"
#include "platform/imaging/picturekind.h"
#include "platform/imaging/thumbnails.h"
#include "platform/system/programend.h"
#include "platform/system/systemerror.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {

// ---- Storing

bool TPicViewFrame::ConfirmFirstPageOnly() {
  if (frames_ <= 1) return true;
  return MessageDlg(QStringLiteral("Файл содержит страниц: %1. После сохранения останется только первая. Продолжить?")
                        .arg(frames_),
                    MsgType::Confirmation, mbYes | mbNo, mbNo) == mbYes;
}

bool TPicViewFrame::ConfirmDepth() {
  if (kind_.KeepsDepth()) return true;
  return MessageDlg(QStringLiteral("Изображение хранит %1 бит на канал, после сохранения останется 8. Продолжить?")
                        .arg(kind_.bitsPerSample),
                    MsgType::Confirmation, mbYes | mbNo, mbNo) == mbYes;
}

QByteArray TPicViewFrame::EncodePicture(int ftype) {
  const std::optional<ImageFormat> format = PictureFormat(ftype);
  if (!format) return {};
  const QImage picture = picture_;
  const TPictureKind kind = kind_;
  QByteArray bytes;
  RunWithWait([&] { bytes = EncodeAs(picture, *format, kind); });
  if (bytes.isEmpty()) throw std::runtime_error("Не удалось записать изображение");
  return bytes;
}

bool TPicViewFrame::StoreIntoPage() {
  FinishLevels();
  if (picture_.isNull() || !PicOwner()) return false;
  if (!ConfirmFirstPageOnly() || !ConfirmDepth()) return false;
  try {
    const QByteArray bytes = EncodePicture(FT);
    if (!pageGuid_.isEmpty() && Owner()->SelectedGuid() != pageGuid_)
      Owner()->SaveStream(bytes, pageGuid_);  // the strip has moved on: into the page it came from
    else
      PicOwner()->SavePageFile(bytes, FT);
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

void TPicViewFrame::cxButton3Click() {
  FinishLevels();
  if (!FilePath.isEmpty()) {
    if (!picture_.isNull() && picture_.save(FilePath) && PicOwner()) PicOwner()->SaveImage(FilePath, FT);
  } else if (!StoreIntoPage()) {
    return;  // nothing stored: the edits stay and can be saved again
  }
  SetChanged(false);
  undo_.Clear();
  if (FilePath.isEmpty() && Owner()) Owner()->ViewPicFromBase();
}

void TPicViewFrame::cxButton4Click() {
  levelTimer_->stop();
  if (!undo_.IsEmpty()) {
    // A step kept without its copy is made again from the copy or the page below it.
    KeepTrimming();
    const QImage before = undo_.TopIsCopy() ? undo_.Top() : RunWorker([this] { return undo_.Top(); });
    if (before.isNull()) {
      ShowError(QStringLiteral("Не удалось отменить изменение: не хватает памяти."));
      return;
    }
    undo_.DropTop();
    Show(before);
  }
  if (undo_.IsEmpty()) SetChanged(false);
  Image->ClearSelection();
  ResetBars(true);
}

void TPicViewFrame::cxButton18Click() {
  if (FT == 1 || FT == 2 || Image->IsEmpty() || !PicOwner()) return;
  FinishLevels();
  if (!EnsureFullPicture()) return;
  if (!ConfirmFirstPageOnly() || !ConfirmDepth()) return;
  if (!FilePath.isEmpty()) {
    // The JPEG is written before the old file goes, so a failed write loses nothing.
    const QString target = ForceFileExt(FilePath, QStringLiteral("JPG"));
    QFile out(target);
    const QByteArray bytes = EncodeJpeg(picture_, 80);
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
      ShowError(QStringLiteral("Не удалось записать файл %1: %2").arg(target, SystemErrorText(errno)));
      return;
    }
    out.close();
    if (target != FilePath) QFile::remove(FilePath);
    FilePath = target;
    FT = 1;
    SetChanged(false);
    undo_.Clear();
    PicOwner()->SaveImage(FilePath, 1);
    return;
  }
  const int before = FT;
  try {
    const QByteArray bytes = EncodePicture(1);
    FT = 1;
    PicOwner()->SavePageFile(bytes, 1);
  } catch (const std::exception& e) {
    FT = before;
    ShowError(QString::fromUtf8(e.what()));
    return;
  }
  SetChanged(false);
  undo_.Clear();
  Owner()->ViewPicFromBase();
}

bool TPicViewFrame::AskSaveChanges(bool mayCancel) {
  if (!cxButton3->isEnabled()) return true;
  FinishLevels();
  // The program is ending: an unconfirmed edit would replace the page's stored bytes with a
  // lossy re-encoding, so it is dropped unasked.
  if (!ProgramEndRequested()) {
    const int answer = MessageDlg(QStringLiteral("Сохранить изменения?"), MsgType::Confirmation,
                                  mbYes | mbNo | (mayCancel ? mbCancel : 0));
    if (answer == mbCancel) return false;
    if (answer == mbYes) StoreIntoPage();
  }
  // Whatever the answer, the edits belong to the page being left.
  SetChanged(false);
  undo_.Clear();
  return true;
}

}  // namespace kelpo
