// The SANE layer against Debian's test backend (test:0, test:1), which the test main enables
// through SANE_CONFIG_DIR.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/scan/sanecatalogue.h"
#include "platform/scan/sanedevice.h"
#include "platform/scan/saneservice.h"
#include "platform/scan/sanestatus.h"
#include "platform/scan/scanframes.h"

namespace kelpo {
namespace {

// The test backend keeps its option values from one open to the next: each test starts from
// the backend's defaults.
std::unique_ptr<TSaneDevice> OpenTest(const char* name = "test:0") {
  // status starts at -1, so the check fails unless Open writes kScanGood.
  int status = -1;
  auto device = TSaneDevice::Open(QString::fromLatin1(name), &status);
  EXPECT_EQ(status, kScanGood);
  if (!device) return device;
  // The mode goes to Color before three-pass is cleared, since the cases turn three-pass on only
  // in colour mode; the list below then returns the mode to Gray. The results of these two calls
  // are not checked.
  device->SetOption("mode", QStringLiteral("Color"));
  device->SetOption("three-pass", false);
  const QList<QPair<const char*, QVariant>> defaults = {
      {"mode", "Gray"}, {"depth", 8}, {"hand-scanner", false}, {"test-picture", "Solid black"},
      {"read-return-value", "Default"}, {"ppl-loss", 0}, {"read-limit", false}, {"read-delay", false}};
  // A default the backend refuses fails the calling test here, rather than skewing its picture
  // later.
  for (const auto& [option, value] : defaults) EXPECT_TRUE(device->SetOption(option, value)) << option;
  return device;
}

// Compares exact QRgb values, alpha included. It returns false at the first mismatch and true for
// an empty image.
bool AllPixels(const QImage& img, QRgb colour) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != colour) return false;
  return true;
}

TEST(SaneService, ListsTheTestDevicesSortedByName) {
  TSaneService& sane = TSaneService::Instance();
  // Devices are found in the background; QTRY keeps the event loop running for up to 30 s until
  // the list is known.
  QTRY_VERIFY_WITH_TIMEOUT(sane.DevicesKnown(), 30000);
  const QList<TSaneDeviceInfo> devices = sane.Devices();
  // Exactly the two test devices, test:0 before test:1.
  ASSERT_EQ(devices.size(), 2);
  EXPECT_EQ(devices[0].name, u"test:0");
  EXPECT_EQ(devices[1].name, u"test:1");
  EXPECT_EQ(sane.DeviceCount(), 2);
  EXPECT_TRUE(devices[0].Caption().contains(u"test:0"));

  // A second reading keeps the same list and says so.
  QSignalSpy changed(&sane, &TSaneService::DevicesChanged);
  // DevicesChanged must fire once even though the list comes back the same.
  sane.RefreshDevices();
  QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 30000);
  EXPECT_EQ(sane.DeviceCount(), 2);
}

TEST(SaneDevice, OpeningAnUnknownDeviceFails) {
  int status = kScanGood;
  // test:9 is not a device of the backend, so Open returns null and writes a failing status.
  EXPECT_EQ(TSaneDevice::Open(QStringLiteral("test:9"), &status), nullptr);
  EXPECT_NE(status, kScanGood);
}

TEST(SaneDevice, ModesMapToPixelTypes) {
  // Lineart, Binary and Halftone share type 0, Gray is 1, Color is 2, and a mode not in the table
  // gives -1.
  EXPECT_EQ(PixelTypeOfMode("Lineart"), 0);
  EXPECT_EQ(PixelTypeOfMode("Binary"), 0);
  EXPECT_EQ(PixelTypeOfMode("Halftone"), 0);
  EXPECT_EQ(PixelTypeOfMode("Gray"), 1);
  EXPECT_EQ(PixelTypeOfMode("Color"), 2);
  EXPECT_EQ(PixelTypeOfMode("Infrared"), -1);

  auto device = OpenTest();
  ASSERT_TRUE(device);
  // The device offers only Gray and Color, so type 0 is absent and the list follows the modes.
  EXPECT_EQ(device->PixelTypes(), (QList<int>{1, 2}));
  EXPECT_EQ(device->PixelType(), 1);
  EXPECT_TRUE(device->SetPixelType(2));
  EXPECT_EQ(device->PixelType(), 2);
  EXPECT_EQ(device->Option("mode").toString(), u"Color");
  // A refused pixel type leaves the mode as it was.
  EXPECT_FALSE(device->SetPixelType(0));  // no black-and-white mode on this device
  EXPECT_EQ(device->PixelType(), 2);
}

