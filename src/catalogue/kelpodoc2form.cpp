/*
 * Shows one catalogue card at a time on the dataset that SetDataSet passes on to the field panel,
 * the page strip and both caption labels, so all of them follow one record. The bottom tabs choose
 * the sub-frame: LoadFrame maps tab 1 to ImagesFrame and any other tab to Docs2Panel. FrameResize
 * lays out the caption panel only while a tab other than 0 is current. UpdateButtons puts the
 * card's FILECOUNT into the status line.
 */
#include "catalogue/kelpodoc2form.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include "catalogue/docs2panel.h"
#include "catalogue/formupkeep.h"
#include "catalogue/hiddenparams.h"
#include "catalogue/listupkeep.h"
#include "controls/adblabel.h"
#include "controls/patternlabel.h"
#include "images/kelpoimagesframe.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"

namespace kelpo {
namespace {

// kInfoHeight is the caption panel's height and kCodeHeight the CODE line's height. NAME gets the
// rest less 2 px: 45 - 21 - 2 = 22.
constexpr int kInfoHeight = 45;
constexpr int kCodeHeight = 21;

}  // namespace

TKelpoDoc2Form::TKelpoDoc2Form(QWidget* owner) : TBaseFormFrame(owner) {
  setObjectName(QStringLiteral("KelpoDoc2Form"));
  TopPanel->setText(QStringLiteral("--- Каталожная карточка ---"));
  SLabel->SetPattern(QStringLiteral(
      "Всего: [b][:count][/b] [s] № записи: [b][:recn][/b] [s] Внесено файлов: [blue][b][:fcount][/b] [s] "));
  {
    // Keeps the tab setup from emitting change signals before Docs2Panel and ImagesFrame exist.
    const QSignalBlocker quiet(TabControl);
    SetupBottomTabs(*TabControl, QStringLiteral("Карточка"));
    TabControl->setCurrentIndex(0);
  }
  InfoPanel = new QFrame(this);
  InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
  InfoPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  InfoPanel->hide();
  QFont bold = font();
  bold.setBold(true);
  cxDBLabel1 = new TaDBLabel(InfoPanel);
  cxDBLabel1->setObjectName(QStringLiteral("cxDBLabel1"));
  cxDBLabel1->setFont(bold);
  cxDBLabel1->SetDataField(QStringLiteral("CODE"));
  cxDBLabel1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  cxDBLabel2 = new TaDBLabel(InfoPanel);
  cxDBLabel2->setObjectName(QStringLiteral("cxDBLabel2"));
  cxDBLabel2->SetDataField(QStringLiteral("NAME"));
  cxDBLabel2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Docs2Panel = new TDocs2(this);
  Docs2Panel->hide();
  ImagesFrame = new TKelpoImagesFrame(this);
  ImagesFrame->setObjectName(QStringLiteral("imfr1"));
  ImagesFrame->ShowAnPanel = true;
  ImagesFrame->hide();
  // The order matches the tab indexes that LoadFrame reads: 0 for fields, 1 for images.
  Frames << Docs2Panel << ImagesFrame;
  CurrentFrame = Docs2Panel;
  // FrameResize returns early until InfoPanel and Docs2Panel exist, so the first full layout
  // happens here.
  FrameResize();
}

void TKelpoDoc2Form::SetDataSet(db::Dataset* ds, db::DataSource* source) {
  // Every part gets the same source, so the fields, the page strip and the captions show the same
  // record.
  TBaseFormFrame::SetDataSet(ds, source);
  Docs2Panel->SetDataSource(source);
  ImagesFrame->SetDataSet(ds, source);
  cxDBLabel1->SetDataSource(source);
  cxDBLabel2->SetDataSource(source);
}

void TKelpoDoc2Form::UpdateButtons() {
  TBaseFormFrame::UpdateButtons();
  ShowFilesTabPicture(*TabControl, DataSet);
  const bool records = DataSet && DataSet->Active() && !DataSet->IsEmpty();
  // An empty string, not "0", when there is no record to read FILECOUNT from.
  SLabel->SetParam(QStringLiteral("fcount"),
                   records ? DataSet->FieldByName(QStringLiteral("FILECOUNT")).AsString() : QString());
}

void TKelpoDoc2Form::ShowFrame() {
  TBaseFormFrame::ShowFrame();
  // After showing, the sub-frame is brought into line with the current tab.
  LoadFrame();
}

void TKelpoDoc2Form::ExecuteQuery() {
  if (!DataSet || !DataSet->Active()) return;
  HiddenParams hidden(SLabel, QStringLiteral("count"));
  TBaseFormFrame::ExecuteQuery();
}

void TKelpoDoc2Form::LoadFrame() {
  if (!Docs2Panel || !ImagesFrame) return;
  QWidget* target = TabControl->currentIndex() == 1 ? static_cast<QWidget*>(ImagesFrame) : Docs2Panel;
  // No switch when the wanted sub-frame is already current and visible.
  if (target == CurrentFrame && target->isVisible()) return;
  SwitchSubFrame(*this, target);
}

void TKelpoDoc2Form::FrameResize() {
  TBaseFormFrame::FrameResize();
  if (!InfoPanel || !Docs2Panel) return;
  const int top = TopPanel->height();
  // On the fields tab the caption panel is zero high and hidden. For example, with top 30, status
  // at y 500 and tabs 25 high, bottom is 475. On "Файлы" the sub-frame sits at y 75 and is 400
  // high; on "Карточка" it sits at y 30 and is 445 high.
  const bool files = TabControl->currentIndex() != 0;
  const int info = files ? kInfoHeight : 0;
  InfoPanel->setGeometry(0, top, width(), info);
  InfoPanel->setVisible(files);
  cxDBLabel1->setGeometry(4, 0, qMax(0, width() - 8), kCodeHeight);
  cxDBLabel2->setGeometry(4, kCodeHeight, qMax(0, width() - 8), kInfoHeight - kCodeHeight - 2);
  const int tabsHeight = TabControl->sizeHint().height();
  const int bottom = StatusPanel->y() - tabsHeight;
  TabControl->setGeometry(0, bottom, width(), tabsHeight);
  if (CurrentFrame) CurrentFrame->setGeometry(0, top + info, width(), qMax(0, bottom - top - info));
}

void TKelpoDoc2Form::AppendBtnClick() {
  TBaseFormFrame::AppendBtnClick();
  // Only on the fields panel. Editor may return null, in which case the focus stays where it was.
  if (CurrentFrame == Docs2Panel)
    if (QWidget* fond = Docs2Panel->Editor(QStringLiteral("FNOM"))) fond->setFocus(Qt::OtherFocusReason);
}

void TKelpoDoc2Form::DelBtnClick() {
  // The count is read again only after a confirmed deletion.
  if (DataSet && DeleteDocumentAfterQuestion(*DataSet)) ExecuteQuery();
}

}  // namespace kelpo
