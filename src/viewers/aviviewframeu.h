#pragma once
// The viewer of WAV, MP3 and AVI pages: a media player on the page's copy, playing from the
// load on, with its own bar (play/pause, stop, position with the time, volume). Copies are
// deleted when the viewer goes.
//
// With the ffmpeg backend, playing with an audio output attached while the machine has no
// sound device crashes; the output is attached only when a device exists, and the bar says
// that the player is silent otherwise. A sound file then cannot play at all (the backend
// plays by the sound output's clock): it is loaded, stopped, and the bar says why. A file the
// player cannot open, or one without a picture or sound, is named as such on the bar.
#include <QString>

#include "viewers/tempcopies.h"
#include "viewers/viewerframe.h"

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoWidget;

namespace kelpo {

class TAviViewFrame : public TViewerFrame {
  Q_OBJECT
 public:
  TAviViewFrame(TViewerOwner* owner, QWidget* parent);
  ~TAviViewFrame() override;

  TViewerKind Kind() const override { return TViewerKind::Media; }
  // Closes the player.
  void Clear() override;
  void LoadVideo(const QByteArray& Stream, const QString& Ext);
  // The path loader, which nothing in this system calls.
  void LoadFile(const QString& Path);
  void DeleteFiles();

  QMediaPlayer* Player = nullptr;
  QVideoWidget* Video = nullptr;
  QAudioOutput* Audio = nullptr;  // null without a sound device
  QWidget* Bar = nullptr;
  QToolButton* PlayBtn = nullptr;
  QToolButton* StopBtn = nullptr;
  QSlider* PosSlider = nullptr;
  QLabel* TimeLabel = nullptr;
  QSlider* VolumeSlider = nullptr;
  QLabel* SoundLabel = nullptr;
  // Why the file does not play ("Файл не воспроизводится: ..."); hidden while nothing is wrong.
  QLabel* ErrorLabel = nullptr;
  QString Ds;
  QString FN;
  QString fExt;

 private:
  void Play(const QString& path);
  void PlayBtnClick();
  void UpdateBar();
  void ShowError(const QString& reason);

  TTempCopies copies_;
};

}  // namespace kelpo
