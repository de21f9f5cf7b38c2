#pragma once
// "Сохранить все файлы": asks how the strip's pages are written, as files in a folder or as
// one PDF of the picture pages, and whether the thumbnails go beside the files.
#include <QDialog>

class QCheckBox;
class QRadioButton;
class QPushButton;

namespace kelpo {

class TSaveAllDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TSaveAllDialog(QWidget* owner);

  // -1 until "Ok" is pressed, then the chosen way: 0 files in the folder, 1 one PDF.
  int Index = -1;
  bool SaveSmall() const;

  void cxButton1Click();
  void cxButton2Click();

  QRadioButton *RadioFolder, *RadioPdf;
  QCheckBox* cxCheckBox1;
  QPushButton *cxButton1, *cxButton2;
};

}  // namespace kelpo
