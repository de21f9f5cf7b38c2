#pragma once
// Check as you type in a QLineEdit: the misspelt words are found again on every change of the
// text and drawn by an overlay. Password fields are never checked.
#include <QPointer>

#include "spelling/spelleditorlink.h"
#include "spelling/spelllineoverlay.h"

class QLineEdit;

namespace kelpo {

class TSpellLineLink : public TSpellEditorLink {
  Q_OBJECT
 public:
  TSpellLineLink(TSpellChecker& checker, QLineEdit* editor);
  ~TSpellLineLink() override;

  void refresh() override;
  QList<TSpellRange> ranges() const override { return FRanges; }

 protected:
  int positionAt(QObject* receiver, const QPoint& point) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* FLine;
  QPointer<TSpellLineOverlay> FOverlay;  // set once made: making it sends ChildAdded here
  QList<TSpellRange> FRanges;
};

}  // namespace kelpo
