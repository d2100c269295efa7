// The row keys, the key preview with keys by physical key, the shortcuts and
// the step commands.
#include "app_test_support.h"

#include "imageview/widget/imageviewwidget.h"
#include "platform/physicalkey.h"
#include "skin/titlebar.h"
#include "support/errors.h"
#include "support/vok_ini.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QPaintEvent>
#include <QTest>
#include <QToolButton>

#include <vector>

namespace {

using apptest::MainFormTest;
namespace vk = platform::vk;

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kKeypad = Qt::KeypadModifier;

class KeysTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    SetPicture(500, 400);
    form->ResetSelection();
  }
  iv::TImageView& View() { return form->View(); }
  void SetBand(int top, int h) { View().Select(0, top, 499, top + h); }
  int BandTop() { return View().SelectedRect().y; }
  skin::TTitleBarItem& RowItem() { return form->TitleBar1->Items(app::TMainForm::kRowItem); }
  // Sends a key event to `receiver` and tells whether it was taken.
  bool Send(QWidget* receiver, QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers,
            quint32 scanCode = 0, bool autoRepeat = false, quint64 timestamp = 0) {
    QKeyEvent event(type, qtKey, modifiers, scanCode, 0, 0, QString(), autoRepeat);
    event.setTimestamp(timestamp);
    event.setAccepted(false);
    QCoreApplication::sendEvent(receiver, &event);
    return event.isAccepted();
  }
};

struct KeyCase {
  const char* name;
  int top, h;
  int32_t firstRow;
  uint16_t key;
  Qt::KeyboardModifiers modifiers;
  int expectedTop, expectedH;
  bool handled;
};

// Picture 500 x 400; the default band is rows 366..398.
const KeyCase kKeyCases[] = {
    {"Down at the bottom", 366, 33, -1, vk::kDown, kNone, 366, 33, true},
    {"Ctrl+Down at the bottom", 366, 33, -1, vk::kDown, kCtrl, 366, 33, true},
    {"Up one row", 366, 33, -1, vk::kUp, kNone, 333, 33, true},
    {"Down after one row up", 333, 33, -1, vk::kDown, kNone, 333, 33, true},
    {"Ctrl+Down after one row up", 333, 33, -1, vk::kDown, kCtrl, 334, 33, true},
    {"Down one row", 100, 33, -1, vk::kDown, kNone, 133, 33, true},
    {"Up to the top", 33, 33, -1, vk::kUp, kNone, 0, 33, true},
    {"Up short of a row", 1, 33, -1, vk::kUp, kNone, 1, 33, true},
    {"Shift+Up", 100, 3, -1, vk::kUp, kShift, 100, 2, true},
    {"Shift+Up at 2 pixels", 100, 2, -1, vk::kUp, kShift, 100, 2, true},
    {"Shift+Down", 300, 33, -1, vk::kDown, kShift, 300, 34, true},
    {"Shift+Down at the last row", 366, 33, -1, vk::kDown, kShift, 366, 33, true},
    {"Ctrl+Up", 5, 33, -1, vk::kUp, kCtrl, 4, 33, true},
    {"Ctrl+Up at the top", 0, 33, -1, vk::kUp, kCtrl, 0, 33, true},
    {"Home without first row", 200, 33, -1, vk::kHome, kNone, 0, 33, true},
    {"End without first row", 0, 33, -1, vk::kEnd, kNone, 366, 33, true},
    {"Home with first row", 100, 33, 100, vk::kHome, kNone, 1, 33, true},
    {"End with first row", 1, 33, 100, vk::kEnd, kNone, 100, 33, true},
    {"digit 3", 100, 33, 100, '3', kNone, 34, 33, true},
    {"keypad 3", 100, 33, 100, vk::kNumpad0 + 3, kNone, 34, 33, true},
    {"digit 0 above the picture", 100, 33, 100, '0', kNone, 100, 33, true},
    {"keypad 0", 366, 33, 366, vk::kNumpad0, kNone, 69, 33, true},
    {"digit without first row", 100, 33, -1, '3', kNone, 100, 33, true},
    {"Alt+Up", 100, 33, -1, vk::kUp, kAlt, 100, 33, false},
    {"Shift+Ctrl+Up", 100, 33, -1, vk::kUp, kShift | kCtrl, 100, 33, false},
    {"Shift+digit", 100, 33, 100, '3', kShift, 100, 33, false},
    {"a letter", 100, 33, 100, 'A', kNone, 100, 33, false},
};

