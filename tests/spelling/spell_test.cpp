// The spell checker as the editors use it: marks under misspelt words as the user types, the
// switch, the context menu that adds a word to Dictionary/User.dic, the spelling dialog.
// The dictionaries are the ones the build copies into Dictionary/; each test has a program
// folder of its own whose Dictionary/ links to them, so User.dic is the test's.
#include "spelling/spellchecker.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>

#include "spelling/spelldialog.h"
#include "spelling/spelldictionary.h"
#include "spelling/spelllineoverlay.h"
#include "spelling/spelluserdictionary.h"
#include "spelling/spellwords.h"
#include "support/scripteddialogs.h"
#include "support/tempprogramfolder.h"
#include "support/testpaths.h"

namespace kelpo {

void PrintTo(const TSpellRange& r, std::ostream* os) { *os << "{" << r.Start << ", " << r.Length << "}"; }

namespace {

using Ranges = QList<TSpellRange>;

class SpellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(folder.path("Dictionary")));
    for (const char* name : {"ru_RU.aff", "ru_RU.dic", "en_US.aff", "en_US.dic"}) {
      const QString built = test::BuiltProgramFolder() + "Dictionary/" + name;
      ASSERT_TRUE(QFile::exists(built)) << built.toStdString();
      ASSERT_TRUE(QFile::link(built, folder.path("Dictionary/") + name));
    }
  }

  // A checker switched on, with its dictionaries loaded.
  std::unique_ptr<TSpellChecker> loadedChecker() {
    auto checker = std::make_unique<TSpellChecker>();
    checker->SetCheckAsYouType(true);
    checker->waitForDictionaries();
    return checker;
  }

  test::TempProgramFolder folder;
};

// Types text key by key, as a user would (QTest::keyClicks knows Latin-1 only).
void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    if (c == QLatin1Char('\n'))
      QTest::keyClick(widget, Qt::Key_Return);
    else
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// ---- words ----

