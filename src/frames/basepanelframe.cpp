/*
 * Builds the bottom bar that every panel frame shares, with its Back and Forward history buttons,
 * and gets the frame's dataset ready each time the frame is shown. ShowFrame opens a closed
 * dataset and reports a failed open instead of throwing. It then clears the pending-switch flag,
 * enables the history buttons from the main frame's HistPos and HistList, and updates the buttons.
 * Last, it runs any refresh that MustUpdate or MustUpdate2 asked for and clears both flags. The
 * history buttons only call StepHistory; the switch itself arrives later as a posted event.
 */
#include "frames/basepanelframe.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "common/vars.h"
#include "controls/appwait.h"
#include "controls/waitguard.h"
#include "data/basedm.h"
#include "frames/basemainframe.h"
#include "frames/buttonsdatalink.h"
#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {
namespace {

// An arrow glyph pointing left or right; the disabled look comes from QIcon's disabled mode.
QIcon arrowIcon(bool left) {
  QPixmap pixmap(20, 20);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  if (left) {
    // The left arrow's tip is at (3,10), its head spans y 3 to 17 at x 11, and its shaft spans y 7
    // to 13 out to x 17. The right arrow mirrors it about x 10.
    path.moveTo(3, 10), path.lineTo(11, 3), path.lineTo(11, 7), path.lineTo(17, 7);
    path.lineTo(17, 13), path.lineTo(11, 13), path.lineTo(11, 17);
  } else {
    path.moveTo(17, 10), path.lineTo(9, 3), path.lineTo(9, 7), path.lineTo(3, 7);
    path.lineTo(3, 13), path.lineTo(9, 13), path.lineTo(9, 17);
  }
  path.closeSubpath();
  p.fillPath(path, QColor(0x1F, 0x6F, 0x3F));
  p.setPen(QPen(QColor(0x10, 0x40, 0x20), 1));
  p.drawPath(path);
  return QIcon(pixmap);
}

QToolButton* historyButton(QWidget* parent, const char* name, const QString& hint, bool left) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoRaise(true);  // flat
  button->setFixedSize(30, 30);
  button->setIcon(arrowIcon(left));
  button->setIconSize(QSize(20, 20));
  button->setToolTip(hint);
  // With no focus policy, a click on Back or Forward leaves the keys with the control the user was
  // typing in.
  button->setFocusPolicy(Qt::NoFocus);
  button->move(0, 3);
  return button;
}

}  // namespace

TBasePanelFrame::TBasePanelFrame(QWidget* owner) : TBaseFrame(owner) {
  resize(644, 461);
  BottomPanel = new QFrame(this);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  BottomPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  BottomPanel->resize(width(), 34);
  BackButton = historyButton(BottomPanel, "BackButton", QStringLiteral("Перейти на шаг назад"), true);
  ForwardButton = historyButton(BottomPanel, "ForwardButton", QStringLiteral("Перейти на шаг вперёд"), false);
  connect(BackButton, &QToolButton::clicked, this, &TBasePanelFrame::BackButtonClick);
  connect(ForwardButton, &QToolButton::clicked, this, &TBasePanelFrame::ForwardButtonClick);
  // Places the panel and buttons for the initial 644x461 size. Later resizes place them again.
  FrameResize();
}

TBasePanelFrame::~TBasePanelFrame() = default;

void TBasePanelFrame::SetDataSet(db::Dataset* ds, db::DataSource* source) {
  DataSet = ds;
  DataSource = source;
  // The link is made on the first call only; later calls point the same link at the new source.
  if (!DataLink) DataLink = std::make_unique<TButtonsDataLink>(*this);
  DataLink->SetDataSource(source);
}

void TBasePanelFrame::FrameResize() {
  TBaseFrame::FrameResize();
  // Example: at 644x461 the 34-high panel sits at y 427, Back at 644 - 60 - 5 = 579, and Forward
  // at 579 + 30 + 2 = 611.
  BottomPanel->setGeometry(0, height() - BottomPanel->height(), width(), BottomPanel->height());
  BackButton->move(width() - 2 * BackButton->width() - 5, BackButton->y());
  ForwardButton->move(BackButton->x() + BackButton->width() + 2, ForwardButton->y());
}

void TBasePanelFrame::ShowFrame() {
  if (DataSet && !DataSet->Active()) {
    WaitGuard wait(AppWaitSplash());
    try {
      DataSet->Open();
    } catch (const db::DbError& e) {
      ShowError(QString::fromUtf8(e.what()) + QStringLiteral("\rОшибка открытия таблицы!"));
    }
  }
  // A switch counts as done once the new frame is shown, even when its dataset failed to open.
  FrameSwitchPending = false;
  const TBaseMainFrame* main = MainFrame;
  const bool hasHistory = main && main->HistPos >= 0;
  // Example: with three entries and HistPos 2, Forward is off (last entry) and Back is on. With
  // HistPos -1 both are off.
  ForwardButton->setEnabled(hasHistory && main->HistPos != int(main->HistList.size()) - 1);
  BackButton->setEnabled(hasHistory && main->HistPos != 0);
  UpdateButtons();
  Posted = false;
  // The refreshes run only when there is both a dataset and a data module. The flags are cleared
  // either way, so a request never carries over to a later showing.
  if (DataSet && BaseDM) {
    if (MustUpdate) BaseDM->SilentRefresh(DataSet);
    if (MustUpdate2) BaseDM->HardRefresh(DataSet);
  }
  MustUpdate = false;
  MustUpdate2 = false;
}

void TBasePanelFrame::BackButtonClick() {
  if (auto* main = MainFrame) main->StepHistory(-1);
}

void TBasePanelFrame::ForwardButtonClick() {
  if (auto* main = MainFrame) main->StepHistory(+1);
}

void TBasePanelFrame::SetSizePanel(QWidget* panel, const QString& caption) {
  panel->resize(QFontMetrics(panel->font()).horizontalAdvance(caption) + 5, panel->height());
}

}  // namespace kelpo
