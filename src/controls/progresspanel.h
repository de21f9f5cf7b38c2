#pragma once
// A progress panel over its owner window: a caption and a gauge, shown while a long export or
// load runs. The caller opens it, sets caption and position as the work goes on, and closes it;
// every change repaints at once. The panel grows to show its caption whole ("\r" breaks a
// line). While a modal dialog is up (a batch load's dialog stays open over the main window)
// the panel is shown as a frameless window of that dialog, centred over its owner, so that it
// is not hidden under the dialog. Work that can be stopped shows "Отмена" under the gauge.
#include <QFrame>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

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
  // "Отмена" is shown while a handler is set and runs it when clicked; Close takes it away.
  void SetCancelHandler(std::function<void()> handler);
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void placeOverOwner();
  QWidget* owner_;  // the window the panel belongs to (its parent while no dialog is up)
  QLabel* caption_;
  QProgressBar* gauge_;
  QPushButton* cancel_;
  std::function<void()> onCancel_;
};

}  // namespace kelpo
