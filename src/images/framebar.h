#pragma once
// The line of the picture viewer that tells a page of several frames (a multi-page TIFF, a
// GIF) and steps between them: "◂ Кадр 1 из 3 ▸". Hidden for a one-frame page.
// User-interface thread only.
#include <QWidget>

class QLabel;
class QToolButton;

namespace kelpo {

class TFrameBar : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameBar(QWidget* parent);

  // count frames with frame current (0-based) shown.
  void SetFrames(int current, int count);
  int Current() const { return current_; }
  int Count() const { return count_; }
  // The steps are refused while the shown frame holds unsaved edits.
  void SetStepping(bool allowed);

  QToolButton* PrevFrameBtn;
  QLabel* FrameLabel;
  QToolButton* NextFrameBtn;

 signals:
  // The user asked for frame (0-based).
  void frameChosen(int frame);

 private:
  void Update();

  int current_ = 0;
  int count_ = 1;
  bool stepping_ = true;
};

}  // namespace kelpo
