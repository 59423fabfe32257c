// Reading any row of a dataset without moving its cursor: the row is made the
// temporary active row (as while calculating fields) for the time of the read.
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"

namespace {
// Makes `row` the row the fields read, and puts the state back afterwards.
class TempRow {
 public:
  TempRow(TDataSetState& state, int& temp, int row) : m_state(state), m_temp(temp), m_saved(state), m_savedTemp(temp) {
    m_state = dsInternalCalc;
    m_temp = row;
  }
  ~TempRow() {
    m_state = m_saved;
    m_temp = m_savedTemp;
  }
  TempRow(const TempRow&) = delete;
  TempRow& operator=(const TempRow&) = delete;

 private:
  TDataSetState& m_state;
  int& m_temp;
  TDataSetState m_saved;
  int m_savedTemp;
};
}  // namespace

QVariant KvDataSet::rowValue(int row, const KvField* field) const {
  if (!field || row < 0 || row >= store().rowCount()) return kvNull();
  if (field->fieldKind() == fkAggregate) return fieldValue(field);
  // The record being edited reads its edit buffer; a record being inserted
  // is its own row (the edit buffer), the current row keeps its values.
  const int current = (m_cur >= 0 && m_cur < static_cast<int>(m_view.size())) ? m_view[static_cast<size_t>(m_cur)] : -1;
  if (m_state == dsEdit && m_editRow >= 0 && row == current) row = m_editRow;
  if (field->storeColumn() < 0) return kvNull();
  return store().value(row, field->storeColumn());
}

QString KvDataSet::rowText(int row, const KvField* field, bool displayText) const {
  if (!field || row < 0 || row >= store().rowCount()) return {};
  auto* self = const_cast<KvDataSet*>(this);
  // The fields read the active row: the current row in browse and edit, the
  // inserted record's own row while inserting.
  const int current = (m_cur >= 0 && m_cur < static_cast<int>(m_view.size())) ? m_view[static_cast<size_t>(m_cur)] : -1;
  const int own = m_state == dsInsert ? m_editRow : (m_state == dsEdit || m_state == dsBrowse) ? current : -1;
  if (own >= 0 && row == own) return field->getText(displayText);
  TempRow guard(self->m_state, self->m_tempRow, row);
  return field->getText(displayText);
}

int KvDataSet::fetchNext(int count) {
  if (!active() || m_sourceEof) return 0;
  if (count <= 0) count = fetchBatch() > 0 ? fetchBatch() : 100;
  return fetchRows(count);
}
