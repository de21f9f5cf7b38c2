#include "platform/richtext/rtfruns.h"

#include <QBrush>
#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>

namespace kelpo {
namespace {

Qt::Alignment AlignmentOf(RtfAlign a) {
  switch (a) {
    case RtfAlign::Right: return Qt::AlignRight;
    case RtfAlign::Centre: return Qt::AlignHCenter;
    case RtfAlign::Justify: return Qt::AlignJustify;
    case RtfAlign::Left: break;
  }
  return Qt::AlignLeft;
}

QTextBlockFormat BlockFormat(RtfAlign a) {
  QTextBlockFormat f;
  f.setAlignment(AlignmentOf(a));
  return f;
}

QTextCharFormat CharFormat(const RtfCharStyle& s, const QStringList& fonts) {
  QTextCharFormat f;
  f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(s.italic);
  f.setFontUnderline(s.underline);
  f.setFontStrikeOut(s.strike);
  f.setFontPointSize(s.halfPoints / 2.0);
  if (s.font >= 0 && s.font < fonts.size()) f.setFontFamilies(QStringList{fonts[s.font]});
  if (s.hasColor) f.setForeground(QColor::fromRgb(s.color));
  return f;
}

}  // namespace

RtfDocumentWriter::RtfDocumentWriter(const RtfRuns& runs, QTextDocument* doc) : runs_(runs), cursor_(doc) {
  cursor_.movePosition(QTextCursor::End);
  for (RtfAlign a : {RtfAlign::Left, RtfAlign::Right, RtfAlign::Centre, RtfAlign::Justify})
    blockFormats_[static_cast<int>(a)] = BlockFormat(a);
}

bool RtfDocumentWriter::Write(int budgetMs) {
  if (Done() || cursor_.isNull()) return true;
  QElapsedTimer clock;
  clock.start();
  cursor_.beginEditBlock();
  bool spent = false;
  do {
    WritePiece(runs_.pieces[next_++]);
    // The clock is read every few pieces: a piece alone is short.
    if (budgetMs >= 0 && !spent && next_ % 32 == 0) spent = clock.elapsed() >= budgetMs;
    // A step ends between paragraphs only: a paragraph is laid out again whole whenever the
    // edit of a step adds to it, and it is short enough to finish (the reader's limits).
  } while (!Done() && !(spent && runs_.pieces[next_].kind == RtfPiece::NewParagraph));
  cursor_.endEditBlock();
  return Done();
}

void RtfDocumentWriter::WritePiece(const RtfPiece& piece) {
  switch (piece.kind) {
    case RtfPiece::Text:
      cursor_.insertText(runs_.text.mid(textStart_, piece.textEnd - textStart_), CharFormat(piece.style, runs_.fonts));
      textStart_ = piece.textEnd;
      break;
    case RtfPiece::NewParagraph: cursor_.insertBlock(blockFormats_[static_cast<int>(piece.align)]); break;
    case RtfPiece::ParagraphFormat: cursor_.setBlockFormat(blockFormats_[static_cast<int>(piece.align)]); break;
  }
  written_ = piece.sourceEnd;
}

}  // namespace kelpo
