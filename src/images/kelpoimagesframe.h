#pragma once
// The page-image strip of a catalogue record (archival file, document or card): the record's
// pages from IMAGES as a strip of thumbnails, navigation, the status line of the selected page
// and its annotation. The owning record form calls SetDataSet with its dataset and data source;
// between ShowFrame and ExitFrame the strip follows that dataset's current record.
//
// The writing side: adding files (file dialog, drops on the thumbnails, the clipboard),
// deleting, reordering by dragging a thumbnail, dragging a page out as a file, copying a
// picture, and writing an edited page back. Every write runs on WIQuery (the write
// transaction, committed after each statement) except reordering, which renumbers all pages
// in one transaction. When the strip sits on a record form (the nearest TBaseFormFrame
// parent) it refreshes that form after adding, dropping, pasting or clearing, so the form
// re-reads its page counters; deleting one page refreshes the parent dataset.
//
// Saving to disk, scanning, batch loading and the full-screen view come with their own
// dialogs; their buttons follow the button rules (scanning and batch loading stay off).
#include <QImage>
#include <QPoint>
#include <QString>
#include <memory>
#include <vector>

#include "controls/fielddatalink.h"
#include "frames/baseframe.h"
#include "images/imbuttonsstate.h"
#include "images/preparedpage.h"
#include "images/smallimage.h"
#include "platform/db/query.h"
#include "images/pictureowner.h"

class QAction;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QMimeData;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace kelpo {
class TMappedFile;
}

namespace kelpo {

namespace db {
class Dataset;
class DataSource;
}  // namespace db

class TBaseFormFrame;
class TViewerFrame;
class TPatternLabel;
class TThumbnailModel;
class TThumbnailView;

class TKelpoImagesFrame : public TBaseFrame, public TPictureOwner {
  Q_OBJECT
 public:
  explicit TKelpoImagesFrame(QWidget* owner);
  ~TKelpoImagesFrame() override;

  // The owning form's dataset and data source; the current record's GUID owns the pages.
  void SetDataSet(db::Dataset* dataSet, db::DataSource* dataSource);

  TFieldDataLink DataLink;
  QString SelectSQL;
  QString CountSQL;
  db::Dataset* ParentDataSet = nullptr;
  db::DataSource* ParentDataSource = nullptr;
  QString ParentGuid;     // the record whose pages are loaded
  QString CurParentGuid;  // the current parent record as ShowFrame last saw it
  std::vector<TSmallImage> ImagesAr;
  bool ReadOnly = false;
  bool ShowFr = false;
  bool ShowInfoPanel = false;
  bool ShowAnPanel = false;
  int HeightInfoPanel = 65;
  bool MultiAdd = false;
  bool ShowCaptionPanel = false;
  int Xm = 0, Ym = 0;  // where the right button was last pressed in the strip
  TImButtonsState ButStates;

  void UpdateButtons() override;
  void ShowFrame() override;
  void ExitFrame() override;
  // The parent record moved or changed: ShowFrame while the strip is shown, put off while a
  // worker wait runs.
  void FollowRecord();
  void FrameResize() override;

  virtual void LoadImages();
  // The caption under a thumbnail.
  virtual QString LoadSmallImage(const TSmallImage& Im) const;
  virtual void FillStatus();
  virtual void FillStatus2(int idx);
  virtual void LoadCaption() {}
  // Reads the page's file into *Stream and its thumbnail into *SmallStream (either may be
  // null, not both) in one statement; false on any error.
  virtual bool GetImage(const TSmallImage& Im, QByteArray* Stream, QByteArray* SmallStream = nullptr);
  virtual void CalcButtonStates();

  // ---- Writing pages

