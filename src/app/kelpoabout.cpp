/*
 * Builds the about window (a painted picture, a version label, a date label and a feedback note,
 * stacked in a fixed-size vertical layout) and runs its fade with two timers. Blend starts Timer2,
 * whose first tick after 1000 ms starts Timer1 and stops itself. Timer1 then lowers alpha_ every
 * 10 ms until the window closes. A mouse release on the picture reaches Image1Click through the
 * event filter and closes the window only while sp is false. ShowAboutBox runs a form on the stack
 * modally, so it is destroyed as soon as exec returns.
 */
#include "app/kelpoabout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace kelpo {
namespace {

// Opacity units, on the 0-255 scale, taken off per Timer1 tick. From 255 it takes 50 ticks to
// reach 5 and a 51st tick to close, so about half a second after the one-second hold.
constexpr int kFadeStep = 5;

// Sizes are set in pixels because every text is placed in fixed pixel rectangles of a fixed-size
// pixmap.
QFont pixelFont(const QString& family, int pixels, bool bold = false) {
  QFont font(family);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// A storage box of the archive with a file folder and sheets standing out of it, and the
// program's name beside it.
QPixmap drawPicture() {
  // All coordinates below are in this 380x190 space. A new QPixmap's pixels are undefined, and the
  // full-size gradient fill is what gives every pixel a value.
  constexpr int w = 380, h = 190;
  QPixmap pixmap(w, h);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);

  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0, QColor(0xF4, 0xF1, 0xE8));
  sky.setColorAt(1, QColor(0xD9, 0xD2, 0xC0));
  p.fillRect(0, 0, w, h, sky);

  // Sheets standing in the box, each a little turned.
  const QColor sheet(0xFB, 0xFA, 0xF5);
  // Each sheet is shifted 26 px right and 4 px down and turned 7 degrees more than the last:
  // (52,38) at -8°, (78,42) at -1°, (104,46) at +6°. save and restore keep each transform from
  // adding to the next.
  for (int i = 0; i < 3; ++i) {
    p.save();
    p.translate(52 + i * 26, 38 + i * 4);
    p.rotate(-8 + i * 7);
    p.setPen(QPen(QColor(0x9A, 0x92, 0x80), 1));
    p.setBrush(sheet);
    p.drawRect(0, 0, 64, 84);
    p.setPen(QPen(QColor(0x8C, 0x9B, 0xB0), 1.2));
    for (int line = 0; line < 6; ++line) p.drawLine(8, 12 + line * 9, 56 - (line % 3) * 8, 12 + line * 9);
    p.restore();
  }

  // The folder with its tab.
  QPainterPath folder;
  // Painted after the sheets and before the box, so the box front (from y 96) covers the folder's
  // lower edge (to y 100) and the sheets' feet.
  folder.moveTo(30, 86);
  folder.lineTo(30, 76);
  folder.lineTo(70, 76);
  folder.lineTo(78, 86);
  folder.lineTo(160, 86);
  folder.lineTo(160, 100);
  folder.lineTo(30, 100);
  folder.closeSubpath();
  p.setPen(QPen(QColor(0x7A, 0x5A, 0x2E), 1.5));
  p.setBrush(QColor(0xE0, 0xB0, 0x62));
  p.drawPath(folder);

  // The box front with a label card and a string loop.
  const QRectF box(24, 96, 150, 70);
  QLinearGradient board(box.topLeft(), box.bottomLeft());
  board.setColorAt(0, QColor(0xB7, 0x8A, 0x52));
  board.setColorAt(1, QColor(0x95, 0x6B, 0x3A));
  p.setBrush(board);
  p.setPen(QPen(QColor(0x5E, 0x43, 0x22), 1.5));
  p.drawRoundedRect(box, 3, 3);
  const QRectF card(64, 112, 70, 34);
  p.setBrush(QColor(0xF7, 0xF3, 0xE6));
  p.setPen(QPen(QColor(0x5E, 0x43, 0x22), 1));
  p.drawRect(card);
  p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
  p.setFont(pixelFont(QStringLiteral("Liberation Serif"), 11));
  // The two texts share the 34 px card: the first in y 114-130, the second in y 128-144.
  p.drawText(card.adjusted(4, 2, -4, -16), Qt::AlignCenter, QStringLiteral("Фонд № 1"));
  p.drawText(card.adjusted(4, 16, -4, -2), Qt::AlignCenter, QStringLiteral("Опись 1"));
  p.setPen(QPen(QColor(0x4A, 0x36, 0x1C), 2));
  p.setBrush(Qt::NoBrush);
  // Outline only (no brush), hanging below the card.
  p.drawEllipse(QPointF(99, 158), 6, 4);

