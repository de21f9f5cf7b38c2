#include "platform/ui/kelpoapplication.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <exception>

#include "platform/ui/dialogservice.h"

namespace kelpo {

KelpoApplication::KelpoApplication(int& argc, char** argv) : QApplication(argc, argv) {
  auto* translator = new QTranslator(this);
  if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    installTranslator(translator);
}

bool KelpoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowCurrentException();
    return false;
  }
}

void KelpoApplication::ShowCurrentException() {
  try {
    throw;
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowError(QStringLiteral("Неизвестная ошибка"));
  }
}

}  // namespace kelpo
