/*
 * Shows a media page in a QMediaPlayer with a video widget and a bar of controls. The player's
 * position, duration and state signals all go to UpdateBar, which keeps the bar in step. Page
 * bytes are written by copies_ to a temporary file, which Play hands to the player as a local URL.
 * The destructor stops the player and clears its source before the copies are deleted. An audio
 * output exists only when the system lists a device, and the media-status handler turns failures
 * and unplayable sound-only files into text on the bar.
 */
#include "viewers/aviviewframeu.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSlider>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <climits>

#include "common/externalapps.h"
#include "common/tempfolder.h"

namespace kelpo {
namespace {

// The player's own error text is English and technical: the reason in the user's words.
QString ErrorReason(QMediaPlayer::Error error) {
  // Every other error, including a resource error, gets the general text about a damaged or
  // unsuitable file.
  switch (error) {
    case QMediaPlayer::FormatError: return QStringLiteral("формат файла не поддерживается");
    case QMediaPlayer::AccessDeniedError: return QStringLiteral("нет доступа к файлу");
    case QMediaPlayer::NetworkError: return QStringLiteral("файл недоступен");
    default: return QStringLiteral("файл повреждён или не является видео- или звукозаписью");
  }
}

// Minutes are not folded into hours: 125,000 ms gives "2:05", and 3,725,000 ms gives "62:05".
QString TimeText(qint64 ms) {
  const qint64 s = ms / 1000;
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

TAviViewFrame::TAviViewFrame(TViewerOwner* owner, QWidget* parent) : TViewerFrame(owner, parent) {
  setObjectName(QStringLiteral("AviViewFrame"));
  PrepareMediaBackend();
  Ds = TempFolder();
  Player = new QMediaPlayer(this);
  Video = new QVideoWidget(this);
  Video->setObjectName(QStringLiteral("Video"));
  Player->setVideoOutput(Video);

  Bar = new QWidget(this);
  Bar->setObjectName(QStringLiteral("Bar"));
  PlayBtn = new QToolButton(Bar);
  PlayBtn->setObjectName(QStringLiteral("PlayBtn"));
  StopBtn = new QToolButton(Bar);
  StopBtn->setObjectName(QStringLiteral("StopBtn"));
  StopBtn->setText(QStringLiteral("■"));
  StopBtn->setToolTip(QStringLiteral("Остановить"));
  PosSlider = new QSlider(Qt::Horizontal, Bar);
  PosSlider->setObjectName(QStringLiteral("PosSlider"));
  TimeLabel = new QLabel(Bar);
  TimeLabel->setObjectName(QStringLiteral("TimeLabel"));
  VolumeSlider = new QSlider(Qt::Horizontal, Bar);
  VolumeSlider->setObjectName(QStringLiteral("VolumeSlider"));
  VolumeSlider->setRange(0, 100);
  VolumeSlider->setValue(100);
  VolumeSlider->setMaximumWidth(100);
  VolumeSlider->setToolTip(QStringLiteral("Громкость"));
  SoundLabel = new QLabel(Bar);
  SoundLabel->setObjectName(QStringLiteral("SoundLabel"));
  ErrorLabel = new QLabel(Bar);
  ErrorLabel->setObjectName(QStringLiteral("ErrorLabel"));
  ErrorLabel->setWordWrap(true);
  ErrorLabel->setStyleSheet(QStringLiteral("color: #a00000"));
  ErrorLabel->hide();
  // Audio stays null when no output device is listed. The volume link, the sound note and the
  // status handler all test it.
  if (!QMediaDevices::audioOutputs().isEmpty()) {
    Audio = new QAudioOutput(this);
    Player->setAudioOutput(Audio);
    // The 0–100 slider maps to the output's 0.0–1.0 volume. The lambda exists only when Audio
    // does, so it never touches a null output.
    connect(VolumeSlider, &QSlider::valueChanged, this, [this](int v) { Audio->setVolume(v / 100.0); });
  } else {
    VolumeSlider->setEnabled(false);
    SoundLabel->setText(QStringLiteral("Без звука: нет устройства вывода звука"));
  }
  // The note on sound has a line of its own, so that the position slider keeps its room.
  auto* rows = new QVBoxLayout(Bar);
  rows->setContentsMargins(2, 2, 2, 2);
  rows->setSpacing(2);
  auto* bar = new QHBoxLayout;
  bar->addWidget(PlayBtn);
  bar->addWidget(StopBtn);
  bar->addWidget(PosSlider, 1);
  bar->addWidget(TimeLabel);
  bar->addWidget(VolumeSlider);
  rows->addLayout(bar);
  rows->addWidget(ErrorLabel);
  rows->addWidget(SoundLabel);
  SoundLabel->setWordWrap(true);
  // The sound note is visible only when there is no output device.
  SoundLabel->setVisible(!Audio);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Video, 1);
  layout->addWidget(Bar);

  connect(PlayBtn, &QToolButton::clicked, this, &TAviViewFrame::PlayBtnClick);
  connect(StopBtn, &QToolButton::clicked, Player, &QMediaPlayer::stop);
  // sliderMoved fires only on a user drag, not on setValue. UpdateBar can therefore move the
  // slider without seeking the player back.
  connect(PosSlider, &QSlider::sliderMoved, this, [this](int v) { Player->setPosition(v); });
  connect(Player, &QMediaPlayer::positionChanged, this, &TAviViewFrame::UpdateBar);
  connect(Player, &QMediaPlayer::durationChanged, this, &TAviViewFrame::UpdateBar);
  connect(Player, &QMediaPlayer::playbackStateChanged, this, &TAviViewFrame::UpdateBar);
  connect(Player, &QMediaPlayer::errorOccurred, this,
          [this](QMediaPlayer::Error error, const QString&) { ShowError(ErrorReason(error)); });
  connect(Player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
    // An unreadable source is reported with the player's last error, mapped to the user's words.
    if (s == QMediaPlayer::InvalidMedia) {
      ShowError(ErrorReason(Player->error()));
      return;
    }
    // A loaded source with neither picture nor sound is stopped and named as such.
    if ((s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia) && !Player->hasVideo() &&
        !Player->hasAudio()) {
      Player->stop();
      ShowError(QStringLiteral("в файле нет ни изображения, ни звука"));
      return;
    }
    // Without a sound device a sound file has no clock to play by and would stand still at
    // 0:00 while showing itself as playing.
    if (!Audio && (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia) && !Player->hasVideo() &&
        Player->playbackState() != QMediaPlayer::StoppedState) {
      Player->stop();
      // Play puts back the plain "Без звука" text on the next load.
      SoundLabel->setText(QStringLiteral("Звук не воспроизводится: нет устройства вывода звука"));
    }
  });
  // No source is set yet, so this first update disables play, stop and the position slider.
  UpdateBar();
}

TAviViewFrame::~TAviViewFrame() {
  Player->stop();
  // The source is cleared before the copies are deleted, so the player no longer holds the file
  // being removed.
  Player->setSource(QUrl());
  DeleteFiles();
}

void TAviViewFrame::DeleteFiles() { copies_.DeleteAll(); }

void TAviViewFrame::Clear() {
  ErrorLabel->hide();
  Player->stop();
  Player->setSource(QUrl());
  UpdateBar();
}

void TAviViewFrame::LoadVideo(const QByteArray& Stream, const QString& Ext) {
  Player->stop();
  fExt = Ext;
  // An empty name means the copy could not be written. The player is then left without a source
  // and plays nothing.
  FN = copies_.Write(Stream, Ext);
  if (FN.isEmpty()) {
    Player->setSource(QUrl());
    return;
  }
  Play(FN);
}

void TAviViewFrame::LoadFile(const QString& Path) {
  Player->stop();
  Play(Path);
}

void TAviViewFrame::Play(const QString& path) {
  // Each new load starts with the error hidden and the sound note reset.
  ErrorLabel->hide();
  if (!Audio) SoundLabel->setText(QStringLiteral("Без звука: нет устройства вывода звука"));
  Player->setSource(QUrl::fromLocalFile(path));
  Player->play();
}

void TAviViewFrame::ShowError(const QString& reason) {
  ErrorLabel->setText(QStringLiteral("Файл не воспроизводится: ") + reason);
  ErrorLabel->show();
}

void TAviViewFrame::PlayBtnClick() {
  // Paused and stopped both lead to play, so the button also restarts after Stop.
  if (Player->playbackState() == QMediaPlayer::PlayingState)
    Player->pause();
  else
    Player->play();
}

void TAviViewFrame::UpdateBar() {
  const bool playing = Player->playbackState() == QMediaPlayer::PlayingState;
  PlayBtn->setText(playing ? QStringLiteral("❚❚") : QStringLiteral("▶"));
  PlayBtn->setToolTip(playing ? QStringLiteral("Пауза") : QStringLiteral("Воспроизвести"));
  // After Clear or a failed copy the source is empty, and every control that needs a file is
  // disabled.
  const bool hasSource = !Player->source().isEmpty();
  PlayBtn->setEnabled(hasSource);
  StopBtn->setEnabled(hasSource);
  PosSlider->setEnabled(hasSource);
  const qint64 duration = Player->duration();
  // QSlider takes int, so durations are capped at INT_MAX ms (about 24.8 days).
  PosSlider->setRange(0, static_cast<int>(std::min<qint64>(duration, INT_MAX)));
  // While the user holds the slider, the player's position does not move it, so the drag is not
  // fought.
  if (!PosSlider->isSliderDown()) PosSlider->setValue(static_cast<int>(std::min<qint64>(Player->position(), INT_MAX)));
  TimeLabel->setText(TimeText(Player->position()) + QStringLiteral(" / ") + TimeText(duration));
}

}  // namespace kelpo
