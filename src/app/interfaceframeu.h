#pragma once
// Frame 14, the full archive system's settings: the heading "--- Настройки ---" and the tabs
// "Архив", "Пользователь", "Внешний вид", "Орфография" over their pages, all on MainDM. This
// edition never shows it ("Настройка" opens the options window in mode 7).
#include <QList>

#include "frames/basepanelframe.h"

class QLabel;
class QTabBar;

namespace kelpo {

class TArhiveFrame;
class TUserFrame;
class TVisualOptionsFrame;
class TSpellFrame;

class TInterfaceFrame : public TBasePanelFrame {
  Q_OBJECT
 public:
  // Needs MainDM: binds the archive page (read-only) to the card of CurIDA and the user page to
  // the archive's users.
  explicit TInterfaceFrame(QWidget* owner);
  ~TInterfaceFrame() override;

  void ShowFrame() override;
  void ExitFrame() override;
  void FrameResize() override;

  QLabel* TopPanel = nullptr;
  QTabBar* TabControl = nullptr;
  TArhiveFrame* ArhiveFrame = nullptr;
  TUserFrame* UserFrame = nullptr;
  TVisualOptionsFrame* VisualOptionsFrame = nullptr;
  TSpellFrame* SpellFrame = nullptr;
  QList<QWidget*> Frames;  // the pages in tab order
  QWidget* CurrentFrame = nullptr;

  void TabControlChange(int index);
};

}  // namespace kelpo
