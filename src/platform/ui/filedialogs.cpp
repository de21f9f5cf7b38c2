#include "platform/ui/filedialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QFileDialog>

#include "platform/ui/filedialogdates.h"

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

// The filter of a save dialog that names the suffix (a PNG page opens on "PNG (*.png)"), so that
// the list does not show the first filter's files for another format.
QString filterNaming(const QString& filter, const QString& suffix) {
  if (suffix.isEmpty()) return {};
  const QString pattern = QStringLiteral("*.") + suffix.toLower();
  for (const QString& one : filter.split(QStringLiteral(";;"))) {
    const int open = one.lastIndexOf(QLatin1Char('('));
    const QStringList patterns = one.mid(open + 1).chopped(one.endsWith(QLatin1Char(')')) ? 1 : 0)
                                     .toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (open >= 0 && patterns.contains(pattern)) return one;
  }
  return {};
}

class QtFileDialogs final : public FileDialogService {
 public:
  QString getOpenFileName(const QString& caption, const QString& folder, const QString& filter) override {
    QFileDialog dialog(QApplication::activeWindow(), caption, existingFolder(folder), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    ShowLocalDates(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
  }
  QStringList getOpenFileNames(const QString& caption, const QString& folder, const QString& filter) override {
    QFileDialog dialog(QApplication::activeWindow(), caption, existingFolder(folder), filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    ShowLocalDates(dialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
  }
  QString getSaveFileName(const QString& caption, const QString& folder, const QString& filter,
                          const QString& defaultSuffix) override {
    QFileDialog dialog(QApplication::activeWindow(), caption, existingFolder(folder), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    const QString named = filterNaming(filter, defaultSuffix);
    if (!named.isEmpty()) dialog.selectNameFilter(named);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the callers ask themselves
    ShowLocalDates(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
  }
  // The program's folder browsers label the name field "Папка:".
  QString getExistingDirectory(const QString& caption, const QString& folder) override {
    QFileDialog dialog(QApplication::activeWindow(), caption, existingFolder(folder));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Папка:"));
    ShowLocalDates(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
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
