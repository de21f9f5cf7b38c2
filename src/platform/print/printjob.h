#pragma once
// A finished PDF on its way to a printer: what the user chose in the print dialog and what the
// CUPS client library is told. The PDF goes to CUPS as it is (no pages are drawn again here), so
// its pages keep their own size, margins and vector text.
#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QPrinter;

namespace kelpo {

enum class TDuplex { PrinterDefault, OneSided, LongEdge, ShortEdge };

struct TPrintChoice {
  QString printer;     // the CUPS destination; empty: the system's default printer
  QString outputFile;  // set when the user chose "Печать в файл (PDF)": the PDF is written there
  int copies = 1;
  bool collate = true;
  QString pageRanges;  // "2-5,7" (pages counted from 1); empty: every page
  TDuplex duplex = TDuplex::PrinterDefault;
  bool reverse = false;    // last page first
  bool grayscale = false;  // "Оттенки серого"
};

// What the print dialog left in printer.
TPrintChoice PrintChoiceOf(const QPrinter& printer);

struct TPrintJob {
  QString pdf;    // the file sent
  QString title;  // the job's name in the printer's queue
  TPrintChoice choice;
};

// The job's options as CUPS names them ("copies", "page-ranges", "sides", ...).
std::vector<std::pair<QByteArray, QByteArray>> CupsOptions(const TPrintJob& job);

// The Russian cause of a failed job for CUPS's status (an ipp_status_t) on printer, followed by
// CUPS's own text, which is English and often misleading alone ("No such file or directory" for
// a print service that has stopped).
QString CupsFailureText(int status, const QString& printer, const QString& cupsText);

// Sends the job; false with the reason (in Russian) in error. Tests replace the route with
// SetPrintSubmitter; the program's own sends the file through cupsPrintFile.
using PrintSubmitter = std::function<bool(const TPrintJob& job, QString& error)>;
bool SubmitPrintJob(const TPrintJob& job, QString& error);
// An empty submitter restores the CUPS route.
void SetPrintSubmitter(PrintSubmitter submitter);

}  // namespace kelpo