  // The name.
  p.setPen(QColor(0x3B, 0x2A, 0x14));
  p.setFont(pixelFont(QStringLiteral("Liberation Serif"), 46, true));
  p.drawText(QRect(190, 54, 180, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Келпо"));
  p.setPen(QColor(0x6B, 0x58, 0x3A));
  p.setFont(pixelFont(QStringLiteral("Liberation Sans"), 13));
  p.drawText(QRect(192, 112, 180, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
             QStringLiteral("описание архивных фондов"));
  p.setPen(QPen(QColor(0x9A, 0x7B, 0x4C), 2));
  // A rule at y 110 separates the name (y 54-114) from the subtitle (from y 112).
  p.drawLine(192, 110, 352, 110);
  return pixmap;
}

QLabel* textLabel(const QString& name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

}  // namespace

// Qt::Tool with WindowStaysOnTopHint keeps the splash above the main window while start-up goes
// on.
TKelpoAboutForm::TKelpoAboutForm(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("KelpoAboutForm"));
  setWindowTitle(QStringLiteral("О программе"));
  setFont(pixelFont(QStringLiteral("Arial"), 13));

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(drawPicture());
  // QLabel has no click signal, so the form filters the picture's events to get one.
  Image1->installEventFilter(this);

  Label3 = textLabel(QStringLiteral("Label3"), QStringLiteral("Версия 2.9"), this);
  Label4 = textLabel(QStringLiteral("Label4"), QStringLiteral("11/2010"), this);
  auto* feedback = textLabel(QStringLiteral("Label5"), QStringLiteral("Обратная связь:"), this);
  feedback->setFont(pixelFont(QStringLiteral("Arial"), 13, true));
  auto* contacts = textLabel(QStringLiteral("Label6"),
                             QStringLiteral("замечания и пожелания по работе программы\n"
                                            "передавайте администратору вашего архива."),
                             this);

  auto* layout = new QVBoxLayout(this);
  // SetFixedSize makes the dialog take the layout's size hint and stops it from being resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setContentsMargins(8, 8, 8, 10);
  layout->setSpacing(4);
  layout->addWidget(Image1);
  layout->addSpacing(4);
  layout->addWidget(Label3);
  layout->addWidget(Label4);
  layout->addSpacing(6);
  layout->addWidget(feedback);
  layout->addWidget(contacts);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // Both timers repeat; Timer2Timer stops Timer2 so that its hold acts once.
  Timer1->setInterval(10);
  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TKelpoAboutForm::Timer1Timer);
  connect(Timer2, &QTimer::timeout, this, &TKelpoAboutForm::Timer2Timer);
  setWindowOpacity(1.0);

  // Centred on the screen, not on the owner as a dialog would be; moving now also keeps
  // QDialog from placing it itself.
  adjustSize();
  // Falls back to the primary screen when there is no owner; with no screen at all the window is
  // not moved. rect() is read after adjustSize so the final size is centred.
  const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen) move(screen->availableGeometry().center() - rect().center());
}

// show() returns at once, so start-up goes on while the splash is visible.
void TKelpoAboutForm::ShowSplash() {
  sp = true;
  show();
}

void TKelpoAboutForm::Blend() { Timer2->start(); }

void TKelpoAboutForm::Timer2Timer() {
  Timer1->start();
  Timer2->stop();
}

// Example: alpha_ 10 goes to 5 with opacity 5/255. On the next tick 5 is not above kFadeStep, so
// the else path runs.
void TKelpoAboutForm::Timer1Timer() {
  if (alpha_ > kFadeStep) {
    alpha_ -= kFadeStep;
    setWindowOpacity(alpha_ / 255.0);
    return;
  }
  // Clamped to 0 so the value never goes negative.
  alpha_ = 0;
  setWindowOpacity(0.0);
  Timer1->stop();
  sp = false;
  close();
}

void TKelpoAboutForm::Image1Click() {
  if (!sp) close();
}

bool TKelpoAboutForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) Image1Click();
  // The base result is returned, so the label still receives the release.
  return QDialog::eventFilter(watched, event);
}

// sp stays false here, so a click on the picture closes the box; the form is freed when the
// function returns.
void ShowAboutBox(QWidget* owner) {
  TKelpoAboutForm form(owner);
  form.exec();
}

}  // namespace kelpo
