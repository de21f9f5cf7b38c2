#include "frames/baseframe.h"

#include <QApplication>
#include <QFont>

#include "common/vars.h"

namespace kelpo {

QFont FrameFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  return font;
}

TBaseFrame::TBaseFrame(QWidget* owner) : QWidget(owner) {
  setFont(FrameFont());
  resize(574, 436);
  move(158, 0);
  setVisible(false);
  setAutoFillBackground(true);  // opaque: it paints its whole area
  FrameSwitchPending = false;
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void TBaseFrame::ShowFrame() {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void TBaseFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FrameResize();
}

}  // namespace kelpo
