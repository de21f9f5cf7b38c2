// The RTF viewer in ui_pause_bench (uipause.h: the longest pause a 10 ms heartbeat on the
// interface thread sees, and the peak memory beside it; goal: no pause above 100 ms, the file's
// head shown within 1 s), offscreen, on three files made in memory:
//  - RtfHead40Mb: 40 MB whose every word is bold or not, in paragraphs of 40 words (its first
//    1 MB is shown, read-only).
//  - RtfFormats18Kb: 18 KB of one paragraph whose format changes at every character;
//    RtfFormats1Mb the same on 1 MB (the reader's limit of runs in a paragraph cuts it).
//  - RtfBarePars1Mb: 1 MB of bare \par (the reader's limit of paragraphs cuts it).
// Each round opens the file in a shown viewer and waits until the text is shown and laid out
// to its end (shown_ms: until the first text is in the editor), then drags the scroll bar to the
// end of the text (end_ prefix), then closes the viewer (close_ prefix).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QScrollBar>
#include <memory>

#include "uipause.h"
#include "viewers/rtfviewframeu.h"
#include "viewers/viewerowner.h"

using namespace kelpo;
using kelpo::bench::MeasurePause;
using kelpo::bench::PauseReport;

namespace {

struct NoPageOwner : TViewerOwner {
  bool SaveStream(const QByteArray&, const QString&) override { return false; }
  void ViewPicFromBase() override {}
  QString SelectedGuid() const override { return QStringLiteral("PAGE"); }
};

QByteArray Head40Mb() {
  QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}\\pard\\f0\\fs24 ";
  rtf.reserve(qsizetype(41) << 20);
  int word = 0;
  while (rtf.size() < (qsizetype(40) << 20)) {
    rtf += (word % 2 ? "\\b0 " : "\\b ") + QByteArray("\\'c4\\'e5\\'eb\\'ee ") + QByteArray::number(word);
    if (++word % 40 == 0) rtf += "\\par\n";
  }
  return rtf + "}";
}

QByteArray FormatsInOneParagraph(qsizetype bytes) {
  QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251 ";
  for (int i = 0; rtf.size() < bytes; ++i) rtf += i % 2 ? "\\b0\\i a" : "\\b\\i0 b";
  return rtf + "\\par}";
}

QByteArray BarePars1Mb() {
  QByteArray rtf = "{\\rtf1\\ansi ";
  while (rtf.size() < (1 << 20)) rtf += "\\par ";
  return rtf + "}";
}

// The last paragraph has lines: the editor's layout has reached the end of the text.
bool LaidOut(const QTextEdit* edit) {
  const QTextBlock last = edit->document()->lastBlock();
  return last.isValid() && last.layout() && last.layout()->lineCount() > 0;
}

void OpenRtf(benchmark::State& state, const QByteArray& rtf) {
  NoPageOwner owner;
  PauseReport report, end, close;
  double shownMs = 0;
  int rounds = 0;
  for (auto _ : state) {
    auto viewer = std::make_unique<TRTFViewFrame>(&owner, nullptr);
    viewer->resize(1000, 800);
    viewer->show();
    QApplication::processEvents();
    QElapsedTimer clock;
    double shown = -1;
    QTextEdit* edit = viewer->cxRichEdit1;
    const auto noticeText = QObject::connect(edit, &QTextEdit::textChanged, [&] {
      if (shown < 0 && !edit->document()->isEmpty()) shown = clock.nsecsElapsed() / 1e6;
    });
    clock.start();
    report.Add(MeasurePause([&] { viewer->LoadRTF(rtf, false); }, [&] { return LaidOut(edit); }));
    QObject::disconnect(noticeText);
    shownMs += shown;
    ++rounds;
    QScrollBar* bar = viewer->cxRichEdit1->verticalScrollBar();
    end.Add(MeasurePause([&] { bar->triggerAction(QAbstractSlider::SliderToMaximum); }));
    if (bar->value() != bar->maximum()) state.SkipWithError("the end of the text is not shown");
    close.Add(MeasurePause([&] { viewer.reset(); }));
  }
  report.Put(state);
  end.Put(state, "end_");
  close.Put(state, "close_");
  state.counters["shown_ms"] = rounds ? shownMs / rounds : 0;
}

void RtfHead40Mb(benchmark::State& state) { OpenRtf(state, Head40Mb()); }
void RtfFormats18Kb(benchmark::State& state) { OpenRtf(state, FormatsInOneParagraph(18 << 10)); }
void RtfFormats1Mb(benchmark::State& state) { OpenRtf(state, FormatsInOneParagraph(1 << 20)); }
void RtfBarePars1Mb(benchmark::State& state) { OpenRtf(state, BarePars1Mb()); }

}  // namespace

BENCHMARK(RtfHead40Mb)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RtfFormats18Kb)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RtfFormats1Mb)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RtfBarePars1Mb)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

