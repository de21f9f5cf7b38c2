/*
 * Runs the scanning dialog. The first show fills the scanner list from TSaneService and restores
 * the saved choices, or waits for DevicesChanged when the list is not known yet. Choosing a
 * scanner opens it into device_ and refills the mode and resolution lists from it. A scan applies
 * those options, acquires with a cancellable progress box, then optionally turns and straightens
 * the image before showing it. Storing sends a JPEG to the owning frame, or hands the image to
 * SaveScanToFolder when NetOwner and MainDM exist. Close writes the four choices back to the
 * settings file.
 */
#include "images/scandialogu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

#include "common/globprocs.h"
#include "common/vars.h"
#include "controls/radiogroup.h"
#include "data/kelpodmod.h"
#include "data/maindm.h"
#include "images/kelpoimagesframe.h"
#include "images/scantofolder.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/imageops.h"
#include "platform/imaging/imageview.h"
#include "platform/scan/sanedevice.h"
#include "platform/scan/saneoptionsdialog.h"
#include "platform/scan/saneservice.h"
#include "platform/scan/sanestatus.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {

// The resolutions always offered. FillSourceOptions appends the device's own value when it is not
// among them.
const QStringList ScanDpiList = {"50", "75", "100", "150", "200", "300", "600", "1200"};
// Indexed by the device's pixel-type number, which is why FillSourceOptions skips types outside 0
// to 9.
const QStringList PixelTypeNames = {"Чёрно-белый", "Отенки серого", "Цветной", "Palette", "CMY",
                                    "CMYK",        "YUV",           "YUVK",    "CIEXYZ",  "LAB"};

namespace {

// The settings section that holds the four saved list positions.
const QString kSection = QStringLiteral("ScanDialog");

// A saved item number: 0 when it is no number or the list has no such item.
int SavedIndex(const QString& key, int count) {
  bool ok = false;
  // A missing key reads as "0". Trimming lets a value with stray spaces still parse. For example,
  // "3" with a count of 2 yields 0.
  const int index = ReadIniString(kSection, key, QStringLiteral("0")).trimmed().toInt(&ok);
  return ok && index >= 0 && index < count ? index : 0;
}

}  // namespace

TScanDialogForm::TScanDialogForm(TKelpoImagesFrame* owner, QWidget* parent)
    : QDialog(parent ? parent : owner), owner_(owner) {
  setObjectName(QStringLiteral("ScanDialogForm"));
  setWindowTitle(QStringLiteral("Сканирование"));

  ImageEnView1 = new TImageView(this);
  ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
  ImageEnView1->SetZoomMode(TImageView::ZoomMode::Fit);

  auto* panel = new QWidget(this);
  auto* right = new QVBoxLayout(panel);
  Button1 = new QPushButton(QStringLiteral("Сканировать"), panel);
  Button1->setObjectName(QStringLiteral("Button1"));
  right->addWidget(Button1);

  auto* scannerBox = new QGroupBox(QStringLiteral("Выберите сканер"), panel);
  auto* scannerLayout = new QVBoxLayout(scannerBox);
  ComboBox1 = new QComboBox(scannerBox);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  scannerLayout->addWidget(ComboBox1);
  right->addWidget(scannerBox);

  auto* optionsBox = new QGroupBox(QStringLiteral("Опции"), panel);
  auto* options = new QVBoxLayout(optionsBox);
  auto* colourRow = new QHBoxLayout;
  colourRow->addWidget(new QLabel(QStringLiteral("Цвет:"), optionsBox));
  ComboBox2 = new QComboBox(optionsBox);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  colourRow->addWidget(ComboBox2, 1);
  options->addLayout(colourRow);
  auto* dpiRow = new QHBoxLayout;
  dpiRow->addWidget(new QLabel(QStringLiteral("DPI:"), optionsBox));
  cxComboBox1 = new QComboBox(optionsBox);
  cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
  // The DPI box is editable so the user can type any value. NoInsert keeps typed text out of the
  // list, and ApplySourceOptions parses currentText.
  cxComboBox1->setEditable(true);
  cxComboBox1->setInsertPolicy(QComboBox::NoInsert);
  dpiRow->addWidget(cxComboBox1, 1);
  options->addLayout(dpiRow);
  CheckBox1 = new QCheckBox(QStringLiteral("Оригинальный диалог"), optionsBox);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  cxCheckBox1 = new QCheckBox(QStringLiteral("Автоматически сохранять"), optionsBox);
  cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
  // "Не поворачивать" comes first, so the selected index equals the number of quarter turns that
  // Button1Click multiplies by 90.
  cxRadioGroup1 = new TRadioGroup(QStringLiteral("Поворачивать на угол"),
                                  {QStringLiteral("Не поворачивать"), "90", "180", "270"}, 1, optionsBox);
  cxRadioGroup1->setObjectName(QStringLiteral("cxRadioGroup1"));
  cxRadioGroup1->SetItemIndex(0);
  cxCheckBox2 = new QCheckBox(QStringLiteral("Автоматически выравнивать"), optionsBox);
  cxCheckBox2->setObjectName(QStringLiteral("cxCheckBox2"));
  options->addWidget(CheckBox1);
  options->addWidget(cxCheckBox1);
  options->addWidget(cxRadioGroup1);
  options->addWidget(cxCheckBox2);
  right->addWidget(optionsBox);
  right->addStretch(1);

  cxButton1 = new QPushButton(QStringLiteral("Сохранить в БД"), panel);
  cxButton1->setObjectName(QStringLiteral("cxButton1"));
  // Saving stays off until a scan succeeds.
  cxButton1->setEnabled(false);
  cxButton2 = new QPushButton(QStringLiteral("Закрыть"), panel);
  cxButton2->setObjectName(QStringLiteral("cxButton2"));
  right->addWidget(cxButton1);
  right->addWidget(cxButton2);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(ImageEnView1, 1);
  layout->addWidget(panel);
  resize(900, 640);

  connect(Button1, &QPushButton::clicked, this, &TScanDialogForm::Button1Click);
  connect(cxButton1, &QPushButton::clicked, this, &TScanDialogForm::cxButton1Click);
  connect(cxButton2, &QPushButton::clicked, this, &TScanDialogForm::cxButton2Click);
  // Selection changes before the first show open no device. FillScanners blocks this signal and
  // calls ComboBox1Change itself.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
    if (activated_) ComboBox1Change();
  });
  // The device list can change at any time. DevicesChanged ignores it until the dialog has been
  // shown.
  connect(&TSaneService::Instance(), &TSaneService::DevicesChanged, this, &TScanDialogForm::DevicesChanged);
}

