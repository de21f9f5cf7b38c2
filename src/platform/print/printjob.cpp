/*
 * Carries a print job from the dialog to CUPS: PrintChoiceOf reads the dialog's QPrinter into a
 * TPrintChoice, CupsOptions turns that choice into CUPS option pairs, and SubmitPrintJob sends the
 * PDF through a replaceable submitter, or through cupsPrintFile when none is set. A failed CUPS
 * send is reported as a Russian sentence from CupsFailureText.
 */
#include "platform/print/printjob.h"

#include <cups/cups.h>

#include <QFile>
#include <QPageRanges>
#include <QPrinter>

namespace kelpo {
namespace {

// The submitter lives in a function-local static, so it is set up on first use.
PrintSubmitter& Submitter() {
  static PrintSubmitter submitter;
  return submitter;
}

bool CupsServiceReachable() {
  // One blocking attempt with a 5000 ms timeout, at the server and port CUPS is configured for;
  // only whether it connects matters.
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
  if (!http) return false;
  httpClose(http);
  return true;
}

bool CupsSubmit(const TPrintJob& job, QString& error) {
  QByteArray destination = job.choice.printer.toUtf8();
  // With no printer chosen, the system default is used; with no default either, the job fails
  // before any option is built.
  if (destination.isEmpty()) {
    const char* fallback = cupsGetDefault();
    if (!fallback) {
      error = QStringLiteral("Принтер не выбран, а принтера по умолчанию в системе нет.");
      return false;
    }
    destination = fallback;
  }
  cups_option_t* options = nullptr;
  int count = 0;
  // cupsAddOption returns the grown count, which must go back into the next call and into
  // cupsFreeOptions.
  for (const auto& [name, value] : CupsOptions(job))
    count = cupsAddOption(name.constData(), value.constData(), count, &options);
  const int id = cupsPrintFile(destination.constData(), QFile::encodeName(job.pdf).constData(),
                               job.title.toUtf8().constData(), count, options);
  cupsFreeOptions(count, options);
  // A job id above 0 means CUPS queued the job.
  if (id > 0) return true;
  ipp_status_t status = cupsLastError();
  const QString cupsText = QString::fromUtf8(cupsLastErrorString());
  // CUPS names a print service it cannot reach by the system's error alone ("No such file or
  // directory" for a missing socket), as an internal error: a connection attempt tells.
  if (status == IPP_STATUS_ERROR_INTERNAL && !CupsServiceReachable()) status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
  error = CupsFailureText(status, QString::fromUtf8(destination), cupsText);
  return false;
}

}  // namespace

QString CupsFailureText(int status, const QString& printer, const QString& cupsText) {
  QString cause;
  // Each group of statuses maps to a sentence with one %1 for the printer; any status not listed
  // gets the general one.
  switch (status) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
      cause = QStringLiteral("Служба печати (CUPS) не запущена или недоступна: задание не отправлено на принтер «%1».");
      break;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
      cause = QStringLiteral("Принтер «%1» сейчас не принимает задания: его очередь остановлена в настройках печати.");
      break;
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
      cause = QStringLiteral("Принтер «%1» не найден среди принтеров системы.");
      break;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
      cause = QStringLiteral("Нет права печатать на принтере «%1».");
      break;
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_ERROR:
      cause = QStringLiteral("Принтер «%1» не умеет печатать файлы PDF.");
      break;
    case IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES:
    case IPP_STATUS_ERROR_CONFLICTING:
    case IPP_STATUS_ERROR_NOT_POSSIBLE:
      cause = QStringLiteral("Принтер «%1» не поддерживает выбранные настройки печати.");
      break;
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_TEMPORARY:
    case IPP_STATUS_ERROR_TOO_MANY_JOBS:
    case IPP_STATUS_ERROR_TIMEOUT:
      cause = QStringLiteral("Принтер «%1» занят или временно недоступен: повторите печать позже.");
      break;
    case IPP_STATUS_ERROR_DEVICE:
      cause = QStringLiteral("Принтер «%1» сообщил об ошибке устройства.");
      break;
    case IPP_STATUS_ERROR_REQUEST_ENTITY:
      cause = QStringLiteral("Задание слишком велико для принтера «%1».");
      break;
    default:
      cause = QStringLiteral("Принтер «%1» не принял задание.");
      break;
  }
  cause = cause.arg(printer);
  const QString details = cupsText.trimmed();
  // CUPS's text, when not blank, follows after a carriage return: printer P and text x give the
  // sentence naming P, then a line ending in x.
  return details.isEmpty() ? cause : cause + QStringLiteral("\rСообщение CUPS: ") + details;
}

