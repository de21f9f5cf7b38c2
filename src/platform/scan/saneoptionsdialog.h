#pragma once
// The device's own settings, in place of a scanner driver's dialog ("Оригинальный диалог"):
// the settable options that are not advanced, by group, each with the editor of its kind
// (check box, spin box within the range, list, text). "Сканировать" applies the changed ones;
// "Отмена" gives up the scan. User-interface thread only.
#include <QDialog>
#include <QList>
#include <QVariant>

#include "platform/scan/sanedevice.h"

namespace kelpo {

class TSaneOptionsDialog : public QDialog {
  Q_OBJECT
 public:
  TSaneOptionsDialog(TSaneDevice* device, QWidget* parent = nullptr);

  // The options shown: settable, active, not advanced, one value each (buttons and vectors
  // left out).
  static bool Shown(const TSaneOption& option);
  // The editor of an option by its name (objectName), for tests.
  QWidget* Editor(const QString& name) const;
  // Writes the values the user changed to the device; the names refused.
  QStringList Apply();

 private:
  QVariant EditorValue(const TSaneOption& option, QWidget* editor) const;

  TSaneDevice* device_;
  QList<QPair<TSaneOption, QWidget*>> editors_;
};

}  // namespace kelpo
