/*
 * A dialog for choosing fonds by archive; the checked set is stored in TEMPFONDS and summarised in
 * FStr. FormCreate builds one TArh per archive (tabs from the server database, or one untabbed
 * entry for the open file) and loads the first. Each archive's fonds are read from katalog once,
 * and earlier choices are read back from TEMPFONDS. "Применить" rewrites TEMPFONDS, and done
 * builds FStr unless the dialog was cancelled.
 */
#include "catalogue/fondselectform.h"

#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>

#include "common/formatting.h"
#include "common/vars.h"
#include "data/kelpodmod.h"
#include "data/maindm.h"
#include "frames/baseframe.h"
#include "frames/basemainframe.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

namespace kelpo {

// Set by the constructor. The destructor clears it only while it still points to that dialog.
TFondSelectForm* FondSelectForm = nullptr;

namespace {

constexpr int kPanelHeight = 41;
const QString kAllFonds = QStringLiteral("Все");

// The card lists count only catalogue cards; elsewhere every record counts.
bool CardListShown() {
  const TBaseFrame* frame = MainFrame ? MainFrame->CurrentFrame : nullptr;
  return frame && (frame->FrameIndex == 49 || frame->FrameIndex == 19);
}

// The full system's modes work on the server database, with its archives; this edition on the
// open file.
bool ServerBranch() { return AppMode != kThisEditionMode && MainDM; }

// Gives the data module whose queries read and write katalog and TEMPFONDS. It may be null, and
// every caller checks for that.
TBaseDM* FondData() { return ServerBranch() ? static_cast<TBaseDM*>(MainDM) : static_cast<TBaseDM*>(KelpoDM); }

}  // namespace

TFondSelectForm::TFondSelectForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("FondSelectForm"));
  setWindowTitle(QStringLiteral("Выберите нужные фонды"));
  TabControl = new QTabBar(this);
  TabControl->setObjectName(QStringLiteral("TabControl"));
  TabControl->setShape(QTabBar::RoundedWest);
  CheckList = new QListWidget(this);
  CheckList->setObjectName(QStringLiteral("CheckList"));
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  cxButton1 = new QPushButton(QStringLiteral("Применить"), Panel1);
  cxButton1->setObjectName(QStringLiteral("cxButton1"));
  cxButton2 = new QPushButton(QStringLiteral("Отмена"), Panel1);
  cxButton2->setObjectName(QStringLiteral("cxButton2"));
  connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
  connect(cxButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });
  // filling_ is raised while the form sets check states itself, so only a user's click copies the
  // list back into the TArh data.
  connect(CheckList, &QListWidget::itemChanged, this, [this] {
    if (!filling_) CheckListClickCheck();
  });
  connect(TabControl, &QTabBar::currentChanged, this, [this] { TabControlChange(); });
  resize(694, 534);
  if (QWidget* main = owner ? owner->window() : nullptr)
    move(main->geometry().center() - QPoint(width() / 2, height() / 2));
  FondSelectForm = this;
  FormCreate();
}

TFondSelectForm::~TFondSelectForm() {
  if (FondSelectForm == this) FondSelectForm = nullptr;
}

void TFondSelectForm::FormCreate() {
  if (ServerBranch()) {
    LoadArchives();
  } else {
    // A single local archive: no archive tabs.
    TabControl->hide();
    TabControl->setFixedWidth(0);
    // One TArh with default ID and name, so LoadFonds(0) and the loops over data also work without
    // a server.
    data.assign(1, TArh{});
  }
  FormResize();
  // The first archive is loaded here; tab changes load the others.
  LoadFonds(0);
}

void TFondSelectForm::LoadArchives() {
  data.clear();
  db::Query& q = MainDM->Query;
  q.Close();
  // Only whole numbers of the list reach the statement.
  QStringList ids;
  // E.g. ArchiveIDs "3, x,,5" gives ids 3 and 5 and the clause "where ID in (3,5)". An empty or
  // wholly non-numeric list selects every archive.
  for (const QString& part : ArchiveIDs.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int id = part.trimmed().toInt(&ok);
    if (ok) ids << QString::number(id);
  }
  q.SetSQL(ids.isEmpty() ? QStringLiteral("select ID,SHORTNAME from ARCHIVES order by ID")
                         : QStringLiteral("select ID,SHORTNAME from ARCHIVES where ID in (") +
                               ids.join(QLatin1Char(',')) + QStringLiteral(") order by ID"));
  for (q.ExecQuery(); !q.Eof(); q.Next()) {
    TArh arh;
    arh.ID = q.Fields(0).AsInteger();
    arh.Name = q.Fields(1).AsString();
    data.push_back(arh);
  }
  q.Close();
  filling_ = true;  // the first tab is loaded by FormCreate
  for (const TArh& arh : data) TabControl->addTab(arh.Name);
  filling_ = false;
}

void TFondSelectForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TFondSelectForm::FormResize() {
  Panel1->setGeometry(0, height() - kPanelHeight, width(), kPanelHeight);
  // The tab strip takes 136 pixels only when shown; the local branch hides it, so the list fills
  // the width.
  const int tabs = TabControl->isHidden() ? 0 : 136;
  TabControl->setGeometry(0, 0, tabs, height() - kPanelHeight);
  CheckList->setGeometry(tabs, 0, width() - tabs, height() - kPanelHeight);
  // Both buttons take the first button's width and sit 2 pixels either side of the panel's middle.
  const int w = cxButton1->sizeHint().width();
  const int middle = Panel1->width() / 2;
  cxButton1->setGeometry(middle - 2 - w, 6, w, cxButton1->sizeHint().height());
  cxButton2->setGeometry(middle + 2, 6, w, cxButton2->sizeHint().height());
}

// E.g. fnom 5, userim 0, count 12 gives "Ф.5 (12)". A nonzero userim writes "P-" followed by
// ArabicToRoman of the number instead.
QString TFondSelectForm::FondText(int fnom, int userim, qint64 count) {
  const QString number = userim == 0 ? QStringLiteral("Ф.") + QString::number(fnom)
                                     : QStringLiteral("P-") + ArabicToRoman(QString::number(fnom));
  return number + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

// currentIndex is -1 while the bar has no tabs, as in the local branch; that maps to archive 0.
int TFondSelectForm::CurrentArchive() const { return qMax(0, TabControl->currentIndex()); }

void TFondSelectForm::LoadFonds(int Index) {
  // Out-of-range indexes, such as with an empty archive list, do nothing.
  if (Index < 0 || Index >= static_cast<int>(data.size())) return;
  TArh& arh = data[static_cast<size_t>(Index)];
  TBaseDM* dm = FondData();
  // Each archive is queried once per dialog. Later visits redraw the list from arh.Fonds, which
  // keeps unsaved check changes.
  if (!arh.Loaded && dm) {
    const bool server = ServerBranch();
    db::Query& q = dm->Query;
    q.Close();
    // The parts are joined by newlines. Rows are grouped by fnom and userim and ordered by userim,
    // then fnom.
    QStringList sql{QStringLiteral("select fnom,userim,count(*) as C from katalog"),
                    server ? QStringLiteral("where fnom>0 and kop=0 ") : QStringLiteral("where fnom>0 ")};
    if (server) sql << QStringLiteral(" and ida=:ida");
    if (CardListShown()) sql << QStringLiteral("and KTYPE=0");
    sql << QStringLiteral("group by 1,2") << QStringLiteral("order by 2,1");
    q.SetSQL(sql.join(QLatin1Char('\n')));
    if (server) q.ParamByName(QStringLiteral("IDA")).SetInteger(arh.ID);
    std::vector<TFond> fonds;
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
      TFond f;
      f.fnom = q.Fields(0).AsInteger();
      // A null userim counts as 0, as in the TEMPFONDS read below, so the two match.
      f.userim = q.Fields(1).AsIntegerOr(0);
      f.Name = FondText(f.fnom, f.userim, q.Fields(2).AsInteger());
      fonds.push_back(f);
    }
    q.Close();
    q.SetSQL(server ? QStringLiteral("select fnom,userim from TEMPFONDS where IDA=:IDA")
                    : QStringLiteral("select fnom,userim from TEMPFONDS"));
    if (server) q.ParamByName(QStringLiteral("IDA")).SetInteger(arh.ID);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
      const int fnom = q.Fields(0).AsIntegerOr(0);
      const int userim = q.Fields(1).AsIntegerOr(0);
      // A fond stored in TEMPFONDS starts checked; stored pairs with no matching fond are ignored.
      for (TFond& f : fonds)
        if (f.fnom == fnom && f.userim == userim) f.Checked = true;
    }
    q.Close();
    arh.Fonds = std::move(fonds);
    arh.Loaded = true;
  }
  filling_ = true;
  CheckList->clear();
  // A row as high as its text or its check box, whichever is higher, with a little air: the
  // list's own rows are only as high as the text and the boxes run into each other.
  const int indicator = CheckList->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, CheckList);
  // E.g. a text 16 high and a 13-pixel indicator give rows 22 high.
  const int rowHeight = qMax(CheckList->fontMetrics().height(), indicator) + 6;
  for (const TFond& f : arh.Fonds) {
    auto* item = new QListWidgetItem(f.Name, CheckList);
    // The width holds the text plus room for two indicators and 8 pixels.
    item->setSizeHint(QSize(CheckList->fontMetrics().horizontalAdvance(f.Name) + 2 * indicator + 8, rowHeight));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(f.Checked ? Qt::Checked : Qt::Unchecked);
  }
  filling_ = false;
}

