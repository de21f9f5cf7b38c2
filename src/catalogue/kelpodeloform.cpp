/*
 * Builds the file form: ten kind tabs above the field area, the bottom tabs, an info caption, one
 * field panel per kind and the page-image frame. The kind tabs and the record's KTYPE follow each
 * other both ways: UpdateButtons sets the tab from KTYPE while KindTabSync is set, and
 * TabControl1Change writes a tab the user chose into KTYPE while KindTabUserChange is set.
 * LoadFrame then shows the chosen kind's panel, or the images frame on the "Файлы" tab, and
 * FrameResize places it. ShowFrame opens reference books 1 to 6 and ExitFrame closes them.
 */
#include "catalogue/kelpodeloform.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabBar>

#include "catalogue/delopanels.h"
#include "catalogue/formupkeep.h"
#include "catalogue/hiddenparams.h"
#include "catalogue/listupkeep.h"
#include "common/vars.h"
#include "controls/patternlabel.h"
#include "data/kelpodmod.h"
#include "images/kelpoimagesframe.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

namespace kelpo {
namespace {

// kKinds ties kKindCaptions, DeloFrames and the KTYPE range -1 to -10 together.
constexpr int kKinds = 10;
constexpr int kKindTabWidth = 90;

const char* const kKindCaptions[kKinds] = {"Управленч.", "Научная", "Л/с",  "Л/п", "Фото",
                                           "Фоно",       "Кино",    "Видео", "МЧД", "Микроформы"};

// Kind tabs of one width, whatever their captions.
class KindTabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  QSize tabSizeHint(int index) const override {
    return QSize(kKindTabWidth, QTabBar::tabSizeHint(index).height());
  }
};

// Kinds 1 and 4 have panels of their own; every other kind gets its own TKelpoDelo2.
TBaseDeloFrame* MakePanel(int kind, QWidget* owner) {
  switch (kind) {
    case 1: return new TKelpoDelo1(owner);
    case 4: return new TKelpoDelo4(owner);
    default: return new TKelpoDelo2(owner);
  }
}

// A NULL or empty field reads as the fallback, so a file with no CHILDCOUNT shows "0".
QString TextOr(const db::Dataset& ds, const char* name, const QString& empty) {
  const QString text = ds.FieldByName(QLatin1String(name)).AsString();
  return text.isEmpty() ? empty : text;
}

}  // namespace

TKelpoDeloForm::TKelpoDeloForm(QWidget* owner) : TBaseFormFrame(owner) {
  setObjectName(QStringLiteral("KelpoDeloForm"));
  TopPanel->setText(QStringLiteral("--- Дело ---"));
  SLabel->SetPattern(QStringLiteral(
      "Всего: [b][:count][/b] [s] № записи: [b][:recn][/b] [s]  Всего внесено:  Документов: "
      "[blue][b][:doc][/b][black]   Файлов: [blue][b][:fcount][/b] [s] "));

  TabControl1 = new KindTabBar(this);
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  TabControl1->setFocusPolicy(Qt::NoFocus);
  TabControl1->setExpanding(false);
  TabControl1->setUsesScrollButtons(true);
  TabControl1->setElideMode(Qt::ElideNone);
  // The style's own padding would cut "Управленч." and "Микроформы" in 90 pixels.
  TabControl1->setStyleSheet(QStringLiteral(
      "QTabBar::tab { padding: 3px 1px; border: 1px solid #a0a0a0; border-bottom: none; background: #e0e0e0; }"
      "QTabBar::tab:selected { background: white; }"));
  for (const char* caption : kKindCaptions) TabControl1->addTab(QString::fromUtf8(caption));
  // Connected after the tabs are added, so adding them calls nothing.
  connect(TabControl1, &QTabBar::currentChanged, this, [this] { TabControl1Change(); });

  {
    // The inherited tab control reports its change to LoadFrame; nothing is shown yet.
    const QSignalBlocker quiet(TabControl);
    SetupBottomTabs(*TabControl, QStringLiteral("Дело"));
    TabControl->setCurrentIndex(0);
  }
  InfoPanel = MakeInfoPanel(this);

  // Every panel starts hidden; LoadFrame shows the one chosen.
  for (int kind = 1; kind <= kKinds; ++kind) {
    TBaseDeloFrame* panel = MakePanel(kind, this);
    panel->setObjectName(QStringLiteral("DeloFrame%1").arg(kind));
    panel->hide();
    DeloFrames << panel;
  }
  ImagesFrame = new TKelpoImagesFrame(this);
  ImagesFrame->setObjectName(QStringLiteral("imfr1"));
  ImagesFrame->ShowAnPanel = true;
  ImagesFrame->MultiAdd = true;
  ImagesFrame->hide();
  Frames << ImagesFrame;
  // CurrentFrame starts at kind 1's panel, still hidden; DeloFrames holds only kind panels, Frames
  // only the images frame.
  CurrentFrame = DeloFrames.first();
  FrameResize();
}

