#pragma once
// The content of an RTF file as plain values: made on any thread (ParseRtf), then written into
// a QTextDocument on the document's own thread, whole or in short steps (RtfDocumentWriter), so
// that no Qt document, cursor or font is ever touched by two threads.
#include <QElapsedTimer>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <vector>

class QTextDocument;

namespace kelpo {

struct RtfCharStyle {
  qint32 font = -1;  // index into RtfRuns::fonts; -1: the document's default font
  qint32 halfPoints = 24;
  QRgb color = 0;
  bool hasColor = false;
  bool bold = false, italic = false, underline = false, strike = false;
};

enum class RtfAlign : quint8 { Left, Right, Centre, Justify };

// One step of the document: a run of text in one format, the start of a new paragraph, or the
// format of the paragraph in hand.
struct RtfPiece {
  enum Kind : quint8 { Text, NewParagraph, ParagraphFormat };
  Kind kind = Text;
  RtfAlign align = RtfAlign::Left;  // NewParagraph, ParagraphFormat
  qint32 textEnd = 0;  // Text: its characters run from the previous Text piece's end to here
  qsizetype sourceEnd = 0;  // the bytes of the RTF read when the piece was complete
  RtfCharStyle style;  // Text
};

// At most kRtfMaxPieces runs and as many paragraph formats, each about 40 bytes, and the text
// (two bytes a character): some 20 MB for 1 MB of RTF at worst.
struct RtfRuns {
  bool ok = false;              // the bytes are RTF ("{\rtf")
  bool droppedContent = false;  // pictures, embedded objects or tables were left out or flattened
  bool cut = false;             // the reading stopped at the piece limit, after readBytes bytes
  bool stopped = false;         // the reading was asked to stop (the pieces are the beginning)
  qsizetype readBytes = 0;
  QString text;
  QStringList fonts;
  std::vector<RtfPiece> pieces;
};

// Writes runs into a document from its end, as the document's thread's own edits. The caller
// clears the document first (the runs begin in its first paragraph).
class RtfDocumentWriter {
 public:
  RtfDocumentWriter(const RtfRuns& runs, QTextDocument* doc);

  // Writes the following pieces as one edit: all of them when budgetMs is negative, else until
  // about budgetMs have passed and a paragraph has ended (the document's layout of the edit
  // comes on top). True when no piece is left.
  bool Write(int budgetMs = -1);
  bool Done() const { return next_ >= runs_.pieces.size(); }
  // How many bytes of the RTF the pieces written so far stand for.
  qsizetype WrittenSourceBytes() const { return written_; }

 private:
  void WritePiece(const RtfPiece& piece);

  const RtfRuns& runs_;
  QTextCursor cursor_;
  QTextBlockFormat blockFormats_[4];  // by RtfAlign
  size_t next_ = 0;
  qint32 textStart_ = 0;
  qsizetype written_ = 0;
};

}  // namespace kelpo
