/*
 * Lays out the form frame's bottom record buttons, top panel, status panel and flat tab bar, and
 * wires each button to a virtual click handler. UpdateButtons derives ButStates from the main
 * dataset's state and applies them to the buttons, lock picture and record number. Save, Cancel
 * and Refresh act on the main dataset and then on the other DataSets entries. A helper pair walks
 * a frame's widget tree to lock or unlock its editors.
 */
#include "frames/baseformframe.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QLabel>
#include <QMetaProperty>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "common/vars.h"
#include "controls/adblookupcombobox.h"
#include "controls/appwait.h"
#include "controls/patternlabel.h"
#include "controls/symbolform.h"
#include "controls/waitguard.h"
#include "data/basedm.h"
#include "frames/buttonsdatalink.h"
#include "frames/controlsoff.h"
#include "frames/framewidgets.h"
#include "frames/recordcounter.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/kelpoapplication.h"

namespace kelpo {
namespace {

// The dynamic property under which a locked grid keeps its edit triggers.
const char* const kSavedTriggers = "kelpoEditTriggers";

// Picks one way to lock each widget kind. The lookup editor is checked first so that its own
// setReadOnly is used rather than the generic property path.
void SetReadOnlyWidget(QWidget* w, bool value) {
  if (auto* lookup = qobject_cast<TaDBLookupComboBox*>(w)) {
    lookup->setReadOnly(value);
  } else if (const int i = w->metaObject()->indexOfProperty("readOnly");
      i >= 0 && w->metaObject()->property(i).isWritable()) {
    w->setProperty("readOnly", value);
  } else if (qobject_cast<QCheckBox*>(w)) {
    // A check box has no read-only state of its own: it stops taking clicks and keys.
    w->setAttribute(Qt::WA_TransparentForMouseEvents, value);
    // NoFocus keeps Tab from landing on it. Unlocking gives StrongFocus whatever policy it had
    // before.
    w->setFocusPolicy(value ? Qt::NoFocus : Qt::StrongFocus);
  } else if (qobject_cast<QRadioButton*>(w)) {
    w->setEnabled(!value);
  } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
    if (value) {
      // The original triggers are stored only once. If the grid is locked twice, the first saved
      // value is kept rather than NoEditTriggers, so one unlock restores the grid's own triggers.
      if (!view->property(kSavedTriggers).isValid()) view->setProperty(kSavedTriggers, int(view->editTriggers()));
      view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    } else if (const QVariant saved = view->property(kSavedTriggers); saved.isValid()) {
      // Unlocking a grid that was never locked finds no property and leaves its triggers alone.
      // After restoring, the property is cleared so that a later lock saves afresh.
      view->setEditTriggers(QAbstractItemView::EditTriggers(saved.toInt()));
      view->setProperty(kSavedTriggers, QVariant());
    }
  }
}

void SetReadOnlyChildren(QWidget* parent, bool value) {
  for (QObject* child : parent->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    // Non-widgets are skipped, and a TBaseFrame child and everything under it are not touched by
    // this walk.
    if (!w || qobject_cast<TBaseFrame*>(w)) continue;
    SetReadOnlyWidget(w, value);
    // The lookup editor locks its own parts.
    if (!qobject_cast<TaDBLookupComboBox*>(w)) SetReadOnlyChildren(w, value);
  }
}

}  // namespace

