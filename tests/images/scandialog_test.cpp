// The scan dialog on SANE's test backend, driven by clicks from the strip's "Сканировать",
// checked in the database file and the settings file.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <iostream>

#include "common/globprocs.h"
#include "controls/radiogroup.h"
#include "images/scandialogu.h"
#include "images/stripfixture.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/imageview.h"
#include "platform/imaging/jpegcodec.h"
#include "platform/scan/sanedevice.h"
#include "platform/scan/saneservice.h"
#include "support/childrole.h"
#include "support/scripteddialogs.h"

namespace kelpo::test {
namespace {

// The test backend keeps option values between opens: each dialog starts from its defaults.
void ResetDevice(TSaneDevice* device) {
  // Options are set one at a time; the mode is set to Color before three-pass is cleared and to
  // Gray only afterwards, and the resolution last.
  ASSERT_NE(device, nullptr);
  device->SetOption("mode", QStringLiteral("Color"));
  device->SetOption("three-pass", false);
  for (const auto& [name, value] : QList<QPair<const char*, QVariant>>{
           {"mode", "Gray"}, {"depth", 8}, {"hand-scanner", false}, {"test-picture", "Solid black"},
           {"read-return-value", "Default"}})
    device->SetOption(name, value);
  device->SetResolution(100);
}

class ScanDialogTest : public StripTest {
 protected:
  void SetUp() override {
    StripTest::SetUp();
    if (HasFatalFailure()) return;
    // Device discovery runs in the background; the test waits up to 30 seconds for it and then for
    // the scan button to become enabled.
    QTRY_VERIFY_WITH_TIMEOUT(TSaneService::Instance().DevicesKnown(), 30000);
    QTRY_VERIFY(strip->ScanBtn->isEnabled());
    for (const char* name : {"test:0", "test:1"}) {
      // Each device is opened just long enough to reset its options; the handle is released at the
      // end of each pass.
      auto device = TSaneDevice::Open(name);
      ResetDevice(device.get());
    }
  }

  // Opens the dialog with the strip's button and lets act drive it.
  void RunDialog(const std::function<void(TScanDialogForm*)>& act) {
    bool acted = false;
    // The dialog is modal and opens inside the click; a zero-delay timer runs act in its event
    // loop, and the dialog is rejected afterwards if act left it open so the click can return.
    QTimer::singleShot(0, [&] {
      auto* d = strip->findChild<TScanDialogForm*>();
      ASSERT_NE(d, nullptr);
      EXPECT_TRUE(d->isVisible());
      acted = true;
      act(d);
      if (d->isVisible()) d->reject();
    });
    QTest::mouseClick(strip->ScanBtn, Qt::LeftButton);
    // A false here means the dialog never opened and act never ran.
    EXPECT_TRUE(acted);
    EXPECT_EQ(strip->findChild<TScanDialogForm*>(), nullptr);  // freed after use
  }

