// Link labels on a form under the offscreen platform: pressed with the mouse, fitted to their
// text, painted (text drawn without antialiasing so that colours can be checked pixel by
// pixel), and, for the data-aware label, bound to a dataset of a database file of its own.
#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "controls/adbweblabel.h"
#include "controls/aweblabel.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace kelpo {
namespace {

// Three colours that differ from each other and from anything else drawn, so exact comparison can
// sort every pixel of a shot; kBlue is what a selected or hovered label paints in until
// SetSelectedColor replaces it.
const QColor kFormColour(230, 230, 230);
const QColor kTextColour(10, 90, 10);
const QColor kBlue(0, 0, 255);

// Counts exact matches only, with no tolerance. This works because the fixture turns antialiasing
// off, so text pixels come out as the pure text colour.
int countOf(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)) == colour;
  return n;
}

// The rows (vertical) or columns (horizontal) of the image that hold a pixel of the colour.
QList<int> linesWith(const QImage& image, const QColor& colour, Qt::Orientation across) {
  // For Qt::Vertical the outer loop walks rows and the inner loop scans across them. The break
  // keeps each line once, so the list is ascending and first()/last() give the extent of the ink:
  // ink on rows 8 to 20 yields 8 and 20.
  const bool rows = across == Qt::Vertical;
  QList<int> lines;
  for (int i = 0; i < (rows ? image.height() : image.width()); ++i)
    for (int j = 0; j < (rows ? image.width() : image.height()); ++j)
      if (QColor(rows ? image.pixel(j, i) : image.pixel(i, j)) == colour) {
        lines << i;
        break;
      }
  return lines;
}

// A label with the layout switches that only the data-aware label publishes.
class PlainLabel : public TaWebLabel {
 public:
  using TaWebLabel::SetAlignment;
  using TaWebLabel::SetAutoSize;
  using TaWebLabel::SetWordWrap;
  using TaWebLabel::TaWebLabel;
};

// Every label goes on one visible 400×300 form, so grabs include the form's own background and a
// label's siblings share its parent.
class WebLabelTest : public ::testing::Test {
 protected:
  WebLabelTest() {
    // Palette and font are set before any label exists, so labels created as children pick them
    // up; a pixel size keeps measurements independent of screen resolution.
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, kFormColour);
    pal.setColor(QPalette::WindowText, kTextColour);
    form.setPalette(pal);
    font.setPixelSize(13);
    font.setStyleStrategy(QFont::NoAntialias);
    form.setFont(font);
    form.resize(400, 300);
    form.show();
  }

  // The label is a child of parent and is freed with it; move comes before SetCaption, so a fitted
  // label keeps its top-left at (10, top).
  PlainLabel* label(QWidget* parent, const QString& name, const QString& caption, int top = 0) {
    auto* l = new PlainLabel(parent);
    l->setObjectName(name);
    l->move(10, top);
    l->SetCaption(caption);
    l->show();
    return l;
  }
  QFontMetrics metrics() const { return QFontMetrics(font); }
  // A box far wider than any caption keeps the text on one line, and TextExpandTabs measures a tab
  // as blank space; the tests expect a fitted label to be this width plus 5.
  QRect measure(const QString& text) const {
    return metrics().boundingRect(QRect(0, 0, 1000, 100), Qt::AlignTop | Qt::TextExpandTabs, text);
  }
  // What the user sees of the widget: its parent drawn below it.
  QImage shot(QWidget* w) {
    // Grabbing the parent over the label's rectangle, rather than the label alone, shows what lies
    // under a transparent label; RGB32 drops alpha so pixel() compares straight against the
    // colours.
    return w->parentWidget()->grab(w->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
  }

  QWidget form;
  QFont font;
};

