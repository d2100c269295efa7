// PLACEHOLDER: to be replaced by the real program entry.
#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  return 0;
}
