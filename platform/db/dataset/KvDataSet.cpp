/*
 * Implements an in-memory dataset with a cursor over rows that descendants fetch. Rows live in
 * m_rows under fixed numbers; m_view lists the numbers of the visible rows in sort order, and
 * m_cur is an index into m_view, not a row number. Edits go to a hidden scratch row, m_editRow,
 * and reach the real row only in doPost. m_state decides which row field access means, so code
 * that switches it for a callback must restore it. Most public operations start with
 * checkBrowseMode, which posts or cancels a pending edit, and end with data events for the
 * attached data sources.
 */
#include "platform/db/dataset/KvDataSet.h"

#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvAggregate.h"
#include "platform/base/KvDecimal.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvDataSetExpr.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvField.h"

#include <algorithm>
#include <cstring>

namespace {

// Blank parts are dropped and names trimmed, so "A; ;B " gives A and B.
QStringList splitNames(const QString& names) {
  QStringList out;
  for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString t = n.trimmed();
    if (!t.isEmpty()) out << t;
  }
  return out;
}

// With one key field the value is wrapped as it stands, even if it is a list. With several, a list
// supplies one value per field; a lone value serves the first field and the callers' value(i)
// yields an invalid QVariant for the rest.
QVariantList asValueList(const QVariant& v, int count) {
  if (count == 1) return {v};
  if (v.metaType().id() == QMetaType::QVariantList) return v.toList();
  return {v};
}

// Turns a row's update status into the matching bit of m_filterChanges, which rowVisible tests.
int statusFlag(std::uint8_t status) {
  switch (status) {
    case usModified: return rtModified;
    case usInserted: return rtInserted;
    case usDeleted: return rtDeleted;
    default: return rtUnmodified;
  }
}

}  // namespace

KvDataSet::KvDataSet(QObject* parent) : QObject(parent), m_rows(std::make_shared<KvRowSet>()) {
  KvDecimal::registerMetaType();
}

KvDataSet::~KvDataSet() {
  // Fields and aggregates are children: they go after this body and must not reach back.
  for (KvField* f : std::as_const(m_fields)) f->m_dataSet = nullptr;
  for (KvAggregate* a : std::as_const(m_aggregates)) a->detach();
  // Data sources outlive nothing of ours: they only lose the dataset.
  for (const auto& ds : std::as_const(m_dataSources))
    if (ds) ds->datasetDestroyed();
}

// --- fields ---------------------------------------------------------------

KvField* KvDataSet::findField(const QString& name) const {
  for (KvField* f : m_fields)
    if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0) return f;
  return nullptr;
}

KvField* KvDataSet::fieldByName(const QString& name) const {
  // Raises an error instead of returning null, so callers use the result unchecked; findField is
  // the variant for names that may be absent.
  KvField* f = findField(name);
  if (!f) kvDatabaseError(QStringLiteral("Nie znaleziono pola '%1'").arg(name));
  return f;
}

QList<KvField*> KvDataSet::fieldsByNames(const QString& names) const {
  QList<KvField*> out;
  for (const QString& n : splitNames(names)) out << fieldByName(n);
  return out;
}

QVariant KvDataSet::fieldValues(const QString& names) const {
  const QList<KvField*> fs = fieldsByNames(names);
  // One name gives the plain value, several give a list in the order of the names, the same shape
  // that locate and lookup take for key values.
  if (fs.size() == 1) return fs.front()->value();
  QVariantList out;
  for (KvField* f : fs) out << f->value();
  return out;
}

void KvDataSet::clearFields() {
  if (active()) kvDatabaseError(QStringLiteral("Nie można usunąć pól otwartego zbioru danych"));
  // The member lists are emptied and each field's dataset pointer is cleared before the delete, so
  // a field being destroyed cannot reach back into a half-cleared dataset.
  const QList<KvField*> fs = m_fields;
  m_fields.clear();
  m_defaultFields.clear();
  for (KvField* f : fs) {
    f->m_dataSet = nullptr;
    delete f;
  }
  dataEvent(deFieldListChange);
}

// Creates fields from the definitions when none exist, then gives each stored field a column in a
// fresh row set. Since this replaces m_rows, it has to run before any row is added.
void KvDataSet::bindFields() {
  const bool createDefaults = m_fields.isEmpty();
  if (createDefaults) {
    for (const KvFieldDef& d : std::as_const(m_fieldDefs)) {
      KvField* f = KvField::create(d.dataType, this);
      f->m_dataSet = this;
      f->setFieldName(d.name);
      if (d.dataType == ftBCD || d.dataType == ftFMTBcd) {
        f->setPrecision(d.precision);
        f->setSize(d.size);
      } else if (d.dataType != ftCurrency) {
        f->setSize(d.size);
      }
      f->setRequired(d.required);
      f->setReadOnly(d.readOnly);
      f->setOrigin(d.origin);
      if (d.inKey) f->setProviderFlags(f->providerFlags() | pfInKey);
      if (d.autoIncrement) f->setAutoGenerateValue(arAutoInc);
      m_fields.append(f);
    }
    // Marks these fields as made at open, so unbindFields deletes them at close and keeps the ones
    // that were there before.
    m_defaultFields.assign(m_fields.size(), true);
  }
  resetRows(false);
  m_defColumns.assign(m_fieldDefs.size(), -1);
  m_hasCalcFields = false;
  for (KvField* f : std::as_const(m_fields)) {
    switch (f->fieldKind()) {
      // A data field must match a definition by name, ignoring case. Its field number is the
      // definition's position plus one, and m_defColumns maps the definition back to the store
      // column, with -1 for definitions no field uses.
      case fkData: {
        int def = -1;
        for (int i = 0; i < m_fieldDefs.size(); ++i)
          if (m_fieldDefs[i].name.compare(f->fieldName(), Qt::CaseInsensitive) == 0) {
            def = i;
            break;
          }
        if (def < 0) kvDatabaseError(QStringLiteral("Nie znaleziono pola '%1'").arg(f->fieldName()));
        const int col = m_rows->store().addColumn(kvStoreKindOf(f->dataType()));
        m_defColumns[static_cast<size_t>(def)] = col;
        f->bind(col, def + 1);
        break;
      }
      case fkCalculated:
      case fkLookup:
      case fkInternalCalc:
        // Calculated and lookup values are stored per row like data, with field number 0 because
        // no definition stands behind them.
        f->bind(m_rows->store().addColumn(kvStoreKindOf(f->dataType())), 0);
        m_hasCalcFields = true;
        break;
      // No store column: the value comes from a KvAggregate, and code that needs a column tests
      // for storeColumn() < 0.
      case fkAggregate: f->bind(-1, 0); break;
    }
  }
  // A handler alone is enough to make calculateFields run, even without any calculated field.
  if (OnCalcFields) m_hasCalcFields = true;
}

void KvDataSet::unbindFields() {
  for (KvField* f : std::as_const(m_fields)) {
    f->bind(-1, 0);
    f->refreshLookupList();
  }
  // Fields made at open go with the close.
  QList<KvField*> keep;
  std::vector<bool> keepDefault;
  // Default fields are deleted with their dataset pointer cleared first; the others are kept, now
  // unbound, for the next open.
  for (int i = 0; i < m_fields.size(); ++i) {
    if (i < static_cast<int>(m_defaultFields.size()) && m_defaultFields[static_cast<size_t>(i)]) {
      m_fields[i]->m_dataSet = nullptr;
      delete m_fields[i];
    } else {
      keep << m_fields[i];
      keepDefault.push_back(false);
    }
  }
  m_fields = keep;
  m_defaultFields = keepDefault;
}

// --- value access ----------------------------------------------------------

int KvDataSet::activeRow() const {
  // Maps the state to the row that field access means: the row set by a callback's caller, the
  // scratch row while editing, else the row under the cursor. Returns -1 when there is no such
  // row.
  switch (m_state) {
    case dsCalcFields:
    case dsInternalCalc:
    case dsFilter:
      return m_tempRow;
    case dsEdit:
    case dsInsert:
      return m_editRow;
    case dsBrowse:
    case dsOldValue:
    case dsCurValue:
    case dsNewValue:
    case dsBlockRead:
      return (m_cur >= 0 && m_cur < static_cast<int>(m_view.size())) ? m_view[static_cast<size_t>(m_cur)] : -1;
    default:
      return -1;
  }
}

