#pragma once
// A progress panel over its owner window: a caption and a gauge, shown while a long export or
// load runs. The caller opens it, sets caption and position as the work goes on, and closes it;
// every change repaints at once. The panel grows to show its caption whole ("\r" breaks a
// line). While a modal dialog is up (a batch load's dialog stays open over the main window)
// a panel made as a frameless window of that dialog shows instead, centred over the owner, so
// that it is not hidden under the dialog; every call then goes to it. The panel itself is never
// turned from a child into a window or back: Qt keeps a window's backing store across that and
// would paint through it into the window it had before (a crash). Work that can be stopped
// shows "Отмена" under the gauge.
#include <QFrame>
#include <QPointer>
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
  QPushButton* CancelButton() const;
  // The panel on view while open: this one, or the window made over a modal dialog.
  const TProgressPanel* Shown() const;
  bool Showing() const { return Shown()->isVisible(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // A frameless window of dialog, centred over centreOn.
  TProgressPanel(QWidget* dialog, QWidget* centreOn);
  void Build();
  TProgressPanel& Face() { return over_ ? *over_ : *this; }
  const TProgressPanel& Face() const { return over_ ? *over_ : *this; }
  void placeOverOwner();
  QWidget* owner_;     // the window the panel belongs to: its parent; none for a window of its own
  QWidget* centreOn_;  // the window a window panel is centred over (none: the screen)
  QPointer<TProgressPanel> over_;  // the window over the modal dialog, while open over one
  QLabel* caption_;
  QProgressBar* gauge_;
  QPushButton* cancel_;
  std::function<void()> onCancel_;
};

}  // namespace kelpo
