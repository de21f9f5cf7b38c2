/*
 * A caption-and-gauge panel that is either a child centred in its owner or a frameless tool
 * window. When Open finds a modal dialog other than the owner's window, it makes a helper panel
 * (over_) as a window of that dialog. Later calls are routed to that helper through Face or an
 * explicit over_ check. Close, or a change of dialog, deletes the helper.
 */
#include "controls/progresspanel.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelpo {

TProgressPanel::TProgressPanel(QWidget* owner)
    : QFrame(owner, owner ? Qt::Widget : Qt::Tool | Qt::FramelessWindowHint), owner_(owner), centreOn_(nullptr) {
  Build();
}

TProgressPanel::TProgressPanel(QWidget* dialog, QWidget* centreOn)
    : QFrame(dialog, Qt::Tool | Qt::FramelessWindowHint), owner_(nullptr), centreOn_(centreOn) {
  Build();
}

void TProgressPanel::Build() {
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
  // Built hidden; Open shows it.
  hide();
}

void TProgressPanel::placeOverOwner() {
  adjustSize();
  if (!isWindow()) {
    move((owner_->width() - width()) / 2, (owner_->height() - height()) / 2);
    return;
  }
  // A window panel centres over centreOn's window, else over its parent's window. With neither,
  // area is the panel's own rect at the origin, so it lands at (0,0).
  const QWidget* over = centreOn_ ? centreOn_->window() : parentWidget() ? parentWidget()->window() : nullptr;
  const QRect area = over ? QRect(over->mapToGlobal(QPoint(0, 0)), over->size()) : QRect(QPoint(0, 0), size());
  move(area.center() - QPoint(width() / 2, height() / 2));
}

void TProgressPanel::Open(const QString& caption, int max) {
  // A window made over a dialog shows itself; the owner's panel chooses where to show.
  QWidget* modal = centreOn_ ? nullptr : QApplication::activeModalWidget();
  // No helper is needed when the modal widget is the panel itself, its helper, or the owner's own
  // window.
  if (modal == this || modal == over_ || (modal && owner_ && modal == owner_->window())) modal = nullptr;
  // A helper made for another dialog is replaced by one parented to the current dialog, centred
  // over the owner, or over that dialog when there is no owner.
  if (modal && (!over_ || over_->parentWidget() != modal)) {
    if (over_) over_->deleteLater();
    over_ = new TProgressPanel(modal, owner_ ? owner_ : modal);
  } else if (!modal && over_) {
    over_->hide();
    over_->deleteLater();
    over_.clear();
  }
  if (over_) {
    // Only the helper stays on view.
    hide();
    over_->Open(caption, max);
    return;
  }
  SetCaption(caption);
  gauge_->setRange(0, max);
  gauge_->setValue(0);
  placeOverOwner();
  show();
  raise();
  // repaint draws before returning instead of waiting for the event loop.
  repaint();
}

void TProgressPanel::Close() {
  SetCancelHandler(nullptr);
  if (over_) {
    // Dropped with its dialog at the latest; a new one is made for the next dialog.
    over_->hide();
    over_->deleteLater();
    over_.clear();
  }
  hide();
}

const TProgressPanel* TProgressPanel::Shown() const { return &Face(); }

QPushButton* TProgressPanel::CancelButton() const { return Face().cancel_; }

void TProgressPanel::SetCancelHandler(std::function<void()> handler) {
  if (over_) return over_->SetCancelHandler(std::move(handler));
  onCancel_ = std::move(handler);
  // The button is re-enabled here because TProgressLoop's Cancel disables it.
  cancel_->setVisible(bool(onCancel_));
  cancel_->setEnabled(true);
  if (isVisible() && sizeHint() != size()) placeOverOwner();
}

void TProgressPanel::SetCaption(const QString& caption) {
  if (over_) return over_->SetCaption(caption);
  QString text = caption;
  // CRLF is replaced first so that it becomes one break, not two.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  caption_->setText(text);
  if (isVisible() && sizeHint() != size()) placeOverOwner();  // a longer caption stays whole
  caption_->repaint();
}

void TProgressPanel::SetMax(int max) { Face().gauge_->setMaximum(max); }

void TProgressPanel::SetPosition(int position) {
  if (over_) return over_->SetPosition(position);
  gauge_->setValue(position);
  gauge_->repaint();
}

int TProgressPanel::Position() const { return Face().gauge_->value(); }
QString TProgressPanel::Caption() const { return Face().caption_->text(); }

void TProgressPanel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, Qt::white);
  gradient.setColorAt(1, palette().color(QPalette::Button));
  // White at the top fading to the palette's button colour, painted before the frame so the raised
  // border is drawn over it.
  painter.fillRect(rect(), gradient);
  painter.end();
  QFrame::paintEvent(event);
}

}  // namespace kelpo