TEST(SpellWordsTest, SplitsTextIntoWordsAndChoosesTheDictionary) {
  struct Case {
    const char* text;
    QStringList words;
    QList<TSpellScript> scripts;
  };
  using S = TSpellScript;
  const Case cases[] = {
      {"Дело №5, лист 12.", {"Дело", "5", "лист", "12"}, {S::Cyrillic, S::None, S::Cyrillic, S::None}},
      {"кто-нибудь - don't", {"кто-нибудь", "don't"}, {S::Cyrillic, S::Latin}},
      {"в 1990-х годах", {"в", "1990-х", "годах"}, {S::Cyrillic, S::None, S::Cyrillic}},
      // Latin M in a Russian word, a digit inside, capitals, a capital inside
      {"Mосква Москва2 ГАРФ McDonald", {"Mосква", "Москва2", "ГАРФ", "McDonald"}, {S::None, S::None, S::None, S::None}},
      {"Санкт-Петербург Я", {"Санкт-Петербург", "Я"}, {S::Cyrillic, S::Cyrillic}},
      {"см. http://www.arhiv.ru/фонд и arhiv@mail.ru", {"см", "и"}, {S::Cyrillic, S::Cyrillic}},
      {"-слово-", {"слово"}, {S::Cyrillic}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    QStringList words;
    QList<TSpellScript> scripts;
    for (const TSpellWord& w : SpellWords(text)) {
      EXPECT_EQ(text.mid(w.Start, w.Length), w.Text);
      words << w.Text;
      scripts << SpellWordScript(w.Text);
    }
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(scripts, c.scripts);
  }
  EXPECT_EQ(SpellWordAt("раз два", 4).Text, "два");
  EXPECT_EQ(SpellWordAt("раз два", 3).Text, "раз");  // at the end of a word
  EXPECT_EQ(SpellWordAt("раз  два", 4).Length, 0);
}

// ---- check as you type ----

TEST_F(SpellTest, MarksMisspeltWordsInLineEditorAndMemos) {
  auto checker = loadedChecker();
  QLineEdit line;
  QTextEdit memo;
  QPlainTextEdit plain;
  for (QWidget* w : {static_cast<QWidget*>(&line), static_cast<QWidget*>(&memo), static_cast<QWidget*>(&plain)})
    ASSERT_TRUE(checker->attach(w));

  typeText(&line, "Это провирка текста");
  EXPECT_EQ(checker->misspelledRanges(&line), Ranges({{4, 8}}));

  memo.setHtml("<p>Опись дел</p><p><b>Первая</b> ашибка, Mосква и helo в 1990-х</p>");
  // Second paragraph starts at 10: "ашибка" at 17, "helo" at 34; the mixed and the numbered
  // words are left alone.
  EXPECT_EQ(checker->misspelledRanges(&memo), Ranges({{17, 6}, {34, 4}}));
  // The marks are drawn, not stored: the text the editor saves is unchanged.
  EXPECT_FALSE(memo.toHtml().contains("underline"));

  typeText(&plain, "строка\nвторая провирка");
  EXPECT_EQ(checker->misspelledRanges(&plain), Ranges({{14, 8}}));
  // Correcting the word as one types removes its mark.
  QTextCursor c = plain.textCursor();
  c.setPosition(18);
  c.setPosition(19, QTextCursor::KeepAnchor);
  plain.setTextCursor(c);
  typeText(&plain, "е");
  EXPECT_EQ(plain.toPlainText(), "строка\nвторая проверка");
  EXPECT_TRUE(checker->misspelledRanges(&plain).isEmpty());

  // A password field is never checked.
  QLineEdit password;
  password.setEchoMode(QLineEdit::Password);
  checker->attach(&password);
  password.setText("провирка");
  EXPECT_TRUE(checker->misspelledRanges(&password).isEmpty());
}

// The shorthand of archival description and a one-letter "Литера" are words of the shipped
// Russian dictionary: not underlined, and the user's own dictionary is not touched for them.
TEST_F(SpellTest, ArchivalShorthandIsNotUnderlined) {
  auto checker = loadedChecker();
  const char* texts[] = {
      "1956–1960 гг., 1957 г.",
      "Ф. 12, оп. 3, д. 45, л. 7 об., лл. 8–9, т. 2, вып. 1",
      "3 экз., подл., коп.",
      "А", "Б", "ё", "Я", "Ъ",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    QLineEdit line;
    checker->attach(&line);
    typeText(&line, QString::fromUtf8(text));
    EXPECT_TRUE(checker->misspelledRanges(&line).isEmpty());
  }
  // A real slip next to them is still found.
  QLineEdit line;
  checker->attach(&line);
  typeText(&line, QStringLiteral("1956 гг. провирка"));
  EXPECT_EQ(checker->misspelledRanges(&line), Ranges({{9, 8}}));
  EXPECT_FALSE(QFile::exists(folder.path("Dictionary/User.dic")) && QFileInfo(folder.path("Dictionary/User.dic")).size() > 0);
}

TEST_F(SpellTest, SwitchingOffRemovesTheMarksAndOnBringsThemBack) {
  auto checker = loadedChecker();
  QLineEdit line("провирка");
  QTextEdit memo("ашибка");
  checker->attach(&line);
  checker->attach(&memo);
  ASSERT_EQ(checker->misspelledRanges(&line).size(), 1);
  ASSERT_EQ(checker->misspelledRanges(&memo).size(), 1);

  checker->SetCheckAsYouType(false);
  EXPECT_TRUE(checker->misspelledRanges(&line).isEmpty());
  EXPECT_TRUE(checker->misspelledRanges(&memo).isEmpty());
  line.setText("провирка ашибка");
  memo.setPlainText("провирка ашибка");
  EXPECT_TRUE(checker->misspelledRanges(&line).isEmpty());
  EXPECT_TRUE(checker->misspelledRanges(&memo).isEmpty());

  checker->SetCheckAsYouType(true);
  EXPECT_EQ(checker->misspelledRanges(&line).size(), 2);
  EXPECT_EQ(checker->misspelledRanges(&memo).size(), 2);
}

TEST_F(SpellTest, DictionariesSwitchOneByOne) {
  auto checker = loadedChecker();
  ASSERT_TRUE(checker->isMisspelled("kitchn"));
  ASSERT_TRUE(checker->isMisspelled("сабака"));
  checker->SetDictionaryEnabled(0, false);  // English off
  EXPECT_FALSE(checker->isMisspelled("kitchn"));
  EXPECT_TRUE(checker->isMisspelled("сабака"));
  checker->SetDictionaryEnabled(1, false);  // Russian off
  EXPECT_FALSE(checker->isMisspelled("сабака"));
  checker->SetDictionaryEnabled(0, true);
  EXPECT_TRUE(checker->isMisspelled("kitchn"));
  EXPECT_FALSE(checker->DictionaryEnabled(1));
}

TEST_F(SpellTest, MarksAppearWhenTheLoadingThreadHasFinished) {
  TSpellChecker checker;
  EXPECT_EQ(SpellChecker(), &checker);
  QLineEdit line("провирка");
  checker.attach(&line);
  checker.SetCheckAsYouType(true);  // starts loading
  // The result is taken over on this thread only, through its event queue.
  EXPECT_FALSE(checker.DictionariesLoaded());
  EXPECT_TRUE(checker.misspelledRanges(&line).isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return checker.DictionariesLoaded(); }, 10000));
  EXPECT_EQ(checker.misspelledRanges(&line), Ranges({{0, 8}}));
  EXPECT_TRUE(test::TestDialogs().shown.empty());
}

