// The page strip: the full-screen view.
#include <QApplication>
#include <QBoxLayout>
#include <QPushButton>
#include <QResizeEvent>

#include "images/fullscreenu.h"
#include "images/kelpoimagesframe.h"

namespace kelpo {

// Moves the strip into a modal full-screen form and puts it back when exec returns. GiveBack's
// destructor does the return, so it also runs if exec throws.
void TKelpoImagesFrame::FullBtnClick() {
  QWidget* const parent = parentWidget();
  // The strip's place, to be given back however the view ends.
  auto* box = parent ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr;
  const int at = box ? box->indexOf(this) : -1;
  const int stretch = at >= 0 ? box->stretch(at) : 0;
  const QRect place = geometry();
  TFullScreenForm form(window());
  form.Frame = this;
  // Declared after form, so it is destroyed first: the strip leaves the form before the form's
  // destructor could delete it as a child.
  struct GiveBack {
    TKelpoImagesFrame* strip;
    QWidget* parent;
    QBoxLayout* box;
    int at, stretch;
    QRect place;
    ~GiveBack() {
      strip->setParent(parent);
      if (box && at >= 0)
        box->insertWidget(at, strip, stretch);
      else
        strip->setGeometry(place);
      strip->show();
      strip->FullBtn->show();
      strip->CloseBtn->hide();
      strip->FrameResize();
      // A resize of unchanged size sent to the parent makes it lay out its children again with the
      // strip back in place.
      if (parent) {
        QResizeEvent resize(parent->size(), parent->size());
        QApplication::sendEvent(parent, &resize);
      }
    }
  } giveBack{this, parent, box, at, stretch, place};
  setParent(&form);
  setGeometry(form.rect());
  show();
  FullBtn->hide();
  CloseBtn->show();
  form.exec();
}

void TKelpoImagesFrame::CloseBtnClick() {
  // The parent is closed only when it is a window, as the form is; closing the form ends exec in
  // FullBtnClick.
  if (QWidget* p = parentWidget(); p && p->isWindow()) p->close();
}

}  // namespace kelpo