  static QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }
  static void Click(QAbstractButton* b) { b->click(); }
};

TEST_F(ScanDialogTest, StoringScansAsPagesAfterTheLastOne) {
  AddPage(1, 3, 8, QByteArray("text"));
  RunDialog([&](TScanDialogForm* d) {
    EXPECT_EQ(d->windowTitle(), u"Сканирование");
    ASSERT_EQ(d->ComboBox1->count(), 2);
    EXPECT_TRUE(d->ComboBox1->itemText(0).contains("test:0"));
    EXPECT_TRUE(d->ComboBox1->itemText(1).contains("test:1"));
    EXPECT_EQ(Items(d->ComboBox2), (QStringList{"Отенки серого", "Цветной"}));
    EXPECT_EQ(d->ComboBox2->currentText(), u"Отенки серого");
    EXPECT_EQ(Items(d->cxComboBox1), ScanDpiList);
    EXPECT_FALSE(d->cxButton1->isEnabled());

    d->ComboBox2->setCurrentIndex(1);
    // Index 2 of the resolution list is 100 dpi.
    d->cxComboBox1->setCurrentIndex(2);  // 100
    Click(d->Button1);
    ASSERT_EQ(d->LastStatus(), 0);
    EXPECT_EQ(d->Device()->PixelType(), 2);
    EXPECT_TRUE(d->cxButton1->isEnabled());
    // At 100 dpi the test backend's picture is 314x393.
    EXPECT_EQ(d->ImageEnView1->Image().size(), QSize(314, 393));
    // The stored page is expected to be the shown picture encoded as JPEG at quality 80.
    const QByteArray expected = EncodeJpeg(d->ImageEnView1->Image(), 80);
    Click(d->cxButton1);
    EXPECT_FALSE(d->cxButton1->isEnabled());
    std::vector<PageRow> rows = Pages();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].type, 1);
    // The existing page has number 3, so the scan is stored as page 4.
    EXPECT_EQ(rows[1].nom, 4);
    EXPECT_EQ(rows[1].original, expected);
    EXPECT_EQ(QSize(rows[1].width, rows[1].height), QSize(314, 393));
    EXPECT_EQ(strip->ImagesAr.size(), 2u);  // the strip was refreshed

    // Turned by 90 degrees.
    Click(d->cxRadioGroup1->Item(1));
    Click(d->Button1);
    Click(d->cxButton1);
    rows = Pages();
    ASSERT_EQ(rows.size(), 3u);
    // A 90-degree turn swaps the sides to 393x314.
    EXPECT_EQ(QSize(rows[2].width, rows[2].height), QSize(393, 314));
    EXPECT_EQ(rows[2].nom, 5);

    // Saving by itself: each scan one page.
    Click(d->cxRadioGroup1->Item(0));
    d->cxCheckBox1->setChecked(true);
    for (int i = 0; i < 3; ++i) Click(d->Button1);
    // With the box checked each scan is stored on its own: three scans become pages 6, 7 and 8.
    EXPECT_EQ(Noms(), (std::vector<int>{3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(d->cxButton1->isEnabled());

    // A failed scan shows its text and stores nothing, even saving by itself.
    ASSERT_TRUE(d->Device()->SetOption("read-return-value", QStringLiteral("SANE_STATUS_JAMMED")));
    Click(d->Button1);
    // SANE status 6 is SANE_STATUS_JAMMED.
    EXPECT_EQ(d->LastStatus(), 6);
    EXPECT_TRUE(TestDialogs().anyContains("Бумага застряла"));
    EXPECT_FALSE(d->cxButton1->isEnabled());
    EXPECT_TRUE(d->ImageEnView1->IsEmpty());
    d->cxCheckBox1->setChecked(false);
    Click(d->Button1);
    EXPECT_FALSE(d->cxButton1->isEnabled());
    // One existing page plus two stored and three auto-saved scans make 6; neither failed scan
    // added a row.
    EXPECT_EQ(Pages().size(), 6u);
  });
}

TEST_F(ScanDialogTest, StraighteningLevelsATurnedPage) {
  RunDialog([&](TScanDialogForm* d) {
    ASSERT_TRUE(d->Device()->SetOption("test-picture", QStringLiteral("Grid")));
    d->cxComboBox1->setCurrentIndex(2);
    d->cxCheckBox2->setChecked(true);
    Click(d->Button1);
    ASSERT_EQ(d->LastStatus(), 0);
    // A grid is level already: the picture keeps its size.
    EXPECT_EQ(d->ImageEnView1->Image().size(), QSize(314, 393));
  });
}

TEST_F(ScanDialogTest, SettingsAreWrittenByCloseOnlyAndRestoredScannerFirst) {
  RunDialog([&](TScanDialogForm* d) {
    d->ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(d->Device()->Name(), u"test:1");
    d->ComboBox2->setCurrentIndex(1);
    d->cxComboBox1->setCurrentIndex(6);
    Click(d->cxRadioGroup1->Item(3));
    d->close();  // the close box
  });
  EXPECT_EQ(ReadIniString("ScanDialog", "ScanerID", "<none>"), "<none>");
  EXPECT_EQ(ReadIniString("ScanDialog", "Rotate", "<none>"), "<none>");

  RunDialog([&](TScanDialogForm* d) {
    d->ComboBox1->setCurrentIndex(1);
    d->ComboBox2->setCurrentIndex(1);
    d->cxComboBox1->setCurrentIndex(5);
    Click(d->cxRadioGroup1->Item(3));
    // Another window active and back: nothing is filled or restored again.
    QApplication::sendEvent(d, new QEvent(QEvent::WindowDeactivate));
    d->hide();
    d->show();
    QApplication::sendEvent(d, new QEvent(QEvent::WindowActivate));
    EXPECT_EQ(d->ComboBox1->count(), 2);
    EXPECT_EQ(d->ComboBox1->currentIndex(), 1);
    // The second button writes the settings: scanner index 1, resolution index 5, colour index 1,
    // turn 3.
    Click(d->cxButton2);
  });
  EXPECT_EQ(ReadIniString("ScanDialog", "ScanerID", ""), "1");
  EXPECT_EQ(ReadIniString("ScanDialog", "DPI", ""), "5");
  EXPECT_EQ(ReadIniString("ScanDialog", "Color", ""), "1");
  EXPECT_EQ(ReadIniString("ScanDialog", "Rotate", ""), "3");

  // The colour of test:1 is restored after its lists were filled.
  ResetDevice(TSaneDevice::Open("test:1").get());
  RunDialog([&](TScanDialogForm* d) {
    EXPECT_EQ(d->ComboBox1->currentIndex(), 1);
    EXPECT_EQ(d->Device()->Name(), u"test:1");
    // Resolution index 5 is shown as 300.
    EXPECT_EQ(d->cxComboBox1->currentText(), u"300");
    EXPECT_EQ(d->ComboBox2->currentText(), u"Цветной");
    EXPECT_EQ(d->cxRadioGroup1->ItemIndex(), 3);
  });

  // Numbers outside a list, or no numbers, give the first entries.
  WriteIniString("ScanDialog", "DPI", "9");
  WriteIniString("ScanDialog", "ScanerID", "x");
  WriteIniString("ScanDialog", "Rotate", "-1");
  RunDialog([&](TScanDialogForm* d) {
    EXPECT_EQ(d->ComboBox1->currentIndex(), 0);
    // An out-of-range or non-numeric value falls back to index 0, which is 50 dpi.
    EXPECT_EQ(d->cxComboBox1->currentText(), u"50");
    EXPECT_EQ(d->cxRadioGroup1->ItemIndex(), 0);
  });
}

TEST_F(ScanDialogTest, ACurrentResolutionOutsideTheListIsANinthEntry) {
  TSaneDevice::Open("test:0")->SetResolution(240);
  // Index 8 is the ninth entry, the device's own 240 dpi added after the eight listed values.
  WriteIniString("ScanDialog", "DPI", "8");
  RunDialog([&](TScanDialogForm* d) {
    EXPECT_EQ(d->cxComboBox1->count(), 9);
    EXPECT_EQ(d->cxComboBox1->currentText(), u"240");
    // A typed resolution that is no number scans at 50.
    d->cxComboBox1->setEditText("много");
    Click(d->Button1);
    // 50 dpi halves the 100 dpi picture: 314/2 = 157 and 393/2 = 196.
    EXPECT_EQ(d->ImageEnView1->Image().size(), QSize(157, 196));
  });
}

TEST_F(ScanDialogTest, TheDevicesOwnDialogAppliesItsOptionsAndItsCancelStopsTheScan) {
  RunDialog([&](TScanDialogForm* d) {
    // With this box on, the device's own options dialog opens before scanning; the zero-delay
    // timer answers it from inside its modal loop.
    d->CheckBox1->setChecked(true);
    d->cxComboBox1->setCurrentIndex(2);
    QTimer::singleShot(0, [&] {
      auto* options = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(options, nullptr);
      auto* picture = options->findChild<QComboBox*>("test-picture");
      ASSERT_NE(picture, nullptr);
      picture->setCurrentIndex(picture->findText("Solid white"));
      EXPECT_EQ(options->findChild<QWidget*>("read-delay-duration"), nullptr);  // inactive
      Click(options->findChild<QPushButton*>("OkBtn"));
    });
    Click(d->Button1);
    ASSERT_EQ(d->LastStatus(), 0);
    EXPECT_EQ(d->ImageEnView1->Image().pixel(5, 5), qRgb(255, 255, 255));

    QTimer::singleShot(0, [&] {
      auto* options = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(options, nullptr);
      Click(options->findChild<QPushButton*>("CancelBtn"));
    });
    Click(d->Button1);
    // SANE status 2 is SANE_STATUS_CANCELLED: the scan stops and nothing is shown.
    EXPECT_EQ(d->LastStatus(), 2);
    EXPECT_TRUE(d->ImageEnView1->IsEmpty());
    EXPECT_FALSE(d->cxButton1->isEnabled());
  });
}

// The dialog in a process of its own, with SANE fresh from its configuration.
const bool freshRole = RegisterChildRole("scan-fresh", []() -> int {
  TScanDialogForm dialog(nullptr);
  dialog.show();
  // Waits up to 3000 x 10 ms for device discovery, then lets the dialog fill its lists before
  // printing scanner count, button state, resolution count and colour mode count.
  for (int i = 0; i < 3000 && !TSaneService::Instance().DevicesKnown(); ++i) QTest::qWait(10);
  QTest::qWait(50);
  std::cout << dialog.ComboBox1->count() << " " << dialog.Button1->isEnabled() << " "
            << dialog.cxComboBox1->count() << " " << dialog.ComboBox2->count() << std::endl;
  return 0;
});

// Scanners listed, "Сканировать" on, resolutions and colour modes, with dll.conf holding dll.
QString FreshDialog(const QByteArray& dll) {
  QTemporaryDir config;
  QFile file(config.filePath("dll.conf"));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(dll);
  file.close();
  QProcessEnvironment env;
  // SANE reads dll.conf from this folder, so the child sees only the backends listed in dll.
  env.insert("SANE_CONFIG_DIR", config.path());
  QProcess child;
  StartChildRole(child, "scan-fresh", env);
  EXPECT_TRUE(child.waitForFinished(60000));
  EXPECT_EQ(child.exitCode(), 0);
  return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
}

TEST(ScanDialogFresh, NoDeviceTurnsScanningOffAndAnUnknownResolutionAddsNoEntry) {
  // No backend gives no scanners, a disabled button, the eight fixed resolutions and no colour
  // modes.
  EXPECT_EQ(FreshDialog(""), u"0 0 8 0");
  // The test backend starts at 50/65536 dpi, outside its range: no ninth entry.
  EXPECT_EQ(FreshDialog("test\n"), u"2 1 8 2");
}

}  // namespace
}  // namespace kelpo::test
