#pragma once
// The side menu "Опись дел": the file list (36), the file form (46), the file reports (16)
// and the export of the page images of files and documents ("Экспорт файлов").
#include "catalogue/delomenu.h"

namespace kelpo {

class TKelpoDeloMenu : public TDeloMenu {
  Q_OBJECT
 public:
  explicit TKelpoDeloMenu(QWidget* owner = nullptr);

  // None of them clears FrameSwitchPending: the frame shown does.
  void TableLabelSelect(QObject* Sender) override;
  void FormLabelSelect(QObject* Sender) override;
  // Also while the report frame is shown: it is shown again and reads ReportType anew.
  void ReportLabelSelect(QObject* Sender) override;
  // Exports the section's page images into a folder the user chooses.
  void FilterLabelSelect(QObject* Sender);

  // The export's folder dialog starts here: the program's folder, then the last one chosen.
  QString BrowseFolder;
};

}  // namespace kelpo
