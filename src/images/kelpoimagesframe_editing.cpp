// The page strip: deleting, reordering, dragging pages out, the clipboard copy, the popup
// menu, and writing an edited page back.
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QUuid>
#include <cerrno>
#include <climits>
#include <stdexcept>

#include "common/filetypes.h"
#include "common/vars.h"
#include "common/formatting.h"
#include "common/tempfolder.h"
#include "controls/appwait.h"
#include "controls/waitguard.h"
#include "controls/workerwait.h"
#include "data/kelpodmod.h"
#include "images/kelpoimagesframe.h"
#include "images/pagewriter.h"
#include "images/thumbnailmodel.h"
#include "images/thumbnailview.h"
#include "platform/db/dataset.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/picturekind.h"
#include "platform/imaging/thumbnails.h"
#include "platform/system/systemerror.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {

namespace {

const QString kNomSql = QStringLiteral("update IMAGES set NOM=:NOM where GUID=CHAR_TO_UUID(:GUID)");
const QString kDeleteSql = QStringLiteral("delete from IMAGES where GUID=CHAR_TO_UUID(:GUID)");

// Private formats: a page moved within a strip, and the marker of a page dragged out (its
// drop on the strip itself must not add it again).
const QString kMoveFormat = QStringLiteral("application/x-kelpo-page-move");
const QString kOutFormat = QStringLiteral("application/x-kelpo-page-out");

}  // namespace

QByteArray TKelpoImagesFrame::OwnerTag() const {
  return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
         QByteArray::number(reinterpret_cast<quintptr>(this));
}

bool TKelpoImagesFrame::IsOwnDrag(const QMimeData* data, OwnDrag kind) const {
  const QString& format = kind == OwnDrag::Out ? kOutFormat : kMoveFormat;
  return data && data->hasFormat(format) && data->data(format).startsWith(OwnerTag() + ':');
}

int TKelpoImagesFrame::ThumbnailAt(QPoint pos) const {
  const QModelIndex i = ImageMView->indexAt(pos);
  return i.isValid() ? i.row() : -1;
}

// ---- Deleting

void TKelpoImagesFrame::DBtnClick() {
  const int s = Selected();
  if (s < 0 || !SettleViewerBeforeDeleting()) return;
  if (AskBeforeDestroying(QStringLiteral("Удалить файл?"))) {
    WIQuery.Close();
    WIQuery.SetSQL(kDeleteSql);
    WIQuery.ParamByName(QStringLiteral("GUID")).SetString(ImagesAr[s].Guid);
    WIQuery.ExecQuery();
    WIQuery.Close();
  }
  RefreshBtnClick();
  // The record's page counters are read again; what is being typed is saved first.
  if (ParentDataSet && ParentDataSet->Active()) {
    PostParent();
    ParentDataSet->Refresh();
  }
}

void TKelpoImagesFrame::ClearBtnClick() {
  const int n = static_cast<int>(ImagesAr.size());
  if (n == 0 || !SettleViewerBeforeDeleting()) return;
  if (!AskBeforeDestroying(QStringLiteral("Удалить файлы?"))) return;
  if (!AskBeforeDestroying(QStringLiteral("Внимание!!!\rБудет удалено: ") + QString::number(n) +
                QStringLiteral("\rУдалить файлы?")))
    return;
  QString failure;
  try {
    for (const TSmallImage& im : ImagesAr) {
      WIQuery.Close();
      WIQuery.SetSQL(kDeleteSql);
      WIQuery.ParamByName(QStringLiteral("GUID")).SetString(im.Guid);
      WIQuery.ExecQuery();
      WIQuery.Close();
    }
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!failure.isEmpty()) ShowError(failure);
  // Pages deleted before a failure are gone: show what is left.
  RefreshBtnClick();
  RefreshForm();
}

// ---- Order numbers

void TKelpoImagesFrame::SaveNomImage(const TSmallImage& Im) {
  WIQuery.Close();
  WIQuery.SetSQL(kNomSql);
  WIQuery.ParamByName(QStringLiteral("NOM")).SetInteger(Im.Nom);
  WIQuery.ParamByName(QStringLiteral("GUID")).SetString(Im.Guid);
  WIQuery.ExecQuery();
  WIQuery.Close();
}

