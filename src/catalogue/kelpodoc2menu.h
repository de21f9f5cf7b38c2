#pragma once
// The side menu "Каталог": the card list (49), the card form (50), the card reports (16) and
// the export of the cards' page images ("Экспорт файлов").
#include "catalogue/doc2menu.h"

namespace kelpo {

class TKelpoDoc2Menu : public TDoc2Menu {
  Q_OBJECT
 public:
  explicit TKelpoDoc2Menu(QWidget* owner = nullptr);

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
