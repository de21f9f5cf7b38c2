#pragma once
// The application object. An exception that escapes an event handler is shown in an error
// box and the program goes on; it never ends the process. Also loads Qt's Russian texts
// for the standard buttons, the web views and the players.
#include <QApplication>

namespace kelpo {

class KelpoApplication : public QApplication {
  Q_OBJECT
 public:
  KelpoApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

  // Shows the message of the exception currently being handled (call inside a catch).
  static void ShowCurrentException();
};

// The message of the exception currently being handled (call inside a catch).
QString CurrentExceptionText();

}  // namespace kelpo