void TKelpoImagesFrame::MovePage(int s, int b) {
  const int last = static_cast<int>(ImagesAr.size()) - 1;
  if (s < 0 || s > last || b < 0 || b > last) return;
  if (b == s) return;  // before itself: stays
  const int target = b < s ? b : b - 1;  // towards the end, the pages between move up one
  if (target == s) return;
  std::vector<TSmallImage> order = ImagesAr;
  TSmallImage moved = order[s];
  order.erase(order.begin() + s);
  order.insert(order.begin() + target, moved);
  // All pages are numbered 1..n in one transaction: numbers with gaps (after a delete) stay in
  // order, and an error leaves the old numbers whole.
  try {
    WaitGuard wait(AppWaitSplash());
    db::Transaction tr(KelpoDM->ibase, db::Transaction::WriteOptions());
    db::Query q(KelpoDM->ibase, &tr);
    q.SetSQL(kNomSql);
    for (int i = 0; i <= last; ++i) {
      if (order[i].Nom == i + 1) continue;
      q.Close();
      q.ParamByName(QStringLiteral("NOM")).SetInteger(i + 1);
      q.ParamByName(QStringLiteral("GUID")).SetString(order[i].Guid);
      q.ExecQuery();
    }
    q.Close();
    tr.Commit();
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
    LoadImages();
    UpdateButtons();
    return;
  }
  for (int i = 0; i <= last; ++i) {
    order[i].Index = order[i].ArIndex = i;
    order[i].Nom = i + 1;
  }
  ImagesAr = std::move(order);
  model_->Reordered();
  Select(target);
  FillStatus2(target);
  UpdateButtons();
  ImageMView->viewport()->update();
}

// ---- Mouse and drags

void TKelpoImagesFrame::ImageMViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos) {
  if (button == Qt::RightButton) {
    Xm = pos.x();
    Ym = pos.y();
    return;
  }
  if (button != Qt::LeftButton) return;
  pressPos_ = pos;
  pressModifiers_ = modifiers;
  pressOnThumbnail_ = ThumbnailAt(pos) >= 0;
}

