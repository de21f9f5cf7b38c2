/*
 * Prints a report as a chain of asynchronous steps. Start makes a fresh folder and asks the source
 * for a plan, and PlanMade reads the margins. Then, for each part, NextPart fetches the markup,
 * PartReady writes it to a file and prints it from a new page with scripts off, and PartPrinted
 * counts the pages. Join then renames a single PDF or merges several with TPdfJoin. Success,
 * failure and cancelling all end in End, which drops the page and the join, removes the folder and
 * emits Finished; running_ makes late callbacks do nothing.
 */
#include "reports/reportpdfmaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <cerrno>

#include "common/fileprocs.h"
#include "common/tempfolder.h"
#include "platform/print/pdfjoin.h"
#include "platform/system/systemerror.h"
#include "reports/reportpdf.h"

namespace kelpo {
namespace {

// A part holds at most a few hundred pages; an engine silent for this long has failed.
constexpr int kPartWaitMs = 5 * 60 * 1000;

// A load error gives 0 pages, which PartPrinted treats as a failed part.
int PageCount(const QString& pdf) {
  QPdfDocument document;
  return document.load(pdf) == QPdfDocument::Error::None ? document.pageCount() : 0;
}

}  // namespace

TReportPdfMaker::TReportPdfMaker(std::unique_ptr<TPartSource> source, QWebEngineProfile* profile, const QString& target,
                                 QObject* parent)
    : QObject(parent), parts_(std::move(source)), profile_(profile), target_(target) {
  // Single-shot; NextPart restarts it for each part, and PartPrinted or End stops it.
  partTimer_.setSingleShot(true);
  partTimer_.setInterval(kPartWaitMs);
  connect(&partTimer_, &QTimer::timeout, this,
          [this] { Fail(QStringLiteral("Веб-движок не ответил: страницы отчёта к печати не подготовлены.")); });
}

// Cancel removes the target and the folder, and Finished(false) is still emitted from here.
TReportPdfMaker::~TReportPdfMaker() {
  if (running_) Cancel();
}

QString TReportPdfMaker::PartFile(int index, const char* suffix) const {
  // Five zero-padded digits, so part 7's PDF is folder_ + "part00007.pdf".
  return folder_ + QStringLiteral("part%1.").arg(index, 5, 10, QLatin1Char('0')) + QLatin1String(suffix);
}

void TReportPdfMaker::Start() {
  running_ = true;
  error_.clear();
  // Everything a run counts is reset, so the same maker can be started again.
  pages_ = rows_ = rowsInAll_ = next_ = 0;
  printed_.clear();
  // Removed first, so a failed run leaves no earlier file behind and a single part can later be
  // renamed into place.
  QFile::remove(target_);
  QUuid guid;
  NewGuid(guid);
  // A new GUID for each run keeps runs out of each other's folders.
  folder_ = TempFolder() + QStringLiteral("print-") + guid.toString(QUuid::WithoutBraces).toLower() + QLatin1Char('/');
  if (!QDir().mkpath(folder_)) {
    Fail(QStringLiteral("Не удалось создать папку «%1».").arg(QDir::toNativeSeparators(folder_)));
    return;
  }
  // The maker may be deleted before the plan arrives; QPointer then reads null.
  QPointer self(this);
  parts_->MakePlan([self](TPartSource::Plan plan) {
    // Not within the page's answer: reading the margins waits for another one.
    QTimer::singleShot(0, self, [self, plan] {
      if (self && self->running_) self->PlanMade(plan);
    });
  });
}

void TReportPdfMaker::PlanMade(TPartSource::Plan plan) {
  // Problem(), when it has text, is shown instead of the general message.
  if (plan.parts < 1) {
    Fail(parts_->Problem().isEmpty() ? QStringLiteral("Не удалось прочитать страницу отчёта для печати.")
                                     : parts_->Problem());
    return;
  }
  // Read once per run; the same layout prints every part.
  layout_ = TReportPdf::LayoutFor(parts_->PageMargins());
  partCount_ = plan.parts;
  rowsInAll_ = plan.rows;
  // Zero pages and zero rows, so the progress window learns the total row count before any part is
  // printed.
  emit Progress(0, 0, rowsInAll_);
  NextPart();
}

void TReportPdfMaker::NextPart() {
  // The plan is released before joining, since every part has been read by then.
  if (next_ >= partCount_) {
    parts_->Release();
    Join();
    return;
  }
  partTimer_.start();
  QPointer self(this);
  parts_->PartHtml(next_, [self](const QString& html, int rows) {
    if (self && self->running_) self->PartReady(html, rows);
  });
}

// partRows_ is added to rows_ only after the part's PDF proves good.
void TReportPdfMaker::PartReady(const QString& html, int rows) {
  if (html.isEmpty()) {
    Fail(parts_->Problem().isEmpty() ? QStringLiteral("Не удалось прочитать страницу отчёта для печати.")
                                     : parts_->Problem());
    return;
  }
  partRows_ = rows;
  const QString file = PartFile(next_, "html");
  QSaveFile out(file);
  const QByteArray bytes = html.toUtf8();
  // errno is cleared so a stale value is not reported; EIO stands in when QSaveFile failed without
  // setting one.
  errno = 0;
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    Fail(QStringLiteral("Не удалось записать файл «%1»: %2")
             .arg(QDir::toNativeSeparators(file), SystemErrorText(errno ? errno : EIO)));
    return;
  }
  // A page of its own for each part: its renderer, with the part's layout, ends with it.
  printPage_ = new QWebEnginePage(profile_, this);
  printPage_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  connect(printPage_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    if (!ok) {
      Fail(QStringLiteral("Веб-движок не смог открыть часть отчёта для печати."));
      return;
    }
    // next_ is read at load time and is the same index PartPrinted later checks the file name
    // against.
    printPage_->printToPdf(PartFile(next_, "pdf"), layout_);
  });
  connect(printPage_, &QWebEnginePage::pdfPrintingFinished, this, &TReportPdfMaker::PartPrinted);
  connect(printPage_, &QWebEnginePage::renderProcessTerminated, this, [this] {
    Fail(QStringLiteral("Процесс веб-движка, готовивший страницы к печати, аварийно завершился (не хватило памяти "
                        "или он был остановлен). Страницы отчёта не подготовлены."));
  });
  // Relative addresses in the part resolve through the base element its script wrote, not through
  // this file's location.
  printPage_->load(QUrl::fromLocalFile(file));
}

