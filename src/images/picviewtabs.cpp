/*
 * Builds the controls of each tool-panel tab and nothing more. Each constructor creates its
 * widgets as children of the tab, names them through Named, and sets their ranges, captions and
 * starting choices. It then stacks them in a column with 6-pixel margins and a closing stretch
 * that pushes them to the top. No signal is connected here, so a tab does nothing until its owner
 * wires up the named members.
 */
#include "images/picviewtabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "controls/radiogroup.h"

namespace kelpo {

namespace {

// Sets the object name and hands back the same pointer with its own type, so a widget can be
// created, named and stored in one expression.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}

// The parent is passed to the constructor, so the tab owns the button and deletes it with itself.
QPushButton* Button(const QString& caption, const char* name, QWidget* parent) {
  return Named(new QPushButton(caption, parent), name);
}

// The range is set before the value because QSpinBox clamps to its current range, which is 0 to 99
// by default: setting 100 first would leave 99.
QSpinBox* Spin(int min, int max, int value, const char* name, QWidget* parent) {
  auto* s = Named(new QSpinBox(parent), name);
  s->setRange(min, max);
  s->setValue(value);
  return s;
}

// Passing the widget to the constructor installs the layout on it, so callers only add widgets to
// it.
QVBoxLayout* Column(QWidget* w) {
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(6, 6, 6, 6);
  return l;
}

}  // namespace

TRotateTab::TRotateTab(QWidget* parent) : QWidget(parent) {
  auto* l = Column(this);
  cxRadioGroup1 = Named(new TRadioGroup(QStringLiteral("Угол поворота"),
                                        {QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270"),
                                         QStringLiteral("Автоматический"), QStringLiteral("Другой")},
                                        1, this),
                        "cxRadioGroup1");
  // The first item ("90") is selected from the start, so the group never shows with no choice
  // made.
  cxRadioGroup1->SetItemIndex(0);
  AngleText = Named(new QLineEdit(this), "AngleText");
  cxButton1 = Button(QStringLiteral("Повернуть"), "cxButton1", this);
  cxButton5 = Button(QStringLiteral("Задать угол"), "cxButton5", this);
  l->addWidget(cxRadioGroup1);
  l->addWidget(AngleText);
  l->addWidget(cxButton1);
  l->addWidget(cxButton5);
  l->addStretch();
}

TCropTab::TCropTab(QWidget* parent) : QWidget(parent) {
  auto* l = Column(this);
  cxButton2 = Button(QStringLiteral("Задать область"), "cxButton2", this);
  cxButton6 = Button(QStringLiteral("Обрезать"), "cxButton6", this);
  // "Обрезать" starts disabled and nothing in this constructor enables it.
  cxButton6->setEnabled(false);
  cxButton9 = Button(QStringLiteral("Обрезать автоматически"), "cxButton9", this);
  // Two lines: the caption is wider than the panel leaves a button.
  cxButton17 = Button(QStringLiteral("Загрузить предыдущее\nвыделение"), "cxButton17", this);
  // Widgets go into the column in the listed order.
  for (QWidget* w : {cxButton2, cxButton6, cxButton9, cxButton17}) l->addWidget(w);
  l->addStretch();
}

TFlipTab::TFlipTab(QWidget* parent) : QWidget(parent) {
  auto* l = Column(this);
  cxButton7 = Button(QStringLiteral("Отразить по вертикали"), "cxButton7", this);
  cxButton8 = Button(QStringLiteral("Отразить по горизонтали"), "cxButton8", this);
  l->addWidget(cxButton7);
  l->addWidget(cxButton8);
  l->addStretch();
}

TSizeTab::TSizeTab(QWidget* parent) : QWidget(parent) {
  auto* l = Column(this);
  cxRadioGroup2 = Named(new TRadioGroup(QStringLiteral("Изменить размер"),
                                        {QStringLiteral("Проценты"), QStringLiteral("Пикселы")}, 1, this),
                        "cxRadioGroup2");
  cxRadioGroup2->SetItemIndex(0);
  l->addWidget(cxRadioGroup2);
  // The form is created without a parent and is placed in the column by addLayout below.
  auto* form = new QFormLayout;
  // A minimum of 1 keeps zero out of both sizes, whether they are read as percent or as pixels.
  cxSpinEdit1 = Spin(1, 1000000, 100, "cxSpinEdit1", this);
  cxSpinEdit2 = Spin(1, 1000000, 100, "cxSpinEdit2", this);
  form->addRow(QStringLiteral("По горизонтали"), cxSpinEdit1);
  form->addRow(QStringLiteral("По вертикали"), cxSpinEdit2);
  l->addLayout(form);
  cxCheckBox1 = Named(new QCheckBox(QStringLiteral("Сохранить пропорции"), this), "cxCheckBox1");
  cxCheckBox1->setChecked(true);
  l->addWidget(cxCheckBox1);
  l->addWidget(new QLabel(QStringLiteral("Фильтр"), this));
  cxComboBox1 = Named(new QComboBox(this), "cxComboBox1");
  // The order of the names is the order of the items, so item indices follow this list.
  cxComboBox1->addItems({QStringLiteral("None"), QStringLiteral("Triangle"), QStringLiteral("Hermite"),
                         QStringLiteral("Bell"), QStringLiteral("BSpline"), QStringLiteral("Lanczos3"),
                         QStringLiteral("Mitchell"), QStringLiteral("Nearest"), QStringLiteral("Linear"),
                         QStringLiteral("FastLinear"), QStringLiteral("Bilinear"), QStringLiteral("Bicubic"),
                         QStringLiteral("ProjectBW"), QStringLiteral("ProjectWB")});
  // This selects the existing "Bicubic" item (index 11). Because the box is not editable, a name
  // that is not in the list would select nothing.
  cxComboBox1->setCurrentText(QStringLiteral("Bicubic"));
  // Equal to the number of filters, so the popup can list them all without scrolling where the
  // style honours the limit.
  cxComboBox1->setMaxVisibleItems(14);
  l->addWidget(cxComboBox1);
  cxButton10 = Button(QStringLiteral("Изменить"), "cxButton10", this);
  l->addWidget(cxButton10);
  l->addStretch();
}

TLevelsTab::TLevelsTab(QWidget* parent) : QWidget(parent) {
  auto* l = Column(this);
  // Each bar gets a caption label directly above it. The value is set after the range so that 0 is
  // not clamped: gamma's range starts at 0, and the other bars include it. ResetBars returns every
  // bar to this same 0.
  auto bar = [&](const QString& caption, int min, int max, const char* name) {
    l->addWidget(new QLabel(caption, this));
    auto* s = Named(new QSlider(Qt::Horizontal, this), name);
    s->setRange(min, max);
    s->setValue(0);
    s->setTickPosition(QSlider::NoTicks);
    l->addWidget(s);
    return s;
  };
  // Brightness runs from -100 to 512, so 0 sits nearer the low end and is not centred. The colour
  // bars run symmetrically from -255 to 255.
  cxTrackBar1 = bar(QStringLiteral("Яркость"), -100, 512, "cxTrackBar1");
  cxTrackBar2 = bar(QStringLiteral("Контрасность"), -100, 100, "cxTrackBar2");
  cxTrackBar3 = bar(QStringLiteral("Гамма"), 0, 512, "cxTrackBar3");
  cxTrackBar4 = bar(QStringLiteral("Красный"), -255, 255, "cxTrackBar4");
  cxTrackBar5 = bar(QStringLiteral("Зелёный"), -255, 255, "cxTrackBar5");
  cxTrackBar6 = bar(QStringLiteral("Синий"), -255, 255, "cxTrackBar6");
  l->addStretch();
}

TConvertTab::TConvertTab(QWidget* parent) : QWidget(parent) {
  auto* l = Column(this);
  // Three separate labels, each red, bold and centred, stack the warning over three lines.
  for (const QString& text : {QStringLiteral("Внимание!!!"), QStringLiteral("Отменить конвертацию"),
                              QStringLiteral("будет нельзя!!!")}) {
    auto* label = new QLabel(text, this);
    label->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    label->setAlignment(Qt::AlignCenter);
    l->addWidget(label);
  }
  cxButton18 = Button(QStringLiteral("Конвертировать в JPG"), "cxButton18", this);
  l->addWidget(cxButton18);
  l->addStretch();
}

TEffectsTab::TEffectsTab(QWidget* parent) : QWidget(parent) {
  auto* l = Column(this);
  // The group box carries its own layout, so its buttons are parented to it and not to the tab.
  auto* balance = new QGroupBox(QStringLiteral("Баланс белого"), this);
  auto* bl = new QVBoxLayout(balance);
  cxButton11 = Button(QStringLiteral("Gray World"), "cxButton11", balance);
  cxButton12 = Button(QStringLiteral("Автоматически"), "cxButton12", balance);
  cxButton13 = Button(QStringLiteral("Gain offset"), "cxButton13", balance);
  for (QWidget* w : {cxButton11, cxButton12, cxButton13}) bl->addWidget(w);
  l->addWidget(balance);
  auto* sharp = new QGroupBox(QStringLiteral("Резкость"), this);
  auto* sf = new QFormLayout(sharp);
  // The intensity spin is passed to Sharpen as it stands. cxButton14Click divides the level by
  // 1000, so the default 35 gives a rate of 0.035 and the maximum 1000 gives 1.0.
  cxSpinEdit3 = Spin(0, 100, 68, "cxSpinEdit3", sharp);
  cxSpinEdit4 = Spin(0, 1000, 35, "cxSpinEdit4", sharp);
  sf->addRow(QStringLiteral("Интенсивность"), cxSpinEdit3);
  sf->addRow(QStringLiteral("Уровень"), cxSpinEdit4);
  cxButton14 = Button(QStringLiteral("Выполнить"), "cxButton14", sharp);
  // A row holding a single widget spans both columns of the form.
  sf->addRow(cxButton14);
  l->addWidget(sharp);
  cxButton15 = Button(QStringLiteral("Преобразовать в серый"), "cxButton15", this);
  cxButton16 = Button(QStringLiteral("Обратить цвета"), "cxButton16", this);
  l->addWidget(cxButton15);
  l->addWidget(cxButton16);
  l->addStretch();
}

}  // namespace kelpo
