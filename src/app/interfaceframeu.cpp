/*
 * Holds the four settings pages under one tab bar and shows one page at a time. The tab order
 * matches the Frames order, so a tab index picks its page. The archive and user pages get MainDM's
 * queries, filtered by CurIDA. FrameResize places the label, the tab bar and the current page, and
 * the page changes with the tab.
 */
#include "app/interfaceframeu.h"

#include <QLabel>
#include <QTabBar>

#include "app/arhiveframeu.h"
#include "app/spellframeu.h"
#include "app/userframeu.h"
#include "app/visualoptionsframeu.h"
#include "common/vars.h"
#include "data/maindm.h"

namespace kelpo {

TInterfaceFrame::TInterfaceFrame(QWidget* owner) : TBasePanelFrame(owner) {
  setObjectName(QStringLiteral("InterfaceFrame"));
  TopPanel = new QLabel(QStringLiteral("--- Настройки ---"), this);
  TopPanel->setObjectName(QStringLiteral("TopPanel"));
  TopPanel->setAlignment(Qt::AlignCenter);
  TabControl = new QTabBar(this);
  TabControl->setObjectName(QStringLiteral("TabControl"));
  // The order must match Frames below, because TabControlChange uses the tab index as the position
  // in Frames.
  for (const char* tab : {"Архив", "Пользователь", "Внешний вид", "Орфография"}) TabControl->addTab(QString::fromUtf8(tab));

  ArhiveFrame = new TArhiveFrame(this);
  UserFrame = new TUserFrame(this);
  VisualOptionsFrame = new TVisualOptionsFrame(this);
  SpellFrame = new TSpellFrame(this);
  Frames = {ArhiveFrame, UserFrame, VisualOptionsFrame, SpellFrame};
  // Without MainDM the two cards get no data source.
  if (MainDM) {
    MainDM->Arhive.Close();
    MainDM->Arhive.ParamByName(QStringLiteral("IDA")).SetInteger(CurIDA);
    ArhiveFrame->SetDS(&MainDM->DSArhive, &MainDM->Arhive);
    MainDM->Users.Close();
    MainDM->Users.ParamByName(QStringLiteral("IDA")).SetInteger(CurIDA);
    UserFrame->SetDS(&MainDM->DSUsers, &MainDM->Users);
    if (!UserGuid.isEmpty()) MainDM->Users.Locate(QStringLiteral("GUID"), UserGuid.toUpper());  // the user's own card first
  }
  ArhiveFrame->SetReadOnly(true);
  UserFrame->SetReadOnly(false);
  // Only the archive page stays visible, matching tab 0, which QTabBar selects first.
  for (QWidget* page : Frames) page->hide();
  CurrentFrame = ArhiveFrame;
  CurrentFrame->show();
  connect(TabControl, &QTabBar::currentChanged, this, &TInterfaceFrame::TabControlChange);
  FrameResize();
}

// The pages are Qt children of this frame and are deleted with it; only the list is emptied here.
TInterfaceFrame::~TInterfaceFrame() { Frames.clear(); }

void TInterfaceFrame::FrameResize() {
  TBasePanelFrame::FrameResize();
  // Returns while the label does not yet exist, which can happen if the base class resizes first.
  if (!TopPanel) return;
  TopPanel->setGeometry(0, 0, width(), 24);
  TabControl->setGeometry(0, 24, width(), TabControl->sizeHint().height());
  // Example: tab bar height 30 puts its bottom at 53, so the page starts at 54; in a 600-high
  // frame without BottomPanel it is 546 high.
  const int top = TabControl->geometry().bottom() + 1;
  const int bottom = BottomPanel ? BottomPanel->geometry().top() : height();
  if (CurrentFrame) CurrentFrame->setGeometry(0, top, width(), qMax(0, bottom - top));
}

void TInterfaceFrame::ShowFrame() {
  TBasePanelFrame::ShowFrame();
  const bool user = !UserGuid.isEmpty();
  // Tab 2, the appearance page, stays enabled even when no user is signed in.
  for (int tab : {0, 1, 3}) TabControl->setTabEnabled(tab, user);
  VisualOptionsFrame->ShowFrame();
  SpellFrame->ShowFrame();
}

void TInterfaceFrame::ExitFrame() {
  VisualOptionsFrame->ExitFrame();
  SpellFrame->ExitFrame();
}

void TInterfaceFrame::TabControlChange(int index) {
  // QTabBar reports -1 when it has no current tab; that index, like any outside Frames, is
  // ignored.
  if (index < 0 || index >= Frames.size()) return;
  if (CurrentFrame) CurrentFrame->hide();
  CurrentFrame = Frames[index];
  CurrentFrame->show();
  FrameResize();
}

}  // namespace kelpo
