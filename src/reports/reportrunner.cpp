/*
 * Fills the placeholders of a report's parameter string, then either runs a template through the
 * PHP interpreter or builds the report server's query string. RunPhpReport fills the parameters
 * through FillReportParams, creates an empty output file, starts the interpreter with its standard
 * output sent there and waits in a local event loop. failureText then judges the run from its exit
 * status, exit code and file size. MakeReportUrl repeats the placeholder steps but puts query
 * fields such as "&ida=" in place of each placeholder.
 */
#include "reports/reportrunner.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSpinBox>
#include <QUrl>
#include <QUuid>
#include <cerrno>
#include <optional>

#include "common/fileprocs.h"
#include "common/filetypes.h"
#include "common/programfolder.h"
#include "common/tempfolder.h"
#include "controls/appwait.h"
#include "controls/waitguard.h"
#include "platform/system/endsignals.h"
#include "platform/system/systemerror.h"
#include "platform/ui/dialogservice.h"
#include "reports/integerintervalform.h"

namespace kelpo {
namespace {

// A preview never asks: its interval is always 1 to 20.
constexpr int kPreviewStart = 1;
constexpr int kPreviewEnd = 20;
constexpr qsizetype kMaxShownOutput = 2000;

// Every occurrence of pattern, comparing Latin letters without regard to case and every other
// character exactly, replaced by value. UpperLatin keeps the length, so positions carry over.
QString replaceLatinCaseless(const QString& text, const QString& pattern, const QString& value) {
  const QString upperPattern = UpperLatin(pattern);
  QString upper = UpperLatin(text);
  QString result = text;
  qsizetype from = 0;
  // Matches are found in the upper-cased copy, and both copies get the same replacement, so
  // positions stay aligned. Moving past the inserted value keeps a value that holds the pattern
  // from being replaced again. Example: ":ida,:IDA" with ":IDA"→"42" gives "42,:IDA" with from at
  // 2, then "42,42".
  while ((from = upper.indexOf(upperPattern, from, Qt::CaseSensitive)) >= 0) {
    result.replace(from, pattern.size(), value);
    upper.replace(from, pattern.size(), value);
    from += value.size();
  }
  return result;
}

// The ends of the interval that ":I1" and ":I2" stand for; nothing when the user cancelled.
std::optional<std::pair<int, int>> askInterval(bool preview) {
  if (preview) return std::pair{kPreviewStart, kPreviewEnd};
  TIntegerIntervalForm form(QApplication::activeWindow());
  if (form.exec() != QDialog::Accepted) return std::nullopt;
  return std::pair{form.cxSpinEdit1->value(), form.cxSpinEdit2->value()};
}

// With only one of the two present, no interval is asked and the placeholders stay in the text.
bool hasInterval(const QString& text) {
  return text.contains(QLatin1String(":I1"), Qt::CaseSensitive) &&
         text.contains(QLatin1String(":I2"), Qt::CaseSensitive);
}

QString lastPart(const QString& text) {
  const QString trimmed = text.trimmed();
  // Example: 5000 trimmed characters become "…" plus the last 2000.
  return trimmed.size() > kMaxShownOutput ? QStringLiteral("…") + trimmed.right(kMaxShownOutput) : trimmed;
}

QString readStart(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.read(kMaxShownOutput)).trimmed();
}

// Why a finished run gave no report, or empty when it did.
QString failureText(const QProcess& process, const QString& templatePath, const QString& htmlFile,
                    const QString& errors) {
  const QString name = QFileInfo(templatePath).fileName();
  const qint64 written = QFileInfo(htmlFile).size();
  QString what;
  // Checked in this order: a crash, a nonzero exit code, then an output file of size 0 (also when
  // it is missing). Only a clean exit that wrote something gives empty.
  if (process.exitStatus() == QProcess::CrashExit)
    what = QStringLiteral("Шаблон отчёта «%1» аварийно прервался.").arg(name);
  else if (process.exitCode() != 0)
    what = QStringLiteral("Шаблон отчёта «%1» завершился с ошибкой (код %2).").arg(name).arg(process.exitCode());
  else if (written <= 0)
    what = QStringLiteral("Шаблон отчёта «%1» ничего не вывел.").arg(name);
  else
    return QString();
  // The interpreter reports some failures (a missing template) on its standard output.
  const QString details = errors.isEmpty() && written > 0 ? readStart(htmlFile) : errors;
  return details.isEmpty() ? what : what + QStringLiteral("\r") + details;
}

}  // namespace

