/*
 * Shows rows of text under titled columns in a QTreeView made to look like a flat table, while the
 * rows themselves live in a State shared by the ListView and its Model. The Model reads State only
 * when the view asks for data. Each write from the unit changes State between a pair of model
 * signals (reset, layout change, insert) or follows it with a data or header change, so the view
 * reads the rows again. The writing flag in State and the widget's pressing flag decide whether a
 * change of current row raises RowPicked. Where model() finds no view, writes change State alone.
 */
#include "platform/list_view.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTreeView>

namespace platform {
namespace {

// Passes the length explicitly, so the text need not end in a null character; the bytes are read
// as UTF-8.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Left breaks out to the default below, so every alignment but Centre is also centred vertically.
Qt::Alignment ToQt(Alignment a) {
  switch (a) {
    case Alignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case Alignment::Centre: return Qt::AlignCenter;
    case Alignment::Left: break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// A static empty string, so that CellText can return a reference that stays valid for a cell that
// does not exist.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

}  // namespace

// What the unit and its widget share: the rows, the columns and the current row. The widget's model
// reads the rows from here, so the unit keeps them when the widget is gone.
struct ListView::State {
  std::vector<ListColumn> columns;
  std::vector<ListRow> rows;
  // Follows the view's current index through currentRowChanged; SetRows and SetCurrentRow also
  // write it, since without a view no signal would.
  int current = -1;
  bool writing = false;  // the program is changing the rows or the current row: no RowPicked
};

class ListView::Model : public QAbstractTableModel {
 public:
  explicit Model(std::shared_ptr<State> state) : state_(std::move(state)) {}

  // Only the invisible root has children, which keeps the tree one level deep, a plain list.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(state_->rows.size());
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(state_->columns.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const auto column = static_cast<std::size_t>(index.column());
    if (role == Qt::DisplayRole) {
      // The view asks only for rows below rowCount, so the row is not checked. A row with 1 cell
      // in a 3-column list shows "" in columns 1 and 2.
      const ListRow& row = state_->rows[static_cast<std::size_t>(index.row())];
      return column < row.cells.size() ? Q(row.cells[column]) : QString();
    }
    if (role == Qt::TextAlignmentRole && column < state_->columns.size()) {
      return QVariant::fromValue(ToQt(state_->columns[column].alignment));
    }
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(state_->columns.size())) {
      return {};
    }
    const ListColumn& c = state_->columns[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) return Q(c.title);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(ToQt(c.alignment));
    return {};
  }

  // These wrappers let ListView call the model's protected notifications.
  void BeginReset() { beginResetModel(); }
  void EndReset() { endResetModel(); }
  // A layout change, unlike a reset, leaves the view's current index, selection and scroll
  // position as they were, which is what RewriteRows relies on.
  void BeginRewrite() { emit layoutAboutToBeChanged(); }
  void EndRewrite() { emit layoutChanged(); }
  void BeginAppend(int row) { beginInsertRows(QModelIndex(), row, row); }
  void EndAppend() { endInsertRows(); }
  void CellChanged(int row, int column) {
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
  }
  void TitleChanged(int column) { emit headerDataChanged(Qt::Horizontal, column, column); }

 private:
  std::shared_ptr<State> state_;
};

namespace {

// The view: tells a click on a row apart from a move with the keys, so that each raises RowPicked once.
class ListWidget : public QTreeView {
 public:
  std::function<void(bool onRow)> Pressed;
  bool pressing = false;

