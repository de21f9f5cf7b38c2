// The RTF reader and writer on QTextDocument.
#include <gtest/gtest.h>

#include <algorithm>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <atomic>
#include <QTextFragment>

#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

namespace kelpo {
namespace {

// The format of the character at position pos of the document.
QTextCharFormat FormatAt(QTextDocument& doc, int pos) {
  // QTextCursor::charFormat gives the format of the character before the cursor, so the cursor
  // goes one past pos; for pos 0 this reads the first character.
  QTextCursor c(&doc);
  c.setPosition(pos + 1);
  return c.charFormat();
}

const QByteArray kCase =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times New Roman;}{\\f1\\fcharset238 Arial CE;}}"
    "{\\colortbl;\\red255\\green0\\blue0;}\n"
    "{\\*\\generator Msftedit 5.41;}\\viewkind4\\uc1\\pard\\qc\\b\\f0\\fs28 \\'c4\\'e5\\'eb\\'ee \\u8470?5\\b0\\par\n"
    "\\pard\\cf1\\i red\\i0\\cf0\\tab x\\line y\\par\n"
    "\\f1 \\'e8\\'9a\\par\n"
    "{\\stylesheet{\\s0 Normal;}}{\\info{\\title Secret}}{\\*\\unknownword junk}"
    "\\uc2\\u1046\\'3f\\'3f\\uc0\\u1047\\ul under\\ulnone\\strike s\\strike0 \\{\\}\\\\ end}";

TEST(RtfReader, TextFormatsAndCodePages) {
  QTextDocument doc;
  const RtfReadResult r = ReadRtf(kCase, &doc);
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(r.droppedContent);
  const QString text = doc.toPlainText();
  EXPECT_EQ(text, QStringLiteral("Дело №5\nred\tx\ny\nčš\nЖЗunders{}\\ end"));
  EXPECT_EQ(doc.blockCount(), 4);  // \line breaks the line, not the paragraph
  EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  // \pard at the second paragraph resets the \qc of the first, so it falls back to left.
  EXPECT_EQ(doc.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  EXPECT_EQ(FormatAt(doc, 0).fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatAt(doc, 6).fontWeight(), QFont::Bold);  // the "5" after \u8470?
  // \fs28 is in half-points: 28 / 2 = 14.
  EXPECT_DOUBLE_EQ(FormatAt(doc, 0).fontPointSize(), 14.0);
  EXPECT_EQ(FormatAt(doc, 0).fontFamilies().toStringList(), QStringList{QStringLiteral("Times New Roman")});
  const int red = text.indexOf(QLatin1String("red"));
  EXPECT_TRUE(FormatAt(doc, red).fontItalic());
  EXPECT_EQ(FormatAt(doc, red).foreground().color(), QColor(255, 0, 0));
  // \b0 came before the first \par, and the following \pard resets only paragraph properties.
  EXPECT_NE(FormatAt(doc, red).fontWeight(), QFont::Bold);
  EXPECT_TRUE(FormatAt(doc, text.indexOf(QLatin1String("under"))).fontUnderline());
  EXPECT_TRUE(FormatAt(doc, text.indexOf(QLatin1String("s{"))).fontStrikeOut());
  // \strike0 ends the strike before the escaped braces, so "end" is plain.
  EXPECT_FALSE(FormatAt(doc, text.indexOf(QLatin1String("end"))).fontStrikeOut());
}

TEST(RtfReader, PicturesObjectsAndTablesAreReportedAsDropped) {
  struct Case {
    const char* rtf;
    const char* text;
    bool dropped;
  };
  // Each object sits between "a" and "b", so the expected text shows that both sides survive. In
  // the \bin4 case the four bytes after the delimiting space are "}}{{", read as data; the next
  // "}" closes the picture group, so braces inside binary data must not count as grouping. The
  // \object keeps its \result "x" out of the text. A table turns each \cell into a tab and \row
  // into a paragraph end. A bookmark and a hyperlink keep the \fldrslt text and are not reported
  // as dropped.
  const Case cases[] = {
      {"{\\rtf1 a{\\pict\\pngblip 89504e47}b}", "ab", true},
      {"{\\rtf1 a{\\pict\\wmetafile8\\bin4 }}{{}b}", "ab", true},
      {"{\\rtf1 a{\\*\\shppict{\\pict\\jpegblip ffd8}}{\\nonshppict{\\pict\\wmetafile8 0100}}b}", "ab", true},
      {"{\\rtf1 a{\\object\\objemb{\\*\\objdata 0102}{\\result x}}b}", "ab", true},
      {"{\\rtf1\\trowd\\cellx1000\\cellx2000 \\intbl a\\cell b\\cell\\row c}", "a\tb\t\nc", true},
      {"{\\rtf1 a{\\*\\bkmkstart m}{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}b}", "alinkb", false},
  };
  for (const Case& c : cases) {
    QTextDocument doc;
    const RtfReadResult r = ReadRtf(c.rtf, &doc);
    EXPECT_TRUE(r.ok) << c.rtf;
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(c.text)) << c.rtf;
    EXPECT_EQ(r.droppedContent, c.dropped) << c.rtf;
  }
}

