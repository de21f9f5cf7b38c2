#include "platform/ui/filedialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace kelpo {
namespace {

class QtFileDialogs final : public FileDialogService {
 public:
  QString getOpenFileName(const QString& caption, const QString& folder, const QString& filter) override {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
  }
  QString getSaveFileName(const QString& caption, const QString& folder, const QString& filter,
                          const QString& defaultSuffix) override {
    QFileDialog dialog(QApplication::activeWindow(), caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the callers ask themselves
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
  }
  QString getExistingDirectory(const QString& caption, const QString& folder) override {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, folder);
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
