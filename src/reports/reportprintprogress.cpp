/*
 * Shows a modal dialog while a TReportPdfMaker runs. exec starts the maker through the queue,
 * Progress updates the bar, page count and time estimate, and the maker's Finished closes the
 * dialog as accepted or rejected. Cancelling goes through the maker, whose Finished closes the
 * window.
 */
#include "reports/reportprintprogress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "reports/reportpdfmaker.h"

namespace kelpo {

TReportPrintProgress::TReportPrintProgress(TReportPdfMaker* maker, QWidget* parent) : QDialog(parent), maker_(maker) {
  setObjectName(QStringLiteral("PrintProgress"));
  setWindowTitle(QStringLiteral("Печать"));
  setModal(true);
  auto* caption = new QLabel(QStringLiteral("Подготовка страниц отчёта к печати…"), this);
  PagesLabel = new QLabel(QStringLiteral("Подготовлено страниц: 0"), this);
  PagesLabel->setObjectName(QStringLiteral("PagesLabel"));
  TimeLabel = new QLabel(QStringLiteral("Оставшееся время оценивается…"), this);
  TimeLabel->setObjectName(QStringLiteral("TimeLabel"));
  Bar = new QProgressBar(this);
  Bar->setObjectName(QStringLiteral("Bar"));
  // A busy bar with no scale until the first Progress brings the total row count.
  Bar->setRange(0, 0);
  Bar->setMinimumWidth(360);
  CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption);
  layout->addWidget(Bar);
  layout->addWidget(PagesLabel);
  layout->addWidget(TimeLabel);
  layout->addLayout(buttons);

  connect(CancelBtn, &QPushButton::clicked, this, &TReportPrintProgress::reject);
  connect(maker_, &TReportPdfMaker::Progress, this, &TReportPrintProgress::ShowProgress);
  // done() ends the exec loop with a result that matches the maker's outcome.
  connect(maker_, &TReportPdfMaker::Finished, this, [this](bool ok) { QDialog::done(ok ? Accepted : Rejected); });
}

int TReportPrintProgress::exec() {
  // Started at exec, so the estimate counts from the start of the work.
  clock_.start();
  // Started from the dialog's own loop, so that the first answers find it waiting.
  QMetaObject::invokeMethod(maker_, &TReportPdfMaker::Start, Qt::QueuedConnection);
  return QDialog::exec();
}

void TReportPrintProgress::reject() {
  maker_->Cancel();  // Finished closes the window
  // Cancel on a running maker emits Finished at once, which already hides the dialog. When the
  // maker was not running, this call closes the dialog.
  if (isVisible()) QDialog::reject();
}

// For example, 12.3 s gives 13 с, 0.2 s gives 1 с, and 150 s gives 3 мин.
QString TReportPrintProgress::TimeLeftText(double seconds) {
  if (seconds < 60) return QStringLiteral("Осталось около %1 с").arg(qMax(1, int(std::ceil(seconds))));
  return QStringLiteral("Осталось около %1 мин").arg(int(std::ceil(seconds / 60)));
}

void TReportPrintProgress::ShowProgress(int pages, int rows, int rowsInAll) {
  PagesLabel->setText(QStringLiteral("Подготовлено страниц: %1").arg(pages));
  // With no rows known, only the page count is shown.
  if (rowsInAll <= 0) return;
  Bar->setRange(0, rowsInAll);
  Bar->setValue(rows);
  if (rows <= 0) return;
  // All rows laid out means only the join remains.
  if (rows >= rowsInAll) {
    TimeLabel->setText(QStringLiteral("Страницы собираются в один файл…"));
    return;
  }
  const double seconds = clock_.nsecsElapsed() / 1e9;
  // Assumes an even rate per row: 30 s for 1000 of 4000 rows leaves 90 s, shown as 2 мин.
  TimeLabel->setText(TimeLeftText(seconds / rows * (rowsInAll - rows)));
}

}  // namespace kelpo
