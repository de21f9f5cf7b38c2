#pragma once
// The "Внешний вид" page of the full system's settings: the background colours
// of the four groups of archive owners (edition mode 4 only) and the style list of the archives,
// written to the settings file and the user's parameters when the page is left.
#include <QColor>
#include <QPushButton>

#include "frames/baseframe.h"

class QLabel;
class QTableView;

namespace kelpo {

namespace db {
class DatasetModel;
}

// A button showing a colour; a click lets the user choose another.
class TColorPicker : public QPushButton {
  Q_OBJECT
 public:
  explicit TColorPicker(QWidget* owner);
  QColor Color() const { return color_; }
  void SetColor(const QColor& color);

 private:
  QColor color_;
};

// Delphi's colour number (0x00BBGGRR) and back.
int ColorToInt(const QColor& color);
QColor IntToColor(int value);

class TVisualOptionsFrame : public TBaseFrame {
  Q_OBJECT
 public:
  explicit TVisualOptionsFrame(QWidget* owner);

  void ShowFrame() override;
  void ExitFrame() override;
  void FrameResize() override;

  QLabel* Labels[4] = {};
  TColorPicker* Pickers[4] = {};
  QTableView* StyleGrid = nullptr;

 private:
  db::DatasetModel* model_ = nullptr;
};

}  // namespace kelpo
