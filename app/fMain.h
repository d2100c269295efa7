#pragma once
// TMainForm: the chart follower's main window. The band over the chart row,
// the row keys, the title-bar items, the chart state file and the document
// commands all live here; each role has its own source file (fMain_*.cpp).

#include "app/formdialogs.h"
#include "app/keytable.h"
#include "imageview/model/imageview.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

namespace iv {
class TImageViewWidget;
class TImageIO;
}  // namespace iv
namespace skin {
class TTitleBar;
class TWebLabel;
}  // namespace skin
namespace platform {
class TChartFileTypeRegistration;
class TStepSound;
}

namespace app {

class TStartupRead;

// Build number written into every chart header and compared with the
// version file's `bin`.
constexpr int32_t BuildNumber = 1003;
// Version shown in the title.
inline constexpr char16_t kTitleVersion[] = u"1.3";
// Arrow of the panel switch, indexed by "the panel is shown".
QString PanelArrowCaption(bool panelVisible);

class TKeyRouting;

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  // Builds the window and runs FormCreate. `dialogs` answers every question
  // the window asks (null: the real dialogs).
  explicit TMainForm(std::unique_ptr<TFormDialogs> dialogs = nullptr, QWidget* parent = nullptr);
  ~TMainForm() override;

  // ---- Start-up and shut-down (fMain.cpp) ----------------------------------
  void FormCreate();
  // `argument` is the command line's first argument (empty: none).
  void FormShow(const QString& argument);
  // The file the program starts with, read ahead; it must outlive the
  // window. Used by the start and ignored for any other file.
  void UseStartupRead(TStartupRead* startupRead) { fStartupRead = startupRead; }
  // The file the command line names: its first argument after the program;
  // further arguments are ignored.
  static QString CommandLineFile(const QStringList& arguments);
  void CloseActionExecute();
  // The program is being ended from outside (termination signal, end of the
  // desktop session): the chart and the settings are written as at the
  // window's close, and the window stays. Errors are reported on standard
  // error only; nobody is there to ask. Nothing is written while the window
  // closes or once it has closed: that close writes the chart.
  void SaveBeforeTermination();

  // ---- Chart state file (fMain_chart.cpp) -----------------------------------
  QString GetDefaultChartFileName() const;
  void SaveChartState();
  void LoadChartState();

  // ---- Settings (fMain_settings.cpp) -----------------------------------------
  void SaveSettings();

  // ---- Row band (fMain_band.cpp) ---------------------------------------------
  void ResetSelection();
  // Goes to row n of the grid counted up from the marked first row;
  // kTopMostRow stands for the top-most row that lies wholly in the picture.
  void GoToRow(int32_t n);
  static constexpr int32_t kTopMostRow = app::kTopMostRow;
  void EnsureSelectionVisible();
  void UpdateRowCaption();
  void PlayStepSound();
  void ResetSelActionExecute();
  void MaxSelectWidthActionExecute();
  void NGotoClick(int tag);
  void ActionMarkAsFirstRowExecute();
  void ActionSoundExecute();

  // ---- Row keys (fMain_keys.cpp) -----------------------------------------------
  // `key` is a Windows virtual-key code, set to 0 when the key is handled;
  // `shift` holds the Qt modifiers (Shift, Control, Alt) that were held when
  // the key went down.
  void FormKeyUp(uint16_t& key, Qt::KeyboardModifiers shift);
  void FormResize();
  void Action_UpExecute();
  void Action_DownExecute();

  // ---- Document operations (fMain_documents.cpp) -----------------------------
  // The picture file becomes the view's new picture: the view reset, the
  // default band, no first row. A picture that cannot be opened is told,
  // naming the file and why, and changes nothing: false then.
  bool LoadPicture(const QString& fileName);
  // A new chart of the picture `picture` (its name kept as given) whose
  // file is `chartName`; the title follows. An existing file of that name
  // is not read and is kept aside by the next write. A picture that cannot
  // be opened is told and changes nothing, names included: false then.
  bool StartChartFromPicture(const QString& picture, const QString& chartName);
  void OpenActionExecute();
  void ActionPasteExecute();
  void ActionSaveAsExecute();

