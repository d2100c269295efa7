// The main window's construction, start-up and shut-down.
#include "app/fMain.h"

#include "app/chartfile.h"
#include "app/imagelist.h"
#include "app/productinfo.h"
#include "app/programicon.h"
#include "app/settingskeys.h"
#include "app/shortcuts.h"
#include "app/startfile.h"
#include "app/startviewoptions.h"
#include "imageview/io/imageio.h"
#include "imageview/widget/imageviewwidget.h"
#include "platform/chartfiletype.h"
#include "platform/stepsound.h"
#include "skin/columnmenu.h"
#include "skin/framelessresizer.h"
#include "skin/joinedrepaint.h"
#include "skin/skinpanel.h"
#include "skin/textfit.h"
#include "skin/titlebar.h"
#include "skin/weblabel.h"
#include "support/errors.h"
#include "support/messages.h"
#include "support/vok_ini.h"
#include "support/vok_tools.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace app {

namespace {

// Width of the frameless window's edge that resizes it.
constexpr int kResizeBorder = 3;
// The window's starting height at 461 adds this to the view's area, and the panel is fixed to it
// at 642; the panel buttons at y 5 with height 40 fit inside it.
constexpr int kTopPanelHeight = 48;
// The title item is cut no narrower than this before other items give way.
constexpr int kLeastTitleWidth = 60;
// Ten rows per column give the 40 items 4 columns.
constexpr int kRowMenuItems = 40;
constexpr int kRowMenuRowsPerColumn = 10;

// Runs `handler` on `action`'s trigger, first undoing the check mark toggle
// that a checkable action makes on its own: the handler alone sets it.
template <typename Handler>
void Bind(QAction* action, TMainForm* form, Handler handler) {
  QObject::connect(action, &QAction::triggered, form, [action, form, handler] {
    if (action->isCheckable()) action->setChecked(!action->isChecked());
    // The member handler runs inside RunCommand, so a std::exception it throws becomes an error
    // box instead of leaving the Qt slot.
    form->RunCommand([form, handler] { (form->*handler)(); });
  });
}

}  // namespace

// A single arrowhead shows the panel's state: up while it is shown, down while it is hidden.
QString PanelArrowCaption(bool panelVisible) {
  return panelVisible ? QStringLiteral("\u02C4") : QStringLiteral("\u02C5");
}

TMainForm::TMainForm(std::unique_ptr<TFormDialogs> dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), fDialogs(std::move(dialogs)) {
  // A null argument falls back to the real dialogs, so fDialogs is set from here on.
  if (!fDialogs) fDialogs = std::make_unique<TRealFormDialogs>();
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Квенливар, ?.?"));
  setWindowIcon(QIcon(QPixmap::fromImage(ProgramIcon(64))));
  // The widgets must exist first: View() at 442 reads ImageView1, and Timer1, which is started at
  // 448, is created in CreateComponents.
  CreateComponents();
  fImageIO = std::make_unique<iv::TImageIO>(View());
  fStepSound = std::make_unique<platform::TStepSound>();
  // Key preview: the window sees every key before the focused control.
  CreateKeyRouting();
  // The filter is installed on the whole application and removed again in the destructor, so no
  // event reaches the form once it is gone.
  QCoreApplication::instance()->installEventFilter(this);
  FormCreate();
  // The one-second timer starts only after FormCreate has set up the paths and the view.
  Timer1->start();
}

TMainForm::~TMainForm() {
  QCoreApplication::instance()->removeEventFilter(this);
}

iv::TImageView& TMainForm::View() { return ImageView1->View(); }
const iv::TImageView& TMainForm::View() const { return ImageView1->View(); }

// ---- Construction -------------------------------------------------------------

void TMainForm::CreateComponents() {
  resize(734, 362 + kTopPanelHeight);
  auto* layout = new QVBoxLayout(this);
  // The margins equal the resize border, so a band of that width around the layout stays free for
  // the frameless resizer.
  layout->setContentsMargins(kResizeBorder, kResizeBorder, kResizeBorder, kResizeBorder);
  layout->setSpacing(0);
  new skin::TFramelessResizer(this, kResizeBorder);

  ImageView1 = new iv::TImageViewWidget(this);
  ImageView1->setObjectName(QStringLiteral("ImageView1"));
  iv::TImageView& view = ImageView1->View();
  view.SetBackground(palette().color(QPalette::Button).rgb());
  SetStartViewOptions(view);
  view.EnableInteractionHints = true;
  view.OnZoomIn = [this](double& newZoom) { ImageView1ZoomIn(newZoom); };
  view.OnZoomOut = [this](double& newZoom) { ImageView1ZoomIn(newZoom); };

  // Order matters: the menus add the actions, the title bar hangs both menus on its items, and the
  // panel buttons trigger the actions.
  CreateActions();
  CreateMenus();
  CreateTitleBar();
  CreateTopPanel();

  ImageView1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ImageView1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu1->popup(ImageView1->mapToGlobal(pos)); });

  layout->addWidget(TitleBar1);
  layout->addWidget(TopPanel);
  // With stretch 1 the view takes every extra pixel of height, while the title bar and the panel
  // keep theirs.
  layout->addWidget(ImageView1, 1);

  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
}

