// The status label, rendered offscreen inside a form: the form's background shows around the
// text cells, which carry the label's own colour. Text is drawn without antialiasing so that
// colours can be checked pixel by pixel.
#include "controls/patternlabel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace kelpo {
namespace {

const QColor kFormColour(230, 230, 230);
const QColor kCellColour(255, 255, 200);
const QColor kTextColour(10, 90, 10);  // the form's text colour when the label is made
// The grey that hidden parameters are painted in.
const QColor kSilver(192, 192, 192);

// Counts pixels of exactly this colour; text is drawn without antialiasing, so exact matches are
// meaningful.
int countOf(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)) == colour;
  return n;
}
bool has(const QImage& image, const QColor& colour) { return countOf(image, colour) > 0; }

class PatternLabelTest : public ::testing::Test {
 protected:
  // The form's palette fixes both the background around the cells and the default text colour that
  // the label takes when it is made.
  PatternLabelTest() {
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, kFormColour);
    pal.setColor(QPalette::WindowText, kTextColour);
    form.setPalette(pal);
    form.resize(400, 40);
    form.show();
    font.setPixelSize(16);
    // Without antialiasing, edge pixels are never blends of two colours.
    font.setStyleStrategy(QFont::NoAntialias);
    label = make();
  }

  // A fresh label (parameters and all) in place of the last one.
  TPatternLabel* make() {
    // The previous label is deleted here, which also removes it from the form; owned is declared
    // after form, so it is destroyed first and the form never deletes the label a second time.
    owned.reset(new TPatternLabel(&form));
    owned->setObjectName(QStringLiteral("StatusLabel"));
    owned->setGeometry(0, 0, 400, 40);
    owned->setFont(font);
    owned->SetColor(kCellColour);
    owned->show();
    return label = owned.get();
  }
  // The label's area of the form, converted to RGB32 so that images from different grabs compare
  // pixel by pixel.
  QImage shot() { return form.grab(label->geometry()).toImage().convertToFormat(QImage::Format_RGB32); }
  QImage render(const QString& pattern) {
    label->SetPattern(pattern);
    return shot();
  }
  // Width of text in the test font, used to work out where elements should start and end.
  int advance(const QString& text, bool bold = false) const {
    QFont f = font;
    f.setBold(bold);
    return QFontMetrics(f).horizontalAdvance(text);
  }

  QWidget form;
  QFont font{QStringLiteral("Liberation Sans")};
  std::unique_ptr<TPatternLabel> owned;
  TPatternLabel* label = nullptr;
};

