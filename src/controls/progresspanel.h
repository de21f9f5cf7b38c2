#pragma once
// A progress panel over its owner window: a caption and a gauge, shown while a long export or
// load runs on the user-interface thread. The caller opens it, sets caption and position as
// the work goes on, and closes it; every change repaints at once.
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
  QLabel* caption_;
  QProgressBar* gauge_;
};

}  // namespace kelpo