void TMainForm::CreateActions() {
  struct ActionDefinition {
    QAction** action;
    const char* name;
    QString caption;
    void (TMainForm::*handler)();
  };
  const ActionDefinition definitions[] = {
      {&OpenAction, "OpenAction", QStringLiteral("Открыть"), &TMainForm::OpenActionExecute},
      {&InfoAction, "InfoAction", QStringLiteral("InfoAction"), &TMainForm::InfoActionExecute},
      {&Zoom100Action, "Zoom100Action", QStringLiteral("Реальный размер 100%"),
       &TMainForm::Zoom100ActionExecute},
      {&AutoFitAction, "AutoFitAction", QStringLiteral("По размеру окна"),
       &TMainForm::AutoFitActionExecute},
      {&CloseAction, "CloseAction", QStringLiteral("Закрыть"), &TMainForm::CloseActionExecute},
      {&FitToWidthAction, "FitToWidthAction", QStringLiteral("По ширине"),
       &TMainForm::FitToWidthActionExecute},
      {&FitToHeightAction, "FitToHeightAction", QStringLiteral("По высоте"),
       &TMainForm::FitToHeightActionExecute},
      {&MaxSelectWidthAction, "MaxSelectWidthAction", QStringLiteral("MaxSelectWidthAction"),
       &TMainForm::MaxSelectWidthActionExecute},
      {&ShadowAction, "ShadowAction", QStringLiteral("Затемнение"),
       &TMainForm::ShadowActionExecute},
      {&ImageViewZoomIn1, "ImageViewZoomIn1", QStringLiteral("Приблизить"),
       &TMainForm::ImageViewZoomIn1Execute},
      {&ImageViewZoomOut1, "ImageViewZoomOut1", QStringLiteral("Отдалить"),
       &TMainForm::ImageViewZoomOut1Execute},
      {&ResetSelAction, "ResetSelAction", QStringLiteral("ResetSelAction"),
       &TMainForm::ResetSelActionExecute},
      {&Action_Up, "Action_Up", QStringLiteral("Вверх"), &TMainForm::Action_UpExecute},
      {&Action_Down, "Action_Down", QStringLiteral("Вниз"), &TMainForm::Action_DownExecute},
      {&ActionPaste, "ActionPaste", QStringLiteral("Вставить из буфера обмена"),
       &TMainForm::ActionPasteExecute},
      {&ActionSound, "ActionSound", QStringLiteral("Звук"), &TMainForm::ActionSoundExecute},
      {&ActionMarkAsFirstRow, "ActionMarkAsFirstRow", QStringLiteral("Запомнить как первый ряд"),
       &TMainForm::ActionMarkAsFirstRowExecute},
      {&ActionSaveAs, "ActionSaveAs", QStringLiteral("Сохранить как..."),
       &TMainForm::ActionSaveAsExecute},
  };
  // Each definition creates one action, stores it through its member pointer and binds its
  // handler, so the members are set before the menus use them.
  for (const ActionDefinition& definition : definitions) {
    auto* action = new QAction(definition.caption, this);
    action->setObjectName(QString::fromLatin1(definition.name));
    *definition.action = action;
    Bind(action, this, definition.handler);
  }
  // The shortcut texts are added only once every action exists.
  ShowShortcutsInMenus(*this);
  ImageViewZoomIn1->setToolTip(QStringLiteral("Увеличить масштаб изображения"));
  ImageViewZoomOut1->setToolTip(QStringLiteral("Уменьшить масштаб изображения"));
  ActionPaste->setToolTip(QStringLiteral("Вставить из буфера обмена"));
  ActionSound->setToolTip(QStringLiteral("Включить/выключить звук"));
  // Both toggles start checked. They are made checkable after Bind, which tests isCheckable when
  // the action fires, so its undoing of the toggle still applies to them.
  for (QAction* toggle : {ShadowAction, ActionSound}) {
    toggle->setCheckable(true);
    toggle->setChecked(true);
  }
}

