/*
 * Presents the data controller's shown rows to Qt's views and writes edits back through the
 * dataset. Controller signals drive it: a row reset or a changed column count resets the model, a
 * changed record refreshes one row. Reads go to the controller at the time of asking; apart from
 * the column count, only error messages are kept here. An edit passes from flags to setData, then
 * to the column's field, and its outcome shows up in the error roles.
 */
#include "platform/widgets/grid/KvGridModel.h"

#include "platform/db/dataset/KvDataSetError.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridEditProperties.h"

namespace {
// Store row in the upper 32 bits, column in the lower: row 2, column 3 gives 0x0000000200000003.
// The store row makes a message stay with its record when sorting or filtering moves it. The casts
// through quint32 keep a sign from spilling into the other half.
quint64 cellKey(int storeRow, int column) { return (static_cast<quint64>(static_cast<quint32>(storeRow)) << 32) | static_cast<quint32>(column); }
}  // namespace

KvGridModel::KvGridModel(KvGridDataController* c, QObject* parent) : QAbstractTableModel(parent), m_c(c) {
  m_columns = c->columnCount();
  connect(c, &KvGridDataController::rowsReset, this, [this] {
    beginResetModel();
    m_columns = m_c->columnCount();
    endResetModel();
  });
  // The column count may change only inside a model reset, so the cached m_columns is compared
  // with the controller's. With an equal count the headers alone are refreshed, which keeps the
  // views' selection and scroll position.
  connect(c, &KvGridDataController::layoutChanged, this, [this] {
    if (m_columns != m_c->columnCount()) {
      beginResetModel();
      m_columns = m_c->columnCount();
      endResetModel();
    } else {
      emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
    }
  });
  connect(c, &KvGridDataController::rowChanged, this, [this](int row) {
    // The controller may report a row that is not shown; Qt must not be given an index outside the
    // model.
    if (row >= 0 && row < rowCount() && m_columns > 0) emit dataChanged(index(row, 0), index(row, m_columns - 1));
  });
  connect(c, &KvGridDataController::rowsAppended, this, [this](int first, int last) {
    // The rows are in the controller already; tell the views in one go.
    beginInsertRows({}, first, last);
    endInsertRows();
  });
}

int KvGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_c->rowCount(); }
// Answers from the cached count, so views see the old number until the reset is announced.
int KvGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_columns; }

QVariant KvGridModel::data(const QModelIndex& index, int role) const {
  // A view may still ask with an index from before the rows shrank, so both bounds are tested
  // against the controller.
  if (!index.isValid() || index.row() >= m_c->rowCount() || index.column() >= m_c->columnCount()) return {};
  const int r = index.row(), c = index.column();
  const bool footer = m_c->isGroupFooterRow(r);
  // Footers count as group rows too, so GroupRowRole is true for both.
  const bool group = footer || m_c->isGroupRow(r);  // no record behind the row
  switch (role) {
    case Qt::DisplayRole:
      if (footer) return m_c->groupFooterText(r, c);
      // The whole heading, summaries included, sits in column 0; the other cells of a group row
      // are empty.
      if (group) return c == 0 ? m_c->groupRowText(r) : QVariant();
      return m_c->displayText(r, c);
    case Qt::EditRole: return group ? QVariant() : QVariant(m_c->editText(r, c));
    case NullRole: return group ? true : m_c->isNull(r, c);
    case ValueRole: return group ? QVariant() : m_c->value(r, c);
    case GroupRowRole: return group;
    case StoreRowRole: return m_c->storeRow(r);
    case LevelRole: return m_c->rowLevel(r);
    case RecordIdRole: return m_c->recordId(r);
    case ErrorRole:
    case Qt::ToolTipRole: {
      const QString e = cellError(r, c);
      // An invalid variant rather than an empty text, so that Qt shows no tooltip and the view can
      // test for an error.
      return e.isEmpty() ? QVariant() : QVariant(e);
    }
    case Qt::TextAlignmentRole: {
      const KvField* f = m_c->column(c)->field;
      if (!f || group) return int(Qt::AlignLeft | Qt::AlignVCenter);
      if (f->alignment() == taRightJustify) return int(Qt::AlignRight | Qt::AlignVCenter);
      if (f->alignment() == taCenter) return int(Qt::AlignHCenter | Qt::AlignVCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default: return {};
  }
}

QVariant KvGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= m_c->columnCount()) return {};
  if (role == Qt::DisplayRole) return m_c->column(section)->headerText();
  return {};
}

Qt::ItemFlags KvGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!m_c->isDataRow(index.row())) return f;
  const KvGridColumn* col = m_c->column(index.column());
  KvDataSet* ds = m_c->dataSet();
  // Lookup and calculated fields are never editable here, nor is a column without a field. The
  // null test on the field comes before its uses.
  const bool ro = col->readOnly || !col->field || (col->field->readOnly() && col->field->fieldKind() == fkData) ||
                  col->field->fieldKind() == fkLookup || col->field->fieldKind() == fkCalculated ||
                  (col->properties && col->properties->readOnly());
  if (m_editable && !ro && ds && ds->canModify()) f |= Qt::ItemIsEditable;
  return f;
}

bool KvGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable)) return false;
  KvDataSet* ds = m_c->dataSet();
  KvGridColumn* col = m_c->column(index.column());
  // Taken before the write, because posting may re-sort the rows; a message must be filed under
  // the record that was edited.
  const int sr = m_c->storeRow(index.row());
  try {
    // Field writes go to the dataset's current record, so the row has to become current first.
    // Inside the try, so that a refusal to leave the previous record is reported on this cell.
    m_c->setFocusedRow(index.row());
    // A record already being edited or inserted is carried on with.
    if (ds->state() == dsBrowse) {
      if (KvDataSource* src = m_c->dataSource(); src && src->autoEdit()) ds->edit();
      else ds->edit();
    }
    // The column's properties get the first chance to write. If they decline, text goes through
    // setText, for the field to interpret, and other types go in through setValue.
    if (col->properties && col->properties->writeValue(col->field, value)) {
      // the column's kind wrote the value (a lookup's key fields and text)
    } else if (value.metaType().id() == QMetaType::QString) {
      col->field->setText(value.toString());
    } else {
      col->field->setValue(value);
    }
    if (col->properties && col->properties->immediatePost()) ds->post();
    // Reached only when the write and the post, if asked for, have succeeded; an older message
    // stays until then.
    m_errors.remove(cellKey(sr, index.column()));
  } catch (...) {
    // No exception leaves setData: Qt gets false, the message is stored, and dataChanged makes the
    // view ask for ErrorRole. The edit is not cancelled here, so the user can correct the value.
    m_errors.insert(cellKey(sr, index.column()), kvErrorMessage(std::current_exception()));
    emit dataChanged(index, index);
    return false;
  }
  emit dataChanged(index, index);
  return true;
}

bool KvGridModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && m_c->canFetchMore(); }
void KvGridModel::fetchMore(const QModelIndex& parent) {
  if (!parent.isValid()) m_c->fetchMore();
}

QString KvGridModel::cellError(int row, int column) const {
  const int sr = m_c->storeRow(row);
  if (sr < 0) return {};
  return m_errors.value(cellKey(sr, column));
}

// Emits no dataChanged, so the caller has to see to the repaint.
void KvGridModel::clearCellError(int row, int column) {
  const int sr = m_c->storeRow(row);
  if (sr >= 0) m_errors.remove(cellKey(sr, column));
}
