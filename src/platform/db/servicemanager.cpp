/*
 * Attaches to a server's services manager through the Firebird interfaces with the login in a
 * services parameter block, asks for the server version and reads it from the reply buffer. One
 * object owns the IService pointer: a move hands it over, and the destructor and move assignment
 * detach it through fb::Finish.
 */
#include "platform/db/servicemanager.h"

#include <ibase.h>

#include <QByteArray>

#include "platform/db/fbclient.h"

namespace kelpo::db {

using namespace Firebird;

namespace {

// Reads the text of one item from a services reply: a tag, a two-byte little-endian length,
// the bytes.
QString replyText(const unsigned char* reply, size_t size, unsigned char tag) {
  // Items are walked until isc_info_end, truncation, an error item or a length past the buffer.
  // Example: length bytes 0x05 0x00 give 5.
  size_t pos = 0;
  while (pos < size && reply[pos] != isc_info_end) {
    const unsigned char item = reply[pos++];
    if (item == isc_info_truncated || item == isc_info_error || pos + 2 > size) break;
    const size_t length = size_t(reply[pos]) | (size_t(reply[pos + 1]) << 8);
    pos += 2;
    if (pos + length > size) break;
    if (item == tag) return QString::fromUtf8(reinterpret_cast<const char*>(reply + pos), qsizetype(length));
    pos += length;
  }
  // A missing tag or a cut-off reply ends here.
  throw DbError(QStringLiteral("Сервер не сообщил свою версию"));
}

}  // namespace

ServiceManager::ServiceManager(const QString& host, int port, const QString& user, const QString& password) {
  const QByteArray name = (host + QLatin1Char('/') + QString::number(port) + QStringLiteral(":service_mgr")).toUtf8();
  // The UTF-8 bytes live in locals so the pointers given to insertString stay valid.
  const QByteArray userBytes = user.toUtf8();
  const QByteArray passwordBytes = password.toUtf8();
  IXpbBuilder* spb = nullptr;
  try {
    service_ = fb::Call([&] {
      spb = fb::Util()->getXpbBuilder(fb::Status(), IXpbBuilder::SPB_ATTACH, nullptr, 0);
      spb->insertString(fb::Status(), isc_spb_user_name, userBytes.constData());
      spb->insertString(fb::Status(), isc_spb_password, passwordBytes.constData());
      return fb::Provider()->attachServiceManager(fb::Status(), name.constData(), spb->getBufferLength(fb::Status()),
                                                  spb->getBuffer(fb::Status()));
    });
  } catch (...) {
    // The builder is disposed on both paths; spb is still nullptr when getting the builder failed.
    if (spb) spb->dispose();
    throw;
  }
  spb->dispose();
}

ServiceManager::~ServiceManager() {
  fb::Finish(service_, [](IService* s, CheckStatusWrapper* st) { s->detach(st); });
}

ServiceManager::ServiceManager(ServiceManager&& other) noexcept : service_(other.service_) { other.service_ = nullptr; }

ServiceManager& ServiceManager::operator=(ServiceManager&& other) noexcept {
  // The check keeps self-assignment from detaching the handle it is about to keep.
  if (this != &other) {
    fb::Finish(service_, [](IService* s, CheckStatusWrapper* st) { s->detach(st); });
    service_ = other.service_;
    other.service_ = nullptr;
  }
  return *this;
}

QString ServiceManager::ServerVersion() {
  if (!service_) throw DbError(QStringLiteral("Нет соединения со службой сервера"));
  const unsigned char items[] = {isc_info_svc_server_version};
  // The zeroed buffer is scanned to its full size by replyText.
  unsigned char reply[1024] = {0};
  fb::Call([&] {
    service_->query(fb::Status(), 0, nullptr, sizeof items, items, sizeof reply, reply);
  });
  return replyText(reply, sizeof reply, isc_info_svc_server_version);
}

void ServiceManager::Detach() {
  if (!service_) return;
  fb::Call([&] { service_->detach(fb::Status()); });
  // When detach throws, the pointer stays set, so the destructor tries again.
  service_ = nullptr;  // released by a successful detach
}

QString ReadServerVersion(const QString& host, int port, const QString& user, const QString& password) {
  ServiceManager manager(host, port, user, password);
  const QString version = manager.ServerVersion();
  // Detaching explicitly lets a failure throw; the destructor would swallow it.
  manager.Detach();
  return version;
}

}  // namespace kelpo::db