QVariant KvDataSet::fieldValue(const KvField* f) const {
  // The common case first: a stored field of the record under the cursor.
  if (m_state == dsBrowse && f->fieldKind() != fkAggregate && f->storeColumn() >= 0 && m_cur >= 0 &&
      m_cur < static_cast<int>(m_view.size()))
    return m_rows->store().value(m_view[static_cast<size_t>(m_cur)], f->storeColumn());
  return otherFieldValue(f);
}

QVariant KvDataSet::otherFieldValue(const KvField* f) const {
  if (f->fieldKind() == fkAggregate) {
    KvAggregate* a = findAggregate(f->fieldName());
    // The aggregate is created on the first read and found by name afterwards. addAggregate leaves
    // it inactive, so it has to be switched on here before it can give a value.
    if (!a && !f->defaultExpression().trimmed().isEmpty()) {
      // An aggregate field brings its own aggregate: its expression is the field's DefaultExpression.
      a = const_cast<KvDataSet*>(this)->addAggregate(f->fieldName(), f->defaultExpression());
      a->setActive(true);
    }
    return a ? a->value() : kvNull();
  }
  const int row = activeRow();
  if (row < 0 || f->storeColumn() < 0) return kvNull();
  return m_rows->store().value(row, f->storeColumn());
}

bool KvDataSet::fieldIsNull(const KvField* f) const {
  // An aggregate has no column to test, so its value is computed and checked; stored fields ask
  // the store directly.
  if (f->fieldKind() == fkAggregate) return kvIsEmptyOrNull(fieldValue(f));
  const int row = activeRow();
  if (row < 0 || f->storeColumn() < 0) return true;
  return m_rows->store().isNull(row, f->storeColumn());
}

QVariant KvDataSet::fieldOldValue(const KvField* f) const {
  // Reads the view row rather than the scratch row, so during an edit this still shows the state
  // before the edit. If the row was modified by an earlier post, the copy kept by doPost is used
  // instead. Inserted rows have no old value.
  if (f->storeColumn() < 0 || m_cur < 0 || m_cur >= static_cast<int>(m_view.size())) return kvNull();
  if (m_state == dsInsert) return kvNull();
  const int row = m_view[static_cast<size_t>(m_cur)];
  if (m_rows->status(row) == usInserted) return kvNull();
  // (a clone may not have taken up the source's copy of the old values yet)
  const int orig = m_rows->original(row);
  return m_rows->store().value(orig >= 0 && orig < m_rows->rowCount() ? orig : row, f->storeColumn());
}

QVariant KvDataSet::fieldNewValue(const KvField* f) const { return fieldValue(f); }

// Callback states may write too, since handlers fill fields there. The read-only and lookup checks
// apply only in dsEdit and dsInsert, so OnCalcFields can still set a read-only field.
void KvDataSet::checkEditing(const KvField* f) const {
  switch (m_state) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsInternalCalc:
    case dsFilter:
    case dsNewValue:
      break;
    default:
      kvDatabaseError(QStringLiteral("Zbiór danych nie jest w trybie edycji ani wstawiania"));
  }
  if (f->storeColumn() < 0) kvDatabaseError(QStringLiteral("Nie można modyfikować pola '%1'").arg(f->displayName()));
  if ((m_state == dsEdit || m_state == dsInsert) &&
      ((f->fieldKind() == fkData && f->readOnly()) || f->fieldKind() == fkLookup))
    kvDatabaseError(QStringLiteral("Pole '%1' nie może być modyfikowane").arg(f->displayName()));
}

void KvDataSet::setFieldValue(KvField* f, const QVariant& value) {
  checkEditing(f);
  const QVariant v = (m_emptyStringsAsNull && value.metaType().id() == QMetaType::QString && value.toString().isEmpty())
                         ? kvNull()
                         : value;
  const int row = activeRow();
  const int col = f->storeColumn();
  // Writes from a calculation or filter handler go straight to the store: no validation, no events
  // and no m_modified, since they are not edits by the user.
  if (m_state == dsCalcFields || m_state == dsInternalCalc || m_state == dsFilter) {
    m_rows->store().setValue(row, col, v);
    return;
  }
  // Validate with the new value visible, keep the old one to restore on refusal.
  const QVariant before = m_rows->store().value(row, col);
  m_rows->store().setValue(row, col, v);
  try {
    if (f->OnValidate) f->OnValidate(f);
    if (m_constraintsEnabled && m_state != dsSetKey) checkConstraints(ctAtColumnChange);
  } catch (...) {
    m_rows->store().setValue(row, col, before);
    throw;
  }
  // Changes to plain calculated fields do not mark the record as modified, so they alone do not
  // make checkBrowseMode post it.
  if (f->fieldKind() == fkData || f->fieldKind() == fkInternalCalc) m_modified = true;
  // Recalculates before the events go out, so listeners to deFieldChange and OnChange already see
  // calculated values that match the new one.
  if (m_autoCalcFields && m_hasCalcFields && m_state != dsSetKey) calculateFields(row);
  invalidateAggregates();
  dataEvent(deFieldChange, f);
  if (f->OnChange) f->OnChange(f);
}

// --- calculated fields -----------------------------------------------------

void KvDataSet::calculateFields(int row) {
  if (!m_hasCalcFields || row < 0) return;
  // While m_state is dsCalcFields and m_tempRow names the row, field access reads and writes that
  // row whatever the cursor is on. Both are saved and put back, also on an exception, because this
  // runs in the middle of edits and fetches.
  const TDataSetState saved = m_state;
  const int savedTemp = m_tempRow;
  m_tempRow = row;
  m_state = dsCalcFields;
  try {
    for (KvField* f : std::as_const(m_fields)) {
      // Cleared first, so a value the handler does not set this time is null instead of left over
      // from the previous calculation.
      if (f->fieldKind() == fkCalculated) m_rows->store().setNull(row, f->storeColumn());
      if (f->fieldKind() != fkLookup) continue;
      QVariant keys;
      const QList<KvField*> keyFields = fieldsByNames(f->keyFields());
      // Fields are handled in list order, so a lookup keyed by another lookup field sees its new
      // value only if that field comes earlier.
      if (keyFields.size() == 1) {
        keys = keyFields.front()->value();
      } else {
        QVariantList l;
        for (KvField* k : keyFields) l << k->value();
        keys = l;
      }
      m_rows->store().setValue(row, f->storeColumn(), f->lookupValue(keys));
    }
    // Runs after the lookups, so the handler can use their results.
    if (OnCalcFields) OnCalcFields(this);
  } catch (...) {
    m_state = saved;
    m_tempRow = savedTemp;
    throw;
  }
  m_state = saved;
  m_tempRow = savedTemp;
}

void KvDataSet::calculateRow(int row) { calculateFields(row); }

// --- open and close ----------------------------------------------------------

void KvDataSet::setActive(bool a) {
  // Setting the current state again does nothing. Opening fires BeforeOpen, builds the rows and
  // view in dsOpening, enters dsBrowse and then fires AfterOpen and AfterScroll.
  if (a == active()) return;
  if (a) {
    fire(BeforeOpen);
    m_state = dsOpening;
    try {
      openDataSet();
    } catch (...) {
      // A failed open is cleaned up like a close, but without the close events or a state
      // notification, and the error goes on to the caller.
      m_state = dsInactive;
      closeDataSet();
      throw;
    }
    m_state = dsInactive;
    setState(dsBrowse);
    fire(AfterOpen);
    fire(AfterScroll);
  } else {
    fire(BeforeClose);
    // The state changes before the rows go, so listeners to deUpdateState already find the dataset
    // inactive while it is torn down.
    setState(dsInactive);
    closeDataSet();
    fire(AfterClose);
  }
}

void KvDataSet::openDataSet() {
  resetRows(false);
  m_view.clear();
  m_cur = -1;
  m_editRow = -1;
  m_sourceEof = true;
  m_modified = false;
  openCursor();  // binds the field defs, then adds the first rows
  // Covers a descendant whose openCursor did not bind the fields: without columns no value could
  // be stored.
  if (m_rows->store().columnCount() == 0 && !m_fields.isEmpty()) bindFields();
  if (m_filtered && !m_filter.isEmpty() && !m_filterExpr)
    m_filterExpr = compileExpr(m_filter, m_filterOptions & foCaseInsensitive, false, false);
  // setIndexFieldNames clears m_indexName, so the name is saved and restored around the call. The
  // sort keys can be resolved only now, when the fields have columns.
  const QString indexName = m_indexName;
  setIndexFieldNames(m_indexFieldNames);
  m_indexName = indexName;
  rebuildView(-1);
  for (KvAggregate* ag : std::as_const(m_aggregates)) ag->invalidate();
}