void TFondSelectForm::TabControlChange() {
  if (!filling_) LoadFonds(CurrentArchive());
}

void TFondSelectForm::CheckListClickCheck() {
  // Item i is fonds[i], because LoadFonds adds the items in that order. Bounding by both counts
  // keeps the index inside each.
  std::vector<TFond>& fonds = data[static_cast<size_t>(CurrentArchive())].Fonds;
  for (int i = 0; i < CheckList->count() && i < static_cast<int>(fonds.size()); ++i)
    fonds[static_cast<size_t>(i)].Checked = CheckList->item(i)->checkState() == Qt::Checked;
}

void TFondSelectForm::ClearStoredChoice() {
  TBaseDM* dm = FondData();
  if (!dm) return;
  db::Query& q = dm->WQuery;
  q.Close();
  q.SetSQL(QStringLiteral("delete from TEMPFONDS"));
  q.ExecQuery();
  q.Close();
}

void TFondSelectForm::cxButton1Click() {
  // TEMPFONDS is emptied entirely first. Afterwards it holds only the checked fonds of the
  // archives this dialog has loaded.
  ClearStoredChoice();
  if (TBaseDM* dm = FondData()) {
    const bool server = ServerBranch();
    db::Query& q = dm->WQuery;
    q.SetSQL(server ? QStringLiteral("insert into TEMPFONDS(IDA,FNOM,USERIM) VALUES(:IDA,:FNOM,:USERIM)")
                    : QStringLiteral("insert into TEMPFONDS(FNOM,USERIM) VALUES(:FNOM,:USERIM)"));
    // Each checked fond becomes one row; the statement is run and closed per row, with its
    // parameters set again.
    for (const TArh& arh : data)
      for (const TFond& f : arh.Fonds) {
        if (!f.Checked) continue;
        if (server) q.ParamByName(QStringLiteral("IDA")).SetInteger(arh.ID);
        q.ParamByName(QStringLiteral("FNOM")).SetInteger(f.fnom);
        q.ParamByName(QStringLiteral("USERIM")).SetInteger(f.userim);
        q.ExecQuery();
        q.Close();
      }
  }
  accept();
}

void TFondSelectForm::cxButton2Click() { reject(); }

// The close box and Esc end here too: TEMPFONDS is written only by "Применить", so any other
// way out keeps the caption that matches it.
void TFondSelectForm::reject() {
  Cancel = true;
  QDialog::reject();
}

// Every way out passes here; FormCloseQuery uses Cancel to decide whether FStr changes.
void TFondSelectForm::done(int result) {
  FormCloseQuery();
  QDialog::done(result);
}

void TFondSelectForm::FormCloseQuery() {
  if (Cancel) return;
  QString caption;
  for (const TArh& arh : data) {
    QString fonds;
    for (const TFond& f : arh.Fonds)
      if (f.Checked) fonds += f.Name + QStringLiteral("; ");
    // The server's archives are named before their fonds.
    if (!fonds.isEmpty() && ServerBranch()) caption += arh.Name + QStringLiteral(": ");
    caption += fonds;
  }
  // E.g. with "Ф.5 (12)" and "Ф.7 (3)" checked in server archive A, FStr becomes "A: Ф.5 (12); Ф.7
  // (3); ". With nothing checked it becomes kAllFonds.
  FStr = caption.isEmpty() ? kAllFonds : caption;
}

}  // namespace kelpo
