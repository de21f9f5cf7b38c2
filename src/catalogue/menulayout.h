#pragma once
// Shared layout of the catalogue side menus: the group button's look and size, and the
// placement of the labels a menu shows or hides.
#include <QString>

namespace kelpo {

class TBaseButtonFrame;
class TaWebLabel;

// Caption, Times New Roman 16 px, a 40 px high button; the menu 147 px wide and folded.
void SetupMenuButton(TBaseButtonFrame* menu, const QString& caption);
// Shows the label at top with the caption and hint; an empty hint keeps the label's own.
void ShowMenuLabel(TaWebLabel* label, int top, const QString& caption, const QString& hint = QString());
// Hides the label at the top edge, where it does not add to the unfolded height.
void HideMenuLabel(TaWebLabel* label);
// The "Просмотр изобр." label of the full system's menus: hidden and disabled.
TaWebLabel* AddPictureLabel(TBaseButtonFrame* menu, const char* name);
// The import (StatLabel) and export (FindLabel) labels go off unless ImpExpEnabled allows them.
void DisableExchangeLabels(TBaseButtonFrame* menu);

}  // namespace kelpo