TEST(SaneDevice, ResolutionIsSetToTheNearestAllowedValueAndReadBack) {
  auto device = OpenTest("test:1");
  ASSERT_TRUE(device);
  // The backend starts at 50/65536 dpi, outside its own range 1..1200: unknown.
  EXPECT_FALSE(device->Resolution().has_value());
  // 240 lies in the range and is kept. 5000 is clamped to the maximum 1200 and 0 to the minimum 1,
  // each returned as the value set. YResolution follows the value set.
  EXPECT_EQ(device->SetResolution(240), 240);
  EXPECT_EQ(device->Resolution(), 240);
  EXPECT_EQ(device->YResolution(), 240);
  EXPECT_EQ(device->SetResolution(5000), 1200);
  EXPECT_EQ(device->SetResolution(0), 1);
}

TEST(SaneDevice, OptionsByNameAndDescriptorsInRussian) {
  auto device = OpenTest();
  ASSERT_TRUE(device);
  EXPECT_TRUE(device->SetOption("test-picture", QStringLiteral("Solid white")));
  EXPECT_EQ(device->Option("test-picture").toString(), u"Solid white");
  EXPECT_TRUE(device->SetOption("hand-scanner", true));
  EXPECT_EQ(device->Option("hand-scanner").toBool(), true);
  EXPECT_FALSE(device->SetOption("no-such-option", 1));
  EXPECT_FALSE(device->Option("no-such-option").isValid());
  EXPECT_FALSE(device->SetOption("test-picture", QStringLiteral("Nonsense")));

  // Options carry titles and groups translated into Russian. mode lists its strings, and
  // resolution has a constraint with bounds 1 and 1200.
  const QList<TSaneOption> options = device->Options();
  const auto mode = std::find_if(options.begin(), options.end(), [](const TSaneOption& o) { return o.name == u"mode"; });
  ASSERT_NE(mode, options.end());
  EXPECT_EQ(mode->title, u"Режим сканирования");
  EXPECT_EQ(mode->group, u"Режим сканирования");
  EXPECT_EQ(mode->strings, (QStringList{"Gray", "Color"}));
  EXPECT_EQ(mode->value.toString(), u"Gray");
  EXPECT_TRUE(mode->settable);
  const auto res = std::find_if(options.begin(), options.end(), [](const TSaneOption& o) { return o.name == u"resolution"; });
  ASSERT_NE(res, options.end());
  EXPECT_EQ(res->constraint, 1);
  EXPECT_EQ(res->min, 1);
  EXPECT_EQ(res->max, 1200);
}

struct ScanCase {
  const char* what;
  QList<QPair<const char*, QVariant>> options;
  // Expected picture size in pixels; it holds only at the 100 dpi set below.
  int width, height;
  QImage::Format format;
  QRgb colour;  // every pixel; 0 to skip
};

TEST(SaneDevice, AcquireGivesThePictureInEveryFrameLayout) {
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
  // The default page at 100 dpi is 314 by 393. The hand scanner reports no height in advance and
  // delivers 433 by 669. ppl-loss 7 pads each line, leaving 314 - 7 = 307 pixels. 16-bit depths
  // come out in 8-bit formats and 1-bit in Format_Mono.
  const QList<ScanCase> cases = {
      {"colour", {{"mode", "Color"}}, 314, 393, QImage::Format_RGB888, black},
      {"grey", {}, 314, 393, QImage::Format_Grayscale8, black},
      {"1-bit grey is black on 1", {{"depth", 1}}, 314, 393, QImage::Format_Mono, black},
      {"1-bit white", {{"depth", 1}, {"test-picture", "Solid white"}}, 314, 393, QImage::Format_Mono, white},
      {"16-bit grey", {{"depth", 16}, {"test-picture", "Solid white"}}, 314, 393, QImage::Format_Grayscale8, white},
      {"16-bit colour", {{"mode", "Color"}, {"depth", 16}, {"test-picture", "Solid white"}}, 314, 393, QImage::Format_RGB888, white},
      {"hand-scanner: unknown height", {{"hand-scanner", true}}, 433, 669, QImage::Format_Grayscale8, black},
      {"three-pass", {{"mode", "Color"}, {"three-pass", true}, {"test-picture", "Solid white"}}, 314, 393, QImage::Format_RGB888, white},
      {"padding at line ends", {{"ppl-loss", 7}}, 307, 393, QImage::Format_Grayscale8, black},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto device = OpenTest();
    ASSERT_TRUE(device);
    for (const auto& [name, value] : c.options) ASSERT_TRUE(device->SetOption(name, value)) << name;
    // The resolution is set after the options and must be taken exactly, or the sizes above would
    // not match.
    ASSERT_EQ(device->SetResolution(100), 100);
    QSignalSpy progress(device.get(), &TSaneDevice::Progress);
    const TScanResult r = device->Acquire();
    ASSERT_EQ(r.status, kScanGood) << r.Text().toStdString();
    EXPECT_EQ(r.image.width(), c.width);
    EXPECT_EQ(r.image.height(), c.height);
    EXPECT_EQ(r.image.format(), c.format);
    EXPECT_EQ(r.dpi, 100);
    EXPECT_TRUE(AllPixels(r.image, c.colour));
    // There must be at least a starting and a finishing report, and the last one must be 100
    // percent.
    ASSERT_GE(progress.count(), 2);
    EXPECT_EQ(progress.last().at(0).toInt(), 100);
  }
}