void KvDataSet::closeDataSet() {
  closeCursor();
  // A new row set is taken instead of clearing the old one, so another holder of the shared rows
  // keeps them.
  resetRows(false);
  m_view.clear();
  m_view.shrink_to_fit();
  m_cur = -1;
  m_editRow = -1;
  m_newRow = -1;
  ++m_rowsVersion;
  m_bof = m_eof = true;
  m_sortKeys.clear();
  m_filterExpr.reset();  // compiled against these fields
  unbindFields();
  // Must happen with each close, as the compiled aggregate expressions refer to fields that may
  // have just been deleted.
  for (KvAggregate* ag : std::as_const(m_aggregates)) ag->unprepare();
}

void KvDataSet::setState(TDataSetState s) {
  // A real change of state also resets m_modified, so an edit starts out unmodified and a finished
  // one leaves nothing behind.
  if (m_state == s) return;
  m_state = s;
  m_modified = false;
  dataEvent(deUpdateState);
}

void KvDataSet::checkActive() const {
  if (!active()) kvDatabaseError(QStringLiteral("Operacja niedozwolona na zamkniętym zbiorze danych"));
}

// A new record being inserted counts as content even when the view has no rows.
bool KvDataSet::isEmpty() const { return !active() || (m_view.empty() && m_state != dsInsert); }

// --- rows from descendants -----------------------------------------------------

int KvDataSet::appendFetchedRow() {
  return m_rows->appendRow();
}

int KvDataSet::appendFetchedRows(int count) {
  return m_rows->appendRows(count);
}

// Called after a batch has been added from firstRow on: computes the calculated fields, then adds
// the visible rows to the view.
void KvDataSet::finishFetchedRows(int firstRow) {
  const int n = m_rows->store().rowCount();
  if (m_hasCalcFields)
    for (int r = firstRow; r < n; ++r)
      if (!m_rows->hidden(r)) calculateRow(r);
  if (m_state == dsInactive || m_state == dsOpening) return;  // the view is built after open
  // Remembered as a row number, because merging sorted rows can shift the index of the current
  // record.
  const int keep = (m_cur >= 0 && m_cur < static_cast<int>(m_view.size())) ? m_view[static_cast<size_t>(m_cur)] : -1;
  // With no filter, no sort and the usual set of statuses, rows go to the end of the view without
  // being tested one by one.
  const bool plain = !m_filtered && !OnFilterRecord && m_sortKeys.empty() && m_filterChanges == (rtModified | rtInserted | rtUnmodified);
  if (plain) {
    for (int r = firstRow; r < n; ++r)
      if (!m_rows->hidden(r)) m_view.push_back(r);
  } else {
    const auto sorted = static_cast<std::ptrdiff_t>(m_view.size());
    for (int r = firstRow; r < n; ++r)
      if (!m_rows->hidden(r) && rowVisible(r)) m_view.push_back(r);
    if (!m_sortKeys.empty()) {
      // Only the new rows are sorted, then merged into the sorted view.
      const auto less = [this](int a, int b) { return rowLess(a, b); };
      std::sort(m_view.begin() + sorted, m_view.end(), less);
      std::inplace_merge(m_view.begin(), m_view.begin() + sorted, m_view.end(), less);
      // If one new row sorts ahead of a current record at index 1, that record is now at index 2,
      // and m_cur has to follow it.
      if (keep >= 0) m_cur = viewIndexOf(keep);
    }
  }
  ++m_rowsVersion;
  invalidateAggregates();
}

// Rows shared with another dataset must not be cleared in place. With keepColumns an empty set of
// the same layout replaces them; without it the columns go too and the fields have to be bound
// again.
void KvDataSet::resetRows(bool keepColumns) {
  if (!keepColumns) m_rows = std::make_shared<KvRowSet>();
  else if (m_rows.use_count() > 1 || m_rows->linked()) m_rows = m_rows->emptyLike();
  else m_rows->clearRows();
}

void KvDataSet::clearRows() {
  resetRows(true);
  m_view.clear();
  m_cur = -1;
  m_editRow = -1;
  m_newRow = -1;
  ++m_rowsVersion;
}

void KvDataSet::discardRow(int row) {
  // The row is hidden, not removed, so the numbers of the other rows stay valid in the view and in
  // bookmarks. The view itself is not changed here.
  m_rows->setHidden(row, true);
  ++m_rowsVersion;
}

void KvDataSet::placeReadRow(int row, bool setPos) {
  calculateRow(row);
  const int current = (m_cur >= 0 && m_cur < static_cast<int>(m_view.size())) ? m_view[static_cast<size_t>(m_cur)] : -1;
  // Makes a row that is new to an unsorted view go to its end; a row already in the view keeps its
  // place.
  m_insertAt = static_cast<int>(m_view.size());
  placeRow(row, viewIndexOf(row));
  ++m_rowsVersion;
  invalidateAggregates();
  const int idx = viewIndexOf(row);
  if (setPos && idx >= 0) {
    scrollTo(idx, true);
  } else {
    m_cur = current >= 0 ? viewIndexOf(current) : (m_view.empty() ? -1 : 0);
    m_bof = m_eof = m_view.empty();
    dataEvent(deDataSetChange);
  }
}

// The default for a dataset without a source: there is nothing more to read. An override must set
// m_sourceEof in the end, as fetchAll loops until it is set.
int KvDataSet::fetchRows(int) {
  m_sourceEof = true;
  return 0;
}

void KvDataSet::refreshRows() {}

bool KvDataSet::refreshRow(int) { return true; }

void KvDataSet::applyRow(KvRowRequest request, int row) {
  if (m_updateHandler) m_updateHandler->applyRow(*this, request, row);
}

bool KvDataSet::ensureRow(int index) {
  // Loops because a batch can be filtered out completely and leave the view no longer. A batch
  // size of 0 ends the fetching, as does an empty fetch at the end of the source.
  while (index >= static_cast<int>(m_view.size()) && !m_sourceEof) {
    const int batch = fetchBatch();
    if (batch == 0) break;
    if (fetchRows(batch) == 0 && m_sourceEof) break;
  }
  return index < static_cast<int>(m_view.size());
}

void KvDataSet::fetchAll() {
  checkActive();
  while (!m_sourceEof) fetchRows(-1);
}

// --- view: filter and sort ---------------------------------------------------

bool KvDataSet::rowVisible(int row) {
  // The status test applies even when m_filtered is off; the filter expression and OnFilterRecord
  // count only when it is on, and a row has to pass both.
  if (!(m_filterChanges & statusFlag(m_rows->status(row)))) return false;
  if (!m_filtered) return true;
  // An unknown result, as from a comparison with null, rejects the row just like false.
  if (m_filterExpr && m_filterExpr->test(row) != std::optional<bool>(true)) return false;
  if (OnFilterRecord) {
    const TDataSetState saved = m_state;
    const int savedTemp = m_tempRow;
    // In dsFilter field access reads m_tempRow, so the handler sees the tested row while the
    // cursor stays where it is.
    m_state = dsFilter;
    m_tempRow = row;
    bool accept = true;
    try {
      OnFilterRecord(this, accept);
    } catch (...) {
      m_state = saved;
      m_tempRow = savedTemp;
      throw;
    }
    m_state = saved;
    m_tempRow = savedTemp;
    return accept;
  }
  return true;
}

bool KvDataSet::rowLess(int a, int b) const {
  for (const SortKey& k : m_sortKeys) {
    // The first key that differs decides. Descending swaps the test to c > 0, so equal values go
    // on to the next key in both directions.
    const int c = m_rows->store().compare(k.col, a, b, k.caseInsensitive);
    if (c != 0) return k.descending ? c > 0 : c < 0;
  }
  return a < b;  // rows of equal keys stay in the order they came
}

void KvDataSet::sortView() {
  if (m_sortKeys.empty()) return;
  std::sort(m_view.begin(), m_view.end(), [this](int a, int b) { return rowLess(a, b); });
}

