#pragma once
// Pieces that the form and list frames share: the title bar, the status panel with its padlock
// and status line, and the buttons of the bottom panel.
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace kelpo {

class TPatternLabel;

enum class Glyph { First, Prior, Next, Last, PriorPage, NextPage };

// A button of the bottom panel: at (left, 4), width by 25, never taking the keyboard focus, so
// that the editor being typed in keeps it. An empty caption with a glyph gives a glyph button.
QPushButton* MakePanelButton(QWidget* panel, const char* name, int left, int width, const QString& caption,
                             const QString& hint);
QPushButton* MakeGlyphButton(QWidget* panel, const char* name, int left, Glyph glyph, const QString& hint);

// "TopPanel": the frame's title, 25 high, sunken, in Arial of 16 pixels, bold and italic.
QLabel* MakeTopPanel(QWidget* frame, const QString& caption);

// "StatusPanel", 20 high and sunken, holding the status line "SLabel" on the left with the
// pattern "Всего: … № записи: …" and the padlock "LockPic" on the right, hidden.
struct StatusPanelParts {
  QFrame* Panel;
  QLabel* LockPic;
  TPatternLabel* Label;
};
StatusPanelParts MakeStatusPanel(QWidget* frame);

// The layout shared by both frames: TopPanel across the top, the status panel right above the
// bottom panel.
void PlaceTopAndStatus(QWidget* frame, QWidget* topPanel, QWidget* statusPanel, int bottomPanelHeight);

}  // namespace kelpo