TEST_F(SpellTest, CheckerAndEditorsMayGoInAnyOrder) {
  {
    // Destroyed while its thread is still loading: the thread is stopped and joined.
    TSpellChecker checker;
    checker.LoadDictionaries();
  }
  QLineEdit line("провирка");
  QTextEdit memo("ашибка");
  {
    auto checker = loadedChecker();
    checker->attach(&line);
    checker->attach(&memo);
    {
      QLineEdit shortLived("провирка");
      checker->attach(&shortLived);
    }
    EXPECT_EQ(checker->misspelledRanges(&line).size(), 1);
  }
  EXPECT_EQ(SpellChecker(), nullptr);
  EXPECT_EQ(line.findChild<TSpellLineOverlay*>(), nullptr);
  memo.setPlainText("ещё ашибка");  // no highlighter left to call a dead checker
  line.setText("ещё провирка");
}

TEST_F(SpellTest, MissingDictionariesLeaveTheirLanguageUncheckedAndTheDialogNamesThem) {
  for (const char* name : {"ru_RU.dic", "en_US.aff"}) QFile::remove(folder.path("Dictionary/") + name);
  auto checker = loadedChecker();
  QLineEdit line("провирка helo");
  checker->attach(&line);
  EXPECT_TRUE(checker->misspelledRanges(&line).isEmpty());
  // Nothing pops up by itself while the user types.
  EXPECT_TRUE(test::TestDialogs().shown.empty());

  checker->checkSpelling(&line);
  ASSERT_EQ(test::TestDialogs().shown.size(), 2u);
  EXPECT_EQ(test::TestDialogs().shown[0].type, MsgType::Warning);
  EXPECT_TRUE(test::TestDialogs().shown[0].text.contains("ru_RU.dic"));
  EXPECT_TRUE(test::TestDialogs().shown[0].text.contains("en_US.dic"));
  EXPECT_EQ(test::TestDialogs().shown[1].text, "Проверка орфографии завершена.");
}

// A dictionary in a single-byte encoding (older ru_RU packages are KOI8-R).
TEST_F(SpellTest, DictionaryInItsOwnEncoding) {
  folder.write("koi.aff", "SET KOI8-R\nTRY оеаи\n");
  QStringEncoder koi8("KOI8-R");
  folder.write("koi.dic", QByteArray("2\n") + QByteArray(koi8.encode(QString("проверка\nопись\n"))));
  auto dictionary = TSpellDictionary::Load(folder.path("koi.aff"), folder.path("koi.dic"));
  ASSERT_NE(dictionary, nullptr);
  EXPECT_TRUE(dictionary->spell("проверка"));
  EXPECT_FALSE(dictionary->spell("провирка"));
  EXPECT_FALSE(dictionary->spell("ǅ"));  // no KOI8-R letter for it
  EXPECT_TRUE(dictionary->suggest("провирка").contains("проверка"));
  dictionary->add("Келпо");
  EXPECT_TRUE(dictionary->spell("Келпо"));
  EXPECT_EQ(TSpellDictionary::Load(folder.path("koi.aff"), folder.path("none.dic")), nullptr);
}

