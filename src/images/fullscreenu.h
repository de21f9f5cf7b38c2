#pragma once
// The page strip alone on the whole screen: a frameless window on top of the others that
// holds the strip while the full-screen view lasts and keeps it filling its client area.
#include <QDialog>

namespace kelpo {

class TKelpoImagesFrame;

class TFullScreenForm : public QDialog {
  Q_OBJECT
 public:
  explicit TFullScreenForm(QWidget* owner);

  // The strip it shows.
  TKelpoImagesFrame* Frame = nullptr;

  // The screen's geometry; in terminal mode the desktop's work area, at its own origin.
  void FormCreate();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitFrame();
};

}  // namespace kelpo
