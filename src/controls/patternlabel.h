#pragma once
// A status line: draws a pattern of plain text and tags. Tags (any case): "[b]" "[/b]" "[i]" "[/i]"
// "[u]" "[/u]" set the style; "[black]" "[white]" "[red]" "[blue]" "[lime]" "[green]" "[silver]"
// "[gray]" the text colour; "[s]" draws a grey separator; "[*]" an animated wait glyph; "[:name]"
// the value of the parameter name (set with SetParam, drawn silver while HideParams names it).
// Other tags draw nothing and take no room. Every change repaints the label at once.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "controls/patparam.h"
#include "controls/patternparser.h"
#include "controls/waitobject.h"

class QTimer;

namespace kelpo {

class TPatternLabel : public QWidget {
  Q_OBJECT
 public:
  explicit TPatternLabel(QWidget* parent = nullptr);

  QString Pattern() const { return FPattern; }
  void SetPattern(const QString& pattern);
  int LMargin() const { return FLMargin; }
  int RMargin() const { return FRMargin; }
  int TMargin() const { return FTMargin; }  // the text's top edge
  int DMargin() const { return FDMargin; }
  void SetLMargin(int margin);
  void SetRMargin(int margin);
  void SetTMargin(int margin);
  void SetDMargin(int margin);
  // Height follows the font: text height + TMargin + DMargin.
  bool AutoHeight() const { return FAutoHeight; }
  void SetAutoHeight(bool on);
  // Width follows the contents (an unset parameter reserves the width of "?") + both margins.
  bool AutoWidth() const { return FAutoWidth; }
  void SetAutoWidth(bool on);
  // Background of the text cells; by default the palette's window colour.
  QColor Color() const;
  void SetColor(const QColor& color);

  // Names compare without regard to case; a parameter once set stays.
  void SetParam(const QString& NameParam, const QString& Value);
  void SetParam(const QString& NameParam, int Value);
  const std::vector<TPatParam>& Params() const { return FParams; }
  // Greys the values of the ";"-separated names until the next call; an empty text ends the
  // greying without a repaint (the values show normally from the next paint on). The greying
  // is painted at once (a recount on this thread follows), or with the next paint when the
  // recount runs in the background.
  void HideParams(const QString& ParamsStr, bool paintNow = true);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QSize autoSize() const;
  int contentWidth() const;
  // The width of text in font; remembered, since the status lines are measured on every
  // record move and shaping the same texts again costs more than the move itself.
  int textWidth(const QFont& font, const QString& text) const;
  QString paramValue(const QString& name) const;
  void changed();  // size, then paint
  void TimerTimer();

  QString FPattern;
  int FLMargin = 5;
  int FRMargin = 5;
  int FTMargin = 5;
  int FDMargin = 5;
  bool FAutoHeight = false;
  bool FAutoWidth = false;
  std::vector<PatternElement> m;
  QStringList m1;  // greyed parameter names, lower case
  std::vector<TPatParam> FParams;
  QColor OldColor;  // text colour at construction: every paint starts with it
  std::vector<TWaitObject> WObjects;
  QTimer* Timer;  // runs while there are wait glyphs
  mutable QHash<QString, int> FWidths;  // style + text -> width, in FWidthsFont
  mutable QFont FWidthsFont;
};

}  // namespace kelpo