void TMainForm::CreateMenus() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  // The zoom items carry captions of their own and follow the actions.
  auto proxy = [this](QAction* target, const QString& caption, const char* name) {
    auto* item = new QAction(caption, PopupMenu1);
    item->setObjectName(QString::fromLatin1(name));
    // Triggering the proxy triggers the target, so it runs the target's bound handler, and the
    // proxy's enabled state follows the target's.
    connect(item, &QAction::triggered, target, &QAction::trigger);
    connect(target, &QAction::enabledChanged, item, &QAction::setEnabled);
    return item;
  };
  PopupMenu1->addAction(OpenAction);
  PopupMenu1->addAction(ActionSaveAs);
  PopupMenu1->addSeparator();
  PopupMenu1->addAction(AutoFitAction);
  PopupMenu1->addAction(FitToHeightAction);
  PopupMenu1->addAction(FitToWidthAction);
  PopupMenu1->addSeparator();
  PopupMenu1->addAction(proxy(ImageViewZoomIn1, QStringLiteral("Увеличить масштаб"), "N4"));
  PopupMenu1->addAction(proxy(ImageViewZoomOut1, QStringLiteral("Уменьшить масштаб"), "N5"));
  PopupMenu1->addAction(Zoom100Action);
  PopupMenu1->addSeparator();
  PopupMenu1->addAction(ActionSound);
  PopupMenu1->addAction(ShadowAction);
  PopupMenu1->addSeparator();
  PopupMenu1->addAction(Action_Down);
  PopupMenu1->addAction(Action_Up);
  PopupMenu1->addSeparator();
  PopupMenu1->addAction(ActionMarkAsFirstRow);
  // The zoom entries are re-enabled each time the menu opens, whether as the context menu or as
  // the zoom item's drop-down, and once here for the start.
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TMainForm::UpdateZoomActionsEnabled);
  UpdateZoomActionsEnabled();

  auto* rows = new skin::TColumnMenu(kRowMenuRowsPerColumn, this);
  rows->setObjectName(QStringLiteral("RowsPopupMenu"));
  // Tags 1 to 40 are both the captions and the item data, and each item passes its tag to
  // NGotoClick through RunCommand.
  for (int tag = 1; tag <= kRowMenuItems; ++tag) {
    QAction* item = rows->AddItem(QString::number(tag));
    item->setData(tag);
    connect(item, &QAction::triggered, this,
            [this, tag] { RunCommand([this, tag] { NGotoClick(tag); }); });
  }
  RowsPopupMenu = rows;
}

bool TMainForm::PanelShown() const { return !TopPanel->isHidden(); }

QList<QAction*> TMainForm::RowsPopupMenuItems() const {
  // The cast holds because RowsPopupMenu is assigned the TColumnMenu created in CreateMenus.
  return static_cast<skin::TColumnMenu*>(RowsPopupMenu)->Items();
}

