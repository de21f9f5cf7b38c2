#pragma once
// The "Орфография" page of the full system's settings: checking as you type, the Russian and
// English dictionaries one by one, and the archive's spelling exceptions. Leaving the page
// stores what changed in the user's parameters and switches the checking.
#include "frames/baseframe.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QTableView;

namespace kelpo {

class TSpellFrame : public TBaseFrame {
  Q_OBJECT
 public:
  explicit TSpellFrame(QWidget* owner);

  void ShowFrame() override;
  void ExitFrame() override;
  void FrameResize() override;
  // Insert adds a word to the exceptions, Ctrl+Delete removes the current one.
  bool eventFilter(QObject* watched, QEvent* event) override;

  QCheckBox* cxCheckBox1 = nullptr;  // "Автоматическая проверка орфографии"
  QGroupBox* Dictionaries = nullptr;  // "Словари"
  QCheckBox* RussianBox = nullptr;
  QCheckBox* EnglishBox = nullptr;
  QLabel* ExceptionsLabel = nullptr;
  QTableView* ExceptionsGrid = nullptr;
};

}  // namespace kelpo
