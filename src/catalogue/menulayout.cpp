/*
 * Sets up a side menu frame and places its labels. The group button gets a caption, a font and a
 * fixed height, and the menu a fixed width before it is folded. Labels are moved to a fixed left
 * edge and shown or hidden. A disabled picture label is created hidden, and the exchange labels
 * are turned off by a global setting.
 */
#include "catalogue/menulayout.h"

#include <QFrame>
#include <QPushButton>

#include "common/vars.h"
#include "controls/aweblabel.h"
#include "frames/basebuttonframe.h"

namespace kelpo {
namespace {

constexpr int kMenuWidth = 147;
constexpr int kButtonHeight = 40;
constexpr int kLabelLeft = 10;

}  // namespace

void SetupMenuButton(TBaseButtonFrame* menu, const QString& caption) {
  menu->Button->setText(caption);
  QFont font(QStringLiteral("Times New Roman"));
  font.setPixelSize(16);
  menu->Button->setFont(font);
  menu->Button->setFixedHeight(kButtonHeight);
  menu->setFixedWidth(kMenuWidth);
  // Folding comes after the sizes are fixed.
  menu->ExpandOff();
}

void ShowMenuLabel(TaWebLabel* label, int top, const QString& caption, const QString& hint) {
  label->SetCaption(caption);
  if (!hint.isEmpty()) label->setToolTip(hint);
  label->move(kLabelLeft, top);
  label->setVisible(true);
}

void HideMenuLabel(TaWebLabel* label) {
  // A hidden label is parked at top 0 as well as made invisible.
  label->move(kLabelLeft, 0);
  label->setVisible(false);
}

TaWebLabel* AddPictureLabel(TBaseButtonFrame* menu, const char* name) {
  // The menu's panel is the label's parent and deletes it along with itself.
  auto* label = new TaWebLabel(menu->Panel);
  label->setObjectName(QLatin1String(name));
  label->SetCaption(QStringLiteral("Просмотр изобр."));
  label->setEnabled(false);
  HideMenuLabel(label);
  return label;
}

void DisableExchangeLabels(TBaseButtonFrame* menu) {
  // An ImpExpEnabled of 1 or more leaves both labels as they are: this only ever disables them and
  // never enables them.
  if (ImpExpEnabled >= 1) return;
  menu->StatLabel->setEnabled(false);
  menu->FindLabel->setEnabled(false);
}

}  // namespace kelpo