// Recomputes the view from all rows. With keepRow < 0 the cursor goes to the first row; otherwise
// it follows that row, and if the row is no longer visible it stays near its old index: index 5 in
// a view now of 3 rows becomes 2.
void KvDataSet::rebuildView(int keepRow) {
  m_view.clear();
  const int n = m_rows->store().rowCount();
  m_view.reserve(static_cast<size_t>(n));
  for (int r = 0; r < n; ++r)
    if (!m_rows->hidden(r) && rowVisible(r)) m_view.push_back(r);
  sortView();
  int idx = keepRow >= 0 ? viewIndexOf(keepRow) : -1;
  if (idx < 0) idx = m_view.empty() ? -1 : std::clamp(m_cur, 0, static_cast<int>(m_view.size()) - 1);
  if (keepRow < 0 && !m_view.empty()) idx = 0;
  m_cur = idx;
  m_bof = m_cur <= 0;
  m_eof = m_view.empty();
  invalidateAggregates();
}

int KvDataSet::viewIndexOf(int row) const {
  // A linear search, since a row number says nothing about its place in a filtered or sorted view.
  const auto it = std::find(m_view.begin(), m_view.end(), row);
  return it == m_view.end() ? -1 : static_cast<int>(it - m_view.begin());
}

// Puts a changed or new row where it belongs and returns its view index, or -1 if it is not
// visible. at is its present index, or -1 if it is not in the view.
int KvDataSet::placeRow(int row, int at) {
  // The old entry has to go first: its values may have changed, and upper_bound needs the
  // remaining entries in order.
  if (at >= 0) m_view.erase(m_view.begin() + at);
  if (!rowVisible(row)) return -1;
  if (m_sortKeys.empty()) {
    // Without sort keys a row already shown keeps its position; a new one goes to m_insertAt, kept
    // within the view.
    const int pos = at >= 0 ? at : std::clamp(m_insertAt, 0, static_cast<int>(m_view.size()));
    m_view.insert(m_view.begin() + pos, row);
    return pos;
  }
  const auto less = [this](int a, int b) { return rowLess(a, b); };
  const auto it = m_view.insert(std::upper_bound(m_view.begin(), m_view.end(), row, less), row);
  return static_cast<int>(it - m_view.begin());
}

void KvDataSet::setFilter(const QString& f) {
  if (f == m_filter) return;
  // Compiled before anything is stored, so an expression with an error raises and leaves the old
  // filter in force. While the filter is off the text is just kept and compiled when needed.
  std::unique_ptr<KvDataSetExpr> compiled;
  if (!f.trimmed().isEmpty() && m_filtered && active())
    compiled = compileExpr(f, m_filterOptions & foCaseInsensitive, false, false);
  m_filter = f;
  m_filterExpr = std::move(compiled);
  if (m_filtered && active()) {
    checkBrowseMode();
    rebuildView(-1);
    dataEvent(deDataSetChange);
  }
}

void KvDataSet::setFiltered(bool f) {
  if (f == m_filtered) return;
  if (active()) checkBrowseMode();
  // Compiles before m_filtered changes, so a bad filter text leaves filtering off.
  if (f && active() && !m_filter.trimmed().isEmpty())
    m_filterExpr = compileExpr(m_filter, m_filterOptions & foCaseInsensitive, false, false);
  if (!f) m_filterExpr.reset();
  m_filtered = f;
  if (active()) {
    rebuildView(-1);
    dataEvent(deDataSetChange);
  }
}

void KvDataSet::setFilterOptions(TFilterOptions o) {
  if (o == m_filterOptions) return;
  m_filterOptions = o;
  if (m_filtered && active() && !m_filter.trimmed().isEmpty()) {
    checkBrowseMode();
    // Case sensitivity is fixed when the expression is compiled, so a change of options needs a
    // new one.
    m_filterExpr = compileExpr(m_filter, m_filterOptions & foCaseInsensitive, false, false);
    rebuildView(-1);
    dataEvent(deDataSetChange);
  } else {
    m_filterExpr.reset();
  }
}

void KvDataSet::setFilterChanges(TFDUpdateRecordTypes t) {
  if (t == m_filterChanges) return;
  m_filterChanges = t;
  if (active()) {
    checkBrowseMode();
    rebuildView(activeRow());
    dataEvent(deDataSetChange);
  }
}

void KvDataSet::addIndex(const QString& name, const QString& fields, const QString& descFields,
                         const QString& caseInsFields) {
  m_indexes.append({name, fields, descFields, caseInsFields});
}

// Rewrites the index as a field list with options: fields "Name;Date" with descending "Date"
// become "Name;Date:D". If several indexes share the name, the last one is used.
void KvDataSet::setIndexName(const QString& name) {
  if (name.isEmpty()) {
    setIndexFieldNames(QString());
    return;
  }
  const KvIndexDef* def = nullptr;
  for (const KvIndexDef& d : std::as_const(m_indexes))
    if (d.name.compare(name, Qt::CaseInsensitive) == 0) def = &d;
  if (!def) kvDatabaseError(QStringLiteral("Nie znaleziono indeksu '%1'").arg(name));
  const QStringList desc = splitNames(def->descFields), ci = splitNames(def->caseInsFields);
  QStringList parts;
  for (const QString& f : splitNames(def->fields)) {
    QString opts;
    if (desc.contains(f, Qt::CaseInsensitive)) opts += QLatin1Char('D');
    if (ci.contains(f, Qt::CaseInsensitive)) opts += QLatin1Char('N');
    parts << (opts.isEmpty() ? f : f + QLatin1Char(':') + opts);
  }
  setIndexFieldNames(parts.join(QLatin1Char(';')));
  // Set last, because setIndexFieldNames clears the name.
  m_indexName = def->name;
}

void KvDataSet::setIndexFieldNames(const QString& names) {
  m_indexName.clear();
  // While closed the text is kept unchecked; openDataSet passes it in again once the fields are
  // bound.
  if (!active()) {
    m_indexFieldNames = names;
    return;
  }
  checkBrowseMode();
  std::vector<SortKey> keys;
  QStringList seen;
  for (const QString& part : splitNames(names)) {
    QString name = part;
    bool desc = false, ci = false;
    // Options follow a colon: D sorts descending and N ignores case, so "Date:DN" does both.
    const int colon = part.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
      name = part.left(colon).trimmed();
      const QString opts = part.mid(colon + 1).toUpper();
      desc = opts.contains(QLatin1Char('D'));
      ci = opts.contains(QLatin1Char('N'));
    }
    // A repeated field could not decide anything its first mention left equal, so it is dropped.
    if (seen.contains(name, Qt::CaseInsensitive)) continue;
    seen << name;
    KvField* f = fieldByName(name);
    if (f->storeColumn() < 0) kvDatabaseError(QStringLiteral("Nie można sortować po polu '%1'").arg(name));
    keys.push_back({f->storeColumn(), desc, ci});
  }
  m_indexFieldNames = names;
  const int keep = activeRow();
  // The keys are replaced only after every name has been resolved, so an unknown field leaves the
  // old sort order in place.
  m_sortKeys = std::move(keys);
  // During opening the view is not rebuilt here, as openDataSet does it right after.
  if (m_state == dsBrowse) {
    rebuildView(keep);
    dataEvent(deDataSetChange);
  }
}

// --- navigation --------------------------------------------------------------

void KvDataSet::first() {
  checkBrowseMode();
  fire(BeforeScroll);
  m_cur = m_view.empty() ? -1 : 0;
  // An empty view may just mean that nothing visible has been fetched yet.
  if (m_view.empty() && ensureRow(0)) m_cur = 0;
  m_bof = true;
  m_eof = m_view.empty();
  dataEvent(deDataSetChange);
  fire(AfterScroll);
}

void KvDataSet::last() {
  checkBrowseMode();
  fire(BeforeScroll);
  // The true last row is known only once everything is read. With a batch size of 0 the move goes
  // to the last row at hand.
  if (fetchBatch() != 0) fetchAll();
  m_cur = static_cast<int>(m_view.size()) - 1;
  m_eof = true;
  m_bof = m_view.empty();
  dataEvent(deDataSetChange);
  fire(AfterScroll);
}

