#pragma once
// One open SANE device. Every call runs on the SANE thread (TSaneService); the object itself
// belongs to the thread that opened it, where its signals arrive.
#include <QImage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <memory>
#include <optional>

namespace kelpo {

// Pixel types as the scan dialog numbers them: 0 black-and-white, 1 grey, 2 colour.
// The mode names Lineart, Binary and Halftone give 0, Gray 1, Color 2; others are not offered.
int PixelTypeOfMode(const QString& mode);

// What the options dialog needs of one option.
struct TSaneOption {
  int index = 0;
  QString name;
  QString title;        // in Russian where the sane-backends catalogue has it
  QString description;
  QString group;        // the title of the group it stands in
  int type = 0;         // SANE_Value_Type: 0 bool, 1 int, 2 fixed, 3 string, 4 button
  int unit = 0;         // SANE_Unit
  int size = 0;         // values: size / sizeof(SANE_Word) for int and fixed
  bool settable = false;
  bool advanced = false;
  bool active = true;
  int constraint = 0;   // 0 none, 1 range, 2 word list, 3 string list
  double min = 0, max = 0, quant = 0;
  QList<double> words;
  QStringList strings;
  QVariant value;       // bool, int, double or QString; a list for vectors
};

// The outcome of one scan.
struct TScanResult {
  int status = 0;   // TScanStatus
  QImage image;     // null unless status is kScanGood
  int dpi = 0;      // the device's resolution, 0 when unknown
  QString Text() const;  // ScanStatusText(status)
};

class TSaneDevice : public QObject {
  Q_OBJECT
 public:
  // Opens a device by name; null and *status set on failure.
  static std::unique_ptr<TSaneDevice> Open(const QString& name, int* status = nullptr);
  ~TSaneDevice() override;

  QString Name() const { return name_; }

  // Pixel types offered by the "mode" option, in the device's order, and the current one
  // (-1 when the current mode is none of them).
  QList<int> PixelTypes() const;
  int PixelType() const;
  bool SetPixelType(int pixelType);

  // The current horizontal (vertical) resolution in dpi; none when the device has no
  // resolution or its value lies outside what the option allows.
  std::optional<int> Resolution() const;
  std::optional<int> YResolution() const;
  // Sets x and y to the allowed value nearest to dpi and returns the horizontal value read
  // back (0 when the device has no resolution).
  int SetResolution(int dpi);

  // Any option by name: bool, int, double (fixed) or QString; invalid when missing.
  QVariant Option(const QString& name) const;
  bool SetOption(const QString& name, const QVariant& value);
  QList<TSaneOption> Options() const;

  // Starts a scan on the SANE thread; Progress and then Finished arrive on this object's
  // thread. Acquire does the same and waits, keeping this thread's events going.
  void StartAcquire();
  TScanResult Acquire();
  // Asks the running scan to stop after the current read; Finished follows with
  // kScanCancelled.
  void Cancel();
  bool Busy() const { return busy_; }

 signals:
  void Progress(int percent);
  void Finished(const kelpo::TScanResult& result);

 private:
  TSaneDevice(void* handle, const QString& name);
  TScanResult Scan();  // on the SANE thread

  void* handle_ = nullptr;
  QString name_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> busy_{false};
};

}  // namespace kelpo

Q_DECLARE_METATYPE(kelpo::TScanResult)