// A failed read still clears the document: "old" is gone even though ok is false.
TEST(RtfReader, TextThatIsNotRtfLeavesAnEmptyDocument) {
  QTextDocument doc;
  doc.setPlainText(QStringLiteral("old"));
  EXPECT_FALSE(ReadRtf("plain text", &doc).ok);
  EXPECT_TRUE(doc.isEmpty());
}

// The whole read is one edit of the document (one change told to its layout, no undo steps),
// however many format changes and paragraphs the file has; at the piece limit the reading
// stops and says how far it read.
TEST(RtfReader, OneEditForTheWholeReadAndACutAtThePieceLimit) {
  // Thirty \par (at i = 9, 19, ..., 299), the last just before the closing brace, give 30 blocks,
  // so the trailing \par leaves no empty last paragraph. i = 0 writes a bold "y" and i = 1 a plain
  // "x".
  QByteArray rtf = "{\\rtf1\\ansi ";
  for (int i = 0; i < 300; ++i) rtf += (i % 2 ? "\\b0 x" : "\\b y") + QByteArray(i % 10 == 9 ? "\\par " : "");
  rtf += "}";
  QTextDocument doc;
  int changes = 0;
  // This counts layout notifications; the read may clear the document and then insert, hence the
  // limit of at most two.
  QObject::connect(&doc, &QTextDocument::contentsChange, [&](int, int, int) { ++changes; });
  RtfReadResult r = ReadRtf(rtf, &doc);
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.cut);
  EXPECT_EQ(r.readBytes, rtf.size());
  EXPECT_EQ(doc.blockCount(), 30);
  EXPECT_LE(changes, 2);
  // Undo stays enabled afterwards, but the read left no step on the stack.
  EXPECT_FALSE(doc.isUndoAvailable());
  EXPECT_TRUE(doc.isUndoRedoEnabled());
  EXPECT_EQ(FormatAt(doc, 0).fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatAt(doc, 1).fontWeight(), QFont::Normal);

  // The same document is read again with a limit of 50 pieces; the character count below shows
  // that the earlier content was replaced.
  r = ReadRtf(rtf, &doc, 50);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.cut);
  EXPECT_GT(r.readBytes, 0);
  EXPECT_LT(r.readBytes, rtf.size() / 2);
  EXPECT_LT(doc.characterCount(), 60);
  QTextDocument head;
  // The prefix that was read, closed with "}", must read to the same text, so nothing past
  // readBytes reached the document.
  ReadRtf(rtf.left(r.readBytes) + "}", &head);
  EXPECT_EQ(head.toPlainText(), doc.toPlainText()) << "what was read is the file's beginning";
}

// A paragraph is laid out whole: one with too many changes of format or too many characters
// ends the reading after the run that reaches the limit; the paragraphs before it stay whole.
TEST(RtfReader, AParagraphPastItsLimitsEndsTheReading) {
  struct Case {
    const char* name;
    QByteArray paragraph;
    bool cut;
  };
  QByteArray runs, fewerRuns, chars, fewerChars;
  // Each repetition toggles bold, so each adds one run: the two strings end ten runs past the
  // limit and ten runs short of it.
  for (int i = 0; i < kRtfMaxParagraphRuns + 10; ++i) runs += i % 2 ? "\\b0 x" : "\\b y";
  for (int i = 0; i < kRtfMaxParagraphRuns - 10; ++i) fewerRuns += i % 2 ? "\\b0 x" : "\\b y";
  // One run of plain 'a's, 100 characters above or below the character limit.
  chars = QByteArray(kRtfMaxParagraphChars + 100, 'a');
  fewerChars = QByteArray(kRtfMaxParagraphChars - 100, 'a');
  const Case cases[] = {
      {"runs", runs, true},
      {"fewer runs", fewerRuns, false},
      {"characters", chars, true},
      {"fewer characters", fewerChars, false},
      {"characters given as \\u", QByteArray("\\u1044?").repeated(kRtfMaxParagraphChars + 10), true},
  };
  for (const Case& c : cases) {
    // The case paragraph sits between "first" and "last", so a cut must keep "first" whole and
    // lose "last".
    const QByteArray rtf = "{\\rtf1\\ansi first\\par " + c.paragraph + "\\par last\\par}";
    QTextDocument doc;
    const RtfReadResult r = ReadRtf(rtf, &doc);
    EXPECT_TRUE(r.ok) << c.name;
    EXPECT_EQ(r.cut, c.cut) << c.name;
    EXPECT_EQ(doc.begin().text(), QStringLiteral("first")) << c.name;
    EXPECT_EQ(doc.toPlainText().endsWith(QStringLiteral("last")), !c.cut) << c.name;
    if (!c.cut) continue;
    EXPECT_LT(r.readBytes, rtf.size() - 10) << c.name;
    // length() counts the block separator, hence the -1; the cut paragraph holds at most one
    // character past the limit.
    EXPECT_LE(doc.begin().next().length() - 1, kRtfMaxParagraphChars + 1) << c.name;
    QTextDocument head;
    ReadRtf(rtf.left(r.readBytes) + "}", &head);
    EXPECT_EQ(head.toPlainText(), doc.toPlainText()) << c.name << ": what was read is the file's beginning";
  }
}

