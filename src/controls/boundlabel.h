#pragma once
// The caption of an editor: a label that lives beside its editor (a sibling under the same
// parent, never a child) and follows it: it is placed again whenever the editor moves or is
// resized, and it follows the editor's parent, visibility, enabled state and layout direction.
//
// The editor owns the label through TCaptionLabel; the label may also go first with the
// parent, which is why the owner keeps a QPointer to it.
#include <QLabel>
#include <QPointer>

namespace kelpo {

// Where the caption stands relative to its editor.
enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };

class TBoundLabel : public QLabel {
  Q_OBJECT
 public:
  // Takes the editor's parent (none while the editor has none) and watches the editor.
  explicit TBoundLabel(QWidget* editor);

  QWidget* Editor() const { return FEditor; }

  QString Caption() const { return text(); }
  // Sets the text, fits the label to it and places it again.
  void SetCaption(const QString& caption);

  TLabelPosition Position() const { return FPosition; }
  void SetPosition(TLabelPosition position);
  // Pixels between the editor's edge and the label's.
  int Spacing() const { return FSpacing; }
  void SetSpacing(int spacing);

  // Puts the label at its place beside the editor, keeping its own size.
  void Place();
  // The label's top-left corner for an editor at editorRect (parent coordinates).
  static QPoint PlaceFor(const QRect& editorRect, const QSize& labelSize, TLabelPosition position, int spacing);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FollowParent();
  bool EditorHiddenByOwner() const;

  QPointer<QWidget> FEditor;
  TLabelPosition FPosition = lpAbove;
  int FSpacing = 3;
};

}  // namespace kelpo