 protected:
  // pressing stays true while the base class handles the click, so the currentRowChanged that the
  // click causes is ignored. Pressed then reports the click once, also on the row already current,
  // where no currentRowChanged comes at all.
  void mousePressEvent(QMouseEvent* event) override {
    pressing = true;
    QTreeView::mousePressEvent(event);
    pressing = false;
    if (event->button() == Qt::LeftButton && Pressed) Pressed(indexAt(event->position().toPoint()).isValid());
  }
};

}  // namespace

ListView::ListView() : state_(std::make_shared<State>()) {}
ListView::~ListView() = default;

ListView::Model* ListView::model() const {
  auto* view = qobject_cast<QTreeView*>(widget_.data());
  return view ? static_cast<Model*>(view->model()) : nullptr;
}

void ListView::Create(Window& window, const ListViewDesign& design) {
  state_->columns = design.columns;
  state_->rows.clear();
  state_->current = -1;
  auto* view = new ListWidget;
  auto* model = new Model(state_);
  // Parented to the view, the model is deleted with it; State survives through the unit's own
  // shared pointer.
  model->setParent(view);
  view->setModel(model);
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setUniformRowHeights(true);  // a list of many rows is laid out without measuring each
  view->setAllColumnsShowFocus(true);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSortingEnabled(false);
  QHeaderView* header = view->header();
  header->setStretchLastSection(false);
  header->setSectionsClickable(true);
  header->setSectionsMovable(false);
  // Lets a design's column be as narrow as 1 pixel; a larger minimum would widen it.
  header->setMinimumSectionSize(1);
  for (std::size_t i = 0; i < design.columns.size(); ++i) {
    header->resizeSection(static_cast<int>(i), design.columns[i].width);
  }
  // When Attach fails, nothing is connected, so the view raises no events.
  if (!Attach(window, view, design.place, design.visible, design.font)) return;

  QObject::connect(header, &QHeaderView::sectionClicked, context(), [this](int column) {
    if (ColumnHeaderClicked) ColumnHeaderClicked(column);
  });
  QObject::connect(view, &QAbstractItemView::doubleClicked, context(), [this](const QModelIndex& index) {
    if (index.isValid() && DoubleClicked) DoubleClicked();
  });
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, context(),
                   [this, view](const QModelIndex& current, const QModelIndex&) {
                     // current is updated before the checks below, so CurrentRow follows every
                     // change, including those from code and from clicks.
                     state_->current = current.isValid() ? current.row() : -1;
                     if (state_->writing || view->pressing || !current.isValid()) return;
                     if (RowPicked) RowPicked();
                   });
  // Key moves reach RowPicked through currentRowChanged above; clicks reach it only here.
  view->Pressed = [this](bool onRow) {
    if (onRow && RowPicked) RowPicked();
  };
}

int ListView::ColumnCount() const { return static_cast<int>(state_->columns.size()); }

std::string ListView::ColumnTitle(int column) const {
  if (column < 0 || column >= ColumnCount()) return {};
  return state_->columns[static_cast<std::size_t>(column)].title;
}

void ListView::SetColumnTitle(int column, std::string_view title) {
  if (column < 0 || column >= ColumnCount()) return;
  state_->columns[static_cast<std::size_t>(column)].title = std::string(title);
  if (Model* m = model()) m->TitleChanged(column);
}

int ListView::RowCount() const { return static_cast<int>(state_->rows.size()); }

const std::string& ListView::CellText(int row, int column) const {
  if (row < 0 || row >= RowCount() || column < 0) return EmptyText();
  const ListRow& r = state_->rows[static_cast<std::size_t>(row)];
  return static_cast<std::size_t>(column) < r.cells.size() ? r.cells[static_cast<std::size_t>(column)] : EmptyText();
}

void ListView::SetCellText(int row, int column, std::string_view text) {
  if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return;
  ListRow& r = state_->rows[static_cast<std::size_t>(row)];
  // A short row grows when written: setting column 3 of a row with 1 cell gives it 4 cells, the
  // middle ones "".
  if (r.cells.size() <= static_cast<std::size_t>(column)) r.cells.resize(static_cast<std::size_t>(column) + 1);
  r.cells[static_cast<std::size_t>(column)] = std::string(text);
  if (Model* m = model()) m->CellChanged(row, column);
}

std::int32_t ListView::ItemData(int row) const {
  return row >= 0 && row < RowCount() ? state_->rows[static_cast<std::size_t>(row)].itemData : 0;
}

void ListView::SetItemData(int row, std::int32_t data) {
  if (row >= 0 && row < RowCount()) state_->rows[static_cast<std::size_t>(row)].itemData = data;
}

void ListView::DeleteAllRows() { SetRows({}); }

int ListView::AppendRow(std::string_view firstCell, std::int32_t itemData) {
  const int row = RowCount();
  Model* m = model();
  if (m) m->BeginAppend(row);
  ListRow r;
  // At least one cell, so that cells[0] exists even in a list with no columns.
  r.cells.resize(std::max<std::size_t>(1, state_->columns.size()));
  r.cells[0] = std::string(firstCell);
  r.itemData = itemData;
  state_->rows.push_back(std::move(r));
  if (m) m->EndAppend();
  return row;
}

void ListView::SetRows(std::vector<ListRow> rows) {
  Model* m = model();
  // writing is set before the reset begins, so any currentRowChanged raised while the rows are
  // replaced raises no RowPicked.
  state_->writing = true;
  if (m) m->BeginReset();
  state_->rows = std::move(rows);
  state_->current = -1;
  if (m) m->EndReset();
  state_->writing = false;
}

void ListView::RewriteRows(std::vector<ListRow> rows) {
  // A different number of rows cannot keep their places, so a full reset is done instead and no
  // row stays current.
  if (rows.size() != state_->rows.size()) return SetRows(std::move(rows));
  Model* m = model();
  state_->writing = true;
  if (m) m->BeginRewrite();
  state_->rows = std::move(rows);
  if (m) m->EndRewrite();
  state_->writing = false;
}

const std::vector<ListRow>& ListView::Rows() const { return state_->rows; }

int ListView::CurrentRow() const { return state_->current; }

void ListView::SetCurrentRow(int row) {
  // -1 clears the current row; any other row outside the list is ignored.
  if (row < -1 || row >= RowCount()) return;
  auto* view = qobject_cast<QTreeView*>(widget_.data());
  state_->writing = true;
  if (view) {
    if (row < 0) {
      view->selectionModel()->clear();
    } else {
      // Code that makes a row current scrolls on its own (EnsureRowVisible) where it wants the row seen;
      // the view's own scrolling to a new current item stays for the user's clicks and keys.
      const bool autoScroll = view->hasAutoScroll();
      // Auto-scroll is turned off only while the current index is set and is then restored, so the
      // list stays where it is.
      view->setAutoScroll(false);
      view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      view->setAutoScroll(autoScroll);
    }
  }
  state_->current = row;
  state_->writing = false;
}

void ListView::EnsureRowVisible(int row) {
  auto* view = qobject_cast<QTreeView*>(widget_.data());
  if (!view || row < 0 || row >= RowCount()) return;
  view->scrollTo(view->model()->index(row, 0), QAbstractItemView::EnsureVisible);
}

}  // namespace platform
