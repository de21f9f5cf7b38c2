#include "controls/progresspanel.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kelpo {

TProgressPanel::TProgressPanel(QWidget* owner) : QFrame(owner) {
  setObjectName(QStringLiteral("Splash"));
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setFixedSize(360, 74);
  auto* layout = new QVBoxLayout(this);
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("SplashCaption"));
  caption_->setAlignment(Qt::AlignCenter);
  gauge_ = new QProgressBar(this);
  gauge_->setObjectName(QStringLiteral("SplashGauge"));
  layout->addWidget(caption_);
  layout->addWidget(gauge_);
  hide();
}

void TProgressPanel::placeOverOwner() {
  if (QWidget* owner = parentWidget()) move((owner->width() - width()) / 2, (owner->height() - height()) / 2);
}

void TProgressPanel::Open(const QString& caption, int max) {
  SetCaption(caption);
  gauge_->setRange(0, max);
  gauge_->setValue(0);
  placeOverOwner();
  show();
  raise();
  repaint();
}

void TProgressPanel::Close() { hide(); }

void TProgressPanel::SetCaption(const QString& caption) {
  caption_->setText(caption);
  caption_->repaint();
}

void TProgressPanel::SetMax(int max) { gauge_->setMaximum(max); }

void TProgressPanel::SetPosition(int position) {
  gauge_->setValue(position);
  gauge_->repaint();
}

int TProgressPanel::Position() const { return gauge_->value(); }
QString TProgressPanel::Caption() const { return caption_->text(); }

void TProgressPanel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, Qt::white);
  gradient.setColorAt(1, palette().color(QPalette::Button));
  painter.fillRect(rect(), gradient);
  painter.end();
  QFrame::paintEvent(event);
}

}  // namespace kelpo
