#include "app/kelpomainframeu.h"

#include <QApplication>
#include <QVBoxLayout>

#include "app/interfaceframeu.h"
#include "app/kelpomenuframeu.h"
#include "catalogue/kelpodeloform.h"
#include "catalogue/kelpodelomenu.h"
#include "catalogue/kelpodoc1form.h"
#include "catalogue/kelpodoc1table.h"
#include "catalogue/kelpodoc2form.h"
#include "catalogue/kelpodelotableframe.h"
#include "catalogue/kelpodoc1menu.h"
#include "catalogue/kelpodoc2menu.h"
#include "catalogue/kelpodoc2table.h"
#include "catalogue/reportunit.h"
#include "common/vars.h"
#include "controls/patternlabel.h"
#include "data/kelpodmod.h"
#include "frames/basebuttonframe.h"
#include "frames/emptyframe.h"
#include "frames/frameswitch.h"

namespace kelpo {
namespace {

constexpr int kStartPage = 21;
constexpr int kLeftPanelWidth = 150;

}  // namespace

TKelpoMainFrame::TKelpoMainFrame(QWidget* owner) : TBaseMainFrame(owner) {
  setFont(FrameFont());

  LeftPanel = new QFrame(this);
  LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
  LeftPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* menus = new QVBoxLayout(LeftPanel);
  menus->setContentsMargins(1, 1, 1, 1);
  menus->setSpacing(0);
  KelpoDeloMenu1 = new TKelpoDeloMenu(LeftPanel);
  KelpoDoc1Menu1 = new TKelpoDoc1Menu(LeftPanel);
  KelpoDoc2Menu1 = new TKelpoDoc2Menu(LeftPanel);
  for (QWidget* menu : {KelpoDeloMenu1, KelpoDoc1Menu1, KelpoDoc2Menu1}) menus->addWidget(menu);
  menus->addStretch();

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  SLabel = new TPatternLabel(Panel1);
  SLabel->setObjectName(QStringLiteral("SLabel"));
  SLabel->SetTMargin(1);
  SLabel->SetPattern(QStringLiteral("БД: [:db][b][:fn][/b]"));

  PostFrameSwitch(kStartPage, 0);
  if (owner) owner->window()->setWindowTitle(QStringLiteral("\"Келпо\" 2.9"));
  SLabel->SetParam(QStringLiteral("fn"), QStringLiteral("-"));
  SLabel->SetParam(QStringLiteral("db"), QStringLiteral("-"));
  layoutPanels(0);
  if (KelpoDM) KelpoDM->SetHost(this);
}

TKelpoMainFrame::~TKelpoMainFrame() {
  if (KelpoDM) KelpoDM->SetHost(nullptr);
}

void TKelpoMainFrame::RefreshDataSets(db::Dataset* ds) {
  auto* files = qobject_cast<TBasePanelFrame*>(Frames[36]);
  if (KelpoDM && ds == &KelpoDM->Delo && files) {
    files->MustUpdate = false;
    files->ExecuteQuery();
  }
}

bool TKelpoMainFrame::TakePosted(db::Dataset* ds) {
  auto* panel = qobject_cast<TBasePanelFrame*>(CurrentFrame);
  if (!panel || panel->DataSet != ds || !panel->Posted) return false;
  panel->Posted = false;
  return true;
}

void TKelpoMainFrame::layoutPanels(int leftWidth) {
  constexpr int statusHeight = 20;
  Panel1->setGeometry(0, height() - statusHeight, width(), statusHeight);
  SLabel->setGeometry(Panel1->contentsRect());
  LeftPanel->setGeometry(0, 0, leftWidth, height() - statusHeight);
  LeftPanel->setVisible(leftWidth > 0);
}

void TKelpoMainFrame::UpdateFrame(TBaseFrame* frame) {
  if (!frame) return;
  const int left = frame->FrameIndex == kStartPage ? 0 : kLeftPanelWidth;
  layoutPanels(left);
  frame->setParent(this);
  frame->setGeometry(left, 0, width() - left, height() - Panel1->height());
  frame->raise();
  frame->update();
}

void TKelpoMainFrame::resizeEvent(QResizeEvent* event) {
  TBaseMainFrame::resizeEvent(event);
  if (!CurrentFrame) layoutPanels(LeftPanel->width());
}

void TKelpoMainFrame::InitFrame(int code) {
  TBaseMainFrame::InitFrame(code);
  if (Frames[size_t(code)]) return;
  TBaseFrame* frame = nullptr;
  switch (code) {
    case kReportFrameCode: {
      auto* reports = new TReportFrame(this);
      reports->Kelpo = true;  // this edition's report lists
      frame = reports;
      break;
    }
    case 14:  // the full system's settings; only with its server data module
      if (!MainDM) return;
      frame = new TInterfaceFrame(this);
      break;
    case 21: frame = new TKelpoMenuFrame(this); break;
    case 36: {
      auto* files = new TKelpoDeloTableFrame(this);
      if (KelpoDM) files->SetDataSet(&KelpoDM->Delo, &KelpoDM->DSDelo);
      frame = files;
      break;
    }
    case 37: frame = new TEmptyFrame(this); break;
    case 46: {
      auto* form = new TKelpoDeloForm(this);
      if (KelpoDM) form->SetDataSet(&KelpoDM->Delo, &KelpoDM->DSDelo);
      frame = form;
      break;
    }
    case 47: {
      auto* documents = new TKelpoDoc1Table(this);
      if (KelpoDM) documents->SetDataSet(&KelpoDM->Docs1, &KelpoDM->DSDocs1);
      frame = documents;
      break;
    }
    case 48: {
      auto* document = new TKelpoDoc1Form(this);
      if (KelpoDM) document->SetDataSet(&KelpoDM->Docs1, &KelpoDM->DSDocs1);
      frame = document;
      break;
    }
    case 49: {
      auto* cards = new TKelpoDoc2Table(this);
      if (KelpoDM) cards->SetDataSet(&KelpoDM->Docs, &KelpoDM->DSDocs);
      frame = cards;
      break;
    }
    case 50: {
      auto* card = new TKelpoDoc2Form(this);
      if (KelpoDM) card->SetDataSet(&KelpoDM->Docs, &KelpoDM->DSDocs);
      frame = card;
      break;
    }
    default: return;  // frames of the other codes come with their screens
  }
  frame->FrameIndex = code;
  Frames[size_t(code)] = frame;
}

void TKelpoMainFrame::LoadFrame(TBaseFrame*& frame, int codeFrame, int param) {
  TBaseMainFrame::LoadFrame(frame, codeFrame, param);
  // The label of the frame shown: a switch the old frame refused leaves the user on it.
  if (!frame) return;
  TBaseButtonFrame* menu = nullptr;
  bool table = false;
  switch (frame->FrameIndex) {
    case 36: menu = KelpoDeloMenu1, table = true; break;
    case 46: menu = KelpoDeloMenu1; break;
    case 47: menu = KelpoDoc1Menu1, table = true; break;
    case 48: menu = KelpoDoc1Menu1; break;
    case 49: menu = KelpoDoc2Menu1, table = true; break;
    case 50: menu = KelpoDoc2Menu1; break;
    case kReportFrameCode:  // the reports of the kind shown, also after Back and Forward
      if (ReportType == 1) SelectLabel(KelpoDeloMenu1, KelpoDeloMenu1->ReportLabel);
      if (ReportType == 2) SelectLabel(KelpoDoc2Menu1, KelpoDoc2Menu1->ReportLabel);
      return;
    default: return;
  }
  if (menu) SelectLabel(menu, table ? menu->TableLabel : menu->FormLabel);
}

bool TKelpoMainFrame::FormKeyDown(QObject* sender, int key, Qt::KeyboardModifiers shift, QWidget* form) {
  if (TBaseMainFrame::FormKeyDown(sender, key, shift, form)) return true;
  auto* panel = qobject_cast<TBasePanelFrame*>(CurrentFrame);
  if (!panel || !panel->NeedKeyPriview) return false;
  const auto kind = panel->FrameKind();
  const bool formFrame = kind == TBasePanelFrame::Kind::Form;
  const bool listOrForm = formFrame || kind == TBasePanelFrame::Kind::Table;
  const char* button = nullptr;
  if (key == Qt::Key_Escape) {
    if (formFrame) button = "CancelBtn";
  } else if (OnlyCtrl(shift)) {
    switch (key) {
      case Qt::Key_Insert: button = listOrForm ? "AppendBtn" : nullptr; break;
      case Qt::Key_Delete: button = listOrForm ? "DelBtn" : nullptr; break;
      case Qt::Key_S:
      case 0x42B:  // "Ы", the S key of the Russian layout
        button = formFrame ? "SaveBtn" : nullptr;
        break;
      case Qt::Key_Left: button = "BackButton"; break;
      case Qt::Key_Right: button = "ForwardButton"; break;
      default: break;
    }
  }
  if (!button) return false;
  ClickIfEnabled(panel, button);
  // Two keys stay here, because the focused control would act on them as well:
  // - Ctrl+Delete is the editors' "delete the word to the right": passed on after the question
  //   was answered "Нет", it would cut a word out of the record the user kept;
  // - Ctrl+Insert is the editors' and the grid's "copy": passed on, it would put the new
  //   record's selected number (or the list's current cell) on the clipboard in place of what
  //   the user keeps there to paste.
  // Every other command's key goes on, so that Ctrl+Left and Ctrl+Right still move the caret
  // by a word when there is no history to go back or forward in.
  return key == Qt::Key_Delete || key == Qt::Key_Insert;
}

}  // namespace kelpo