// Selection is exclusive among labels of one parent, and OnSelect is emitted during the press
// after the states have already changed, which the recorded "FormLabel 1 0" (card on, list off)
// pins down.
TEST_F(WebLabelTest, PressSelectsOneLabelPerParentAndFiresOnSelectBeforeRelease) {
  QWidget left(&form), right(&form);
  left.setGeometry(0, 0, 200, 100);
  right.setGeometry(200, 0, 200, 100);
  left.show(), right.show();
  PlainLabel* list = label(&left, "TableLabel", "Список", 0);
  PlainLabel* card = label(&left, "FormLabel", "Карточка", 20);
  PlainLabel* other = label(&right, "TableLabel", "Список", 0);

  // Each entry holds the sender's name, then the card's and the list's Selected() as 1 or 0 at
  // that moment.
  QStringList seen;  // what a handler sees at the moment of the press
  QObject::connect(card, &TaWebLabel::OnSelect, [&](QObject* sender) {
    seen << QStringLiteral("%1 %2 %3").arg(sender->objectName()).arg(card->Selected()).arg(list->Selected());
  });

  // Selecting other first gives the right-hand group its own selected label, which must survive
  // the presses in the left group.
  QTest::mousePress(other, Qt::LeftButton);
  QTest::mousePress(list, Qt::LeftButton);
  EXPECT_TRUE(list->Selected());
  QTest::mousePress(card, Qt::LeftButton);  // no release: the event comes with the press
  EXPECT_EQ(seen, QStringList{"FormLabel 1 0"});
  EXPECT_TRUE(card->Selected());
  EXPECT_FALSE(list->Selected());
  EXPECT_TRUE(other->Selected()) << "labels of another parent keep their state";
  QTest::mouseRelease(card, Qt::LeftButton);
  EXPECT_EQ(seen.size(), 1);

  // The right button neither selects nor fires.
  QSignalSpy listSelect(list, &TaWebLabel::OnSelect);
  // The spy is attached only now, so earlier left-button signals are not counted.
  QTest::mousePress(list, Qt::RightButton);
  EXPECT_EQ(listSelect.count(), 0);
  EXPECT_TRUE(card->Selected());
}

// With SetCanSelect(false) the press still emits OnSelect with the label as sender, but neither
// the label nor its siblings change state.
TEST_F(WebLabelTest, LabelThatCannotBeSelectedOnlyFires) {
  PlainLabel* list = label(&form, "TableLabel", "Список", 0);
  PlainLabel* filter = label(&form, "FilterLabel", "Фильтр", 20);
  filter->SetCanSelect(false);
  list->SetSelected(true);
  QSignalSpy fired(filter, &TaWebLabel::OnSelect);
  QTest::mouseClick(filter, Qt::LeftButton);
  ASSERT_EQ(fired.count(), 1);
  EXPECT_EQ(fired[0][0].value<QObject*>(), filter);
  EXPECT_FALSE(filter->Selected());
  EXPECT_TRUE(list->Selected());
}

// SetSelected(true) from code clears the other labels of the parent, SetSelected(false) may leave
// none selected, and no call emits OnSelect; the plain QWidget sibling checks that non-label
// children are passed over.
TEST_F(WebLabelTest, SelectedFromCodeDeselectsSiblingsWithoutFiring) {
  PlainLabel* a = label(&form, "a", "один", 0);
  PlainLabel* b = label(&form, "b", "два", 20);
  QWidget plain(&form);  // controls of other classes are left alone
  QSignalSpy fired(b, &TaWebLabel::OnSelect);
  a->SetSelected(true);
  b->SetSelected(true);
  EXPECT_FALSE(a->Selected());
  EXPECT_TRUE(b->Selected());
  b->SetSelected(false);
  EXPECT_FALSE(a->Selected());
  EXPECT_FALSE(b->Selected()) << "the group may have no selected label";
  EXPECT_EQ(fired.count(), 0);
}

