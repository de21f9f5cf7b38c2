/*
 * Draws a one-line status text from a parsed pattern of plain text and bracketed tags. Style tags
 * switch bold, italic and underline, and colour tags switch the text colour. "[s]" draws a
 * separator, "[*]" draws a wait glyph, and a tag with ':' after the bracket shows the named
 * parameter's value. SetParam and HideParams change the values and which of them are greyed.
 * changed computes the size, fixes height and width when AutoHeight or AutoWidth is on, and
 * repaints. contentWidth and paintEvent walk the elements in the same order, and text widths are
 * cached per style in FWidths.
 */
#include "controls/patternlabel.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "common/filetypes.h"

namespace kelpo {
namespace {

// Each pass starts from the widget's font without styles, so only the tags decide bold, italic,
// underline and strike-out.
QFont plain(QFont font) {
  font.setBold(false);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

// "[b]", "[/b]", "[i]", "[/i]", "[u]", "[/u]" change font; false for any other tag.
bool applyStyle(const QString& tag, QFont& font) {
  // Example: "[/u]" has size 4 and '/' at index 1, so it turns underline off through the letter at
  // index 2; "[b]" has size 3 and turns bold on.
  const bool off = tag.size() == 4 && tag[1] == QLatin1Char('/');
  if (tag.size() != (off ? 4 : 3)) return false;
  switch (tag[off ? 2 : 1].unicode()) {
    case 'b': font.setBold(!off); return true;
    case 'i': font.setItalic(!off); return true;
    case 'u': font.setUnderline(!off); return true;
    default: return false;
  }
}

std::optional<QColor> tagColour(const QString& tag) {
  static const std::pair<const char*, QColor> colours[] = {
      {"[black]", QColor(0, 0, 0)},   {"[white]", QColor(255, 255, 255)}, {"[red]", QColor(255, 0, 0)},
      {"[blue]", QColor(0, 0, 255)},  {"[lime]", QColor(0, 255, 0)},      {"[green]", QColor(0, 128, 0)},
      {"[silver]", QColor(192, 192, 192)}, {"[gray]", QColor(128, 128, 128)},
  };
  // Names match exactly, case included; anything else yields no colour.
  for (const auto& [name, colour] : colours)
    if (tag == QLatin1String(name)) return colour;
  return std::nullopt;
}

bool isSlot(const QString& tag) { return tag.size() > 1 && tag[1] == QLatin1Char(':'); }

QString slotName(QString tag) {
  // Example: "[:rec]" becomes "rec"; every bracket and colon is removed, wherever it stands.
  tag.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char(':'));
  return tag;  // already lower case
}

const QString kWaitTag = QStringLiteral("[*]");
const QString kSeparatorTag = QStringLiteral("[s]");
constexpr int kSeparatorWidth = 8;
const QColor kSeparatorColour(128, 128, 128);
const QColor kGreyedColour(192, 192, 192);

}  // namespace

TPatternLabel::TPatternLabel(QWidget* parent)
    : QWidget(parent), OldColor(palette().color(QPalette::WindowText)), Timer(new QTimer(this)) {
  Timer->setObjectName(QStringLiteral("Timer"));
  // The wait glyphs advance one step every 100 ms.
  Timer->setInterval(100);
  connect(Timer, &QTimer::timeout, this, &TPatternLabel::TimerTimer);
}

void TPatternLabel::SetPattern(const QString& pattern) {
  FPattern = pattern;
  m = ParsePattern(pattern);
  WObjects.clear();
  // There is one wait object for each "[*]" element, keyed by the element's index so that
  // paintEvent can find it.
  for (std::size_t i = 0; i < m.size(); ++i) {
    if (m[i].Tag && m[i].Text == kWaitTag) {
      TWaitObject glyph;
      glyph.Index = int(i);
      WObjects.push_back(glyph);
    }
  }
  // The timer runs only while the pattern contains a wait glyph.
  if (WObjects.empty())
    Timer->stop();
  else
    Timer->start();
  changed();
}

void TPatternLabel::SetLMargin(int margin) { FLMargin = margin; changed(); }
void TPatternLabel::SetRMargin(int margin) { FRMargin = margin; changed(); }
void TPatternLabel::SetTMargin(int margin) { FTMargin = margin; changed(); }
void TPatternLabel::SetDMargin(int margin) { FDMargin = margin; changed(); }

void TPatternLabel::SetAutoHeight(bool on) {
  FAutoHeight = on;
  if (!on) {
    // Turning auto height off lifts the fixed height that changed set.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
  }
  changed();
}

void TPatternLabel::SetAutoWidth(bool on) {
  FAutoWidth = on;
  if (!on) {
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
  }
  changed();
}

QColor TPatternLabel::Color() const { return palette().color(QPalette::Window); }

void TPatternLabel::SetColor(const QColor& color) {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, color);
  setPalette(pal);
  // repaint paints at once rather than waiting for the event loop.
  repaint();
}

void TPatternLabel::SetParam(const QString& NameParam, const QString& Value) {
  // Lowered on the way in, as TPatParam requires, so lookups from slot tags find the value.
  const QString name = LowerLatin(NameParam);
  auto it = std::find_if(FParams.begin(), FParams.end(), [&](const TPatParam& p) { return p.Name == name; });
  if (it == FParams.end())
    FParams.push_back({name, Value});
  else if (it->Value == Value) {
    // The frames set their parameters on every record move: an unchanged value waits for the
    // next paint (which also ends a greying) instead of painting at once.
    update();
    return;
  } else
    it->Value = Value;
  // A new or changed value can change the width, so the size is computed again and the label
  // painted at once.
  changed();
}

