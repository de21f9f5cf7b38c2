#pragma once
// The root of every content frame that the main frame switches by frame code. The main frame
// creates a frame once, keeps it for the life of the window, and talks to it only through the
// virtual operations below.
#include <QStringList>
#include <QWidget>

namespace kelpo {

class TBaseFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TBaseFrame(QWidget* owner);

  // The frame code under which the main frame's factory created the frame.
  int FrameIndex = 0;

  // Recompute and apply the enabled state of the frame's own buttons.
  virtual void UpdateButtons() {}
  // The frame has just become the current frame; still hidden, bounds already set.
  virtual void ShowFrame();
  // The frame is about to stop being the current frame. May throw (a record that cannot be
  // posted): the main frame then keeps this frame.
  virtual void ExitFrame() {}
  // First row of a background query (nothing starts one in this edition).
  virtual void WriteThreadResults(const QStringList& values) {}

  // Re-lays out the frame's own panels; descendants call the parent's first.
  virtual void FrameResize() {}

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// The font of the program's frames and windows: Arial (Liberation Sans here), 13 pixels.
QFont FrameFont();

}  // namespace kelpo