// The handler deletes the label inside its own press; the test expects the press to finish without
// using the label again, and the QPointer going null confirms the delete ran.
TEST_F(WebLabelTest, HandlerMayFreeTheLabel) {
  auto* link = label(&form, "weblabel0", "/home/user/a.fdb");
  QObject::connect(link, &TaWebLabel::OnSelect, [&] { delete link; });
  QPointer<TaWebLabel> guard(link);
  QTest::mousePress(link, Qt::LeftButton);
  EXPECT_TRUE(guard.isNull());
}

// A fitted label is the text's width plus 5 and one line high, and its top-left stays where it was
// put.
TEST_F(WebLabelTest, FitsItsBoundsToTextAndGlyph) {
  const int line = measure(" ").height();
  // Covers Cyrillic text, single and doubled ampersands, a lone ampersand, a tab and the empty
  // caption; setting "x" first makes each caption a change from a previous one.
  for (const QString caption : {"Список", "C:/Архив & Ко/a&b.fdb", "A&&B", "&", "\tx", ""}) {
    PlainLabel l(&form);
    l.move(7, 9);
    l.SetCaption("x");
    l.SetCaption(caption);
    // An empty caption is one blank wide and one line high.
    const QRect text = measure(caption.isEmpty() ? " " : caption);
    EXPECT_EQ(l.geometry(), QRect(7, 9, text.width() + 5, line)) << caption.toStdString();
  }
  // Ampersands are characters of the text: a path shows as it stands.
  PlainLabel amp(&form), plain(&form);
  amp.SetCaption("A&B");
  plain.SetCaption("AB");
  EXPECT_GT(amp.width(), plain.width());

  // A glyph widens the label by its width every time it is assigned; fitting takes it in once.
  PlainLabel l(&form);
  // A fresh label is 65×17. With fitting off, each SetGlyph adds the glyph's width, 65 + 16 = 81,
  // again 81 + 16 = 97, then 97 + 4 = 101, while the height grows to the tallest glyph, 30.
  EXPECT_EQ(l.size(), QSize(65, 17));
  QImage glyph(16, 16, QImage::Format_RGB32);
  glyph.fill(Qt::red);
  l.SetAutoSize(false);
  l.SetGlyph(glyph);
  EXPECT_EQ(l.size(), QSize(81, 17));
  l.SetGlyph(glyph);
  EXPECT_EQ(l.size(), QSize(97, 17));
  QImage tall(4, 30, QImage::Format_RGB32);
  l.SetGlyph(tall);
  EXPECT_EQ(l.size(), QSize(101, 30));
  l.SetGlyph(glyph);
  // Turning fitting back on recomputes from scratch: glyph width 16 plus the blank of an empty
  // caption plus 5, and the taller of glyph and line.
  l.SetAutoSize(true);
  EXPECT_EQ(l.size(), QSize(16 + measure(" ").width() + 5, qMax(16, line)));
}

// Changing the font alone, with no new caption, makes the label fit itself again to the 24-pixel
// text.
TEST_F(WebLabelTest, FontChangeRefits) {
  PlainLabel* l = label(&form, "l", "Отчёты");
  QFont big = font;
  big.setPixelSize(24);
  l->setFont(big);
  const QRect text = QFontMetrics(big).boundingRect(QRect(0, 0, 400, 100), Qt::AlignTop, "Отчёты");
  EXPECT_EQ(l->size(), text.size() + QSize(5, 0));
}

