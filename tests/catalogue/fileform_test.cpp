// The file form as the archivist uses it in the main frame: new files, kind tabs and panels,
// the sorting date, reference books, status line, page strip and the counted delete.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListView>
#include <QPushButton>
#include <QSizeGrip>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "app/kelpomainframeu.h"
#include "catalogue/delopanels.h"
#include "catalogue/kelpodeloform.h"
#include "catalogue/mainframefixture.h"
#include "controls/adbdateedit.h"
#include "controls/adbedit.h"
#include "controls/adblookupcombobox.h"
#include "controls/boundlabel.h"
#include "controls/captionlabel.h"
#include "controls/patternlabel.h"
#include "controls/spravform.h"
#include "images/kelpoimagesframe.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "support/scripteddialogs.h"
#include "support/typing.h"

using namespace kelpo;

namespace {

// Drives the file form inside the main frame against a seeded database and checks both what the
// form shows and what it writes back. The fixture inserts KATALOG file rows and IMAGES rows by
// key, then open() refreshes the Delo dataset, moves to the wanted row and switches the main frame
// to the form. Each test then works the form as a user would, through buttons, tab clicks and
// typed text, and reads stored columns back with SQL. Scripted dialogs record each message box and
// supply its queued answer, and TearDown clears them after every test. Caption returns the caption
// of an editor wrapped in TCaptionLabel, or an empty string for any other widget.
QString Caption(QWidget* editor) {
  auto* caption = dynamic_cast<TCaptionLabel*>(editor);
  return caption && caption->EditLabel() ? caption->EditLabel()->Caption() : QString();
}

class FileFormTest : public test::MainFrameTest {
 protected:
  // The early return skips activation when the base fixture failed to build the window; the wait
  // is needed because the focus and typing checks below only work on an active window.
  void SetUp() override {
    MainFrameTest::SetUp();
    if (HasFatalFailure()) return;
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  // Clearing the dialogs first drops queued answers and recorded messages, so they cannot carry
  // over into the next test.
  void TearDown() override {
    test::TestDialogs().clear();
    MainFrameTest::TearDown();
  }

  // Files are rows with a negative KTYPE. An empty name is stored as SQL NULL; any other name is
  // written as a quoted literal.
  void addFile(int key, int dnom, int ktype, const QString& name = QString()) {
    Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM, NAME) values (CHAR_TO_UUID('%1'), %2, %3, %4)")
             .arg(test::Key(key))
             .arg(ktype)
             .arg(dnom)
             .arg(name.isEmpty() ? QStringLiteral("NULL") : "'" + name + "'"));
  }
  // The image is linked to the file through GUID_REC, and NOM repeats the image's own key.
  void addImage(int key, int record) {
    Exec(QStringLiteral("insert into IMAGES (GUID, GUID_REC, ID_TYPE, FILESIZE, NOM) values "
                        "(CHAR_TO_UUID('%1'), CHAR_TO_UUID('%2'), 1, 10, %3)")
             .arg(test::Key(key), test::Key(record))
             .arg(key));
  }
  // The form as the main frame shows it, on the file with key (the first file without one).
  TKelpoDeloForm* open(int key = 0) {
    // A hard refresh is needed so the form sees rows inserted with Exec after the dataset was last
    // read. A key of 0 leaves the cursor on the first row.
    dm_->HardRefresh(&dm_->Delo);
    if (key) EXPECT_TRUE(dm_->Delo.Locate(QStringLiteral("GUID"), test::Key(key)));
    SwitchTo(46);
    auto* form = qobject_cast<TKelpoDeloForm*>(main->CurrentFrame);
    EXPECT_NE(form, nullptr);
    return form;
  }
  // Processing events afterwards lets the form's tab-change handlers run before the test checks
  // state.
  static void clickKind(TKelpoDeloForm* form, int tab) {
    QTest::mouseClick(form->TabControl1, Qt::LeftButton, {}, form->TabControl1->tabRect(tab).center());
    QCoreApplication::processEvents();
  }
  // KTYPE<0 limits the query to files, not their documents; column may be an expression such as a
  // cast.
  QString fileValue(int dnom, const QString& column) {
    return ReadBack(QStringLiteral("select %1 from KATALOG where KTYPE<0 and DNOM=%2").arg(column).arg(dnom));
  }
  // Fails the expectation and may return null when the current frame is not a visible file panel.
  TBaseDeloFrame* shownPanel(TKelpoDeloForm* form) {
    auto* panel = qobject_cast<TBaseDeloFrame*>(form->CurrentFrame);
    EXPECT_TRUE(panel && panel->isVisible());
    return panel;
  }
};

