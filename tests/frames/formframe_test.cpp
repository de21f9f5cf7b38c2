// The record form frame as the user meets it, on the archival files of a real job file: the
// buttons over the dataset's situations, typing, saving, leaving, adding, deleting, refreshing,
// the record counter, read-only mode and the tab control's sub-frames.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <functional>

#include "common/vars.h"
#include "controls/adbedit.h"
#include "controls/adblookupcombobox.h"
#include "controls/adbmemo.h"
#include "controls/patternlabel.h"
#include "controls/symbolform.h"
#include "frames/baseformframe.h"
#include "frames/framefixture.h"
#include "frames/recordcounter.h"
#include "platform/db/datasource.h"
#include "support/scripteddialogs.h"
#include "support/typing.h"

namespace kelpo::test {
namespace {

// FormFrameTest adds three files with keys 1 to 3 before reopening Delo so that the dataset sees
// them. It binds the frame and two editors, one on PRIM and one on DNOM, to DSDelo, and shows the
// window before ShowFrame.
class FormFrameTest : public FrameDbTest {
 protected:
  void SetUp() override {
    FrameDbTest::SetUp();
    // If the base setup already failed fatally, the rest is skipped rather than run on an unusable
    // database.
    if (HasFatalFailure()) return;
    AddFile(1, 1, QStringLiteral("первое"));
    AddFile(2, 2, QStringLiteral("второе"));
    AddFile(3, 3, QStringLiteral("третье"));
    dm_->Delo.Reopen();
    frame = new TBaseFormFrame(window_.get());
    frame->setGeometry(0, 0, 800, 500);
    frame->SetDataSet(&dm_->Delo, &dm_->DSDelo);
    editor = new TaDBEdit(frame);
    editor->setObjectName(QStringLiteral("PrimEdit"));
    editor->setGeometry(10, 40, 300, 24);
    editor->SetDataSource(&dm_->DSDelo);
    editor->SetDataField(QStringLiteral("PRIM"));
    number = new TaDBEdit(frame);
    number->setGeometry(10, 70, 100, 24);
    number->SetDataSource(&dm_->DSDelo);
    number->SetDataField(QStringLiteral("DNOM"));
    window_->show();
    frame->ShowFrame();
    frame->show();
  }
  void Click(const char* name) { QTest::mouseClick(frame->findChild<QPushButton*>(name), Qt::LeftButton); }
  void Type(const QString& text) { Type(text, editor); }
  void Type(const QString& text, QLineEdit* editor) {
    editor->setFocus();
    // selectAll makes typing replace the field's current text instead of adding to it.
    editor->selectAll();
    test::Type(editor, text);
  }
  // Prim reads through a separate query on the table, so it shows only what was posted, never what
  // is still being typed.
  QString Prim(int key) {
    return ReadBack(QStringLiteral("select PRIM from KATALOG where GUID = CHAR_TO_UUID('%1')").arg(Key(key)));
  }
  // What the file form does for a new record: its kind.
  void NewFileKind() { dm_->Delo.FieldByName(QStringLiteral("KTYPE")).SetAsInteger(-1); }
  // Counts rows with KTYPE below zero, which are the files. A new record counts only after
  // NewFileKind sets KTYPE to -1.
  QString Files() { return ReadBack(QStringLiteral("select count(*) from KATALOG where KTYPE < 0")); }
  // The enabled state of the ten record buttons as '0'/'1', in panel order.
  QString Enabled() {
    // The characters follow the list order. For example, "0011110011" means First and Prev are
    // off, Next through Del are on, Save and Cancel are off, and Refresh and Symbol are on.
    QString flags;
    for (QPushButton* b : {frame->FirstBtn, frame->PrevBtn, frame->NextBtn, frame->LastBtn, frame->AppendBtn,
                           frame->DelBtn, frame->SaveBtn, frame->CancelBtn, frame->RefreshBtn, frame->SymbolBtn})
      flags += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return flags;
  }