TEST(SaneDevice, ThreePassGivesTheSamePictureAsOnePass) {
  // Each scan opens a fresh device with the colour pattern at 50 dpi, so only the given options
  // differ between scans.
  auto scan = [](QList<QPair<const char*, QVariant>> options) {
    auto device = OpenTest();
    device->SetOption("mode", QStringLiteral("Color"));
    device->SetOption("test-picture", QStringLiteral("Color pattern"));
    for (const auto& [name, value] : options) EXPECT_TRUE(device->SetOption(name, value)) << name;
    device->SetResolution(50);
    return device->Acquire();
  };
  const TScanResult plain = scan({});
  ASSERT_EQ(plain.status, kScanGood);
  // This guards against a uniform picture, which would make the comparison below pass trivially.
  ASSERT_FALSE(AllPixels(plain.image, plain.image.pixel(0, 0)));  // a real pattern
  for (const char* order : {"RGB", "BGR", "GRB"}) {
    // Whatever the order of the colour passes, the assembled image must match the one-pass picture
    // pixel for pixel.
    const TScanResult threePass = scan({{"three-pass", true}, {"three-pass-order", QString::fromLatin1(order)}});
    ASSERT_EQ(threePass.status, kScanGood);
    EXPECT_EQ(threePass.image, plain.image) << order;
  }
}

TEST(SaneDevice, FailuresGiveTheirTextAndNoPicture) {
  // read-return-value makes the test backend return that status from its read; each status has its
  // own Russian text in the result.
  const QList<QPair<const char*, QString>> cases = {
      {"SANE_STATUS_JAMMED", "Бумага застряла"},
      {"SANE_STATUS_CANCELLED", "Сканирование отменено"},
      {"SANE_STATUS_NO_DOCS", "В устройстве подачи нет листов"},
      {"SANE_STATUS_COVER_OPEN", "Крышка сканера открыта"},
      {"SANE_STATUS_IO_ERROR", "Ошибка связи со сканером"},
      {"SANE_STATUS_EOF", "Сканер не передал изображение"},
  };
  for (const auto& [code, text] : cases) {
    SCOPED_TRACE(code);
    auto device = OpenTest();
    ASSERT_TRUE(device->SetOption("read-return-value", QString::fromLatin1(code)));
    const TScanResult r = device->Acquire();
    EXPECT_NE(r.status, kScanGood);
    EXPECT_EQ(r.Text(), text);
    // A failed scan carries no partial picture.
    EXPECT_TRUE(r.image.isNull());
    // The device scans again after the fault.
    ASSERT_TRUE(device->SetOption("read-return-value", QStringLiteral("Default")));
    EXPECT_EQ(device->Acquire().status, kScanGood);
  }
}

TEST(SaneDevice, CancelStopsARunningScan) {
  auto device = OpenTest();
  // Reads of 64 bytes with a delay after each stretch out the scan, so it is still running when
  // the first percent is reported.
  ASSERT_TRUE(device->SetOption("read-limit", true));
  ASSERT_TRUE(device->SetOption("read-limit-size", 64));
  ASSERT_TRUE(device->SetOption("read-delay", true));
  ASSERT_TRUE(device->SetOption("read-delay-duration", 2000));
  device->SetResolution(300);
  // The test backend delivers this page in a few tens of milliseconds: a cancel that waited for
  // the interface thread's turn could come after the last line on a busy machine. Asked on the
  // scanning thread as the first percent is reported (Cancel only raises a flag), it always
  // lands before the next read, whatever the load.
  QObject::connect(
      device.get(), &TSaneDevice::Progress, device.get(),
      [&](int percent) {
        // Because of Qt::DirectConnection this runs on the scanning thread, inside Acquire.
        if (percent >= 1) device->Cancel();
      },
      Qt::DirectConnection);
  const TScanResult r = device->Acquire();
  // Acquire returns the cancel status and its text instead of a picture, and the device is free
  // again afterwards.
  EXPECT_EQ(r.status, kScanCancelled);
  EXPECT_EQ(r.Text(), u"Сканирование отменено");
  EXPECT_TRUE(r.image.isNull());
  EXPECT_FALSE(device->Busy());
}

