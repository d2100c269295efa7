// Saves the help window's hot-key picture at its design size, 767 x 701
// pixels, opaque. Usage:
//   render_hotkeys <output.png>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "app/hotkeypicture.h"

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_hotkeys <output.png>\n");
    return 2;
  }
  if (!app::RenderHotKeyPicture(1, 1).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "render_hotkeys: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
