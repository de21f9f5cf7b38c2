/*
 * A frameless, modal, topmost dialog placed over its owner's screen, or the primary screen when
 * the owner has none. Whenever it is shown or resized, Frame is stretched over the whole dialog,
 * but only while the dialog is Frame's parent.
 */
#include "images/fullscreenu.h"

#include <QGuiApplication>
#include <QScreen>

#include "common/vars.h"
#include "images/kelpoimagesframe.h"

namespace kelpo {

TFullScreenForm::TFullScreenForm(QWidget* owner)
    : QDialog(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FullScreenForm"));
  setWindowTitle(QStringLiteral("FullScreenForm"));
  setModal(true);
  FormCreate();
}

void TFullScreenForm::FormCreate() {
  QScreen* screen = parentWidget() && parentWidget()->screen() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  // Without any screen the dialog keeps its default geometry.
  if (!screen) return;
  // A terminal session's work area need not start at (0, 0): the task bar may sit on top or left.
  setGeometry(TerminalMode ? screen->availableGeometry() : screen->geometry());
}

void TFullScreenForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FitFrame();
}

void TFullScreenForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FitFrame();
}

void TFullScreenForm::FitFrame() {
  if (Frame && Frame->parentWidget() == this) Frame->setGeometry(rect());
}

}  // namespace kelpo
