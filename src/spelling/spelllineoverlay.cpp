#include "spelling/spelllineoverlay.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFrame>

namespace kelpo {
namespace {

// A red wavy line from x1 to x2 between y and y + 2.
void paintWave(QPainter& painter, int x1, int x2, int y) {
  if (x2 <= x1) return;
  QPainterPath path;
  path.moveTo(x1, y);
  bool down = true;
  for (int x = x1 + 2; x < x2 + 2; x += 2, down = !down) path.lineTo(qMin(x, x2), down ? y + 2 : y);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::red, 1));
  painter.drawPath(path);
  painter.restore();
}

// QLineEdit::cursorRect is protected; the input method query gives the same rectangle.
QRect caretRect(const QLineEdit* editor) { return editor->inputMethodQuery(Qt::ImCursorRectangle).toRect(); }

}  // namespace

TSpellLineOverlay::TSpellLineOverlay(QLineEdit* editor) : QWidget(editor), FEditor(editor) {
  setObjectName(QStringLiteral("SpellLineOverlay"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(editor->rect());
  raise();
  show();
}

void TSpellLineOverlay::setRanges(const QList<TSpellRange>& ranges) {
  if (ranges == FRanges) return;
  FRanges = ranges;
  update();
}

int TSpellLineOverlay::xOf(int pos) const {
  // QLineEdit only tells where its caret is: its cursor rectangle starts 5 pixels left of the
  // caret. Other positions are measured from there along the displayed text.
  const QFontMetricsF metrics(FEditor->font());
  const QString text = FEditor->displayText();
  const int caret = FEditor->cursorPosition();
  const int caretX = caretRect(FEditor).x() + 5;
  return caretX + qRound(metrics.horizontalAdvance(text.left(pos)) - metrics.horizontalAdvance(text.left(caret)));
}

QRect TSpellLineOverlay::textArea() const {
  QStyleOptionFrame option;
  option.initFrom(FEditor);
  option.rect = FEditor->rect();
  option.lineWidth = FEditor->hasFrame() ? FEditor->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, FEditor) : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  if (FEditor->isReadOnly()) option.state |= QStyle::State_ReadOnly;
  return FEditor->style()->subElementRect(QStyle::SE_LineEditContents, &option, FEditor).marginsRemoved(FEditor->textMargins());
}

void TSpellLineOverlay::paintEvent(QPaintEvent*) {
  if (FRanges.isEmpty()) return;
  QPainter painter(this);
  painter.setClipRect(textArea());
  const QFontMetrics metrics(FEditor->font());
  const int y = caretRect(FEditor).y() + metrics.ascent() + 2;
  for (const TSpellRange& r : FRanges) paintWave(painter, xOf(r.Start), xOf(r.Start + r.Length), y);
}

}  // namespace kelpo
