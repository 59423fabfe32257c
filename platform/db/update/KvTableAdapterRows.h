#pragma once
// Pieces the parts of the table adapter share: the rows a statement reads
// and writes (the edit buffer of Post/Delete, a cached row being applied),
// the journal of values an apply changed, and small helpers.

#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvParam.h"
#include "platform/db/conn/KvResult.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/update/KvDataSetRowAccess.h"
#include "platform/db/update/KvTableAdapter.h"

#include <QtCore/QPointer>

#include <vector>

// Values a running apply changed in the rows (returned keys, cascaded link
// fields), put back when the apply is rolled back.
struct KvTableAdapter::Journal {
  struct Entry {
    QPointer<KvDataSet> ds;
    std::weak_ptr<const KvRowSet> rows;  // the rows the entry is about
    int row;
    const KvField* field;
    QVariant previous;
  };
  std::vector<Entry> entries;
  void record(KvDataSet* ds, int row, const KvField* f, const QVariant& previous) {
    entries.push_back({ds, ds->sharedRows(), row, f, previous});
  }
  // A dataset that dropped its rows meanwhile (closed, reopened, refreshed)
  // holds other rows under the same numbers: they are left alone.
  void undo() {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->ds && it->ds->active() && it->ds->sharedRows() == it->rows.lock())
        KvDataSetRowAccess(*it->ds).setValue(it->row, it->field, it->previous);
    entries.clear();
  }
};

// The row Post or Delete is writing now: the edit buffer (or the current row
// for a delete) and the values as read.
class KvTableAdapter::EditRow : public KvUpdateRow {
 public:
  EditRow(KvDataSet& ds, bool inserting) : m_acc(ds), m_inserting(inserting) {
    m_row = (ds.state() == dsEdit || ds.state() == dsInsert) ? m_acc.editRow() : m_acc.currentRow();
    m_statusRow = m_acc.currentRow();
  }
  QVariant newValue(const KvField* f) const override { return m_acc.value(m_row, f); }
  QVariant oldValue(const KvField* f) const override {
    if (m_inserting || m_statusRow < 0) return kvNull();
    return m_acc.oldValue(m_statusRow, f);
  }
  void setValue(const KvField* f, const QVariant& v) override { m_acc.setValue(m_row, f, v); }

 private:
  KvDataSetRowAccess m_acc;
  bool m_inserting;
  int m_row = -1, m_statusRow = -1;
};

// A cached row being applied.
class KvTableAdapter::StoreRow : public KvUpdateRow {
 public:
  StoreRow(KvTableAdapter& a, int row, Journal* j) : m_a(a), m_acc(*a.m_ds), m_row(row), m_journal(j) {}
  QVariant newValue(const KvField* f) const override {
    const QVariant v = m_acc.value(m_row, f);
    // A temporary key of a new row is not sent: the server numbers the row.
    if (m_acc.status(m_row) == usInserted && m_a.isTempKey(f, v)) return kvNull();
    return v;
  }
  QVariant oldValue(const KvField* f) const override { return m_acc.oldValue(m_row, f); }
  void setValue(const KvField* f, const QVariant& v) override {
    if (m_journal) m_journal->record(m_a.m_ds, m_row, f, m_acc.value(m_row, f));
    m_acc.setValue(m_row, f, v);
  }

 private:
  KvTableAdapter& m_a;
  KvDataSetRowAccess m_acc;
  int m_row;
  Journal* m_journal;
};

namespace KvAdapterUtil {

inline TFDUpdateRequest requestOf(KvRowRequest r) {
  switch (r) {
    case KvRowRequest::Insert: return arInsert;
    case KvRowRequest::Update: return arUpdate;
    case KvRowRequest::Delete: return arDelete;
  }
  return arUpdate;
}

inline TFDUpdateRequest requestOf(TUpdateStatus s) {
  switch (s) {
    case usInserted: return arInsert;
    case usDeleted: return arDelete;
    default: return arUpdate;
  }
}

inline bool isNullish(const QVariant& v) { return !v.isValid() || kvIsNull(v); }

inline void setParam(KvParam& p, const KvField* f, const QVariant& v) {
  switch (f->dataType()) {
    case ftBCD:
    case ftFMTBcd:
      p.setDataType(ftFMTBcd);
      p.setValue(isNullish(v) ? kvNull() : QVariant(v.toString()));
      return;
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftUnknown:
    case ftVariant: p.setDataType(ftUnknown); break;  // the server takes the column's type
    default: p.setDataType(f->dataType()); break;
  }
  p.setValue(isNullish(v) ? kvNull() : v);
}

inline QString keyText(const QVariantList& values) {
  QStringList parts;
  for (const QVariant& v : values) parts << (isNullish(v) ? QStringLiteral("\x01") : v.toString());
  return parts.join(QChar(0x1f));
}


// A parameter takes the type and value of the same-named one in `from`;
// false when `from` has none.
inline bool copyParam(KvParam& p, const KvParams& from) {
  const KvParam* src = from.findParam(p.name());
  if (!src) return false;
  p.setDataType(src->dataType());
  p.setValue(src->value());
  return true;
}

// A command takes the parameter values and macros of another with the same text.
inline void copyInputs(KvCommand& to, KvCommand& from) {
  for (int i = 0; i < to.params().count(); ++i) copyParam(to.params()[i], from.params());
  for (int i = 0; i < from.macros().count(); ++i)
    if (KvMacro* m = to.macros().findMacro(from.macros()[i].name())) *m = from.macros()[i];
}

// The columns of a result matched to the dataset's data fields of the same
// names (columns without such a field are skipped).
class ResultFields {
 public:
  ResultFields(const KvResult& r, const KvDataSet& ds) : m_r(r) {
    for (int c = 0; c < r.columnCount(); ++c) {
      KvField* f = ds.findField(r.columnName(c));
      m_fields.push_back(f && f->fieldKind() == fkData ? f : nullptr);
    }
  }
  // The result's columns in the order of `fields` (a RETURNING list).
  ResultFields(const KvResult& r, const QList<KvField*>& fields) : m_r(r) {
    for (int c = 0; c < r.columnCount() && c < fields.size(); ++c) m_fields.push_back(fields[c]);
  }
  // Hands every matched field and its value in result row `row` to `set`.
  template <class Set>
  void copyRow(int row, Set&& set) const {
    for (size_t c = 0; c < m_fields.size(); ++c)
      if (m_fields[c]) set(m_fields[c], m_r.value(row, static_cast<int>(c)));
  }

 private:
  const KvResult& m_r;
  std::vector<KvField*> m_fields;
};

}  // namespace KvAdapterUtil
