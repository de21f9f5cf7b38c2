// The text and RTF viewers: encodings kept, saving into the page the text came from, undo,
// and the questions before typing or skipped content would be lost.
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/db/breakoff.h"
#include "platform/richtext/rtfreader.h"
#include "support/scripteddialogs.h"
#include "viewers/rtfviewframeu.h"
#include "viewers/textencoding.h"
#include "viewers/txtviewframeu.h"
#include "viewers/viewerfixture.h"
#include "support/typing.h"

namespace kelpo::test {
namespace {

const QByteArray kCp1251Crlf = "\xC4\xE5\xEB\xEE \xB9" "5\r\n\xCE\xEF\xE8\xF1\xFC 2\r\n";  // "Дело №5", "Опись 2"

TEST(TextEncoding, BytesComeBackAsTheyWere) {
  struct Case {
    const char* name;
    QByteArray bytes;
    TTextFormat::Encoding encoding;
  };
  const Case cases[] = {
      {"1251 CRLF", kCp1251Crlf, TTextFormat::Cp1251},
      {"ASCII LF", "plain\nascii\n", TTextFormat::Cp1251},
      {"UTF-8 LF", QStringLiteral("Дело\nОпись").toUtf8(), TTextFormat::Utf8},
      {"UTF-8 BOM CR", "\xEF\xBB\xBF" + QStringLiteral("Дело\rОпись\r").toUtf8(), TTextFormat::Utf8Bom},
      {"UTF-16LE", QByteArray("\xFF\xFE" "a\0\r\0\n\0\x14\x04", 10), TTextFormat::Utf16LE},
      {"UTF-16BE", QByteArray("\xFE\xFF\0a\0\n\x04\x14", 8), TTextFormat::Utf16BE},
  };
  for (const Case& c : cases) {
    TTextFormat f;
    const QString text = DecodeText(c.bytes, &f);
    EXPECT_EQ(f.encoding, c.encoding) << c.name;
    EXPECT_FALSE(text.contains(QLatin1Char('\r'))) << c.name;
    EXPECT_EQ(EncodeText(text, &f), c.bytes) << c.name;
  }
  TTextFormat f;
  EXPECT_EQ(DecodeText(kCp1251Crlf, &f), QStringLiteral("Дело №5\nОпись 2\n"));
  // A character that code page 1251 lacks turns the file into UTF-8 with a BOM.
  const QByteArray out = EncodeText(QStringLiteral("Дело ✓\n"), &f);
  EXPECT_EQ(f.encoding, TTextFormat::Utf8Bom);
  EXPECT_EQ(out, "\xEF\xBB\xBF" + QStringLiteral("Дело ✓\r\n").toUtf8());
}

class TextViewerTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    txt = new TTxtViewFrame(&owner_, nullptr);
    txt->resize(600, 400);
    txt->show();
  }
  void TearDown() override {
    delete txt;
    ViewerTest::TearDown();
  }
  // Types one character at the end of the memo and deletes it again.
  void TypeAndDelete() {
    txt->cxMemo1->setFocus();
    txt->cxMemo1->moveCursor(QTextCursor::End);
    Type(txt->cxMemo1, QStringLiteral("x"));
    QTest::keyClick(txt->cxMemo1, Qt::Key_Backspace);
  }
  TTxtViewFrame* txt = nullptr;
};

TEST_F(TextViewerTest, Cp1251FileIsShownAndSavedTheSameWay) {
  txt->LoadTxt(kCp1251Crlf, false);
  EXPECT_EQ(txt->cxMemo1->toPlainText(), QStringLiteral("Дело №5\nОпись 2\n"));
  EXPECT_FALSE(txt->SaveBtn->isEnabled());  // loading is no typing
  EXPECT_FALSE(txt->CancelBtn->isEnabled());
  EXPECT_TRUE(txt->cxMemo1->isEnabled());

  TypeAndDelete();
  ASSERT_TRUE(txt->SaveBtn->isEnabled());
  txt->SaveBtn->click();
  ASSERT_EQ(owner_.saves.size(), 1u);
  EXPECT_EQ(owner_.saves[0].bytes, kCp1251Crlf);  // identical bytes
  EXPECT_EQ(owner_.saves[0].guid, QStringLiteral("PAGE-1"));
  EXPECT_EQ(owner_.reloads, 1);
  EXPECT_FALSE(txt->SaveBtn->isEnabled());

  // Typed text keeps the code page and the line ends.
  txt->cxMemo1->moveCursor(QTextCursor::End);
  Type(txt->cxMemo1, QStringLiteral("Лист"));
  txt->SaveBtn->click();
  ASSERT_EQ(owner_.saves.size(), 2u);
  EXPECT_EQ(owner_.saves[1].bytes, kCp1251Crlf + "\xCB\xE8\xF1\xF2");
}

