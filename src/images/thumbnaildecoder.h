#pragma once
// Decodes stored thumbnails off the user-interface thread and hands each result back through
// the queued Decoded signal. Requests carry a generation so that results of a strip that was
// reloaded meanwhile can be told apart. The destructor waits for decodes still running.
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QThreadPool>

namespace kelpo {

class TThumbnailDecoder : public QObject {
  Q_OBJECT
 public:
  explicit TThumbnailDecoder(QObject* parent = nullptr);
  ~TThumbnailDecoder() override;

  // Decodes bytes as a picture of file type fType; a null image when they are broken.
  void Request(int index, quint64 generation, const QByteArray& bytes, int fType);
  // Blocks until every requested decode has been handed over (queued; run the event loop).
  void WaitForDone() { pool_.waitForDone(); }

 signals:
  void Decoded(int index, quint64 generation, const QImage& image);

 private:
  QThreadPool pool_;
};

}  // namespace kelpo