  // The next order number of the current record: its highest NOM + 1, 1 without pages.
  virtual int GetNom();
  // Inserts Stream as a new page of the current record with key Guid, type FType and order
  // number nomer (0: GetNom), thumbnail and size made from the bytes. Does nothing (false) when
  // FType is 0 or Stream is null. Posts the parent record first when it is being typed.
  // Does not reload the strip.
  virtual bool SetImage(const QByteArray& Stream, const QString& Guid, int FType, int nomer);
  // PreparePage and InsertPage in a row, with a new key and nomer (0: at the end). A file of
  // 2 GiB or more is skipped with a message naming it; an unknown extension is skipped
  // silently. Throws std::runtime_error naming the file when it cannot be read. The result
  // tells which (its bytes are dropped).
  virtual TPreparedPage AddFile(const QString& Path);
  virtual TPreparedPage AddFile(const QString& Path, int nomer);
  // Reads and measures a file for storing: any thread, no database.
  static TPreparedPage PreparePage(const QString& Path);
  // Inserts a prepared page (state Ready) with a new key and order number nom (0: at the
  // end); false for any other state. User-interface thread.
  bool InsertPage(const TPreparedPage& Page, int nom);
  // Writes the page's Nom.
  virtual void SaveNomImage(const TSmallImage& Im);
  // The thumbnail of a file of type FType (empty, sizes 0, for non-pictures and bytes that do
  // not decode) and the picture's size.
  static void GetSmall(const QByteArray& Origin, QByteArray* Small, int FType, int& Height, int& Width);
  // Writes an edited picture back into the selected page as type ftype (1 to 6), which
  // converts the page when it differs.
  void SaveImage(const QImage& Image, int ftype) override;
  void SavePageFile(const QByteArray& encoded, int ftype) override;
  // A picture edited in a file on disk: nothing to do for the strip.
  void SaveImage(const QString& Path, int ftype) override {}
  // Replaces the selected page's file by Stream.
  virtual void SaveStream(const QByteArray& Stream);
  // Replaces the file of the page with key Guid, which need not be the selected one (a viewer
  // saves typed text into the page it came from). Throws when the page no longer exists. A
  // picture's thumbnail is made on a worker while the window goes on painting (no user input
  // is taken meanwhile; the strip follows a move of its record once the save is over). The
  // page the viewer shows is first read again, locked, in the saving transaction: when another
  // user wrote it since it was shown, the user chooses between writing over it and taking the
  // stored page (false, nothing written).
  bool SaveStream(const QByteArray& Stream, const QString& Guid) override;
  // The drag data of a page dragged out: its file written as Nom + "." + extension into a
  // fresh folder under the temporary folder, offered as a file URL. nullptr, after a message,
  // when the page cannot be read or written.
  std::unique_ptr<QMimeData> PageDragData(int idx);
  // The drag data of a page dragged within this strip to a new place.
  std::unique_ptr<QMimeData> ReorderDragData(int idx) const;
  // The thumbnail at a point of the view; -1 on empty space.
  int ThumbnailAt(QPoint pos) const;

  // The strip position of the page with key Guid; -1 when the strip does not show it.
  int RowOfPage(const QString& Guid) const;
  // The page at strip position idx; an empty record when there is none.
  TSmallImage ImageByIndex(int idx) const;
  // The selected strip position; -1 without a selection.
  int Selected() const;

  void FirstBtnClick();
  void PrevBtnClick();
  void NextBtnClick();
  void LastBtnClick();
  void RefreshBtnClick();
  void ImageMViewImageSelect(int idx);
  void AppBtnClick();
  // The batch load by pattern (kelpoimagesframe_scan.cpp): its dialog, kept between uses.
  void MultiAddBtnClick();
  // Frees the batch-load dialog and clears its global.
  static void FreePatternMultiForm();
  // The scan dialog, made for one use; then the strip and its form reload.
  void ScanBtnClick();
  void DBtnClick();
  void ClearBtnClick();
  // Files dropped on the strip or pasted as files: known types added in name order, folders
  // giving their own files (not those of sub-folders).
  void DropFileTarget1Drop(const QStringList& names);
  void PasteFromClipboard();
  void CopyToClipboard();

  // Handlers of the thumbnail view's events.
  void ImageMViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
  void ImageMViewMouseMove(Qt::MouseButtons buttons, QPoint pos);
  void ImageMViewMouseUp();
  // True when the key was the strip's (Ctrl+C, Ctrl+V with Ctrl alone).
  bool ImageMViewKeyDown(int key, Qt::KeyboardModifiers modifiers);
  // Drag enter and drag move.
  void ImageMViewDragOver(QDragMoveEvent* event);
  void ImageMViewDragDrop(QDropEvent* event);
  void ImageMViewEndDrag();
  // Fits PopupMenu1 to the point (Xm, Ym): a thumbnail or empty space.
  void PopupMenu1Popup();
  void ShowPopup(QPoint globalPos);
  void N1Click();
  void N2Click();
  void N3Click();
  void N4Click();