void TMainForm::CreateTitleBar() {
  using skin::TTitleBarAlign;
  using skin::TTitleBarItemStyle;
  TitleBar1 = new skin::TTitleBar(this);
  TitleBar1->setFont(font());
  TitleBar1->AddItem(QStringLiteral("TitleBarItem"), TTitleBarAlign::tbaLeft,
                     TTitleBarItemStyle::bsInfo, QStringLiteral("Квенливар, 1.1"), 113, 21);
  TitleBar1->AddItem(QStringLiteral("RowBarItem"), TTitleBarAlign::tbaRight,
                     TTitleBarItemStyle::bsMenu, QStringLiteral("Ряд: 3"), 61, 22)
      .DropdownMenu = RowsPopupMenu;
  TitleBar1->AddItem(QStringLiteral("Space2Item"), TTitleBarAlign::tbaRight,
                     TTitleBarItemStyle::bsSpacing, QString(), 22, 18);
  TitleBar1->AddItem(QStringLiteral("ZoomBarItem"), TTitleBarAlign::tbaRight,
                     TTitleBarItemStyle::bsMenu, QStringLiteral("100"), 48, 22)
      .DropdownMenu = PopupMenu1;
  TitleBar1->AddItem(QStringLiteral("Space1BarItem"), TTitleBarAlign::tbaRight,
                     TTitleBarItemStyle::bsSpacing, QString(), 16, 16);
  skin::TTitleBarItem& arrow =
      TitleBar1->AddItem(QStringLiteral("VisTopPanelBarItem"), TTitleBarAlign::tbaRight,
                         TTitleBarItemStyle::bsButton, QStringLiteral("\u02C5\u02C4"), 20, 21);
  arrow.Spacing = 10;
  // The arrowheads are small raised glyphs: twice the bar's text size makes
  // them as large as the drop-down arrows beside them.
  QFont arrowFont = font();
  // The size is doubled from the font's real pixel size: 11-pixel text gives 22-pixel arrowheads.
  arrowFont.setPixelSize(2 * QFontInfo(font()).pixelSize());
  arrow.Font = arrowFont;
  arrow.OnClick = [this] { TitleBar1Items5Click(); };
  TitleBar1->AddItem(QStringLiteral("HelpBarItem"), TTitleBarAlign::tbaRight,
                     TTitleBarItemStyle::bsButton, QStringLiteral(" ? "), 17, 21)
      .OnClick = [this] { TitleBar1Items2Click(); };
  // A narrow window cuts the title to a few letters first; then the spaces
  // go, the zoom item (its menu is also the view's context menu), the help
  // item, the title, the row item and last the panel arrow.
  TitleBar1->Items(kTitleItem).LeastWidth = kLeastTitleWidth;
  // The two spaces share rank 1 and give way together.
  const std::pair<int, int> giveWay[] = {{kSpace2Item, 1}, {kSpace1Item, 1}, {kZoomItem, 2},
                                         {kHelpItem, 3},   {kTitleItem, 4},  {kRowItem, 5},
                                         {kPanelArrowItem, 6}};
  for (const auto& [item, rank] : giveWay) TitleBar1->Items(item).GiveWay = rank;
}

void TMainForm::CreateTopPanel() {
  auto* panel = new skin::TSkinPanel(this);
  panel->setObjectName(QStringLiteral("TopPanel"));
  // A fixed height keeps the panel out of the layout's stretch.
  panel->setFixedHeight(kTopPanelHeight);
  TopPanel = panel;

  struct ButtonDefinition {
    QToolButton** button;
    const char* name;
    QRect bounds;
    QString hint;
    TImageListIndex picture;
    std::function<void()> onClick;
  };
  // Open and the two zoom buttons call their handlers directly, while Paste, Up and Down trigger
  // their actions.
  const ButtonDefinition definitions[] = {
      {&OpenButton, "OpenButton", QRect(9, 5, 48, 40), QStringLiteral("Открыть изображение или схему"),
       TImageListIndex::open_file_icon, [this] { OpenActionExecute(); }},
      {&PasteButton, "PasteButton", QRect(58, 5, 46, 40),
       QStringLiteral("Вставить изображение из буфера обмена"), TImageListIndex::paste_icon,
       [this] { ActionPaste->trigger(); }},
      {&ButtonUp, "ButtonUp", QRect(121, 5, 46, 40), QStringLiteral("Вверх"),
       TImageListIndex::Button_Up, [this] { Action_Up->trigger(); }},
      {&ButtonDown, "ButtonDown", QRect(168, 5, 46, 40), QStringLiteral("Вниз"),
       TImageListIndex::Button_Down, [this] { Action_Down->trigger(); }},
      {&ZoomInButton, "ZoomInButton", QRect(215, 5, 46, 40),
       QStringLiteral("Увеличить масштаб изображения"), TImageListIndex::zoom,
       [this] { ImageViewZoomIn1Execute(); }},
      {&ZoomOutButton, "ZoomOutButton", QRect(262, 5, 46, 40),
       QStringLiteral("Уменьшить масштаб изображения"), TImageListIndex::zoom2,
       [this] { ImageViewZoomOut1Execute(); }},
  };
  for (const ButtonDefinition& definition : definitions) {
    auto* button = new QToolButton(panel);
    button->setObjectName(QString::fromLatin1(definition.name));
    button->setGeometry(definition.bounds);
    button->setToolTip(definition.hint);
    button->setIcon(ImageList1Icon(definition.picture));
    button->setIconSize(ImageList1PictureSize(definition.picture));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A click leaves the keyboard focus where it was (on the chart).
    button->setFocusPolicy(Qt::TabFocus);
    // The handler is copied into the slot because the definitions array is gone once this function
    // returns.
    connect(button, &QToolButton::clicked, this,
            [this, onClick = definition.onClick] { RunCommand(onClick); });
    *definition.button = button;
  }
  // The tab order runs Open, Up, Down, zoom in, zoom out and only then Paste, though Paste sits
  // second on the panel.
  setTabOrder(OpenButton, ButtonUp);
  setTabOrder(ButtonUp, ButtonDown);
  setTabOrder(ButtonDown, ZoomInButton);
  setTabOrder(ZoomInButton, ZoomOutButton);
  setTabOrder(ZoomOutButton, PasteButton);

  web1 = new skin::TWebLabel(vok::ProgramSiteLinkText(), panel);
  web1->setGeometry(568, 11, 154, 13);
  web1->SetUrl(QString::fromUtf16(kProductWebAddress));
  // The designed widths fit Tahoma; another font gets the room it needs.
  skin::FitTexts(*panel);
  panel->AnchorRight(web1, 12);
}

