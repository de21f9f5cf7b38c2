#pragma once
// The tabs of the image editing view's tool panel: each builds its controls (named as the
// frame's handlers know them) and nothing else; the frame connects them. User-interface
// thread only.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace kelpo {

class TRadioGroup;

class TRotateTab : public QWidget {
 public:
  explicit TRotateTab(QWidget* parent);
  TRadioGroup* cxRadioGroup1;  // "90", "180", "270", "Автоматический", "Другой"
  QLineEdit* AngleText;
  QPushButton* cxButton1;  // "Повернуть"
  QPushButton* cxButton5;  // "Задать угол"
};

class TCropTab : public QWidget {
 public:
  explicit TCropTab(QWidget* parent);
  QPushButton* cxButton2;   // "Задать область"
  QPushButton* cxButton6;   // "Обрезать"
  QPushButton* cxButton9;   // "Обрезать автоматически"
  QPushButton* cxButton17;  // "Загрузить предыдущее выделение"
};

class TFlipTab : public QWidget {
 public:
  explicit TFlipTab(QWidget* parent);
  QPushButton* cxButton7;  // "Отразить по вертикали"
  QPushButton* cxButton8;  // "Отразить по горизонтали"
};

class TSizeTab : public QWidget {
 public:
  explicit TSizeTab(QWidget* parent);
  TRadioGroup* cxRadioGroup2;  // "Проценты", "Пикселы"
  QSpinBox* cxSpinEdit1;       // "По горизонтали"
  QSpinBox* cxSpinEdit2;       // "По вертикали"
  QCheckBox* cxCheckBox1;      // "Сохранить пропорции"
  QComboBox* cxComboBox1;      // "Фильтр"
  QPushButton* cxButton10;     // "Изменить"
};

class TLevelsTab : public QWidget {
 public:
  explicit TLevelsTab(QWidget* parent);
  QSlider* cxTrackBar1;  // "Яркость"
  QSlider* cxTrackBar2;  // "Контрасность"
  QSlider* cxTrackBar3;  // "Гамма" (the saturation)
  QSlider* cxTrackBar4;  // "Красный"
  QSlider* cxTrackBar5;  // "Зелёный"
  QSlider* cxTrackBar6;  // "Синий"
};

class TConvertTab : public QWidget {
 public:
  explicit TConvertTab(QWidget* parent);
  QPushButton* cxButton18;  // "Конвертировать в JPG"
};

class TEffectsTab : public QWidget {
 public:
  explicit TEffectsTab(QWidget* parent);
  QPushButton* cxButton11;  // "Gray World"
  QPushButton* cxButton12;  // "Автоматически"
  QPushButton* cxButton13;  // "Gain offset"
  QSpinBox* cxSpinEdit3;    // "Интенсивность"
  QSpinBox* cxSpinEdit4;    // "Уровень"
  QPushButton* cxButton14;  // "Выполнить"
  QPushButton* cxButton15;  // "Преобразовать в серый"
  QPushButton* cxButton16;  // "Обратить цвета"
};

}  // namespace kelpo
