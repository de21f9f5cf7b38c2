/*
 * Keeps a table of named child roles and starts this same executable as a child that plays one of
 * them. Registration and lookup share one map built on first use, so roles can be registered from
 * static initializers in any order.
 */
#include "support/childrole.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>

namespace kelpo::test {
namespace {
QMap<QByteArray, ChildRole>& roles() {
  static QMap<QByteArray, ChildRole> map;
  return map;
}
}  // namespace

bool RegisterChildRole(const char* name, ChildRole role) {
  roles().insert(QByteArray(name), std::move(role));
  return true;
}

ChildRole FindChildRole(const QByteArray& name) { return roles().value(name); }

void StartChildRole(QProcess& process, const QByteArray& role, const QProcessEnvironment& env,
                    const QString& wrapper, const QStringList& wrapperArgs) {
  QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
  for (const QString& key : env.keys()) all.insert(key, env.value(key));
  // Inserted after the caller's env, so this role name wins over any KELPO_CHILD_ROLE that env
  // carries.
  all.insert(QStringLiteral("KELPO_CHILD_ROLE"), QString::fromLatin1(role));
  process.setProcessEnvironment(all);
  const QString self = QCoreApplication::applicationFilePath();
  if (wrapper.isEmpty()) {
    process.start(self, {});
  } else {
    process.start(wrapper, QStringList(wrapperArgs) << self);
  }
}

}  // namespace kelpo::test