// Returns the distance really moved. With 3 rows and the cursor on index 1, moveBy(5) goes to
// index 2, sets m_eof and returns 1.
int KvDataSet::moveBy(int distance) {
  checkBrowseMode();
  int result = 0;
  fire(BeforeScroll);
  if ((distance > 0 && !m_eof) || (distance < 0 && !m_bof)) {
    m_bof = m_eof = false;
    int target = m_cur + distance;
    // m_eof is set by trying to go past the end, not by reaching the last row, so a loop that runs
    // until the end still handles that row.
    if (distance > 0 && !ensureRow(target)) {
      target = static_cast<int>(m_view.size()) - 1;
      m_eof = true;
    } else if (distance < 0 && target < 0) {
      target = 0;
      m_bof = true;
    }
    if (m_view.empty()) {
      m_bof = m_eof = true;
      target = -1;
    }
    result = target - m_cur;
    m_cur = target;
    if (result != 0 && !m_dataSources.isEmpty()) dataEvent(deDataSetScroll, result);
    fire(AfterScroll);
  }
  return result;
}

int KvDataSet::recordCount() const {
  if (!active()) return 0;
  const int source = sourceRecordCount();
  // A count known to the source wins over the view size, so it can differ from the number of rows
  // shown.
  return source >= 0 ? source : static_cast<int>(m_view.size());
}

int KvDataSet::recNo() const {
  // Counts from 1; 0 means there is no current record or a new one is being inserted.
  if (!active() || m_state == dsInsert || m_cur < 0) return 0;
  return m_cur + 1;
}

void KvDataSet::setRecNo(int n) {
  checkBrowseMode();
  if (n < 1) n = 1;
  // A number past the end goes to the last row instead of failing. If that is the current record,
  // the method returns without events.
  if (!ensureRow(n - 1)) n = static_cast<int>(m_view.size());
  if (n == recNo() || n < 1) return;
  fire(BeforeScroll);
  m_cur = n - 1;
  m_bof = m_eof = false;
  dataEvent(deDataSetChange);
  fire(AfterScroll);
}

KvBookmark KvDataSet::getBookmark() const {
  const int row = (m_cur >= 0 && m_cur < static_cast<int>(m_view.size())) ? m_view[static_cast<size_t>(m_cur)] : -1;
  if (row < 0) return {};
  // Holds the row number, not the view index, so the bookmark survives sorting and filtering. It
  // is tied to the present row set: after a close or clearRows the numbers start again.
  qint32 v = row;
  return KvBookmark(reinterpret_cast<const char*>(&v), sizeof v);
}

namespace {
int bookmarkRow(const KvBookmark& b) {
  // Bytes of another size give -1, which bookmarkValid refuses.
  if (b.size() != sizeof(qint32)) return -1;
  qint32 v = 0;
  std::memcpy(&v, b.constData(), sizeof v);
  return v;
}
}  // namespace

bool KvDataSet::bookmarkValid(const KvBookmark& b) const {
  const int row = bookmarkRow(b);
  // A row that exists but is hidden or filtered out is not valid either, as the cursor has no
  // index for it.
  return active() && row >= 0 && row < m_rows->store().rowCount() && !m_rows->hidden(row) &&
         viewIndexOf(row) >= 0;
}

void KvDataSet::gotoBookmark(const KvBookmark& b) {
  checkBrowseMode();
  if (!bookmarkValid(b)) kvDatabaseError(QStringLiteral("Nie znaleziono rekordu"));
  fire(BeforeScroll);
  m_cur = viewIndexOf(bookmarkRow(b));
  m_bof = m_eof = false;
  dataEvent(deDataSetChange);
  fire(AfterScroll);
}

int KvDataSet::compareBookmarks(const KvBookmark& a, const KvBookmark& b) const {
  // Compares by position in the view. An invalid bookmark counts as -1, so it comes before the
  // valid ones and equals another invalid one.
  const int ia = bookmarkValid(a) ? viewIndexOf(bookmarkRow(a)) : -1;
  const int ib = bookmarkValid(b) ? viewIndexOf(bookmarkRow(b)) : -1;
  return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

void KvDataSet::resync(TResyncModes) {
  if (!active()) return;
  // Brings the cursor back into range after the view has changed, then lets the listeners read
  // everything again.
  if (m_cur >= static_cast<int>(m_view.size())) m_cur = static_cast<int>(m_view.size()) - 1;
  if (m_cur < 0 && !m_view.empty()) m_cur = 0;
  if (m_view.empty()) m_bof = m_eof = true;
  dataEvent(deDataSetChange);
}

void KvDataSet::scrollTo(int index, bool) {
  fire(BeforeScroll);
  m_cur = index;
  m_bof = m_eof = false;
  dataEvent(deDataSetChange);
  fire(AfterScroll);
}

// --- locate and lookup ---------------------------------------------------------

bool KvDataSet::locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) {
  TFDDataSetLocateOptions lx = 0;
  if (options & loCaseInsensitive) lx |= lxoCaseInsensitive;
  if (options & loPartialKey) lx |= lxoPartialKey;
  return locateEx(keyFields, keyValues, lx, nullptr);
}

// Finds the first match without moving the cursor. It reads the stored rows, so values of an edit
// not yet posted are not seen.
QVariant KvDataSet::lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) {
  checkActive();
  const QList<KvField*> keys = fieldsByNames(keyFields);
  const QVariantList values = asValueList(keyValues, static_cast<int>(keys.size()));
  const QList<KvField*> results = fieldsByNames(resultFields);
  fetchAll();
  std::vector<KvRowStore::Key> prepared;
  for (int i = 0; i < keys.size(); ++i)
    prepared.push_back(keys[i]->storeColumn() >= 0 ? m_rows->store().makeKey(keys[i]->storeColumn(), values.value(i)) : KvRowStore::Key{});
  for (int row : m_view) {
    bool ok = true;
    for (int i = 0; i < keys.size() && ok; ++i)
      ok = keys[i]->storeColumn() >= 0 && m_rows->store().matches(row, keys[i]->storeColumn(), prepared[static_cast<size_t>(i)], false, false);
    if (!ok) continue;
    // One result field gives a plain value, several give a list in the order asked for; no match
    // gives null.
    if (results.size() == 1) return results.front()->storeColumn() >= 0 ? m_rows->store().value(row, results.front()->storeColumn()) : kvNull();
    QVariantList out;
    for (KvField* r : results) out << (r->storeColumn() >= 0 ? m_rows->store().value(row, r->storeColumn()) : kvNull());
    return out;
  }
  return kvNull();
}

bool KvDataSet::locateEx(const QString& keyFields, const QVariant& keyValues, TFDDataSetLocateOptions options,
                         int* recordIndex) {
  checkBrowseMode();
  const QList<KvField*> keys = fieldsByNames(keyFields);
  const QVariantList values = asValueList(keyValues, static_cast<int>(keys.size()));
  const bool ci = options & lxoCaseInsensitive, partial = options & lxoPartialKey;
  std::vector<KvRowStore::Key> prepared;
  // The search values are converted once per key field instead of once per row. Fields without a
  // column get an empty key, and match then rejects every row.
  for (int i = 0; i < keys.size(); ++i)
    prepared.push_back(keys[i]->storeColumn() >= 0 ? m_rows->store().makeKey(keys[i]->storeColumn(), values.value(i)) : KvRowStore::Key{});
  const auto match = [&](int row) {
    for (int i = 0; i < keys.size(); ++i)
      if (keys[i]->storeColumn() < 0 ||
          !m_rows->store().matches(row, keys[i]->storeColumn(), prepared[static_cast<size_t>(i)], ci, partial))
        return false;
    return true;
  };
  if (recordIndex) *recordIndex = -1;
  const bool backward = options & lxoBackward;
  if (!(options & lxoNoFetchAll)) fetchAll();
  // From the current record the search starts at its neighbour, so repeated calls step from match
  // to match. It does not wrap around at the end.
  const int start = (options & lxoFromCurrent) ? m_cur + (backward ? -1 : 1)
                                                : (backward ? static_cast<int>(m_view.size()) - 1 : 0);
  for (int i = start; i >= 0 && i < static_cast<int>(m_view.size()); i += backward ? -1 : 1) {
    if (!match(m_view[static_cast<size_t>(i)])) continue;
    // The index counts from 0 within the view, so recNo() is one higher once the cursor is there.
    if (recordIndex) *recordIndex = i;
    // With lxoCheckOnly the cursor stays put and only the result and index are reported.
    if (!(options & lxoCheckOnly)) scrollTo(i, true);
    return true;
  }
  return false;
}