void TMainForm::UpdateZoomActionsEnabled() {
  // Zooming is offered only while the view holds a picture.
  const bool hasPicture = !View().IsEmpty();
  ImageViewZoomIn1->setEnabled(hasPicture);
  ImageViewZoomOut1->setEnabled(hasPicture);
}

// ---- Start-up and shut-down -----------------------------------------------------

void TMainForm::FormCreate() {
  // A failure here is shown as a box and does not leave the constructor.
  try {
    FDataPath = vok::ProgramPath();
    FFilename = GetDefaultChartFileName();
    FLastPictureFilename.clear();
    // The view takes the focus, so keys go to the chart from the start.
    ImageView1->setFocus();
    iv::TImageView& view = View();
    // The wheel scrolls vertically by 15 percent, and a scroll-bar line step is 15 as well.
    view.MouseWheelAction = iv::TIVMouseWheelAction::ivmwVScroll;
    view.MouseWheelStep = iv::TIVMouseWheelStep::ivmwPercentage;
    view.MouseWheelValue = 15;
    view.HorzScrollLineStep = 15;
    view.VertScrollLineStep = 15;
    // -1 means no row is marked as the first, as in a header's default.
    FFirstRowY = -1;
    UpdateTitleCaption();
    // The window title and the application's display name are set only after UpdateTitleCaption
    // has run.
    setWindowTitle(QStringLiteral("Квенливар"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Квенливар"));
    UpdateRowCaption();
  } catch (const std::exception& error) {
    Dialogs().ShowError(this, vok::ErrorMessage(error));
  }
}

void TMainForm::FormShow(const QString& argument) {
  // A placement that cannot be applied is reported, and the start goes on:
  // skipping the chart would let the next close overwrite it.
  try {
    vok::RestoreFormPlacement(this, settings::kSectionCommon, settings::kPlacementPrefix);
  } catch (const std::exception& error) {
    Dialogs().ShowError(this, vok::ErrorMessage(error));
  }
  try {
    // The panel is shown unless the settings say otherwise.
    TopPanel->setVisible(
        vok::IniReadBool(QString(), settings::kSectionCommon, settings::kPanel, true));
    TitleBar1->Items(kPanelArrowItem).SetCaption(PanelArrowCaption(PanelShown()));
    // The view needs its real size before a chart or picture is laid out.
    show();
    // The events that show() posted are handled now, before a chart is laid out in the view.
    QCoreApplication::sendPostedEvents();
    TStartFile start = ChooseStartFile(argument, FFilename);
    // A picture that cannot be opened, or a chart named on the command line
    // that is no regular file, has been told: the start goes on as a start
    // without it.
    bool refused = false;
    // A picture starts a chart of the same name beside it: "scan.png" gives "scan.chart".
    if (!start.picture.isEmpty())
      refused = !StartChartFromPicture(start.picture,
                                       ChangeFileExt(start.picture, QStringLiteral(".chart")));
    else if (!argument.isEmpty())
      refused = RefusedAsNoRegularFile(start.chart);
    // The second choice drops the argument, so the start falls back to FFilename.
    if (refused) start = ChooseStartFile(QString(), FFilename);
    // An empty chart name leaves the view empty.
    if (!start.chart.isEmpty()) {
      FFilename = start.chart;
      LoadChartState();
    }
  } catch (const std::exception& error) {
    TellFailure(vok::ErrorMessage(error));
  }
  // This runs whether or not the start failed, so its first frame can start the file-type
  // registration in event().
  MarkStartOpened();
}

// Only std::exception is caught and reported; anything else passes to the caller.
void TMainForm::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    TellFailure(vok::ErrorMessage(error));
  }
}

