/*
 * Process-wide service that runs every SANE call on one QThread, through a worker QObject living
 * on that thread. Post queues a function to the worker; Call runs it there and waits, or runs it
 * directly when already on that thread. Construction starts the thread and queues sane_init
 * followed by the first device read, so DevicesKnown stays false until that work has run. devices_
 * and known_ are shared across threads under mutex_, while initialised_ is touched only on the
 * SANE thread.
 */
#include "platform/scan/saneservice.h"

#include <sane/sane.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>

namespace kelpo {

namespace {
TSaneService* g_service = nullptr;
}

QString TSaneDeviceInfo::Caption() const {
  const QString maker = QStringList{vendor, model}.join(QLatin1Char(' ')).trimmed();
  return maker.isEmpty() ? name : maker + QStringLiteral(" (") + name + QLatin1Char(')');
}

TSaneService& TSaneService::Instance() {
  if (!g_service) {
    g_service = new TSaneService;
    // The post routine runs when the QCoreApplication is destroyed, and that is when sane_exit
    // happens.
    qAddPostRoutine(&TSaneService::Shutdown);
  }
  return *g_service;
}

TSaneService::TSaneService() {
  thread_ = new QThread;
  thread_->setObjectName(QStringLiteral("SANE"));
  worker_ = new QObject;
  worker_->moveToThread(thread_);
  thread_->start();
  Post([this] {
    SANE_Int version = 0;
    initialised_ = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    ReadDevices();
  });
}

TSaneService::~TSaneService() {
  // sane_exit must run on the SANE thread before the thread is told to quit, so it is a blocking
  // Call.
  Call([this] {
    if (initialised_) sane_exit();
    initialised_ = false;
  });
  thread_->quit();
  thread_->wait();
  delete worker_;
  delete thread_;
}

void TSaneService::Shutdown() {
  delete g_service;
  g_service = nullptr;
}

QList<TSaneDeviceInfo> TSaneService::Devices() const {
  QMutexLocker lock(&mutex_);
  return devices_;
}

int TSaneService::DeviceCount() const {
  QMutexLocker lock(&mutex_);
  return int(devices_.size());
}

bool TSaneService::DevicesKnown() const {
  QMutexLocker lock(&mutex_);
  return known_;
}

void TSaneService::RefreshDevices() {
  Post([this] { ReadDevices(); });
}

void TSaneService::ReadDevices() {
  QList<TSaneDeviceInfo> list;
  const SANE_Device** devices = nullptr;
  // SANE_FALSE asks for network devices too. When SANE did not initialise or the call fails, an
  // empty list is still stored, marked known and announced.
  if (initialised_ && sane_get_devices(&devices, SANE_FALSE) == SANE_STATUS_GOOD && devices) {
    for (int i = 0; devices[i]; ++i) {
      const SANE_Device* d = devices[i];
      list.append({QString::fromUtf8(d->name), QString::fromUtf8(d->vendor),
                   QString::fromUtf8(d->model), QString::fromUtf8(d->type)});
    }
  }
  std::sort(list.begin(), list.end(),
            [](const TSaneDeviceInfo& a, const TSaneDeviceInfo& b) { return a.name < b.name; });
  {
    QMutexLocker lock(&mutex_);
    devices_ = list;
    known_ = true;
  }
  // Emitted from the SANE thread, so receivers on other threads get it queued under the default
  // connection type.
  emit DevicesChanged();
}

bool TSaneService::OnSaneThread() const { return QThread::currentThread() == thread_; }

void TSaneService::Post(std::function<void()> f) {
  QMetaObject::invokeMethod(worker_, std::move(f), Qt::QueuedConnection);
}

void TSaneService::RunBlocking(const std::function<void()>& f) {
  // Capturing f by reference works only because the blocking connection waits until the call
  // returns. Used from the SANE thread itself, it would deadlock, which is why Call checks
  // OnSaneThread first.
  QMetaObject::invokeMethod(worker_, [&f] { f(); }, Qt::BlockingQueuedConnection);
}

}  // namespace kelpo