TEST_F(TextViewerTest, CancelRestoresTheLoadedText) {
  txt->LoadTxt(kCp1251Crlf, false);
  txt->cxMemo1->selectAll();
  Type(txt->cxMemo1, QStringLiteral("стёрто"));
  ASSERT_TRUE(txt->CancelBtn->isEnabled());
  txt->CancelBtn->click();
  EXPECT_EQ(txt->cxMemo1->toPlainText(), QStringLiteral("Дело №5\nОпись 2\n"));
  EXPECT_FALSE(txt->SaveBtn->isEnabled());
  EXPECT_FALSE(txt->CancelBtn->isEnabled());
  EXPECT_TRUE(owner_.saves.empty());
}

TEST_F(TextViewerTest, Utf8KeepsItsBomAndForeignCharactersBecomeUtf8) {
  const QByteArray bom = "\xEF\xBB\xBF" + QStringLiteral("Дело\n").toUtf8();
  txt->LoadTxt(bom, false);
  TypeAndDelete();
  txt->SaveBtn->click();
  ASSERT_EQ(owner_.saves.size(), 1u);
  EXPECT_EQ(owner_.saves[0].bytes, bom);

  txt->LoadTxt(kCp1251Crlf, false);
  txt->cxMemo1->moveCursor(QTextCursor::End);
  Type(txt->cxMemo1, QStringLiteral("✓"));
  txt->SaveBtn->click();
  ASSERT_EQ(owner_.saves.size(), 2u);
  EXPECT_EQ(owner_.saves[1].bytes, "\xEF\xBB\xBF" + QStringLiteral("Дело №5\r\nОпись 2\r\n✓").toUtf8());
}

TEST_F(TextViewerTest, LeavingAPageAsksAndYesSavesIntoThatPage) {
  TestDialogs().failOnUnscripted = true;
  txt->LoadTxt(kCp1251Crlf, false);
  txt->cxMemo1->moveCursor(QTextCursor::End);
  Type(txt->cxMemo1, QStringLiteral("z"));
  owner_.selected = QStringLiteral("PAGE-2");  // the strip has moved on already
  TestDialogs().answer(mbYes);
  txt->AskSaveChanges();
  ASSERT_EQ(TestDialogs().texts(), QStringList{QStringLiteral("Сохранить изменения?")});
  ASSERT_EQ(owner_.saves.size(), 1u);
  EXPECT_EQ(owner_.saves[0].guid, QStringLiteral("PAGE-1"));
  EXPECT_EQ(owner_.saves[0].bytes, kCp1251Crlf + "z");
  EXPECT_EQ(owner_.reloads, 0);  // the strip shows the next page itself

  // "Нет" stores nothing; an untouched text asks nothing.
  txt->LoadTxt(kCp1251Crlf, false);
  Type(txt->cxMemo1, QStringLiteral("q"));
  TestDialogs().answer(mbNo);
  txt->AskSaveChanges();
  txt->AskSaveChanges();
  EXPECT_EQ(TestDialogs().shown.size(), 2u);
  EXPECT_EQ(owner_.saves.size(), 1u);
}

TEST_F(TextViewerTest, AFailedSaveKeepsTheTypingAndSaysWhy) {
  txt->LoadTxt(kCp1251Crlf, false);
  txt->cxMemo1->moveCursor(QTextCursor::End);
  Type(txt->cxMemo1, QStringLiteral("z"));
  owner_.fail = true;
  txt->SaveBtn->click();
  EXPECT_EQ(TestDialogs().texts(), QStringList{QStringLiteral("Страница удалена")});
  EXPECT_TRUE(txt->SaveBtn->isEnabled());
  EXPECT_EQ(owner_.reloads, 0);
  EXPECT_TRUE(txt->cxMemo1->toPlainText().endsWith(QLatin1Char('z')));
}

TEST_F(TextViewerTest, ReadOnlyDisablesTheMemo) {
  txt->LoadTxt(kCp1251Crlf, true);
  EXPECT_FALSE(txt->cxMemo1->isEnabled());
  txt->SetReadOnly(false);
  EXPECT_TRUE(txt->cxMemo1->isEnabled());
}