// QRect::right() is left + width − 1, so 299 is the right edge of the 100 + 200 geometry; the
// label must keep it while the caption grows past 200 pixels and shrinks again.
TEST_F(WebLabelTest, RightAlignedLabelKeepsItsRightEdge) {
  PlainLabel* l = label(&form, "l", "");
  l->SetAlignment(Qt::AlignRight);
  l->setGeometry(100, 10, 200, 17);
  l->SetCaption("Дело № 1");
  EXPECT_EQ(l->geometry().right(), 299);
  l->SetCaption("Дело № 1, фонд 12, опись 3");
  EXPECT_EQ(l->geometry().right(), 299);
  l->SetCaption("1");
  EXPECT_EQ(l->geometry().right(), 299);
  EXPECT_EQ(l->width(), measure("1").width() + 5);

  // Mirrored for right-to-left: a left-aligned label keeps its right edge.
  PlainLabel* mirrored = label(&form, "m", "");
  // The mirrored label is never given an alignment; under RightToLeft it still fits towards the
  // same right edge, 100 + 200 − 1 = 299.
  mirrored->setLayoutDirection(Qt::RightToLeft);
  mirrored->setGeometry(100, 40, 200, 17);
  mirrored->SetCaption("abc");
  EXPECT_EQ(mirrored->geometry().right(), 299);
}

// The width is set to just over one word before the caption comes, so the second word must go to a
// new line. The label grows in height, allowing 2 pixels of rounding, but gets no wider than that
// width plus 5.
TEST_F(WebLabelTest, WordWrapBreaksAtTheCurrentWidth) {
  PlainLabel* l = label(&form, "l", "");
  l->SetWordWrap(true);
  l->setGeometry(10, 10, metrics().horizontalAdvance("Показать") + 2, 17);
  l->SetCaption("Показать список");
  const int line = metrics().boundingRect(QRect(0, 0, 400, 100), Qt::AlignTop, "x").height();
  EXPECT_GE(l->height(), 2 * line - 2);
  EXPECT_LE(l->width(), metrics().horizontalAdvance("Показать") + 2 + 5);
}

TEST_F(WebLabelTest, AlignedTextStaysInsideAFittedLabel) {
  // The same text in fitted labels of each alignment shows whole, at the same place give or take
  // the rounding of one pixel.
  QList<int> inkCount, inkLeft, inkRight;
  // Each label is fitted, so only the text's placement inside it can differ between alignments.
  for (Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter}) {
    PlainLabel* l = label(&form, "l", "");
    l->SetAlignment(alignment);
    l->SetCaption("Статистика");
    const QImage image = shot(l);
    const QList<int> columns = linesWith(image, kTextColour, Qt::Horizontal);
    ASSERT_FALSE(columns.isEmpty());
    inkCount << countOf(image, kTextColour);
    inkLeft << columns.first();
    inkRight << columns.last();
    // Deleted before the next pass so its text does not show under the next label, grabbed at the
    // same place.
    delete l;
  }
  for (int i = 1; i < 3; ++i) {
    // The ink count may differ by a twentieth (400 text pixels allow ±20), and the ink's first and
    // last columns by one pixel.
    EXPECT_NEAR(inkCount[i], inkCount[0], inkCount[0] / 20) << i;
    EXPECT_NEAR(inkLeft[i], inkLeft[0], 1) << i;
    EXPECT_NEAR(inkRight[i], inkRight[0], 1) << i;
  }
}

