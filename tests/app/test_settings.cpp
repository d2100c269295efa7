// The main window's entries in the settings file.
#include "app_test_support.h"

#include "support/errors.h"
#include "support/vok_ini.h"

#include <QRegularExpression>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using apptest::MainFormTest;

class SettingsTest : public MainFormTest {
 protected:
  // The key=value lines of one section, in the file's order.
  QStringList Section(const QString& name) const {
    // Lines are split on LF or CRLF and trimmed. Every header line sets `inside` anew, so only
    // lines under a header exactly equal to "[name]" are gathered, and the next header of any
    // other name ends the run. Blank lines are skipped. A section that appears twice contributes
    // the lines of both, in file order.
    QStringList lines;
    bool inside = false;
    for (const QString& raw : IniText().split(QRegularExpression(QStringLiteral("\r?\n")))) {
      const QString line = raw.trimmed();
      if (line.startsWith(QLatin1Char('['))) inside = line == QLatin1Char('[') + name + QLatin1Char(']');
      else if (inside && !line.isEmpty()) lines << line;
    }
    return lines;
  }
};

TEST_F(SettingsTest, WritesTheBandFirstRowAndFilesInOrder) {
  SetPicture(500, 400);
  // The stored x2 and y2 are one less than the corners given here: 499 becomes 498 and 399 becomes
  // 398. x1 and y1 stay as given.
  form->View().Select(0, 366, 499, 399);
  form->FFirstRowY = 120;
  // An 80-letter name is expected back in full after "file=", so the stored picture path is not
  // shortened.
  form->FLastPictureFilename = QStringLiteral("/charts/") + QString(80, QLatin1Char('p')) +
                               QStringLiteral(".png");
  form->FFilename = ProgramFile(QStringLiteral("my.chart"));
  form->SaveSettings();
  EXPECT_EQ(Section(QStringLiteral("selection")),
            (QStringList{QStringLiteral("x1=0"), QStringLiteral("y1=366"), QStringLiteral("x2=498"),
                         QStringLiteral("y2=398"), QStringLiteral("fy=120"),
                         QStringLiteral("file=") + form->FLastPictureFilename,
                         QStringLiteral("chart=") + form->FFilename}));
  EXPECT_TRUE(vok::IniReadBool(QString(), QStringLiteral("common"), QStringLiteral("panel"), false));
}

TEST_F(SettingsTest, NothingSelectedAndNoFirstRow) {
  // With nothing selected, the first four keys hold the largest 32-bit int for x1 and y1 and 0 for
  // x2 and y2. A missing first row is -1. Only the first five lines are compared, so later keys in
  // the section don't matter.
  form->View().ResetState();
  form->TitleBar1Items5Click();  // hides the panel
  form->SaveSettings();
  const QStringList selection = Section(QStringLiteral("selection"));
  ASSERT_GE(selection.size(), 5);
  EXPECT_EQ(selection.mid(0, 5),
            (QStringList{QStringLiteral("x1=2147483647"), QStringLiteral("y1=2147483647"),
                         QStringLiteral("x2=0"), QStringLiteral("y2=0"), QStringLiteral("fy=-1")}));
  EXPECT_TRUE(Section(QStringLiteral("common")).contains(QStringLiteral("panel=No")));
}

TEST_F(SettingsTest, PanelSwitchReachesTheFileOnlyWithTheNextWrite) {
  form->SaveSettings();
  // The switch alone leaves the file as the last save wrote it. Only the second SaveSettings turns
  // "Yes" into "No".
  form->TitleBar1Items5Click();
  EXPECT_TRUE(Section(QStringLiteral("common")).contains(QStringLiteral("panel=Yes")));
  form->SaveSettings();
  EXPECT_TRUE(Section(QStringLiteral("common")).contains(QStringLiteral("panel=No")));
}

// How many files were renamed into a folder and how many were opened for
// writing there, while the watcher lived.
class FolderWatch {
 public:
  // The non-blocking descriptor lets Count drain whatever events are queued and stop once read
  // finds none left. Only events after this constructor are seen.
  explicit FolderWatch(const QString& folder) : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(fd, folder.toLocal8Bit().constData(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~FolderWatch() { close(fd); }
  void Count(int& renamedInto, int& written) const {
    alignas(inotify_event) char buffer[64 * 1024];
    renamedInto = written = 0;
    // Each inotify record is a fixed header followed by `len` bytes of name, so the pointer steps
    // by both to reach the next record in the buffer.
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        renamedInto += (event->mask & IN_MOVED_TO) != 0;
        written += (event->mask & IN_CLOSE_WRITE) != 0;
        p += sizeof(inotify_event) + event->len;
      }
  }

 private:
  int fd;
};

TEST_F(SettingsTest, OneSaveReplacesTheFileOnce) {
  form->SaveSettings();  // the file exists from here on
  const QString before = IniText();
  form->View().Select(0, 10, 20, 30);
  // The watch starts after the first save, so only the second save's events are counted. That save
  // must show exactly one file closed after writing and one renamed into the folder.
  FolderWatch watch(programDir.path());
  form->SaveSettings();
  int renamedInto = 0, written = 0;
  watch.Count(renamedInto, written);
  EXPECT_EQ(renamedInto, 1);
  EXPECT_EQ(written, 1);
  EXPECT_NE(IniText(), before);
}

TEST_F(SettingsTest, RefusedSaveLeavesTheFileAsItWas) {
  form->SaveSettings();
  const QString before = IniText();
  const QString ini = vok::IniFileName();
  ASSERT_TRUE(QFile::exists(ini));
  // With the file made read-only, the save must throw the settings exception. The text must stay
  // byte for byte as the first save left it, even though the band and first row have changed
  // since.
  ASSERT_TRUE(QFile::setPermissions(ini, QFileDevice::ReadOwner));
  form->View().Select(0, 10, 20, 30);
  form->FFirstRowY = 7;
  EXPECT_THROW(form->SaveSettings(), vok::EIniFileException);
  EXPECT_EQ(IniText(), before);
}

}  // namespace
