#include "controls/refusedtext.h"

#include <QLineEdit>
#include <QTimer>

namespace kelpo {

void FocusRefusedText(QLineEdit* editor) {
  QTimer::singleShot(0, editor, [editor] {
    if (!editor->isVisible()) return;  // a form left meanwhile: nothing to point at
    // In a window that is not active (the error box is up) the focus is given on its return.
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
  });
}

}  // namespace kelpo