// Each case seeds files, presses Append, checks the proposed number, kind tab, panel and focus,
// then saves a name and reads the row back.
TEST_F(FileFormTest, AddProposesTheNextNumberAndTheCurrentKind) {
  struct Case {
    std::vector<std::pair<int, int>> files;  // number, kind
    int current;                             // key of the current file, 0 for none
    int number, kind;
    const char* panel;
    int lookups;
  };
  const Case cases[] = {
      {{}, 0, 1, -1, "DeloFrame1", 1},
      {{{3, -1}, {7, -2}, {12, -4}}, 3, 13, -4, "DeloFrame4", 6},
  };
  for (const Case& c : cases) {
    // Every case starts from an empty catalogue, since the cases share one database.
    Exec("delete from KATALOG");
    int key = 0;
    for (const auto& [dnom, ktype] : c.files) addFile(++key, dnom, ktype);
    // The current file is the one of number 12 in the second case.
    TKelpoDeloForm* form = open(c.files.empty() ? 0 : key);
    ASSERT_NE(form, nullptr);
    form->AppendBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(dm_->Delo.State(), db::DataSetState::Insert);
    TBaseDeloFrame* panel = shownPanel(form);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), c.panel);
    // The kind tab index is -KTYPE - 1; kind -4 selects tab 3 and kind -1 selects tab 0.
    EXPECT_EQ(form->TabControl1->currentIndex(), -c.kind - 1);
    // The number of lookup boxes tells the panels apart: one on DeloFrame1, six on DeloFrame4.
    EXPECT_EQ(int(panel->findChildren<TaDBLookupComboBox*>().size()), c.lookups);
    auto* number = qobject_cast<QLineEdit*>(panel->Editor("DNOM"));
    ASSERT_NE(number, nullptr);
    // In the second case 12 is both the highest number and the current file's number, so 13 is one
    // past it.
    EXPECT_EQ(number->text(), QString::number(c.number));
    EXPECT_EQ(QApplication::focusWidget(), number);
    test::Type(panel->Editor("NAME"), QStringLiteral("Новое дело"));
    form->SaveBtn->click();
    EXPECT_EQ(fileValue(c.number, "KTYPE"), QString::number(c.kind));
    EXPECT_EQ(fileValue(c.number, "NAME"), QStringLiteral("Новое дело"));
    // Leaving the form makes the next case's open() build it afresh.
    SwitchTo(36);
  }
}

TEST_F(FileFormTest, KindTabsWriteTheKindAndFollowTheRecord) {
  addFile(1, 1, -1, QStringLiteral("первое"));
  TKelpoDeloForm* form = open(1);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->TabControl1->count(), 10);
  EXPECT_EQ(form->TabControl1->tabText(9), QStringLiteral("Микроформы"));
  EXPECT_EQ(form->TabControl1->tabRect(0).width(), 90);
  EXPECT_EQ(form->TabControl1->currentIndex(), 0);

  // Tab 4 maps to KTYPE -(4 + 1) = -5. Clicking it on a browsed record puts the dataset into Edit.
  clickKind(form, 4);  // "Фото"
  EXPECT_EQ(dm_->Delo.State(), db::DataSetState::Edit);
  EXPECT_EQ(dm_->Delo.FieldByName("KTYPE").AsInteger(), -5);
  EXPECT_EQ(shownPanel(form), form->DeloFrames[4]);

  // Cancel must restore both the tab and the panel from the record, and the stored kind stays -1.
  form->CancelBtn->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(form->TabControl1->currentIndex(), 0);
  EXPECT_EQ(shownPanel(form), form->DeloFrames[0]);
  EXPECT_EQ(fileValue(1, "KTYPE"), "-1");

  clickKind(form, 4);
  form->SaveBtn->click();
  EXPECT_EQ(fileValue(1, "KTYPE"), "-5");
  // After Save the tab follows the stored kind, which is now -5.
  EXPECT_EQ(form->TabControl1->currentIndex(), 4);
}

