#pragma once
// A titled group of radio buttons chosen by item number, in place of the radio group of the
// form designer. User-interface thread only.
#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace kelpo {

class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  // The items top to bottom, filling columns left to right.
  TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);

  int ItemIndex() const;
  // Chooses item index without running the click handler (-1: none).
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const { return buttons_.at(size_t(index)); }
  int Count() const { return int(buttons_.size()); }

 signals:
  // The user chose an item (also the one already chosen).
  void clicked(int index);

 private:
  QButtonGroup* group_;
  std::vector<QRadioButton*> buttons_;
};

}  // namespace kelpo
