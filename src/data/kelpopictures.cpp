/*
 * Draws the data module's icons with QPainter and registers each drawing under the number its
 * screens use. Each drawing function first scales the painter through Grid, so shapes given on a
 * 16 by 16 grid fill whatever size the list asks for. The helpers Sheet, Lines and Picture build
 * the shapes several icons share. FillImageList fills the main list and FillImageList1 the second
 * one, and both take the four editing pictures from Common.
 */
#include "data/kelpopictures.h"

#include <QPainter>
#include <QPainterPath>

#include "data/imagelist.h"

namespace kelpo {

namespace {

// Each picture is drawn on a 16 by 16 grid and scaled to the list's size.
void Grid(QPainter& p, const QSize& size) { p.scale(size.width() / 16.0, size.height() / 16.0); }

const QColor kInk(0x33, 0x33, 0x33);

// A page outline whose top right corner is cut off by 3 grid units; fill colours the page and the
// outline is drawn in kInk.
void Sheet(QPainter& p, const QRectF& r, const QColor& fill) {
  QPainterPath path;
  const qreal fold = 3;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - fold, r.top());
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(QPen(kInk, 0.8));
  p.setBrush(fill);
  p.drawPath(path);
}

// Draws count horizontal strokes 2 units apart from top down: top 8.5 with count 3 gives lines at
// 8.5, 10.5 and 12.5.
void Lines(QPainter& p, qreal left, qreal right, qreal top, int count) {
  p.setPen(QPen(QColor(0x5a, 0x7d, 0xb5), 0.8));
  for (int i = 0; i < count; ++i) p.drawLine(QPointF(left, top + 2.0 * i), QPointF(right, top + 2.0 * i));
}

// A framed picture with a hill and a sun.
void Picture(QPainter& p, const QRectF& r, const QColor& sky, const QColor& hill) {
  p.setPen(QPen(kInk, 0.8));
  p.setBrush(sky);
  p.drawRect(r);
  QPainterPath h;
  h.moveTo(r.left(), r.bottom());
  // The hill's corners are fractions of r, so the same shape fits both the large and the small
  // frame.
  h.lineTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.45);
  h.lineTo(r.left() + r.width() * 0.65, r.top() + r.height() * 0.7);
  h.lineTo(r.left() + r.width() * 0.8, r.top() + r.height() * 0.55);
  h.lineTo(r.right(), r.bottom());
  h.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(hill);
  p.drawPath(h);
  p.setBrush(QColor(0xf5, 0xc2, 0x11));
  // The sun is centred 75% across and 28% down; both radii are 11% of the width, so it stays round
  // in a frame that is not square.
  p.drawEllipse(QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.28), r.width() * 0.11, r.width() * 0.11);
}

void Save(QPainter& p, const QSize& s) {
  // Pen widths are in grid units too: a 0.8 pen on a 32 pixel list comes out 1.6 pixels wide.
  Grid(p, s);
  p.setPen(QPen(kInk, 0.8));
  p.setBrush(QColor(0x2f, 0x5d, 0xa8));
  p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1, 1);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4, 1.5, 8, 5));
  p.setBrush(QColor(0xc8, 0xc8, 0xc8));
  p.drawRect(QRectF(4.5, 9.5, 7, 5));
}

void Delete(QPainter& p, const QSize& s) {
  Grid(p, s);
  p.setPen(QPen(QColor(0xc4, 0x1e, 0x1e), 2.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
  p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

void Copy(QPainter& p, const QSize& s) {
  Grid(p, s);
  Sheet(p, QRectF(1.5, 1.5, 8, 10), QColor(0xe8, 0xee, 0xf8));
  Sheet(p, QRectF(6.5, 4.5, 8, 10), Qt::white);
  Lines(p, 8, 12.5, 8.5, 3);
}

void Paste(QPainter& p, const QSize& s) {
  Grid(p, s);
  p.setPen(QPen(kInk, 0.8));
  p.setBrush(QColor(0xb8, 0x86, 0x4b));
  p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
  p.setBrush(QColor(0x9a, 0x9a, 0x9a));
  p.drawRect(QRectF(4, 1.5, 5, 2.5));
  Sheet(p, QRectF(6.5, 6.5, 8, 8.5), Qt::white);
  Lines(p, 8, 12.5, 10, 2);
}

void Pages(QPainter& p, const QSize& s) {
  Grid(p, s);
  Picture(p, QRectF(1.5, 3.5, 13, 10), QColor(0xcf, 0xe6, 0xff), QColor(0x3f, 0x9b, 0x3a));
}

void Documents(QPainter& p, const QSize& s) {
  Grid(p, s);
  Sheet(p, QRectF(3.5, 1.5, 10, 13), Qt::white);
  Lines(p, 5.5, 11.5, 5.5, 4);
}

void ChildPages(QPainter& p, const QSize& s) {
  Grid(p, s);
  Sheet(p, QRectF(1.5, 1.5, 9, 12), QColor(0xf2, 0xf2, 0xf2));
  Picture(p, QRectF(5.5, 6.5, 9, 8), QColor(0xe3, 0xe3, 0xe3), QColor(0x8a, 0xb8, 0x87));
}

void DatabaseFile(QPainter& p, const QSize& s) {
  Grid(p, s);
  const QColor body(0xd9, 0x8c, 0x1f);
  p.setPen(QPen(kInk, 0.8));
  p.setBrush(body);
  QPainterPath cylinder;
  cylinder.moveTo(2.5, 3.5);
  cylinder.lineTo(2.5, 12.5);
  // QPainterPath::arcTo takes degrees: starting at 180 and sweeping 180 draws the lower half
  // ellipse that rounds the bottom.
  cylinder.arcTo(QRectF(2.5, 10.5, 11, 4), 180, 180);
  cylinder.lineTo(13.5, 3.5);
  cylinder.closeSubpath();
  p.drawPath(cylinder);
  p.setBrush(body.lighter(130));
  p.drawEllipse(QRectF(2.5, 1.5, 11, 4));
  p.setBrush(Qt::NoBrush);
  // QPainter::drawArc takes sixteenths of a degree, hence 180 * 16; this lower half ellipse draws
  // a band's rim across the body.
  p.drawArc(QRectF(2.5, 5.5, 11, 4), 180 * 16, 180 * 16);
}

// The save, delete, copy and paste pictures that both lists carry.
void Common(TImageList& list) {
  list.SetPicture(kImageSave, Save);
  list.SetPicture(kImageDelete, Delete);
  list.SetPicture(kImageCopy, Copy);
  list.SetPicture(kImagePaste, Paste);
}

}  // namespace

void FillImageList(TImageList& list) {
  Common(list);
  list.SetPicture(kImagePages, Pages);
  list.SetPicture(kImageDocuments, Documents);
  list.SetPicture(kImageChildPages, ChildPages);
}

void FillImageList1(TImageList& list) {
  list.SetPicture(kImageDatabaseFile, DatabaseFile);
  Common(list);
}

}  // namespace kelpo
