#pragma once
// A temporary program folder for one test: ProgramFolder() points at it while the object
// lives, and the global state starts from its initial values.
#include <QFile>
#include <QTemporaryDir>

#include "common/programfolder.h"
#include "common/vars.h"

namespace kelpo::test {

class TempProgramFolder {
 public:
  explicit TempProgramFolder(const QString& userName = QStringLiteral("tester")) {
    ResetGlobalState();
    WinUserName = userName;
    SetProgramFolder(dir_.path());
  }
  ~TempProgramFolder() {
    SetProgramFolder(QString());
    ResetGlobalState();
  }
  QString path(const QString& name = QString()) const { return dir_.path() + QLatin1Char('/') + name; }
  void write(const QString& name, const QByteArray& content) const {
    QFile f(path(name));
    f.open(QIODevice::WriteOnly);
    f.write(content);
  }
  QByteArray read(const QString& name) const {
    QFile f(path(name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }

 private:
  QTemporaryDir dir_;
};

}  // namespace kelpo::test