TEST_F(PatternLabelTest, TextTakesTheColourOfTheLastColourTag) {
  struct Case {
    const char* pattern;
    QColor colour;
  } cases[] = {
      {"W", kTextColour},           {"[black]W", QColor(0, 0, 0)},   {"[WHITE]W", QColor(255, 255, 255)},
      {"[red]W", QColor(255, 0, 0)}, {"[blue]W", QColor(0, 0, 255)}, {"[lime]W", QColor(0, 255, 0)},
      {"[green]W", QColor(0, 128, 0)}, {"[silver]W", kSilver},       {"[gray]W", QColor(128, 128, 128)},
      {"[red][x]W", QColor(255, 0, 0)}, {"[red][blue]W", QColor(0, 0, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const QImage image = render(QString::fromLatin1(c.pattern));
    EXPECT_TRUE(has(image, c.colour));
    // For a tag colour, the absence of the default colour shows that the text took the tag's
    // colour instead of adding to it; an unknown tag such as [x] leaves the last colour in force.
    if (c.colour != kTextColour) {
      EXPECT_FALSE(has(image, kTextColour));
    }
  }
  // Every paint starts again from the text colour the label was made with.
  EXPECT_TRUE(has(render(QStringLiteral("W")), kTextColour));
}

TEST_F(PatternLabelTest, TextCellsCarryTheLabelColour) {
  const QImage image = render(QStringLiteral("W"));
  const int top = label->TMargin();
  // The cell spans from LMargin to LMargin plus the advance of "W", starting at TMargin; one pixel
  // outside on each side is the form's colour.
  EXPECT_EQ(QColor(image.pixel(label->LMargin() - 1, top)), kFormColour);
  EXPECT_EQ(QColor(image.pixel(label->LMargin() + 1, top)), kCellColour);
  EXPECT_EQ(QColor(image.pixel(label->LMargin() + advance("W") + 1, top)), kFormColour);
  EXPECT_EQ(QColor(image.pixel(label->LMargin() + 1, top - 1)), kFormColour);
}

TEST_F(PatternLabelTest, SlotsShowTheirParameterByNameInAnyCase) {
  struct Case {
    const char* name;
    const char* pattern;
    std::function<void(TPatternLabel&)> setUp;
    const char* same;  // a plain pattern that must look the same
  } cases[] = {
      {"number", "[:COUNT]", [](TPatternLabel& l) { l.SetParam("count", 42); }, "42"},
      {"set twice in two cases", "[:count]", [](TPatternLabel& l) { l.SetParam("Count", "1"); l.SetParam("COUNT", "7"); }, "7"},
      {"colons removed", "[:a:b]", [](TPatternLabel& l) { l.SetParam("ab", "x"); }, "x"},
      {"never set: one blank", "[:missing]", [](TPatternLabel&) {}, " "},
      {"empty: one blank", "[:empty]", [](TPatternLabel& l) { l.SetParam("empty", ""); }, " "},
      {"unused parameter", "abc", [](TPatternLabel& l) { l.SetParam("other", "zzz"); }, "abc"},
      {"text after the last tag", "[:n]tail", [](TPatternLabel& l) { l.SetParam("n", "1"); }, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each rendering starts from a fresh label, so parameters set in one case cannot leak into
    // another.
    make();
    c.setUp(*label);
    const QImage slot = render(QString::fromLatin1(c.pattern));
    make();
    const QImage plain = render(QString::fromLatin1(c.same));
    // Here "tail" is drawn after the value while the plain pattern shows only "1", so the images
    // must differ.
    if (QByteArray(c.name) == "text after the last tag")
      EXPECT_NE(slot, plain);
    else
      EXPECT_EQ(slot, plain);
    EXPECT_NE(slot, render(QString()));  // the blank of an unset value shows as a cell
  }
  // The two names differ only in case, so one parameter remains and the second value replaces the
  // first.
  make();
  label->SetParam("Count", "1");
  label->SetParam("count", "2");
  ASSERT_EQ(label->Params().size(), 1u);
  EXPECT_EQ(label->Params()[0].Name, "count");
  EXPECT_EQ(label->Params()[0].Value, "2");
}

TEST_F(PatternLabelTest, HiddenParametersAreGreyedUntilTheNextHideParams) {
  label->SetParam("count", 5);
  label->SetParam("fcount", 7);
  label->SetParam("db", "base");
  // Names are separated by semicolons and compared without case.
  label->HideParams("COUNT;fcount");
  struct Case {
    const char* pattern;
    bool greyed;
  } cases[] = {{"[:count]", true}, {"[:fcount]", true}, {"[:db]", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const QImage image = render(QString::fromLatin1(c.pattern));
    EXPECT_EQ(has(image, kSilver), c.greyed);
    EXPECT_EQ(has(image, kTextColour), !c.greyed);
  }
  // The colour in force before the greyed value comes back after it.
  const QImage mixed = render("[red][:count]x");
  EXPECT_TRUE(has(mixed, kSilver));
  EXPECT_TRUE(has(mixed, QColor(255, 0, 0)));

  // An empty list ends all greying.
  label->HideParams("");
  const QImage normal = render("[:count]");
  EXPECT_FALSE(has(normal, kSilver));
  EXPECT_TRUE(has(normal, kTextColour));
}

// A value recounted while greyed shows normally once the program is idle again: the screen,
// not a fresh rendering, is looked at.
TEST_F(PatternLabelTest, RecountedValueIsNotLeftGreyedOnTheScreen) {
  label->SetPattern("Всего: [b][:count][/b]");
  label->SetParam("count", 5);
  label->HideParams("count");
  label->SetParam("count", 6);
  QCoreApplication::processEvents();  // the recount goes on: the greyed value is painted
  label->HideParams("");
  QCoreApplication::processEvents();
  // Grabbing the screen needs a native window on a screen.
  ASSERT_TRUE(form.windowHandle() && form.screen());
  // Reads what was actually painted rather than rendering again, so a stale greyed paint would
  // show up here.
  const QImage screen =
      form.screen()->grabWindow(form.winId(), 0, 0, label->width(), label->height()).toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(screen.isNull());
  EXPECT_FALSE(has(screen, kSilver));
  EXPECT_TRUE(has(screen, kTextColour));
}

TEST_F(PatternLabelTest, StyleTagsInAnyCaseChangeTheText) {
  EXPECT_EQ(render("[B]x"), render("[b]x"));
  EXPECT_EQ(render("[U]x[/U]"), render("[u]x"));
  EXPECT_NE(render("[b]x"), render("x"));
  EXPECT_NE(render("[i]x"), render("x"));
  // Underline adds a line in the text colour, so more pixels have that colour than for plain text.
  EXPECT_GT(countOf(render("[u]x"), kTextColour), countOf(render("x"), kTextColour));
  // A style opened and closed around nothing, an unknown tag and an empty tag all leave the image
  // unchanged.
  EXPECT_EQ(render("[b][/b]x"), render("x"));
  EXPECT_EQ(render("[x]x[]"), render("x"));
}

TEST_F(PatternLabelTest, SeparatorIsAGreyLineFromTopToBottom) {
  label->SetAutoWidth(true);
  const QImage image = render("ab[s]cd");
  // The separator takes 8 pixels and its line is drawn in their middle, 4 past the end of "ab".
  const int x = label->LMargin() + advance("ab") + 4;
  for (int y = 0; y < image.height(); ++y) ASSERT_EQ(QColor(image.pixel(x, y)), QColor(128, 128, 128)) << y;
  // Default left and right margins add up to 10: width = advance("ab") + 8 + advance("cd") + 10.
  EXPECT_EQ(label->width(), advance("ab") + 8 + advance("cd") + 10);
}

// Whatever comes first, the text after it is drawn where the first elements end.
TEST_F(PatternLabelTest, EachElementMovesTheFollowingText) {
  struct Case {
    const char* pattern;
    // A value cell takes one pixel more than its text, a wait glyph 14 and a separator 8.
    int before;  // room taken by what comes before "cd"
  } cases[] = {
      {"ab[s]cd", advance("ab") + 8},   {"[:n]cd", advance("1") + 1},  {"[:unset]cd", advance(" ") + 1},
      {"[*]cd", 14},                    {"[b]ab[/b]cd", advance("ab", true)}, {"a[x]cd", advance("a")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    make();
    label->SetParam("n", 1);
    const int start = label->LMargin() + c.before;
    const QRect rest(start, 0, label->width() - start, label->height());
    const QImage whole = render(QString::fromLatin1(c.pattern));
    make();
    // Moving the left margin to where "cd" should start lets a plain "cd" render stand in for the
    // expected right-hand part.
    label->SetLMargin(start);
    EXPECT_EQ(whole.copy(rest), render("cd").copy(rest));
  }
}

TEST_F(PatternLabelTest, AutoSizeFollowsContentsFontAndMargins) {
  label->SetAutoWidth(true);
  label->SetAutoHeight(true);
  struct Case {
    const char* pattern;
    int width;  // of the contents
  } cases[] = {
      {"ab", advance("ab")},
      {"a[x]b", advance("a") + advance("b")},
      {"a[red]b", advance("a") + advance("b")},
      {"[b]W[/b]W", advance("W", true) + advance("W")},
      {"[s]", 8},
      {"[*]", 14},
      {"[:unset]", advance("?") + 1},
      {"[", advance("[")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    label->SetPattern(QString::fromLatin1(c.pattern));
    // Contents plus default margins, for example "[s]" gives 8 + 10 = 18; colour and unknown tags
    // take no room, and a lone "[" is drawn as text.
    EXPECT_EQ(label->width(), c.width + 10);
    EXPECT_EQ(label->height(), QFontMetrics(font).height() + 10);
  }
  label->SetLMargin(1);
  label->SetRMargin(2);
  label->SetTMargin(3);
  label->SetDMargin(4);
  // With margins 1 and 2 the width grows by 3, and with 3 and 4 the height grows by 7.
  EXPECT_EQ(label->width(), advance("[") + 3);
  EXPECT_EQ(label->height(), QFontMetrics(font).height() + 7);

  // An empty pattern makes the label size itself to its object name.
  label->SetPattern(QString());  // empty: sized by the label's name
  EXPECT_EQ(label->width(), advance("StatusLabel") + 3);
}

TEST_F(PatternLabelTest, AutoWidthChangesWithEveryValue) {
  label->SetAutoWidth(true);
  label->SetPattern("[:count]");
  label->SetParam("count", 1);
  const int narrow = label->width();
  label->SetParam("count", 12345);
  // Five digits, one extra pixel for the value cell and 10 for the margins.
  EXPECT_EQ(label->width(), advance("12345") + 1 + 10);
  EXPECT_GT(label->width(), narrow);
}

TEST(WaitObject, HandTurnsClockwiseOnceIn30Steps) {
  struct Case {
    int steps;
    QPoint handTip;  // from the centre
  } cases[] = {{0, {0, -5}}, {7, {5, -1}}, {15, {0, 5}}, {22, {-5, 1}}, {30, {0, -5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    TWaitObject glyph;
    glyph.Left = 3;
    glyph.Top = 2;
    for (int i = 0; i < c.steps; ++i) glyph.Next();
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    {
      QPainter p(&image);
      p.setPen(Qt::red);
      glyph.Draw(p);
      // Drawing leaves the painter's pen as the caller set it.
      EXPECT_EQ(p.pen().color(), QColor(Qt::red));
    }
    // The glyph's centre lies 7 pixels right of Left and 7 below Top.
    const QPoint centre(3 + 7, 2 + 7);
    EXPECT_EQ(QColor(image.pixel(centre + c.handTip)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(centre + QPoint(0, -4))), QColor(Qt::black));  // the fixed hand
    // The left edge of the rim on the centre row, three pixels left of the centre line.
    EXPECT_EQ(QColor(image.pixel(3, 9)), QColor(0, 0, 255));                    // the rim
    EXPECT_EQ(QColor(image.pixel(centre + QPoint(-3, 3))), QColor(Qt::white));  // the face
  }
}

TEST_F(PatternLabelTest, WaitGlyphsAnimateOnlyWhileThePatternHasThem) {
  // The label's animation timer, found by its object name.
  auto* timer = label->findChild<QTimer*>("Timer");
  ASSERT_NE(timer, nullptr);
  const QImage first = render("a[*]b");
  EXPECT_TRUE(timer->isActive());
  // The glyph's rim starts right after "a".
  EXPECT_EQ(QColor(first.pixel(label->LMargin() + advance("a"), label->TMargin() + 7)), QColor(0, 0, 255));
  // Waits up to three seconds for a timer step to change the painted glyph.
  EXPECT_TRUE(QTest::qWaitFor([&] { return shot() != first; }, 3000));
  render("ab");
  // Without a wait glyph in the pattern, the timer stops.
  EXPECT_FALSE(timer->isActive());
}

}  // namespace
}  // namespace kelpo