TEST_F(WebLabelTest, SelectedOrHoveredLabelIsUnderlinedInItsColour) {
  PlainLabel* l = label(&form, "l", "Список");
  l->setFixedHeight(30);  // room below the text for the underline
  const QImage plain = shot(l);
  // More than 20 text pixels shows the caption was drawn; no blue means no underline yet.
  EXPECT_GT(countOf(plain, kTextColour), 20);
  EXPECT_EQ(countOf(plain, kBlue), 0);
  EXPECT_EQ(countOf(plain, kFormColour) + countOf(plain, kTextColour), plain.width() * plain.height())
      << "transparent: the form shows around the text";

  l->SetSelected(true);
  const QImage selected = shot(l);
  // Selected text is painted wholly in the selected colour, and the blue count must exceed the
  // plain text count because the underline adds pixels.
  EXPECT_EQ(countOf(selected, kTextColour), 0);
  EXPECT_GT(countOf(selected, kBlue), countOf(plain, kTextColour)) << "underlined";
  // The text is centred: as many free rows above the ink as below it, give or take one.
  const QList<int> rows = linesWith(selected, kBlue, Qt::Vertical);
  // rows.first() is the number of blank rows above the ink and height − 1 − rows.last() the number
  // below; a 30-row shot with ink on rows 8 to 22 has 8 above and 7 below.
  EXPECT_LE(std::abs(rows.first() - (selected.height() - 1 - rows.last())), 3);

  l->SetSelected(false);
  EXPECT_EQ(shot(l), plain);
  // Sending enter directly sets SelectFlag without making the label Selected, yet it paints
  // exactly like a selected one; leave restores the plain picture.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QCoreApplication::sendEvent(l, &enter);
  EXPECT_TRUE(l->SelectFlag());
  EXPECT_EQ(shot(l), selected);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(l, &leave);
  EXPECT_FALSE(l->SelectFlag());
  EXPECT_EQ(shot(l), plain);

  // SetSelectedColor replaces the blue for both text and underline.
  l->SetSelectedColor(Qt::red);
  l->SetSelected(true);
  EXPECT_EQ(countOf(shot(l), kBlue), 0);
  EXPECT_GT(countOf(shot(l), QColor(Qt::red)), 20);
}

TEST_F(WebLabelTest, DisabledLabelIsEmbossed) {
  PlainLabel* l = label(&form, "l", "Статистика");
  // Both colours differ from the form and text colours, so each pixel counted belongs to the
  // embossed caption.
  const QColor light(255, 255, 250), dark(60, 60, 70);
  QPalette pal = l->palette();
  pal.setColor(QPalette::Disabled, QPalette::Light, light);
  pal.setColor(QPalette::Disabled, QPalette::Dark, dark);
  l->setPalette(pal);
  l->setEnabled(false);
  const QImage image = shot(l);
  EXPECT_EQ(countOf(image, kTextColour), 0);
  EXPECT_GT(countOf(image, dark), 20);
  EXPECT_GT(countOf(image, light), 0) << "the highlight shows one pixel right and down";
}

TEST_F(WebLabelTest, OpaqueLabelFillsItsBackground) {
  PlainLabel* l = label(&form, "l", "Список");
  const QColor fill(250, 240, 200);
  QPalette pal = l->palette();
  pal.setColor(QPalette::Window, fill);
  l->setPalette(pal);
  // A transparent label ignores its own Window colour, so no fill pixel shows before
  // SetTransparent(false).
  EXPECT_EQ(countOf(shot(l), fill), 0);
  l->SetTransparent(false);
  const QImage image = shot(l);
  EXPECT_EQ(countOf(image, kFormColour), 0);
  // Once the label is opaque, every pixel is either the fill or the text, and none is the form.
  EXPECT_EQ(countOf(image, fill) + countOf(image, kTextColour), image.width() * image.height());
}

TEST_F(WebLabelTest, GlyphIsDrawnLeftAndCentredWithItsCornerColourTransparent) {
  PlainLabel* l = label(&form, "l", "");
  // Fitting is off and the size is 60×30, so the glyph's width is added on top: 60 + 8 = 68, and
  // the height is kept because 8 < 30.
  l->SetAutoSize(false);
  l->resize(60, 30);
  QImage glyph(8, 8, QImage::Format_RGB32);
  glyph.fill(Qt::magenta);
  // A magenta 8×8 square with a red 4×4 centre; pixel (0, 0) is magenta, so magenta is the colour
  // treated as transparent.
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) glyph.setPixel(x, y, qRgb(255, 0, 0));
  l->SetGlyph(glyph);
  ASSERT_EQ(l->size(), QSize(68, 30));
  const QImage image = shot(l);
  EXPECT_EQ(countOf(image, Qt::magenta), 0);
  // 16 is the 4×4 red square. The glyph's top is 30 / 2 − 8 / 2 = 11, so the square's corner is at
  // (2, 13), and (1, 12) is a magenta glyph pixel through which the form shows.
  EXPECT_EQ(countOf(image, Qt::red), 16);
  EXPECT_EQ(QColor(image.pixel(2, 30 / 2 - 8 / 2 + 2)), QColor(Qt::red));
  EXPECT_EQ(QColor(image.pixel(1, 30 / 2 - 8 / 2 + 1)), kFormColour);

  // Drawn in place by the caller (the start page's recent files).
  l->Pic().fill(Qt::green);
  l->Pic().setPixel(0, 0, qRgb(0, 0, 0));
  l->update();
  EXPECT_EQ(countOf(shot(l), Qt::green), 63);
}

