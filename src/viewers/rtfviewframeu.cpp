/*
 * Shows an RTF file in a QTextEdit through TRtfLoading, and turns the edited document back into
 * RTF for saving. FillEditor runs the reading in a nested loop. reading_ points at that reading
 * while it runs, so that Clear, a new FillEditor or the destructor can abandon it. The frame's
 * survival is checked before anything of it is touched afterwards. DroppedContent records content
 * the reader did not show, and EditorBytes asks the user before a save would lose it.
 */
#include "viewers/rtfviewframeu.h"

#include <QFile>
#include <QPointer>
#include <QTextEdit>

#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/ui/dialogservice.h"
#include "viewers/rtfloading.h"

namespace kelpo {

TRTFViewFrame::TRTFViewFrame(TViewerOwner* owner, QWidget* parent) : TEditViewFrame(owner, parent) {
  setObjectName(QStringLiteral("RTFViewFrame"));
  cxRichEdit1 = new QTextEdit(this);
  cxRichEdit1->setObjectName(QStringLiteral("cxRichEdit1"));
  cxRichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  cxRichEdit1->setAcceptRichText(false);  // pasted HTML would bring what the writer cannot keep
  SetUp(cxRichEdit1);
  connect(cxRichEdit1, &QTextEdit::textChanged, this, &TRTFViewFrame::EditorChanged);
}

// Abandoning keeps the reading in FillEditor's loop from writing into the editor being destroyed.
TRTFViewFrame::~TRTFViewFrame() { AbandonReading(); }

void TRTFViewFrame::AbandonReading() {
  if (reading_) reading_->Abandon();
  reading_ = nullptr;
}

void TRTFViewFrame::Clear() {
  AbandonReading();
  // The signals are blocked so that emptying the editor does not reach EditorChanged as typing.
  const QSignalBlocker quiet(cxRichEdit1);
  cxRichEdit1->clear();
  ForgetFile();
  DroppedContent = false;
}

void TRTFViewFrame::LoadRTF(const QByteArray& Stream, bool ReadOnly) { LoadBytes(Stream, ReadOnly); }

void TRTFViewFrame::LoadFile(const QString& Path, bool ReadOnly) {
  QFile f(Path);
  LoadBytes(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), ReadOnly);
}

qsizetype TRTFViewFrame::FillEditor(const QByteArray& bytes) {
  AbandonReading();  // another file asked for while one is being read
  // The frame may be destroyed while Run's loop turns events; alive is null then, and no member
  // may be touched.
  const QPointer<TRTFViewFrame> alive(this);
  TRtfLoading reading(bytes, cxRichEdit1, MaxPieces);
  reading_ = &reading;
  const TRtfLoading::Outcome outcome = reading.Run();
  if (!alive) return kFillAbandoned;
  // reading_ is reset only if no newer FillEditor replaced it meanwhile.
  if (reading_ == &reading) reading_ = nullptr;
  if (outcome == TRtfLoading::Outcome::Abandoned) return kFillAbandoned;
  const RtfRuns& r = reading.Runs();
  if (outcome == TRtfLoading::Outcome::Stopped) {
    DroppedContent = r.droppedContent;
    return reading.ShownBytes();
  }
  // A file that is no RTF at all is shown as its text rather than as nothing.
  if (!r.ok) cxRichEdit1->setPlainText(QString::fromLocal8Bit(bytes));
  // Plain text shown from a non-RTF file counts as dropped, so saving it as RTF asks first; an
  // empty file does not count.
  DroppedContent = r.droppedContent || (!r.ok && !bytes.isEmpty());
  // A file cut at MaxPieces returns readBytes, which is fewer than its size, so the caller shows
  // its beginning read-only; otherwise all bytes count as shown.
  return r.ok && r.cut ? r.readBytes : bytes.size();
}

QByteArray TRTFViewFrame::EditorBytes(bool* cancel) {
  if (DroppedContent &&
      MessageDlg(QStringLiteral("Рисунки, таблицы и объекты этого файла, которые здесь не показаны, при "
                                "сохранении будут потеряны. Сохранить?"),
                 MsgType::Confirmation, mbYes | mbNo) != mbYes) {
    *cancel = true;
    return QByteArray();
  }
  return WriteRtf(*cxRichEdit1->document());
}

}  // namespace kelpo