bool RunPhpReport(const QString& Template, const QString& DbName, const QString& User, QString& HtmlFile,
                  bool Preview, const QString& Params, const QString& Password) {
  // Cleared first, so that every early return, a cancelled interval included, leaves HtmlFile
  // empty.
  HtmlFile.clear();
  QUuid guid;
  NewGuid(guid);
  // A new GUID names the file, so runs do not write into each other's pages.
  const QString outFile = TempFolder() + guid.toString(QUuid::WithBraces).toLower() + QStringLiteral(".html");

  QString filled;
  // A cancel returns before any file exists, and shows no message.
  if (!FillReportParams(Params, Preview, filled)) return false;  // the user cancelled
  QStringList args{QStringLiteral("-c"), QStringLiteral("php.ini"), QStringLiteral("-f"), Template,
                   QStringLiteral("--"), DbName, User, QString(),
                   Preview ? QStringLiteral("1") : QStringLiteral("0")};
  args += QProcess::splitCommand(filled);

  // The output file is made here, so that a failure names it instead of passing for a failure
  // to start the interpreter.
  {
    QFile out(outFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      ShowError(QStringLiteral("Не удалось создать файл отчёта %1: %2").arg(outFile, SystemErrorText(errno)));
      return false;
    }
  }

  QProcess process;
  process.setProgram(QStringLiteral("php"));
  process.setArguments(args);
  process.setWorkingDirectory(ProgramFolder() + QStringLiteral("PHP"));
  process.setStandardOutputFile(outFile, QIODevice::Truncate);
  // The null device gives a template that reads input an end of file instead of a wait.
  process.setStandardInputFile(QProcess::nullDevice());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KELPO_TEMP"), TempFolder());
  // Every local user reads a process's arguments; its environment only the same user does.
  env.insert(QStringLiteral("KELPO_PASSWORD"), Password);
  process.setProcessEnvironment(env);
  UnblockEndSignalsInChild(process);

  bool started = false;
  {
    WaitGuard wait(AppWaitSplash());
    QEventLoop loop;
    // Of the errors, only FailedToStart ends the loop; after any other error the loop waits for
    // finished.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
      if (error == QProcess::FailedToStart) loop.quit();
    });
    process.start();
    // A quick failure to start has been signalled already; otherwise wait for the end.
    if (process.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // A crash still counts as started; failureText reports it.
    started = process.error() != QProcess::FailedToStart;
  }
  if (!started) {
    // Nothing ran, so the empty output file is removed and HtmlFile stays empty.
    QFile::remove(outFile);
    ShowError(QStringLiteral("Не удалось запустить интерпретатор PHP (php): %1").arg(process.errorString()));
    return false;
  }

  HtmlFile = outFile;
  // Decoded in the local 8-bit encoding and cut to its last kMaxShownOutput characters.
  const QString errors = lastPart(QString::fromLocal8Bit(process.readAllStandardError()));
  const QString failure = failureText(process, Template, outFile, errors);
  if (failure.isEmpty()) return true;
  ShowError(failure);
  return false;
}

bool FillReportParams(const QString& Params, bool Preview, QString& Result) {
  // Example: "id=:ida a=:I1 b=:I2" with CurIDA 7, no preview, and 3 and 9 entered gives "id=7 a=3
  // b=9".
  Result = replaceLatinCaseless(Params, QStringLiteral(":IDA"), QString::number(CurIDA));
  if (!hasInterval(Result)) return true;
  const auto interval = askInterval(Preview);
  if (!interval) return false;
  Result = replaceLatinCaseless(Result, QStringLiteral(":I1"), QString::number(interval->first));
  Result = replaceLatinCaseless(Result, QStringLiteral(":I2"), QString::number(interval->second));
  return true;
}

bool MakeReportUrl(const QString& Params, bool Preview, QString& Query, const TConParams& server) {
  auto encoded = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
  const QString connection = QStringLiteral("?basename=127.0.0.1:") + encoded(server.Path) +
                             QStringLiteral("&user=") + encoded(server.User) +
                             QStringLiteral("&passwd=") + encoded(server.Password);
  QString rest = (Preview ? QStringLiteral("&preview=1") : QStringLiteral("&preview=0")) + Params;
  rest = replaceLatinCaseless(rest, QStringLiteral(":IDA"), QStringLiteral("&ida=") + QString::number(CurIDA));
  if (hasInterval(rest)) {
    const auto interval = askInterval(Preview);
    if (!interval) return false;
    rest = replaceLatinCaseless(rest, QStringLiteral(":I1"), QStringLiteral("&i1=") + QString::number(interval->first));
    rest = replaceLatinCaseless(rest, QStringLiteral(":I2"), QStringLiteral("&i2=") + QString::number(interval->second));
  }
  // Blanks are removed only from the parameter part, after the substitutions; blanks in the
  // connection values are already "%20". Example: a preview with " :IDA :I1 :I2" and CurIDA 7 ends
  // in "&preview=1&ida=7&i1=1&i2=20".
  rest.remove(QLatin1Char(' '));
  Query = connection + rest;
  return true;
}

}  // namespace kelpo