// The wavy line is drawn under the misspelt word and nowhere else.
TEST_F(SpellTest, LineEditorDrawsTheWaveUnderTheWord) {
  auto checker = loadedChecker();
  QLineEdit line;
  line.resize(400, 30);
  line.setText("проверка провирка проверка");
  line.setCursorPosition(0);
  checker->attach(&line);
  line.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&line));
  auto* overlay = line.findChild<TSpellLineOverlay*>();
  ASSERT_NE(overlay, nullptr);
  // The overlay's idea of where characters start agrees with the editor's.
  for (int pos : {0, 9, 18, 22}) EXPECT_EQ(line.cursorPositionAt(QPoint(overlay->xOf(pos) + 2, 15)), pos);

  const QImage image = line.grab().toImage();
  const auto redColumns = [&](int from, int to) {
    int count = 0;
    for (int x = from; x < to; ++x) {
      for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 180 && c.green() < 120 && c.blue() < 120) {
          ++count;
          break;
        }
      }
    }
    return count;
  };
  const int start = overlay->xOf(9), end = overlay->xOf(17);
  EXPECT_GT(redColumns(start, end), (end - start) * 3 / 4);
  EXPECT_EQ(redColumns(0, overlay->xOf(8)), 0);
  EXPECT_EQ(redColumns(overlay->xOf(18) + 1, image.width()), 0);
}

// ---- the user dictionary ----

// Right-clicks at text position pos of the line editor and picks the menu's only item.
void addFromContextMenu(QLineEdit& line, int pos, QStringList& items) {
  auto* overlay = line.findChild<TSpellLineOverlay*>();
  const QPoint at(overlay->xOf(pos) + 2, line.height() / 2);
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions()) items << a->text();
    menu->actions().value(0)->trigger();
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, line.mapToGlobal(at));
  QApplication::sendEvent(&line, &event);
}

TEST_F(SpellTest, AddingAWordWritesUserDicAndUnmarksItAtOnce) {
  folder.write("Dictionary/User.dic", "Архив\nКелпо");  // no line break after the last word
  auto checker = loadedChecker();
  QLineEdit line;
  line.resize(300, 30);
  checker->attach(&line);
  line.setText("Келпо провирка провирка");
  EXPECT_EQ(checker->misspelledRanges(&line), Ranges({{6, 8}, {15, 8}}));

  QStringList items;
  addFromContextMenu(line, 8, items);
  EXPECT_EQ(items, QStringList{"Добавить в словарь"});
  EXPECT_EQ(folder.read("Dictionary/User.dic"), QString("Архив\nКелпо\nпровирка\n").toUtf8());
  EXPECT_TRUE(checker->misspelledRanges(&line).isEmpty());

  // Over a correct word the editor's own menu is left alone.
  EXPECT_EQ(line.findChild<TSpellEditorLink*>()->contextMenuAt(2), nullptr);

  // The user dictionary is loaded with the others at start.
  checker.reset();
  auto next = loadedChecker();
  EXPECT_FALSE(next->isMisspelled("провирка"));
  EXPECT_FALSE(next->isMisspelled("Келпо"));
  EXPECT_TRUE(next->isMisspelled("ашибка"));
  EXPECT_TRUE(test::TestDialogs().shown.empty());
}

TEST_F(SpellTest, UserDicFromTheWindowsProgramIsReadToo) {
  // Lines in the Windows Cyrillic code page next to lines in UTF-8, Windows line breaks.
  folder.write("Dictionary/User.dic", QByteArray("\xCA\xE5\xEB\xEF\xEE\r\n") + QString("ашибка\r\n").toUtf8());
  EXPECT_EQ(TSpellUserDictionary::Read(folder.path("Dictionary/User.dic")), QStringList({"Келпо", "ашибка"}));
  auto checker = loadedChecker();
  EXPECT_FALSE(checker->isMisspelled("Келпо"));
  EXPECT_FALSE(checker->isMisspelled("ашибка"));
}