TPrintChoice PrintChoiceOf(const QPrinter& printer) {
  TPrintChoice choice;
  // PDF output fills outputFile and leaves printer empty; any other output does the reverse.
  if (printer.outputFormat() == QPrinter::PdfFormat)
    choice.outputFile = printer.outputFileName();
  else
    choice.printer = printer.printerName();
  choice.copies = qMax(1, printer.copyCount());
  choice.collate = printer.collateCopies();
  // Ranges are kept only for an explicit range selection; otherwise pageRanges stays empty and
  // every page prints.
  if (printer.printRange() == QPrinter::PageRange && !printer.pageRanges().isEmpty())
    choice.pageRanges = printer.pageRanges().toString();
  switch (printer.duplex()) {
    case QPrinter::DuplexNone: choice.duplex = TDuplex::OneSided; break;
    case QPrinter::DuplexLongSide: choice.duplex = TDuplex::LongEdge; break;
    case QPrinter::DuplexShortSide: choice.duplex = TDuplex::ShortEdge; break;
    case QPrinter::DuplexAuto: choice.duplex = TDuplex::PrinterDefault; break;
  }
  choice.reverse = printer.pageOrder() == QPrinter::LastPageFirst;
  choice.grayscale = printer.colorMode() == QPrinter::GrayScale;
  return choice;
}

std::vector<std::pair<QByteArray, QByteArray>> CupsOptions(const TPrintJob& job) {
  const TPrintChoice& c = job.choice;
  std::vector<std::pair<QByteArray, QByteArray>> options;
  // copies is always sent, at least 1; collation is sent only with more than one copy.
  options.emplace_back("copies", QByteArray::number(qMax(1, c.copies)));
  if (c.copies > 1)
    options.emplace_back("multiple-document-handling", c.collate ? "separate-documents-collated-copies"
                                                                 : "separate-documents-uncollated-copies");
  if (!c.pageRanges.isEmpty()) options.emplace_back("page-ranges", c.pageRanges.toLatin1());
  // PrinterDefault sends no sides option and leaves duplex to the printer. Example: 3 uncollated
  // copies of pages 2-5 on the long edge give copies=3, the uncollated handling, page-ranges=2-5
  // and sides=two-sided-long-edge.
  switch (c.duplex) {
    case TDuplex::OneSided: options.emplace_back("sides", "one-sided"); break;
    case TDuplex::LongEdge: options.emplace_back("sides", "two-sided-long-edge"); break;
    case TDuplex::ShortEdge: options.emplace_back("sides", "two-sided-short-edge"); break;
    case TDuplex::PrinterDefault: break;
  }
  if (c.reverse) options.emplace_back("outputorder", "reverse");
  if (c.grayscale) options.emplace_back("print-color-mode", "monochrome");
  return options;
}

bool SubmitPrintJob(const TPrintJob& job, QString& error) {
  // Cleared first, so a successful send leaves no old text behind.
  error.clear();
  return Submitter() ? Submitter()(job, error) : CupsSubmit(job, error);
}

void SetPrintSubmitter(PrintSubmitter submitter) { Submitter() = std::move(submitter); }

}  // namespace kelpo