// During an insert the chosen kind tab must survive typing into the new panel and end up as KTYPE
// -4.
TEST_F(FileFormTest, KindOfTheFirstFileIsChosenWhileItIsTyped) {
  TKelpoDeloForm* form = open();
  ASSERT_NE(form, nullptr);
  form->AppendBtn->click();
  clickKind(form, 3);
  EXPECT_EQ(form->TabControl1->currentIndex(), 3);
  EXPECT_EQ(shownPanel(form), form->DeloFrames[3]);
  test::Type(shownPanel(form)->Editor("NAME"), QStringLiteral("Письма"));
  EXPECT_EQ(form->TabControl1->currentIndex(), 3);
  form->SaveBtn->click();
  EXPECT_EQ(fileValue(1, "KTYPE"), "-4");
  EXPECT_EQ(form->TabControl1->currentIndex(), 3);
}

// With no record there is nothing to edit, so the click only switches panels. Leaving the form
// then writes no row and shows no dialog.
TEST_F(FileFormTest, KindTabOnAnEmptyListOnlyShowsItsPanel) {
  TKelpoDeloForm* form = open();
  ASSERT_NE(form, nullptr);
  clickKind(form, 3);
  EXPECT_EQ(dm_->Delo.State(), db::DataSetState::Browse);
  EXPECT_EQ(shownPanel(form), form->DeloFrames[3]);
  SwitchTo(36);
  EXPECT_EQ(main->CurrentFrame->FrameIndex, 36);
  EXPECT_EQ(ReadBack("select count(*) from KATALOG"), "0");
  EXPECT_TRUE(test::TestDialogs().shown.empty());
}

// Each panel shares the five top fields, then lists its own editors. The focus order, the captions
// and FieldNames must all agree in that order.
TEST_F(FileFormTest, PanelsChainTheirEditorsInTabOrderWithTheirCaptions) {
  struct Case {
    std::function<TBaseDeloFrame*(QWidget*)> make;
    QStringList fields;
    QStringList captions;
  };
  const QStringList top{"DNOM", "DLITER", "DATE1", "DATE2", "DATASORT"};
  const QStringList topCaptions{"№ дела", "Литера", "Крайние даты документов", "-", "Дата и время сорт."};
  const Case cases[] = {
      {[](QWidget* w) { return new TKelpoDelo1(w); },
       top + QStringList{"IND", "NAME", "KOLLIST", "GPODLINNOST", "PRIM", "COMMENT"},
       topCaptions + QStringList{"Индекс", "Заголовок", "Кол. листов", "Подлинность / способ воспроизведения",
                                 "Примечание", "Комментарий"}},
      {[](QWidget* w) { return new TKelpoDelo2(w); },
       top + QStringList{"NAME", "KOLLIST", "GPODLINNOST", "PRIM", "COMMENT"},
       topCaptions + QStringList{"Заголовок", "Кол. листов", "Подлинность / способ воспроизведения", "Примечание",
                                 "Комментарий"}},
      {[](QWidget* w) { return new TKelpoDelo4(w); },
       top + QStringList{"NAME", "KOLLIST", "KOLPISEM", "KOLTELE", "GPODLINNOST", "GIZO", "GLANGUAGE", "GMESTO",
                         "GSOHRANNOST", "GKODFOTO", "PRIM", "COMMENT"},
       topCaptions + QStringList{"Заголовок", "Кол. листов", "Кол. писем", "Кол. телеграмм",
                                 "Подлинность / способ воспроизведения", "ИЗО", "Иностранный язык", "Место создания",
                                 "Сохранность", "Код фото", "Примечание", "Комментарий"}},
  };
  for (const Case& c : cases) {
    TBaseDeloFrame* panel = c.make(window_.get());
    panel->setGeometry(0, 0, 700, 480);
    panel->show();
    // Walk the focus chain from "№ дела", noting the editor each stop belongs to.
    QStringList chain, captions;
    QWidget* w = panel->Editor("DNOM");
    // The focus chain is circular, so the loop is capped at 500 steps and stops once as many
    // editors as expected have been found.
    for (int steps = 0; w && steps < 500 && chain.size() < c.fields.size(); ++steps, w = w->nextInFocusChain()) {
      if (!(w->focusPolicy() & Qt::TabFocus)) continue;
      // Focus can land on an inner child, such as the line edit of a combo box, so the walk climbs
      // to the first ancestor that Editor maps to its own name.
      for (QWidget* up = w; up && up != panel; up = up->parentWidget()) {
        if (panel->Editor(up->objectName()) == up) {
          // An editor with several focusable children is recorded only once.
          if (!chain.contains(up->objectName())) chain << up->objectName(), captions << Caption(up);
          break;
        }
      }
    }
    EXPECT_EQ(chain, c.fields);
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(panel->FieldNames(), c.fields);
    delete panel;
  }
}