TScanDialogForm::~TScanDialogForm() = default;

void TScanDialogForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The list is filled and the settings restored once: activating the dialog again (after a
  // message box, say) must not undo the user's choice.
  if (!activated_) FormActivate();
}

void TScanDialogForm::FormActivate() {
  activated_ = true;
  TSaneService& sane = TSaneService::Instance();
  if (sane.DevicesKnown()) {
    FillScanners();
    RestoreSettings();
  } else {
    FillSourceOptions();  // the eight resolutions until the list arrives
  }
  // A refresh is always requested. When the list was unknown, the later DevicesChanged does the
  // filling and restoring, because restored_ is still false.
  sane.RefreshDevices();
}

void TScanDialogForm::FillScanners() {
  const QList<TSaneDeviceInfo> devices = TSaneService::Instance().Devices();
  // The chosen device's name is remembered so it can be reselected after the refill. value() gives
  // an empty string for index -1.
  const QString current = ComboBox1->currentIndex() >= 0 ? shownDevices_.value(ComboBox1->currentIndex()) : QString();
  {
    // Blocking stops clear and addItem from opening devices item by item. ComboBox1Change runs
    // once, at the end.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    shownDevices_.clear();
    for (const TSaneDeviceInfo& d : devices) {
      ComboBox1->addItem(d.Caption());
      // shownDevices_ runs parallel to the items: entry i is the device name of item i.
      shownDevices_ << d.name;
    }
    // A vanished device makes indexOf return -1, so the first item is chosen. For example, "b"
    // chosen from [a, b] and a new list [a, c] selects "a".
    ComboBox1->setCurrentIndex(shownDevices_.isEmpty() ? -1 : std::max(0, int(shownDevices_.indexOf(current))));
  }
  Button1->setEnabled(!shownDevices_.isEmpty());
  ComboBox1Change();
}

void TScanDialogForm::DevicesChanged() {
  if (!activated_) return;
  QStringList names;
  for (const TSaneDeviceInfo& d : TSaneService::Instance().Devices()) names << d.name;
  // The first arrival after an unknown list also restores the saved choices. Later arrivals refill
  // only when the names differ in content or order.
  if (!restored_) {
    FillScanners();
    RestoreSettings();
  } else if (names != shownDevices_) {
    FillScanners();  // keeps the chosen scanner when it is still there
  }
}

