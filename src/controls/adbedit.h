#pragma once
// A single-line text editor bound to one field, with its caption label. Typing puts the
// dataset into edit and writes the field at once; a text the field refuses (a letter in a
// number) waits and fails the post with the reason. Checked for spelling as the user types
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


 private:
  void DataChange();
  void UpdateData();
  void ActiveChange();

  int FLimit = 32767;  // characters the field holds
};

}  // namespace kelpo
