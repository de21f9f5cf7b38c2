/*
 * Shows a text attachment in an unwrapped plain-text memo and turns the edited memo back into
 * bytes. FillEditor decodes incoming bytes and records in Format how they were stored. EditorBytes
 * encodes the memo with that same Format, so a save keeps the file's form. Every change to the
 * memo is passed to EditorChanged.
 */
#include "viewers/txtviewframeu.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace kelpo {

TTxtViewFrame::TTxtViewFrame(TViewerOwner* owner, QWidget* parent) : TEditViewFrame(owner, parent) {
  setObjectName(QStringLiteral("TxtViewFrame"));
  cxMemo1 = new QPlainTextEdit(this);
  cxMemo1->setObjectName(QStringLiteral("cxMemo1"));
  cxMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  cxMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  SetUp(cxMemo1);
  connect(cxMemo1, &QPlainTextEdit::textChanged, this, &TTxtViewFrame::EditorChanged);
}

void TTxtViewFrame::Clear() {
  // Signals are blocked so that emptying the memo does not reach EditorChanged.
  const QSignalBlocker quiet(cxMemo1);
  cxMemo1->clear();
  ForgetFile();
}

void TTxtViewFrame::LoadTxt(const QByteArray& Stream, bool ReadOnly) { LoadBytes(Stream, ReadOnly); }

void TTxtViewFrame::LoadFile(const QString& Path, bool ReadOnly) {
  QFile f(Path);
  // A file that cannot be opened loads as empty.
  LoadBytes(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), ReadOnly);
}

qsizetype TTxtViewFrame::FillEditor(const QByteArray& bytes) {
  cxMemo1->setPlainText(DecodeText(bytes, &Format));
  // Reports the byte count, not the decoded text length.
  return bytes.size();
}

QByteArray TTxtViewFrame::EditorBytes(bool*) {
  // toPlainText would turn no-break spaces into spaces; the raw text keeps every character.
  QString text = cxMemo1->document()->toRawText();
  // The raw text joins blocks with U+2029, so "a\nb" reads back as a, U+2029, b; this maps it back
  // to "a\nb" before encoding.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return EncodeText(text, &Format);
}

}  // namespace kelpo
