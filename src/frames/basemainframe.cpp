#include "frames/basemainframe.h"

#include <QAbstractButton>
#include <QApplication>

#include "common/vars.h"
#include "controls/appwait.h"
#include "controls/aweblabel.h"
#include "controls/symbolform.h"
#include "controls/waitguard.h"
#include "frames/basepanelframe.h"
#include "frames/basetableframe.h"
#include "frames/gridview.h"
#include "frames/butframe.h"
#include "frames/frameevents.h"
#include "frames/frameswitch.h"
#include "platform/ui/kelpoapplication.h"

namespace kelpo {

TBaseMainFrame::TBaseMainFrame(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("MainFrame"));
  InitFrames();
  HistPos = -1;
  FrameSwitchPending = true;
  SetFrameSwitchTarget(this);
}

TBaseMainFrame::~TBaseMainFrame() {
  if (FrameSwitchTarget() == this) SetFrameSwitchTarget(nullptr);
  delete SymbolForm;  // clears the variable itself
  if (CurrentFrame) {
    try {
      CurrentFrame->ExitFrame();
    } catch (...) {
      KelpoApplication::ShowCurrentException();
    }
  }
}

void TBaseMainFrame::InitFrames() { Frames.assign(kMaxFrameCode + 1, nullptr); }

TBaseFrame* TBaseMainFrame::GetFrame(int code) {
  if (code < 0 || code > kMaxFrameCode) return nullptr;
  if (!Frames[size_t(code)]) InitFrame(code);
  return Frames[size_t(code)];
}

void TBaseMainFrame::InitFrame(int) {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void TBaseMainFrame::UpdateFrame(TBaseFrame* frame) {
  if (!frame) return;
  frame->setParent(this);
  frame->setGeometry(rect());
  frame->raise();
}

void TBaseMainFrame::FrameResize() { UpdateFrame(CurrentFrame); }

void TBaseMainFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FrameResize();
}

void TBaseMainFrame::LoadFrame(TBaseFrame*& frame, int codeFrame, int param) {
  // A switch that shows no new frame is over all the same: left pending, the flag would keep
  // the side menu's group buttons from opening their lists.
  if (codeFrame < 0 || codeFrame > kMaxFrameCode) {
    FrameSwitchPending = false;
    return;
  }
  WaitGuard wait(AppWaitSplash());
  if (frame && frame->FrameIndex == codeFrame && codeFrame != kReportFrameCode) {
    FrameSwitchPending = false;
    return;
  }
  TBaseFrame* next = GetFrame(codeFrame);
  if (!next) {  // a code without a frame changes nothing
    FrameSwitchPending = false;
    return;
  }

  // The old frame posts the record being typed when it is left. When that fails the user
  // stays where they are, with the record still in edit: the history goes back to the frame
  // shown (Back and Forward move it before their switch arrives) and no switch is on its way.
  if (frame) {
    try {
      frame->ExitFrame();
    } catch (...) {
      HistPos = shownHistPos_;
      RestoreReportType();
      FrameSwitchPending = false;
      KelpoApplication::ShowCurrentException();
      return;
    }
    frame->hide();
  }

  if (HistPos == -1) {
    HistList = {codeFrame};
    HistPos = 0;
  } else if (codeFrame != HistList[size_t(HistPos)]) {
    ++HistPos;
    HistList.resize(size_t(HistPos));
    HistList.push_back(codeFrame);
  }
  // The report frame is shown again for another kind without a new entry: the entry takes it.
  HistReportTypes.resize(HistList.size());
  HistReportTypes[size_t(HistPos)] = ReportType;
  shownHistPos_ = HistPos;

  frame = next;
  UpdateFrame(frame);
  // A frame that fails while it is shown (its record count cannot be read) is reported and
  // shown all the same: hidden, it would leave the user an empty window that the same code
  // cannot bring back.
  try {
    frame->ShowFrame();
  } catch (...) {
    KelpoApplication::ShowCurrentException();
  }
  frame->show();
  FocusShownFrame(frame);
  if (param == 1) {
    if (auto* panel = qobject_cast<TBasePanelFrame*>(frame); panel && panel->FrameKind() == TBasePanelFrame::Kind::Form) {
      if (auto* append = panel->findChild<QAbstractButton*>(QStringLiteral("AppendBtn"))) append->click();
    }
  }
}

// A focus left in the frame just hidden keeps taking the keys: typing on a form would move
// the hidden list through its number search, typing in a list would edit the hidden form. A
// list takes the focus on its grid, so that its keys work at once; elsewhere the window keeps
// the keys (its commands still act) until the user picks a field.
void TBaseMainFrame::FocusShownFrame(TBaseFrame* frame) {
  QWidget* focus = QApplication::focusWidget();
  if (focus && (focus->window() != window() || frame->isAncestorOf(focus))) return;
  if (auto* table = qobject_cast<TBaseTableFrame*>(frame); table && table->Table) {
    table->Table->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (focus) focus->clearFocus();
}

void TBaseMainFrame::StepHistory(int delta) {
  const int target = HistPos + delta;
  if (HistPos < 0 || target < 0 || target >= int(HistList.size())) return;
  HistPos = target;
  RestoreReportType();
  PostFrameSwitch(HistList[size_t(HistPos)], 0);
}

void TBaseMainFrame::RestoreReportType() {
  if (HistPos >= 0 && size_t(HistPos) < HistReportTypes.size() && HistList[size_t(HistPos)] == kReportFrameCode)
    ReportType = HistReportTypes[size_t(HistPos)];
}

void TBaseMainFrame::SelectLabel(TButFrame* group, TaWebLabel* label) {
  if (label) label->SetSelected(true);
  if (group && group->State == 0) {
    group->ExpandOffAll();
    group->ExpandOn();
  }
}

bool TBaseMainFrame::event(QEvent* e) {
  switch (int(e->type())) {
    case kFrameSwitchMessage: {
      auto* message = static_cast<FrameSwitchEvent*>(e);
      LoadFrame(CurrentFrame, message->WParam, message->LParam);
      return true;
    }
    case kRefreshFrameMessage:
    case kRefreshButtonsMessage:
      if (auto* panel = qobject_cast<TBasePanelFrame*>(CurrentFrame)) {
        if (int(e->type()) == kRefreshFrameMessage) panel->ExecuteQuery();
        panel->UpdateButtons();
      }
      return true;
    default:
      return QWidget::event(e);
  }
}

bool TBaseMainFrame::OnlyCtrl(Qt::KeyboardModifiers shift) {
  return (shift & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier &&
         QApplication::mouseButtons() == Qt::NoButton;
}

void TBaseMainFrame::ClickIfEnabled(QWidget* frame, const char* buttonName) {
  auto* button = frame->findChild<QAbstractButton*>(QString::fromLatin1(buttonName));
  if (button && button->isEnabled()) button->click();
}

bool TBaseMainFrame::FormKeyDown(QObject*, int key, Qt::KeyboardModifiers shift, QWidget*) {
  auto* panel = qobject_cast<TBasePanelFrame*>(CurrentFrame);
  if (!CurrentFrame || (panel && !panel->NeedKeyPriview)) return false;
  const bool ctrl = OnlyCtrl(shift);
  if (key != Qt::Key_Insert || ctrl || !panel || panel->FrameKind() != TBasePanelFrame::Kind::Form) return false;
  ClickIfEnabled(panel, "SymbolBtn");
  // Shift+Insert is also the editors' paste: passed on, the clipboard would land in the text
  // beside the picker the user asked for. A plain Insert goes on (the editors do nothing with it).
  return (shift & Qt::ShiftModifier) != 0;
}

}  // namespace kelpo
