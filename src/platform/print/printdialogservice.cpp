/*
 * PrintDialogs returns the service set by SetPrintDialogService or, with none set, a static
 * built-in one that shows Qt's print dialog and reads its result with PrintChoiceOf.
 */
#include "platform/print/printdialogservice.h"

#include <QPrintDialog>
#include <QPrinter>

namespace kelpo {
namespace {

class QtPrintDialogs : public PrintDialogService {
 public:
  bool Choose(QWidget* parent, int pageCount, TPrintChoice& choice) override {
    // The printer is only asked for settings: nothing is drawn on it, so its resolution costs nothing.
    QPrinter printer(QPrinter::ScreenResolution);
    // Bounds are at least 1, so a document of 0 pages offers the range 1 to 1.
    printer.setFromTo(1, qMax(1, pageCount));
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setMinMax(1, qMax(1, pageCount));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCollateCopies);
    if (dialog.exec() != QDialog::Accepted) return false;
    choice = PrintChoiceOf(printer);
    return true;
  }
};

// Not owned; PrintDialogs falls back to the built-in service while this is null.
PrintDialogService* g_service = nullptr;

}  // namespace

void SetPrintDialogService(PrintDialogService* service) { g_service = service; }

PrintDialogService& PrintDialogs() {
  static QtPrintDialogs qt;
  return g_service ? *g_service : qt;
}

}  // namespace kelpo
