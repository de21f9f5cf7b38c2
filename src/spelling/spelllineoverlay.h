#pragma once
// Draws red wavy lines under the misspelt words of a QLineEdit. A transparent child laid over
// the whole editor; mouse events pass through it to the editor.
#include <QList>
#include <QWidget>

#include "spelling/spelleditorlink.h"

class QLineEdit;

namespace kelpo {

class TSpellLineOverlay : public QWidget {
  Q_OBJECT
 public:
  explicit TSpellLineOverlay(QLineEdit* editor);

  void setRanges(const QList<TSpellRange>& ranges);
  // The x coordinate (in the editor) where the character at text position pos starts.
  int xOf(int pos) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect textArea() const;

  QLineEdit* FEditor;
  QList<TSpellRange> FRanges;
};

}  // namespace kelpo