TEST_F(KeysTest, KeyTableMovesTheBandAndCountsRefusedMovesAsHandled) {
  for (const KeyCase& c : kKeyCases) {
    SetBand(c.top, c.h);
    form->FFirstRowY = c.firstRow;
    QFile::remove(vok::IniFileName());
    RowItem().SetCaption(QStringLiteral("unchanged"));
    uint16_t key = c.key;
    form->FormKeyUp(key, c.modifiers);
    EXPECT_EQ(BandTop(), c.expectedTop) << c.name;
    EXPECT_EQ(View().SelectedRect().height, c.expectedH) << c.name;
    EXPECT_EQ(key == 0, c.handled) << c.name;
    // A key of the table refreshes the row caption and writes the settings.
    EXPECT_EQ(RowItem().Caption() != QStringLiteral("unchanged"), c.handled) << c.name;
    EXPECT_EQ(QFile::exists(vok::IniFileName()), c.handled) << c.name;
    EXPECT_EQ(View().PaintLockCount(), 0) << c.name;
  }
}

TEST_F(KeysTest, HomeAndEndWithoutFirstRowScrollToTheBand) {
  SetPicture(500, 1000, 734, 300);
  View().SetZoom(200.0);
  SetBand(500, 33);
  View().SetViewY(600);
  uint16_t key = vk::kHome;
  form->FormKeyUp(key, kNone);
  EXPECT_EQ(View().ViewY(), 0);

  key = vk::kEnd;
  form->FormKeyUp(key, kNone);
  EXPECT_EQ(BandTop(), 1000 - 33 - 1);
  EXPECT_EQ(View().ViewY(), std::min(2 * (1000 - 33 - 1), View().MaxViewY()));
  EXPECT_GT(View().ViewY(), 0);
}

TEST_F(KeysTest, SettingsFileHoldsTheBandAfterAKey) {
  uint16_t key = vk::kUp;
  form->FormKeyUp(key, kNone);
  const QString none;
  const QString selection = QStringLiteral("selection");
  EXPECT_EQ(vok::IniReadInteger(none, selection, QStringLiteral("x1"), -5), 0);
  EXPECT_EQ(vok::IniReadInteger(none, selection, QStringLiteral("y1"), -5), 333);
  EXPECT_EQ(vok::IniReadInteger(none, selection, QStringLiteral("x2"), -5), 498);
  EXPECT_EQ(vok::IniReadInteger(none, selection, QStringLiteral("y2"), -5), 365);
  EXPECT_EQ(vok::IniReadInteger(none, selection, QStringLiteral("fy"), -5), -1);
  const QString text = IniText();
  EXPECT_TRUE(text.contains(QStringLiteral("panel=Yes")));
  EXPECT_TRUE(text.contains(QStringLiteral("chart=") + form->FFilename));
}

TEST_F(KeysTest, FailedSettingsWriteUnlocksPaintingAndIsReported) {
  ASSERT_TRUE(QDir().mkpath(vok::IniFileName()));  // a folder where the file should be
  uint16_t key = vk::kUp;
  EXPECT_THROW(form->FormKeyUp(key, kNone), vok::Exception);
  EXPECT_EQ(View().PaintLockCount(), 0);
  EXPECT_EQ(BandTop(), 333) << "the band stays where the key moved it";

  EXPECT_TRUE(Send(form.get(), QEvent::KeyRelease, Qt::Key_Up, kNone));
  EXPECT_EQ(BandTop(), 300);
  EXPECT_EQ(dialogs->errors.size(), 1);
  EXPECT_EQ(View().PaintLockCount(), 0);
}

// Notes at each paint of a widget whether the settings file existed then,
// and the caption of a title bar item.
class PaintWatch : public QObject {
 public:
  PaintWatch(QWidget* widget, const skin::TTitleBarItem& item) : fItem(item) {
    widget->installEventFilter(this);
  }
  std::vector<bool> settingsThen;
  QStringList captionsThen;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      settingsThen.push_back(QFileInfo(vok::IniFileName()).isFile());
      captionsThen.append(fItem.Caption());
    }
    return false;
  }

 private:
  const skin::TTitleBarItem& fItem;
};

