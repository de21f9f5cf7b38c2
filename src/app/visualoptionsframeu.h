#pragma once
// The "Внешний вид" page of the full system's settings: the background colours
// of the four groups of archive owners (edition mode 4 only) and the style list of the archives,
// written to the settings file and the user's parameters when the page is left.
#include <QColor>
#include <QPushButton>
#include <QStyledItemDelegate>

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

// The style list's colour cells: drawn as the colour; a double click (or F2) opens the colour
// dialog.
class TColorCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The style list's "Стиль текста" cells: the names of the bits set ("Жирный", "Курсив",
// "Подчёркнутый", "Зачёркнутый"); editing offers them as check items.
class TFontStyleDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  static QString StyleText(int bits);
  QString displayText(const QVariant& value, const QLocale& locale) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  // The list of check items as high as its four items, from the cell down.
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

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
