/*
 * Checks how a window's position and size are restored from settings and saved to them.
 * RestorePlacement and SavePlacement take the screens and the window as plain facts and read or
 * write through a PlacementStore. Here that store is MemoryStore, which answers from maps and logs
 * every write as key=value, so the order can be compared. MonitorOf picks the monitor a rectangle
 * belongs to. FormPlacementTest then drives a real QWidget through the settings file, kept in a
 * temporary folder by overriding the program path in SetUp and clearing the override in TearDown.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdint>
#include <limits>
#include <map>

#include "support/errors.h"
#include "support/placement.h"
#include "support/vok_ini.h"
#include "support/vok_tools.h"

namespace {

// Settings kept in memory; remembers the order of writes.
class MemoryStore : public vok::PlacementStore {
 public:
  // Keys missing from the maps return the caller's default, as a missing settings entry would.
  explicit MemoryStore(std::map<QString, int> ints = {}, std::map<QString, bool> bools = {})
      : fInts(std::move(ints)), fBools(std::move(bools)) {}
  bool ReadBool(const QString& key, bool def) override {
    const auto it = fBools.find(key);
    return it == fBools.end() ? def : it->second;
  }
  int32_t ReadInteger(const QString& key, int32_t def) override {
    const auto it = fInts.find(key);
    return it == fInts.end() ? def : it->second;
  }
  void WriteBool(const QString& key, bool value) override {
    writes.append(key + "=" + (value ? "Yes" : "No"));
  }
  void WriteInteger(const QString& key, int32_t value) override {
    writes.append(key + "=" + QString::number(value));
  }
  QStringList writes;

 private:
  std::map<QString, int> fInts;
  std::map<QString, bool> fBools;
};

const QRect kPrimary(0, 0, 1920, 1080);
const QRect kRight(1920, 0, 1280, 1024);
const QRect kLeft(-1280, 0, 1280, 1024);

// A window with a frame 16 pixels wider and 39 pixels higher than its client area.
vok::WindowFacts Window(int left, int top, int clientWidth, int clientHeight) {
  // For example, a 734 x 362 client gives a 750 x 401 outer rectangle; the last field is the
  // maximized flag, off here.
  return {QSize(clientWidth, clientHeight), QRect(left, top, clientWidth + 16, clientHeight + 39),
          false};
}

TEST(RestorePlacement, ComputesTheOuterRectangle) {
  // With nothing stored, the window keeps its size and is centred on the monitor it is on. On
  // kRight that gives left 1920 + (1280 - 750) / 2 = 2185 and top (1024 - 401) / 2 = 311, the half
  // pixel dropped.
  struct Case {
    const char* name;
    vok::ScreenFacts screens;
    vok::WindowFacts window;
    std::map<QString, int> stored;
    bool storedMaximized;
    // Expected values are the outer rectangle. Stored width and height are client sizes, to which
    // today's frame is added. A missing, zero or negative size keeps the window's own. A size
    // beyond the work area is cut to it and centred on the monitor, so a 1920 x 1040 area under a
    // 1080-row monitor gets top (1080 - 1040) / 2 = 20.
    int left, top, width, height;
  };
  // A position far off the desktop is pulled back until 100 columns and rows lie on it. Left 5000
  // on a 1920-wide desktop becomes 1920 - 100 = 1820, and left -3000 with an 800-wide window
  // becomes 100 - 800 = -700. Top -50 stays, since far more than 100 rows remain visible.
  const vok::ScreenFacts two{{kPrimary, kRight}, QSize(3200, 1080)};
  // A stored monitor index that is negative or past the list falls back to the monitor the window
  // is on. A valid index is centred on when no position is stored, and a stored position is kept
  // as it stands.
  const vok::ScreenFacts one{{kPrimary}, QSize(1920, 1080)};
  // Edges are measured on the work area where one is given. With a 48-column left panel, left
  // -3000 becomes 48 + 100 - 800 = -652. With the only monitor starting at x = 1920, it becomes
  // 1920 + 100 - 800 = 1220.
  const vok::ScreenFacts oneWithTaskBar{{kPrimary}, QSize(1920, 1080), {QRect(0, 0, 1920, 1040)}};
  // A gap of 360 rows below the smaller monitor, inside the desktop's rectangle.
  const vok::ScreenFacts deepGap{{kPrimary, QRect(1920, 0, 1280, 720)}, QSize(3200, 1080)};
  // Panels along the top and along the left edge, outside the work area.
  const vok::ScreenFacts topPanel{{kPrimary}, QSize(1920, 1080), {QRect(0, 40, 1920, 1040)}};
  // A window in a part of the desktop's rectangle that no monitor covers is moved onto the stored
  // monitor. Top 1050 under the 1024-row right monitor becomes 1024 - 100 = 924. A window under
  // 100 pixels, 40 x 60, is moved wholly on, to 1024 - 60 = 964. With 40 columns on the primary
  // and none elsewhere, left 1880 becomes 1820.
  const vok::ScreenFacts leftPanel{{kPrimary}, QSize(1920, 1080), {QRect(48, 0, 1872, 1080)}};
  // The one monitor left lies right of x = 0 (the one at 0 was removed).
  const vok::ScreenFacts onlyRight{{kRight}, QSize(1280, 1024)};
  // When the desktop is too small for both edge rules, the later rule wins. On a 150 x 150 screen,
  // a 20 x 40 window stored at 200, 200 first gets left 150 - 100 = 50, then its right edge is
  // lifted to 100, giving 100 - 20 = 80; top goes to 50, then to 100 - 40 = 60. Extreme stored
  // values of left 2147483647 and top INT_MIN still come back as 1820 and 100 - 401 = -301.
  const Case cases[] = {
      {"first start: centred on the window's own monitor",
       two,
       Window(2000, 100, 734, 362),
       {},
       false,
       1920 + 265,
       311,
       750,
       401},
      {"stored client size plus today's frame",
       one,
       Window(10, 10, 600, 400),
       {{"width", 734}, {"height", 362}},
       false,
       585,
       339,
       750,
       401},
      {"stored monitor that is gone: the current one centres",
       two,
       Window(2000, 100, 734, 362),
       {{"monitor", 2}},
       false,
       1920 + 265,
       311,
       750,
       401},
      {"negative monitor: the current one centres",
       two,
       Window(10, 10, 734, 362),
       {{"monitor", -1}},
       false,
       585,
       339,
       750,
       401},
      {"stored monitor centres the defaults",
       two,
       Window(10, 10, 734, 362),
       {{"monitor", 1}},
       false,
       1920 + 265,
       311,
       750,
       401},
      {"position kept with a monitor that is gone",
       two,
       Window(10, 10, 734, 362),
       {{"monitor", 2}, {"left", 50}, {"top", 60}},
       false,
       50,
       60,
       750,
       401},
      {"left beyond the desktop",
       one,
       Window(10, 10, 784, 561),
       {{"left", 5000}},
       false,
       1820,
       (1080 - 600) / 2,
       800,
       600},
      {"left far outside to the left",
       one,
       Window(10, 10, 784, 561),
       {{"left", -3000}},
       false,
       -700,
       (1080 - 600) / 2,
       800,
       600},
      {"top slightly above the desktop stays",
       one,
       Window(10, 10, 784, 561),
       {{"top", -50}},
       false,
       (1920 - 800) / 2,
       -50,
       800,
       600},
      {"top below the desktop",
       one,
       Window(10, 10, 784, 561),
       {{"top", 1070}},
       false,
       (1920 - 800) / 2,
       980,
       800,
       600},
      {"monitor left of the primary: right edge brought to x = 100",
       {{kPrimary, kLeft}, QSize(3200, 1080)},
       Window(-1250, 10, 784, 561),
       {{"left", -1250}, {"top", 10}, {"monitor", 1}},
       false,
       -700,
       10,
       800,
       600},
      {"taller than the monitor: cut to its height",
       {{QRect(0, 0, 1920, 1024)}, QSize(1920, 1024)},
       Window(10, 10, 734, 996),
       {},
       false,
       585,
       0,
       750,
       1024},
      {"both rules of one axis: the later wins",
       {{QRect(0, 0, 150, 150)}, QSize(150, 150)},
       Window(0, 0, 4, 1),
       {{"left", 200}, {"top", 200}},
       false,
       80,
       60,
       20,
       40},
      {"maximized: bounds first, flag after",
       one,
       Window(10, 10, 734, 362),
       {{"left", 30}, {"top", 40}},
       true,
       30,
       40,
       750,
       401},
      {"damaged huge size: the work area's size",
       oneWithTaskBar,
       Window(10, 10, 734, 362),
       {{"width", 2147483647}, {"height", 2147483647}},
       false,
       0,
       20,
       1920,
       1040},
      {"stored size larger than the work area of the stored monitor",
       {{kPrimary, kRight}, QSize(3200, 1080), {kPrimary, QRect(1920, 0, 1280, 984)}},
       Window(10, 10, 734, 362),
       {{"width", 1500}, {"height", 1000}, {"monitor", 1}},
       false,
       1920,
       20,
       1280,
       984},
      {"negative stored size: the window keeps its own",
       one,
       Window(10, 10, 734, 362),
       {{"width", -100000}, {"height", -5}},
       false,
       585,
       339,
       750,
       401},
      {"zero stored size: the window keeps its own",
       one,
       Window(10, 10, 734, 362),
       {{"width", 0}, {"height", 0}, {"left", 2147483647}, {"top", -2147483647 - 1}},
       false,
       1820,
       -301,
       750,
       401},
      {"in the gap below the smaller monitor: brought onto the stored one",
       two,
       Window(10, 10, 734, 362),
       {{"left", 3000}, {"top", 1050}, {"monitor", 1}},
       false,
       3000,
       924,
       750,
       401},
      {"small window in a gap: all of it on the monitor",
       two,
       Window(10, 10, 24, 21),
       {{"left", 3000}, {"top", 1060}, {"monitor", 1}},
       false,
       3000,
       964,
       40,
       60},
      {"wholly in the gap yet on the desktop: brought onto the stored monitor",
       deepGap,
       Window(10, 10, 734, 362),
       {{"left", 2000}, {"top", 800}, {"monitor", 1}},
       false,
       2000,
       620,
       750,
       401},
      {"40 columns on one monitor, none on the other: brought onto the stored one",
       deepGap,
       Window(10, 10, 734, 362),
       {{"left", 1880}, {"top", 800}, {"monitor", 0}},
       false,
       1820,
       800,
       750,
       401},
      {"far above a monitor with a top panel: 100 rows on its work area",
       topPanel,
       Window(10, 10, 784, 561),
       {{"top", -3000}},
       false,
       (1920 - 800) / 2,
       40 + 100 - 600,
       800,
       600},
      {"far left of a monitor with a left panel: 100 columns on its work area",
       leftPanel,
       Window(10, 10, 784, 561),
       {{"left", -3000}},
       false,
       48 + 100 - 800,
       (1080 - 600) / 2,
       800,
       600},
      {"far left of and above the only monitor, which lies right of x = 0",
       onlyRight,
       Window(2000, 10, 784, 561),
       {{"left", -3000}, {"top", -3000}},
       false,
       1920 + 100 - 800,
       100 - 600,
       800,
       600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The maximized key is always present, so each case also checks that the flag is passed back
    // beside the bounds.
    MemoryStore store(c.stored, {{"maximized", c.storedMaximized}});
    const vok::RestoredPlacement p = vok::RestorePlacement(c.window, c.screens, QString(), store);
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(p.top, c.top);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.maximized, c.storedMaximized);
    // Restoring only reads the store.
    EXPECT_TRUE(store.writes.isEmpty());
  }
}

TEST(RestorePlacement, ReadsKeysBehindThePrefix) {
  // The prefix is joined to each key with no separator, so mainwidth is read and the plain width=1
  // is ignored; 734 plus the 16-pixel frame gives 750.
  MemoryStore store({{"mainwidth", 734}, {"width", 1}, {"mainleft", 7}}, {{"mainmaximized", true}});
  const vok::RestoredPlacement p = vok::RestorePlacement(
      Window(10, 10, 100, 100), {{kPrimary}, QSize(1920, 1080)}, "main", store);
  EXPECT_EQ(p.width, 750);
  EXPECT_EQ(p.left, 7);
  EXPECT_TRUE(p.maximized);
}

TEST(SavePlacement, WritesKeysInOrder) {
  const vok::ScreenFacts two{{kPrimary, kRight}, QSize(3200, 1080)};
  // A maximized window writes only maximized and monitor, so the bounds stored before maximizing
  // survive for the next restore.
  vok::WindowFacts maximized = Window(1920, 0, 1264, 985);
  maximized.maximized = true;
  struct Case {
    const char* name;
    vok::WindowFacts window;
    QString prefix;
    QStringList writes;
  };
  // Writes go in the order maximized, width, height, left, top, monitor: client size, then outer
  // position. The 716-wide window at 1500 has 420 columns on the primary and 296 on the right
  // monitor, so it is saved on monitor 0. A window on no monitor gets the nearest one.
  const Case cases[] = {
      {"normal window on the second monitor",
       Window(2000, 100, 734, 362),
       "",
       {"maximized=No", "width=734", "height=362", "left=2000", "top=100", "monitor=1"}},
      {"maximized window keeps the earlier bounds", maximized, "", {"maximized=Yes", "monitor=1"}},
      {"window mostly on the primary",
       Window(1500, 0, 700, 300),
       "w",
       {"wmaximized=No", "wwidth=700", "wheight=300", "wleft=1500", "wtop=0", "wmonitor=0"}},
      {"window on no monitor: the nearest",
       Window(5000, 2000, 100, 100),
       "",
       {"maximized=No", "width=100", "height=100", "left=5000", "top=2000", "monitor=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore store;
    vok::SavePlacement(c.window, two, c.prefix, store);
    EXPECT_EQ(store.writes, c.writes);
  }
}

// The monitor sharing the most area wins: 1800 to 2200 has 120 columns on the primary and 280 on
// the right monitor. A rectangle on no monitor goes to the nearest, and an empty list gives 0.
TEST(MonitorOf, PicksTheLargestOverlapOrTheNearest) {
  const QList<QRect> monitors{kPrimary, kRight, kLeft};
  EXPECT_EQ(vok::MonitorOf(QRect(1800, 0, 400, 300), monitors), 1);
  EXPECT_EQ(vok::MonitorOf(QRect(-200, 0, 150, 300), monitors), 2);
  EXPECT_EQ(vok::MonitorOf(QRect(100, 5000, 10, 10), monitors), 0);
  EXPECT_EQ(vok::MonitorOf(QRect(-5000, 0, 10, 10), monitors), 2);
  EXPECT_EQ(vok::MonitorOf(QRect(0, 0, 10, 10), {}), 0);
}

// The real widget and screens, through the settings file.
class FormPlacementTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The settings file sits beside the program file, so this override moves quenlivar.ini into
    // the temporary folder.
    vok::OverrideProgramFilePath(dir.filePath("quenlivar"));
  }
  // The override is process-wide; clearing it keeps later tests on the real program path.
  void TearDown() override { vok::OverrideProgramFilePath(QString()); }
  QByteArray Ini() const {
    QFile file(dir.filePath("quenlivar.ini"));
    // A missing file reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QTemporaryDir dir;
};

TEST_F(FormPlacementTest, RestoresAndSavesARealWindow) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QWidget form;
  form.resize(200, 100);
  vok::IniWriteInteger(QString(), "common", "width", 320);
  vok::IniWriteInteger(QString(), "common", "height", 240);
  vok::IniWriteInteger(QString(), "common", "left", 30);
  vok::IniWriteInteger(QString(), "common", "top", 40);
  // The client size and the frame's top-left corner come from the stored values.
  EXPECT_TRUE(vok::RestoreFormPlacement(&form, "common", QString()));
  EXPECT_EQ(form.size(), QSize(320, 240));
  EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(30, 40));
  EXPECT_FALSE(form.isMaximized());

  form.move(50, 60);
  EXPECT_TRUE(vok::SaveFormPlacement(&form, "common", QString()));
  // Keys already in the section keep their places and new ones follow. That is why maximized and
  // monitor come last, although saving writes maximized first.
  EXPECT_EQ(Ini(), "[common]\nwidth=320\nheight=240\nleft=50\ntop=60\nmaximized=No\nmonitor=0\n");

  QWidget fresh;
  fresh.resize(300, 200);
  // With the file gone and only maximized stored, the window keeps its size, is centred on the
  // primary screen and is put in the maximized state.
  QFile::remove(dir.filePath("quenlivar.ini"));
  vok::IniWriteBool(QString(), "common", "maximized", true);
  vok::RestoreFormPlacement(&fresh, "common", QString());
  EXPECT_EQ(fresh.size(), QSize(300, 200));
  EXPECT_EQ(fresh.pos(), QPoint(screen.left() + (screen.width() - 300) / 2,
                                screen.top() + (screen.height() - 200) / 2));
  EXPECT_TRUE(fresh.windowState().testFlag(Qt::WindowMaximized));
}

// Whatever the stored numbers, the window fits the screen's work area and
// at least 100 pixels of it each way lie on it.
TEST_F(FormPlacementTest, DamagedPlacementComesBackOnTheScreensWorkArea) {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  // The extremes of 32-bit values stand for damaged settings.
  constexpr int kMax = std::numeric_limits<int32_t>::max();
  constexpr int kMin = std::numeric_limits<int32_t>::min();
  const struct {
    const char* what;
    int width, height, left, top;
  } cases[] = {
      {"huge, far right and below", kMax, kMax, kMax, kMax},
      {"far left and above", 320, 240, kMin, kMin},
      {"far left", 320, 240, -100000, work.top()},
      {"far above", 320, 240, work.left(), -100000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget form;
    form.resize(200, 100);
    vok::IniWriteInteger(QString(), "common", "width", c.width);
    vok::IniWriteInteger(QString(), "common", "height", c.height);
    vok::IniWriteInteger(QString(), "common", "left", c.left);
    vok::IniWriteInteger(QString(), "common", "top", c.top);
    vok::RestoreFormPlacement(&form, "common", QString());
    EXPECT_LE(form.frameGeometry().width(), work.width());
    EXPECT_LE(form.frameGeometry().height(), work.height());
    EXPECT_GE(form.frameGeometry().intersected(work).width(), 100);
    EXPECT_GE(form.frameGeometry().intersected(work).height(), 100);
  }
}

TEST_F(FormPlacementTest, MinimizedWindowSavesItsNormalBounds) {
  QWidget form;
  form.setGeometry(40, 50, 320, 240);
  form.show();
  form.showMinimized();
  ASSERT_TRUE(form.isMinimized());
  vok::SaveFormPlacement(&form, "common", "m_");
  EXPECT_FALSE(vok::IniReadBool(QString(), "common", "m_maximized", true));
  EXPECT_EQ(vok::IniReadInteger(QString(), "common", "m_width", 0), 320);
  EXPECT_EQ(vok::IniReadInteger(QString(), "common", "m_height", 0), 240);
  // A minimized window saves its normal geometry: the client size, and as left the normal left
  // less the width of the frame's left border.
  EXPECT_EQ(vok::IniReadInteger(QString(), "common", "m_left", 0),
            form.normalGeometry().left() - (form.geometry().left() - form.frameGeometry().left()));
}

TEST_F(FormPlacementTest, SaveToAReadOnlySettingsFileRaises) {
  vok::IniWriteInteger(QString(), "common", "width", 1);
  const QByteArray before = Ini();
  // With the owner's read permission only, saving must raise EIniFileException and leave the
  // file's bytes as they were.
  ASSERT_TRUE(QFile::setPermissions(dir.filePath("quenlivar.ini"), QFileDevice::ReadOwner));
  QWidget form;
  EXPECT_THROW(vok::SaveFormPlacement(&form, "common", QString()), vok::EIniFileException);
  EXPECT_EQ(Ini(), before);
}

}  // namespace
