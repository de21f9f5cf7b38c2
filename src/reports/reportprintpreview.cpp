/*
 * Builds the preview dialog: a toolbar with print, zoom, page number and close above a
 * TReportPagesView that draws a QPdfDocument owned by the dialog. The page box and the view are
 * kept in step both ways, and ShowCurrentPage blocks the box's signals so an update does not loop
 * back. Printing either submits the PDF as a printer job or copies it to the chosen file through
 * WriteFileCopy, a chunked copy via QSaveFile.
 */
#include "reports/reportprintpreview.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cerrno>

#include "platform/print/printdialogservice.h"
#include "platform/print/printjob.h"
#include "platform/system/systemerror.h"
#include "platform/ui/dialogservice.h"
#include "reports/reportpagesview.h"

namespace kelpo {
namespace {

// 1 MiB at a time, so a copy uses the same memory whatever the file's size.
constexpr qint64 kCopyChunk = 1 << 20;

// err is the errno of the failed call; 0 when Qt failed without one.
QString WriteError(const QString& target, int err) {
  return QStringLiteral("Не удалось записать файл «%1»: %2")
      .arg(QDir::toNativeSeparators(target), err != 0 ? SystemErrorText(err) : QStringLiteral("ошибка записи"));
}

}  // namespace

bool WriteFileCopy(const QString& source, const QString& target, QString& error) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    // Taken at once, before any other call can change errno.
    const int cause = errno;
    error = QStringLiteral("Не удалось прочитать файл «%1»: %2")
                .arg(QDir::toNativeSeparators(source), SystemErrorText(cause));
    return false;
  }
  QSaveFile out(target);
  // Cleared so that a failure which sets no errno gives the general text from WriteError.
  errno = 0;
  // Unbuffered: a write that fails (a full disk) fails here, and the target stays as it was.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    error = WriteError(target, errno);
    return false;
  }
  QByteArray chunk;
  // An empty read ends the loop both at end of file and on a read error; the check after the loop
  // tells the two apart.
  while (!(chunk = in.read(kCopyChunk)).isEmpty()) {
    errno = 0;
    if (out.write(chunk) != chunk.size()) {
      error = WriteError(target, errno);
      // Drops the temporary file, so the target stays as it was.
      out.cancelWriting();
      return false;
    }
  }
  errno = 0;
  // commit() puts the copy in place only after the whole file was read; a read error fails before
  // the target changes.
  if (in.error() != QFileDevice::NoError || !out.commit()) {
    error = WriteError(target, errno);
    return false;
  }
  return true;
}

TReportPrintPreview::TReportPrintPreview(const QString& pdf, const QString& title, QWidget* parent)
    : QDialog(parent), pdf_(pdf), title_(title) {
  setObjectName(QStringLiteral("PrintPreview"));
  setWindowTitle(QStringLiteral("Предварительный просмотр"));
  setWindowState(Qt::WindowMaximized);
  setSizeGripEnabled(true);

  auto* panel = new QWidget(this);
  PrintBtn = new QPushButton(QStringLiteral("Печать…"), panel);
  PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
  ZoomBox = new QComboBox(panel);
  ZoomBox->setObjectName(QStringLiteral("ZoomBox"));
  // Each item's data holds the zoom as an int, which the handler below turns back into the enum.
  ZoomBox->addItem(QStringLiteral("По ширине"), int(TReportPagesView::Zoom::FitToWidth));
  ZoomBox->addItem(QStringLiteral("Страница целиком"), int(TReportPagesView::Zoom::WholePage));
  auto* pageCaption = new QLabel(QStringLiteral("Страница"), panel);
  PageBox = new QSpinBox(panel);
  PageBox->setObjectName(QStringLiteral("PageBox"));
  // 1 to 1 until Open knows the page count.
  PageBox->setRange(1, 1);
  PageBox->setKeyboardTracking(false);  // goes once the number is whole (Enter or leaving the box)
  PageLabel = new QLabel(panel);
  PageLabel->setObjectName(QStringLiteral("PageLabel"));
  CloseBtn = new QPushButton(QStringLiteral("Закрыть"), panel);
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  auto* buttons = new QHBoxLayout(panel);
  buttons->addWidget(PrintBtn);
  buttons->addWidget(ZoomBox);
  buttons->addWidget(pageCaption);
  buttons->addWidget(PageBox);
  buttons->addWidget(PageLabel);
  buttons->addStretch();
  buttons->addWidget(CloseBtn);

  document_ = new QPdfDocument(this);
  View = new TReportPagesView(this);
  View->setObjectName(QStringLiteral("View"));
  View->SetDocument(document_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(panel);
  layout->addWidget(View, 1);

  connect(PrintBtn, &QPushButton::clicked, this, &TReportPrintPreview::PrintBtnClick);
  // Closing rejects the dialog, so only a finished print leads to accept().
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(ZoomBox, &QComboBox::currentIndexChanged, this,
          [this] {
            View->SetZoom(TReportPagesView::Zoom(ZoomBox->currentData().toInt()));
            View->setFocus();  // the keys scroll the pages again
          });
  connect(PageBox, &QSpinBox::valueChanged, this, [this](int page) {
    // The box counts pages from 1 and the view from 0.
    View->GoToPage(page - 1);
    View->setFocus();
  });
  connect(View, &TReportPagesView::CurrentPageChanged, this, &TReportPrintPreview::ShowCurrentPage);
}

// The document closes with the dialog's children: the view must no longer draw it.
TReportPrintPreview::~TReportPrintPreview() { View->SetDocument(nullptr); }

bool TReportPrintPreview::Open() {
  // A PDF that loads but has no pages is also refused.
  if (document_->load(pdf_) != QPdfDocument::Error::None || document_->pageCount() < 1) {
    ShowError(QStringLiteral("Не удалось открыть страницы отчёта для просмотра."));
    return false;
  }
  // Sets the box's range and the "из N" label for the loaded document.
  ShowCurrentPage();
  View->setFocus();
  return true;
}

int TReportPrintPreview::PageCount() const { return document_->pageCount(); }

void TReportPrintPreview::ShowCurrentPage() {
  // Without the blocker, setValue would emit valueChanged and send the view back to the page it
  // already shows.
  const QSignalBlocker quiet(PageBox);
  // qMax keeps the range valid when the document has no pages.
  PageBox->setRange(1, qMax(1, PageCount()));
  PageBox->setValue(View->CurrentPage() + 1);
  PageLabel->setText(QStringLiteral("из %1").arg(PageCount()));
}

void TReportPrintPreview::PrintBtnClick() {
  TPrintChoice choice;
  // False when the user cancels the dialog; nothing is printed then.
  if (!PrintDialogs().Choose(this, PageCount(), choice)) return;
  QString error;
  // An empty output file means a printer; otherwise the whole PDF is copied, whatever page range
  // was chosen.
  const bool done = choice.outputFile.isEmpty() ? SubmitPrintJob(TPrintJob{pdf_, title_, choice}, error)
                                                : WriteFileCopy(pdf_, choice.outputFile, error);
  if (!done) {
    ShowError(error);
    return;
  }
  // A page range with file output gets this notice, because the copy holds every page.
  if (!choice.outputFile.isEmpty() && !choice.pageRanges.isEmpty())
    ShowInformation(QStringLiteral("В файл записаны все страницы отчёта: выбор страниц действует только при печати "
                                   "на принтер."));
  accept();
}

}  // namespace kelpo