bool KvDataSet::locateEx(const QString& expression, TFDDataSetLocateOptions options, int* recordIndex) {
  checkBrowseMode();
  // Compiled once, before the scan, so a faulty expression raises without any row being fetched.
  const auto expr = compileExpr(expression, options & lxoCaseInsensitive, options & lxoPartialKey, false);
  if (recordIndex) *recordIndex = -1;
  const bool backward = options & lxoBackward;
  if (!(options & lxoNoFetchAll)) fetchAll();
  int start = (options & lxoFromCurrent) ? m_cur + (backward ? -1 : 1) : (backward ? static_cast<int>(m_view.size()) - 1 : 0);
  for (int i = start; i >= 0 && i < static_cast<int>(m_view.size()); i += backward ? -1 : 1) {
    // An unknown result does not count as a match.
    if (expr->test(m_view[static_cast<size_t>(i)]) != std::optional<bool>(true)) continue;
    if (recordIndex) *recordIndex = i;
    if (!(options & lxoCheckOnly)) scrollTo(i, true);
    return true;
  }
  return false;
}

std::unique_ptr<KvDataSetExpr> KvDataSet::compileExpr(const QString& text, bool ci, bool partial, bool aggregates) const {
  KvDataSetExprOptions o;
  o.caseInsensitive = ci;
  o.partialMatch = partial;
  o.allowAggregates = aggregates;
  return kvCompileDataSetExpr(*this, text, o);
}

// --- refresh ---------------------------------------------------------------------

void KvDataSet::refresh() {
  checkBrowseMode();
  if (!canRefresh()) kvDatabaseError(QStringLiteral("Nie można odświeżyć zbioru danych"));
  fire(BeforeRefresh);
  // Keep the position on the same key values where the fields have a key, else on the same number.
  QList<KvField*> keys;
  // The key values are read before refreshRows, which may replace the rows they come from.
  for (KvField* f : std::as_const(m_fields))
    if (f->isKey() && f->storeColumn() >= 0) keys << f;
  QVariantList keyValues;
  for (KvField* f : keys) keyValues << f->value();
  const int oldCur = m_cur;
  refreshRows();
  rebuildView(-1);
  int target = -1;
  if (!keys.isEmpty() && oldCur >= 0) {
    for (int i = 0; i < static_cast<int>(m_view.size()) && target < 0; ++i) {
      bool ok = true;
      for (int k = 0; k < keys.size() && ok; ++k)
        ok = m_rows->store().matches(m_view[static_cast<size_t>(i)], keys[k]->storeColumn(), keyValues[k], false, false);
      if (ok) target = i;
    }
  }
  // No row with the old key: the cursor stays at its old number within the new size, so index 7
  // with 5 rows left becomes 4.
  if (target < 0 && !m_view.empty()) target = std::clamp(oldCur, 0, static_cast<int>(m_view.size()) - 1);
  m_cur = target;
  m_bof = m_cur <= 0;
  m_eof = m_view.empty();
  dataEvent(deDataSetChange);
  fire(AfterRefresh);
}

bool KvDataSet::refreshRecord(bool clearRow) {
  checkBrowseMode();
  if (m_cur < 0 || m_cur >= static_cast<int>(m_view.size())) return false;
  const int row = m_view[static_cast<size_t>(m_cur)];
  // A row inserted here and not applied has nothing to be read from. The
  // row is read by its key as read before; every data column is read again.
  const bool found = m_rows->status(row) != usInserted && refreshRow(row);
  if (found) {
    // Columns that are not read from the server are emptied, so old calculated values do not
    // survive; calculateRow fills them again.
    if (clearRow)
      for (KvField* f : std::as_const(m_fields))
        if (f->fieldKind() != fkData && f->storeColumn() >= 0) m_rows->store().setNull(row, f->storeColumn());
    if (!m_rows->linked()) {  // a clone's rows are its source's to mark
      // The values just read are the new starting point, so the modified mark and the link to the
      // old copy are dropped.
      setRowStatus(row, usUnmodified);
      m_rows->setOriginal(row, -1);
    }
    calculateRow(row);
    const int at = placeRow(row, m_cur);
    if (at >= 0) m_cur = at;  // else the filter hides it now: the next row takes its place
  } else {
    m_rows->setHidden(row, true);
    setRowStatus(row, usUnmodified);  // gone from the server: nothing left to write
    m_view.erase(m_view.begin() + m_cur);
  }
  ++m_rowsVersion;
  if (m_cur >= static_cast<int>(m_view.size())) m_cur = static_cast<int>(m_view.size()) - 1;
  if (m_view.empty()) m_bof = m_eof = true;
  invalidateAggregates();
  dataEvent(deDataSetChange);
  return found;
}

// --- editing -----------------------------------------------------------------------

void KvDataSet::checkModifiable(KvDataSetEvent) {
  if (!canModify()) kvDatabaseError(QStringLiteral("Nie można modyfikować zbioru danych tylko do odczytu"));
}

// Identifies an event by the address of its handler member, so callers must pass the member itself
// by reference; the address of a copy would give Other.
KvDataSetEvent KvDataSet::eventOf(const void* h) const {
  // Scrolling fires on every move: its events come first.
  using E = KvDataSetEvent;
  using N = TDataSetNotifyEvent KvDataSet::*;
  static constexpr std::pair<N, E> notify[] = {
      {&KvDataSet::BeforeScroll, E::BeforeScroll}, {&KvDataSet::AfterScroll, E::AfterScroll},
      {&KvDataSet::OnCalcFields, E::OnCalcFields}, {&KvDataSet::BeforeOpen, E::BeforeOpen},
      {&KvDataSet::AfterOpen, E::AfterOpen},       {&KvDataSet::BeforeClose, E::BeforeClose},
      {&KvDataSet::AfterClose, E::AfterClose},     {&KvDataSet::BeforeInsert, E::BeforeInsert},
      {&KvDataSet::AfterInsert, E::AfterInsert},   {&KvDataSet::BeforeEdit, E::BeforeEdit},
      {&KvDataSet::AfterEdit, E::AfterEdit},       {&KvDataSet::BeforePost, E::BeforePost},
      {&KvDataSet::AfterPost, E::AfterPost},       {&KvDataSet::BeforeCancel, E::BeforeCancel},
      {&KvDataSet::AfterCancel, E::AfterCancel},   {&KvDataSet::BeforeDelete, E::BeforeDelete},
      {&KvDataSet::AfterDelete, E::AfterDelete},   {&KvDataSet::BeforeRefresh, E::BeforeRefresh},
      {&KvDataSet::AfterRefresh, E::AfterRefresh}, {&KvDataSet::OnNewRecord, E::OnNewRecord}};
  for (const auto& [member, event] : notify)
    if (&(this->*member) == h) return event;
  using R = TDataSetErrorEvent KvDataSet::*;
  static constexpr std::pair<R, E> errors[] = {
      {&KvDataSet::OnPostError, E::OnPostError}, {&KvDataSet::OnDeleteError, E::OnDeleteError},
      {&KvDataSet::OnEditError, E::OnEditError}};
  for (const auto& [member, event] : errors)
    if (&(this->*member) == h) return event;
  return E::Other;
}

// Repeats op until it succeeds or the handler ends it: daFail, the default, raises the error
// again, daAbort raises an abort, and any other action tries once more. So op must be able to run
// again after failing halfway.
void KvDataSet::checkOperation(const std::function<void()>& op, const TDataSetErrorEvent& errorEvent) {
  for (;;) {
    std::exception_ptr error;
    try {
      op();
      // An abort is passed on without asking the error handler.
      return;
    } catch (const EKvAbort&) {
      throw;
    } catch (const std::exception&) {
      error = std::current_exception();
    }
    // The handler may show a dialog: it runs outside the catch block.
    TDataAction action = daFail;
    this->errorEvent(eventOf(&errorEvent), error, action, errorEvent);
    if (action == daFail) std::rethrow_exception(error);
    if (action == daAbort) kvAbort();
  }
}

