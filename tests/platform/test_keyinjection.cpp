// Synthesized keystrokes reach the focused control after the command returns.
#include "platform/keyinjection.h"
#include "tests/common/qtapplication.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// One key event as the filter saw it: its type, its key code and the object it reached.
struct Received {
  QEvent::Type type;
  int key;
  QObject* receiver;
};

// Records the key events that reach widgets of the window.
class Recorder : public QObject {
 public:
  // Events are kept in arrival order. Returning false lets each event go on to its widget, so more
  // than a press and a release may be recorded.
  std::vector<Received> events;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
      events.push_back({event->type(), static_cast<QKeyEvent*>(event)->key(), watched});
    return false;
  }
};

class KeyInjectionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qvtest::EnsureApplication(); }
  // The child takes StrongFocus so that setFocus can make it the focused control. The recorder
  // watches both the window and the child to tell which one received each key.
  void SetUp() override {
    child = new QWidget(&window);
    child->setFocusPolicy(Qt::StrongFocus);
    window.installEventFilter(&recorder);
    child->installEventFilter(&recorder);
  }
  QWidget window;
  QWidget* child = nullptr;
  Recorder recorder;
};

TEST_F(KeyInjectionTest, PressAndReleaseArriveAfterTheCommandReturns) {
  child->setFocus();
  platform::InjectKeyStroke(&window, Qt::Key_Down);
  // Nothing has arrived yet: the keystroke is only delivered once the event loop runs.
  EXPECT_TRUE(recorder.events.empty());
  QCoreApplication::processEvents();
  ASSERT_GE(recorder.events.size(), 2u);
  EXPECT_EQ(recorder.events.front().type, QEvent::KeyPress);
  EXPECT_EQ(recorder.events.front().receiver, child);
  const auto release = std::find_if(recorder.events.begin(), recorder.events.end(),
                                    [](const Received& r) { return r.type == QEvent::KeyRelease; });
  ASSERT_NE(release, recorder.events.end());
  EXPECT_EQ(release->key, Qt::Key_Down);
  EXPECT_EQ(release->receiver, child);
}

// No control has focus here, so exactly one press and one release must reach the window itself.
TEST_F(KeyInjectionTest, WithoutFocusedControlTheWindowGetsTheKeys) {
  platform::InjectKeyStroke(&window, Qt::Key_Up);
  QCoreApplication::processEvents();
  ASSERT_EQ(recorder.events.size(), 2u);
  EXPECT_EQ(recorder.events[0].type, QEvent::KeyPress);
  EXPECT_EQ(recorder.events[1].type, QEvent::KeyRelease);
  EXPECT_EQ(recorder.events[1].key, Qt::Key_Up);
  EXPECT_EQ(recorder.events[1].receiver, &window);
}

}  // namespace
