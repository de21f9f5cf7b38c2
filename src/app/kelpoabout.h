#pragma once
// The about window, which start-up also shows as the fading splash.
#include <QDialog>

class QLabel;
class QTimer;

namespace kelpo {

class TKelpoAboutForm : public QDialog {
  Q_OBJECT

 public:
  // A stay-on-top tool window sized to its content, centred on the screen, fully opaque.
  explicit TKelpoAboutForm(QWidget* owner = nullptr);

  // While true a click on the picture does not close the window (the splash). Blend's fade
  // clears it when it ends.
  bool sp = false;

  // The splash: sets sp and shows the window without being modal. Closing only hides it.
  void ShowSplash();
  // Starts the fade-out: one second unchanged, then the opacity falls by 5/255 every 10 ms;
  // at 5/255 or below it becomes 0, sp is cleared and the window closes.
  void Blend();
  // The current opacity on the 0-255 scale.
  int AlphaBlendValue() const { return alpha_; }

 public slots:
  void Timer1Timer();
  void Timer2Timer();
  void Image1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* Image1;
  QLabel* Label3;
  QLabel* Label4;
  QTimer* Timer1;
  QTimer* Timer2;
  int alpha_ = 255;
};

// The menu's about box: modal, fully opaque, freed when it closes.
void ShowAboutBox(QWidget* owner);

}  // namespace kelpo