  TBaseFormFrame* frame = nullptr;
  TaDBEdit* editor = nullptr;  // PRIM
  TaDBEdit* number = nullptr;  // DNOM
};

TEST_F(FormFrameTest, ButtonsStatusLineAndPadlockFollowTheDataset) {
  struct Case {
    const char* situation;
    std::function<void()> act;
    const char* enabled;  // First Prev Next Last Append Del Save Cancel Refresh Symbol
    const char* recn;
    const char* count;
    bool padlock;
  };
  // Each case acts from the first record. In "edit" and "insert", only Append, Save, Cancel,
  // Refresh and Symbol are enabled and the padlock is hidden. "empty" deletes every row, so it has
  // to stay last.
  const Case cases[] = {
      {"first", [] {}, "0011110011", "1", "3", true},
      {"middle", [this] { Click("NextBtn"); }, "1111110011", "2", "3", true},
      {"last", [this] { Click("LastBtn"); }, "1100110011", "3", "3", true},
      {"edit", [this] { Type(QStringLiteral("x")); }, "0000101111", "1", "3", false},
      {"insert", [this] { Click("AppendBtn"); }, "0000101111", "1", "3", false},
      {"closed", [this] { dm_->Delo.Close(); }, "0000000000", "", "0", true},
      {"empty",
       [this] {
         Exec(QStringLiteral("delete from KATALOG"));
         dm_->Delo.Reopen();
       },
       "0000100011", "", "0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    // Cancel drops any edit or insert left by the previous case, and Reopen returns to the first
    // record in Browse, so each case starts alike.
    dm_->Delo.Cancel();
    dm_->Delo.Reopen();
    frame->ShowFrame();
    frame->ButStates.LockPic = true;  // a descendant's padlock: typing takes it away
    c.act();
    // The query is rerun and the buttons updated before they are read, so the checks see the state
    // after the action.
    frame->ExecuteQuery();
    frame->UpdateButtons();
    EXPECT_EQ(Enabled(), QLatin1String(c.enabled));
    EXPECT_EQ(StatusParam(frame->SLabel, "recn"), QLatin1String(c.recn));
    EXPECT_EQ(StatusParam(frame->SLabel, "count"), QLatin1String(c.count));
    EXPECT_EQ(frame->LockPic->isVisibleTo(frame), c.padlock);
  }
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(FormFrameTest, LeavingTheFormStoresWhatWasTyped) {
  Click("NextBtn");
  Type(QStringLiteral("исправлено"));
  ASSERT_EQ(dm_->Delo.State(), db::DataSetState::Edit);
  // Leaving with a pending edit posts it rather than discarding it.
  frame->ExitFrame();
  EXPECT_EQ(dm_->Delo.State(), db::DataSetState::Browse);
  EXPECT_EQ(Prim(2), QStringLiteral("исправлено"));
}

TEST_F(FormFrameTest, SaveStoresTheRecordAndRecounts) {
  Click("AppendBtn");
  // Without setting KTYPE, the new record would not count as a file, and the count of 4 would not
  // show it.
  NewFileKind();
  Type(QStringLiteral("новое"));
  Click("SaveBtn");
  EXPECT_EQ(dm_->Delo.State(), db::DataSetState::Browse);
  EXPECT_TRUE(frame->Posted);
  EXPECT_EQ(Files(), QStringLiteral("4"));
  EXPECT_EQ(StatusParam(frame->SLabel, "count"), QStringLiteral("4"));
  EXPECT_EQ(ReadBack(QStringLiteral("select count(*) from KATALOG where PRIM = 'новое'")), QStringLiteral("1"));
}

// Append while editing posts the edit first, then inserts. The editor is then empty for the new
// record.
TEST_F(FormFrameTest, AddWhileTypingStoresTheRecordFirst) {
  Type(QStringLiteral("сначала сохранить"));
  Click("AppendBtn");
  EXPECT_EQ(Prim(1), QStringLiteral("сначала сохранить"));
  EXPECT_EQ(dm_->Delo.State(), db::DataSetState::Insert);
  EXPECT_EQ(editor->text(), QString());
}

TEST_F(FormFrameTest, CancelThrowsAwayTheEdit) {
  Type(QStringLiteral("не нужно"));
  Click("CancelBtn");
  EXPECT_EQ(dm_->Delo.State(), db::DataSetState::Browse);
  EXPECT_EQ(editor->text(), QStringLiteral("первое"));
  EXPECT_EQ(Prim(1), QStringLiteral("первое"));
}

TEST_F(FormFrameTest, DeleteAsksAndRemovesOnlyOnYes) {
  Click("NextBtn");
  // The scripted answer No leaves all three files in place. The dialog's text, type and buttons
  // are checked as shown.
  TestDialogs().answer(mbNo);
  Click("DelBtn");
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_EQ(TestDialogs().shown[0].text, QStringLiteral("Удалить?"));
  EXPECT_EQ(TestDialogs().shown[0].type, MsgType::Confirmation);
  EXPECT_EQ(TestDialogs().shown[0].buttons, mbYes | mbNo);
  EXPECT_EQ(Files(), QStringLiteral("3"));

  TestDialogs().answer(mbYes);
  Click("DelBtn");
  EXPECT_EQ(Files(), QStringLiteral("2"));
  EXPECT_EQ(Prim(2), QStringLiteral("<none>"));
  EXPECT_EQ(StatusParam(frame->SLabel, "count"), QStringLiteral("2"));
}

TEST_F(FormFrameTest, RefreshStoresWhatIsTypedAndRereadsTheRecord) {
  // Changed elsewhere: Refresh shows it.
  Exec(QStringLiteral("update KATALOG set PRIM = 'извне' where GUID = CHAR_TO_UUID('%1')").arg(Key(1)));
  Click("RefreshBtn");
  EXPECT_EQ(editor->text(), QStringLiteral("извне"));

  // Being typed: stored, never thrown away.
  Type(QStringLiteral("набрано"));
  Click("RefreshBtn");
  EXPECT_EQ(dm_->Delo.State(), db::DataSetState::Browse);
  EXPECT_EQ(editor->text(), QStringLiteral("набрано"));
  EXPECT_EQ(Prim(1), QStringLiteral("набрано"));

  // A new record with nothing typed yet (the page strip refreshes after adding pages): stored.
  Click("AppendBtn");
  NewFileKind();
  Click("RefreshBtn");
  EXPECT_EQ(dm_->Delo.State(), db::DataSetState::Browse);
  EXPECT_EQ(Files(), QStringLiteral("4"));
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(FormFrameTest, ARecordThatCannotBeStoredKeepsTheUserOnIt) {
  Type(QStringLiteral("набрано"));
  // DNOM cannot take "12б", so the post fails. ExitFrame throws, the dataset stays in Edit with
  // both typed texts, and the database keeps "первое".
  Type(QStringLiteral("12б"), number);  // the file number takes digits only
  EXPECT_ANY_THROW(frame->ExitFrame());
  EXPECT_EQ(dm_->Delo.State(), db::DataSetState::Edit);
  EXPECT_EQ(editor->text(), QStringLiteral("набрано"));
  EXPECT_EQ(number->text(), QStringLiteral("12б"));
  EXPECT_EQ(Prim(1), QStringLiteral("первое"));
}

TEST_F(FormFrameTest, ARecordThatCannotBeStoredWhenTheFormGoesIsReported) {
  Type(QStringLiteral("набрано"));
  Type(QStringLiteral("12б"), number);
  // Destroying the frame with a record that cannot be stored reports one error dialog instead of
  // throwing, and nothing is written.
  delete frame;
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_EQ(TestDialogs().shown[0].type, MsgType::Error);
  EXPECT_EQ(Prim(1), QStringLiteral("первое"));
}

TEST_F(FormFrameTest, RecordCounterCountsTheTableUnderTheSelectsCondition) {
  AddCard(11, 1, QStringLiteral("'карточка'"));
  AddCard(12, 2, QStringLiteral("'карточка'"));
  // Only card 12 lacks part of its cipher (a card's missing inventory number reads as 0).
  Exec(QStringLiteral("update KATALOG set ONOM = 5 where GUID = CHAR_TO_UUID('%1')").arg(Key(11)));
  Exec(QStringLiteral("update KATALOG set FNOM = 0 where GUID = CHAR_TO_UUID('%1')").arg(Key(12)));
  Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, GUID_PARENT, LNOM) values "
                      "(CHAR_TO_UUID('%1'), 1, CHAR_TO_UUID('%2'), 1)")
           .arg(Key(21), Key(2)));
  Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, GUID_PARENT, LNOM) values "
                      "(CHAR_TO_UUID('%1'), 1, CHAR_TO_UUID('%2'), 2)")
           .arg(Key(22), Key(2)));
  dm_->Docs.SelectSQL()[13] = QStringLiteral(" and (k.FNOM=0 or (k.ONOM=0 and OLITER='') or k.DNOM=0)");
  dm_->Docs.Reopen();
  // Docs1's count takes :GUID from the current file, so locating file 2 makes its documents 21 and
  // 22 count as 2.
  dm_->Delo.Locate(QStringLiteral("GUID"), Key(2));  // the documents follow their file

  struct Case {
    const char* dataset;
    db::Dataset* ds;
    const char* statement;
    const char* count;
  };
  const Case cases[] = {
      {"files", &dm_->Delo, "Select count(*) from KATALOG where KTYPE<0", "3"},
      {"documents of file 2", &dm_->Docs1, "Select count(*) from KATALOG where GUID_PARENT=CHAR_TO_UUID(:GUID) and KTYPE>0",
       "2"},
      {"cards with a filter line",
       &dm_->Docs,
       "Select count(*) from KATALOG k where KTYPE=0  and (k.FNOM=0 or (k.ONOM=0 and OLITER='') or k.DNOM=0)", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataset);
    EXPECT_EQ(RecordCountSQL(*c.ds), QLatin1String(c.statement));
    EXPECT_EQ(CountRecords(*c.ds, dm_->Query), QLatin1String(c.count));
    EXPECT_TRUE(CountCoversRows(*c.ds));  // the count serves the dataset's scroll bar too
  }
  // Selects whose rows the table's count does not give.
  for (const char* select : {"select k.DNOM from KATALOG k left join IMAGES i on i.GUID_REC=k.GUID where KTYPE<0",
                             "select first 5 DNOM from KATALOG where KTYPE<0",
                             "select distinct DNOM from KATALOG where KTYPE<0",
                             "select DNOM from KATALOG, IMAGES where KTYPE<0"}) {
    SCOPED_TRACE(select);
    db::Dataset ds(dm_->ibase);
    ds.SetTransaction(&dm_->ReadTrans);
    ds.SetSelectSQL(QLatin1String(select));
    EXPECT_FALSE(CountCoversRows(ds));
  }
  // A closed dataset counts as "0" without running a query.
  dm_->Delo.Close();
  EXPECT_EQ(CountRecords(dm_->Delo, dm_->Query), QStringLiteral("0"));
}

