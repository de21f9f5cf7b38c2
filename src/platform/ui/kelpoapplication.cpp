#include "platform/ui/kelpoapplication.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <exception>

#include "platform/ui/dialogservice.h"

namespace kelpo {

KelpoApplication::KelpoApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // Qt's own texts (standard buttons, the web views' context menu, the players) in Russian,
  // whatever the system's language.
  for (const char* module : {"qtbase", "qtwebengine", "qtmultimedia"}) {
    auto* translator = new QTranslator(this);
    if (translator->load(QLatin1String(module) + QStringLiteral("_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      installTranslator(translator);
    else
      delete translator;
  }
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