TBaseFormFrame::TBaseFormFrame(QWidget* owner) : TBasePanelFrame(owner) {
  QFont buttonFont = font();
  buttonFont.setPixelSize(12);
  BottomPanel->setFont(buttonFont);

  // Glyph buttons step 30 pixels from x 5. Panel buttons are 90 wide and step 90 from x 130.
  FirstBtn = MakeGlyphButton(BottomPanel, "FirstBtn", 5, Glyph::First, QStringLiteral("В начало списка"));
  PrevBtn = MakeGlyphButton(BottomPanel, "PrevBtn", 35, Glyph::Prior, QStringLiteral("Назад"));
  NextBtn = MakeGlyphButton(BottomPanel, "NextBtn", 65, Glyph::Next, QStringLiteral("Вперёд"));
  LastBtn = MakeGlyphButton(BottomPanel, "LastBtn", 95, Glyph::Last, QStringLiteral("В конец списка"));
  AppendBtn = MakePanelButton(BottomPanel, "AppendBtn", 130, 90, QStringLiteral("Добавить"),
                              QStringLiteral("Добавить Ctrl+Ins"));
  DelBtn = MakePanelButton(BottomPanel, "DelBtn", 220, 90, QStringLiteral("Удалить"),
                           QStringLiteral("Удалить Ctrl+Del"));
  SaveBtn = MakePanelButton(BottomPanel, "SaveBtn", 310, 90, QStringLiteral("Сохранить"),
                            QStringLiteral("Сохранить Ctrl+S"));
  CancelBtn = MakePanelButton(BottomPanel, "CancelBtn", 400, 90, QStringLiteral("Отменить"),
                              QStringLiteral("Отменить изменения Esc"));
  RefreshBtn = MakePanelButton(BottomPanel, "RefreshBtn", 490, 90, QStringLiteral("Обновить"),
                               QStringLiteral("Обновить"));
  SymbolBtn = MakePanelButton(BottomPanel, "SymbolBtn", 580, 90, QStringLiteral("© Вставить"),
                              QStringLiteral("Вставить символ Ins"));

  TopPanel = MakeTopPanel(this, QStringLiteral("---  ---"));
  const StatusPanelParts status = MakeStatusPanel(this);
  StatusPanel = status.Panel;
  LockPic = status.LockPic;
  SLabel = status.Label;

  TabControl = new QTabBar(this);
  TabControl->setObjectName(QStringLiteral("TabControl"));
  TabControl->setDocumentMode(true);  // flat
  TabControl->setFocusPolicy(Qt::NoFocus);

  using Handler = void (TBaseFormFrame::*)();
  // The handlers are member pointers to virtual functions, so the call in the lambda reaches a
  // descendant's override.
  const std::pair<QPushButton*, Handler> handlers[] = {
      {FirstBtn, &TBaseFormFrame::FirstBtnClick},     {PrevBtn, &TBaseFormFrame::PrevBtnClick},
      {NextBtn, &TBaseFormFrame::NextBtnClick},       {LastBtn, &TBaseFormFrame::LastBtnClick},
      {AppendBtn, &TBaseFormFrame::AppendBtnClick},   {DelBtn, &TBaseFormFrame::DelBtnClick},
      {SaveBtn, &TBaseFormFrame::SaveBtnClick},       {CancelBtn, &TBaseFormFrame::CancelBtnClick},
      {RefreshBtn, &TBaseFormFrame::RefreshBtnClick}, {SymbolBtn, &TBaseFormFrame::SymbolBtnClick}};
  for (const auto& [button, handler] : handlers)
    connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
  connect(TabControl, &QTabBar::currentChanged, this, [this] { TabControlChange(); });

  UpdateComponents();
  // Each button flag starts true until CalcButtonStates recomputes it. HistBtn is never recomputed
  // here.
  ButStates.FirstBtn = ButStates.PrevBtn = ButStates.NextBtn = ButStates.LastBtn = true;
  ButStates.AppendBtn = ButStates.DelBtn = ButStates.SaveBtn = ButStates.CancelBtn = true;
  ButStates.RefreshBtn = ButStates.SymbolBtn = true;
  ButStates.HistBtn = true;
  FrameResize();
}

TBaseFormFrame::~TBaseFormFrame() {
  // The program may be closing: what cannot be saved is reported, and closing goes on.
  try {
    // Each step has its own try, so a failed post still lets the sub-frame be told it is leaving.
    if (Editing(DataSet)) DataSet->Post();
  } catch (...) {
    KelpoApplication::ShowCurrentException();
  }
  if (auto* sub = qobject_cast<TBaseFrame*>(CurrentFrame)) {
    try {
      sub->ExitFrame();
    } catch (...) {
      KelpoApplication::ShowCurrentException();
    }
  }
  Frames.clear();
  DataLinks.clear();
}

bool TBaseFormFrame::Editing(const db::Dataset* ds) const {
  return ds && (ds->State() == db::DataSetState::Edit || ds->State() == db::DataSetState::Insert);
}

std::vector<db::Dataset*> TBaseFormFrame::Secondary() const {
  std::vector<db::Dataset*> result;
  for (size_t i = 1; i < DataSets.size(); ++i)
    if (DataSets[i]) result.push_back(DataSets[i]);
  return result;
}