TKelpoDeloForm::~TKelpoDeloForm() {
  // The panels go with the form as its children; the list only forgets them.
  DeloFrames.clear();
}

TBaseDeloFrame* TKelpoDeloForm::KindPanel() const {
  // With no tab chosen (index -1) the first kind's panel is used.
  return DeloFrames.value(qBound(0, TabControl1->currentIndex(), kKinds - 1));
}

void TKelpoDeloForm::SetDataSet(db::Dataset* ds, db::DataSource* source) {
  TBaseFormFrame::SetDataSet(ds, source);
  // Every kind panel is bound, not only the shown one, so switching kinds shows the same record
  // without binding again.
  for (TBaseDeloFrame* panel : DeloFrames) panel->SetDataSource(source, ds);
  ImagesFrame->SetDataSet(ds, source);
}

void TKelpoDeloForm::UpdateButtons() {
  TBaseFormFrame::UpdateButtons();
  // A file being added to an empty list is a record too: its kind shows.
  const bool records = DataSet && DataSet->Active() &&
                       (!DataSet->IsEmpty() || DataSet->State() == db::DataSetState::Insert);
  // While the user's choice is being written into KTYPE, the record's own value must not move the
  // tab back.
  if (!KindTabUserChange) {
    // KindTabSync marks the tab change as coming from the record, so TabControl1Change neither
    // edits the record nor writes KTYPE.
    QScopedValueRollback<bool> sync(KindTabSync, true);
    if (!records) {
      TabControl1->setCurrentIndex(0);
    } else {
      const int ktype = DataSet->FieldByName(QStringLiteral("KTYPE")).AsIntegerOr(0);
      // KTYPE -3 selects tab 2; values outside -1 to -10, such as 0, leave the tab where it is.
      if (ktype <= -1 && ktype >= -kKinds) TabControl1->setCurrentIndex(-ktype - 1);
    }
  }
  ShowFilesTabPicture(*TabControl, DataSet);
  QString doc = QStringLiteral("0"), files = QStringLiteral("0");
  if (records) {
    doc = TextOr(*DataSet, "CHILDCOUNT", doc);
    files = TextOr(*DataSet, "FILECOUNT", files);
  }
  SLabel->SetParam(QStringLiteral("doc"), doc);
  SLabel->SetParam(QStringLiteral("fcount"), files);
  ShowInfo();
}

void TKelpoDeloForm::ShowInfo() { ShowRecordInfo(*InfoPanel, *TabControl, DataSet, QStringLiteral("  Д. ")); }