// A form with a sub-frame per tab, as the typing screens have.
class TabbedForm : public TBaseFormFrame {
 public:
  // Sub-frames and tabs are added in the same order, so a tab index is also an index into Frames.
  // sub() casts each entry to SubFrame, which holds because every entry is created here.
  explicit TabbedForm(QWidget* owner) : TBaseFormFrame(owner) {
    for (const char* name : {"Fields", "Pages"}) {
      auto* sub = new SubFrame(this);
      sub->setObjectName(QLatin1String(name));
      sub->editor = new QLineEdit(sub);
      Frames << sub;
      TabControl->addTab(QLatin1String(name));
    }
  }
  // Only the current sub-frame is shown. A tab index past the end makes Frames.value return
  // nullptr, which hides all of them.
  void LoadFrame() override {
    CurrentFrame = Frames.value(TabControl->currentIndex());
    for (QWidget* f : Frames) f->setVisible(f == CurrentFrame);
  }
  void FrameResize() override {
    TBaseFormFrame::FrameResize();
    ++resized;
  }

  struct SubFrame : TBaseFrame {
    using TBaseFrame::TBaseFrame;
    void ExitFrame() override { ++exits; }
    QLineEdit* editor = nullptr;
    int exits = 0;
  };
  SubFrame* sub(int i) { return static_cast<SubFrame*>(Frames[i]); }
  int resized = 0;
};

