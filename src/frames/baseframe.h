#pragma once
// The root of every content frame that the main frame switches by frame code. The main frame
// creates a frame once, keeps it for the life of the window, and talks to it only through the
// virtual operations below.
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

namespace kelpo {

class TQueryThread;

class TBaseFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TBaseFrame(QWidget* owner);
  // Breaks off this frame's background queries and waits for their workers: they use data
  // modules the frame owns.
  ~TBaseFrame() override;

  // The frame code under which the main frame's factory created the frame.
  int FrameIndex = 0;

  // Recompute and apply the enabled state of the frame's own buttons.
  virtual void UpdateButtons() {}
  // The frame has just become the current frame; still hidden, bounds already set.
  virtual void ShowFrame();
  // The frame is about to stop being the current frame. May throw (a record that cannot be
  // posted): the main frame then keeps this frame.
  virtual void ExitFrame() {}
  // First row of a background query (nothing starts one in this edition), on the
  // user-interface thread; every column as text.
  virtual void WriteThreadResults(const QStringList& values) {}
  // Runs QStr with Params (by name) on a worker thread over a connection of its own to
  // BaseDM's database; the first row comes to WriteThreadResults.
  void StartThread(const QVariantMap& Params, const QString& QStr);

  // Re-lays out the frame's own panels; descendants call the parent's first.
  virtual void FrameResize() {}

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QList<QPointer<TQueryThread>> threads_;
};

// The font of the program's frames and windows: Arial (Liberation Sans here), 13 pixels.
QFont FrameFont();

}  // namespace kelpo