void TKelpoDeloForm::TabControl1Change() {
  // Without a file to write into (an empty list, no open job file) the tab only shows its
  // panel: putting an empty list into edit would start a file nobody asked for.
  const bool current = DataSet && DataSet->Active() && !(DataSet->State() == db::DataSetState::Browse && DataSet->IsEmpty());
  // A tab set from the record only shows its panel.
  if (!KindTabSync && current) {
    {
      QScopedValueRollback<bool> user(KindTabUserChange, true);
      // A record already in insert or edit is written as it is.
      if (DataSet->State() == db::DataSetState::Browse) DataSet->Edit();
      const int index = TabControl1->currentIndex();
      // Tab 2 writes KTYPE -3.
      if (index >= 0 && index < kKinds) DataSet->FieldByName(QStringLiteral("KTYPE")).SetAsInteger(-(index + 1));
    }
    // When no tab index was in range and KTYPE is 0 or more, the file gets kind -1, so a file
    // record keeps a negative KTYPE.
    db::Field& ktype = DataSet->FieldByName(QStringLiteral("KTYPE"));
    if (ktype.AsIntegerOr(0) >= 0) ktype.SetAsInteger(-1);
  }
  // The switch hides the panel that may hold the focus; the keys go on to the new panel.
  QWidget* focus = QApplication::focusWidget();
  // Read before LoadFrame hides the old panel.
  const bool focusInPanel = focus && CurrentFrame && CurrentFrame->isAncestorOf(focus);
  LoadFrame();
  FrameResize();
  // The new panel takes the focus when the old one had it, or when the user switched tabs on a
  // shown form and no visible widget holds the focus.
  if (focusInPanel || (!KindTabSync && isVisible() && (!focus || !focus->isVisible()))) FocusKindPanel();
}

void TKelpoDeloForm::FocusKindPanel() {
  TBaseDeloFrame* panel = KindPanel();
  // Nothing is focused while the images frame or another panel is current.
  if (panel != CurrentFrame || !panel->isVisible()) return;
  QWidget* first = panel->FirstEditor();
  if (!first) return;
  if (ProposalStands()) return FocusProposal(first);
  first->setFocus(Qt::OtherFocusReason);
  if (auto* line = qobject_cast<QLineEdit*>(first)) line->end(false);  // no selection to type over
}

bool TKelpoDeloForm::ProposalStands() const {
  if (!DataSet || DataSet->State() != db::DataSetState::Insert) return false;
  const db::Field* number = DataSet->FindField(QStringLiteral("DNOM"));
  // Once the user types another number into DNOM, or clears it, the proposal no longer stands and
  // the caret goes to the end instead.
  return number && !number->IsNull() && number->AsIntegerOr(0) == ProposedNumber;
}

void TKelpoDeloForm::LoadFrame() {
  // Nothing to show while the form is being built.
  if (!TabControl1 || DeloFrames.size() < kKinds) return;
  ShowInfo();
  // Bottom tab 1 ("Файлы") shows the images frame; any other index shows the chosen kind's panel.
  QWidget* target = TabControl->currentIndex() == 1 ? static_cast<QWidget*>(ImagesFrame) : KindPanel();
  // A frame already shown is not switched again.
  if (target == CurrentFrame && target->isVisible()) return;
  SwitchSubFrame(*this, target);
}

void TKelpoDeloForm::FrameResize() {
  TBaseFormFrame::FrameResize();
  if (!TabControl1 || !InfoPanel) return;
  const bool files = TabControl->currentIndex() == 1;
  const int top = TopPanel->height();
  const int info = PlaceInfoPanel(*InfoPanel, files, top, width());
  const int tabsHeight = TabControl->sizeHint().height();
  // The kind tabs are shown and take height only while a kind panel is current; with the images
  // frame their row is 0 high and the frame moves up.
  const bool panel = DeloFrames.contains(qobject_cast<TBaseDeloFrame*>(CurrentFrame));
  const int kindHeight = panel ? tabsHeight : 0;
  TabControl1->setGeometry(2, top, qMax(0, width() - 4), kindHeight);
  TabControl1->setVisible(panel);
  // The bottom tabs sit right above the status panel, and the frame fills the space from below the
  // caption and kind tabs to one pixel above them: top 20, info 30 and kind tabs 25 with bottom
  // 400 give a frame at 75, 324 high.
  const int bottom = StatusPanel->y() - tabsHeight;
  TabControl->setGeometry(0, bottom, width(), tabsHeight);
  if (CurrentFrame) {
    const int frameTop = top + info + kindHeight;
    CurrentFrame->setGeometry(0, frameTop, width(), qMax(0, bottom - frameTop - 1));
  }
}

