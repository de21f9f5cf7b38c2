#pragma once
// A clickable text link drawn by the program: an optional glyph, then the caption, underlined in
// SelectedColor while the mouse is over it or while it is the selected link of its parent.
// Among the link labels that share one parent widget at most one is selected.
//
// The caption is drawn as it stands: "&" is an ordinary character (file paths carry it).
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

namespace kelpo {

class TaWebLabel : public QWidget {
  Q_OBJECT
 public:
  explicit TaWebLabel(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  // Repaints and fits the label to the new text.
  void SetCaption(const QString& caption);

  bool Selected() const { return FSelected; }
  // True deselects every other link label of the same parent; fires no OnSelect.
  void SetSelected(bool value);
  QColor SelectedColor() const { return FSelectedColor; }
  void SetSelectedColor(const QColor& color);
  // False: a press fires OnSelect and changes no selection.
  bool CanSelect() const { return FCanSelect; }
  void SetCanSelect(bool value) { FCanSelect = value; }
  // The mouse is over the label.
  bool SelectFlag() const { return FSelectFlag; }

  // Copies the picture, widens the label by its width (each time, whatever AutoSize says) and
  // raises the height to the picture's when the label is lower. The top-left pixel's colour is
  // drawn transparent.
  void SetGlyph(const QImage& glyph);
  const QImage& Glyph() const { return FPic; }
  // The glyph itself, for callers that draw it in place; no resizing, call update() after.
  QImage& Pic() { return FPic; }

  // Transparent (the default): the background is not painted; otherwise it is filled with the
  // palette's window colour.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);

  int ID = 0;     // free tags for the owner
  QString GUID;

  // The text drawn: the caption here.
  virtual QString LabelText() const;
  // Fits the bounds to glyph and text when AutoSize is on; a right-aligned label keeps its
  // right edge.
  virtual void FitToText();

 signals:
  // A press of the left mouse button, before it is released. Sender is the label, or null when
  // a handler is run from code.
  void OnSelect(QObject* Sender);

 protected:
  Qt::Alignment Alignment() const { return FAlignment; }
  void SetAlignment(Qt::Alignment alignment);  // left, right or centre
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);

  // Draws the text in rect with Qt::TextFlag and alignment flags; the painter carries the font
  // and colour already.
  virtual void DrawLabelText(QPainter& painter, const QRect& rect, int flags);
  // The rectangle the text takes when drawn in rect with flags. An empty text measures as one
  // blank, so that it is one line high.
  QRect TextBounds(const QRect& rect, int flags) const;

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int GlyphWidth() const { return FPic.isNull() ? 0 : FPic.width(); }
  int TextFlags() const;
  // Every other link label of the same parent.
  QList<TaWebLabel*> Siblings() const;

  QString FCaption;
  bool FSelected = false;
  QColor FSelectedColor = QColor(0, 0, 255);
  bool FCanSelect = true;
  bool FSelectFlag = false;
  QImage FPic;
  bool FTransparent = true;
  Qt::Alignment FAlignment = Qt::AlignLeft;
  bool FAutoSize = true;
  bool FWordWrap = false;
};

}  // namespace kelpo