  // ---- Title bar and view commands (fMain_view.cpp) ----------------------------
  void UpdateTitleCaption();
  // Shows `zoom` (percent) in the zoom item; kCurrentZoom: the view's zoom.
  void UpdateZoomCaption(double zoom);
  static constexpr double kCurrentZoom = -1.0;
  void Zoom100ActionExecute();
  void ImageViewZoomIn1Execute();
  void ImageViewZoomOut1Execute();
  void AutoFitActionExecute();
  void FitToWidthActionExecute();
  void FitToHeightActionExecute();
  // The view's zoom-in and zoom-out events alike: shows the new zoom.
  void ImageView1ZoomIn(double& newZoom);
  void ShadowActionExecute();
  // The darkening's check mark: whether the view darkens outside the band.
  void ShowDarkeningMark();
  // The panel arrow (item 5): shows or hides the tool panel.
  void TitleBar1Items5Click();
  // The help item "?" (item 6, kHelpItem): shows the help window.
  void TitleBar1Items2Click();

  // ---- Information box (fMain_info.cpp) ----------------------------------------
  // The 19 lines of the information box, each ending in a carriage return.
  QString InfoText() const;
  void InfoActionExecute();

  // ---- Update check (fMain_update.cpp) ----------------------------------------
  void Timer1Timer();
  void CheckForUpdate();

  // Runs one of the window's commands (a button, a menu item, an action); a
  // failure it throws is told in the error box and never reaches the event
  // loop (fMain.cpp).
  void RunCommand(const std::function<void()>& command);

  // ---- State read by tests and by the other roles -------------------------------
  iv::TImageView& View();
  const iv::TImageView& View() const;
  const platform::TStepSound& StepSound() const;
  TFormDialogs& Dialogs() { return *fDialogs; }

  QString FFilename;
  QString FLastPictureFilename;
  QString FDataPath;
  // Picture y of the top of row 1; -1: no first row is marked.
  int32_t FFirstRowY = -1;

  // Components (names as in the window definition).
  iv::TImageViewWidget* ImageView1 = nullptr;
  skin::TTitleBar* TitleBar1 = nullptr;
  QWidget* TopPanel = nullptr;
  QToolButton* OpenButton = nullptr;
  QToolButton* PasteButton = nullptr;
  QToolButton* ButtonUp = nullptr;
  QToolButton* ButtonDown = nullptr;
  QToolButton* ZoomInButton = nullptr;
  QToolButton* ZoomOutButton = nullptr;
  skin::TWebLabel* web1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QMenu* RowsPopupMenu = nullptr;
  QTimer* Timer1 = nullptr;
  // The 40 items of RowsPopupMenu; item n carries the tag n in its data().
  QList<QAction*> RowsPopupMenuItems() const;
  // Whether the tool panel is shown (also while the window itself is not).
  bool PanelShown() const;

  QAction* OpenAction = nullptr;
  QAction* InfoAction = nullptr;
  QAction* Zoom100Action = nullptr;
  QAction* AutoFitAction = nullptr;
  QAction* CloseAction = nullptr;
  QAction* FitToWidthAction = nullptr;
  QAction* FitToHeightAction = nullptr;
  QAction* MaxSelectWidthAction = nullptr;
  QAction* ShadowAction = nullptr;
  QAction* ImageViewZoomIn1 = nullptr;
  QAction* ImageViewZoomOut1 = nullptr;
  QAction* ResetSelAction = nullptr;
  QAction* Action_Up = nullptr;
  QAction* Action_Down = nullptr;
  QAction* ActionPaste = nullptr;
  QAction* ActionSound = nullptr;
  QAction* ActionMarkAsFirstRow = nullptr;
  QAction* ActionSaveAs = nullptr;