void TScanDialogForm::RestoreSettings() {
  // The scanner is set and its lists rebuilt before the DPI and colour positions are restored,
  // because ComboBox1Change clears both lists.
  restored_ = true;
  ComboBox1->setCurrentIndex(ComboBox1->count() ? SavedIndex(QStringLiteral("ScanerID"), ComboBox1->count()) : -1);
  if (ComboBox1->count()) ComboBox1Change();
  cxComboBox1->setCurrentIndex(SavedIndex(QStringLiteral("DPI"), cxComboBox1->count()));
  if (ComboBox2->count()) ComboBox2->setCurrentIndex(SavedIndex(QStringLiteral("Color"), ComboBox2->count()));
  cxRadioGroup1->SetItemIndex(SavedIndex(QStringLiteral("Rotate"), cxRadioGroup1->Count()));
}

void TScanDialogForm::ComboBox1Change() {
  const QString name = shownDevices_.value(ComboBox1->currentIndex());
  // The device is reopened only when the selection names a different one. The old device is
  // released before the new one is opened.
  if (!device_ || device_->Name() != name) {
    device_.reset();
    if (!name.isEmpty()) {
      int status = kScanGood;
      device_ = TSaneDevice::Open(name, &status);
      // On failure device_ stays empty, and only the fixed resolution list is offered.
      if (!device_) ShowWarning(QStringLiteral("Не удалось открыть сканер ") + name + QStringLiteral(":\r") +
                                ScanStatusText(status));
    }
  }
  FillSourceOptions();
}

void TScanDialogForm::FillSourceOptions() {
  ComboBox2->clear();
  cxComboBox1->clear();
  if (device_) {
    const int current = device_->PixelType();
    for (int type : device_->PixelTypes()) {
      if (type < 0 || type > 9) continue;
      // The item stores the type number as its data, and ApplySourceOptions sends that number
      // rather than the row.
      ComboBox2->addItem(PixelTypeNames[type], type);
      // The first added item is selected automatically, so a current mode that is not offered
      // leaves the first mode chosen.
      if (type == current) ComboBox2->setCurrentIndex(ComboBox2->count() - 1);
    }
  }
  cxComboBox1->addItems(ScanDpiList);
  cxComboBox1->setCurrentIndex(0);
  if (!device_) return;
  // A resolution outside what the device allows counts as unknown: no entry for it.
  const std::optional<int> dpi = device_->Resolution();
  if (!dpi) return;
  // For example, a device at 300 selects the sixth entry. At 400 it appends "400" as a ninth entry
  // and selects it.
  const int at = int(ScanDpiList.indexOf(QString::number(*dpi)));
  if (at >= 0) {
    cxComboBox1->setCurrentIndex(at);
  } else {
    cxComboBox1->addItem(QString::number(*dpi));
    cxComboBox1->setCurrentIndex(cxComboBox1->count() - 1);
  }
}

bool TScanDialogForm::ApplySourceOptions() {
  if (!device_) return false;
  bool ok = false;
  // Parsed in the system locale. Text that does not parse, and values of zero or below, fall back
  // to 50.
  double dpi = QLocale().toDouble(cxComboBox1->currentText().trimmed(), &ok);
  if (!ok || !(dpi > 0)) dpi = 50;
  // Capped at 1000000 before rounding, so the conversion to int cannot overflow.
  device_->SetResolution(int(std::lround(std::min(dpi, 1e6))));
  // With no mode offered, no mode is set.
  if (ComboBox2->currentIndex() >= 0) device_->SetPixelType(ComboBox2->currentData().toInt());
  // With "Оригинальный диалог" checked, the device's options dialog opens, and cancelling it
  // cancels the whole scan.
  if (CheckBox1->isChecked()) {
    TSaneOptionsDialog dialog(device_.get(), this);
    if (dialog.exec() != QDialog::Accepted) return false;
    // Values the scanner refused are reported, but the scan still goes ahead.
    const QStringList refused = dialog.Apply();
    if (!refused.isEmpty())
      ShowWarning(QStringLiteral("Сканер не принял значения параметров:\r") + refused.join(QLatin1Char('\r')));
  }
  return true;
}

