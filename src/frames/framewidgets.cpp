/*
 * Builds the widgets shared by the form and list frames. Glyphs and the padlock are painted by
 * code into 16 by 16 transparent pixmaps rather than loaded from files. Panel buttons are widened
 * to fit their captions. The status panel hands back its padlock and status label so the frame can
 * reach them directly. Sizes are taken from the frame when each piece is made, and
 * PlaceTopAndStatus sets them again from the frame's current size.
 */
#include "frames/framewidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>

#include "controls/patternlabel.h"

namespace kelpo {
namespace {

const QColor kGlyphFill(0x1F, 0x4F, 0x8F);

// One triangle pointing left or right within x0…x0+7, with an optional bar beside it.
void triangle(QPainterPath& path, int x0, bool left) {
  // Every triangle spans y 2 to 14 with its point at y 8; for example, triangle(path, 6, true)
  // points at (6, 8) and has its base at x 13.
  if (left) {
    path.moveTo(x0, 8), path.lineTo(x0 + 7, 2), path.lineTo(x0 + 7, 14);
  } else {
    path.moveTo(x0 + 7, 8), path.lineTo(x0, 2), path.lineTo(x0, 14);
  }
  // Closing each triangle keeps it a separate filled shape, so two triangles in one path both
  // fill.
  path.closeSubpath();
}

// Bars and triangles go into one path that is filled once; First puts a bar at x 3 to 5 and its
// triangle at x 6 to 13.
QIcon glyphIcon(Glyph glyph) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  switch (glyph) {
    case Glyph::First:
      path.addRect(3, 2, 2, 12);
      triangle(path, 6, true);
      break;
    case Glyph::Prior: triangle(path, 4, true); break;
    case Glyph::Next: triangle(path, 5, false); break;
    case Glyph::Last:
      triangle(path, 3, false);
      path.addRect(11, 2, 2, 12);
      break;
    // The two page triangles cover x 1 to 8 and x 8 to 15, touching at x 8.
    case Glyph::PriorPage:
      triangle(path, 1, true);
      triangle(path, 8, true);
      break;
    case Glyph::NextPage:
      triangle(path, 1, false);
      triangle(path, 8, false);
      break;
  }
  p.fillPath(path, kGlyphFill);
  return QIcon(pixmap);
}

// A closed padlock, 16 by 16 on a transparent ground.
QPixmap padlock() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
  // Arc angles are in sixteenths of a degree, so 0 to 180*16 draws the upper half of the ellipse:
  // the shackle, whose ends come down to y 5.5, where the two legs continue.
  p.drawArc(QRectF(4, 1, 8, 9), 0, 180 * 16);
  p.drawLine(QPointF(4, 5.5), QPointF(4, 8));
  p.drawLine(QPointF(12, 5.5), QPointF(12, 8));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xC8, 0x96, 0x1E));
  // The body starts at y 7, so it covers the lower ends of the legs, which stop at y 8.
  p.drawRoundedRect(QRectF(2, 7, 12, 8), 1.5, 1.5);
  return pixmap;
}

}  // namespace

QPushButton* MakePanelButton(QWidget* panel, const char* name, int left, int width, const QString& caption,
                             const QString& hint) {
  auto* button = new QPushButton(caption, panel);
  button->setObjectName(QLatin1String(name));
  // The width given is the least: a caption wider in the font in use widens the button.
  if (!caption.isEmpty()) {
    const QStyle* style = button->style();
    const int margins = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                             style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
    width = qMax(width, button->fontMetrics().horizontalAdvance(caption) + margins);
  }
  button->setGeometry(left, 4, width, 25);
  button->setToolTip(hint);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QPushButton* MakeGlyphButton(QWidget* panel, const char* name, int left, Glyph glyph, const QString& hint) {
  // An empty caption skips the widening, so glyph buttons are exactly 30 wide.
  QPushButton* button = MakePanelButton(panel, name, left, 30, QString(), hint);
  button->setIcon(glyphIcon(glyph));
  button->setIconSize(QSize(16, 16));
  return button;
}

QLabel* MakeTopPanel(QWidget* frame, const QString& caption) {
  auto* top = new QLabel(caption, frame);
  top->setObjectName(QStringLiteral("TopPanel"));
  top->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  top->setAlignment(Qt::AlignCenter);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(16);
  font.setBold(true);
  font.setItalic(true);
  top->setFont(font);
  // The width is the frame's width at creation; PlaceTopAndStatus sets it again.
  top->resize(frame->width(), 25);
  return top;
}

StatusPanelParts MakeStatusPanel(QWidget* frame) {
  auto* panel = new QFrame(frame);
  panel->setObjectName(QStringLiteral("StatusPanel"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  QFont bold(QStringLiteral("Arial"));
  bold.setPixelSize(13);
  bold.setBold(true);
  panel->setFont(bold);
  panel->resize(frame->width(), 20);

  auto* label = new TPatternLabel(panel);
  label->setObjectName(QStringLiteral("SLabel"));
  QFont small(QStringLiteral("Arial"));
  small.setPixelSize(12);
  label->setFont(small);
  label->SetTMargin(1);
  label->SetDMargin(3);
  label->SetAutoHeight(true);
  label->SetAutoWidth(true);
  label->SetPattern(QStringLiteral("Всего: [b][:count][/b] [s] № записи: [b][:recn][/b] [s] "));

  auto* lock = new QLabel(panel);
  lock->setObjectName(QStringLiteral("LockPic"));
  lock->setFixedSize(16, 16);
  lock->setPixmap(padlock());
  // Hidden until the frame shows it for its LockPic flag.
  lock->hide();

  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(label, 0, Qt::AlignLeft | Qt::AlignVCenter);
  // The stretch pushes the padlock to the right edge and keeps the label at the left.
  layout->addStretch(1);
  layout->addWidget(lock, 0, Qt::AlignRight | Qt::AlignVCenter);
  return {panel, lock, label};
}

// The status panel's top is the frame's height minus the bottom panel and its own height; for
// example, 400 − 33 − 20 = 347.
void PlaceTopAndStatus(QWidget* frame, QWidget* topPanel, QWidget* statusPanel, int bottomPanelHeight) {
  topPanel->setGeometry(0, 0, frame->width(), topPanel->height());
  statusPanel->setGeometry(0, frame->height() - bottomPanelHeight - statusPanel->height(), frame->width(),
                           statusPanel->height());
}

}  // namespace kelpo