void TReportPdfMaker::PartPrinted(const QString& file, bool success) {
  // A signal for any file other than the current part's PDF is ignored.
  if (file != PartFile(next_, "pdf")) return;
  partTimer_.stop();
  // The page is dropped before the next part starts, so only one renderer is alive at a time.
  DropPrintPage();
  QFile::remove(PartFile(next_, "html"));
  const int pages = success ? PageCount(file) : 0;
  if (pages < 1) {
    Fail(QStringLiteral("Веб-движок не смог подготовить страницы отчёта к печати."));
    return;
  }
  printed_ << file;
  pages_ += pages;
  rows_ += partRows_;
  ++next_;
  emit Progress(pages_, rows_, rowsInAll_);
  NextPart();
}

// A single part is renamed rather than merged. QFile::rename fails if the target exists, which
// Start's removal avoids.
void TReportPdfMaker::Join() {
  if (printed_.size() == 1) {
    if (!QFile::rename(printed_.constFirst(), target_)) {
      Fail(QStringLiteral("Не удалось записать файл «%1».").arg(QDir::toNativeSeparators(target_)));
      return;
    }
    End(true);
    return;
  }
  // Parented to the maker; End disconnects it and deletes it later.
  join_ = new TPdfJoin(this);
  connect(join_, &TPdfJoin::Finished, this, [this](bool ok, const QString& error) {
    if (ok)
      End(true);
    else
      Fail(error);
  });
  join_->Start(printed_, target_);
}

void TReportPdfMaker::Cancel() {
  // error_ is cleared so Error() is empty after a cancel.
  if (!running_) return;
  error_.clear();
  if (join_) join_->Cancel();
  QFile::remove(target_);
  End(false);
}

void TReportPdfMaker::Fail(const QString& error) {
  // Only the first failure is kept; anything that fails after End finds running_ false.
  if (!running_) return;
  error_ = error;
  if (join_) join_->Cancel();
  QFile::remove(target_);
  End(false);
}

void TReportPdfMaker::End(bool ok) {
  // Set first, so callbacks still queued find the run over.
  running_ = false;
  partTimer_.stop();
  DropPrintPage();
  if (join_) {
    join_->disconnect(this);
    join_->deleteLater();
    join_ = nullptr;
  }
  // After success the plan was already released in NextPart.
  if (!ok) parts_->Release();
  // Removes the part files along with any PDFs that were not renamed to the target.
  if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
  emit Finished(ok);
}

void TReportPdfMaker::DropPrintPage() {
  if (!printPage_) return;
  printPage_->disconnect(this);
  // Its renderer process ends with it, and its memory with it, before the next part is laid
  // out. Not deleted at once: this may run in one of its signals.
  printPage_->deleteLater();
  printPage_ = nullptr;
}

}  // namespace kelpo