// The runs are plain values made on any thread; written in short steps they give the document
// that one edit gives, each step ending between paragraphs.
TEST(RtfReader, RunsWrittenInStepsGiveTheSameDocument) {
  // 3000 runs in two fonts, alternating italic red and bold, each closed by \plain. A \par every
  // seventh run alternates centred and \pard paragraphs, giving enough paragraphs for many write
  // steps.
  QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red200\\green0\\blue0;}";
  for (int i = 0; i < 3000; ++i) {
    rtf += i % 3 ? "\\f0\\b " : "\\f1\\cf1\\i ";
    rtf += "\\'c4\\'e5\\'eb\\'ee " + QByteArray::number(i) + "\\plain ";
    if (i % 7 == 6) rtf += i % 2 ? "\\qc\\par " : "\\pard\\par ";
  }
  rtf += "}";
  QTextDocument whole;
  ReadRtf(rtf, &whole);
  std::atomic<bool> stop = false;
  // The runs are produced without any document; the stop flag is the only thing shared with the
  // caller.
  const RtfRuns runs = ParseRtf(rtf, kRtfMaxPieces, &stop);
  ASSERT_TRUE(runs.ok);
  EXPECT_FALSE(runs.stopped);
  QTextDocument stepped;
  RtfDocumentWriter writer(runs, &stepped);
  int steps = 0;
  int lastBlocks = stepped.blockCount();
  // Write returns true once all runs are in; each false return is one finished step.
  while (!writer.Write(0)) {
    ++steps;
    // Between steps the last paragraph is a whole one of the file: the next step adds new ones.
    EXPECT_GT(stepped.blockCount(), lastBlocks);
    lastBlocks = stepped.blockCount();
  }
  EXPECT_GT(steps, 10);
  EXPECT_EQ(writer.WrittenSourceBytes(), runs.readBytes);
  // Comparing the written RTF checks the formats as well as the text.
  EXPECT_EQ(WriteRtf(stepped), WriteRtf(whole));
  EXPECT_EQ(stepped.toPlainText(), whole.toPlainText());

  // With the flag raised before parsing, ParseRtf gives up early and reports a readBytes short of
  // the file.
  stop = true;
  const RtfRuns stopped = ParseRtf(rtf, kRtfMaxPieces, &stop);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_LT(stopped.readBytes, rtf.size());
}

TEST(RtfWriter, RoundTripKeepsTextAndFormats) {
  QTextDocument doc;
  QTextCursor c(&doc);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  c.setBlockFormat(centred);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  bold.setFontFamilies(QStringList{QStringLiteral("Liberation Serif")});
  bold.setFontPointSize(16);
  c.insertText(QStringLiteral("Дело №5 {x}\\"), bold);
  QTextBlockFormat left;
  left.setAlignment(Qt::AlignLeft);
  c.insertBlock(left);
  QTextCharFormat other;
  other.setFontItalic(true);
  other.setFontUnderline(true);
  other.setFontStrikeOut(true);
  other.setForeground(QColor(0, 128, 0));
  c.insertText(QStringLiteral("a\tb\u2028✓ 😀 ü"), other);

  const QByteArray rtf = WriteRtf(doc);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
  EXPECT_TRUE(rtf.contains("\\'c4\\'e5\\'eb\\'ee \\'b9"));  // "Дело №" in code page 1251
  EXPECT_TRUE(rtf.contains("\\u10003?"));                    // ✓
  EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
      << "bytes above 127 belong in \\'xx";

  QTextDocument back;
  ASSERT_TRUE(ReadRtf(rtf, &back).ok);
  EXPECT_EQ(back.toPlainText(), doc.toPlainText());
  EXPECT_EQ(back.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(FormatAt(back, 0).fontWeight(), QFont::Bold);
  EXPECT_DOUBLE_EQ(FormatAt(back, 0).fontPointSize(), 16.0);
  EXPECT_EQ(FormatAt(back, 0).fontFamilies().toStringList(), QStringList{QStringLiteral("Liberation Serif")});
  // position() of the second block is its first character, which FormatAt reads.
  const int second = back.begin().next().position();
  const QTextCharFormat f = FormatAt(back, second);
  EXPECT_TRUE(f.fontItalic());
  EXPECT_TRUE(f.fontUnderline());
  EXPECT_TRUE(f.fontStrikeOut());
  EXPECT_EQ(f.foreground().color(), QColor(0, 128, 0));
  // The second paragraph's format was built from scratch, so bold from the first must not leak
  // into it.
  EXPECT_NE(f.fontWeight(), QFont::Bold);
}

}  // namespace
}  // namespace kelpo
