// The page strip: saving the selected page or all pages to disk.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QMap>
#include <QPushButton>
#include <QSaveFile>
#include <cerrno>
#include <cmath>

#include "common/filetypes.h"
#include "common/formatting.h"
#include "common/programfolder.h"
#include "controls/appsplash.h"
#include "controls/appwait.h"
#include "controls/progressloop.h"
#include "common/vars.h"
#include "data/kelpodmod.h"
#include "images/pagereader.h"
#include "controls/waitguard.h"
#include "controls/workerwait.h"
#include "images/kelpoimagesframe.h"
#include "images/picturetrouble.h"
#include "images/savealldialogu.h"
#include "platform/imaging/picturekind.h"
#include "platform/imaging/pdfimagewriter.h"
#include "platform/imaging/thumbnails.h"
#include "platform/system/programend.h"
#include "platform/system/systemerror.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/filedialogs.h"

namespace kelpo {

namespace {

const QString kPictureFilter =
    QStringLiteral("JPG (*.jpg *.jpeg);;GIF (*.gif);;PNG (*.png);;TIFF (*.tif *.tiff);;PDF (*.pdf)");
const QString kPdfFilter = QStringLiteral("PDF (*.pdf)");
const QString kSavingFiles = QStringLiteral("Сохранение файлов...");
const QString kSavingPdf = QStringLiteral("Сохранение pdf...");

// Closes the progress panel however the loop ends.
struct SplashGuard {
  SplashGuard(const QString& caption) { AppSplash().Open(caption, 100); }
  ~SplashGuard() { AppSplash().Close(); }
};

QString Positions(const QList<int>& positions) {
  QStringList s;
  for (int p : positions) s << QString::number(p);
  return s.join(QStringLiteral(", "));
}

// The save dialog leaves asking to its callers: a chosen name that exists is replaced only
// when the user says so.
bool MayReplace(const QString& path) {
  return !QFileInfo::exists(path) ||
         AskBeforeDestroying(QStringLiteral("Файл «%1» уже существует.\rЗаменить его?").arg(QDir::toNativeSeparators(path)));
}

// reasons: why a page's picture was refused, by position (a page that could not be read from
// the job file has none).
void ReportSkipped(const QList<int>& skipped, const QMap<int, QString>& reasons = {}) {
  if (skipped.isEmpty()) return;
  QString text = QStringLiteral("Не сохранено страниц: %1 (позиции %2)").arg(skipped.size()).arg(Positions(skipped));
  for (auto it = reasons.begin(); it != reasons.end(); ++it)
    text += QStringLiteral("\nпозиция %1: %2").arg(it.key()).arg(it.value());
  ShowWarning(text);
}

}  // namespace

QString TKelpoImagesFrame::CompleteSaveName(const QString& chosen, const QString& ext) {
  // Only the file name is touched: the folders keep their capitals and dots.
  const QString name = QFileInfo(chosen).fileName();
  const QString folder = chosen.left(chosen.size() - name.size());
  QString file = name;
  if (QFileInfo(file).suffix().isEmpty()) {
    file.remove(QLatin1Char('.'));
    if (file.isEmpty()) return {};
    file += QLatin1Char('.') + ext;
  }
  if (QFileInfo(file).completeBaseName().isEmpty()) return {};
  return folder + LowerLatin(file);
}

bool TKelpoImagesFrame::WriteFile(const QString& path, const QByteArray& bytes, QString* error) {
  QSaveFile file(path);
  // Unbuffered: QSaveFile's commit would take a file whose buffered write failed (a full
  // disk) for a good one and put an empty file in the target's place.
  if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size() && file.commit())
    return true;
  const int cause = errno;  // as the failing call left it
  if (error)
    *error = QStringLiteral("Не удалось записать файл %1:\r%2").arg(QDir::toNativeSeparators(path), SystemErrorText(cause));
  return false;
}

QByteArray TKelpoImagesFrame::PictureAs(const QByteArray& stored, int fType, const QString& ext, QString* error) {
  const QString e = ext.toLower();
  const std::optional<ImageFormat> format = PictureFormat(fType);
  if (!format) return {};
  const std::optional<ImageFormat> target = PictureFormat(FileTypeByExt(e));
  // The stored bytes when they already are the chosen format: no second JPEG loss, every
  // page of a multi-page TIFF kept.
  if (target == format) return stored;
  const QImage image = DecodeImage(stored, *format);
  if (image.isNull()) {
    if (error) *error = QStringLiteral("Изображение страницы не удалось прочитать");
    return {};
  }
  QByteArray out;
  if (target) {
    // The page's own kind where the target can hold it: a bilevel TIFF saved as PNG stays bilevel.
    out = EncodeAs(image, *target, PictureKindOf(stored, *format));
  } else if (QImageWriter::supportedImageFormats().contains(e.toLatin1())) {
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, e.toLatin1()).write(image)) out.clear();
  } else {
    if (error) *error = QStringLiteral("Формат файла не поддерживается: .") + e;
    return {};
  }
  if (out.isEmpty() && error) *error = QStringLiteral("Не удалось записать изображение в формате ") + e.toUpper();
  return out;
}