// A file above the shown size: its beginning up to a whole line, read-only (typing does
// nothing, scrolling still works), with the line that says how much is shown; a small file
// after it is editable again.
TEST_F(TextViewerTest, ALargeFileShowsItsBeginningReadOnly) {
  QByteArray big;
  const QByteArray line = "\xC4\xE5\xEB\xEE 0123456789 abcdefghijklmnopqrstuvwxyz\r\n";  // "Дело …"
  while (big.size() < TEditViewFrame::kShownBytes * 5 / 2) big += line;
  txt->LoadTxt(big, false);
  EXPECT_TRUE(txt->Partial());
  ASSERT_TRUE(txt->PartLabel->isVisible());
  EXPECT_TRUE(txt->PartLabel->text().startsWith(QStringLiteral("Показано начало файла: "))) << txt->PartLabel->text().toStdString();
  const QString shown = txt->cxMemo1->toPlainText();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Дело 0123")));
  EXPECT_TRUE(shown.endsWith(QStringLiteral("xyz\n")));  // no line cut
  EXPECT_LE(shown.size(), txt->ShownBytes());
  EXPECT_TRUE(txt->cxMemo1->isEnabled());
  EXPECT_TRUE(txt->cxMemo1->isReadOnly());
  TypeAndDelete();
  EXPECT_FALSE(txt->SaveBtn->isEnabled());
  EXPECT_TRUE(owner_.saves.empty());

  // Another record shown without a text: the line goes with the file.
  txt->Clear();
  EXPECT_FALSE(txt->Partial());
  EXPECT_FALSE(txt->PartLabel->isVisible());
  txt->LoadTxt(big, false);
  ASSERT_TRUE(txt->PartLabel->isVisible());

  txt->LoadTxt(kCp1251Crlf, false);
  EXPECT_FALSE(txt->Partial());
  EXPECT_FALSE(txt->PartLabel->isVisible());
  EXPECT_FALSE(txt->cxMemo1->isReadOnly());
  TypeAndDelete();
  EXPECT_TRUE(txt->SaveBtn->isEnabled());
}

const QByteArray kRtfFixture =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}\n"
    "\\pard\\f0\\fs24\\b \\'c4\\'e5\\'eb\\'ee \\u8470?5\\b0\\par\n"
    "\\'ce\\'ef\\'e8\\'f1\\'fc\\par\n}";

class RtfViewerTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    rtf = new TRTFViewFrame(&owner_, nullptr);
    rtf->resize(600, 400);
    rtf->show();
  }
  void TearDown() override {
    delete rtf;
    ViewerTest::TearDown();
  }
  // About 3 MB of paragraphs of forty words, every other word bold: the viewer reads its first
  // megabyte over many steps.
  static QByteArray LargeRtf() {
    QByteArray file = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}\\pard\\f0 ";
    for (int word = 0; file.size() < (3 << 20); ++word) {
      file += (word % 2 ? "\\b0 " : "\\b ") + QByteArray("\\'c4\\'e5\\'eb\\'ee ") + QByteArray::number(word);
      if (word % 40 == 39) file += "\\par\n";
    }
    return file + "}";
  }
  // Runs action once, from the viewer's reading: as soon as its loop runs (while the file is
  // parsed), or once the first text has reached the editor.
  enum class When { Parsing, Writing };
  void DuringReading(When when, std::function<void()> action) {
    if (when == When::Parsing) {
      QTimer::singleShot(0, rtf, std::move(action));
      return;
    }
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(rtf->cxRichEdit1, &QTextEdit::textChanged, rtf, [this, once, action] {
      if (rtf->cxRichEdit1->document()->isEmpty()) return;
      QObject::disconnect(*once);
      QTimer::singleShot(0, action);
    });
  }
  void Type(const QString& text) {
    rtf->cxRichEdit1->setFocus();
    rtf->cxRichEdit1->moveCursor(QTextCursor::End);
    test::Type(rtf->cxRichEdit1, text);
  }
  TRTFViewFrame* rtf = nullptr;
};