// The knitter sees the key's frame before the settings file is written, the
// captions refreshed already, so that the window goes to the screen in one
// piece; FormKeyUp returns with the file written or the failure thrown.
TEST_F(KeysTest, KeysFrameIsPaintedWithItsCaptionsBeforeTheSettingsAreWritten) {
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QCoreApplication::processEvents();
  const struct {
    const char* name;
    uint16_t key;
  } cases[] = {
      {"Up", vk::kUp}, {"End", vk::kEnd}, {"Home", vk::kHome}, {"keypad -", vk::kSubtract}};
  for (const auto& c : cases) {
    QFile::remove(vok::IniFileName());
    RowItem().SetCaption(QStringLiteral("unchanged"));
    PaintWatch watch(form->ImageView1->viewport(), RowItem());
    uint16_t key = c.key;
    form->FormKeyUp(key, kNone);
    ASSERT_FALSE(watch.settingsThen.empty()) << c.name << ": no frame before the return";
    EXPECT_FALSE(watch.settingsThen.front()) << c.name;
    EXPECT_NE(watch.captionsThen.front(), QStringLiteral("unchanged")) << c.name;
    EXPECT_EQ(watch.captionsThen.front(), RowItem().Caption()) << c.name;
    EXPECT_TRUE(QFileInfo(vok::IniFileName()).isFile()) << c.name;
  }

  QFile::remove(vok::IniFileName());
  ASSERT_TRUE(QDir().mkpath(vok::IniFileName()));  // a folder where the file should be
  PaintWatch watch(form->ImageView1->viewport(), RowItem());
  uint16_t key = vk::kDown;  // the band is at the top now
  EXPECT_THROW(form->FormKeyUp(key, kNone), vok::Exception);
  EXPECT_FALSE(watch.settingsThen.empty()) << "the frame shows although the write fails";
  EXPECT_EQ(View().PaintLockCount(), 0);
}

struct ZoomKeyCase {
  double start;
  uint16_t key;
  Qt::KeyboardModifiers modifiers;
  double expected;
  const char* caption;
};

TEST_F(KeysTest, KeypadZoomKeys) {
  const ZoomKeyCase cases[] = {
      {100.0, vk::kAdd, kNone, 125.0, "125.0%"},     {100.0, vk::kSubtract, kNone, 75.0, "75.0%"},
      {100.0, vk::kAdd, kShift, 105.0, "105.0%"},    {100.0, vk::kSubtract, kShift, 95.0, "95.0%"},
      {5.0, vk::kSubtract, kShift, 5.0, "5.0%"},     {3.0, vk::kSubtract, kShift, 3.0, "3.0%"},
      {1000.0, vk::kAdd, kShift, 1005.0, "1005.0%"},
  };
  SetPicture(500, 400, 200, 100);  // the whole picture fits at 25 %
  form->ResetSelection();
  const QString point = QLocale::system().decimalPoint();
  for (const ZoomKeyCase& c : cases) {
    View().SetZoom(c.start);
    uint16_t key = c.key;
    form->FormKeyUp(key, c.modifiers);
    EXPECT_EQ(key, 0);
    EXPECT_DOUBLE_EQ(View().ZoomX(), c.expected) << c.start;
    EXPECT_EQ(form->TitleBar1->Items(app::TMainForm::kZoomItem).Caption(),
              QString::fromLatin1(c.caption).replace(QLatin1Char('.'), point));
  }
}

// Records what the window's widgets paint, in the window's coordinates.
class PaintedArea : public QObject {
 public:
  explicit PaintedArea(QWidget& window) : fWindow(window) {
    window.installEventFilter(this);
    for (QWidget* child : window.findChildren<QWidget*>()) child->installEventFilter(this);
  }
  QRegion painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* widget = static_cast<QWidget*>(watched);
      painted += static_cast<QPaintEvent*>(event)->region().translated(
          widget->mapTo(&fWindow, QPoint()));
    }
    return false;
  }

 private:
  QWidget& fWindow;
};

// A zoom changes the zoom caption and the whole view: the window paints
// them with what lies between them, one rectangle that the window system
// shows at once, not the caption over the old view first.
TEST_F(KeysTest, ZoomPaintsCaptionAndViewAsOneRectangle) {
  form->resize(900, 600);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QTest::qWait(50);
  PaintedArea area(*form);
  uint16_t key = vk::kAdd;
  form->FormKeyUp(key, kNone);
  QTest::qWait(50);
  const skin::TTitleBar& bar = *form->TitleBar1;
  const QRect caption =
      bar.ItemRect(app::TMainForm::kZoomItem).translated(bar.mapTo(form.get(), QPoint()));
  const QWidget& viewport = *form->ImageView1->viewport();
  const QRect view = viewport.rect().translated(viewport.mapTo(form.get(), QPoint()));
  ASSERT_FALSE(caption.isEmpty());
  const QRegion left = QRegion(caption.united(view)) - area.painted;
  EXPECT_TRUE(left.isEmpty()) << "not painted around (" << left.boundingRect().x() << ", "
                              << left.boundingRect().y() << ")";
}