TEST(ScanFrames, PaddingShortLinesAndUnknownFormats) {
  int status = -1;
  // 16-bit grey in host order, two pixels and two padding bytes per line, half a third line.
  QByteArray data;
  for (quint16 v : {quint16(0x1234), quint16(0xff00), quint16(0xdead), quint16(0x0102), quint16(0x0304),
                    quint16(0xbeef), quint16(0x7777)})
    data.append(reinterpret_cast<const char*>(&v), 2);
  data.chop(0);
  // At six bytes a line, line one holds 0x1234 and 0xff00 with 0xdead as padding, and line two
  // holds 0x0102 and 0x0304 with 0xbeef as padding. The two 0x55 bytes are too few for a third
  // line, so the height is 2.
  TScanFrame gray{0, 6, 2, -1, 16, data.left(12) + QByteArray(2, '\x55')};
  QImage img = AssembleScan({gray}, &status);
  ASSERT_EQ(status, kScanGood);
  EXPECT_EQ(img.size(), QSize(2, 2));
  // Grey is the high byte of each 16-bit value: 0x1234 gives 0x12 and 0x0102 gives 0x01.
  EXPECT_EQ(qGray(img.pixel(0, 0)), 0x12);
  EXPECT_EQ(qGray(img.pixel(1, 0)), 0xff);
  EXPECT_EQ(qGray(img.pixel(0, 1)), 0x01);
  EXPECT_EQ(qGray(img.pixel(1, 1)), 0x03);

  // 1-bit colour: a set bit is full intensity of its channel.
  TScanFrame rgb{1, 1, 2, 1, 1, QByteArray(1, char(0b10001100))};
  // Bits are read from the top: 1 0 0 makes the first pixel red and 0 1 1 makes the second cyan;
  // the last two bits are unused.
  img = AssembleScan({rgb}, &status);
  ASSERT_EQ(status, kScanGood);
  EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(1, 0), qRgb(0, 255, 255));

  // Three bytes are less than one four-byte line, so there is no picture at all.
  EXPECT_TRUE(AssembleScan({TScanFrame{0, 4, 4, 2, 8, QByteArray(3, 0)}}, &status).isNull());
  EXPECT_EQ(status, kScanNoPicture);
  // A depth of 4 is refused as a format.
  EXPECT_TRUE(AssembleScan({TScanFrame{0, 4, 4, 2, 4, QByteArray(8, 0)}}, &status).isNull());
  EXPECT_EQ(status, kScanBadFormat);
  EXPECT_TRUE(AssembleScan({TScanFrame{0, 2, 4, 2, 8, QByteArray(8, 0)}}, &status).isNull());
  EXPECT_EQ(status, kScanBadFormat);  // four pixels do not fit a line of two bytes
  TScanFrame red{2, 1, 1, 1, 8, QByteArray(1, 9)};
  // Three passes of one channel, with no green or blue, give no picture.
  EXPECT_TRUE(AssembleScan({red, red, red}, &status).isNull());
  EXPECT_EQ(status, kScanNoPicture);  // three red passes, no green or blue
  // An empty frame list gives no picture either.
  EXPECT_TRUE(AssembleScan({}, &status).isNull());
  EXPECT_EQ(status, kScanNoPicture);
}

TEST(SaneCatalogue, ReadsTheCatalogueAndRefusesOtherFiles) {
  // A known title is translated; an unknown one comes back unchanged.
  EXPECT_EQ(SaneTranslate("Scan resolution"), u"Разрешение сканирования");
  EXPECT_EQ(SaneTranslate("No such title"), u"No such title");
  QTemporaryDir dir;
  QFile junk(dir.filePath("junk.mo"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray("\xde\x12\x04\x95\0\0\0\0\xff\xff\xff\x7f\x1c\0\0\0\x1c\0\0\0", 20) + QByteArray(16, '\xff'));
  junk.close();
  // A file the reader cannot use and a missing file both give an empty catalogue rather than an
  // error.
  EXPECT_TRUE(ReadMoCatalogue(junk.fileName()).isEmpty());
  EXPECT_TRUE(ReadMoCatalogue(dir.filePath("missing.mo")).isEmpty());
}

}  // namespace
}  // namespace kelpo
