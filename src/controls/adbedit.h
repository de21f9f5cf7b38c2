#pragma once
// A single-line text editor bound to one field, with its caption label. Typing puts the
// dataset into edit and writes the field at once; a text the field refuses (a letter in a
// number) waits and fails the post with the reason, and the editor takes the focus with its
// text selected. The field stores what the line shows: tabs and line breaks that come in
// (pasted, dropped) become blanks as they enter. Checked for spelling as the user types
// when the program has a spell checker.
#include <QLineEdit>

#include "controls/captionlabel.h"
#include "controls/databinding.h"

namespace kelpo {

class TaDBEdit : public QLineEdit, public TCaptionLabel, public TDataBinding {
  Q_OBJECT
 public:
  explicit TaDBEdit(QWidget* parent = nullptr);
  ~TaDBEdit() override;

  // text on one line: each tab and line break (CR LF counts as one) becomes a blank.
  static QString OneLine(const QString& text);

 private:
  void DataChange();
  void UpdateData();
  void ActiveChange();

  int FLimit = 32767;  // characters the field holds
};

}  // namespace kelpo