// The last three rows are placed from the inner panel's size in two columns of width w = (W - 35)
// / 2. Each row sits h + 23 pixels above the one below it, and the bottom row ends 10 pixels above
// the panel's bottom edge.
TEST_F(FileFormTest, PersonalFilePanelPlacesItsLastThreeRowsFromItsSize) {
  TKelpoDelo4 panel(window_.get());
  panel.setGeometry(0, 0, 735, 500);
  panel.show();
  QCoreApplication::processEvents();
  const int W = panel.Panel->width(), H = panel.Panel->height();
  const int h = panel.Editor("PRIM")->height();
  const int w = (W - 35) / 2;
  const struct {
    const char* field;
    int left, top;
  } rows[] = {
      {"PRIM", 10, H - h - 10},         {"COMMENT", w + 25, H - h - 10},
      {"GSOHRANNOST", 10, H - 2 * h - 33}, {"GKODFOTO", w + 25, H - 2 * h - 33},
      {"GLANGUAGE", 10, H - 3 * h - 56},   {"GMESTO", w + 25, H - 3 * h - 56},
  };
  // With w = 350, the left column spans 10 to 360 and the right starts at 375. When W is 735, the
  // right column ends at 725, leaving a 10-pixel margin.
  EXPECT_EQ(w, 350);
  for (const auto& r : rows) {
    const QRect g = panel.Editor(r.field)->geometry();
    EXPECT_EQ(g, QRect(r.left, r.top, w, h)) << r.field;
  }
  EXPECT_TRUE(panel.findChild<TaDBLookupComboBox*>("GMESTO")->Properties().PopupSizeable());
}

// SetDS binds a wider set of fields to the first source than SetDS2 does. All other fields go to
// the second source, whose dataset becomes DataSet.
TEST_F(FileFormTest, SetDSAndSetDS2SplitTheEditorsBetweenTwoSources) {
  db::DataSource first, second;
  first.SetDataSet(&dm_->Docs1);
  second.SetDataSet(&dm_->Delo);
  const QStringList ds1{"DNOM", "DLITER", "DATE1", "DATE2", "NAME", "KOLLIST"};
  const QStringList ds2{"DATE1", "DATE2", "NAME"};
  struct Case {
    std::function<TBaseDeloFrame*(QWidget*)> make;
    bool secondCall;
    QStringList onFirst;
    bool onlyDataSet;
  };
  const Case cases[] = {
      {[](QWidget* w) { return new TDelo1(w); }, false, ds1 + QStringList{"IND"}, false},
      {[](QWidget* w) { return new TDelo1(w); }, true, ds2, false},
      {[](QWidget* w) { return new TDelo2(w); }, false, ds1, false},
      {[](QWidget* w) { return new TDelo2(w); }, true, ds2, false},
      {[](QWidget* w) { return new TDelo4(w); }, false, ds1, true},
      {[](QWidget* w) { return new TDelo4(w); }, true, ds2, true},
  };
  for (const Case& c : cases) {
    TBaseDeloFrame* panel = c.make(window_.get());
    // TDelo1 under SetDS also binds IND to the first source. TDelo4 sets only DataSet and leaves
    // DataSet1 and DataSet2 null.
    if (c.secondCall) panel->SetDS2(&first, &second);
    else panel->SetDS(&first, &second);
    for (const QString& field : panel->FieldNames())
      EXPECT_EQ(panel->SourceOf(field), c.onFirst.contains(field) ? &first : &second) << field.toStdString();
    EXPECT_EQ(panel->DataSet, &dm_->Delo);
    EXPECT_EQ(panel->DataSet2, c.onlyDataSet ? nullptr : &dm_->Delo);
    EXPECT_EQ(panel->DataSet1, c.onlyDataSet ? nullptr : &dm_->Docs1);
    // Shown, the editors are bound as named.
    panel->show();
    // NAME is in both first-source lists, so in every case it binds to first once the panel is
    // shown.
    EXPECT_EQ(dynamic_cast<TDataBinding*>(panel->Editor("NAME"))->DataSource(), &first);
    delete panel;
  }
}