void KvDataSet::beginInsertAppend(bool append) {
  checkBrowseMode();
  checkModifiable(KvDataSetEvent::BeforeInsert);
  fire(BeforeInsert);
  fire(BeforeScroll);
  if (append && fetchBatch() != 0) fetchAll();
  // One scratch row is created on the first edit and used again later, so it must be emptied here
  // of what the last edit left.
  if (m_editRow < 0) {
    m_editRow = m_rows->appendRow(true);
  }
  for (int c = 0; c < m_rows->store().columnCount(); ++c) m_rows->store().setNull(m_editRow, c);
  m_appending = append;
  // Remembers where the new record belongs in an unsorted view: at the end for append, before the
  // current record for insert. doPost uses it through placeRow.
  m_insertAt = append ? static_cast<int>(m_view.size()) : std::max(m_cur, 0);
}

void KvDataSet::endInsertAppend() {
  setState(dsInsert);
  // If a default or a handler fails, the dataset returns to browsing and the half-made record is
  // given up.
  try {
    applyDefaults();
    calculateFields(m_editRow);
    fire(OnNewRecord);
  } catch (...) {
    m_state = dsBrowse;
    dataEvent(deUpdateState);
    throw;
  }
  // Values set by defaults or OnNewRecord do not count as changes, so leaving the record untouched
  // makes checkBrowseMode cancel it instead of posting it.
  m_modified = false;
  dataEvent(deDataSetChange);
  fire(AfterInsert);
  fire(AfterScroll);
}

void KvDataSet::insert() {
  beginInsertAppend(false);
  endInsertAppend();
}

void KvDataSet::append() {
  beginInsertAppend(true);
  endInsertAppend();
}

void KvDataSet::applyDefaults() {
  for (KvField* f : std::as_const(m_fields)) {
    // Aggregate fields use DefaultExpression as their aggregate and have no column, so they are
    // skipped here.
    if (f->defaultExpression().trimmed().isEmpty() || f->storeColumn() < 0) continue;
    const auto expr = compileExpr(f->defaultExpression(), false, false, false);
    // Written straight to the store, so defaults trigger no validation and no change events.
    m_rows->store().setValue(m_editRow, f->storeColumn(), expr->evaluate(-1));
  }
}

void KvDataSet::edit() {
  if (m_state == dsEdit || m_state == dsInsert) return;
  checkActive();
  // Editing an empty dataset means starting a new record.
  if (m_view.empty()) {
    insert();
    return;
  }
  checkBrowseMode();
  checkModifiable(KvDataSetEvent::BeforeEdit);
  fire(BeforeEdit);
  // startEdit runs before anything is copied, so if it fails the dataset is still browsing.
  checkOperation(
      [this] {
        if (m_updateHandler) m_updateHandler->startEdit(*this, m_view[static_cast<size_t>(m_cur)]);
      },
      OnEditError);
  if (m_editRow < 0) {
    m_editRow = m_rows->appendRow(true);
  }
  // The edit works on a copy. The view row keeps its old values until doPost, so cancel has
  // nothing to restore.
  m_rows->store().copyRow(m_view[static_cast<size_t>(m_cur)], m_editRow);
  setState(dsEdit);
  dataEvent(deRecordChange);
  fire(AfterEdit);
}

void KvDataSet::updateRecord() {
  if (m_state != dsEdit && m_state != dsInsert && m_state != dsSetKey)
    kvDatabaseError(QStringLiteral("Zbiór danych nie jest w trybie edycji ani wstawiania"));
  // Asks the attached sources to hand over pending input, which may set m_modified; callers test
  // that flag only afterwards.
  dataEvent(deUpdateRecord);
}

void KvDataSet::checkRequiredFields() {
  if (!m_checkRequired) return;
  for (KvField* f : std::as_const(m_fields)) {
    if (f->fieldKind() != fkData || !f->required() || f->storeColumn() < 0) continue;
    if (f->autoGenerateValue() != arNone && m_state == dsInsert) continue;  // the server fills it
    // Checks the scratch row, where the values about to be posted are.
    if (m_rows->store().isNull(m_editRow, f->storeColumn())) {
      f->focusControl();
      kvDatabaseError(QStringLiteral("Pole '%1' musi mieć wartość").arg(f->displayName()));
    }
  }
}

void KvDataSet::checkFieldConstraints() {
  if (!m_constraintsEnabled) return;
  for (KvField* f : std::as_const(m_fields)) {
    if (f->customConstraint().trimmed().isEmpty()) continue;
    const auto expr = compileExpr(f->customConstraint(), false, false, false);
    // Only a definite false refuses the record; an unknown result, as with a null value, passes. A
    // filter is stricter and demands true.
    if (expr->test(m_editRow) == std::optional<bool>(false)) {
      f->focusControl();
      kvDatabaseError(f->constraintErrorMessage().isEmpty()
                          ? QStringLiteral("Wartość pola '%1' nie spełnia warunku %2").arg(f->displayName(), f->customConstraint())
                          : f->constraintErrorMessage());
    }
  }
}

void KvDataSet::checkConstraints(TFDDatSCheckTime time) {
  if (!m_constraintsEnabled || m_constraints.isEmpty()) return;
  // The current state picks the row, so during an edit the unposted values are checked.
  const int row = activeRow();
  if (row < 0) return;
  for (const KvRecordConstraint& c : std::as_const(m_constraints)) {
    if (c.checkTime != time || c.customConstraint.trimmed().isEmpty()) continue;
    const auto expr = compileExpr(c.customConstraint, false, false, false);
    if (expr->test(row) == std::optional<bool>(false))
      kvDatabaseError(c.errorMessage.isEmpty() ? QStringLiteral("Naruszono warunek %1").arg(c.name.isEmpty() ? c.customConstraint : c.name)
                                               : c.errorMessage);
  }
}

// Checks first, then the write through applyRow, then the change to the rows in memory. An error
// in an earlier step therefore leaves the stored values as they were.
void KvDataSet::doPost() {
  checkRequiredFields();
  checkFieldConstraints();
  checkConstraints(ctAtEditEnd);
  if (m_state == dsInsert) {
    // The new record's row exists before the write half sees it, so what it
    // keeps about the row names the row the record ends in.
    if (m_newRow < 0) {
      m_newRow = m_rows->appendRow(true);
    }
    const int row = m_newRow;
    applyRow(KvRowRequest::Insert, row);
    m_newRow = -1;
    // Only after applyRow succeeded does the row get its values and become visible.
    m_rows->store().copyRow(m_editRow, row);
    m_rows->setHidden(row, false);
    setRowStatus(row, usInserted);
    const int idx = placeRow(row, -1);
    m_cur = idx >= 0 ? idx : std::min(m_insertAt, static_cast<int>(m_view.size()) - 1);
  } else {
    const int row = m_view[static_cast<size_t>(m_cur)];
    applyRow(KvRowRequest::Update, row);
    // The old values are copied only at the first change. If a field goes from 10 to 20 and later
    // to 30, the copy still says 10. An inserted row stays usInserted and gets no copy.
    if (m_rows->status(row) == usUnmodified) {
      const int orig = m_rows->appendRow(true);
      m_rows->store().copyRow(row, orig);
      m_rows->setOriginal(row, orig);
      setRowStatus(row, usModified);
    }
    m_rows->store().copyRow(m_editRow, row);
    const int idx = placeRow(row, m_cur);
    // If the filter now hides the row, the cursor stays at the same index, on the row that
    // followed, or moves to the last one.
    m_cur = idx >= 0 ? idx : std::min(m_cur, static_cast<int>(m_view.size()) - 1);
  }
  ++m_rowsVersion;
  invalidateAggregates();
}

void KvDataSet::post() {
  updateRecord();
  if (m_state != dsEdit && m_state != dsInsert) return;
  dataEvent(deCheckBrowseMode);
  fire(BeforePost);
  // If this raises, the state is still dsEdit or dsInsert, so the values remain for correction or
  // cancel.
  checkOperation([this] { doPost(); }, OnPostError);
  setState(dsBrowse);
  m_bof = m_eof = false;
  if (m_view.empty()) m_bof = m_eof = true;
  resync();
  fire(AfterPost);
}

void KvDataSet::cancel() {
  if (m_state != dsEdit && m_state != dsInsert) return;
  dataEvent(deCheckBrowseMode);
  fire(BeforeCancel);
  m_modified = false;
  // Leaving the edit state is enough to drop the changes, as they exist only in the scratch row.
  setState(dsBrowse);
  if (m_updateHandler) m_updateHandler->cancelEdit(*this);
  resync();
  fire(AfterCancel);
}

