#pragma once
// A progress panel over its owner window: a caption and a gauge, shown while a long export or
// load runs. The caller opens it, sets caption and position as the work goes on, and closes it;
// every change repaints at once. The panel grows to show its caption whole ("\r" breaks a
// line). While a modal dialog is up (a batch load's dialog stays open over the main window)
// the panel is shown as a frameless window of that dialog, centred over its owner, so that it
// is not hidden under the dialog.
#include <QFrame>

class QLabel;
class QProgressBar;

namespace kelpo {

class TProgressPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TProgressPanel(QWidget* owner);

  void Open(const QString& caption, int max);
  void Close();
  void SetCaption(const QString& caption);
  void SetMax(int max);
  void SetPosition(int position);
  int Position() const;
  QString Caption() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void placeOverOwner();
  QWidget* owner_;  // the window the panel belongs to (its parent while no dialog is up)
  QLabel* caption_;
  QProgressBar* gauge_;
};

}  // namespace kelpo