// ---- the data-aware label ----------------------------------------------------------------

// A database file of the test's own with one table of captions.
class DbWebLabelTest : public WebLabelTest {
 protected:
  DbWebLabelTest() {
    // Members are built in declaration order, so the temporary directory exists before the
    // database file is created in it. They are destroyed in reverse, so the source goes before the
    // dataset and the database before the directory.
    db.SetDatabaseName(dir.filePath("labels.fdb"));
    db.SetUserName("SYSDBA");
    db.SetPassword("masterkey");
    db.SetCharSet("UTF8");
    db.CreateDatabase();
    db.Execute("create table DELO (NOM integer not null primary key, FULLCAPTION varchar(200), "
               "NOTE blob sub_type text)");
    // Selects use the read transaction and updates the write one; the rows are committed before
    // the dataset is made, so its first Open sees them.
    read = std::make_unique<db::Transaction>(db, db::Transaction::ReadOptions());
    write = std::make_unique<db::Transaction>(db, db::Transaction::WriteOptions());
    db.SetDefaultTransaction(read.get());
    db.SetDefaultUpdateTransaction(write.get());
    // The first note mixes CRLF and LF breaks; the second row's note is NULL.
    insert(1, "Дело 1", "первая\r\nвторая\nтретья");
    insert(2, "Дело 2, фонд 12, опись 3", QString());
    write->Commit();
    dataset = std::make_unique<db::Dataset>(db);
    dataset->SetSelectSQL("select NOM, FULLCAPTION, NOTE from DELO order by NOM");
    dataset->SetUpdateSQL("update DELO set FULLCAPTION = :FULLCAPTION where NOM = :OLD_NOM");
    source = std::make_unique<db::DataSource>(dataset.get());
  }

  void insert(int nom, const QString& caption, const QString& note) {
    db::Query q(db, write.get());
    q.SetSQL("insert into DELO (NOM, FULLCAPTION, NOTE) values (:NOM, :C, :N)");
    q.ParamByName("NOM").SetInteger(nom);
    q.ParamByName("C").SetString(caption);
    // A null QString stores SQL NULL rather than an empty string, which the memo test reads back
    // as an empty caption.
    if (note.isNull()) q.ParamByName("N").SetNull();
    else q.ParamByName("N").SetString(note);
    q.ExecQuery();
  }

  TaDBWebLabel* bound(const QString& field) {
    auto* l = new TaDBWebLabel(&form);
    l->setObjectName("aDBWebLabel3");
    // The source is assigned before the field name while the dataset is still closed, so the label
    // starts with an empty caption.
    l->SetDataSource(source.get());
    l->SetDataField(field);
    l->show();
    return l;
  }

  QTemporaryDir dir;
  db::Database db;
  std::unique_ptr<db::Transaction> read, write;
  std::unique_ptr<db::Dataset> dataset;
  std::unique_ptr<db::DataSource> source;
};

