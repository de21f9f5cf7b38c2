#include "platform/ui/filedialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QFileDialog>

namespace kelpo {
namespace {

// A start folder that does not exist (the database folder before the first file is saved in
// it) would be taken by the dialog for a file name: start in its nearest existing ancestor.
QString existingFolder(const QString& folder) {
  if (folder.isEmpty()) return folder;
  QString path = QFileInfo(folder).absoluteFilePath();
  while (!QFileInfo(path).isDir()) {
    const QString parent = QFileInfo(path).absolutePath();
    if (parent == path) return {};
    path = parent;
  }
  return path;
}

class QtFileDialogs final : public FileDialogService {
 public:
  QString getOpenFileName(const QString& caption, const QString& folder, const QString& filter) override {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, existingFolder(folder), filter);
  }
  QStringList getOpenFileNames(const QString& caption, const QString& folder, const QString& filter) override {
    QFileDialog dialog(QApplication::activeWindow(), caption, existingFolder(folder), filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
  }
  QString getSaveFileName(const QString& caption, const QString& folder, const QString& filter,
                          const QString& defaultSuffix) override {
    QFileDialog dialog(QApplication::activeWindow(), caption, existingFolder(folder), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the callers ask themselves
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
  }
  QString getExistingDirectory(const QString& caption, const QString& folder) override {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, existingFolder(folder));
  }
};

FileDialogService* g_service = nullptr;

}  // namespace

void SetFileDialogService(FileDialogService* service) { g_service = service; }

FileDialogService& FileDialogs() {
  static QtFileDialogs qtDialogs;
  return g_service ? *g_service : qtDialogs;
}

}  // namespace kelpo