struct ZoomInSightCase {
  const char* name;
  int pictureHeight;
  int bandTop;
  Qt::KeyboardModifiers modifiers;
};

// Keypad + (and Shift with it) brings the band into sight after the zoom:
// a band out of sight before it, and a band in sight at 100 % near the
// view's bottom edge, which the zoom about the view's centre pushes out.
TEST_F(KeysTest, KeypadPlusBringsTheBandIntoSight) {
  const ZoomInSightCase cases[] = {
      {"band below the view", 1000, 900, kNone},
      {"band at the view's bottom edge", 3000, 262, kNone},
      {"band at the view's bottom edge, five percent more", 3000, 262, kShift},
  };
  for (const ZoomInSightCase& c : cases) {
    SetPicture(500, c.pictureHeight, 734, 300);
    SetBand(c.bandTop, 33);
    ASSERT_EQ(View().ViewY(), 0) << c.name;
    uint16_t key = vk::kAdd;
    form->FormKeyUp(key, c.modifiers);
    const double k = 100.0 / View().ZoomY();
    EXPECT_GE(c.bandTop, View().ViewY() * k) << c.name;
    EXPECT_LE(c.bandTop + 33, (View().ViewY() + View().Height()) * k) << c.name;
  }
}

TEST_F(KeysTest, KeysGoByPhysicalKeyWhateverTheLayout) {
  form->FFirstRowY = 100;
  SetBand(100, 33);
  // The digit 3 key of a Russian layout, and the keypad's 3.
  EXPECT_TRUE(Send(form.get(), QEvent::KeyRelease, int(u'Щ'), kNone, 12));
  EXPECT_EQ(BandTop(), 34);
  SetBand(100, 33);
  EXPECT_TRUE(Send(form.get(), QEvent::KeyRelease, Qt::Key_3, kKeypad));
  EXPECT_EQ(BandTop(), 34);
  // The S key types "Ы" in a Russian layout.
  EXPECT_TRUE(Send(form.get(), QEvent::KeyPress, int(u'Ы'), kNone, 39));
  EXPECT_FALSE(form->ActionSound->isChecked());
  // A held key repeats its press: the switch does not flicker.
  EXPECT_TRUE(Send(form.get(), QEvent::KeyPress, Qt::Key_S, kNone, 39, true));
  EXPECT_FALSE(form->ActionSound->isChecked());
}

// A held key repeats as presses alone (not always marked) or as marked
// release and press pairs with one time stamp: one step, at the real release.
TEST_F(KeysTest, HeldRowKeyStepsOnceAtItsRelease) {
  const auto press = [this](quint64 t, bool marked) {
    Send(form.get(), QEvent::KeyPress, Qt::Key_Up, kNone, 111, marked, t);
  };
  const auto release = [this](quint64 t, bool marked) {
    return Send(form.get(), QEvent::KeyRelease, Qt::Key_Up, kNone, 111, marked, t);
  };
  press(10, false);
  for (quint64 t = 510; t < 700; t += 40) press(t, false);
  EXPECT_EQ(BandTop(), 366);
  EXPECT_TRUE(release(700, false));
  EXPECT_EQ(BandTop(), 333);

  press(1000, false);
  for (quint64 t = 1510; t < 1700; t += 40) {
    EXPECT_FALSE(release(t, true));
    press(t, true);
  }
  EXPECT_EQ(BandTop(), 333);
  EXPECT_TRUE(release(1700, false));
  EXPECT_EQ(BandTop(), 300);
}

TEST_F(KeysTest, HeldShortcutKeySwitchesOnce) {
  for (quint64 t : {10, 510, 550, 590})
    Send(form.get(), QEvent::KeyPress, Qt::Key_S, kNone, 39, false, t);
  EXPECT_FALSE(form->ActionSound->isChecked());
  Send(form.get(), QEvent::KeyRelease, Qt::Key_S, kNone, 39, false, 600);
  Send(form.get(), QEvent::KeyPress, Qt::Key_S, kNone, 39, false, 800);
  EXPECT_TRUE(form->ActionSound->isChecked());
}

