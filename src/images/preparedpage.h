#pragma once
// A file read and measured for storing as a page, before any database work: what
// TKelpoImagesFrame::PreparePage gives (on any thread) and InsertPage stores (on the
// user-interface thread).
#include <QByteArray>
#include <QString>

namespace kelpo {

struct TPreparedPage {
  enum class TState {
    Ready,        // to be stored
    UnknownType,  // the extension is not in the file-type table: skipped without a word
    TooLarge,     // 2 GiB or more: FILESIZE cannot hold it
    Unreadable,   // the file could not be read; Error names it
    NotRegular,   // a FIFO, a device or a folder, never read (it could block for ever): skipped
  };
  QString Path;
  TState State = TState::UnknownType;
  int FType = 0;
  QByteArray Bytes;  // the file as read; stored unchanged
  int Height = 0;    // pictures that decode: their size; else 0
  int Width = 0;
  QByteArray Small;  // the thumbnail (pictures that decode); else empty
  // A picture type whose bytes did not decode: stored all the same, without thumbnail.
  bool Undecodable = false;
  QString Trouble;  // why, for an undecodable picture (PictureTroubleText)
  QString Error;
};

}  // namespace kelpo
