#include "platform/print/printjob.h"

#include <cups/cups.h>

#include <QFile>
#include <QPageRanges>
#include <QPrinter>

namespace kelpo {
namespace {

PrintSubmitter& Submitter() {
  static PrintSubmitter submitter;
  return submitter;
}

bool CupsSubmit(const TPrintJob& job, QString& error) {
  QByteArray destination = job.choice.printer.toUtf8();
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
  for (const auto& [name, value] : CupsOptions(job))
    count = cupsAddOption(name.constData(), value.constData(), count, &options);
  const int id = cupsPrintFile(destination.constData(), QFile::encodeName(job.pdf).constData(),
                               job.title.toUtf8().constData(), count, options);
  cupsFreeOptions(count, options);
  if (id > 0) return true;
  error = QStringLiteral("Принтер «%1» не принял задание: %2")
              .arg(QString::fromUtf8(destination), QString::fromUtf8(cupsLastErrorString()));
  return false;
}

}  // namespace

TPrintChoice PrintChoiceOf(const QPrinter& printer) {
  TPrintChoice choice;
  if (printer.outputFormat() == QPrinter::PdfFormat)
    choice.outputFile = printer.outputFileName();
  else
    choice.printer = printer.printerName();
  choice.copies = qMax(1, printer.copyCount());
  choice.collate = printer.collateCopies();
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
  options.emplace_back("copies", QByteArray::number(qMax(1, c.copies)));
  if (c.copies > 1)
    options.emplace_back("multiple-document-handling", c.collate ? "separate-documents-collated-copies"
                                                                 : "separate-documents-uncollated-copies");
  if (!c.pageRanges.isEmpty()) options.emplace_back("page-ranges", c.pageRanges.toLatin1());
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
  error.clear();
  return Submitter() ? Submitter()(job, error) : CupsSubmit(job, error);
}

void SetPrintSubmitter(PrintSubmitter submitter) { Submitter() = std::move(submitter); }

}  // namespace kelpo