TEST_F(SpellTest, AWordThatCannotBeWrittenIsReportedAndStaysMarked) {
  ASSERT_TRUE(QDir().mkpath(folder.path("Dictionary/User.dic")));  // a folder in the file's place
  auto checker = loadedChecker();
  QTextEdit memo("провирка");
  checker->attach(&memo);
  EXPECT_FALSE(checker->SpellCheckerAddWord("провирка"));
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].type, MsgType::Error);
  EXPECT_EQ(test::TestDialogs().shown[0].text, "Ошибка ввода/вывода: " + folder.path("Dictionary/User.dic"));
  EXPECT_EQ(checker->misspelledRanges(&memo).size(), 1);
  // Nothing that is not one word goes into the file.
  EXPECT_FALSE(checker->SpellCheckerAddWord("  "));
  EXPECT_FALSE(checker->SpellCheckerAddWord("два\nслова"));
  EXPECT_EQ(test::TestDialogs().shown.size(), 1u);
}

// ---- the spelling dialog ----

// Runs the dialog over the editor; act drives it while it is up.
void runDialog(TSpellChecker& checker, QWidget& editor, const std::function<void(TSpellDialog&)>& act) {
  QTimer::singleShot(0, [&] {
    auto* dialog = editor.window()->findChild<TSpellDialog*>("SpellDialog");
    if (!dialog || !dialog->isVisible()) return ADD_FAILURE() << "no spelling dialog";
    act(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  checker.checkSpelling(&editor);
}

void click(TSpellDialog& dialog, const char* name) {
  auto* button = dialog.findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

void choose(TSpellDialog& dialog, const QString& suggestion) {
  auto* list = dialog.findChild<QListWidget*>("SuggestionsList");
  const auto found = list->findItems(suggestion, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << suggestion.toStdString();
  list->setCurrentItem(found[0]);
}

TEST_F(SpellTest, DialogWalksFromTheCursorAndReplaces) {
  auto checker = loadedChecker();
  QTextEdit memo;
  memo.setPlainText("Одна ашибка.\nВторая провирка и helo.");
  checker->attach(&memo);
  QTextCursor c = memo.textCursor();
  c.setPosition(22);  // inside "провирка"
  memo.setTextCursor(c);

  QStringList seen;
  runDialog(*checker, memo, [&](TSpellDialog& d) {
    seen << d.current().Text;
    choose(d, "проверка");
    click(d, "ReplaceButton");
    seen << d.current().Text;
    click(d, "SkipButton");
    seen << d.current().Text;  // past the end: on from the start
    choose(d, "ошибка");
    click(d, "ReplaceButton");
  });
  EXPECT_EQ(seen, QStringList({"провирка", "helo", "ашибка"}));
  EXPECT_EQ(memo.toPlainText(), "Одна ошибка.\nВторая проверка и helo.");
  EXPECT_EQ(checker->misspelledRanges(&memo), Ranges({{31, 4}}));
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].text, "Проверка орфографии завершена.");
  // Replacing goes through the editor's undo.
  memo.undo();
  EXPECT_EQ(memo.toPlainText(), "Одна ашибка.\nВторая проверка и helo.");
}

TEST_F(SpellTest, DialogReplacesAllIgnoresAllAddsAndCancels) {
  auto checker = loadedChecker();
  QLineEdit line("ашибка helo ашибка провирка helo xyzzyq");
  checker->attach(&line);
  line.setCursorPosition(0);

  runDialog(*checker, line, [&](TSpellDialog& d) {
    EXPECT_EQ(d.current().Text, "ашибка");
    choose(d, "ошибка");
    click(d, "ReplaceAllButton");
    EXPECT_EQ(d.current().Text, "helo");
    click(d, "SkipAllButton");
    EXPECT_EQ(d.current().Text, "провирка");
    click(d, "AddButton");
    EXPECT_EQ(d.current().Text, "xyzzyq");
    click(d, "CancelButton");
  });
  EXPECT_EQ(line.text(), "ошибка helo ошибка провирка helo xyzzyq");
  EXPECT_EQ(folder.read("Dictionary/User.dic"), QString("провирка\n").toUtf8());
  // Ignored and added words are no longer marked as one types; cancelling ends without a message.
  EXPECT_EQ(checker->misspelledRanges(&line), Ranges({{33, 6}}));
  EXPECT_TRUE(test::TestDialogs().shown.empty());

  // A typed replacement when no suggestion fits.
  runDialog(*checker, line, [&](TSpellDialog& d) {
    EXPECT_EQ(d.current().Text, "xyzzyq");
    auto* edit = d.findChild<QLineEdit*>("ChangeToEdit");
    edit->clear();
    typeText(edit, "опись");
    click(d, "ReplaceButton");
  });
  EXPECT_EQ(line.text(), "ошибка helo ошибка провирка helo опись");
  EXPECT_EQ(test::TestDialogs().texts(), QStringList{"Проверка орфографии завершена."});
}

TEST_F(SpellTest, DialogOverCorrectTextOnlyReportsTheEnd) {
  auto checker = loadedChecker();
  QLineEdit line("Всё написано верно");
  checker->checkSpelling(&line);
  EXPECT_EQ(test::TestDialogs().texts(), QStringList{"Проверка орфографии завершена."});
}

TEST_F(SpellTest, UserDicStaysOpenToTheOtherUsersOfTheInstallation) {
  // Every user of a shared installation adds to the one file, whatever the first one's umask.
  const mode_t old = ::umask(022);
  const QString path = folder.path("Dictionary/User.dic");
  const bool added = TSpellUserDictionary::Append(path, "Келпо");
  ::umask(old);
  ASSERT_TRUE(added);
  const QFile::Permissions p = QFileInfo(path).permissions();
  EXPECT_TRUE(p.testFlag(QFile::ReadGroup));
  EXPECT_TRUE(p.testFlag(QFile::WriteGroup));
}

// A member may make the shared file huge, or put a link or a file of its own in its place:
// only the installation owner's file is read, and only up to its bound.
TEST_F(SpellTest, UserDicIsReadWithinItsBoundAndOnlyAsTheOwnersFile) {
  const QString path = folder.path("Dictionary/User.dic");
  QByteArray big = QString("Келпо\n").toUtf8();
  const QByteArray filler = QString("словоряд\n").toUtf8();
  big.reserve(TSpellUserDictionary::kMaxSize + 2 * filler.size());
  while (big.size() < TSpellUserDictionary::kMaxSize - filler.size()) big += filler;
  big += QString("Хвостик\n").toUtf8();  // the rest: beyond the bound
  big += filler;
  folder.write("Dictionary/User.dic", big);

  bool cut = false;
  const QStringList words = TSpellUserDictionary::Read(path, &cut);
  EXPECT_TRUE(cut);
  EXPECT_EQ(words.first(), "Келпо");
  EXPECT_FALSE(words.contains("Хвостик"));
  EXPECT_EQ(words.last(), "словоряд");  // no word cut in two

  // Nothing more goes into it; the user is told once.
  auto checker = loadedChecker();
  EXPECT_FALSE(checker->isMisspelled("Келпо"));
  EXPECT_FALSE(checker->SpellCheckerAddWord("провирка"));
  EXPECT_FALSE(checker->SpellCheckerAddWord("провирка"));
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u) << test::TestDialogs().texts().join('|').toStdString();
  EXPECT_TRUE(test::TestDialogs().shown[0].text.contains("больше 5 МБ")) << test::TestDialogs().shown[0].text.toStdString();
  EXPECT_EQ(QFileInfo(path).size(), big.size());

  // A link in its place is neither read nor written through.
  folder.write("mine.dic", "Келпо\n");
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QFile::link(folder.path("mine.dic"), path));
  EXPECT_TRUE(TSpellUserDictionary::Read(path).isEmpty());
  EXPECT_FALSE(TSpellUserDictionary::Append(path, "чужое"));
  EXPECT_EQ(folder.read("mine.dic"), QString("Келпо\n").toUtf8());

  if (::geteuid() == 0) {  // a member's own file, made in the owner's place
    ASSERT_TRUE(QFile::remove(path));
    folder.write("Dictionary/User.dic", "Келпо\n");
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, gid_t(-1)), 0);
    EXPECT_TRUE(TSpellUserDictionary::Read(path).isEmpty());
    EXPECT_FALSE(TSpellUserDictionary::Append(path, "чужое"));
  }
}

}  // namespace
}  // namespace kelpo