void KvDataSet::doDelete() {
  const int row = m_view[static_cast<size_t>(m_cur)];
  // Runs before any change in memory, so a refused delete leaves the row in place.
  applyRow(KvRowRequest::Delete, row);
  if (m_rows->status(row) == usInserted) {
    m_rows->setHidden(row, true);  // never reached the database: nothing to remember
    setRowStatus(row, usUnmodified);
  } else {
    // The row stays in the store with this status and only leaves the view, so the deletion can
    // still be found later.
    setRowStatus(row, usDeleted);
  }
  m_view.erase(m_view.begin() + m_cur);
  if (m_filterChanges & rtDeleted && !m_rows->hidden(row)) placeRow(row, -1);
  ++m_rowsVersion;
  // The cursor index now points at the next row; after deleting the last of 5 rows it goes from 4
  // to 3.
  if (m_cur >= static_cast<int>(m_view.size())) m_cur = static_cast<int>(m_view.size()) - 1;
  invalidateAggregates();
}

void KvDataSet::deleteRecord() {
  checkActive();
  // A record not yet posted has no row to delete, so giving it up is all there is to do.
  if (m_state == dsInsert || m_state == dsSetKey) {
    cancel();
    return;
  }
  if (m_view.empty()) kvDatabaseError(QStringLiteral("Operacja niedozwolona na pustym zbiorze danych"));
  checkModifiable(KvDataSetEvent::BeforeDelete);
  dataEvent(deCheckBrowseMode);
  fire(BeforeDelete);
  fire(BeforeScroll);
  checkOperation([this] { doDelete(); }, OnDeleteError);
  // Also ends a dsEdit that was open on the deleted record; its changes are dropped.
  setState(dsBrowse);
  m_bof = m_eof = m_view.empty();
  resync();
  fire(AfterDelete);
  fire(AfterScroll);
}

// Settles a pending edit before another operation: attached controls hand over their input, then a
// modified record is posted and an untouched one cancelled. A failing post raises here and stops
// the caller's operation.
void KvDataSet::checkBrowseMode() {
  checkActive();
  if (!m_dataSources.isEmpty()) dataEvent(deCheckBrowseMode);
  switch (m_state) {
    case dsEdit:
    case dsInsert:
      updateRecord();
      if (m_modified) post();
      else cancel();
      break;
    case dsSetKey: post(); break;
    default: break;
  }
}

void KvDataSet::appendRecord(const QVariantList& values) {
  append();
  // Values are matched to fields by position. Fields that are not data fields use up their
  // position without being set, an unassigned value leaves the default, and surplus values are
  // ignored.
  for (int i = 0; i < values.size() && i < m_fields.size(); ++i)
    if (m_fields[i]->fieldKind() == fkData && !kvIsUnassigned(values[i])) m_fields[i]->setValue(values[i]);
  post();
}

void KvDataSet::insertRecord(const QVariantList& values) {
  insert();
  // Same matching by position as in appendRecord; only the place of the new record differs.
  for (int i = 0; i < values.size() && i < m_fields.size(); ++i)
    if (m_fields[i]->fieldKind() == fkData && !kvIsUnassigned(values[i])) m_fields[i]->setValue(values[i]);
  post();
}

void KvDataSet::emptyDataSet() {
  checkBrowseMode();
  // Drops the rows in memory only: none of them goes through applyRow as a delete.
  clearRows();
  m_bof = m_eof = true;
  invalidateAggregates();
  dataEvent(deDataSetChange);
}

void KvDataSet::setRowStatus(int row, TUpdateStatus s) {
  m_rows->setStatus(row, s);
}

TUpdateStatus KvDataSet::updateStatus() const {
  // A new record still in the scratch row is reported as inserted, although the cursor may be on
  // another row.
  if (m_state == dsInsert) return usInserted;
  if (m_cur < 0 || m_cur >= static_cast<int>(m_view.size())) return usUnmodified;
  return m_rows->status(m_view[static_cast<size_t>(m_cur)]);
}

// Takes the present values as the new starting point without writing anything itself. Deleted rows
// have to be hidden before their status is reset, or they would show up again as unmodified.
void KvDataSet::commitUpdates() {
  checkBrowseMode();
  for (int r = 0; r < m_rows->store().rowCount(); ++r) {
    if (m_rows->status(r) == usDeleted) m_rows->setHidden(r, true);
    setRowStatus(r, usUnmodified);
    m_rows->setOriginal(r, -1);  // the copies stay as hidden rows until close
  }
  ++m_rowsVersion;
  rebuildView(activeRow());
  dataEvent(deDataSetChange);
}

// --- controls and data sources --------------------------------------------------

void KvDataSet::disableControls() {
  // Calls nest: only the first one records the state, and only the matching last enableControls
  // sends events.
  if (m_disableCount == 0) {
    m_disableState = m_state;
    m_enableEvent = deDataSetChange;
  }
  ++m_disableCount;
}

void KvDataSet::enableControls() {
  if (m_disableCount == 0) return;
  if (--m_disableCount == 0) {
    // The many events held back are replaced by at most two: a state change if the state differs
    // now, then one general event, which is deLayoutChange if the layout changed meanwhile.
    if (m_disableState != m_state) dataEvent(deUpdateState);
    if (m_disableState != dsInactive && m_state != dsInactive) dataEvent(m_enableEvent);
  }
}

QList<KvDataSource*> KvDataSet::dataSources() const {
  // Returns a copy without the entries whose source is gone, so the member list may change while a
  // notification walks through it.
  QList<KvDataSource*> out;
  for (const auto& d : m_dataSources)
    if (d) out << d.data();
  return out;
}

void KvDataSet::registerDataSource(KvDataSource* ds) {
  if (!m_dataSources.contains(ds)) m_dataSources.append(ds);
}

void KvDataSet::unregisterDataSource(KvDataSource* ds) { m_dataSources.removeAll(ds); }

void KvDataSet::dataEvent(TDataEvent event, KvField* field) {
  // The field travels as a QObject pointer inside the variant; a null field gives a null pointer.
  dataEvent(event, QVariant::fromValue(static_cast<QObject*>(field)));
}

void KvDataSet::dataEvent(TDataEvent event, const QVariant& info) {
  if (m_dataSources.isEmpty()) {
    // Even with nobody to notify, a layout change is remembered while controls are disabled, as a
    // data source may be attached before enableControls.
    if (m_disableCount > 0 && ((event == deUpdateState && m_state == dsInactive) || event == deLayoutChange))
      m_enableEvent = deLayoutChange;
    return;
  }
  if (m_disableCount == 0) {
    notifyDataSources(event, info);
  } else {
    if ((event == deUpdateState && m_state == dsInactive) || event == deLayoutChange) m_enableEvent = deLayoutChange;
    // Links that are not controls still hear everything.
    for (KvDataSource* ds : dataSources()) ds->notifyLinks(event, info, false);
  }
}

void KvDataSet::notifyDataSources(TDataEvent event, const QVariant& info) {
  for (KvDataSource* ds : dataSources()) ds->dataEvent(event, info);
}

// --- aggregates --------------------------------------------------------------------

void KvDataSet::setAggregatesActive(bool a) {
  m_aggregatesActive = a;
  invalidateAggregates();
}

KvAggregate* KvDataSet::addAggregate(const QString& name, const QString& expression, int groupingLevel) {
  // Owned by the dataset and still inactive: the caller has to call setActive(true) before value()
  // gives a result.
  auto* a = new KvAggregate(this);
  a->setName(name);
  a->setExpression(expression);
  a->setGroupingLevel(groupingLevel);
  m_aggregates.append(a);
  return a;
}

KvAggregate* KvDataSet::findAggregate(const QString& name) const {
  for (KvAggregate* a : m_aggregates)
    if (a->name().compare(name, Qt::CaseInsensitive) == 0) return a;
  return nullptr;
}

QList<KvAggregate*> KvDataSet::aggregates() const { return m_aggregates; }

void KvDataSet::clearAggregates() {
  qDeleteAll(m_aggregates);
  m_aggregates.clear();
}

void KvDataSet::invalidateAggregates() {
  // Only marks the cached values as out of date, so it is cheap enough to call after each change.
  for (KvAggregate* a : std::as_const(m_aggregates)) a->invalidate();
}