void TPatternLabel::SetParam(const QString& NameParam, int Value) { SetParam(NameParam, QString::number(Value)); }

void TPatternLabel::HideParams(const QString& ParamsStr, bool paintNow) {
  // Ending a greying paints nothing at once, but a value painted greyed must not stay so on
  // the screen until some later change: the next paint is asked for.
  if (!m1.isEmpty()) update();
  m1.clear();
  if (ParamsStr.isEmpty()) return;
  // Each ';'-separated name is lowered, so it matches the names slot tags produce.
  for (const QString& name : ParamsStr.split(QLatin1Char(';'))) m1 << LowerLatin(name);
  if (paintNow) repaint();
  else update();
}

QString TPatternLabel::paramValue(const QString& name) const {
  for (const TPatParam& p : FParams)
    if (p.Name == name) return p.Value;
  return {};
}

void TPatternLabel::changed() {
  const QSize size = autoSize();
  // setFixedHeight sets both minimum and maximum, which is why turning AutoHeight off resets them.
  if (FAutoHeight) setFixedHeight(size.height());
  if (FAutoWidth) setFixedWidth(size.width());
  updateGeometry();
  repaint();
}

QSize TPatternLabel::sizeHint() const { return autoSize(); }

QSize TPatternLabel::autoSize() const {
  const QFontMetrics fm(font());
  const int height = fm.height() + FTMargin + FDMargin;
  // Without a pattern, the object name's text sets the width.
  if (FPattern.isEmpty()) return {fm.horizontalAdvance(objectName()) + FLMargin + FRMargin, height};
  return {contentWidth() + FLMargin + FRMargin, height};
}

int TPatternLabel::textWidth(const QFont& font, const QString& text) const {
  // The styles the tags set tell the fonts of one pass apart; the base font is checked by
  // contentWidth.
  const QChar style(u'0' + (font.bold() ? 1 : 0) + (font.italic() ? 2 : 0) + (font.underline() ? 4 : 0));
  const QString key = style + text;
  if (const auto it = FWidths.constFind(key); it != FWidths.constEnd()) return *it;
  if (FWidths.size() > 1000) FWidths.clear();  // values come and go: keep the memory bounded
  const int width = QFontMetrics(font).horizontalAdvance(text);
  FWidths.insert(key, width);
  return width;
}

int TPatternLabel::contentWidth() const {
  QFont font = plain(this->font());
  // A change of the base font makes every cached width stale.
  if (!(font == FWidthsFont)) {
    FWidths.clear();
    FWidthsFont = font;
  }
  int width = 0;
  for (const PatternElement& e : m) {
    if (e.Text.isEmpty()) continue;
    if (!e.Tag) {
      width += textWidth(font, e.Text);
    } else if (applyStyle(e.Text, font)) {
      // later text is measured in the new style
    } else if (e.Text == kSeparatorTag) {
      width += kSeparatorWidth;
    } else if (isSlot(e.Text)) {
      const QString value = paramValue(slotName(e.Text));
      // An empty value is measured as "?", and each value adds one pixel of gap.
      width += textWidth(font, value.isEmpty() ? QStringLiteral("?") : value) + 1;
    } else if (e.Text == kWaitTag) {
      width += TWaitObject().Width;
    }
  }
  return width;
}

void TPatternLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QFont font = plain(this->font());
  p.setFont(font);
  QColor textColour = OldColor;
  int x = 0;
  // A text cell: the label's Color behind the text, as wide as the text.
  auto cell = [&](const QString& text, const QColor& colour) {
    const QFontMetrics fm(font);
    const QRect r(FLMargin + x, FTMargin, fm.horizontalAdvance(text), fm.height());
    // Only the text's own width is filled, so the space between cells keeps the background left by
    // the widget.
    p.fillRect(r, Color());
    p.setPen(colour);
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    return r.width();
  };
  for (std::size_t i = 0; i < m.size(); ++i) {
    const PatternElement& e = m[i];
    if (e.Text.isEmpty()) continue;
    if (!e.Tag) {
      x += cell(e.Text, textColour);
    } else if (applyStyle(e.Text, font)) {
      p.setFont(font);
    } else if (const auto colour = tagColour(e.Text)) {
      textColour = *colour;
    } else if (e.Text == kSeparatorTag) {
      p.setPen(kSeparatorColour);
      // The line sits 4 pixels into the 8-pixel separator and spans the full height, margins
      // ignored.
      p.drawLine(FLMargin + x + 4, 0, FLMargin + x + 4, height());
      x += kSeparatorWidth;
    } else if (isSlot(e.Text)) {
      const QString name = slotName(e.Text);
      const QString value = paramValue(name);
      // Names listed by HideParams are drawn grey whatever colour tag is active; an empty value
      // draws a blank cell.
      x += cell(value.isEmpty() ? QStringLiteral(" ") : value, m1.contains(name) ? kGreyedColour : textColour) + 1;
    } else if (e.Text == kWaitTag) {
      // Each wait glyph is placed where the pass reaches it, so its position follows the width of
      // the text before it.
      for (TWaitObject& glyph : WObjects) {
        if (glyph.Index != int(i)) continue;
        glyph.Left = FLMargin + x;
        glyph.Top = FTMargin;
        glyph.Draw(p);
        x += glyph.Width;
      }
    }
  }
}

void TPatternLabel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A new font changes the measured size, so the size is computed again.
  if (event->type() == QEvent::FontChange) changed();
}

void TPatternLabel::TimerTimer() {
  // Every glyph advances one step, then the label is painted at once.
  for (TWaitObject& glyph : WObjects) glyph.Next();
  repaint();
}

}  // namespace kelpo
