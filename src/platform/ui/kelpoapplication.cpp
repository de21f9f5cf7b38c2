#include "platform/ui/kelpoapplication.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>
#include <utility>

#include "platform/system/programend.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {
namespace {

// Texts of Qt's file dialogs that Qt's own Russian translation lacks: the type column's words.
class MissingQtTexts final : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    static const std::pair<const char*, const char*> texts[] = {
        {"Folder", "Папка"}, {"Drive", "Диск"}, {"Shortcut", "Ярлык"}, {"Unknown", "Неизвестно"}};
    for (const auto& [english, russian] : texts)
      if (qstrcmp(source, english) == 0) return QString::fromUtf8(russian);
    return {};
  }
};

}  // namespace

KelpoApplication::KelpoApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // Qt's own texts (standard buttons, the web views' context menu, the players) in Russian,
  // and Russian dates, numbers and month names in Qt's dialogs, whatever the system's language.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  for (const char* module : {"qtbase", "qtwebengine", "qtmultimedia"}) {
    auto* translator = new QTranslator(this);
    if (translator->load(QLatin1String(module) + QStringLiteral("_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      installTranslator(translator);
    else
      delete translator;
  }
  installTranslator(new MissingQtTexts(this));
  // On an ending signal every box that is open closes without its action.
  connect(&ProgramEnd::Instance(), &ProgramEnd::requested, this, &CloseOpenDialogs);
}

bool KelpoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowCurrentException();
    return false;
  }
}

void KelpoApplication::ShowCurrentException() { ShowError(CurrentExceptionText()); }

QString CurrentExceptionText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Неизвестная ошибка");
  }
}

}  // namespace kelpo
