#pragma once
// The print dialog of the program (printer or "Печать в файл (PDF)", copies, page range,
// duplex), replaceable like the message boxes so that tests can answer it.
#include "platform/print/printjob.h"

class QWidget;

namespace kelpo {

class PrintDialogService {
 public:
  virtual ~PrintDialogService() = default;
  // Asks for the choices of printing a document of pageCount pages; false when cancelled.
  virtual bool Choose(QWidget* parent, int pageCount, TPrintChoice& choice) = 0;
};

// The service in use. Not owned; nullptr restores Qt's print dialog.
void SetPrintDialogService(PrintDialogService* service);
PrintDialogService& PrintDialogs();

}  // namespace kelpo
