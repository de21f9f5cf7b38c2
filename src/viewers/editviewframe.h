#pragma once
// The common part of the text and RTF viewers: an editor over the page's file with
// "Сохранить" and "Отменить" below it. The file as loaded is kept in MStream for "Отменить";
// the page's Guid is kept with it, so that typing is saved into the page it came from even
// when the strip's selection has moved on. User-interface thread only.
#include <QByteArray>
#include <QString>

#include "viewers/viewerframe.h"

class QLabel;
class QPushButton;
class QWidget;

namespace kelpo {

class TEditViewFrame : public TViewerFrame {
  Q_OBJECT
 public:
  TEditViewFrame(TViewerOwner* owner, QWidget* parent);

  // The editor is disabled when Value is true (it can then be neither scrolled nor selected).
  void SetReadOnly(bool Value);
  bool AskSaveChanges(bool mayCancel = false) override;
  // Whether the editor holds typing that is not saved.
  bool Modified() const;
  // Whether only the beginning of a large file is shown (read-only).
  bool Partial() const { return partial_; }

  // Files above this size show their beginning only, read-only: decoded whole, a text of
  // 100 MB took 0.7 GB and over 40 s, a rich text 1 GB. The whole file is still saved to disk
  // from the strip.
  static constexpr qsizetype kShownBytes = qsizetype(4) << 20;
  // What this viewer shows of a large file (a rich text is read about ten times slower).
  virtual qsizetype ShownBytes() const { return kShownBytes; }

  void SaveBtnClick();
  void CancelBtnClick();

  QWidget* Panel1 = nullptr;
  QPushButton* SaveBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QLabel* PartLabel = nullptr;  // "Показано начало файла…" for a large file
  QByteArray MStream;   // the file as loaded
  QString PageGuid;     // the page MStream came from

 protected:
  // Builds the panel under editor and connects its buttons.
  void SetUp(QWidget* editor);
  // Loads bytes into the editor (the change that this raises is not typing) and turns both
  // buttons off; takes the page's Guid from the owner.
  void LoadBytes(const QByteArray& bytes, bool ReadOnly);
  // Any change of the editor's content: enables both buttons unless loading.
  void EditorChanged();
  // Forgets the file shown (for Clear): the line about a large file's beginning goes too.
  void ForgetFile();

  // Returns how many of the bytes the editor shows: fewer when it stopped at a limit of its
  // own or was stopped by the user (the file then shows its beginning, read-only). An editor
  // filled in a local loop returns kFillAbandoned when the frame was cleared, destroyed or
  // given another file meanwhile: the caller then leaves everything as that left it.
  virtual qsizetype FillEditor(const QByteArray& bytes) = 0;
  static constexpr qsizetype kFillAbandoned = -1;
  // The editor's content as the file to store; empty with *cancel set when the user declined.
  virtual QByteArray EditorBytes(bool* cancel) = 0;

 private:
  bool Store();
  // Fills the editor from MStream; false when the frame went meanwhile (nothing of it may be
  // touched then) or the filling was abandoned for another.
  bool Fill();
  // Shows whether only the beginning (filled bytes) of the file is in the editor.
  void ShowPart(qsizetype filled);

  QWidget* editor_ = nullptr;
  qsizetype fileSize_ = 0;  // the whole file's, of which MStream may be the beginning
  bool loading_ = false;
  bool partial_ = false;
};

}  // namespace kelpo
