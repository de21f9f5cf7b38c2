#include "catalogue/fondselectform.h"

#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>

#include "common/formatting.h"
#include "common/vars.h"
#include "data/kelpodmod.h"
#include "frames/baseframe.h"
#include "frames/basemainframe.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

namespace kelpo {

TFondSelectForm* FondSelectForm = nullptr;

namespace {

constexpr int kPanelHeight = 41;
const QString kAllFonds = QStringLiteral("Все");

// The card lists count only catalogue cards; elsewhere every record counts.
bool CardListShown() {
  const TBaseFrame* frame = MainFrame ? MainFrame->CurrentFrame : nullptr;
  return frame && (frame->FrameIndex == 49 || frame->FrameIndex == 19);
}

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
  // A single local archive: no archive tabs.
  TabControl->hide();
  TabControl->setFixedWidth(0);
  data.assign(1, TArh{});
  FormResize();
  LoadFonds(0);
}

void TFondSelectForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TFondSelectForm::FormResize() {
  Panel1->setGeometry(0, height() - kPanelHeight, width(), kPanelHeight);
  const int tabs = TabControl->isHidden() ? 0 : 136;
  TabControl->setGeometry(0, 0, tabs, height() - kPanelHeight);
  CheckList->setGeometry(tabs, 0, width() - tabs, height() - kPanelHeight);
  const int w = cxButton1->sizeHint().width();
  const int middle = Panel1->width() / 2;
  cxButton1->setGeometry(middle - 2 - w, 6, w, cxButton1->sizeHint().height());
  cxButton2->setGeometry(middle + 2, 6, w, cxButton2->sizeHint().height());
}

QString TFondSelectForm::FondText(int fnom, int userim, qint64 count) {
  const QString number = userim == 0 ? QStringLiteral("Ф.") + QString::number(fnom)
                                     : QStringLiteral("P-") + ArabicToRoman(QString::number(fnom));
  return number + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

int TFondSelectForm::CurrentArchive() const { return qMax(0, TabControl->currentIndex()); }

void TFondSelectForm::LoadFonds(int Index) {
  if (Index < 0 || Index >= static_cast<int>(data.size())) return;
  TArh& arh = data[static_cast<size_t>(Index)];
  if (!arh.Loaded && KelpoDM) {
    db::Query& q = KelpoDM->Query;
    q.Close();
    QStringList sql{QStringLiteral("select fnom,userim,count(*) as C from katalog"), QStringLiteral("where fnom>0 ")};
    if (CardListShown()) sql << QStringLiteral("and KTYPE=0");
    sql << QStringLiteral("group by 1,2") << QStringLiteral("order by 2,1");
    q.SetSQL(sql.join(QLatin1Char('\n')));
    std::vector<TFond> fonds;
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
      TFond f;
      f.fnom = q.Fields(0).AsInteger();
      f.userim = q.Fields(1).AsIntegerOr(0);
      f.Name = FondText(f.fnom, f.userim, q.Fields(2).AsInteger());
      fonds.push_back(f);
    }
    q.Close();
    q.SetSQL(QStringLiteral("select fnom,userim from TEMPFONDS"));
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
      const int fnom = q.Fields(0).AsIntegerOr(0);
      const int userim = q.Fields(1).AsIntegerOr(0);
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
  const int rowHeight = qMax(CheckList->fontMetrics().height(), indicator) + 6;
  for (const TFond& f : arh.Fonds) {
    auto* item = new QListWidgetItem(f.Name, CheckList);
    item->setSizeHint(QSize(CheckList->fontMetrics().horizontalAdvance(f.Name) + 2 * indicator + 8, rowHeight));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(f.Checked ? Qt::Checked : Qt::Unchecked);
  }
  filling_ = false;
}

void TFondSelectForm::TabControlChange() { LoadFonds(CurrentArchive()); }

void TFondSelectForm::CheckListClickCheck() {
  std::vector<TFond>& fonds = data[static_cast<size_t>(CurrentArchive())].Fonds;
  for (int i = 0; i < CheckList->count() && i < static_cast<int>(fonds.size()); ++i)
    fonds[static_cast<size_t>(i)].Checked = CheckList->item(i)->checkState() == Qt::Checked;
}

void TFondSelectForm::ClearStoredChoice() {
  if (!KelpoDM) return;
  db::Query& q = KelpoDM->WQuery;
  q.Close();
  q.SetSQL(QStringLiteral("delete from TEMPFONDS"));
  q.ExecQuery();
  q.Close();
}

void TFondSelectForm::cxButton1Click() {
  ClearStoredChoice();
  if (KelpoDM) {
    db::Query& q = KelpoDM->WQuery;
    q.SetSQL(QStringLiteral("insert into TEMPFONDS(FNOM,USERIM) VALUES(:FNOM,:USERIM)"));
    for (const TArh& arh : data)
      for (const TFond& f : arh.Fonds) {
        if (!f.Checked) continue;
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

void TFondSelectForm::done(int result) {
  FormCloseQuery();
  QDialog::done(result);
}

void TFondSelectForm::FormCloseQuery() {
  if (Cancel) return;
  QString caption;
  for (const TArh& arh : data)
    for (const TFond& f : arh.Fonds)
      if (f.Checked) caption += f.Name + QStringLiteral("; ");
  FStr = caption.isEmpty() ? kAllFonds : caption;
}

}  // namespace kelpo
