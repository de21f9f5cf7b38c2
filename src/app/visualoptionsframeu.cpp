/*
 * Edits the appearance settings: four colour pickers for the firm colours, shown only in AppMode
 * 4, and a grid over MainDM->ArchiveStyles whose colour and font-style columns have their own
 * delegates. ShowFrame sets the pickers from FirmColor1 to FirmColor4, opens the styles dataset
 * and lays the page out. ExitFrame posts a pending edit and copies every style row into the grid
 * styles of the matching ArchiveList entries and into the settings file section ARCHIVE<id>. In
 * mode 4 it also stores the picker colours back into the globals and the user's parameters.
 */
#include "app/visualoptionsframeu.h"

#include <QColorDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTableView>
#include <map>
#include <memory>

#include "common/formatting.h"
#include "common/globprocs.h"
#include "common/vars.h"
#include "data/maindm.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"

namespace kelpo {

namespace {

// The styles that ArchiveList entries point at when they had none (they never own one).
TGridStyle* styleFor(TArchive& archive) {
  // The static map, keyed by IDA, owns the styles it makes for the life of the process; the same
  // IDA reuses the same style, and the entry only points into it.
  static std::map<int, std::unique_ptr<TGridStyle>> owned;
  // An entry that already has a style keeps it, and that style is written in place.
  if (!archive.Style) {
    auto& style = owned[archive.IDA];
    if (!style) style = std::make_unique<TGridStyle>();
    archive.Style = style.get();
  }
  return archive.Style;
}

// The captions of the four pickers, in picker order.
const char* const kLabels[4] = {"Цвет фона для федеральных архивов", "Цвет фона для региональных архивов",
                                "Цвет фона для муниципальных архивов", "Цвет фона для ведомственных архивов"};

}  // namespace

void TColorCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QVariant value = index.data(Qt::EditRole);
  // An empty or null cell is drawn as an ordinary cell; otherwise the cell's inner rectangle, 2
  // pixels in on each side, is filled with the colour and no text is drawn.
  if (!value.isValid() || value.isNull()) return QStyledItemDelegate::paint(painter, option, index);
  painter->fillRect(option.rect.adjusted(2, 2, -2, -2), IntToColor(value.toInt()));
}

QWidget* TColorCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  // The dialog is the editor: modal, and the cell takes its choice.
  const QVariant value = index.data(Qt::EditRole);
  // The dialog starts from the cell's colour, or from white when the cell has no value.
  const QColor chosen = QColorDialog::getColor(value.isValid() ? IntToColor(value.toInt()) : QColor(Qt::white), parent);
  // A cancelled dialog gives an invalid colour and leaves the cell as it was.
  if (chosen.isValid()) const_cast<QAbstractItemModel*>(index.model())->setData(index, ColorToInt(chosen));
  // No editor widget is returned, so the view opens none; the value has already been written
  // above.
  return nullptr;
}

namespace {
const char* const kStyleNames[4] = {"Жирный", "Курсив", "Подчёркнутый", "Зачёркнутый"};
}

// Joins the names of bits 0 to 3 in order: e.g. 5 (bits 0 and 2) gives "Жирный, Подчёркнутый".
// Higher bits are ignored, and 0 gives an empty string.
QString TFontStyleDelegate::StyleText(int bits) {
  QStringList names;
  for (int bit = 0; bit < 4; ++bit)
    if (IsBitSet(bits, quint8(bit))) names << QString::fromUtf8(kStyleNames[bit]);
  return names.join(QStringLiteral(", "));
}

QString TFontStyleDelegate::displayText(const QVariant& value, const QLocale&) const {
  bool ok = false;
  // The value is read through its text, so a number and a numeric string display alike; text that
  // is not a number shows an empty cell.
  const int bits = value.toString().toInt(&ok);
  return ok ? StyleText(bits) : QString();
}

QWidget* TFontStyleDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  auto* list = new QListWidget(parent);
  list->setObjectName(QStringLiteral("FontStyleEditor"));
  for (const char* name : kStyleNames) {
    auto* item = new QListWidgetItem(QString::fromUtf8(name), list);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(Qt::Unchecked);
  }
  // Tall enough for the four items plus 4 pixels.
  list->setMinimumHeight(4 * list->sizeHintForRow(0) + 4);
  return list;
}

void TFontStyleDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* list = static_cast<QListWidget*>(editor);
  const int bits = index.data(Qt::EditRole).toInt();
  // Item i stands for bit i.
  for (int bit = 0; bit < 4; ++bit) list->item(bit)->setCheckState(IsBitSet(bits, quint8(bit)) ? Qt::Checked : Qt::Unchecked);
}

void TFontStyleDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* list = static_cast<QListWidget*>(editor);
  int bits = 0;
  for (int bit = 0; bit < 4; ++bit)
    if (list->item(bit)->checkState() == Qt::Checked) bits |= 1 << bit;
  model->setData(index, bits);
}

void TFontStyleDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const {
  // At least 140 pixels wide and at least its minimum height, so the list reaches below the cell
  // instead of squeezing into it.
  editor->setGeometry(option.rect.x(), option.rect.y(), qMax(option.rect.width(), 140),
                      qMax(option.rect.height(), editor->minimumHeight()));
}

// Red goes in the low byte: e.g. red 0x12, green 0x34 and blue 0x56 give 0x563412. Alpha is
// dropped.
int ColorToInt(const QColor& color) { return color.red() | (color.green() << 8) | (color.blue() << 16); }

// Only the low three bytes are read; any upper byte is ignored.
QColor IntToColor(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

TColorPicker::TColorPicker(QWidget* owner) : QPushButton(owner) {
  connect(this, &QPushButton::clicked, this, [this] {
    // The dialog opens at the current colour; a cancel leaves that colour unchanged.
    const QColor chosen = QColorDialog::getColor(color_, this);
    if (chosen.isValid()) SetColor(chosen);
  });
}

void TColorPicker::SetColor(const QColor& color) {
  color_ = color;
  // The colour is shown as the button's background through a style sheet.
  setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
}

TVisualOptionsFrame::TVisualOptionsFrame(QWidget* owner) : TBaseFrame(owner) {
  setObjectName(QStringLiteral("VisualOptionsFrame"));
  for (int i = 0; i < 4; ++i) {
    Labels[i] = new QLabel(QString::fromUtf8(kLabels[i]), this);
    Labels[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    Pickers[i] = new TColorPicker(this);
    Pickers[i]->setObjectName(QStringLiteral("ColorBox%1").arg(i + 1));
  }
  StyleGrid = new QTableView(this);
  StyleGrid->setObjectName(QStringLiteral("StyleGrid"));
  model_ = new db::DatasetModel(StyleGrid);
  model_->SetEditable(true);
  // This column order fixes the delegate columns: 1 is BRUSHCOLOR, 3 is FONTSTYLE and 5 is
  // FONTCOLOR.
  model_->SetColumns({QStringLiteral("ARCHIVE"), QStringLiteral("BRUSHCOLOR"), QStringLiteral("FONTNAME"),
                      QStringLiteral("FONTSTYLE"), QStringLiteral("FONTSIZE"), QStringLiteral("FONTCOLOR")});
  StyleGrid->setModel(model_);
  StyleGrid->setItemDelegateForColumn(1, new TColorCellDelegate(StyleGrid));
  StyleGrid->setItemDelegateForColumn(3, new TFontStyleDelegate(StyleGrid));
  StyleGrid->setItemDelegateForColumn(5, new TColorCellDelegate(StyleGrid));
  // Without the data module the grid stays unbound and no captions are set.
  if (!MainDM) return;
  const std::pair<const char*, const char*> captions[] = {
      {"ARCHIVE", "Архив"},         {"BRUSHCOLOR", "Цвет заливки"},  {"FONTNAME", "Шрифт"},
      {"FONTSTYLE", "Стиль текста"}, {"FONTSIZE", "Размер текста"}, {"FONTCOLOR", "Цвет текста"}};
  for (const auto& [field, caption] : captions)
    MainDM->ArchiveStyles.SetDisplayLabel(QLatin1String(field), QString::fromUtf8(caption));
  model_->SetDataSource(&MainDM->DSArchiveStyles);
}

void TVisualOptionsFrame::FrameResize() {
  // Reads the visibility that ShowFrame has just set; when the pickers are hidden (any mode but
  // 4), the grid starts at the top.
  const bool pickers = !Pickers[0]->isHidden();
  for (int i = 0; i < 4; ++i) {
    Labels[i]->setGeometry(8, 8 + i * 48, 300, 16);
    Pickers[i]->setGeometry(8, 26 + i * 48, 160, 22);
  }
  // Four rows of 48 pixels below an 8-pixel margin give a grid top of 200.
  const int top = pickers ? 8 + 4 * 48 : 0;
  StyleGrid->setGeometry(0, top, width(), height() - top);
}

void TVisualOptionsFrame::ShowFrame() {
  TBaseFrame::ShowFrame();
  // The pickers are shown only in mode 4, but they are set from the globals in every mode.
  const bool firm = AppMode == 4;
  const QColor colors[4] = {FirmColor1, FirmColor2, FirmColor3, FirmColor4};
  for (int i = 0; i < 4; ++i) {
    Labels[i]->setVisible(firm);
    Pickers[i]->setVisible(firm);
    Pickers[i]->SetColor(colors[i]);
  }
  // The dataset is opened only if it is closed; an open dataset keeps its position.
  if (MainDM && !MainDM->ArchiveStyles.Active()) MainDM->ArchiveStyles.Open();
  FrameResize();
}

void TVisualOptionsFrame::ExitFrame() {
  if (!MainDM) return;
  db::Dataset& styles = MainDM->ArchiveStyles;
  if (styles.Active()) {
    // A pending edit is posted before the rows are read.
    styles.CheckBrowseMode();
    // Walks every row, which moves the dataset's position; the position is set back to the first
    // row afterwards.
    for (styles.First(); !styles.Eof(); styles.Next()) {
      const int id = styles.FieldByName(QStringLiteral("ID")).AsInteger();
      auto text = [&](const char* field) { return styles.FieldByName(QLatin1String(field)).AsString(); };
      auto number = [&](const char* field) { return styles.FieldByName(QLatin1String(field)).AsIntegerOr(0); };
      // Every ArchiveList entry with this id is updated; a row whose id matches no entry reaches
      // only the settings file.
      for (TArchive& archive : ArchiveList) {
        if (archive.IDA != id) continue;
        TGridStyle* style = styleFor(archive);
        // The font family comes from FONTNAME; the size stays at QFont's default when FONTSIZE is
        // zero or empty.
        style->Font = QFont(text("FONTNAME"));
        if (number("FONTSIZE") > 0) style->Font.setPointSize(number("FONTSIZE"));
        // The same bit order as TFontStyleDelegate: bold, italic, underline, strike-out.
        const int bits = number("FONTSTYLE");
        style->Font.setBold(IsBitSet(bits, 0));
        style->Font.setItalic(IsBitSet(bits, 1));
        style->Font.setUnderline(IsBitSet(bits, 2));
        style->Font.setStrikeOut(IsBitSet(bits, 3));
        style->FontColor = IntToColor(number("FONTCOLOR"));
        style->BrushColor = IntToColor(number("BRUSHCOLOR"));
      }
      const QString section = QStringLiteral("ARCHIVE") + QString::number(id);
      // The raw field text is written, so the colours go to the file as their integer numbers.
      for (const char* key : {"BRUSHCOLOR", "FONTNAME", "FONTSIZE", "FONTSTYLE", "FONTCOLOR"})
        WriteIniString(section, QLatin1String(key), text(key));
    }
    styles.First();
  }
  // MainDM is known to be set here. The parameters are named "Firm1Color" to "Firm4Color".
  if (AppMode == 4) {
    QColor* firm[4] = {&FirmColor1, &FirmColor2, &FirmColor3, &FirmColor4};
    for (int i = 0; i < 4; ++i) {
      *firm[i] = Pickers[i]->Color();
      MainDM->SaveUserParam(QStringLiteral("Firm%1Color").arg(i + 1), QString::number(ColorToInt(*firm[i])));
    }
  }
}

}  // namespace kelpo