TEST_F(FormFrameTest, TabsSwitchSubFramesThatAreToldWhenTheFormIsLeft) {
  auto* form = new TabbedForm(window_.get());
  form->SetDataSet(&dm_->Delo, &dm_->DSDelo);
  form->ShowFrame();
  form->show();
  // Resizes from showing are reset, so only the tab switch is counted.
  form->resized = 0;
  QTest::mouseClick(form->TabControl, Qt::LeftButton, {}, form->TabControl->tabRect(1).center());
  EXPECT_EQ(form->CurrentFrame, form->sub(1));
  EXPECT_GT(form->resized, 0);

  // ExitFrame reaches every sub-frame once, including the hidden "Fields".
  form->ExitFrame();
  EXPECT_EQ(form->sub(0)->exits, 1);
  EXPECT_EQ(form->sub(1)->exits, 1);
}

TEST_F(FormFrameTest, ReadOnlyLocksTheEditorsOfTheFormAndItsSubFrames) {
  auto* form = new TabbedForm(window_.get());
  auto* edit = new TaDBEdit(form);
  auto* memo = new TaDBMemo(form);
  auto* lookup = new TaDBLookupComboBox(form);
  // Read-only reaches the data-aware controls on the form and the plain line edits inside each
  // sub-frame, and false releases them again.
  form->SetReadOnly(true);
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_TRUE(lookup->isReadOnly());
  EXPECT_TRUE(form->sub(0)->editor->isReadOnly());
  EXPECT_TRUE(form->sub(1)->editor->isReadOnly());
  form->SetReadOnly(false);
  EXPECT_FALSE(edit->isReadOnly());
  EXPECT_FALSE(memo->isReadOnly());
  EXPECT_FALSE(lookup->isReadOnly());
  EXPECT_FALSE(form->sub(1)->editor->isReadOnly());
}

TEST_F(FormFrameTest, SymbolButtonShowsThePicker) {
  // The button creates the global SymbolForm. The test deletes it so that it does not outlive the
  // test.
  Click("SymbolBtn");
  ASSERT_NE(SymbolForm, nullptr);
  EXPECT_TRUE(SymbolForm->isVisible());
  delete SymbolForm;
}

}  // namespace
}  // namespace kelpo::test
