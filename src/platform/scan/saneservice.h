#pragma once
// The one thread that makes every SANE call: sane_init when the service starts, sane_exit when
// the application ends. It reads the device list (network discovery can take seconds) in the
// background and keeps it, so the user-interface thread never waits for it.
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <functional>
#include <type_traits>

class QThread;

namespace kelpo {

struct TSaneDeviceInfo {
  QString name;    // what sane_open takes, e.g. "test:0"
  QString vendor;
  QString model;
  QString type;
  // What a scanner list shows: vendor and model, then the name.
  QString Caption() const;
};

class TSaneService : public QObject {
  Q_OBJECT
 public:
  // The service of the process; the first call starts the thread and the first device list.
  static TSaneService& Instance();

  // The last list read, sorted by device name so that stored indexes stay stable.
  QList<TSaneDeviceInfo> Devices() const;
  int DeviceCount() const;
  bool DevicesKnown() const;  // a list has arrived

  // Reads the list again in the background; DevicesChanged follows.
  void RefreshDevices();

  // Runs f on the SANE thread and waits for it (directly when already there).
  template <class F>
  auto Call(F f) -> decltype(f()) {
    using R = decltype(f());
    if (OnSaneThread()) return f();
    if constexpr (std::is_void_v<R>) {
      RunBlocking([&] { f(); });
    } else {
      R result{};
      RunBlocking([&] { result = f(); });
      return result;
    }
  }
  // Runs f on the SANE thread later.
  void Post(std::function<void()> f);
  bool OnSaneThread() const;

 signals:
  void DevicesChanged();

 private:
  TSaneService();
  ~TSaneService() override;
  void RunBlocking(const std::function<void()>& f);
  void ReadDevices();  // on the SANE thread
  static void Shutdown();

  QThread* thread_ = nullptr;
  QObject* worker_ = nullptr;  // lives on thread_, the context of the posted calls
  mutable QMutex mutex_;
  QList<TSaneDeviceInfo> devices_;
  bool known_ = false;
  bool initialised_ = false;
};

}  // namespace kelpo
