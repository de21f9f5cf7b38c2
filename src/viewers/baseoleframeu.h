#pragma once
// The viewer of office pages (DOC, XLS, ODT, ODS, DXF, DWG, DOCX, XLSX). The page's copy is
// converted to PDF by LibreOffice, when it is installed, and shown in a PDF view. Without
// LibreOffice, for DWG (LibreOffice 7.4 reads it as plain text) and when the conversion
// fails, a notice gives the reason and offers to open the file in the default program.
//
// The conversion runs asynchronously under the wait window with a private LibreOffice
// profile (a LibreOffice the user has open would otherwise take the job and convert nothing),
// is killed by the next load, Clear or the viewer's end, and is given up after 60 s.
#include <QByteArray>
#include <QString>

#include "viewers/tempcopies.h"
#include "viewers/viewerframe.h"

class QLabel;
class QProcess;
class QPushButton;
class QTimer;

namespace kelpo {

class TPDFViewFrame;

class TBaseOLEFrame : public TViewerFrame {
  Q_OBJECT
 public:
  TBaseOLEFrame(TViewerOwner* owner, QWidget* parent);
  ~TBaseOLEFrame() override;

  TViewerKind Kind() const override { return TViewerKind::Office; }
  // Stops a running conversion, empties the view and deletes this viewer's copies.
  void Clear() override;
  // Ext: the page type's upper-case extension (FileTypeExt).
  void LoadFile(const QByteArray& Stream, const QString& Ext);
  // The path loader, which nothing in this system calls: the file is converted where it is.
  void LoadFile(const QString& Path);
  void DeleteFiles();
  // "Открыть в программе по умолчанию": a copy that outlives the viewer, opened by the system.
  void OpenBtnClick();

  bool Converting() const;

  QString Ds;    // the private temporary folder
  QString FN;    // the last copy
  QString fExt;  // the extension of the last file shown
  TPDFViewFrame* Pdf = nullptr;
  QWidget* NoticePanel = nullptr;
  QLabel* NoticeLabel = nullptr;
  QPushButton* OpenBtn = nullptr;

  static constexpr int kConversionLimitMs = 60000;

 signals:
  // The conversion ended, shown or not (also after the limit).
  void ConversionEnded();

 private:
  void Show(const QString& path);
  void ShowNotice(const QString& reason);
  void StartConversion(const QString& program, const QString& path);
  void ConversionFinished();
  void StopConversion();

  TTempCopies copies_;
  QProcess* conversion_ = nullptr;
  QTimer* limit_ = nullptr;
  QString shownPath_;  // the file the notice's button opens
  QString pdfPath_;    // where the conversion writes
  bool waiting_ = false;
};

}  // namespace kelpo
