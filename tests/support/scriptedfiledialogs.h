#pragma once
// File dialogs for tests: each call takes the next scripted answer (empty: cancelled) and
// records what was asked.
#include <QStringList>
#include <deque>

#include "platform/ui/filedialogs.h"

namespace kelpo::test {

class ScriptedFileDialogs : public FileDialogService {
 public:
  QString getOpenFileName(const QString& caption, const QString& folder, const QString& filter) override {
    return next(folder, filter);
  }
  // One scripted answer holds the chosen names separated by "\n".
  QStringList getOpenFileNames(const QString& caption, const QString& folder, const QString& filter) override {
    const QString a = next(folder, filter);
    return a.isEmpty() ? QStringList() : a.split(QLatin1Char('\n'));
  }
  QString getSaveFileName(const QString& caption, const QString& folder, const QString& filter,
                          const QString&) override {
    return next(folder, filter);
  }
  QString getExistingDirectory(const QString& caption, const QString& folder) override { return next(folder, {}); }

  void answer(const QString& path) { answers_.push_back(path); }
  void clear() {
    answers_.clear();
    folders.clear();
    filters.clear();
  }
  QStringList folders;  // the start folder of every dialog shown
  QStringList filters;

 private:
  QString next(const QString& folder, const QString& filter) {
    folders << folder;
    filters << filter;
    if (answers_.empty()) return {};
    QString a = answers_.front();
    answers_.pop_front();
    return a;
  }
  std::deque<QString> answers_;
};

// The instance the test main installs; cleared before every test.
ScriptedFileDialogs& TestFileDialogs();

}  // namespace kelpo::test
