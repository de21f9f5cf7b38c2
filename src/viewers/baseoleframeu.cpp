#include "viewers/baseoleframeu.h"

#include <signal.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "common/externalapps.h"
#include "platform/system/endsignals.h"
#include "common/tempfolder.h"
#include "controls/appwait.h"
#include "platform/ui/dialogservice.h"
#include "viewers/pdfviewframeu.h"

namespace kelpo {

TBaseOLEFrame::TBaseOLEFrame(TViewerOwner* owner, QWidget* parent) : TViewerFrame(owner, parent) {
  setObjectName(QStringLiteral("BaseOLEFrame"));
  Ds = TempFolder();
  Pdf = new TPDFViewFrame(nullptr, this);
  Pdf->setObjectName(QStringLiteral("OlePdf"));
  NoticePanel = new QWidget(this);
  NoticePanel->setObjectName(QStringLiteral("NoticePanel"));
  NoticeLabel = new QLabel(NoticePanel);
  NoticeLabel->setObjectName(QStringLiteral("NoticeLabel"));
  NoticeLabel->setWordWrap(true);
  NoticeLabel->setAlignment(Qt::AlignCenter);
  OpenBtn = new QPushButton(QStringLiteral("Открыть в программе по умолчанию"), NoticePanel);
  OpenBtn->setObjectName(QStringLiteral("OpenBtn"));
  auto* notice = new QVBoxLayout(NoticePanel);
  notice->addStretch(1);
  notice->addWidget(NoticeLabel);
  notice->addWidget(OpenBtn, 0, Qt::AlignHCenter);
  notice->addStretch(1);
  auto* layout = new QStackedLayout(this);
  layout->addWidget(Pdf);
  layout->addWidget(NoticePanel);
  NoticePanel->hide();
  limit_ = new QTimer(this);
  limit_->setSingleShot(true);
  connect(limit_, &QTimer::timeout, this, [this] {
    StopConversion();
    ShowNotice(QStringLiteral("LibreOffice не преобразовал файл за %1 секунд").arg(kConversionLimitMs / 1000));
    emit ConversionEnded();
  });
  connect(OpenBtn, &QPushButton::clicked, this, &TBaseOLEFrame::OpenBtnClick);
}

TBaseOLEFrame::~TBaseOLEFrame() {
  StopConversion();
  Pdf->Clear();
  DeleteFiles();
}

bool TBaseOLEFrame::Converting() const { return conversion_ != nullptr; }

void TBaseOLEFrame::DeleteFiles() { copies_.DeleteAll(); }

void TBaseOLEFrame::Clear() {
  StopConversion();
  Pdf->Clear();
  DeleteFiles();
  FN.clear();
  shownPath_.clear();
  NoticeLabel->clear();
  static_cast<QStackedLayout*>(layout())->setCurrentWidget(Pdf);
}

void TBaseOLEFrame::LoadFile(const QByteArray& Stream, const QString& Ext) {
  Clear();
  fExt = Ext;
  FN = copies_.Write(Stream, Ext);
  if (FN.isEmpty()) {
    ShowNotice(QStringLiteral("не удалось записать копию файла во временную папку"));
    return;
  }
  Show(FN);
}

void TBaseOLEFrame::LoadFile(const QString& Path) {
  Clear();
  fExt = QFileInfo(Path).suffix().toUpper();
  Show(Path);
}

void TBaseOLEFrame::Show(const QString& path) {
  shownPath_ = path;
  if (fExt.compare(QLatin1String("DWG"), Qt::CaseInsensitive) == 0) {
    ShowNotice(QStringLiteral("LibreOffice не умеет показывать чертежи DWG"));
    return;
  }
  const QString program = OfficeProgram();
  if (program.isEmpty()) {
    ShowNotice(QStringLiteral("LibreOffice не установлен"));
    return;
  }
  StartConversion(program, path);
}

void TBaseOLEFrame::ShowNotice(const QString& reason) {
  NoticeLabel->setText(QStringLiteral("Просмотр недоступен: ") + reason);
  OpenBtn->setEnabled(!shownPath_.isEmpty());
  static_cast<QStackedLayout*>(layout())->setCurrentWidget(NoticePanel);
}

void TBaseOLEFrame::StartConversion(const QString& program, const QString& path) {
  // The PDF goes into a folder of its own, so that a file of the same name is never taken.
  const QString outDir = copies_.NewName(QStringLiteral("out"));
  QDir().mkpath(outDir);
  pdfPath_ = outDir + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QStringLiteral(".pdf");
  const QString profile = QUrl::fromLocalFile(TempFolder() + QStringLiteral("office-profile")).toString(QUrl::FullyEncoded);
  conversion_ = new QProcess(this);
  conversion_->setProcessChannelMode(QProcess::MergedChannels);
  // soffice hands the work to a child process: the conversion gets a process group of its own,
  // so that stopping it stops that child too (left running, it would write into a deleted
  // folder and hold the profile that the next conversion needs).
  // It also gets back the end signals the program blocks for itself.
  UnblockEndSignalsInChild(*conversion_, [] { ::setsid(); });
  connect(conversion_, &QProcess::finished, this, &TBaseOLEFrame::ConversionFinished);
  connect(conversion_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) ConversionFinished();
  });
  AppWaitSplash().Start();
  waiting_ = true;
  limit_->start(kConversionLimitMs);
  conversion_->start(program, {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=") + profile,
                               QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                               outDir, path});
}

void TBaseOLEFrame::ConversionFinished() {
  if (!conversion_) return;
  const bool started = conversion_->error() != QProcess::FailedToStart;
  StopConversion();
  // LibreOffice exits with 0 also when it could not read the file: only a PDF that loads counts.
  if (QFileInfo(pdfPath_).size() > 0 && Pdf->LoadFile(pdfPath_)) {
    static_cast<QStackedLayout*>(layout())->setCurrentWidget(Pdf);
  } else {
    Pdf->Clear();
    ShowNotice(started ? QStringLiteral("LibreOffice не смог преобразовать файл")
                       : QStringLiteral("не удалось запустить LibreOffice"));
  }
  emit ConversionEnded();
}

void TBaseOLEFrame::StopConversion() {
  limit_->stop();
  if (conversion_) {
    QProcess* p = conversion_;
    conversion_ = nullptr;
    p->disconnect(this);
    if (p->state() != QProcess::NotRunning) {
      if (p->processId() > 0) ::kill(-static_cast<pid_t>(p->processId()), SIGKILL);
      p->kill();
      p->waitForFinished(5000);
    }
    p->deleteLater();
  }
  if (waiting_) {
    waiting_ = false;
    AppWaitSplash().Stop();
  }
}

void TBaseOLEFrame::OpenBtnClick() {
  if (shownPath_.isEmpty()) return;
  // Not one of this viewer's copies: the other program may still have it open when the
  // viewer goes. It is removed with the temporary folder at the program's end.
  TTempCopies keep;
  const QString copy = keep.NewName(fExt.isEmpty() ? QFileInfo(shownPath_).suffix() : fExt);
  keep.Release(copy);
  if (!QFile::copy(shownPath_, copy) || !QDesktopServices::openUrl(QUrl::fromLocalFile(copy)))
    ShowError(QStringLiteral("Не удалось открыть файл в программе по умолчанию."));
}

}  // namespace kelpo
