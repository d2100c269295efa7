// Window placement of a real top-level widget on the real screens, through
// the settings file: SaveFormPlacement and RestoreFormPlacement, declared
// in vok_ini.h with the rest of the settings file's routines. The
// arithmetic lives in placement.cpp.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "placement.h"
#include "vok_ini.h"

namespace vok {

namespace {

// Lets the placement arithmetic read and write its keys in one section of the settings document it
// is given; that document must outlive the store.
class IniPlacementStore : public PlacementStore {
 public:
  IniPlacementStore(IniDocument& settings, const QString& section)
      : fSettings(settings), fSection(section) {}
  bool ReadBool(const QString& key, bool def) override {
    return fSettings.ReadBool(fSection, key, def);
  }
  int32_t ReadInteger(const QString& key, int32_t def) override {
    return fSettings.ReadInteger(fSection, key, def);
  }
  void WriteBool(const QString& key, bool value) override {
    fSettings.WriteBool(fSection, key, value);
  }
  void WriteInteger(const QString& key, int32_t value) override {
    fSettings.WriteInteger(fSection, key, value);
  }

 private:
  IniDocument& fSettings;
  QString fSection;
};

// A minimized window reports its normal geometry, moved by its frame.
WindowFacts FactsOf(const QWidget& form) {
  const Qt::WindowStates state = form.windowState();
  const QRect frame = form.frameGeometry();
  const QRect client = form.geometry();
  WindowFacts facts{client.size(), frame, false};
  // A window that is both maximized and minimized counts as not maximized.
  facts.maximized = state.testFlag(Qt::WindowMaximized) && !state.testFlag(Qt::WindowMinimized);
  const QRect normal = form.normalGeometry();
  // For a minimized window the normal geometry stands in for the client, and the frame is rebuilt
  // around it with the current frame's offset and extra size: a client at (8,31) in a frame at
  // (0,0) puts a normal top-left of (100,100) in a frame at (92,69).
  if (state.testFlag(Qt::WindowMinimized) && normal.isValid()) {
    facts.client = normal.size();
    facts.frame = QRect(normal.topLeft() - (client.topLeft() - frame.topLeft()),
                        normal.size() + (frame.size() - client.size()));
  }
  return facts;
}

ScreenFacts CurrentScreens() {
  ScreenFacts screens;
  QRect desktop;
  for (const QScreen* screen : QGuiApplication::screens()) {
    screens.monitors.append(screen->geometry());
    screens.workAreas.append(screen->availableGeometry());
    // The desktop size is the bounding box of all monitors, gaps between them included.
    desktop = desktop.united(screen->geometry());
  }
  screens.desktop = desktop.size();
  return screens;
}

}  // namespace

// Works on a settings document of its own and commits it; the other overload leaves committing to
// its caller.
bool SaveFormPlacement(QWidget* form, const QString& section, const QString& prefix) {
  IniDocument settings;
  SaveFormPlacement(form, section, prefix, settings);
  settings.Commit();
  return true;
}

void SaveFormPlacement(QWidget* form, const QString& section, const QString& prefix,
                       IniDocument& settings) {
  IniPlacementStore store(settings, section);
  SavePlacement(FactsOf(*form), CurrentScreens(), prefix, store);
}

bool RestoreFormPlacement(QWidget* form, const QString& section, const QString& prefix) {
  IniDocument settings;
  IniPlacementStore store(settings, section);
  const WindowFacts facts = FactsOf(*form);
  const RestoredPlacement placement = RestorePlacement(facts, CurrentScreens(), prefix, store);
  // The restored size includes the frame, so the frame's thickness is taken off before the client
  // area is resized.
  const QSize frame = FrameThickness(facts);
  form->move(placement.left, placement.top);
  form->resize(placement.width - frame.width(), placement.height - frame.height());
  // Maximized is added to the current state only after the normal geometry is set.
  if (placement.maximized) form->setWindowState(form->windowState() | Qt::WindowMaximized);
  return true;
}

}  // namespace vok