TEST_F(KeysTest, ShiftOneMarksTheFirstRowWithoutJumpingToRowOne) {
  SetBand(200, 33);
  form->FFirstRowY = 300;
  EXPECT_TRUE(Send(form.get(), QEvent::KeyPress, Qt::Key_Exclam, kShift, 10));
  EXPECT_EQ(form->FFirstRowY, 200);
  EXPECT_FALSE(Send(form.get(), QEvent::KeyRelease, Qt::Key_Exclam, kShift, 10));
  EXPECT_FALSE(Send(form.get(), QEvent::KeyRelease, Qt::Key_Shift, kShift, 50));
  EXPECT_EQ(BandTop(), 200);
  EXPECT_EQ(RowItem().Caption(), QStringLiteral("Ряд: 1"));
}

TEST_F(KeysTest, ShortcutsActOnThePressAndTheRowKeyOnTheRelease) {
  SetBand(100, 33);
  // Ctrl released before Home: Ctrl+Home resets the band, and Home does not
  // act as well.
  EXPECT_TRUE(Send(form.get(), QEvent::KeyPress, Qt::Key_Home, kCtrl));
  EXPECT_EQ(BandTop(), 366);
  EXPECT_FALSE(Send(form.get(), QEvent::KeyRelease, Qt::Key_Home, kNone));
  EXPECT_EQ(BandTop(), 366);
  // A plain Home still acts at its release.
  Send(form.get(), QEvent::KeyPress, Qt::Key_Home, kNone);
  EXPECT_TRUE(Send(form.get(), QEvent::KeyRelease, Qt::Key_Home, kNone));
  EXPECT_EQ(BandTop(), 0);

  form->ShadowAction->setEnabled(false);
  EXPECT_FALSE(Send(form.get(), QEvent::KeyPress, Qt::Key_H, kNone));
  EXPECT_TRUE(form->ShadowAction->isChecked()) << "a disabled action does not run";
}

struct CombinationCase {
  const char* name;
  int qtKey;
  quint32 scanCode;  // the XKB key code, for the keys of the main block
  Qt::KeyboardModifiers modifier;
  bool modifierFirst;  // down before the key and up 50 ms before it; else down after the key
  int expectedTop, expectedH;
  double expectedZoom;
};

// A row key means what was held when it went down: a modifier let go just
// before the key keeps the combination, one pressed while the key is down
// does not make one. Picture 500 x 400, band at 300, first row at 366.
TEST_F(KeysTest, ARowKeyMeansWhatWasHeldWhenItWentDown) {
  const CombinationCase cases[] = {
      {"Ctrl+Down: one pixel", Qt::Key_Down, 116, kCtrl, true, 301, 33, 50.0},
      {"Shift+Down: one pixel more", Qt::Key_Down, 116, kShift, true, 300, 34, 50.0},
      {"Ctrl+Up: one pixel", Qt::Key_Up, 111, kCtrl, true, 299, 33, 50.0},
      {"Shift+Up: one pixel less", Qt::Key_Up, 111, kShift, true, 300, 32, 50.0},
      {"Ctrl+0: actual size, no jump to row 10", Qt::Key_0, 19, kCtrl, true, 300, 33, 100.0},
      {"Ctrl+Home: the default band, no jump to the top row", Qt::Key_Home, 110, kCtrl, true, 366,
       33, 50.0},
      {"Shift pressed after Down: a row down", Qt::Key_Down, 116, kShift, false, 333, 33, 50.0},
  };
  for (const CombinationCase& c : cases) {
    SetBand(300, 33);
    form->FFirstRowY = 366;
    View().SetZoom(50.0);
    const int modifier = c.modifier == kCtrl ? Qt::Key_Control : Qt::Key_Shift;
    if (c.modifierFirst) {
      Send(form.get(), QEvent::KeyPress, modifier, c.modifier, 0, false, 10);
      Send(form.get(), QEvent::KeyPress, c.qtKey, c.modifier, c.scanCode, false, 20);
      Send(form.get(), QEvent::KeyRelease, modifier, kNone, 0, false, 70);
      Send(form.get(), QEvent::KeyRelease, c.qtKey, kNone, c.scanCode, false, 120);
    } else {
      Send(form.get(), QEvent::KeyPress, c.qtKey, kNone, c.scanCode, false, 10);
      Send(form.get(), QEvent::KeyPress, modifier, c.modifier, 0, false, 20);
      Send(form.get(), QEvent::KeyRelease, c.qtKey, c.modifier, c.scanCode, false, 70);
      Send(form.get(), QEvent::KeyRelease, modifier, kNone, 0, false, 120);
    }
    EXPECT_EQ(BandTop(), c.expectedTop) << c.name;
    EXPECT_EQ(View().SelectedRect().height, c.expectedH) << c.name;
    EXPECT_DOUBLE_EQ(View().ZoomX(), c.expectedZoom) << c.name;
  }
}

