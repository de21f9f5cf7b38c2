#pragma once
// Programs that catalogue tests run in child processes (support/childrole.h) on a job file of
// their own: the job file, the child process seen from the test, and the program's start-up
// with the file form on its "Файлы" tab in file mode.
#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <functional>

#include "support/tempprogramfolder.h"

class QPlainTextEdit;

namespace kelpo {
class TKelpoImagesFrame;
}

namespace kelpo::test {

// "00000000-0000-0000-0000-00000000000n".
QString ChildKey(int n);

// A job file made from the built template; rows are written and read over a connection of its own.
class ChildJobFile {
 public:
  ChildJobFile();
  QString path() const { return folder.path(QStringLiteral("job.fdb")); }
  void exec(const QString& sql) const;
  // Archival file 1 with one page (key 5) of pageType holding page.
  void addFileWithPage(int pageType, const QByteArray& page) const;
  // The first column of select's first row.
  QVariant value(const QString& select) const;

  TempProgramFolder folder;
};

// A program started on job in role; what it says is read line by line.
class ChildProgram {
 public:
  ChildProgram(const QByteArray& role, const ChildJobFile& job);
  ~ChildProgram();
  // The first line starting with prefix; empty when the child ended or 60 s passed.
  QByteArray waitFor(const QByteArray& prefix);
  // Sends a command line and returns what the child said up to its line "DONE".
  QStringList run(const QString& command);
  void signal(int signo);
  // Milliseconds until the child ended; -1 when it still ran after 20 s.
  qint64 msUntilEnd();

  QProcess process;
};

// The child's side: start-up on KELPO_CHILD_FOLDER and KELPO_CHILD_FILE, the file form on the
// "Файлы" tab in file mode on the first page; prepare runs, then the event loop until the
// program ends (an ending signal, or QCoreApplication::exit). Returns the exit code.
int RunFileFormOnPage(const std::function<void(TKelpoImagesFrame&)>& prepare);

// The child's side: calls onLine with every line read on standard input, from the event loop.
void ReadCommands(const std::function<void(const QString&)>& onLine);

// The child's side: types text into the widget key by key (Cyrillic too, which QTest's key
// clicks cannot), at the end of what it holds.
void TypeAtEnd(QPlainTextEdit* edit, const QString& text);

// The child's side: a line for the test.
void Say(const QString& line);

}  // namespace kelpo::test
