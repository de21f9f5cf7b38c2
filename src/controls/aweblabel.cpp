/*
 * Implements the link label. Each setter stores its value and repaints, and the setters that
 * affect size call FitToText. FitToText measures with TextBounds and resizes only while AutoSize
 * is on. paintEvent puts the text right of the glyph, centred vertically, underlined and coloured
 * while the label is selected or hovered. Selection is shared through the parent: SetSelected
 * clears the flag of the direct sibling labels, and a left press selects (when CanSelect) before
 * emitting OnSelect.
 */
#include "controls/aweblabel.h"

#include <QBitmap>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyle>

namespace kelpo {
namespace {

// Both FitToText's width and paintEvent's text start use this gap, so the measured and the drawn
// text line up.
constexpr int kTextGap = 5;  // between glyph and text

}  // namespace

TaWebLabel::TaWebLabel(QWidget* parent) : QWidget(parent) {
  resize(65, 17);
  setCursor(Qt::PointingHandCursor);
}

void TaWebLabel::SetCaption(const QString& caption) {
  // An unchanged caption costs neither a repaint nor a resize.
  if (caption == FCaption) return;
  FCaption = caption;
  update();
  FitToText();
}

QString TaWebLabel::LabelText() const { return FCaption; }

QList<TaWebLabel*> TaWebLabel::Siblings() const {
  QList<TaWebLabel*> result;
  // Only direct children count, so link labels nested deeper keep their own selection; a label
  // without a parent has no siblings.
  if (QWidget* parent = parentWidget())
    for (TaWebLabel* label : parent->findChildren<TaWebLabel*>(Qt::FindDirectChildrenOnly))
      if (label != this) result.append(label);
  return result;
}

void TaWebLabel::SetSelected(bool value) {
  FSelected = value;
  const QList<TaWebLabel*> others = Siblings();
  // The siblings' flags are set directly rather than through SetSelected, so no sibling walks the
  // list again; deselecting touches only this label's flag.
  if (value)
    for (TaWebLabel* other : others) other->FSelected = false;
  update();
  // Every sibling is repainted, whichever way the value went.
  for (TaWebLabel* other : others) other->update();
}

void TaWebLabel::SetSelectedColor(const QColor& color) {
  FSelectedColor = color;
  update();
}

void TaWebLabel::SetGlyph(const QImage& glyph) {
  update();
  FPic = glyph;
  // Example: a 65x17 label given a 16x24 glyph becomes 81x24, and setting the same glyph again
  // makes it 97 wide.
  resize(width() + glyph.width(), qMax(height(), glyph.height()));
  update();
}

void TaWebLabel::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  update();
}

void TaWebLabel::SetAlignment(Qt::Alignment alignment) {
  // Vertical bits are dropped because paintEvent centres the text vertically itself and TextFlags
  // always adds AlignTop.
  FAlignment = alignment & Qt::AlignHorizontal_Mask;
  update();
}

void TaWebLabel::SetAutoSize(bool value) {
  FAutoSize = value;
  FitToText();
}

void TaWebLabel::SetWordWrap(bool value) {
  FWordWrap = value;
  update();
  FitToText();
}

int TaWebLabel::TextFlags() const {
  return Qt::AlignTop | Qt::TextExpandTabs | (FWordWrap ? Qt::TextWordWrap : 0);
}

QRect TaWebLabel::TextBounds(const QRect& rect, int flags) const {
  QString text = LabelText();
  if (text.isEmpty()) text = QStringLiteral(" ");
  return QFontMetrics(font(), this).boundingRect(rect, flags, text);
}

void TaWebLabel::FitToText() {
  if (!FAutoSize) return;
  // Measured inside the current bounds, so with WordWrap the text wraps at the present width.
  const QRect text = TextBounds(rect(), TextFlags());
  const int newWidth = GlyphWidth() + text.width() + kTextGap;
  const int newHeight = qMax(text.height(), FPic.height());
  int x = this->x();
  // In a right-to-left layout a left alignment turns into right. Example: x 100, width 80 and new
  // width 60 move x to 120, so the right edge stays at 180.
  if (QStyle::visualAlignment(layoutDirection(), FAlignment) & Qt::AlignRight) x = x + width() - newWidth;
  setGeometry(x, y(), newWidth, newHeight);
}

void TaWebLabel::DrawLabelText(QPainter& painter, const QRect& rect, int flags) {
  painter.drawText(rect, flags, LabelText());
}

void TaWebLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!FTransparent) painter.fillRect(rect(), palette().color(QPalette::Window));

  // The text takes the room right of the glyph, so that right and centre alignment stay inside
  // the label.
  const int left = GlyphWidth() + kTextGap;
  // qMax keeps the text area from going negative when the glyph is wider than the label.
  QRect area(left, 0, qMax(0, width() - left), height());
  const int flags = TextFlags() | int(QStyle::visualAlignment(layoutDirection(), FAlignment));
  // Example: a 24-pixel label with a 16-pixel text block moves the area down (24-16)/2 = 4 pixels.
  area.translate(0, (height() - TextBounds(area, flags).height()) / 2);

  QFont f = font();
  // Hovering and being selected look the same.
  const bool lit = FSelected || FSelectFlag;
  f.setUnderline(lit);
  painter.setFont(f);
  if (isEnabled()) {
    painter.setPen(lit ? FSelectedColor : palette().color(QPalette::WindowText));
    DrawLabelText(painter, area, flags);
  } else {
    // A light copy one pixel down and right, under a dark copy, gives the disabled text an
    // engraved look.
    painter.setPen(palette().color(QPalette::Light));
    DrawLabelText(painter, area.translated(1, 1), flags);
    painter.setPen(palette().color(QPalette::Dark));
    DrawLabelText(painter, area, flags);
  }

  if (!FPic.isNull()) {
    QPixmap glyph = QPixmap::fromImage(FPic);
    glyph.setMask(QBitmap::fromImage(FPic.createMaskFromColor(FPic.pixel(0, 0), Qt::MaskInColor)));
    // Both halves are truncated separately: a 16-pixel glyph in a 17-pixel label is drawn at 8-8 =
    // 0.
    painter.drawPixmap(0, height() / 2 - FPic.height() / 2, glyph);
  }
}

void TaWebLabel::mousePressEvent(QMouseEvent* event) {
  // Accepted for every button, so no press is passed on to the parent.
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  QPointer<TaWebLabel> self(this);
  // Selection comes before the signal, so handlers already see Selected() true.
  if (FCanSelect) SetSelected(true);
  emit OnSelect(this);
  if (self) update();  // a handler may have freed the label
}

void TaWebLabel::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // Hovering changes only the painting, never FSelected or the geometry.
  FSelectFlag = true;
  update();
}

void TaWebLabel::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  FSelectFlag = false;
  update();
}

void TaWebLabel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  switch (event->type()) {
    case QEvent::FontChange:
      update();
      // A new font changes the text's size, so the label is fitted again.
      FitToText();
      break;
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
    case QEvent::LayoutDirectionChange:
      // These change only how the label is painted; its size is left as it is.
      update();
      break;
    default:
      break;
  }
}

}  // namespace kelpo