void TKelpoDeloForm::ShowFrame() {
  TBaseFormFrame::ShowFrame();
  // Each of the six reference books that is closed and can be opened is opened before LoadFrame
  // shows the panel.
  if (KelpoDM)
    for (int n = 1; n <= 6; ++n)
      if (db::Dataset* book = KelpoDM->Sprav(n); book && !book->Active() && book->CanOpen()) book->Open();
  LoadFrame();
}

void TKelpoDeloForm::ExitFrame() {
  TBaseFormFrame::ExitFrame();
  if (KelpoDM)
    for (int n = 1; n <= 6; ++n)
      if (db::Dataset* book = KelpoDM->Sprav(n)) book->Close();
}

void TKelpoDeloForm::ExecuteQuery() {
  if (!KelpoDM || !DataSet || !DataSet->Active()) return;
  // The files' select counts every file (KTYPE<0): its count is taken once per opening (by the
  // file list in the background, or here) and follows the files saved and deleted since, so a
  // save does not count the whole table.
  if (const int known = DataSet->KnownRecordCount(); known >= 0) {
    SLabel->SetParam(QStringLiteral("count"), QString::number(known));
    return;
  }
  HiddenParams hidden(SLabel, QStringLiteral("count"));
  SLabel->SetParam(QStringLiteral("count"), QString::number(DataSet->RecordCount()));
}

void TKelpoDeloForm::AppendBtnClick() {
  if (!KelpoDM || !DataSet || !DataSet->Active()) return;
  PostBeforeAppend();
  db::Query& q = KelpoDM->Query;
  q.Close();
  // The highest number among all files in the job file, not only the rows fetched; with no files
  // the NULL reads as 0, so the first file gets 1.
  q.SetSQL(QStringLiteral("select max(DNOM) from KATALOG where KTYPE<0"));
  q.ExecQuery();
  const int last = q.Fields(0).AsIntegerOr(0);
  q.Close();
  int kind = -1;
  // The new file takes the kind of the file that was current before Insert; on an empty list or a
  // KTYPE of 0 or more it gets -1.
  if (!DataSet->IsEmpty()) {
    const int ktype = DataSet->FieldByName(QStringLiteral("KTYPE")).AsIntegerOr(0);
    if (ktype < 0) kind = ktype;
  }
  DataSet->Insert();
  // Kept so ProposalStands can tell whether the user has changed the number.
  ProposedNumber = last + 1;
  DataSet->FieldByName(QStringLiteral("DNOM")).SetAsInteger(ProposedNumber);
  DataSet->FieldByName(QStringLiteral("KTYPE")).SetAsInteger(kind);
  // The focus moves only while the fields tab is shown.
  if (TabControl->currentIndex() == 0)
    if (QWidget* first = KindPanel()->FirstEditor()) FocusProposal(first);
}

void TKelpoDeloForm::DelBtnClick() {
  if (!DataSet) return;
  // The counts are read again only when the deletion went ahead.
  if (DeleteFileAfterQuestion(*DataSet)) ExecuteQuery();
}

void TKelpoDeloForm::SetReadOnly(bool Value) {
  TBaseFormFrame::SetReadOnly(Value);
  // Hidden kind panels are set too, so switching kinds cannot show an editable panel on a
  // read-only form.
  for (TBaseDeloFrame* panel : DeloFrames) SetReadOnlyFrame(panel, Value);
}

}  // namespace kelpo
