/*
 * Merges PDFs by running qpdf as a child process: Start launches it, ToolEnded judges its exit and
 * emits Finished, and Cancel kills it with signals blocked so that no Finished follows. target_ is
 * kept so that each failure path can delete a partial output.
 */
#include "platform/print/pdfjoin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelpo {

TPdfJoin::TPdfJoin(QObject* parent) : QObject(parent) {
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  process_.setStandardInputFile(QProcess::nullDevice());
  process_.setStandardOutputFile(QProcess::nullDevice());
  connect(&process_, &QProcess::finished, this, &TPdfJoin::ToolEnded);
  // Only a failed start reports here; a tool that starts reports through ToolEnded.
  connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    emit Finished(false, QStringLiteral("Не удалось запустить программу qpdf, которая собирает страницы отчёта: %1")
                             .arg(process_.errorString()));
  });
}

TPdfJoin::~TPdfJoin() { Cancel(); }

void TPdfJoin::Start(const QStringList& parts, const QString& target) {
  target_ = target;
  // Builds qpdf --empty --pages a.pdf b.pdf -- out.pdf: every page of each part, in order, on an
  // empty base.
  QStringList arguments{QStringLiteral("--empty"), QStringLiteral("--pages")};
  arguments += parts;
  arguments << QStringLiteral("--") << target;
  process_.start(QStringLiteral("qpdf"), arguments);
}

void TPdfJoin::Cancel() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.blockSignals(true);
  process_.kill();
  process_.waitForFinished(5000);
  process_.blockSignals(false);
  QFile::remove(target_);
}

void TPdfJoin::ToolEnded() {
  // Exit code 3 is success with warnings.
  const bool ok = process_.exitStatus() == QProcess::NormalExit &&
                  (process_.exitCode() == 0 || process_.exitCode() == 3) && QFileInfo(target_).size() > 0;
  if (ok) {
    emit Finished(true, QString());
    return;
  }
  // Standard error, the only channel kept, is quoted up to 2000 characters.
  const QString details = QString::fromLocal8Bit(process_.readAllStandardError()).trimmed().left(2000);
  QFile::remove(target_);
  emit Finished(false, QStringLiteral("Не удалось собрать страницы отчёта в файл «%1».%2")
                           .arg(QDir::toNativeSeparators(target_), details.isEmpty() ? QString() : QStringLiteral("\r") + details));
}

}  // namespace kelpo