QString TKelpoImagesFrame::WritePictureAs(const QByteArray& stored, int fType, const QString& path,
                                          const QString& suffix) {
  if (suffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
    TPdfImageWriter pdf;
    if (!pdf.Open(path)) return pdf.Error();
    if (!pdf.AddPicture(stored, *PictureFormat(fType))) {
      if (pdf.WriteFailed()) return pdf.Error();
      if (pdf.PageCount() == 0) return QStringLiteral("Изображение страницы не удалось прочитать");
    }
    if (!pdf.Finish()) return pdf.Error();
    return {};
  }
  QString error;
  const QByteArray bytes = PictureAs(stored, fType, suffix, &error);
  if (bytes.isEmpty()) return error.isEmpty() ? QStringLiteral("Не удалось записать изображение") : error;
  WriteFile(path, bytes, &error);
  return error;
}

void TKelpoImagesFrame::SBtnClick() {
  const int idx = Selected();
  if (ImagesAr.empty() || idx < 0) return;
  const TSmallImage im = ImageByIndex(idx);
  const QString ext = FileTypeExt(im.FType);
  if (BrowseFolder.isEmpty()) BrowseFolder = ProgramFolder();
  QByteArray stored;
  QString error;
  if (IsPictureType(im.FType)) {
    bool read = false;
    {
      WaitGuard wait(AppWaitSplash());
      read = GetImage(im, &stored);
    }
    if (!read) {
      ShowError(QStringLiteral("Файл страницы %1 не удалось прочитать").arg(idx + 1));
      return;
    }
    const QString chosen = FileDialogs().getSaveFileName(QString(), BrowseFolder, kPictureFilter, ext);
    if (chosen.isEmpty()) return;
    const QString path = CompleteSaveName(chosen, ext);
    if (path.isEmpty() || !MayReplace(path)) return;
    const QString suffix = QFileInfo(path).suffix();
    // Decoding and encoding a large scan takes seconds: the window stays painted meanwhile.
    RunWithWait([&] { error = WritePictureAs(stored, im.FType, path, suffix); });
    if (!error.isEmpty()) ShowError(error);
    return;
  }
  // Any other type (a PDF page too) is written as stored, under its own extension only.
  const QString chosen =
      FileDialogs().getSaveFileName(QString(), BrowseFolder, ext + QStringLiteral(" (*.") + ext.toLower() + QLatin1Char(')'), ext);
  if (chosen.isEmpty()) return;
  const QString path = CompleteSaveName(chosen, ext);
  if (path.isEmpty() || !MayReplace(path)) return;
  WaitGuard wait(AppWaitSplash());
  if (!GetImage(im, &stored)) {
    ShowError(QStringLiteral("Файл страницы %1 не удалось прочитать").arg(idx + 1));
    return;
  }
  if (!WriteFile(path, stored, &error)) ShowError(error);
}

void TKelpoImagesFrame::SaveAllBtnClick() {
  if (ImagesAr.empty()) return;
  if (BrowseFolder.isEmpty()) BrowseFolder = ProgramFolder();
  const QString folder = FileDialogs().getExistingDirectory(QStringLiteral("Выберите папку"), BrowseFolder);
  if (folder.isEmpty()) return;
  BrowseFolder = folder;
  int index = -1;
  bool small = false;
  {
    TSaveAllDialog dialog(this);
    dialog.exec();
    index = dialog.Index;
    small = dialog.SaveSmall();
  }
  if (index == 0) SaveAllToFolder(folder, small);
  if (index == 1) SaveAllToPdf(folder);
}

std::vector<TSmallImage> TKelpoImagesFrame::PagesInStripOrder() const {
  std::vector<TSmallImage> pages = ImagesAr;
  std::stable_sort(pages.begin(), pages.end(), [](const TSmallImage& a, const TSmallImage& b) { return a.Index < b.Index; });
  return pages;
}

