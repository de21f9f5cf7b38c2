#pragma once
// The side menu "Опись дел": the file list (36), the file form (46), the file reports (16)
// and the export of the page images of files and documents, which this build does not carry
// yet (its label shows, disabled).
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
};

}  // namespace kelpo
