/*
 * A row holding a previous button, a frame label and a next button. The buttons never move the
 * frame themselves: they emit frameChosen with the neighbouring index. The shown frame changes
 * only when the owner calls SetFrames.
 */
#include "images/framebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace kelpo {

TFrameBar::TFrameBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrameBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  PrevFrameBtn = new QToolButton(this);
  PrevFrameBtn->setObjectName(QStringLiteral("PrevFrameBtn"));
  PrevFrameBtn->setText(QStringLiteral("◂"));
  PrevFrameBtn->setToolTip(QStringLiteral("Предыдущий кадр"));
  FrameLabel = new QLabel(this);
  FrameLabel->setObjectName(QStringLiteral("FrameLabel"));
  FrameLabel->setAlignment(Qt::AlignCenter);
  NextFrameBtn = new QToolButton(this);
  NextFrameBtn->setObjectName(QStringLiteral("NextFrameBtn"));
  NextFrameBtn->setText(QStringLiteral("▸"));
  NextFrameBtn->setToolTip(QStringLiteral("Следующий кадр"));
  row->addWidget(PrevFrameBtn);
  row->addWidget(FrameLabel, 1);
  row->addWidget(NextFrameBtn);
  connect(PrevFrameBtn, &QToolButton::clicked, this, [this] {
    if (current_ > 0) emit frameChosen(current_ - 1);
  });
  connect(NextFrameBtn, &QToolButton::clicked, this, [this] {
    if (current_ + 1 < count_) emit frameChosen(current_ + 1);
  });
  Update();
}

void TFrameBar::SetFrames(int current, int count) {
  // A count below 1 becomes 1, and current is clamped: SetFrames(5, 3) shows "Кадр 3 из 3" with
  // next disabled.
  count_ = std::max(1, count);
  current_ = std::clamp(current, 0, count_ - 1);
  Update();
}

void TFrameBar::SetStepping(bool allowed) {
  stepping_ = allowed;
  Update();
}

void TFrameBar::Update() {
  FrameLabel->setText(QStringLiteral("Кадр %1 из %2").arg(current_ + 1).arg(count_));
  PrevFrameBtn->setEnabled(stepping_ && current_ > 0);
  NextFrameBtn->setEnabled(stepping_ && current_ + 1 < count_);
  // Each button needs stepping allowed and a neighbouring frame; the bar is shown only for more
  // than one frame.
  setVisible(count_ > 1);
}

}  // namespace kelpo