  // ---- File mode: the selected page full size in a viewer, the thumbnails a column at the right

  // Shows the selected page in the viewer (file mode only), under the wait window. A viewer
  // holding unsaved typing asks first.
  void ViewPicFromBase() override;
  // Makes sure the viewer fits the type: reused within a class, else replaced. Types without
  // a viewer here (0, above 23, and the pictures until the image editing view exists) free
  // the viewer and show "Просмотр файлов этого типа недоступен".
  virtual void CreateFileFrame(int FType);
  // Hands a page's file to the viewer by its class.
  virtual void LoadStreamToFrame(const QByteArray& Stream, int FType, bool ReadOnly);
  // The mapped file the next LoadStreamToFrame's bytes live in, if any (handed to the viewer).
  std::shared_ptr<const TMappedFile> viewerFile_;
  virtual void SetROFrame();
  QString SelectedGuid() const override;
  bool FileMode() const;
  void Button1Click();
  void Button2Click();
  void ImageMViewDblClick();

  // The viewer; null in icon mode and for pages without one. Owned by the strip.
  TViewerFrame* CurrentFrame = nullptr;
  // Stands where the viewer would for a page that has none.
  QLabel* NoViewLabel = nullptr;
  static constexpr int kFileModeStripWidth = 150;

  // The file dialog's filter: every pattern matches its extension in any letter case.
  static QString OpenDialogFilter();

  // ---- Saving pages to disk (kelpoimagesframe_saving.cpp)

  // The selected page to a file: a picture in the format its chosen extension names (the
  // stored bytes when that is the stored format), any other page as stored.
  void SBtnClick();
  // All pages into a folder as position.ext (with small/position.jpg thumbnails when asked),
  // or the picture pages into one PDF.
  void SaveAllBtnClick();
  // The chosen save name completed: a file name without extension loses its dots and gets
  // "." + ext; the file name (never the folders) in lower-case Latin letters. Empty when the
  // name part is empty.
  static QString CompleteSaveName(const QString& chosen, const QString& ext);
  // The folder dialog starts here: the program's folder, then the last folder chosen.
  QString BrowseFolder;
  // The two ways of saving all pages, after the folder was chosen: the files (and with small
  // their thumbnails) into folder, asking before replacing; the picture pages into one PDF
  // whose name the save dialog asks for.
  void SaveAllToFolder(const QString& folder, bool small);
  void SaveAllToPdf(const QString& folder);

  // ---- Annotations (kelpoimagesframe_anno.cpp)

  // The annotation editor of the selected page; nothing without a selection.
  void AnEditPropertiesButtonClick();
  // The same while the editor's button is enabled.
  void AnEditDblClick();
  void AnnoAfterOpen(db::Dataset& DataSet);
  void AnnoAfterInsert(db::Dataset& DataSet);
  // The ANNO of one page; empty for an empty Guid.
  QString LoadAnnotation(const QString& Guid);
  // One page's GUID and ANNO, made on first use; open only while the editor is shown.
  std::shared_ptr<db::Dataset> Anno;
  std::shared_ptr<db::DataSource> DSAnno;
  QString AnnoGuid;

  // ---- Full screen (kelpoimagesframe_fullscreen.cpp)

  // Shows the strip alone in TFullScreenForm until CloseBtn; then the strip is back in its
  // place (its parent's layout or geometry), also when the view ended by an error.
  void FullBtnClick();
  // Closes the full-screen window the strip sits in.
  void CloseBtnClick();

  TThumbnailView* ImageMView = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction *N1 = nullptr, *N2 = nullptr, *N3 = nullptr, *N4 = nullptr;
  QWidget* TopPanel = nullptr;
  QPushButton *FirstBtn, *PrevBtn, *NextBtn, *LastBtn, *AppBtn, *MultiAddBtn, *SBtn, *SaveAllBtn, *ScanBtn,
      *DBtn, *ClearBtn, *RefreshBtn, *FullBtn, *CloseBtn;
  QWidget* InfoPanel = nullptr;
  QLabel *CityLabel, *CodeLabel, *NameLabel;
  QWidget* AnPanel = nullptr;
  QLineEdit* AnEdit = nullptr;
  QToolButton* AnEditButton = nullptr;
  QWidget* Panel = nullptr;
  QToolButton *Button1, *Button2;
  QWidget* StatusPanel = nullptr;
  TPatternLabel* SLabel = nullptr;
  QLabel* LockPic = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QLabel* CapPanel = nullptr;