void TBaseFormFrame::CalcButtonStates() {
  db::DataSetState state = DataSet ? DataSet->State() : db::DataSetState::Inactive;
  if (state == db::DataSetState::Browse) {
    // A closed or missing main dataset counts as Inactive. While the main dataset only browses, an
    // edited secondary dataset makes the buttons look as in Edit, so Save and Cancel light up. A
    // secondary in Insert does not do this.
    for (db::Dataset* ds : Secondary()) {
      if (ds->State() == db::DataSetState::Edit) {
        state = db::DataSetState::Edit;
        break;
      }
    }
  }
  TButtonsState& b = ButStates;
  switch (state) {
    case db::DataSetState::Inactive:
      // Nothing can be added, saved or re-read while the dataset is closed.
      b.FirstBtn = b.PrevBtn = b.NextBtn = b.LastBtn = b.DelBtn = false;
      b.AppendBtn = b.SaveBtn = b.CancelBtn = b.RefreshBtn = false;
      break;
    case db::DataSetState::Browse:
      b.SaveBtn = b.CancelBtn = false;
      // At Bof, First and Prev go off. At Eof, Next and Last go off.
      b.FirstBtn = b.PrevBtn = !DataSet->Bof();
      b.LastBtn = b.NextBtn = !DataSet->Eof();
      b.AppendBtn = true;
      b.DelBtn = !DataSet->IsEmpty();
      b.RefreshBtn = true;
      break;
    case db::DataSetState::Edit:
    case db::DataSetState::Insert:
      b.SaveBtn = b.CancelBtn = b.AppendBtn = true;
      b.FirstBtn = b.LastBtn = b.DelBtn = b.PrevBtn = b.NextBtn = false;
      b.RefreshBtn = true;
      // The lock picture is hidden while typing. Otherwise it keeps its last value, since no other
      // case sets it.
      b.LockPic = false;
      break;
  }
  b.SymbolBtn = state != db::DataSetState::Inactive;
}

void TBaseFormFrame::UpdateButtons() {
  CalcButtonStates();
  FirstBtn->setEnabled(ButStates.FirstBtn);
  PrevBtn->setEnabled(ButStates.PrevBtn);
  NextBtn->setEnabled(ButStates.NextBtn);
  LastBtn->setEnabled(ButStates.LastBtn);
  AppendBtn->setEnabled(ButStates.AppendBtn);
  DelBtn->setEnabled(ButStates.DelBtn);
  SaveBtn->setEnabled(ButStates.SaveBtn);
  CancelBtn->setEnabled(ButStates.CancelBtn);
  RefreshBtn->setEnabled(ButStates.RefreshBtn);
  SymbolBtn->setEnabled(ButStates.SymbolBtn);
  LockPic->setVisible(ButStates.LockPic);
  SLabel->SetParam(QStringLiteral("recn"), RecordNumberText(DataSet));
}

void TBaseFormFrame::ExecuteQuery() {
  // The record count goes to the status label through ShowRecordCount. Without a main dataset
  // nothing changes.
  if (DataSet) ShowRecordCount(*SLabel, *DataSet);
}

void TBaseFormFrame::ShowFrame() {
  TBasePanelFrame::ShowFrame();
  ExecuteQuery();
}

void TBaseFormFrame::ExitFrame() {
  TBasePanelFrame::ExitFrame();
  // If Post throws, the method stops here: sub-frames are not told and secondary datasets stay
  // open, so the main frame keeps this one.
  if (Editing(DataSet)) DataSet->Post();
  for (QWidget* w : Frames)
    if (auto* sub = qobject_cast<TBaseFrame*>(w)) sub->ExitFrame();
  for (db::Dataset* ds : Secondary()) ds->Close();
}

void TBaseFormFrame::FrameResize() {
  TBasePanelFrame::FrameResize();
  // The panels are null until the constructor makes them, and a resize may come earlier.
  if (TopPanel && StatusPanel) PlaceTopAndStatus(this, TopPanel, StatusPanel, BottomPanel->height());
}

void TBaseFormFrame::SetReadOnly(bool Value) {
  SetReadOnlyFrame(this, Value);
  // The walk from this frame stops at sub-frames that are TBaseFrames, so each entry of Frames is
  // walked on its own.
  for (QWidget* w : Frames) SetReadOnlyFrame(w, Value);
}

void TBaseFormFrame::SetReadOnlyFrame(QWidget* Frame, bool Value) {
  if (Frame) SetReadOnlyChildren(Frame, Value);
}

