#pragma once
// "Сканирование": scans pages through SANE, turns and straightens them, and stores each as a
// new JPEG page (quality 80) of the strip's current record. The scanner, resolution, colour
// mode and rotation are kept in the section ScanDialog, written only by "Закрыть".
#include <QDialog>
#include <QImage>
#include <QStringList>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kelpo {

class TImageView;
class TNetImagesOwner;
class TKelpoImagesFrame;
class TRadioGroup;
class TSaneDevice;
struct TScanResult;

// The resolutions offered, and the colour modes by pixel type (0 to 9) as the dialog names them.
extern const QStringList ScanDpiList;
extern const QStringList PixelTypeNames;

class TScanDialogForm : public QDialog {
  Q_OBJECT
 public:
  // owner: the strip that stores the scans (may be null: nothing is stored).
  explicit TScanDialogForm(TKelpoImagesFrame* owner, QWidget* parent = nullptr);
  ~TScanDialogForm() override;

  TImageView* ImageEnView1 = nullptr;
  QPushButton* Button1 = nullptr;     // "Сканировать"
  QComboBox* ComboBox1 = nullptr;     // scanners
  QComboBox* ComboBox2 = nullptr;     // colour mode
  QComboBox* cxComboBox1 = nullptr;   // resolution, may be typed
  QCheckBox* CheckBox1 = nullptr;     // "Оригинальный диалог"
  QCheckBox* cxCheckBox1 = nullptr;   // "Автоматически сохранять"
  TRadioGroup* cxRadioGroup1 = nullptr;
  QCheckBox* cxCheckBox2 = nullptr;   // "Автоматически выравнивать"
  QPushButton* cxButton1 = nullptr;   // "Сохранить в БД"
  QPushButton* cxButton2 = nullptr;   // "Закрыть"
  // The full system's strip, when it opened the dialog: scans go to its network folder.
  TNetImagesOwner* NetOwner = nullptr;

  void FormActivate();
  void ComboBox1Change();
  void FillSourceOptions();
  // Hands the chosen options to the scanner; false when the user gave up in the scanner's
  // own dialog.
  bool ApplySourceOptions();
  void Button1Click();
  void cxButton1Click();
  void cxButton2Click();

  TSaneDevice* Device() const { return device_.get(); }
  // The outcome of the last scan.
  int LastStatus() const { return lastStatus_; }

 signals:
  // A scan ended (after rotation and storing); for observers such as tests.
  void ScanDone(int status);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillScanners();
  void RestoreSettings();
  void DevicesChanged();
  TScanResult RunScan();

  TKelpoImagesFrame* owner_;
  std::unique_ptr<TSaneDevice> device_;
  QStringList shownDevices_;  // the device names behind ComboBox1's entries
  bool activated_ = false;
  bool restored_ = false;
  int lastStatus_ = 0;
};

}  // namespace kelpo