void TMainForm::TellFailure(const QString& message) {
  // A box of the start: the frame behind it shows what the start could open.
  if (!fStartOpened) MarkStartOpened();
  Dialogs().ShowError(this, message);
}

void TMainForm::MarkStartOpened() {
  fStartOpened = true;
  // The repaint requested here brings the Paint event that event() waits for.
  update();
}

QString TMainForm::CommandLineFile(const QStringList& arguments) {
  // Entry 0 is the program itself; only the first argument after it is used, and any further ones
  // are ignored.
  return arguments.size() > 1 ? arguments.at(1) : QString();
}

void TMainForm::CloseActionExecute() { close(); }

// Returns whether the window may close; settings are saved only after the chart has been written.
bool TMainForm::FormClose(TCloseAsker asker) {
  const auto report = [this, asker](const QString& message) {
    // Only the knitter's close shows a box; any other close just logs a warning.
    if (asker == TCloseAsker::Knitter) Dialogs().ShowError(this, message);
    else qWarning("%s", qPrintable(message));
  };
  // The memory of the view's copies goes to the chart's write.
  ImageView1->ReleaseDisplayCopies();
  try {
    WriteChartFile();
  } catch (const std::exception& error) {
    const QString message = vok::ErrorMessage(error);
    report(message);
    // When nobody is asking, a failed write does not keep the window open; otherwise the user
    // decides whether to close without saving.
    return asker == TCloseAsker::Nobody || Dialogs().AskCloseWithoutSaving(this, message);
  }
  // The chart is safe: settings that cannot be written are only reported.
  try {
    SaveSettings();
  } catch (const std::exception& error) {
    report(vok::ErrorMessage(error));
  }
  return true;
}

// This runs only from the Open state. Closing blocks a close event that arrives meanwhile, and
// Open is restored afterwards, so a later ordinary close still saves. The result of FormClose is
// not used here.
void TMainForm::SaveBeforeTermination() {
  if (fCloseState != TCloseState::Open) return;
  fCloseState = TCloseState::Closing;
  FormClose(TCloseAsker::Nobody);
  fCloseState = TCloseState::Open;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  switch (fCloseState) {
    // A close event that arrives while FormClose is running, for example from inside its dialog,
    // is refused.
    case TCloseState::Closing:
      event->ignore();
      return;
    case TCloseState::Closed:
      // A window already closed is not saved a second time.
      event->accept();
      return;
    case TCloseState::Open:
      fCloseState = TCloseState::Closing;
      event->setAccepted(FormClose(TCloseAsker::Knitter));
      // A refused close returns to Open, so the next close asks again.
      fCloseState = event->isAccepted() ? TCloseState::Closed : TCloseState::Open;
      return;
  }
}

bool TMainForm::event(QEvent* event) {
  // The file type is registered once the first frame with the start-up
  // chart or picture is drawn, on a thread of its own: neither the start
  // nor the picture's decoding shares the machine with it.
  if (event->type() == QEvent::Paint && fStartOpened && !fFileTypeRegistration) {
    QTimer::singleShot(0, this, [this] {
      // Several paints can queue several timers, so the pointer is checked again and only the
      // first creates the registration.
      if (!fFileTypeRegistration)
        fFileTypeRegistration =
            std::make_unique<platform::TChartFileTypeRegistration>(ProgramIcon(64));
    });
  }
  // Before the window paints what waits: a caption and the view changed by
  // the same key are painted, and reach the screen, as one rectangle; with
  // the view go its scroll bars, which change with it.
  if (event->type() == QEvent::UpdateRequest) {
    // Both pending regions are brought into the form's coordinates; the view's is relative to its
    // viewport, not the widget.
    const QRegion pending =
        TitleBar1->PendingRepaint().translated(TitleBar1->mapTo(this, QPoint())) +
        ImageView1->PendingRepaint().translated(ImageView1->viewport()->mapTo(this, QPoint()));
    if (const std::optional<QRect> joined = skin::JoinedRepaint(pending)) {
      const QRect view(ImageView1->mapTo(this, QPoint()), ImageView1->size());
      // When the joined rectangle touches the view widget, all of the widget, its scroll bars
      // included, is added to the repaint. No rectangle means nothing is added.
      update(joined->intersects(view) ? joined->united(view) : *joined);
    }
  }
  // Every event still goes on to QWidget::event.
  return QWidget::event(event);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // FormResize runs after the base class has handled the new size.
  FormResize();
}

}  // namespace app
