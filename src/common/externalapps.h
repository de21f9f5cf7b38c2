#pragma once
// What the screens need of programs and engines outside this one: the office suite that
// opens or converts documents, and Qt WebEngine's start-up flags. User-interface thread.
#include <QString>

namespace kelpo {

// The office program (LibreOffice) found on PATH; empty when none is installed.
QString OfficeProgram();

// Sets what Qt WebEngine needs to run as root without a display (no sandbox, no GPU), unless
// the user has set its flags, and its language to Russian unless the flags name one. Call
// before the first web view is created.
void PrepareWebEngine();

// Sets the ffmpeg media backend unless QT_MEDIA_BACKEND is set: Debian's default GStreamer
// backend crashes on the first source when its plugin packages are missing. Call before the
// first media player is created.
void PrepareMediaBackend();

}  // namespace kelpo