void TKelpoImagesFrame::ImageMViewMouseMove(Qt::MouseButtons buttons, QPoint pos) {
  if (!(buttons & Qt::LeftButton) || dragging_ || !pressOnThumbnail_) return;
  if ((pos - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
  pressOnThumbnail_ = false;  // one drag per press
  if (pressModifiers_ == Qt::ShiftModifier) {
    if (!ImagesAr.empty()) StartPageDrag(true);
  } else if (pressModifiers_ == Qt::NoModifier && !ReadOnly) {
    StartPageDrag(false);
  }
}

void TKelpoImagesFrame::StartPageDrag(bool out) {
  const int s = Selected();
  if (s < 0) return;
  std::unique_ptr<QMimeData> data = out ? PageDragData(s) : ReorderDragData(s);
  if (!data) return;
  dragging_ = true;
  auto* drag = new QDrag(ImageMView);
  drag->setMimeData(data.release());
  drag->exec(out ? Qt::CopyAction : Qt::MoveAction);
  dragging_ = false;
  ImageMViewEndDrag();
}

void TKelpoImagesFrame::ImageMViewMouseUp() {
  pressOnThumbnail_ = false;
  ImageMView->viewport()->update();
}

void TKelpoImagesFrame::ImageMViewEndDrag() {
  ImageMView->SetInsertMark(-1);
  ImageMView->viewport()->update();
}

std::unique_ptr<QMimeData> TKelpoImagesFrame::ReorderDragData(int idx) const {
  if (idx < 0 || idx >= static_cast<int>(ImagesAr.size())) return nullptr;
  auto data = std::make_unique<QMimeData>();
  data->setData(kMoveFormat, OwnerTag() + ':' + ImagesAr[idx].Guid.toLatin1());
  return data;
}

std::unique_ptr<QMimeData> TKelpoImagesFrame::PageDragData(int idx) {
  const TSmallImage im = ImageByIndex(idx);
  if (im.Guid.isEmpty()) return nullptr;
  const QString name = QString::number(im.Nom) + QLatin1Char('.') + FileTypeExt(im.FType);
  QByteArray bytes;
  bool read;
  {
    WaitGuard wait(AppWaitSplash());
    read = GetImage(im, &bytes);
  }
  if (!read) {
    ShowError(QStringLiteral("Не удалось прочитать файл из базы: ") + name);
    return nullptr;
  }
  // A folder of its own for each drag: the receiver may still be copying an earlier one.
  const QString folder = TempFolder() + QStringLiteral("drag-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  QFile file(folder + QLatin1Char('/') + name);
  if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
      !file.flush()) {
    ShowError(QStringLiteral("Не удалось записать файл %1: %2").arg(file.fileName(), SystemErrorText(errno)));
    return nullptr;
  }
  file.close();
  auto data = std::make_unique<QMimeData>();
  data->setUrls({QUrl::fromLocalFile(file.fileName())});
  data->setData(kOutFormat, OwnerTag() + ':');
  return data;
}

void TKelpoImagesFrame::ImageMViewDragOver(QDragMoveEvent* event) {
  if (event->mimeData()->hasFormat(kMoveFormat)) {
    const int s = Selected();
    const int c = ThumbnailAt(event->position().toPoint());
    if (IsOwnDrag(event->mimeData(), OwnDrag::Move) && ShowFr && !ReadOnly && s >= 0 && !ImagesAr[s].ReadOnly && c >= 0) {
      event->setDropAction(Qt::MoveAction);
      event->accept();
      ImageMView->SetInsertMark(c);
    } else {
      event->ignore();
      ImageMView->SetInsertMark(-1);
    }
    return;
  }
  const Qt::DropAction action = FileDropAction(event);
  if (action == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  event->setDropAction(action);
  event->accept();
}

void TKelpoImagesFrame::ImageMViewDragDrop(QDropEvent* event) {
  ImageMView->SetInsertMark(-1);
  const QMimeData* data = event->mimeData();
  if (data->hasFormat(kMoveFormat)) {
    const int s = Selected();
    if (!IsOwnDrag(data, OwnDrag::Move) || !ShowFr || ReadOnly || s < 0 || ImagesAr[s].ReadOnly) {
      event->ignore();
      return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    MovePage(s, ThumbnailAt(event->position().toPoint()));
    return;
  }
  const Qt::DropAction action = FileDropAction(event);
  if (action == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  event->setDropAction(action);
  event->accept();
  QStringList names;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) names << url.toLocalFile();
  DropFileTarget1Drop(names);
}

// ---- Keys, clipboard, popup menu

bool TKelpoImagesFrame::ImageMViewKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if ((modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
  if (key == Qt::Key_V) {
    if (AppBtn->isEnabled()) PasteFromClipboard();
    return true;
  }
  if (key == Qt::Key_C) {
    if (Selected() >= 0) CopyToClipboard();
    return true;
  }
  return false;
}

void TKelpoImagesFrame::CopyToClipboard() {
  const TSmallImage im = ImageByIndex(Selected());
  const std::optional<ImageFormat> format = PictureFormat(im.FType);
  if (im.Guid.isEmpty() || !format) return;
  QByteArray bytes;
  {
    WaitGuard wait(AppWaitSplash());
    if (!GetImage(im, &bytes)) return;
  }
  const QImage image = DecodeImage(bytes, *format);
  if (!image.isNull()) QGuiApplication::clipboard()->setImage(image);
}

void TKelpoImagesFrame::PopupMenu1Popup() {
  const int idx = ThumbnailAt(QPoint(Xm, Ym));
  const bool onThumbnail = idx >= 0;
  if (onThumbnail) {
    Select(idx);
    N1->setEnabled(SBtn->isEnabled());
    N2->setEnabled(DBtn->isEnabled());
  } else {
    N4->setEnabled(AppBtn->isEnabled());
  }
  N1->setVisible(onThumbnail);
  N2->setVisible(onThumbnail);
  N3->setVisible(onThumbnail);
  N4->setVisible(!onThumbnail);
}

void TKelpoImagesFrame::ShowPopup(QPoint globalPos) {
  PopupMenu1Popup();
  PopupMenu1->popup(globalPos);
}

void TKelpoImagesFrame::N1Click() {
  if (SBtn->isEnabled()) SBtn->click();
}

void TKelpoImagesFrame::N2Click() {
  if (DBtn->isEnabled()) DBtnClick();
}

void TKelpoImagesFrame::N3Click() { CopyToClipboard(); }

void TKelpoImagesFrame::N4Click() { PasteFromClipboard(); }

// ---- Writing an edited page back

void TKelpoImagesFrame::SaveImage(const QImage& Image, int ftype) {
  if (Selected() < 0 || !IsPictureType(ftype)) return;
  SavePageFile(EncodeAs(Image, *PictureFormat(ftype)), ftype);
}

void TKelpoImagesFrame::SavePageFile(const QByteArray& bytes, int ftype) {
  const int s = Selected();
  if (s < 0 || !IsPictureType(ftype)) return;
  if (bytes.isEmpty()) throw std::runtime_error("Не удалось записать изображение");
  TSmallImage& im = ImagesAr[s];
  const QString guid = im.Guid;
  const int oldType = im.FType;
  if (ftype != im.FType) {
    // A conversion: the page takes the new type with its extension.
    im.FType = ftype;
    im.FTypeString = FileTypeExt(ftype);
  }
  const bool stored = SaveStream(bytes, guid);
  const int row = RowOfPage(guid);
  if (row < 0) return;
  if (!stored) {
    // The user took the page as another user stored it: it keeps its type.
    ImagesAr[row].FType = oldType;
    ImagesAr[row].FTypeString = FileTypeExt(oldType);
    return;
  }
  Select(row);
  ImageMView->scrollTo(model_->index(row), QAbstractItemView::PositionAtCenter);
  FillStatus2(row);
}

int TKelpoImagesFrame::RowOfPage(const QString& Guid) const {
  for (size_t i = 0; i < ImagesAr.size(); ++i)
    if (ImagesAr[i].Guid == Guid) return static_cast<int>(i);
  return -1;
}

void TKelpoImagesFrame::SaveStream(const QByteArray& Stream) {
  const int s = Selected();
  if (s < 0) return;
  SaveStream(Stream, ImagesAr[s].Guid);
}

bool TKelpoImagesFrame::SaveStream(const QByteArray& Stream, const QString& Guid) {
  if (Stream.size() > INT_MAX) throw std::runtime_error("Файл больше 2 ГБ и не может быть сохранён в базе");
  int fType = 0;
  if (const int row = RowOfPage(Guid); row >= 0) {
    fType = ImagesAr[row].FType;
  } else {
    // The strip shows other pages now (a viewer saves after the selection moved on).
    IQuery.Close();
    IQuery.SetSQL(QStringLiteral("select ID_TYPE from IMAGES where GUID=CHAR_TO_UUID(:GUID)"));
    IQuery.ParamByName(QStringLiteral("GUID")).SetString(Guid);
    IQuery.ExecQuery();
    fType = IQuery.Eof() ? 0 : IQuery.Fields(0).AsIntegerOr(0);
    IQuery.Close();
  }
  TPageFile page;
  page.Guid = Guid;
  page.FType = fType;
  page.Bytes = Stream;
  // The file the user was shown: one stored over it meanwhile is asked about before it goes.
  const bool shown = Guid == shownGuid_;
  QByteArray expected = shown ? shownHash_ : QByteArray();
  QByteArray writtenHash;
  bool thumbnailMade = false;
  const db::Database& target = KelpoDM->ibase;
  for (;;) {
    TPageWriter::TResult result = TPageWriter::TResult::Gone;
    QByteArray stored;
    // Over a connection of its own on a worker, the window painted meanwhile: a large page
    // takes seconds to compare and write.
    RunWithWait([&] {
      // The thumbnail of a large picture takes a while: made before the page is locked, so
      // that no lock waits on it.
      if (!thumbnailMade && IsPictureType(fType)) GetSmall(Stream, &page.Small, fType, page.Height, page.Width);
      thumbnailMade = true;
      TPageWriter writer(target);
      result = writer.Write(page, expected, &stored);
      if (result == TPageWriter::TResult::Written && shown)
        writtenHash = QCryptographicHash::hash(Stream, QCryptographicHash::Sha1);
    });
    // Written into nothing, the bytes would be lost without a word.
    if (result == TPageWriter::TResult::Gone) throw std::runtime_error("Файл не сохранён: его больше нет в базе");
    if (result == TPageWriter::TResult::Written) break;
    // Asked with no lock held: the writer's transaction has ended. "Write over" stores the
    // edit if the page still holds what the user was asked about; else the user is asked again.
    if (KelpoDM->ibase.RowChanged() == db::Database::ChangedRowChoice::TakeStored) return false;
    expected = stored;
  }
  if (shown && Guid == shownGuid_) shownHash_ = writtenHash;  // what the user is shown now
  const int height = page.Height, width = page.Width;
  const QByteArray& small = page.Small;
  if (const int row = RowOfPage(Guid); row >= 0) {
    TSmallImage& im = ImagesAr[row];
    im.FSize = static_cast<int>(Stream.size());
    im.FSizeString = FileSizeText(im.FSize);
    im.Height = height;
    im.Width = width;
    if (!small.isEmpty())
      model_->Invalidate(Guid);
    else
      model_->PageChanged(row);
    // The record's total size changed with the page.
    FillStatus();
  }
  FillStatus2(Selected());
  return true;
}

}  // namespace kelpo
