#pragma once
// The viewer of RTF pages: the rich text in an editable rich edit, stored back as RTF by
// the program's own reader and writer (platform/richtext). The file is read while the window
// goes on answering (TRtfLoading); Esc stops the reading and leaves its beginning, read-only.
#include "platform/richtext/rtfreader.h"
#include "viewers/editviewframe.h"

class QTextEdit;

namespace kelpo {

class TRtfLoading;

class TRTFViewFrame : public TEditViewFrame {
  Q_OBJECT
 public:
  TRTFViewFrame(TViewerOwner* owner, QWidget* parent);
  ~TRTFViewFrame() override;

  TViewerKind Kind() const override { return TViewerKind::Rtf; }
  void Clear() override;
  void LoadRTF(const QByteArray& Stream, bool ReadOnly);
  // The path loader, which nothing in this system calls.
  void LoadFile(const QString& Path, bool ReadOnly);

  QTextEdit* cxRichEdit1 = nullptr;
  // The loaded file held pictures, tables or objects that saving would lose.
  bool DroppedContent = false;
  // Runs of one format and paragraphs read before the reading stops (a file cut there shows
  // its beginning only, read-only).
  int MaxPieces = kRtfMaxPieces;

 protected:
  // 1 MB of rich text reads in about half a second; 4 MB took 2 to 4 s.
  qsizetype ShownBytes() const override { return qsizetype(1) << 20; }
  qsizetype FillEditor(const QByteArray& bytes) override;
  QByteArray EditorBytes(bool* cancel) override;

 private:
  // Gives up the reading in progress, if any: it writes nothing more into the editor.
  void AbandonReading();

  TRtfLoading* reading_ = nullptr;  // the reading in progress (it lives in FillEditor's frame)
};

}  // namespace kelpo