TEST_F(RtfViewerTest, FixtureShowsInBoldAndSavedTextReadsBack) {
  rtf->LoadRTF(kRtfFixture, false);
  QTextDocument* doc = rtf->cxRichEdit1->document();
  EXPECT_EQ(doc->begin().text(), QStringLiteral("Дело №5"));
  QTextCursor c(doc);
  c.setPosition(2);
  EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
  EXPECT_FALSE(rtf->SaveBtn->isEnabled());

  Type(QStringLiteral(" лист"));
  rtf->SaveBtn->click();
  ASSERT_EQ(owner_.saves.size(), 1u);
  EXPECT_EQ(owner_.saves[0].guid, QStringLiteral("PAGE-1"));
  EXPECT_EQ(owner_.reloads, 1);
  const QByteArray saved = owner_.saves[0].bytes;
  EXPECT_TRUE(saved.contains("\\ansicpg1251"));
  QTextDocument back;
  ASSERT_TRUE(ReadRtf(saved, &back).ok);
  EXPECT_EQ(back.toPlainText(), QStringLiteral("Дело №5\nОпись лист"));

  if (!HaveOffice()) {
    std::cout << "LibreOffice is not installed: its reading of the saved RTF is not checked\n";
    return;
  }
  const QString file = folder_.path(QStringLiteral("saved.rtf"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(saved);
  f.close();
  const QString office = OfficeText(file);
  EXPECT_TRUE(office.contains(QStringLiteral("Дело №5"))) << office.toStdString();
  EXPECT_TRUE(office.contains(QStringLiteral("Опись лист"))) << office.toStdString();
}

// "Отменить" reads the loaded file again, through the same reading as loading: the text as it
// was, editable, nothing stored.
TEST_F(RtfViewerTest, CancelReadsTheLoadedFileAgain) {
  rtf->LoadRTF(kRtfFixture, false);
  rtf->cxRichEdit1->selectAll();
  Type(QStringLiteral("стёрто"));
  ASSERT_TRUE(rtf->CancelBtn->isEnabled());
  rtf->CancelBtn->click();
  EXPECT_EQ(rtf->cxRichEdit1->toPlainText(), QStringLiteral("Дело №5\nОпись"));
  EXPECT_FALSE(rtf->SaveBtn->isEnabled());
  EXPECT_FALSE(rtf->CancelBtn->isEnabled());
  EXPECT_FALSE(rtf->Partial());
  EXPECT_FALSE(rtf->cxRichEdit1->isReadOnly());
  Type(QStringLiteral("!"));
  EXPECT_TRUE(rtf->SaveBtn->isEnabled());
  EXPECT_TRUE(owner_.saves.empty());
}

TEST_F(RtfViewerTest, SavingAFileWithAPictureAsksAndNoChangesNothing) {
  TestDialogs().failOnUnscripted = true;
  rtf->LoadRTF("{\\rtf1\\ansi Text{\\pict\\pngblip 89504e470d0a}\\par}", false);
  EXPECT_EQ(rtf->cxRichEdit1->toPlainText(), QStringLiteral("Text"));
  Type(QStringLiteral("!"));
  TestDialogs().answer(mbNo);
  rtf->SaveBtn->click();
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_TRUE(TestDialogs().shown[0].text.contains(QStringLiteral("будут потеряны")));
  EXPECT_TRUE(owner_.saves.empty());
  EXPECT_EQ(owner_.reloads, 0);
  EXPECT_TRUE(rtf->SaveBtn->isEnabled());  // the typing is still there to save
  EXPECT_EQ(rtf->cxRichEdit1->toPlainText(), QStringLiteral("Text!"));

  TestDialogs().answer(mbYes);
  rtf->SaveBtn->click();
  EXPECT_EQ(owner_.saves.size(), 1u);
}

// A file whose formatting reaches the reader's limit shows the beginning read before it,
// read-only, as a cut file does: saving it back would lose the rest.
TEST_F(RtfViewerTest, AFileCutAtThePieceLimitShowsItsBeginningReadOnly) {
  QByteArray file = "{\\rtf1\\ansi ";
  for (int i = 0; i < 200; ++i) file += i % 2 ? "\\b0 b" : "\\b a";
  file += "}";
  rtf->MaxPieces = 20;
  rtf->LoadRTF(file, false);
  EXPECT_TRUE(rtf->Partial());
  ASSERT_TRUE(rtf->PartLabel->isVisible());
  EXPECT_TRUE(rtf->PartLabel->text().startsWith(QStringLiteral("Показано начало файла: "))) << rtf->PartLabel->text().toStdString();
  EXPECT_LT(rtf->cxRichEdit1->toPlainText().size(), 30);
  EXPECT_TRUE(rtf->cxRichEdit1->isReadOnly());
  Type(QStringLiteral("!"));
  EXPECT_FALSE(rtf->SaveBtn->isEnabled());

  rtf->MaxPieces = kRtfMaxPieces;
  rtf->LoadRTF(file, false);
  EXPECT_FALSE(rtf->Partial());
  EXPECT_FALSE(rtf->PartLabel->isVisible());
  EXPECT_EQ(rtf->cxRichEdit1->toPlainText().size(), 200);
  EXPECT_FALSE(rtf->cxRichEdit1->isReadOnly());
}

// The file is read while the window goes on: closing the viewer, clearing it or giving it another
// file meanwhile drops the reading (nothing of it lands anywhere), whether the file is still
// being parsed or already being written into the editor.
TEST_F(RtfViewerTest, ClosingOrReloadingTheViewerWhileAFileIsReadDropsTheReading) {
  const QByteArray big = LargeRtf();
  for (When when : {When::Parsing, When::Writing}) {
    SCOPED_TRACE(when == When::Parsing ? "while parsing" : "while writing");
    // Another page's file: the small one is shown, editable, and saved into its own page.
    DuringReading(when, [this] {
      owner_.selected = QStringLiteral("PAGE-2");
      rtf->LoadRTF(kRtfFixture, false);
    });
    owner_.selected = QStringLiteral("PAGE-1");
    rtf->LoadRTF(big, false);
    EXPECT_EQ(rtf->cxRichEdit1->toPlainText(), QStringLiteral("Дело №5\nОпись"));
    EXPECT_FALSE(rtf->Partial());
    EXPECT_FALSE(rtf->PartLabel->isVisible());
    EXPECT_FALSE(rtf->cxRichEdit1->isReadOnly());
    EXPECT_FALSE(rtf->SaveBtn->isEnabled());
    Type(QStringLiteral("!"));
    ASSERT_TRUE(rtf->SaveBtn->isEnabled());
    rtf->SaveBtn->click();
    ASSERT_EQ(owner_.saves.size(), 1u);
    EXPECT_EQ(owner_.saves[0].guid, QStringLiteral("PAGE-2"));
    owner_.saves.clear();

    // The strip cleared the viewer: empty, and typing into it is no change of a page.
    DuringReading(when, [this] { rtf->Clear(); });
    rtf->LoadRTF(big, false);
    EXPECT_TRUE(rtf->cxRichEdit1->document()->isEmpty());
    EXPECT_FALSE(rtf->PartLabel->isVisible());
    EXPECT_TRUE(rtf->MStream.isEmpty());

    // The viewer is closed: LoadRTF comes back without touching it.
    QPointer<TRTFViewFrame> viewer(rtf);
    DuringReading(when, [this] {
      delete rtf;
      rtf = nullptr;
    });
    viewer->LoadRTF(big, false);
    EXPECT_TRUE(viewer.isNull());
    rtf = new TRTFViewFrame(&owner_, nullptr);
    rtf->resize(600, 400);
    rtf->show();
  }
  EXPECT_TRUE(owner_.saves.empty());
}

// Esc stops the reading: what was written stays, as the beginning of the file, read-only; the
// whole file is shown again by loading it anew.
TEST_F(RtfViewerTest, EscStopsTheReadingAndLeavesTheBeginningReadOnly) {
  const QByteArray big = LargeRtf();
  QByteArray whole = big.left(100000);
  whole.truncate(whole.lastIndexOf("\\par") + 4);
  whole += "}";
  rtf->LoadRTF(whole, false);
  const QString wholeText = rtf->cxRichEdit1->toPlainText();
  ASSERT_FALSE(rtf->Partial());

  // Esc reaches the program as a key, or, once the wait window holds the keyboard, as its
  // request to break off.
  for (bool key : {true, false})
  for (When when : {When::Parsing, When::Writing}) {
    SCOPED_TRACE(when == When::Parsing ? "while parsing" : "while writing");
    SCOPED_TRACE(key ? "Esc key" : "break-off request");
    DuringReading(when, [this, key] {
      if (key) QTest::keyClick(rtf->cxRichEdit1, Qt::Key_Escape);
      else db::RequestBreakOff();
    });
    rtf->LoadRTF(big, false);
    EXPECT_TRUE(rtf->Partial());
    EXPECT_TRUE(rtf->PartLabel->isVisible());
    EXPECT_TRUE(rtf->PartLabel->text().startsWith(QStringLiteral("Показано начало файла: "))) << rtf->PartLabel->text().toStdString();
    EXPECT_TRUE(rtf->cxRichEdit1->isReadOnly());
    const QString shown = rtf->cxRichEdit1->toPlainText();
    if (when == When::Parsing) EXPECT_TRUE(shown.isEmpty());
    else EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(wholeText.startsWith(shown.left(wholeText.size())));
    EXPECT_LT(shown.size(), 200000);
    Type(QStringLiteral("!"));
    EXPECT_FALSE(rtf->SaveBtn->isEnabled());
  }

  rtf->LoadRTF(whole, false);
  EXPECT_EQ(rtf->cxRichEdit1->toPlainText(), wholeText);
  EXPECT_FALSE(rtf->Partial());
  EXPECT_FALSE(rtf->cxRichEdit1->isReadOnly());
  EXPECT_TRUE(owner_.saves.empty());
}

}  // namespace
}  // namespace kelpo::test