 private:
  void CreateWidgets();
  QPushButton* AddButton(const char* name, const QString& text, const QString& hint);
  // The parent dataset is set and holds no records.
  bool ParentEmpty() const;
  QString ParentCurrentGuid() const;
  void ClearStrip();
  void Select(int idx);
  void AfterMove();
  void SetNoData();
  // The record form the strip sits on, if any.
  TBaseFormFrame* ParentForm() const;
  void RefreshForm();
  // The thumbnails take the keys after pages were added.
  void FocusThumbnails();
  // Adds files under the progress panel, then reloads; an unreadable file ends the loop. Files
  // not added (unknown type, not a regular file) are named with their reason in one message
  // at the end, after those the caller already left out (skipped: "name (why)").
  void LoadFiles(const QStringList& paths, QStringList skipped = {});
  void InsertRow(const QString& guid, int fType, const QByteArray& bytes, int height, int width,
                 const QByteArray& small, int nomer);
  void PostParent();
  // Moves the page at s before the page at b and renumbers all pages 1..n in one transaction.
  void MovePage(int s, int b);
  void StartPageDrag(bool out);
  // What a drop of these files is answered with: copy or link, never move; IgnoreAction to refuse.
  Qt::DropAction FileDropAction(const QDropEvent* event) const;
  // The strip's own drags: a page moved within it, and a page dragged out of it.
  enum class OwnDrag { Move, Out };
  // data is a drag of that kind begun by this strip.
  bool IsOwnDrag(const QMimeData* data, OwnDrag kind) const;
  QByteArray OwnerTag() const;
  void FreeFrame();
  // The page's file for the viewer and its SHA-1 (a large one read and hashed on a worker);
  // false when unreadable.
  // A large picture's file is held in a mapped temporary file (*file), not in memory.
  bool ReadForViewer(const TSmallImage& im, QByteArray* stream, QByteArray* hash,
                     std::shared_ptr<const TMappedFile>* file = nullptr);
  // The viewer's unsaved typing, if any, is saved or dropped as the user answers.
  void AskViewerToSave();
  // Before pages are deleted: the viewer's unsaved typing is saved or dropped as the user says;
  // false when the user chose "Отмена", and nothing may be deleted.
  bool SettleViewerBeforeDeleting();
  // Empties the viewer before a reload; the next page shown is read afresh.
  void ClearViewer();
  // ViewPicFromBase when file mode shows another page than the selected one.
  void FollowSelection();
  void CentreSelected();

  QString shownGuid_;  // the page the viewer shows; empty when none
  QByteArray shownHash_;  // SHA-1 of that page's file as it was read
  bool followPending_ = false;  // a move of the record waits for a worker wait to end

  // Annotations (kelpoimagesframe_anno.cpp).
  void SetupAnnotations();
  void CreateAnno();
  // Saving (kelpoimagesframe_saving.cpp).
  std::vector<TSmallImage> PagesInStripOrder() const;
  static bool WriteFile(const QString& path, const QByteArray& bytes, QString* error);
  // A stored picture of type fType as a file of extension ext; empty (with *error) when it
  // cannot be decoded or encoded.
  static QByteArray PictureAs(const QByteArray& stored, int fType, const QString& ext, QString* error);
  // Writes a picture page's stored file to path in the format suffix names (a PDF holds every
  // frame); the error's text, empty when written. Safe on a worker thread.
  static QString WritePictureAs(const QByteArray& stored, int fType, const QString& path, const QString& suffix);

  db::Query IQuery;
  db::Query WIQuery;
  // Statements run again and again, each kept prepared: the record's count, and the page
  // reads of GetImage (thumbnails are read one by one as the strip draws them).
  db::Query CountQuery_;
  db::Query ImageQuery_;
  QPoint pressPos_;
  Qt::KeyboardModifiers pressModifiers_;
  bool pressOnThumbnail_ = false;
  bool dragging_ = false;
  std::unique_ptr<TThumbnailModel> model_;
};

}  // namespace kelpo
