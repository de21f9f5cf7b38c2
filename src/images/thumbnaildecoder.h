#pragma once
// Decodes stored thumbnails off the user-interface thread and hands each result back through
// the queued Decoded signal, already fitted to the strip's cell: the user-interface thread
// never decodes or scales. Requests carry the page's key and a serial so that results of a
// strip that was reloaded meanwhile can be told apart. The destructor waits for decodes
// still running.
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

namespace kelpo {

class TThumbnailDecoder : public QObject {
  Q_OBJECT
 public:
  explicit TThumbnailDecoder(QObject* parent = nullptr);
  ~TThumbnailDecoder() override;

  // Decodes a stored thumbnail (JPEG) for a cell of side pixels; a null image when it is
  // broken or too large (DecodeThumbnail).
  void Request(const QString& guid, quint64 serial, const QByteArray& bytes, int side);
  // Blocks until every requested decode has been handed over (queued; run the event loop).
  void WaitForDone() { pool_.waitForDone(); }

 signals:
  void Decoded(const QString& guid, quint64 serial, const QImage& image);

 private:
  QThreadPool pool_;
};

}  // namespace kelpo