  // Title-bar item indexes.
  static constexpr int kTitleItem = 0;
  static constexpr int kRowItem = 1;
  static constexpr int kSpace2Item = 2;
  static constexpr int kZoomItem = 3;
  static constexpr int kSpace1Item = 4;
  static constexpr int kPanelArrowItem = 5;
  static constexpr int kHelpItem = 6;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void CreateComponents();
  void CreateActions();
  void CreateMenus();
  void CreateTitleBar();
  void CreateTopPanel();
  void UpdateZoomActionsEnabled();
  // The key preview's routing of presses and releases (fMain_keys.cpp).
  void CreateKeyRouting();
  // Does what a row key's entry says, in its order (fMain_keys.cpp).
  void CarryOut(const TRowKeyAction& action);
  // The chart state file alone, without the settings (fMain_chart.cpp).
  void WriteChartFile();
  // Who answers when the chart cannot be written at a close.
  enum class TCloseAsker { Knitter, Nobody };
  // The one close of the chart, whatever asks for it (the window's close
  // button, Ctrl+W, a termination signal, the end of the session): lets go
  // of what the view keeps to show the picture, so that its memory goes to
  // the write, then writes the chart and the settings. A chart that cannot
  // be written is shown to the knitter, who decides whether the window
  // closes anyway; with nobody to ask, errors go to standard error. True
  // when the window may close.
  bool FormClose(TCloseAsker asker);
  // Lays the default band over a band less than 2 pixels high or 20 wide
  // (fMain_chart.cpp).
  void KeepBandAtLeastTheSmallest();
  // Scrolls down (never up) so that the picture row `pictureY` comes to the
  // top of the view as far as the scroll range allows.
  void ScrollDownToPictureY(int32_t pictureY);
  // The picture file decoded apart from the view (the start's picture taken
  // when it was decoded ahead); null after telling why it cannot be opened
  // (fMain_documents.cpp).
  std::unique_ptr<iv::TIVBitmap> DecodePicture(const QString& fileName);
  // True, after telling so, when the chart `chart` names a FIFO, socket or
  // device: the window stays on its chart.
  bool RefusedAsNoRegularFile(const QString& chart);
  // A decoded picture shown as a new chart's: the view reset, the default
  // band, no first row, the row and zoom captions.
  void ShowNewPicture(std::unique_ptr<iv::TIVBitmap> picture);
  // Names the new chart and its picture and shows the picture; the title
  // follows.
  void StartChart(const QString& pictureName, const QString& chartName,
                  std::unique_ptr<iv::TIVBitmap> picture);
  // The error box for a failure of the window's own; one during the start
  // counts the start as opened (fMain.cpp).
  void TellFailure(const QString& message);
  // The start has opened its chart or picture (or failed to): the next frame
  // shows it, and starts the file-type registration.
  void MarkStartOpened();

  std::unique_ptr<TFormDialogs> fDialogs;
  std::unique_ptr<iv::TImageIO> fImageIO;
  std::unique_ptr<platform::TStepSound> fStepSound;
  // Started after the first frame that shows what the start opened; see
  // event().
  std::unique_ptr<platform::TChartFileTypeRegistration> fFileTypeRegistration;
  // FormShow has opened the start-up chart or picture (or found none).
  bool fStartOpened = false;
  // Where the window's close stands: a request to close that comes while
  // the chart is written or the knitter is asked, or after the window
  // closed, writes nothing.
  enum class TCloseState { Open, Closing, Closed };
  TCloseState fCloseState = TCloseState::Open;
  TStartupRead* fStartupRead = nullptr;
  // A chart file that could not be read; the next write keeps it aside.
  QString fUnreadChartFile;
  // The folder of the file the last open or save-as of this run chose;
  // empty before the first.
  QString fLastDialogFolder;
  // Owned by the window as its child.
  TKeyRouting* fKeyRouting = nullptr;
};

}  // namespace app
