#include "catalogue/kelpodoc2table.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "catalogue/fondselectform.h"
#include "catalogue/iconcolumndelegate.h"
#include "catalogue/listcount.h"
#include "catalogue/listlayout.h"
#include "catalogue/listupkeep.h"
#include "common/vars.h"
#include "controls/patternlabel.h"
#include "data/kelpodmod.h"
#include "data/kelpopictures.h"
#include "frames/controlsoff.h"
#include "frames/frameswitch.h"
#include "frames/gridview.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

namespace kelpo {
namespace {

constexpr int kCardForm = 50;
constexpr int kFindPanelHeight = 77;

// Both the caption shown when no fond filter applies and the value compared against it to decide
// whether to filter.
const QString kAllFonds = QStringLiteral("Все");
// Each filter begins with " and", so that it can be appended to the where clause already in the
// select text. An empty line leaves that where clause unchanged.
const QString kCipherFilter = QStringLiteral(" and (k.FNOM=0 or (k.ONOM=0 and OLITER='') or k.DNOM=0)");
const QString kFondFilter = QStringLiteral(
    " and exists (select t.fnom,t.userim from tempfonds t where t.fnom=k.fnom and t.userim=k.userim)");
// The full cipher order. It serves the CCODE sort and is the tie order after DATASORT.
const QString kCipherOrder = QStringLiteral("F,USERIM,FNOM,O,ONOM,OLITER,BEGYEAR,ENDYEAR,DNOM,DLITER,ISDOC,LNOM,SORT1");

}  // namespace

TKelpoDoc2Table::TKelpoDoc2Table(QWidget* owner) : TBaseTableFrame(owner) {
  StatRecalcBtn = PrepareCatalogueList(*this, QStringLiteral("--- Каталожные карточки ---"));
  connect(StatRecalcBtn, &QPushButton::clicked, this, [this] { StatRecalcBtnClick(); });

  FindPanel = new QFrame(this);
  FindPanel->setObjectName(QStringLiteral("FindPanel"));
  FindPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  KatGroup = new QGroupBox(QStringLiteral("Карточки"), FindPanel);
  KatGroup->setObjectName(QStringLiteral("KatGroup"));
  KatGroup->setGeometry(8, 4, 200, 68);
  KatGroupItems = new QButtonGroup(KatGroup);
  // The button ids 0 and 1 are what checkedId returns in KatGroupClick.
  const char* const items[] = {"Все", "С неполным шифром"};
  for (int i = 0; i < 2; ++i) {
    auto* item = new QRadioButton(QString::fromUtf8(items[i]), KatGroup);
    item->setObjectName(QStringLiteral("KatGroupItem%1").arg(i));
    item->setGeometry(10, 20 + 22 * i, 180, 20);
    KatGroupItems->addButton(item, i);
  }
  KatGroupItems->button(0)->setChecked(true);
  connect(KatGroupItems, &QButtonGroup::idClicked, this, [this] { KatGroupClick(); });

  Label2 = new QLabel(QStringLiteral("Фонды"), FindPanel);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(220, 12, 100, 16);
  FondButton = new QLineEdit(kAllFonds, FindPanel);
  FondButton->setObjectName(QStringLiteral("FondButton"));
  FondButton->setReadOnly(true);
  // The line edit is read-only, so a double-click on it is caught in eventFilter to open the fond
  // dialog.
  FondButton->installEventFilter(this);
  FondSelectButton = new QPushButton(QStringLiteral("Выбрать"), FindPanel);
  FondSelectButton->setObjectName(QStringLiteral("FondSelectButton"));
  FondResetButton = new QPushButton(QStringLiteral("Сброс"), FindPanel);
  FondResetButton->setObjectName(QStringLiteral("FondResetButton"));
  connect(FondSelectButton, &QPushButton::clicked, this,
          [this] { FondButtonPropertiesButtonClick(FondSelectButton, 0); });
  connect(FondResetButton, &QPushButton::clicked, this,
          [this] { FondButtonPropertiesButtonClick(FondResetButton, 1); });

  SLabel->SetPattern(QStringLiteral(
      "Всего: [b][:count][/b] [s] № записи: [b][:recn][/b] [s] Кол-во файлов: [b][:fcount][/b] [s]"));

  AddGridColumns(*Table, {
      {"PVIS", "Из.", 25, false},       {"CCODE", "Шифр", 150, true},     {"NAME", "Содержание", 0, false},
      {"DATE1", "Нач. дата", 75, true, kDateSample}, {"DATE2", "Кон. дата", 75, true, kDateSample},
  });
  Table->setItemDelegateForColumn(0, new TIconColumnDelegate(Table, {{1, kImagePages}}));
  Table->OnDblClick = [this](QObject*) { TableDblClick(); };
  Counter = new TBackgroundCount(this);
  FrameResize();
}

void TKelpoDoc2Table::FrameResize() {
  TBaseTableFrame::FrameResize();
  if (!FindPanel) return;
  FindPanel->setGeometry(0, TopPanel->height(), width(), kFindPanelHeight);
  // The buttons are right-aligned with an 8 px margin but start no further left than 320. At width
  // 800 they start at 800 - 8 - 150 = 642, and the caption field is 422 wide. At width 400 the
  // result is 242, so they start at 320.
  const int buttonsLeft = qMax(320, FindPanel->width() - 8 - 2 * 75);
  FondButton->setGeometry(220, 30, buttonsLeft - 220, 24);
  FondSelectButton->setGeometry(buttonsLeft, 30, 75, 24);
  FondResetButton->setGeometry(buttonsLeft + 75, 30, 75, 24);
  // bottom() is y + height - 1, hence the + 1. The grid fills the space down to the status panel.
  const int top = FindPanel->geometry().bottom() + 1;
  Table->setGeometry(0, top, width(), qMax(0, StatusPanel->geometry().top() - top));
}

void TKelpoDoc2Table::ExecuteQuery() {
  // Nothing to count while no database file is open (its opening failed and was reported).
  if (!KelpoDM || !DataSet || !DataSet->Active()) return;
  // The count reads every card the filters let through: it runs in the background.
  CountListInBackground(*this, *Counter,
                        QStringLiteral("Select count(*),sum(filecount) from KATALOG k where ") + DataSet->MainWhereClause(),
                        {QStringLiteral("count"), QStringLiteral("fcount")});
}

QString TKelpoDoc2Table::GridFieldToSortField(const QString& Field, bool Desc) {
  // NAME sorts by SORT1 and PVIS by FILECOUNT. CCODE gives the cipher list in the same ascending
  // order whichever direction is asked. Dates sort by DATASORT, then by cipher. Any other field
  // goes to the base.
  if (Field == QLatin1String("NAME")) return Desc ? QStringLiteral("SORT1 desc") : QStringLiteral("SORT1");
  if (Field == QLatin1String("CCODE")) return kCipherOrder;
  if (Field == QLatin1String("PVIS")) return Desc ? QStringLiteral("FILECOUNT desc") : QStringLiteral("FILECOUNT");
  if (Field == QLatin1String("DATE1") || Field == QLatin1String("DATE2"))
    return (Desc ? QStringLiteral("DATASORT desc,") : QStringLiteral("DATASORT,")) + kCipherOrder;
  return TBaseTableFrame::GridFieldToSortField(Field, Desc);
}

void TKelpoDoc2Table::TableDblClick() {
  if (!DataSet || !DataSet->Active() || DataSet->IsEmpty()) return;
  PostFrameSwitch(kCardForm, 0);
}

void TKelpoDoc2Table::AppendBtnClick() {
  // Argument 1 starts a new card, where a double-click passes 0.
  PostFrameSwitch(kCardForm, 1);
}

void TKelpoDoc2Table::DelBtnClick() {
  if (!DataSet) return;
  // Zero files when the list is closed or empty, or when FILECOUNT gives no integer.
  const int files = DataSet->Active() && !DataSet->IsEmpty()
                        ? DataSet->FieldByName(QStringLiteral("FILECOUNT")).AsIntegerOr(0)
                        : 0;
  const QString list = CountLine(files, QStringLiteral("файл"), QStringLiteral("файла"), QStringLiteral("файлов"));
  // The count is read again only after a confirmed deletion.
  if (DeleteAfterQuestion(*DataSet, QStringLiteral("Внимание!\rЭтот документ содержит:\r"), list)) ExecuteQuery();
}

void TKelpoDoc2Table::StatRecalcBtnClick() {
  if (!KelpoDM) return;
  RecalcCatalogueCounters(KelpoDM->WQuery);
  // The refresh by code: the button itself is off while the list is empty.
  RefreshBtnClick();
}

void TKelpoDoc2Table::SetFilterLine(int line, const QString& text) {
  if (!DataSet) return;
  ControlsOff off(*DataSet);
  DataSet->Close();
  // line indexes SelectSQL directly. Writing an empty string removes that filter.
  DataSet->SelectSQL()[line] = text;
  DataSet->Open();
}

void TKelpoDoc2Table::KatGroupClick() {
  // Id 1 sets the cipher filter; any other id clears it.
  SetFilterLine(kCipherFilterLine, KatGroupItems->checkedId() == 1 ? kCipherFilter : QString());
  ExecuteQuery();
}

void TKelpoDoc2Table::FondButtonPropertiesButtonClick(QObject* Sender, int AButtonIndex) {
  Q_UNUSED(Sender);
  if (AButtonIndex == 0) {
    {
      // FStr carries the current caption in and the chosen one out. The dialog is destroyed at the
      // end of the block, before the list is reopened.
      auto dialog = std::make_unique<TFondSelectForm>(this);
      dialog->FStr = FondButton->text();
      dialog->exec();
      FondButton->setText(dialog->FStr);
    }
    // Any caption other than "Все" turns on the TEMPFONDS filter.
    SetFilterLine(kFondFilterLine, FondButton->text() != kAllFonds ? kFondFilter : QString());
  } else if (AButtonIndex == 1) {
    FondButton->setText(kAllFonds);
    TFondSelectForm::ClearStoredChoice();
    SetFilterLine(kFondFilterLine, QString());
  }
  // Runs after either branch; any other index only recounts.
  ExecuteQuery();
}

void TKelpoDoc2Table::FondButtonDblClick() { FondButtonPropertiesButtonClick(FondButton, 0); }

bool TKelpoDoc2Table::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FondButton && event->type() == QEvent::MouseButtonDblClick) {
    FondButtonDblClick();
    // Returning true consumes the double-click, so the line edit does not handle it as well.
    return true;
  }
  return TBaseTableFrame::eventFilter(watched, event);
}

}  // namespace kelpo
