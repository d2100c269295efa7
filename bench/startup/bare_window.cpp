// The baseline of the start-up benchmark: a bare Qt program that shows an
// empty window of the given size at the screen's top-left corner.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
  window.setGeometry(0, 0, argc > 2 ? atoi(argv[1]) : 734, argc > 2 ? atoi(argv[2]) : 410);
  window.show();
  return QApplication::exec();
}