// Only a whole day typed into DATE1 fills DATASORT. A year alone, a month and year, or any date
// typed into DATE2 leaves it null.
TEST_F(FileFormTest, StartDateSetsTheSortingDateWhenItIsAWholeDate) {
  struct Case {
    const char* editor;
    QString text;
    QString stored;
  };
  const Case cases[] = {
      {"DATE1", "15.03.1941", "1941-03-15 00:00:00.0000"},
      {"DATE1", "1941", "<null>"},
      {"DATE1", "март 1941", "<null>"},
      {"DATE2", "15.03.1941", "<null>"},
  };
  int dnom = 0;
  // Four files numbered 1 to 4, one per case. Each case saves and then steps to the next file, and
  // the DNOM check confirms the cursor landed on it.
  for (size_t i = 1; i <= std::size(cases); ++i) addFile(int(i), int(i), -2);
  TKelpoDeloForm* form = open(1);
  ASSERT_NE(form, nullptr);
  dnom = 0;
  for (const Case& c : cases) {
    ++dnom;
    TBaseDeloFrame* panel = shownPanel(form);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(dm_->Delo.FieldByName("DNOM").AsInteger(), dnom);
    QWidget* editor = panel->Editor(c.editor);
    editor->setFocus();
    test::Type(editor, c.text);
    form->SaveBtn->click();
    EXPECT_EQ(fileValue(dnom, "cast(DATASORT as varchar(30))"), c.stored) << c.text.toStdString();
    form->NextBtn->click();
  }
  // The sorting date shows with its time.
  form->FirstBtn->click();
  // The first file's date was stored at midnight, so it shows as 00:00.
  EXPECT_EQ(qobject_cast<QLineEdit*>(shownPanel(form)->Editor("DATASORT"))->text(), "15.03.1941 00:00");
}

// Typing a place that is not yet in the book adds a KSPRAV row and links the file's GMESTO to that
// row's GUID.
TEST_F(FileFormTest, ANewPlaceOfCreationJoinsItsBook) {
  addFile(1, 1, -4);
  TKelpoDeloForm* form = open(1);
  ASSERT_NE(form, nullptr);
  auto* place = qobject_cast<TaDBLookupComboBox*>(shownPanel(form)->Editor("GMESTO"));
  ASSERT_NE(place, nullptr);
  place->LineEdit()->setFocus();
  test::Type(place->LineEdit(), QStringLiteral("Тверь"));
  form->SaveBtn->click();
  EXPECT_EQ(ReadBack("select count(*) from KSPRAV"), "1");
  EXPECT_EQ(ReadBack("select KOD from KSPRAV where TEXT='Тверь'"), "5");
  EXPECT_EQ(ReadBack("select count(*) from KATALOG k join KSPRAV s on s.GUID=k.GMESTO where s.TEXT='Тверь'"), "1");
  EXPECT_EQ(place->Text(), QStringLiteral("Тверь"));

  // Authenticity's book window is wider than the others.
  auto* authenticity = qobject_cast<TaDBLookupComboBox*>(shownPanel(form)->Editor("GPODLINNOST"));
  ASSERT_NE(authenticity, nullptr);
  int width = 0;
  // Clicking the book button opens a modal window and blocks until it closes. This zero-delay
  // timer runs inside that modal loop, records the window's width and closes it. If no book window
  // opened, width stays 0 and the check fails.
  QTimer::singleShot(0, [&] {
    if (TSpravForm* w = authenticity->SpravForm) {
      width = w->width();
      w->findChild<QPushButton*>("BitBtn1")->click();
    }
  });
  QTest::mouseClick(authenticity->Button(1), Qt::LeftButton);
  EXPECT_EQ(width, 600);
  EXPECT_EQ(authenticity->Button(1)->toolTip(), QStringLiteral("Справочник"));
}

