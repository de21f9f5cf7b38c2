/*
 * Builds a form from the device's options and writes the user's changes back to the device. Every
 * option that passes Shown gets an editor chosen by its type and constraint, inside a group box
 * for its group, and the boxes sit in a scroll area. editors_ pairs each option, with the value
 * read when the dialog was built, with its editor. Apply reads every editor back, compares it with
 * that stored value and sends only the differences through TSaneDevice::SetOption. The buttons
 * only accept or reject the dialog, so Apply runs only when the caller invokes it.
 */
#include "platform/scan/saneoptionsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

namespace kelpo {

namespace {

enum { kBool = 0, kInt = 1, kFixed = 2, kString = 3 };
enum { kRange = 1, kWordList = 2, kStringList = 3 };

// Suffix by SANE_Unit: 1 pixel, 2 bit, 3 mm, 4 dpi, 5 percent, 6 microsecond; unit 0 (none) and
// any other value get no suffix.
QString UnitSuffix(int unit) {
  switch (unit) {
    case 1: return QStringLiteral(" пикс.");
    case 2: return QStringLiteral(" бит");
    case 3: return QStringLiteral(" мм");
    case 4: return QStringLiteral(" dpi");
    case 5: return QStringLiteral(" %");
    case 6: return QStringLiteral(" мкс");
    default: return QString();
  }
}

QString NumberText(double v, int type) {
  // Integer values are rounded, so 300.0 shows as "300"; fixed values use up to six significant
  // digits with the decimal separator of the default QLocale.
  return type == kInt ? QString::number(qRound64(v)) : QLocale().toString(v, 'g', 6);
}

}  // namespace

bool TSaneOptionsDialog::Shown(const TSaneOption& o) {
  // Only the types 0 to 3 can return true; a button (4) or any other type falls through to false.
  // A size above 4 bytes, more than one SANE_Word, means a vector, so vectors are dropped.
  if (!o.settable || !o.active || o.advanced || o.name.isEmpty()) return false;
  if (o.type == kBool || o.type == kString) return true;
  return (o.type == kInt || o.type == kFixed) && o.size <= 4;
}

TSaneOptionsDialog::TSaneOptionsDialog(TSaneDevice* device, QWidget* parent) : QDialog(parent), device_(device) {
  setObjectName(QStringLiteral("SaneOptionsDialog"));
  setWindowTitle(QStringLiteral("Параметры сканера"));
  auto* content = new QWidget;
  auto* contentLayout = new QVBoxLayout(content);
  QGroupBox* box = nullptr;
  QFormLayout* form = nullptr;
  QString group = QStringLiteral("\x01");
  for (const TSaneOption& o : device_->Options()) {
    if (!Shown(o)) continue;
    // A box opens at the first shown option, while box is still null, and again whenever the group
    // title changes. A group whose options come back after another group's gets a second box.
    if (!box || o.group != group) {
      group = o.group;
      box = new QGroupBox(group, content);
      form = new QFormLayout(box);
      contentLayout->addWidget(box);
    }
    QWidget* editor = nullptr;
    if (o.type == kBool) {
      auto* check = new QCheckBox(o.title, box);
      check->setChecked(o.value.toBool());
      editor = check;
    } else if (o.constraint == kStringList || o.constraint == kWordList) {
      auto* list = new QComboBox(box);
      // Long entries must not widen the dialog past its scroll area.
      list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      list->setMinimumContentsLength(14);
      if (o.constraint == kStringList) {
        for (const QString& s : o.strings) list->addItem(s, s);
      } else {
        // The item data is the raw number, so EditorValue returns it unchanged, not the formatted
        // text.
        for (double w : o.words) list->addItem(NumberText(w, o.type) + UnitSuffix(o.unit), w);
      }
      const int at = list->findData(o.value);
      // When the current value matches no entry, the first entry is selected, and Apply will then
      // see a change.
      list->setCurrentIndex(at >= 0 ? at : 0);
      editor = list;
    } else if ((o.type == kInt || o.type == kFixed) && o.constraint == kRange && o.type == kInt) {
      auto* spin = new QSpinBox(box);
      spin->setRange(int(o.min), int(o.max));
      spin->setSingleStep(std::max(1, int(o.quant)));
      spin->setSuffix(UnitSuffix(o.unit));
      spin->setValue(std::clamp(o.value.toInt(), int(o.min), int(o.max)));
      editor = spin;
    } else if (o.type == kInt || o.type == kFixed) {
      auto* spin = new QDoubleSpinBox(box);
      spin->setDecimals(o.type == kInt ? 0 : 2);
      spin->setRange(o.constraint == kRange ? o.min : -1e9, o.constraint == kRange ? o.max : 1e9);
      if (o.quant > 0) spin->setSingleStep(o.quant);
      spin->setSuffix(UnitSuffix(o.unit));
      spin->setValue(o.value.toDouble());
      editor = spin;
    } else {
      // Only unconstrained strings reach here: all shown int and fixed options were taken by the
      // two branches above.
      auto* text = new QLineEdit(o.value.toString(), box);
      // A SANE string option's size counts the terminating NUL, so one less is the editable
      // length; a size of 0 gives 0 rather than -1.
      text->setMaxLength(std::max(0, o.size - 1));
      editor = text;
    }
    editor->setObjectName(o.name);
    editor->setToolTip(o.description);
    // A check box carries its own title, so its row has no separate label.
    if (o.type == kBool)
      form->addRow(editor);
    else
      form->addRow(o.title + QLatin1Char(':'), editor);
    // The option is stored as read, so Apply compares against the values from before any edit.
    editors_.append({o, editor});
  }
  // The stretch keeps the group boxes at the top when they are shorter than the view.
  contentLayout->addStretch(1);
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  // With widgetResizable on, the content takes the viewport's width; combined with the combo
  // boxes' minimum-length policy, no horizontal scrolling is needed.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("Сканировать"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OkBtn"));
  QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scroll, 1);
  layout->addWidget(buttons);
  resize(560, 560);
}

QWidget* TSaneOptionsDialog::Editor(const QString& name) const {
  // First option of that name, or nullptr when the option was not shown.
  for (const auto& [o, editor] : editors_)
    if (o.name == name) return editor;
  return nullptr;
}

QVariant TSaneOptionsDialog::EditorValue(const TSaneOption& o, QWidget* editor) const {
  if (auto* check = qobject_cast<QCheckBox*>(editor)) return check->isChecked();
  if (auto* list = qobject_cast<QComboBox*>(editor)) return list->currentData();
  if (auto* spin = qobject_cast<QSpinBox*>(editor)) return spin->value();
  if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor))
    return o.type == kInt ? QVariant(int(std::lround(spin->value()))) : QVariant(spin->value());
  if (auto* text = qobject_cast<QLineEdit*>(editor)) return text->text();
  // Invalid for a widget of any other class.
  return {};
}

QStringList TSaneOptionsDialog::Apply() {
  QStringList refused;
  for (const auto& [o, editor] : editors_) {
    const QVariant v = EditorValue(o, editor);
    // Fixed values compare within 1e-6 because of the double round trip through the spin box;
    // every other type needs exact QVariant equality.
    const bool same = o.type == kFixed ? std::abs(v.toDouble() - o.value.toDouble()) < 1e-6 : v == o.value;
    if (same) continue;
    // Setting one option may switch others off (a mode without depth): those are skipped.
    if (!device_->SetOption(o.name, v)) refused << o.title;
  }
  return refused;
}

}  // namespace kelpo