void TKelpoImagesFrame::SaveAllToFolder(const QString& folder, bool small) {
  const std::vector<TSmallImage> pages = PagesInStripOrder();
  const int n = static_cast<int>(pages.size());
  const QDir dir(folder);
  auto fileName = [&](int i) { return dir.filePath(QString::number(i) + QLatin1Char('.') + FileTypeExt(pages[i - 1].FType).toLower()); };
  auto smallName = [&](int i) { return dir.filePath(QStringLiteral("small/") + QString::number(i) + QStringLiteral(".jpg")); };
  int existing = 0;
  for (int i = 1; i <= n; ++i) {
    existing += QFileInfo::exists(fileName(i));
    if (small && IsPictureType(pages[i - 1].FType)) existing += QFileInfo::exists(smallName(i));
  }
  if (existing > 0 &&
      !AskBeforeDestroying(QStringLiteral("В папке уже есть файлы с такими именами: %1. Заменить их?").arg(existing)))
    return;
  if (small && !dir.mkpath(QStringLiteral("small"))) {
    ShowError(QStringLiteral("Не удалось создать папку ") + QDir::toNativeSeparators(dir.filePath(QStringLiteral("small"))));
    return;
  }
  QList<int> skipped;
  QString error;
  {
    SplashGuard splash(kSavingFiles);
    // An ending program stops after the page in hand: every file written is whole.
    for (int i = 1; i <= n && !ProgramEndRequested(); ++i) {
      const TSmallImage& im = pages[i - 1];
      const bool thumb = small && IsPictureType(im.FType);
      QByteArray bytes, smallBytes;
      if (!GetImage(im, &bytes, thumb ? &smallBytes : nullptr)) {
        skipped << i;
      } else {
        if (!WriteFile(fileName(i), bytes, &error)) break;
        if (thumb && !smallBytes.isEmpty() && !WriteFile(smallName(i), smallBytes, &error)) break;
      }
      AppSplash().SetCaption(kSavingFiles + QStringLiteral("\nСохранено: %1 из %2").arg(i).arg(n));
      AppSplash().SetPosition(ProgressPercent(i - 1, n - 1));
    }
  }
  if (!error.isEmpty()) ShowError(error);
  ReportSkipped(skipped);
}

void TKelpoImagesFrame::SaveAllToPdf(const QString& folder) {
  const std::vector<TSmallImage> pages = PagesInStripOrder();
  const int n = static_cast<int>(pages.size());
  if (std::none_of(pages.begin(), pages.end(), [](const TSmallImage& im) { return IsPictureType(im.FType); })) {
    ShowWarning(QStringLiteral("Нет графических файлов для сохранения в PDF"));
    return;
  }
  const QString chosen = FileDialogs().getSaveFileName(QString(), folder, kPdfFilter, QStringLiteral("pdf"));
  if (chosen.isEmpty()) return;
  const QString path = CompleteSaveName(chosen, QStringLiteral("pdf"));
  if (path.isEmpty() || !MayReplace(path)) return;
  TPdfImageWriter pdf;
  if (!pdf.Open(path)) {
    ShowError(pdf.Error());
    return;
  }
  // The pages are read over a connection of their own and put into the PDF on a worker, while
  // the window stays painted; "Отмена" or Esc stop after the page in hand.
  QList<int> skipped;
  QMap<int, QString> reasons;
  bool stopped = false;
  QString failure;
  const db::Database& source = KelpoDM->ibase;
  {
    SplashGuard splash(kSavingPdf);
    try {
      stopped = RunWithProgress(
          [&](const std::atomic<bool>& stop, const std::function<void(int)>& progress) {
            TPageReader reader(source);
            for (int i = 1; i <= n && !pdf.WriteFailed() && !stop && !ProgramEndRequested(); ++i) {
              const TSmallImage& im = pages[i - 1];
              if (IsPictureType(im.FType)) {
                QByteArray bytes;
                if (!reader.Read(im.Guid, &bytes)) {
                  skipped << i;
                } else if (!pdf.AddPicture(bytes, *PictureFormat(im.FType)) && !pdf.WriteFailed()) {
                  // A damaged picture is left out, never passed as a blank page: the user is told why.
                  skipped << i;
                  reasons[i] = PictureTroubleText(bytes, *PictureFormat(im.FType));
                }
              }
              progress(i);
            }
          },
          [&](int i) {
            AppSplash().SetCaption(kSavingPdf + QStringLiteral("\nОбработано: %1 из %2").arg(i).arg(n));
            AppSplash().SetPosition(ProgressPercent(i - 1, n - 1));
          });
    } catch (const std::exception& e) {
      failure = QStringLiteral("Ошибка подключения к базе: ") + QString::fromUtf8(e.what());
    }
  }
  if (!failure.isEmpty()) {
    pdf.Cancel();
    ShowError(failure);
    return;
  }
  if (pdf.WriteFailed()) {
    pdf.Cancel();
    ShowError(pdf.Error());
    return;
  }
  // Stopped by the user or the program's end: a PDF short of pages would pass for the whole record.
  if (stopped || ProgramEndRequested()) {
    pdf.Cancel();
    return;
  }
  if (pdf.PageCount() == 0) {
    pdf.Cancel();
    ShowError(QStringLiteral("Ни одну страницу не удалось прочитать, файл PDF не записан"));
    return;
  }
  if (!pdf.Finish()) {
    ShowError(pdf.Error());
    return;
  }
  ReportSkipped(skipped, reasons);
}

}  // namespace kelpo