// File 1 has two images and one child document (KTYPE 1); file 2 has neither. The status line, the
// Files tab icon, the info panel and the image strip must all follow the current file.
TEST_F(FileFormTest, StatusLineInfoPanelAndPageStripFollowTheFile) {
  addFile(1, 5, -1, QStringLiteral("С листами"));
  addFile(2, 6, -1, QStringLiteral("Без листов"));
  addImage(11, 1);
  addImage(12, 1);
  Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, LNOM, GUID_PARENT) values (CHAR_TO_UUID('%1'), 1, 1, "
                      "CHAR_TO_UUID('%2'))")
           .arg(test::Key(3), test::Key(1)));
  TKelpoDeloForm* form = open(1);
  ASSERT_NE(form, nullptr);
  auto param = [&](const char* name) { return test::StatusParam(form->SLabel, name); };
  EXPECT_EQ(form->TopPanel->text(), "--- Дело ---");
  EXPECT_EQ(param("count"), "2");
  EXPECT_EQ(param("recn"), "1");
  EXPECT_EQ(param("doc"), "1");
  EXPECT_EQ(param("fcount"), "2");
  EXPECT_FALSE(form->InfoPanel->isVisible());
  EXPECT_EQ(form->TabControl->tabText(1), "Файлы");
  EXPECT_FALSE(form->TabControl->tabIcon(1).isNull());
  EXPECT_TRUE(form->TabControl->tabIcon(0).isNull());

  // The Files tab swaps the kind tabs and panel for the image frame, and shows a caption built
  // from the file's number and name.
  form->TabControl->setCurrentIndex(1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->InfoPanel->isVisible());
  EXPECT_EQ(form->InfoPanel->text(), "  Д. 5. \"С листами\"");
  EXPECT_EQ(form->InfoPanel->height(), 30);
  EXPECT_FALSE(form->TabControl1->isVisible());
  EXPECT_EQ(form->CurrentFrame, form->ImagesFrame);
  EXPECT_TRUE(form->ImagesFrame->isVisible());
  EXPECT_EQ(form->ImagesFrame->ImagesAr.size(), 2u);

  // Moving to the file without images clears the counts, the tab icon and the strip.
  form->NextBtn->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(param("recn"), "2");
  EXPECT_EQ(param("doc"), "0");
  EXPECT_EQ(param("fcount"), "0");
  EXPECT_EQ(form->InfoPanel->text(), "  Д. 6. \"Без листов\"");
  EXPECT_TRUE(form->TabControl->tabIcon(1).isNull());
  EXPECT_TRUE(form->ImagesFrame->ImagesAr.empty());

  form->TabControl->setCurrentIndex(0);
  QCoreApplication::processEvents();
  EXPECT_FALSE(form->InfoPanel->isVisible());
  EXPECT_TRUE(form->TabControl1->isVisible());
  EXPECT_EQ(shownPanel(form), form->DeloFrames[0]);
}

// The document and its image are inserted after the form has read the file. The warning still
// counts them, so the counts are taken at delete time.
TEST_F(FileFormTest, DeleteCountsDocumentsAddedAfterTheFormReadTheFile) {
  addFile(1, 1, -1);
  TKelpoDeloForm* form = open(1);
  ASSERT_NE(form, nullptr);
  Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, LNOM, GUID_PARENT) values (CHAR_TO_UUID('%1'), 1, 1, "
                      "CHAR_TO_UUID('%2'))")
           .arg(test::Key(2), test::Key(1)));
  addImage(3, 2);
  // The answer is queued before the click, since the confirmation is modal.
  test::TestDialogs().answer(mbYes);
  form->DelBtn->click();
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].text,
            "Внимание!\nЭто дело содержит:\n1 документ\n1 файл\nПри его удалении они будут удалены!\nУдалить?");
  // Confirming removes the file together with its document and image.
  EXPECT_EQ(ReadBack("select count(*) from KATALOG"), "0");
  EXPECT_EQ(ReadBack("select count(*) from IMAGES"), "0");
  EXPECT_EQ(test::StatusParam(form->SLabel, "count"), "0");
}