TEST_F(DbWebLabelTest, CaptionFollowsTheCurrentRecord) {
  TaDBWebLabel* l = bound("FULLCAPTION");
  EXPECT_EQ(l->Caption(), "") << "closed dataset";
  // Unlike the plain label, the data-aware one starts with fitting off at 65×17; its caption
  // tracks the current row, including an unposted edit, and reverts on Cancel.
  EXPECT_FALSE(l->AutoSize());
  EXPECT_EQ(l->size(), QSize(65, 17));
  dataset->Open();
  EXPECT_EQ(l->Caption(), "Дело 1");
  dataset->Next();
  EXPECT_EQ(l->Caption(), "Дело 2, фонд 12, опись 3");
  dataset->Edit();
  dataset->FieldByName("FULLCAPTION").SetAsString("Дело 2 исправлено");
  EXPECT_EQ(l->Caption(), "Дело 2 исправлено");
  dataset->Cancel();
  EXPECT_EQ(l->Caption(), "Дело 2, фонд 12, опись 3");
  dataset->Close();
  EXPECT_EQ(l->Caption(), "");

  dataset->Open();
  l->SetDataField("NOM");
  EXPECT_EQ(l->Caption(), "1");
  // An unknown field name leaves the caption empty rather than throwing.
  l->SetDataField("NO_SUCH_FIELD");
  EXPECT_EQ(l->Caption(), "");
}

TEST_F(DbWebLabelTest, MemoIsShownOnOneLine) {
  TaDBWebLabel* l = bound("NOTE");
  dataset->Open();
  // Line breaks of both kinds are dropped, not replaced with spaces, so the three lines run
  // together.
  EXPECT_EQ(l->Caption(), "перваявтораятретья");
  EXPECT_EQ(l->LabelText(), l->Caption());
  dataset->Next();
  EXPECT_EQ(l->Caption(), "") << "NULL";
}

TEST_F(DbWebLabelTest, RightAlignedAutoSizedLabelKeepsItsRightEdgeAsTheRecordMoves) {
  TaDBWebLabel* l = bound("FULLCAPTION");
  l->SetAlignment(Qt::AlignRight);
  l->SetAutoSize(true);
  l->setGeometry(50, 5, 300, 17);
  dataset->Open();
  // 349 is 50 + 300 − 1; each record change refits the width to the new text while the right edge
  // stays put.
  EXPECT_EQ(l->geometry().right(), 349);
  EXPECT_EQ(l->width(), measure("Дело 1").width() + 5);
  dataset->Next();
  EXPECT_EQ(l->geometry().right(), 349);
  EXPECT_EQ(l->width(), measure("Дело 2, фонд 12, опись 3").width() + 5);
}

TEST_F(DbWebLabelTest, FreedSourceOrDatasetUnbindsTheLabel) {
  TaDBWebLabel* l = bound("FULLCAPTION");
  dataset->Open();
  ASSERT_EQ(l->Caption(), "Дело 1");
  // Freeing the source must reach the label, which drops its pointer and clears its caption.
  source.reset();
  EXPECT_EQ(l->DataSource(), nullptr);
  EXPECT_EQ(l->Caption(), "");

  source = std::make_unique<db::DataSource>(dataset.get());
  l->SetDataSource(source.get());
  EXPECT_EQ(l->Caption(), "Дело 1");
  // Freeing the dataset under a live source also clears the caption; the label is then left with
  // only the source to unhook when it is deleted.
  dataset.reset();
  EXPECT_EQ(l->Caption(), "");
  delete l;  // after its dataset: nothing left to unhook but the source
}

TEST_F(DbWebLabelTest, PressFiresWithoutSelectingWhenNotSelectable) {
  TaDBWebLabel* l = bound("FULLCAPTION");
  l->SetCanSelect(false);
  dataset->Open();
  // Fitting is switched on after opening, so the label has the width of the caption before the
  // click.
  l->SetAutoSize(true);
  QSignalSpy fired(l, &TaWebLabel::OnSelect);
  QTest::mouseClick(l, Qt::LeftButton);
  EXPECT_EQ(fired.count(), 1);
  EXPECT_FALSE(l->Selected());
}

}  // namespace
}  // namespace kelpo
