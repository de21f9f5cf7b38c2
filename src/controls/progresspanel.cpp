#include "controls/progresspanel.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelpo {

TProgressPanel::TProgressPanel(QWidget* owner) : QFrame(owner), owner_(owner) {
  setObjectName(QStringLiteral("Splash"));
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setMinimumSize(360, 74);
  auto* layout = new QVBoxLayout(this);
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("SplashCaption"));
  caption_->setAlignment(Qt::AlignCenter);
  gauge_ = new QProgressBar(this);
  gauge_->setObjectName(QStringLiteral("SplashGauge"));
  cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
  cancel_->setObjectName(QStringLiteral("SplashCancel"));
  cancel_->setFocusPolicy(Qt::NoFocus);
  cancel_->hide();
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (onCancel_) onCancel_();
  });
  layout->addWidget(caption_);
  layout->addWidget(gauge_);
  layout->addWidget(cancel_, 0, Qt::AlignHCenter);
  hide();
}

void TProgressPanel::placeOverOwner() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == this || (modal && owner_ && modal == owner_->window())) modal = nullptr;
  QWidget* host = modal ? modal : owner_;
  if (parentWidget() != host) setParent(host, modal || !owner_ ? Qt::Tool | Qt::FramelessWindowHint : Qt::Widget);
  adjustSize();
  if (!isWindow()) {
    move((owner_->width() - width()) / 2, (owner_->height() - height()) / 2);
    return;
  }
  const QWidget* over = owner_ ? owner_->window() : modal;
  const QRect area = over ? QRect(over->mapToGlobal(QPoint(0, 0)), over->size()) : QRect(QPoint(0, 0), size());
  move(area.center() - QPoint(width() / 2, height() / 2));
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

void TProgressPanel::Close() {
  SetCancelHandler(nullptr);
  hide();
  // Back under its owner: the dialog that held it may go, and would take the panel with it.
  if (parentWidget() != owner_) setParent(owner_, owner_ ? Qt::Widget : Qt::Tool | Qt::FramelessWindowHint);
}

void TProgressPanel::SetCaption(const QString& caption) {
  QString text = caption;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  caption_->setText(text);
  if (isVisible() && sizeHint() != size()) placeOverOwner();  // a longer caption stays whole
  caption_->repaint();
}

void TProgressPanel::SetCancelHandler(std::function<void()> handler) {
  onCancel_ = std::move(handler);
  cancel_->setVisible(bool(onCancel_));
  cancel_->setEnabled(true);
  if (isVisible() && sizeHint() != size()) placeOverOwner();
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
