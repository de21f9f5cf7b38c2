#include "catalogue/reportunit.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <memory>
#include <vector>

#include "common/externalapps.h"
#include "common/fileprocs.h"
#include "common/programfolder.h"
#include "common/tempfolder.h"
#include "common/vars.h"
#include "controls/appwait.h"
#include "controls/waitguard.h"
#include "data/jobcode.h"
#include "data/kelpodmod.h"
#include "data/maindm.h"
#include "frames/basemainframe.h"
#include "frames/framewidgets.h"
#include "platform/db/database.h"
#include "platform/ui/dialogservice.h"
#include "platform/web/webcontextmenu.h"
#include "reports/reportformu.h"
#include "reports/reportrunner.h"

namespace kelpo {
namespace {

constexpr int kGridWidth = 260;
constexpr int kIdRole = Qt::UserRole;
constexpr int kFileRole = Qt::UserRole + 1;    // FNAME of a server report
constexpr int kParamsRole = Qt::UserRole + 2;  // PARAMS of a server report
constexpr int kPageWaitMs = 120000;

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

// Loads address into view under the wait window and returns when the page is there (or after
// a long silence), so that its file may go at once.
void LoadUnderWait(QWebEngineView* view, const QUrl& address) {
  WaitGuard wait(AppWaitSplash());
  QEventLoop loop;
  QObject::connect(view, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
  QTimer::singleShot(kPageWaitMs, &loop, &QEventLoop::quit);
  view->load(address);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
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
  InstallWorkingContextMenu(Browser);
  // Each preview's file goes when the next is made: no way back to one may stay (the mouse's
  // Back button would show a missing file).
  const auto forgetEarlier = [this] { Browser->history()->clear(); };
  connect(Browser, &QWebEngineView::urlChanged, this, forgetEarlier);
  connect(Browser, &QWebEngineView::loadFinished, this, forgetEarlier);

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
  if (!Kelpo) BindServerList(ReportType);
  PreviewBtnClick();
}

QString TReportFrame::ServerHeading(int reportType) {
  switch (reportType) {
    case 1: return QStringLiteral("--- Список отчётов для фондов ---");
    case 2: return QStringLiteral("--- Список отчётов для описей ---");
    case 3: return QStringLiteral("--- Список отчётов для дел ---");
    case 4: return QStringLiteral("--- Список отчётов для документов ---");
    case 5: return QStringLiteral("--- Список отчётов для учреждений - фондообразователей ---");
    case 6: return QStringLiteral("--- Список отчётов для лиц - фондообразователей ---");
    case 8: return QStringLiteral("--- Статистика пользователей ---");
    case 9: return QStringLiteral("--- Список отчётов для персонального состава ---");
    default: return QString();
  }
}

void TReportFrame::BindServerList(int reportType) {
  if (!MainDM) return;
  const QString heading = ServerHeading(reportType);
  if (!heading.isEmpty()) TopPanel->setText(heading);
  MainDM->OpenReportDataSets();
  cxGrid1->setRowCount(0);
  if (MainDM->RepGroups.Locate(QStringLiteral("ID"), reportType)) {
    db::Dataset& reports = MainDM->Reports;
    int row = 0;
    for (reports.First(); !reports.Eof(); reports.Next(), ++row) {
      cxGrid1->setRowCount(row + 1);
      const QString name = reports.FieldByName(QStringLiteral("NAME")).AsString();
      auto* item = new QTableWidgetItem(name);
      item->setData(kFileRole, reports.FieldByName(QStringLiteral("FNAME")).AsString());
      item->setData(kParamsRole, reports.FieldByName(QStringLiteral("PARAMS")).AsString());
      item->setToolTip(name);
      cxGrid1->setItem(row, 0, item);
    }
  }
  boundType_ = 0;
  EmptyLabel->setVisible(cxGrid1->rowCount() == 0);
  if (cxGrid1->rowCount() > 0) cxGrid1->setCurrentCell(0, 0);
}

QString TReportFrame::ServerTemplatePath(const QString& fname) {
  const QString folder = ProgramFolder() + QStringLiteral("reports/");
  const QString path = QDir::cleanPath(folder + fname);
  return fname.isEmpty() || !path.startsWith(folder) ? QString() : path;
}

QUrl TReportFrame::RunServerReport(bool preview, QString& notice) {
  const QTableWidgetItem* item = cxGrid1->currentRow() >= 0 ? cxGrid1->item(cxGrid1->currentRow(), 0) : nullptr;
  if (!item || !MainDM) {
    notice = QStringLiteral("Отчёт не выбран.");
    return QUrl();
  }
  const QString fname = item->data(kFileRole).toString();
  const QString params = item->data(kParamsRole).toString();
  if (!IsLocalServer()) {
    QString query;
    if (!MakeReportUrl(params, preview, query, MainDM->ServerCon)) return QUrl();  // cancelled
    QString address = CurrentCon.Server + QStringLiteral("/reports/") +
                      QString::fromLatin1(QUrl::toPercentEncoding(fname, "/")) + query;
    if (!address.startsWith(QLatin1String("http"))) address.prepend(QStringLiteral("http://"));
    return QUrl(address);
  }
  const QString tpl = ServerTemplatePath(fname);
  if (tpl.isEmpty())
    notice = QStringLiteral("Недопустимое имя шаблона отчёта: «%1».").arg(fname);
  else if (!QFileInfo(tpl).isFile())
    notice = QStringLiteral("Шаблон отчёта не найден:\r%1").arg(QDir::toNativeSeparators(tpl));
  if (!notice.isEmpty()) return QUrl();
  const db::Database& base = MainDM->ibase;
  QString html;
  if (!RunPhpReport(tpl, base.DatabaseName(), base.UserName(), html, preview, params, base.Password()))
    return QUrl();
  return QUrl::fromLocalFile(html);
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

QUrl TReportFrame::RunCurrent(bool preview, QString& notice) {
  notice.clear();
  if (!Kelpo) return RunServerReport(preview, notice);
  const QString tpl = CurrentTemplate();
  if (tpl.isEmpty())
    notice = QStringLiteral("Отчёт не выбран.");
  else if (!QFileInfo(tpl).isFile())
    notice = QStringLiteral("Шаблон отчёта не найден:\r%1").arg(QDir::toNativeSeparators(tpl));
  if (!notice.isEmpty()) return QUrl();
  // Without an open file the template gets an empty database name.
  const db::Database* base = BaseDM ? &BaseDM->ibase : nullptr;
  const bool open = base && base->Connected();
  // The interpreter attaches the file by its path and cannot keep its database triggers off: it
  // runs only on the file the code check accepted, while this program holds it attached.
  if (open && !TJobCode::IsAccepted(*base)) {
    notice = QStringLiteral("Файл БД %1 заменён другим после открытия. Откройте его снова.")
                 .arg(QDir::toNativeSeparators(base->DatabaseName()));
    return QUrl();
  }
  QString html;
  if (!RunPhpReport(tpl, open ? base->DatabaseName() : QString(), base ? base->UserName() : QString(), html, preview,
                    QString(), base ? base->Password() : QString()))
    return QUrl();  // the user has seen why
  return QUrl::fromLocalFile(html);
}

void TReportFrame::PreviewBtnClick() {
  ClearTempFolder();
  QString notice;
  const QUrl page = RunCurrent(true, notice);
  if (!page.isEmpty() && !Kelpo) {
    // The server's page is shown once it is there; its file is not kept.
    LoadUnderWait(Browser, page);
    ClearTempFolder();
  } else if (!page.isEmpty()) {
    Browser->load(page);
  } else  // also replaces a page whose file has just been deleted
    Browser->setHtml(notice.isEmpty() ? QString() : NoticePage(notice.replace(QLatin1Char('\r'), QLatin1Char(' '))));
}

void TReportFrame::cxGrid1DBTableView1CellClick() { PreviewBtnClick(); }

void TReportFrame::RepBtnClick() {
  {
    std::unique_ptr<TReportForm> form(new TReportForm(window()));  // creating it empties the temporary folder
    ReportForm = form.get();
    ClearTempFolder();
    QString notice;
    const QUrl page = RunCurrent(false, notice);
    if (!notice.isEmpty()) ShowWarning(notice);
    // A report that could not be made is not shown as if it had been.
    if (!page.isEmpty()) {
      if (page.isLocalFile())
        form->ShowFile(page.toLocalFile());
      else
        form->ShowAddress(page);
      form->exec();
    }
    ReportForm = nullptr;
  }
  // Closing the window and clearing the folder deleted the preview's page.
  ClearTempFolder();
  PreviewBtnClick();
}

}  // namespace kelpo
