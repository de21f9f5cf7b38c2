/*
 * Builds the document form for the documents of the current archival file: a link line above the
 * caption, the bottom tabs, an info caption, the document fields panel and the page-image frame.
 * Documents are records with KTYPE above 0 whose GUID_PARENT is the GUID of the current row of
 * KelpoDM->Delo, so ShowFrame opens that dataset first, and counting and numbering query by that
 * GUID. Without a current file the form is read-only and adding is off. Saving, deleting,
 * refreshing and leaving the form each end with RefreshCurrentFile.
 */
#include "catalogue/kelpodoc1form.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include "catalogue/docs1panel.h"
#include "catalogue/formupkeep.h"
#include "catalogue/hiddenparams.h"
#include "catalogue/listupkeep.h"
#include "common/vars.h"
#include "controls/adbweblabel.h"
#include "controls/patternlabel.h"
#include "data/kelpodmod.h"
#include "images/kelpoimagesframe.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

namespace kelpo {
namespace {

// The link line's height; FrameResize moves the caption panel below it.
constexpr int kLinkHeight = 30;

// Needs KelpoDM set; every caller checks it first.
QString CurrentFileGuid() { return KelpoDM->Delo.FieldByName(QStringLiteral("GUID")).AsString(); }

}  // namespace

TKelpoDoc1Form::TKelpoDoc1Form(QWidget* owner) : TBaseFormFrame(owner) {
  setObjectName(QStringLiteral("KelpoDoc1Form"));
  TopPanel->setText(QStringLiteral("--- Документ ---"));
  SLabel->SetPattern(QStringLiteral(
      "Всего: [b][:count][/b] [s] № записи: [b][:recn][/b] [s] Внесено файлов: [blue][b][:fcount][/b] [s] "));
  const FileLinkLine link = MakeFileLinkLine(this);
  FondPanel = link.Panel;
  aDBWebLabel3 = link.Label;
  {
    const QSignalBlocker quiet(TabControl);
    SetupBottomTabs(*TabControl, QStringLiteral("Документ"));
    TabControl->setCurrentIndex(0);
  }
  InfoPanel = MakeInfoPanel(this);
  Docs1Panel = new TDocs1(this);
  Docs1Panel->hide();
  ImagesFrame = new TKelpoImagesFrame(this);
  ImagesFrame->setObjectName(QStringLiteral("imfr1"));
  ImagesFrame->ShowAnPanel = true;
  ImagesFrame->hide();
  Frames << Docs1Panel << ImagesFrame;
  CurrentFrame = Docs1Panel;
  FrameResize();
}

void TKelpoDoc1Form::SetDataSet(db::Dataset* ds, db::DataSource* source) {
  TBaseFormFrame::SetDataSet(ds, source);
  Docs1Panel->KelpoSetDataSource(source);
  ImagesFrame->SetDataSet(ds, source);
}

void TKelpoDoc1Form::UpdateButtons() {
  TBaseFormFrame::UpdateButtons();
  const bool files = HasCurrentFile();
  if (!files) {
    AppendBtn->setEnabled(false);
    LockPic->setVisible(true);
  }
  // FLocked changes only when it disagrees with the file's presence, so SetReadOnly runs once per
  // change, not on every update.
  if (files == FLocked) {
    FLocked = !files;
    SetReadOnly(FLocked);
  }
  ShowInfo();
  ShowFilesTabPicture(*TabControl, DataSet);
  const bool records = DataSet && DataSet->Active() && !DataSet->IsEmpty();
  SLabel->SetParam(QStringLiteral("fcount"),
                   records ? DataSet->FieldByName(QStringLiteral("FILECOUNT")).AsString() : QString());
}

void TKelpoDoc1Form::ShowInfo() { ShowRecordInfo(*InfoPanel, *TabControl, DataSet, QStringLiteral("  ЛЛ. ")); }

void TKelpoDoc1Form::ShowFrame() {
  // Delo is opened before the base class shows the frame, so the file checks and the document list
  // find a current file.
  if (KelpoDM && !KelpoDM->Delo.Active() && KelpoDM->Delo.CanOpen()) KelpoDM->Delo.Open();
  TBaseFormFrame::ShowFrame();
  LoadFrame();
}

void TKelpoDoc1Form::ExitFrame() {
  TBaseFormFrame::ExitFrame();
  RefreshCurrentFile();
}

void TKelpoDoc1Form::ExecuteQuery() {
  if (!KelpoDM) return;
  HiddenParams hidden(SLabel, QStringLiteral("count"));
  if (!HasCurrentFile()) {
    SLabel->SetParam(QStringLiteral("count"), QStringLiteral("0"));
    return;
  }
  db::Query& q = KelpoDM->Query;
  q.Close();
  // Only the current file's documents are counted; its GUID is passed as text and turned into a
  // UUID by CHAR_TO_UUID.
  q.SetSQL(QStringLiteral("Select count(*) from KATALOG where KTYPE>0 and GUID_PARENT=CHAR_TO_UUID(:GUID)"));
  q.ParamByName(QStringLiteral("GUID")).SetString(CurrentFileGuid());
  q.ExecQuery();
  SLabel->SetParam(QStringLiteral("count"), q.Fields(0).AsString());
  q.Close();
}

void TKelpoDoc1Form::LoadFrame() {
  if (!Docs1Panel || !ImagesFrame) return;
  ShowInfo();
  QWidget* target = TabControl->currentIndex() == 1 ? static_cast<QWidget*>(ImagesFrame) : Docs1Panel;
  if (target == CurrentFrame && target->isVisible()) return;
  SwitchSubFrame(*this, target);
}

void TKelpoDoc1Form::FrameResize() {
  TBaseFormFrame::FrameResize();
  if (!FondPanel || !InfoPanel) return;
  FondPanel->setGeometry(0, 0, width(), kLinkHeight);
  aDBWebLabel3->resize(qMax(10, width() - 16), aDBWebLabel3->height());
  TopPanel->move(0, kLinkHeight);
  const int top = kLinkHeight + TopPanel->height();
  // The info caption is placed differently on any tab other than the fields tab.
  const int info = PlaceInfoPanel(*InfoPanel, TabControl->currentIndex() != 0, top, width());
  const int tabsHeight = TabControl->sizeHint().height();
  const int bottom = StatusPanel->y() - tabsHeight;
  TabControl->setGeometry(0, bottom, width(), tabsHeight);
  // The current frame fills the space from below the caption and info line down to the bottom
  // tabs.
  if (CurrentFrame) CurrentFrame->setGeometry(0, top + info, width(), qMax(0, bottom - top - info));
}

void TKelpoDoc1Form::AppendBtnClick() {
  if (!KelpoDM || !DataSet || !DataSet->Active() || !HasCurrentFile()) return;
  PostBeforeAppend();
  // The job file decides: a document renumbered since the list was read keeps its old place
  // in memory, so the last row shown may not hold the highest number.
  db::Query& q = KelpoDM->Query;
  q.Close();
  q.SetSQL(QStringLiteral("select max(LNOM) from KATALOG where KTYPE>0 and GUID_PARENT=CHAR_TO_UUID(:GUID)"));
  q.ParamByName(QStringLiteral("GUID")).SetString(CurrentFileGuid());
  q.ExecQuery();
  // A file with no documents gives NULL, read as 0, so its first document gets LNOM 1.
  const int last = q.Fields(0).AsIntegerOr(0);
  q.Close();
  DataSet->Append();
  DataSet->FieldByName(QStringLiteral("LNOM")).SetAsInteger(last + 1);
  // The number takes the focus only while the fields panel is shown.
  if (CurrentFrame == Docs1Panel)
    if (QWidget* number = Docs1Panel->Editor(QStringLiteral("LNOM"))) FocusProposal(number);
}

void TKelpoDoc1Form::DelBtnClick() {
  if (!DataSet || !DeleteDocumentAfterQuestion(*DataSet)) return;
  ExecuteQuery();
  // The file is read again after a deletion, so its counts follow.
  RefreshCurrentFile();
}

void TKelpoDoc1Form::SaveBtnClick() {
  TBaseFormFrame::SaveBtnClick();
  RefreshCurrentFile();
}

void TKelpoDoc1Form::RefreshBtnClick() {
  TBaseFormFrame::RefreshBtnClick();
  RefreshCurrentFile();
}

}  // namespace kelpo
