// The picture viewer: the level bars and the effects.
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include "images/picviewframeu.h"
#include "images/picviewtabs.h"
#include "platform/imaging/imageops.h"
#include "platform/imaging/imageview.h"

namespace kelpo {

// ---- Levels

void TPicViewFrame::LevelBarMoved(QSlider* bar, Step step) {
  if (bar->isSliderDown()) {
    // Dragging: only the position the bar rests at when the events are handled counts.
    pendingLevel_ = step;
    levelTimer_->start();
    return;
  }
  levelTimer_->stop();
  step == kLevelsStep ? LevelsChange() : ColoursChange();
}

QImage TPicViewFrame::LevelBase(Step step) {
  // The group starts again from its own starting picture, and only from that: any other step
  // made since keeps its own undo copy.
  // Its starting picture is kept as a copy whatever its size: every move starts from it.
  const bool ownRun = undo_.TopStep() == step && lastLevelStep_ == step && undo_.TopIsCopy();
  if (!ownRun) {
    undo_.Push(picture_, step);
    previewBase_ = QImage();
  }
  lastLevelStep_ = step;
  return undo_.Top();
}

TPicViewFrame::LevelSetting TPicViewFrame::Setting(Step step) const {
  const TLevelsTab* t = LevelsTab;
  if (step == kLevelsStep) return {step, t->cxTrackBar1->value(), t->cxTrackBar2->value(), t->cxTrackBar3->value()};
  return {step, t->cxTrackBar4->value(), t->cxTrackBar5->value(), t->cxTrackBar6->value()};
}

QImage TPicViewFrame::LevelResult(const QImage& base, const LevelSetting& s) {
  return s.step == kLevelsStep ? AdjustBCS(base, s.a, s.b, s.c) : AdjustRGB(base, s.a, s.b, s.c);
}

void TPicViewFrame::PreviewLevelGroup(Step step) {
  if (Image->IsEmpty()) return;
  // Shown from its reduced copy: the drag previews on that, and the whole picture is made
  // only once the bar is let go.
  const bool reduced = picture_.isNull();
  if (reduced) pendingLevel_ = step;
  const QImage base = reduced ? Image->Image() : LevelBase(step);
  if (previewBase_.isNull()) {
    // What the screen can show of the picture, never more than the picture itself.
    const QSize screen = (QSizeF(Image->viewport()->size()) * devicePixelRatioF()).toSize().expandedTo(QSize(64, 64));
    // Picked pixels down to twice that first (quick on any size), then smoothed: a smooth
    // scale of the whole picture would hold up the drag's first step.
    const QSize fit = base.size().scaled(screen, Qt::KeepAspectRatio);
    const QImage halfway = base.width() > 2 * fit.width() ? base.scaled(fit * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                                          : base;
    previewBase_ = base.width() <= screen.width() && base.height() <= screen.height()
                       ? base
                       : halfway.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  const QImage preview = LevelResult(previewBase_, Setting(step));
  if (preview.isNull()) return;
  Image->SetPreview(preview);
  SetChanged(true);
}

void TPicViewFrame::ApplyLevelGroup(Step step) {
  levelTimer_->stop();
  pendingLevel_ = kOtherStep;
  if (!EnsureFullPicture()) {
    Image->SetPreview(QImage());
    SetChanged(!undo_.IsEmpty());
    return;
  }
  const QImage base = LevelBase(step);
  // The same function over the whole picture as over the preview: the stored result is
  // what the steps give on the whole picture.
  const LevelSetting setting = Setting(step);
  const TUndoStack::Redo redo = [setting](const QImage& p) { return LevelResult(p, setting); };
  undo_.SetTopRedo(redo);
  const auto whole = [base, redo] { return redo(base); };
  const QImage result = qint64(base.width()) * base.height() > kInlinePixels ? RunWorker(whole) : whole();
  if (result.isNull()) return;
  Show(result);
  SetChanged(true);
}

void TPicViewFrame::FinishLevels() {
  if (levelTimer_->isActive() || !Image->Preview().isNull()) {
    const Step step = pendingLevel_ != kOtherStep ? pendingLevel_ : lastLevelStep_;
    pendingLevel_ = kOtherStep;
    levelTimer_->stop();
    if (step != kOtherStep) ApplyLevelGroup(step);
  }
}

void TPicViewFrame::LevelsChange() { ApplyLevelGroup(kLevelsStep); }

void TPicViewFrame::ColoursChange() { ApplyLevelGroup(kColoursStep); }

void TPicViewFrame::ResetBars(bool all) {
  QSlider* bars[] = {LevelsTab->cxTrackBar1, LevelsTab->cxTrackBar2, LevelsTab->cxTrackBar3,
                     LevelsTab->cxTrackBar4, LevelsTab->cxTrackBar5, LevelsTab->cxTrackBar6};
  for (int i = 0; i < (all ? 6 : 3); ++i) {
    const QSignalBlocker quiet(bars[i]);
    bars[i]->setValue(0);
  }
  levelTimer_->stop();
  pendingLevel_ = kOtherStep;
  lastLevelStep_ = kOtherStep;
  previewBase_ = QImage();
}

// ---- Effects

void TPicViewFrame::cxButton11Click() {
  RunStep([](const QImage& p) { return GrayWorld(p); });
}

void TPicViewFrame::cxButton12Click() {
  RunStep([](const QImage& p) { return AutoWhite(p); });
}

void TPicViewFrame::cxButton13Click() {
  RunStep([](const QImage& p) { return AutoGainOffset(p); });
}

void TPicViewFrame::cxButton14Click() {
  if (Image->IsEmpty() || !EnsureFullPicture()) return;
  const QImage source = picture_;
  const int intensity = EffectsTab->cxSpinEdit3->value();
  const double rate = EffectsTab->cxSpinEdit4->value() / 1000.0;
  const TUndoStack::Redo step = [intensity, rate](const QImage& p) { return Sharpen(p, intensity, rate); };
  ApplyStep(RunWorker([source, step] { return step(source); }), step);
}

void TPicViewFrame::cxButton15Click() {
  RunStep([](const QImage& p) { return ToGrey(p); });
}

void TPicViewFrame::cxButton16Click() {
  RunStep([](const QImage& p) { return Negative(p); });
}

}  // namespace kelpo