// The six reference books are open only while the form is shown. After leaving, moving the Delo
// cursor must raise no dialog from the form.
TEST_F(FileFormTest, LeavingTheFormClosesTheReferenceBooks) {
  addFile(1, 1, -4);
  addFile(2, 2, -4);
  TKelpoDeloForm* form = open(1);
  ASSERT_NE(form, nullptr);
  for (int n = 1; n <= 6; ++n) EXPECT_TRUE(dm_->Sprav(n)->Active()) << n;
  SwitchTo(36);
  for (int n = 1; n <= 6; ++n) EXPECT_FALSE(dm_->Sprav(n)->Active()) << n;
  dm_->Delo.Next();
  dm_->Delo.First();
  QCoreApplication::processEvents();
  EXPECT_TRUE(test::TestDialogs().shown.empty());
}

// DATASORT accepts a date with or without a time; an empty field stores null.
TEST_F(FileFormTest, SortingDateTakesADateAndATime) {
  struct Case {
    QString typed;
    QString stored;
  };
  const Case cases[] = {
      {"01.02.1950 13:45", "1950-02-01 13:45:00.0000"},
      {"1.2.1950", "1950-02-01 00:00:00.0000"},
      {"", "<null>"},
  };
  addFile(1, 1, -1);
  TKelpoDeloForm* form = open(1);
  ASSERT_NE(form, nullptr);
  auto* sort = qobject_cast<TaDBDateEdit*>(shownPanel(form)->Editor("DATASORT"));
  ASSERT_NE(sort, nullptr);
  EXPECT_TRUE(sort->ShowTime());
  for (const Case& c : cases) {
    sort->setFocus();
    // Selecting all and deleting clears the previous value before the new text is typed.
    sort->selectAll();
    QTest::keyClick(sort, Qt::Key_Delete);
    test::Type(sort, c.typed);
    form->SaveBtn->click();
    EXPECT_EQ(fileValue(1, "cast(DATASORT as varchar(30))"), c.stored) << c.typed.toStdString();
  }
  // A wrong time is refused with the form expected, and the text stays for mending.
  sort->setFocus();
  test::Type(sort, QStringLiteral("01.02.1950 25:00"));
  try {
    // SaveBtnClick is called directly so that the refusal reaches this try block as an exception.
    // The message must show the expected date-and-time form.
    form->SaveBtnClick();
    ADD_FAILURE() << "a wrong time was taken";
  } catch (const std::exception& e) {
    EXPECT_NE(QString::fromUtf8(e.what()).indexOf("31.12.2024 13:45"), -1) << e.what();
  }
  EXPECT_EQ(sort->text(), QStringLiteral("01.02.1950 25:00"));
  form->CancelBtn->click();
}

// The GMESTO drop-down has a size grip, and the size the user sets is kept when the list is closed
// and opened again.
TEST_F(FileFormTest, PersonalFileListsKeepTheSizeTheUserGivesThem) {
  addFile(1, 1, -4);
  // Seeding one place gives the list a row to show when it drops down.
  Exec("insert into KSPRAV (GUID, KOD, TEXT) values (gen_uuid(), 5, 'Тверь')");
  TKelpoDeloForm* form = open(1);
  ASSERT_NE(form, nullptr);
  auto* place = qobject_cast<TaDBLookupComboBox*>(shownPanel(form)->Editor("GMESTO"));
  ASSERT_NE(place, nullptr);
  place->DropDown();
  QListView* list = place->DropDownList();
  ASSERT_NE(list, nullptr);
  EXPECT_NE(list->findChild<QSizeGrip*>("SizeGrip"), nullptr);
  list->resize(420, 260);
  place->CloseUp();
  place->DropDown();
  ASSERT_NE(place->DropDownList(), nullptr);
  EXPECT_EQ(place->DropDownList()->size(), QSize(420, 260));
  place->CloseUp();
  // The other kinds' lists keep their own size.
  clickKind(form, 0);
  auto* authenticity = qobject_cast<TaDBLookupComboBox*>(shownPanel(form)->Editor("GPODLINNOST"));
  ASSERT_NE(authenticity, nullptr);
  EXPECT_FALSE(authenticity->Properties().PopupSizeable());
  form->CancelBtn->click();
}

}  // namespace
