#include "app/mainform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMenuBar>
#include <QScreen>
#include <QScopeGuard>
#include <QUrl>

#include "app/kelpoabout.h"
#include "app/kelpomainframeu.h"
#include "app/kelpooptionsform.h"
#include "app/mainwindowplacement.h"
#include "common/programfolder.h"
#include "common/vars.h"
#include "controls/appsplash.h"
#include "controls/appwait.h"
#include "controls/progresspanel.h"
#include "spelling/spellchecker.h"
#include "frames/baseframe.h"
#include "frames/basetableframe.h"
#include "frames/frameswitch.h"
#include "frames/keypreview.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/kelpoapplication.h"
#include "reports/reportformu.h"

namespace kelpo {

QString TMainForm::EditorStyleSheet() {
  // Colours of the original editor styles: disabled editors pale blue (StatStyle light blue),
  // focused ones with a thick navy border, hovered ones black.
  const QString editors = QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QDateEdit, QSpinBox");
  return editors + QStringLiteral(" { border: 1px solid grey; }\n") +
         QStringLiteral("QLineEdit:hover, QTextEdit:hover, QPlainTextEdit:hover, QDateEdit:hover, QSpinBox:hover"
                        " { border: 1px solid black; }\n"
                        "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QDateEdit:focus, QSpinBox:focus"
                        " { border: 2px solid #000080; }\n"
                        "QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QDateEdit:disabled,"
                        " QSpinBox:disabled { background: #DDDDFF; color: black; border: 1px solid grey; }\n"
                        "*[styleClass=\"StatStyle\"]:disabled { background: #CEE7FF; color: black; }\n");
}

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainForm"));
  setFont(FrameFont());
  setMouseTracking(true);
  setStyleSheet(EditorStyleSheet());
  WaitSplash.SetCenterForm(this);
  SetAppWaitSplash(&WaitSplash);

  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
  new TOuterPlacement(this, MainWindowPlacement(workArea));

  createMenu();
  SpellChecker = new TSpellChecker(this);

  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(central);
  KelpoMainFrame = new TKelpoMainFrame(central);
  MainFrame = KelpoMainFrame;
  UpdateFrame(KelpoMainFrame);

  Splash = new TProgressPanel(central);
  SetAppSplash(Splash);
  keyPreview_ = std::make_unique<KeyPreview>(this, [this](QObject* sender, int key, Qt::KeyboardModifiers shift) {
    return MainFrame && MainFrame->FormKeyDown(sender, key, shift, this);
  });

  // The lists' Export shows its file in the report window, created for each use.
  TBaseTableFrame::SetReportWindowRunner([this](QWidget*, const std::function<QString()>& makeFile) {
    std::unique_ptr<TReportForm> form(new TReportForm(this));  // creating it empties the temporary folder
    ReportForm = form.get();
    auto reset = qScopeGuard([] { ReportForm = nullptr; });
    form->ShowFile(makeFile());
    form->exec();
  });

  if (SpellAsYouType) SwitchSpellChecking(true);
  N6->setVisible(true);
  N5->setVisible(false);
}

TMainForm::~TMainForm() {
  TBaseTableFrame::SetReportWindowRunner({});
  keyPreview_.reset();
  if (MainFrame == KelpoMainFrame) MainFrame = nullptr;
  SetAppWaitSplash(nullptr);
  SetAppSplash(nullptr);
}

void TMainForm::createMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  auto add = [&](const char* name, const QString& caption) {
    QAction* action = bar->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  N1 = add("N1", QStringLiteral("Выход"));
  N5 = add("N5", QStringLiteral("Главное меню"));
  N6 = add("N6", QStringLiteral("Создать / открыть файл"));
  N2 = add("N2", QStringLiteral("Настройка"));
  N3 = add("N3", QStringLiteral("Справка"));
  N4 = add("N4", QStringLiteral("О программе"));
  connect(N1, &QAction::triggered, this, &QWidget::close);
  connect(N6, &QAction::triggered, this, &TMainForm::N6Click);
  connect(N2, &QAction::triggered, this, &TMainForm::N2Click);
  connect(N3, &QAction::triggered, this, &TMainForm::N3Click);
  connect(N4, &QAction::triggered, this, &TMainForm::N4Click);
}

void TMainForm::UpdateFrame(QWidget* frame) {
  if (!frame || !centralWidget()) return;
  frame->setGeometry(centralWidget()->rect());
  frame->raise();
  frame->update();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  UpdateFrame(KelpoMainFrame);
}

void TMainForm::SwitchSpellChecking(bool on) {
  if (!SpellChecker) return;
  SpellChecker->SetCheckAsYouType(on);
  if (on) SpellChecker->LoadDictionaries();
}

void TMainForm::N6Click() {
  FrameSwitchPending = true;
  PostFrameSwitch(21, 0);
}

void TMainForm::N2Click() {
  if (AppMode != kThisEditionMode) {
    // The full system's settings frame.
    FrameSwitchPending = true;
    PostFrameSwitch(14);
    return;
  }
  // No switch is posted in this edition, so the pending flag stays as it is: setting it here
  // would stop the side menus from opening their lists until some frame is shown again.
  TKelpoOptionsForm options(this, [this](bool on) { SwitchSpellChecking(on); });
  options.exec();
}

void TMainForm::N3Click() {
  QDesktopServices::openUrl(QUrl::fromLocalFile(ProgramFolder() + QStringLiteral("Help/kelpo/kelpo.html")));
}

void TMainForm::N4Click() { ShowAboutBox(this); }

void TMainForm::closeEvent(QCloseEvent* event) {
  // A long operation waits in a local event loop (a report being made) with its handler on the
  // stack, inside the frames this would destroy: the window stays until it has ended.
  if (WaitSplash.Count() > 0) {
    event->ignore();
    return;
  }
  if (!AskYesNo(QStringLiteral("Завершить программу?"))) {
    event->ignore();
    return;
  }
  // The record being typed is posted before the window goes; when that fails the user keeps
  // the window and the record.
  if (KelpoMainFrame && KelpoMainFrame->CurrentFrame) {
    try {
      KelpoMainFrame->CurrentFrame->ExitFrame();
    } catch (...) {
      KelpoApplication::ShowCurrentException();
      event->ignore();
      return;
    }
  }
  keyPreview_.reset();
  delete KelpoMainFrame;
  KelpoMainFrame = nullptr;
  MainFrame = nullptr;
  event->accept();
}

void TMainForm::mouseMoveEvent(QMouseEvent* event) {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  QMainWindow::mouseMoveEvent(event);
}

}  // namespace kelpo
