#include "catalogue/kelpodelotableframe.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include "catalogue/iconcolumndelegate.h"
#include "common/formatting.h"
#include "common/vars.h"
#include "controls/appwait.h"
#include "controls/patternlabel.h"
#include "controls/waitguard.h"
#include "data/kelpodmod.h"
#include "data/kelpopictures.h"
#include "frames/framewidgets.h"
#include "frames/frameswitch.h"
#include "frames/gridview.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {
namespace {

constexpr int kFileForm = 46;

// The counters of every catalogue record; 4 and 5 read what 1 and 2 have just written.
const char* const kRecalcStatements[] = {
    "update katalog k set filecount=(select count(*) from images where guid_rec=k.guid)",
    "update katalog k set filesize=(select sum(filesize) from images where guid_rec=k.guid)",
    "update katalog k set childcount=(select count(*) from katalog k1 where k1.guid_parent=k.guid)",
    "update katalog k set filechildcount=(select sum(filecount) from katalog k1 where k1.guid_parent=k.guid)",
    "update katalog k set filechildsize=(select sum(filesize) from katalog k1 where k1.guid_parent=k.guid)",
};

// Clears the hidden state of the status line also when the count fails.
class HiddenParams {
 public:
  HiddenParams(TPatternLabel* label, const QString& names) : label_(label) { label_->HideParams(names); }
  ~HiddenParams() { label_->HideParams(QString()); }
  HiddenParams(const HiddenParams&) = delete;
  HiddenParams& operator=(const HiddenParams&) = delete;

 private:
  TPatternLabel* label_;
};

int IntOrZero(const db::Dataset& ds, const char* name) { return ds.FieldByName(QLatin1String(name)).AsIntegerOr(0); }

}  // namespace

TKelpoDeloTableFrame::TKelpoDeloTableFrame(QWidget* owner) : TBaseTableFrame(owner) {
  TopPanel->setText(QStringLiteral("--- Список дел ---"));
  ClearBtn->hide();
  ButtonPanel->resize(ButtonPanel->width(), 0);
  ButtonPanel->hide();
  StatRecalcBtn = MakePanelButton(BottomPanel, "StatRecalcBtn", 630, 150, QStringLiteral("Обновить статистику"),
                                  QStringLiteral("Сделать перерасчёт всех показателей"));
  connect(StatRecalcBtn, &QPushButton::clicked, this, [this] { StatRecalcBtnClick(); });

  SLabel->SetPattern(QStringLiteral(
      "Всего: [b][:count][/b] [s] № записи: [b][:recn][/b] [s]  Кол-во листов: [b][:kollist][/b] [s] "
      "Кол-во документов: [b][:doc][/b] [s] Кол-во файлов: [b][:fcount][/b] [s] "));

  Table->setObjectName(QStringLiteral("Table"));
  Table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  struct ColumnSpec {
    const char* field;
    const char* caption;
    int width;  // 0: the remaining width
    bool centred;
  };
  const ColumnSpec columns[] = {
      {"DVIS", "Д.", 25, false},          {"PVIS", "Из.", 30, false},        {"STYPE", "Тип", 45, true},
      {"FULLNOMER", "Номер", 50, true},   {"IND", "Индекс", 50, false},      {"NAME", "Заголовок", 0, false},
      {"DATE1", "Нач. дата", 75, true},   {"DATE2", "Кон. дата", 75, true}, {"KOLLIST", "Кол-во листов", 50, true},
  };
  for (const ColumnSpec& c : columns) {
    const int column = Table->AddColumn(QLatin1String(c.field), QString::fromUtf8(c.caption));
    if (c.width > 0) Table->SetFixedColumnWidth(column, c.width);
    if (c.centred) Table->SetColumnAlignment(column, Qt::AlignHCenter);
  }
  Table->setColumnHidden(4, true);
  Table->setItemDelegateForColumn(0, new TIconColumnDelegate(Table, {{1, kImageDocuments}}));
  Table->setItemDelegateForColumn(1, new TIconColumnDelegate(Table, {{1, kImagePages}, {2, kImageChildPages}}));
  Table->OnDblClick = [this](QObject*) { TableDblClick(); };
}

void TKelpoDeloTableFrame::ShowFrame() {
  TBaseTableFrame::ShowFrame();
  LockOrder = true;
}

void TKelpoDeloTableFrame::ExecuteQuery() {
  // Nothing to count while no database file is open (its opening failed and was reported).
  if (!KelpoDM || !DataSet || !DataSet->Active()) return;
  HiddenParams hidden(SLabel, QStringLiteral("count;kollist;fcount"));
  db::Query& q = KelpoDM->Query;
  q.Close();
  q.SetSQL(QStringLiteral("Select count(*),sum(kollist),sum(childcount),sum(filecount) from KATALOG where KTYPE<0"));
  q.ExecQuery();
  const char* const names[] = {"count", "kollist", "doc", "fcount"};
  for (int i = 0; i < 4; ++i) SLabel->SetParam(QLatin1String(names[i]), q.Fields(i).AsString());
  q.Close();
}

void TKelpoDeloTableFrame::TableDblClick() {
  if (!DataSet || !DataSet->Active() || DataSet->IsEmpty()) return;
  PostFrameSwitch(kFileForm, 0);
}

void TKelpoDeloTableFrame::AppendBtnClick() {
  FrameSwitchPending = true;
  PostFrameSwitch(kFileForm, 1);
}

QString TKelpoDeloTableFrame::DependentsText(int documents, int pageImages) {
  QString text;
  if (documents > 0)
    text += QString::number(documents) + QLatin1Char(' ') +
            PluralWord(documents, QStringLiteral("документ"), QStringLiteral("документа"),
                       QStringLiteral("документов")) +
            QLatin1Char('\r');
  if (pageImages > 0)
    text += QString::number(pageImages) + QLatin1Char(' ') +
            PluralWord(pageImages, QStringLiteral("файл"), QStringLiteral("файла"), QStringLiteral("файлов")) +
            QLatin1Char('\r');
  return text;
}

void TKelpoDeloTableFrame::DelBtnClick() {
  if (!DataSet || !DataSet->Active() || DataSet->IsEmpty()) return;
  const QString list = DependentsText(IntOrZero(*DataSet, "CHILDCOUNT"),
                                      IntOrZero(*DataSet, "FILECOUNT") + IntOrZero(*DataSet, "FILECHILDCOUNT"));
  if (list.isEmpty()) {
    if (!AskYesNo(QStringLiteral("Удалить?"))) return;
    DataSet->Delete();
    ExecuteQuery();
    return;
  }
  if (!AskYesNo(QStringLiteral("Внимание!\rЭто дело содержит:\r") + list +
                QStringLiteral("При его удалении они будут удалены!\rУдалить?")))
    return;
  WaitGuard wait(AppWaitSplash());
  DataSet->Delete();
  ExecuteQuery();
}

void TKelpoDeloTableFrame::StatRecalcBtnClick() {
  if (!KelpoDM) return;
  db::Query& q = KelpoDM->WQuery;
  for (const char* statement : kRecalcStatements) {
    q.Close();
    q.SetSQL(QLatin1String(statement));
    q.ExecQuery();
  }
  q.Close();
  // The refresh by code: the button itself is off while the list is empty.
  RefreshBtnClick();
}

}  // namespace kelpo