void TBaseFormFrame::InitArrays() {
  // Without UseDSArray or sources the existing links are kept. Otherwise they are replaced, one
  // per source, in order.
  if (!UseDSArray || DataSources.empty()) return;
  DataLinks.clear();
  for (db::DataSource* source : DataSources) {
    auto link = std::make_unique<TButtonsDataLink>(*this);
    link->SetDataSource(source);
    DataLinks.push_back(std::move(link));
  }
}

void TBaseFormFrame::FirstBtnClick() {
  if (!DataSet) return;
  // First and Last run under a ControlsOff guard, and Last also under the wait splash. Prior and
  // Next use neither.
  ControlsOff off(*DataSet);
  DataSet->First();
}

void TBaseFormFrame::PrevBtnClick() {
  if (DataSet) DataSet->Prior();
}

void TBaseFormFrame::NextBtnClick() {
  if (DataSet) DataSet->Next();
}

void TBaseFormFrame::LastBtnClick() {
  if (!DataSet) return;
  WaitGuard wait(AppWaitSplash());
  ControlsOff off(*DataSet);
  DataSet->Last();
}

void TBaseFormFrame::PostBeforeAppend() {
  if (!DataSet || !Editing(DataSet)) return;
  // Taken before Post, which leaves the Insert state. Only a newly added record changes the count.
  const bool added = DataSet->State() == db::DataSetState::Insert;
  DataSet->Post();
  if (added) ExecuteQuery();
}

void TBaseFormFrame::AppendBtnClick() {
  if (!DataSet || !DataSet->Active()) return;
  PostBeforeAppend();
  DataSet->Insert();
  // The main record is inserted first. Then each secondary dataset is reopened fresh and put into
  // Edit when it can be modified.
  for (db::Dataset* ds : Secondary()) {
    if (ds->Active()) ds->Close();
    ds->Open();
    if (ds->CanModify()) ds->Edit();
  }
}

void TBaseFormFrame::RefreshAfterChange() {
  // Only frames that set MustUpdate or MustUpdate2 re-read the main dataset, through BaseDM.
  if ((MustUpdate || MustUpdate2) && BaseDM) BaseDM->SilentRefresh(DataSet);
}

void TBaseFormFrame::DelBtnClick() {
  if (!DataSet) return;
  // The refresh below runs even when the user declines the delete.
  if (AskBeforeDestroying(QStringLiteral("Удалить?"))) {
    DataSet->Delete();
    ExecuteQuery();
  }
  RefreshAfterChange();
}

void TBaseFormFrame::SaveBtnClick() {
  if (!DataSet) return;
  // Save also writes the main record when only a secondary dataset was changed.
  if (DataSet->State() == db::DataSetState::Browse && !DataSet->IsEmpty()) DataSet->Edit();
  if (Editing(DataSet)) DataSet->Post();
  for (db::Dataset* ds : Secondary())
    if (Editing(ds)) ds->Post();
  // Posted is set only when every post above returned without throwing.
  Posted = true;
  ExecuteQuery();
  RefreshAfterChange();
}

void TBaseFormFrame::CancelBtnClick() {
  if (!DataSet) return;
  DataSet->Cancel();
  // Every secondary dataset is cancelled whatever its state.
  for (db::Dataset* ds : Secondary()) ds->Cancel();
  RefreshAfterChange();
}

void TBaseFormFrame::RefreshBtnClick() {
  if (!DataSet || !DataSet->Active()) return;
  // What is being typed is saved first, never thrown away by a re-read.
  std::vector<db::Dataset*> all{DataSet};
  // The main dataset comes first, then the other DataSets entries, skipping nulls and any repeat
  // of the main one.
  for (db::Dataset* ds : DataSets)
    if (ds && ds != DataSet) all.push_back(ds);
  for (db::Dataset* ds : all) {
    if (!ds->Active()) continue;
    // Each dataset is posted right before its own refresh. A failing post stops the loop, and
    // later datasets are left unrefreshed.
    if (Editing(ds)) ds->Post();
    ds->Refresh();
  }
}

void TBaseFormFrame::SymbolBtnClick() { ShowSymbolForm(window()); }

void TBaseFormFrame::TabControlChange() {
  // LoadFrame may switch CurrentFrame, so the layout is redone after it.
  LoadFrame();
  FrameResize();
}

}  // namespace kelpo
