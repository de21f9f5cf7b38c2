#include "catalogue/reportunit.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QWebEngineView>
#include <memory>
#include <vector>

#include "common/externalapps.h"
#include "common/programfolder.h"
#include "common/tempfolder.h"
#include "common/vars.h"
#include "data/kelpodmod.h"
#include "frames/basemainframe.h"
#include "frames/framewidgets.h"
#include "platform/db/database.h"
#include "platform/ui/dialogservice.h"
#include "reports/reportformu.h"
#include "reports/reportrunner.h"

namespace kelpo {
namespace {

constexpr int kGridWidth = 260;
constexpr int kIdRole = Qt::UserRole;

struct TemplateEntry {
  int reportType;
  int id;
  const char* file;
};

constexpr TemplateEntry kTemplates[] = {
    {1, 1, "opis_del_lp.php"},  {1, 2, "opis_del_uch.php"}, {1, 3, "opis_del.php"},
    {1, 4, "opis_del_im.php"},  {1, 5, "opis_im.php"},      {2, 1, "katalog.php"},
    {2, 2, "katalog_im.php"},   {2, 3, "kat_im.php"},       {2, 4, "katalog2.php"},
};

const std::vector<TReportItem>* ListOf(int reportType) {
  if (!KelpoDM) return nullptr;
  if (reportType == 1) return &KelpoDM->DeloRep;
  if (reportType == 2) return &KelpoDM->KatalogRep;
  return nullptr;
}

// A short page for the preview in place of a report that could not be made.
QString NoticePage(const QString& text) {
  return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><p>%1</p></body></html>")
      .arg(text.toHtmlEscaped());
}

}  // namespace

TReportFrame::TReportFrame(QWidget* owner) : TBasePanelFrame(owner) {
  setObjectName(QStringLiteral("ReportFrame"));
  PrepareWebEngine();
  TopPanel = MakeTopPanel(this, QStringLiteral("--- Список отчётов ---"));

  cxGrid1 = new QTableWidget(0, 1, this);
  cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
  cxGrid1->setHorizontalHeaderLabels({QStringLiteral("Название отчёта")});
  cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  cxGrid1->setSortingEnabled(false);
  cxGrid1->verticalHeader()->hide();
  cxGrid1->horizontalHeader()->setStretchLastSection(true);
  cxGrid1->horizontalHeader()->setSectionsClickable(false);
  // A long report name wraps within the list's width rather than being cut.
  cxGrid1->setWordWrap(true);
  cxGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  connect(cxGrid1, &QTableWidget::cellClicked, this, [this] { cxGrid1DBTableView1CellClick(); });

  EmptyLabel = new QLabel(QStringLiteral("Нет данных"), cxGrid1->viewport());
  EmptyLabel->setObjectName(QStringLiteral("EmptyLabel"));
  EmptyLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  EmptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

  Browser = new QWebEngineView(this);
  Browser->setObjectName(QStringLiteral("Browser"));

  RepBtn = MakePanelButton(BottomPanel, "RepBtn", 5, 100, QStringLiteral("Отчёт"),
                           QStringLiteral("Генерировать отчёт в формате HTML"));
  PreviewBtn = MakePanelButton(BottomPanel, "PreviewBtn", 110, 100, QStringLiteral("Обновить"), QString());
  connect(RepBtn, &QPushButton::clicked, this, [this] { RepBtnClick(); });
  connect(PreviewBtn, &QPushButton::clicked, this, [this] { PreviewBtnClick(); });

  SetReportFrameKelpo(&Kelpo);
  FrameResize();
}

TReportFrame::~TReportFrame() { SetReportFrameKelpo(nullptr); }

void TReportFrame::FrameResize() {
  TBasePanelFrame::FrameResize();
  if (!TopPanel) return;  // the base constructor lays out before the parts exist
  TopPanel->setGeometry(0, 0, width(), TopPanel->height());
  const int top = TopPanel->height();
  const int bottom = height() - BottomPanel->height();
  cxGrid1->setGeometry(0, top, kGridWidth, qMax(0, bottom - top));
  Browser->setGeometry(kGridWidth, top, qMax(0, width() - kGridWidth), qMax(0, bottom - top));
  EmptyLabel->setGeometry(0, 4, cxGrid1->viewport()->width(), 20);
}

void TReportFrame::ShowFrame() {
  // Only the history buttons of a panel frame's showing: the frame has no dataset of its own
  // and leaves a pending frame switch alone.
  const TBaseMainFrame* main = MainFrame;
  const bool hasHistory = main && main->HistPos >= 0;
  ForwardButton->setEnabled(hasHistory && main->HistPos != int(main->HistList.size()) - 1);
  BackButton->setEnabled(hasHistory && main->HistPos != 0);
  if (Kelpo && (ReportType == 1 || ReportType == 2)) BindList(ReportType);
  PreviewBtnClick();
}

void TReportFrame::BindList(int reportType) {
  if (boundType_ == 1 || boundType_ == 2) savedRow_[boundType_ - 1] = qMax(0, cxGrid1->currentRow());
  const std::vector<TReportItem>* list = ListOf(reportType);
  cxGrid1->setRowCount(0);
  if (list) {
    cxGrid1->setRowCount(int(list->size()));
    for (int row = 0; row < int(list->size()); ++row) {
      const TReportItem& report = (*list)[size_t(row)];
      auto* item = new QTableWidgetItem(report.NAME);
      item->setData(kIdRole, report.ID);
      item->setToolTip(report.NAME);  // cell hints: long titles are cut in the column
      cxGrid1->setItem(row, 0, item);
    }
  }
  boundType_ = reportType;
  EmptyLabel->setVisible(cxGrid1->rowCount() == 0);
  if (cxGrid1->rowCount() > 0) cxGrid1->setCurrentCell(qMin(savedRow_[reportType - 1], cxGrid1->rowCount() - 1), 0);
}

QString TReportFrame::TemplatePath(int reportType, int id) {
  for (const TemplateEntry& entry : kTemplates)
    if (entry.reportType == reportType && entry.id == id)
      return ProgramFolder() + QStringLiteral("Templates/") + QLatin1String(entry.file);
  return QString();
}

QString TReportFrame::CurrentTemplate() const {
  const QTableWidgetItem* item = cxGrid1->currentRow() >= 0 ? cxGrid1->item(cxGrid1->currentRow(), 0) : nullptr;
  if (!item) return QString();
  return TemplatePath(boundType_, item->data(kIdRole).toInt());
}

QString TReportFrame::RunCurrent(bool preview, QString& notice) {
  const QString tpl = CurrentTemplate();
  notice.clear();
  if (tpl.isEmpty())
    notice = QStringLiteral("Отчёт не выбран.");
  else if (!QFileInfo(tpl).isFile())
    notice = QStringLiteral("Шаблон отчёта не найден:\r%1").arg(QDir::toNativeSeparators(tpl));
  if (!notice.isEmpty()) return QString();
  // Without an open file the template gets an empty database name.
  const db::Database* base = BaseDM ? &BaseDM->ibase : nullptr;
  const bool open = base && base->Connected();
  QString html;
  if (!RunPhpReport(tpl, open ? base->DatabaseName() : QString(), base ? base->UserName() : QString(), html, preview,
                    QString(), base ? base->Password() : QString()))
    return QString();  // the user has seen why
  return html;
}

void TReportFrame::PreviewBtnClick() {
  ClearTempFolder();
  QString notice;
  const QString html = RunCurrent(true, notice);
  if (!html.isEmpty())
    Browser->load(QUrl::fromLocalFile(html));
  else  // also replaces a page whose file has just been deleted
    Browser->setHtml(notice.isEmpty() ? QString() : NoticePage(notice.replace(QLatin1Char('\r'), QLatin1Char(' '))));
}

void TReportFrame::cxGrid1DBTableView1CellClick() { PreviewBtnClick(); }

void TReportFrame::RepBtnClick() {
  {
    std::unique_ptr<TReportForm> form(new TReportForm(window()));  // creating it empties the temporary folder
    ReportForm = form.get();
    ClearTempFolder();
    QString notice;
    const QString html = RunCurrent(false, notice);
    if (!notice.isEmpty()) ShowWarning(notice);
    // A report that could not be made is not shown as if it had been.
    if (!html.isEmpty()) {
      form->ShowFile(html);
      form->exec();
    }
    ReportForm = nullptr;
  }
  // Closing the window and clearing the folder deleted the preview's page.
  ClearTempFolder();
  PreviewBtnClick();
}

}  // namespace kelpo
