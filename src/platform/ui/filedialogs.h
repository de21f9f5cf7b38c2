#pragma once
// File and folder dialogs of the program, replaceable like the message boxes so that tests can
// answer them. An empty result means the user cancelled.
#include <QString>
#include <QStringList>

namespace kelpo {

class FileDialogService {
 public:
  virtual ~FileDialogService() = default;
  virtual QString getOpenFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
  // Several files at once, in the order the user chose them; empty when cancelled. The
  // patterns of filter are shown only as the names before them.
  virtual QStringList getOpenFileNames(const QString& caption, const QString& folder, const QString& filter) = 0;
  // defaultSuffix is added when the user types a name without extension.
  virtual QString getSaveFileName(const QString& caption, const QString& folder, const QString& filter,
                                  const QString& defaultSuffix) = 0;
  virtual QString getExistingDirectory(const QString& caption, const QString& folder) = 0;
};

// The service in use. Not owned; nullptr restores the QFileDialog one.
void SetFileDialogService(FileDialogService* service);
FileDialogService& FileDialogs();

}  // namespace kelpo
