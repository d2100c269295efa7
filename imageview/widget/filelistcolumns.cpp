#include "imageview/widget/filelistcolumns.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <numeric>

namespace iv {

namespace {

// Sizes the columns of `list` from what its rows and headings need now;
// a list too narrow for them widens `dialog`, never past the screen.
void FitColumns(QFileDialog& dialog, QTreeView& list) {
  QHeaderView* header = list.header();
  // The tree view hides its own measure; the item view's is public.
  const QAbstractItemView& view = list;
  const int count = header->count();
  if (count == 0) return;
  std::vector<int> contents(static_cast<size_t>(count));
  for (int column = 0; column < count; ++column)
    contents[static_cast<size_t>(column)] =
        header->isSectionHidden(column)
            ? 0
            : std::max(view.sizeHintForColumn(column), header->sectionSizeHint(column));
  const int room = list.viewport()->width();
  const std::vector<int> widths = FileColumnWidths(contents, room);
  for (int column = 0; column < count; ++column)
    if (!header->isSectionHidden(column))
      header->resizeSection(column, widths[static_cast<size_t>(column)]);

  const int missing = std::accumulate(contents.begin(), contents.end(), 0) - room;
  const QScreen* screen = dialog.screen();
  if (missing <= 0 || !screen || !dialog.isVisible()) return;
  const QRect available = screen->availableGeometry();
  QRect frame = dialog.geometry();
  frame.setWidth(std::min(frame.width() + missing, available.width()));
  if (frame.width() <= dialog.width()) return;
  if (frame.right() > available.right()) frame.moveRight(available.right());
  if (frame.left() < available.left()) frame.moveLeft(available.left());
  dialog.setGeometry(frame);
}

// Refits the list once the events of the moment are handled: a folder's
// entries arrive and change in bursts. Once the user sizes a column by hand,
// the columns stay as the user left them.
class TColumnFitter : public QObject {
 public:
  TColumnFitter(QFileDialog& dialog, QTreeView& list)
      : QObject(&list), fDialog(dialog), fList(list) {
    fPending.setSingleShot(true);
    fPending.setInterval(0);
    connect(&fPending, &QTimer::timeout, this, [this] {
      fFitting = true;
      FitColumns(fDialog, fList);
      fFitting = false;
    });
    connect(list.header(), &QHeaderView::sectionResized, this, [this] {
      if (!fFitting) fSizedByHand = true;
    });
    QAbstractItemModel* model = list.model();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { Refit(); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { Refit(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { Refit(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { Refit(); });
    connect(&dialog, &QFileDialog::directoryEntered, this, [this] { Refit(); });
    list.viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) Refit();
    return QObject::eventFilter(watched, event);
  }

 private:
  void Refit() {
    if (!fSizedByHand) fPending.start();
  }

  QFileDialog& fDialog;
  QTreeView& fList;
  QTimer fPending;
  bool fFitting = false;
  bool fSizedByHand = false;
};

}  // namespace

std::vector<int> FileColumnWidths(const std::vector<int>& contents, int room) {
  std::vector<int> widths = contents;
  if (widths.empty()) return widths;
  const int others = std::accumulate(contents.begin() + 1, contents.end(), 0);
  widths[0] = std::max(room - others, std::min(contents[0], room / 2));
  return widths;
}

void FitFileListColumns(QFileDialog& dialog) {
  auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!list || !list->model()) return;
  new TColumnFitter(dialog, *list);
}

}  // namespace iv