TScanResult TScanDialogForm::RunScan() {
  // The box lives only for this one scan. It appears at once and is kept open and unreset until
  // the function returns.
  QProgressDialog progress(QStringLiteral("Сканирование..."), QStringLiteral("Отмена"), 0, 100, this);
  progress.setObjectName(QStringLiteral("ScanProgress"));
  progress.setWindowTitle(QStringLiteral("Сканирование"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.setValue(0);
  TSaneDevice* device = device_.get();
  // Progress moves the bar, and the box's cancel button reaches the device's Cancel.
  const auto onProgress = connect(device, &TSaneDevice::Progress, &progress, &QProgressDialog::setValue);
  const auto onCancel = connect(&progress, &QProgressDialog::canceled, device, &TSaneDevice::Cancel);
  const TScanResult result = device->Acquire();
  // Both links are removed as soon as Acquire returns, so the device keeps no connection to the
  // finished box.
  disconnect(onProgress);
  disconnect(onCancel);
  return result;
}

void TScanDialogForm::Button1Click() {
  // Ignores the click when no scanner is open or one is already working.
  if (!device_ || device_->Busy()) return;
  // The old image is cleared and saving disabled first, so a failed or cancelled scan leaves
  // nothing to store.
  ImageEnView1->SetImage(QImage());
  cxButton1->setEnabled(false);
  if (!ApplySourceOptions()) {
    // Refused options count as a cancelled scan. Every path out of this function emits ScanDone.
    lastStatus_ = kScanCancelled;
    emit ScanDone(lastStatus_);
    return;
  }
  // Disabled during acquisition so a second scan cannot start.
  Button1->setEnabled(false);
  const TScanResult result = RunScan();
  Button1->setEnabled(true);
  lastStatus_ = result.status;
  if (result.status != kScanGood) {
    // Nothing is stored from a failed or cancelled scan.
    ShowWarning(result.Text());
    emit ScanDone(lastStatus_);
    return;
  }
  QImage image = result.image;
  // The window colour fills the corners that free rotation uncovers.
  const QColor background = palette().color(QPalette::Window);
  const int turn = cxRadioGroup1->ItemIndex();
  // Index 1 to 3 turns by 90, 180 or 270 degrees, and 0 leaves the image as it is. The turn
  // happens before straightening.
  if (turn >= 1 && turn <= 3) image = RotateQuarter(image, turn * 90);
  if (cxCheckBox2->isChecked()) {
    SkewParams params;
    params.sampleWidth = 300;
    params.range = 15;
    params.precision = 0.1;
    params.edgeDetection = true;
    const double angle = DetectSkew(image, params);
    // An angle of 0 means no skew was found. A failed rotation gives a null image and keeps the
    // unrotated one.
    if (angle != 0) {
      const QImage straight = RotateFree(image, angle, background, false);
      if (!straight.isNull()) image = straight;
    }
  }
  ImageEnView1->SetImage(image);
  // Auto-save stores at once and leaves the save button off, so the same scan is not stored twice.
  if (cxCheckBox1->isChecked()) {
    cxButton1->setEnabled(false);
    cxButton1Click();
  } else {
    cxButton1->setEnabled(true);
  }
  emit ScanDone(lastStatus_);
}

void TScanDialogForm::cxButton1Click() {
  cxButton1->setEnabled(false);  // one scan is stored once
  // When both NetOwner and MainDM exist, the image goes to SaveScanToFolder and owner_ is not
  // used.
  if (NetOwner && MainDM) {
    if (!ImageEnView1->IsEmpty()) SaveScanToFolder(*NetOwner, ImageEnView1->Image(), MainDM->GetGuid(), 0, 1);
    return;
  }
  if (!owner_ || ImageEnView1->IsEmpty()) return;
  // Encoded as JPEG at quality 80. The refresh button is clicked afterwards so the frame shows the
  // new page.
  const QByteArray jpeg = EncodeJpeg(ImageEnView1->Image(), 80);
  if (jpeg.isEmpty()) {
    ShowError(QStringLiteral("Не удалось записать изображение в формате JPEG"));
    return;
  }
  owner_->SetImage(jpeg, KelpoDM->GetGuid(), 1, 0);
  owner_->RefreshBtn->click();
}

void TScanDialogForm::cxButton2Click() {
  // Positions are saved only through Close, not through Escape, which rejects the dialog. An empty
  // list's -1 is stored as 0, and SavedIndex checks the range again when reading.
  WriteIniString(kSection, QStringLiteral("ScanerID"), QString::number(std::max(0, ComboBox1->currentIndex())));
  WriteIniString(kSection, QStringLiteral("DPI"), QString::number(std::max(0, cxComboBox1->currentIndex())));
  WriteIniString(kSection, QStringLiteral("Color"), QString::number(std::max(0, ComboBox2->currentIndex())));
  WriteIniString(kSection, QStringLiteral("Rotate"), QString::number(std::max(0, cxRadioGroup1->ItemIndex())));
  accept();
}

}  // namespace kelpo
