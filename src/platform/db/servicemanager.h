#pragma once
// A login to a Firebird server's services manager over TCP, in place of the server-properties
// component. It always goes through the client's remote provider: unlike Database it forces no
// embedded engine. User-interface thread only (the layer's shared status object).
#include <QString>

namespace Firebird {
class IService;
}

namespace kelpo::db {

class ServiceManager {
 public:
  // Attaches to "<host>/<port>:service_mgr" with the login in the services parameter block.
  // host is an IPv4 address or an IPv6 one in brackets ("[::1]"). Throws DbError when the
  // server does not answer or refuses the login.
  ServiceManager(const QString& host, int port, const QString& user, const QString& password);
  ~ServiceManager();  // detaches; never throws
  ServiceManager(ServiceManager&& other) noexcept;
  ServiceManager& operator=(ServiceManager&& other) noexcept;
  ServiceManager(const ServiceManager&) = delete;
  ServiceManager& operator=(const ServiceManager&) = delete;

  // The server's version text, e.g. "LI-V3.0.11.33637 Firebird 3.0". Throws DbError.
  QString ServerVersion();

  // Ends the login; later calls throw. Throws DbError when the server reports a failure.
  void Detach();

 private:
  Firebird::IService* service_ = nullptr;
};

// One services login that reads the version and detaches.
QString ReadServerVersion(const QString& host, int port, const QString& user, const QString& password);

}  // namespace kelpo::db