// The actions a key press runs, by name.
class TriggeredActions {
 public:
  explicit TriggeredActions(app::TMainForm& form) {
    for (QAction* action : form.findChildren<QAction*>())
      QObject::connect(action, &QAction::triggered, &fContext,
                       [this, action] { names << action->objectName(); });
  }
  QStringList names;

 private:
  QObject fContext;
};

// The shortcut a menu item shows is the key that runs its action, when the
// key goes down.
TEST_F(KeysTest, EveryShortcutShownInTheMenusRunsItsAction) {
  int shown = 0;
  for (QAction* action : form->findChildren<QAction*>()) {
    if (action->shortcut().isEmpty()) continue;
    ++shown;
    const QKeyCombination combination = action->shortcut()[0];
    TriggeredActions triggered(*form);
    EXPECT_TRUE(
        Send(form.get(), QEvent::KeyPress, combination.key(), combination.keyboardModifiers()));
    Send(form.get(), QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
    EXPECT_EQ(triggered.names, QStringList{action->objectName()})
        << action->shortcut().toString().toStdString();
  }
  EXPECT_EQ(shown, 11) << "every action with a shortcut shows one";
  EXPECT_EQ(form->OpenAction->shortcut(), QKeySequence(Qt::Key_F2));
  EXPECT_EQ(form->AutoFitAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
}

struct ShortcutPressCase {
  int qtKey;
  Qt::KeyboardModifiers modifiers;
  const char* action;  // empty: none runs
};

// Second keys without a modifier, and only the exact modifier set counts;
// the number pad's Home (NumLock off) counts as Home.
TEST_F(KeysTest, SecondShortcutsAndExactModifiers) {
  const ShortcutPressCase cases[] = {
      {Qt::Key_O, kNone, "OpenAction"},
      {Qt::Key_K, kNone, "AutoFitAction"},
      {Qt::Key_Home, kCtrl | kKeypad, "ResetSelAction"},
      {Qt::Key_S, kShift, ""},
      {Qt::Key_S, kCtrl | kAlt, ""},
      {Qt::Key_W, kNone, ""},
      {Qt::Key_0, kCtrl | kKeypad, ""},
      {Qt::Key_I, kAlt, ""},
  };
  for (const ShortcutPressCase& c : cases) {
    TriggeredActions triggered(*form);
    Send(form.get(), QEvent::KeyPress, c.qtKey, c.modifiers);
    Send(form.get(), QEvent::KeyRelease, c.qtKey, c.modifiers);
    const QStringList expected =
        *c.action ? QStringList{QString::fromLatin1(c.action)} : QStringList();
    EXPECT_EQ(triggered.names, expected) << c.qtKey << " " << c.modifiers.toInt();
  }
}

TEST_F(KeysTest, PreviewTakesKeysOfTheWindowsControlsWhileActive) {
  form->show();
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->ResetSelection();
  EXPECT_TRUE(Send(form->ImageView1, QEvent::KeyRelease, Qt::Key_Up, kNone));
  EXPECT_EQ(BandTop(), 333);
  EXPECT_TRUE(Send(form->ImageView1, QEvent::KeyPress, Qt::Key_H, kNone, 43));
  EXPECT_FALSE(form->ShadowAction->isChecked());
}

TEST_F(KeysTest, DownButtonMovesTheBandOnceTheEventsAreProcessed) {
  SetBand(100, 33);
  form->ButtonDown->click();
  EXPECT_EQ(BandTop(), 100) << "the keystroke is queued";
  QCoreApplication::processEvents();
  EXPECT_EQ(BandTop(), 133);
  form->ButtonUp->click();
  form->ButtonUp->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(BandTop(), 67);
}

TEST_F(KeysTest, ResizeKeepsTheBandInSight) {
  SetPicture(500, 1000, 734, 300);
  SetBand(900, 33);
  form->FormResize();
  EXPECT_GT(View().ViewY(), 0);
}

}  // namespace
