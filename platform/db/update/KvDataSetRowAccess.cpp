/*
 * Reads and changes a dataset's store rows through its private members, below the level of editing
 * and posting. Rows are named by store index, while the cursor is an index into the view, so the
 * cursor methods translate between the two. Changes to status, visibility and values raise the
 * rows version, which a clone compares to decide whether to take up the rows again. Hiding or
 * reverting rows leaves the view as it was, so callers finish with rebuildView.
 */
#include "platform/db/update/KvDataSetRowAccess.h"

#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"

namespace {
size_t at(int row) { return static_cast<size_t>(row); }
}  // namespace

int KvDataSetRowAccess::rowCount() const { return m_ds.m_rows->store().rowCount(); }

TUpdateStatus KvDataSetRowAccess::status(int row) const { return m_ds.m_rows->status(row); }

void KvDataSetRowAccess::setStatus(int row, TUpdateStatus s) {
  m_ds.setRowStatus(row, s);
  ++m_ds.m_rowsVersion;
}

int KvDataSetRowAccess::original(int row) const { return m_ds.m_rows->original(row); }

bool KvDataSetRowAccess::hidden(int row) const { return m_ds.m_rows->hidden(row); }

void KvDataSetRowAccess::setHidden(int row, bool h) {
  m_ds.m_rows->setHidden(row, h);
  ++m_ds.m_rowsVersion;
}

QVariant KvDataSetRowAccess::value(int row, const KvField* f) const {
  if (row < 0 || f->storeColumn() < 0) return kvNull();
  return m_ds.m_rows->store().value(row, f->storeColumn());
}

QVariant KvDataSetRowAccess::oldValue(int row, const KvField* f) const {
  if (row < 0 || f->storeColumn() < 0 || status(row) == usInserted) return kvNull();
  const int orig = original(row);
  // With row 3 modified and its copy in row 7 this reads row 7; with original -1 it reads row 3
  // itself.
  return m_ds.m_rows->store().value(orig >= 0 && orig < rowCount() ? orig : row, f->storeColumn());
}

void KvDataSetRowAccess::setValue(int row, const KvField* f, const QVariant& v) {
  if (row < 0 || f->storeColumn() < 0) return;
  m_ds.m_rows->store().setValue(row, f->storeColumn(), v);
  // Writes to the edit buffer leave the version alone, so they do not count as changed rows.
  if (row != m_ds.m_editRow) ++m_ds.m_rowsVersion;
}

int KvDataSetRowAccess::currentRow() const {
  if (m_ds.m_cur < 0 || m_ds.m_cur >= static_cast<int>(m_ds.m_view.size())) return -1;
  // With a view of {4, 0, 2} and the cursor at 1, the result is store row 0.
  return m_ds.m_view[at(m_ds.m_cur)];
}

int KvDataSetRowAccess::editRow() const { return m_ds.m_editRow; }

std::vector<int> KvDataSetRowAccess::viewRows() const { return m_ds.m_view; }

bool KvDataSetRowAccess::gotoRow(int row) {
  const int idx = m_ds.viewIndexOf(row);
  if (idx < 0) return false;
  if (idx != m_ds.m_cur) {
    m_ds.m_cur = idx;
    m_ds.m_bof = false;
    m_ds.m_eof = false;
    m_ds.dataEvent(deDataSetScroll, 0);
  }
  return true;
}

void KvDataSetRowAccess::revertRow(int row) {
  switch (status(row)) {
    case usModified: {
      const int orig = original(row);
      if (orig >= 0) m_ds.m_rows->store().copyRow(orig, row);
      m_ds.m_rows->setOriginal(row, -1);
      break;
    }
    // Hidden and, after the switch, unmodified: the row no longer counts as a data row, and rebase
    // recognises a dropped insert by this pair.
    case usInserted: setHidden(row, true); break;
    case usDeleted: {
      const int orig = original(row);
      if (orig >= 0) m_ds.m_rows->store().copyRow(orig, row);
      m_ds.m_rows->setOriginal(row, -1);
      setHidden(row, false);
      break;
    }
    default: break;
  }
  setStatus(row, usUnmodified);
  m_ds.calculateRow(row);
}

void KvDataSetRowAccess::acceptRow(int row) {
  // Must come before the status is reset, since the test needs usDeleted.
  if (status(row) == usDeleted) setHidden(row, true);
  setStatus(row, usUnmodified);
  m_ds.m_rows->setOriginal(row, -1);
}

int KvDataSetRowAccess::keepCopy(int row) {
  const int copy = m_ds.m_rows->appendRow(true);
  m_ds.m_rows->store().copyRow(row, copy);
  return copy;
}

void KvDataSetRowAccess::rebase(int row, int copy) {
  switch (status(row)) {
    case usInserted: setStatus(row, usModified); break;
    case usUnmodified:
      // A visible unmodified row already holds its values as read, so it keeps no link to the
      // copy.
      if (!hidden(row)) return;  // taken back meanwhile: nothing to rebase
      setStatus(row, usDeleted);
      break;
    default: break;
  }
  m_ds.m_rows->setOriginal(row, copy);
  ++m_ds.m_rowsVersion;
}

int KvDataSetRowAccess::appendRow() { return m_ds.appendFetchedRow(); }

void KvDataSetRowAccess::finishAppended(int firstRow) { m_ds.finishFetchedRows(firstRow); }

void KvDataSetRowAccess::rebuildView(int keepRow) {
  m_ds.rebuildView(keepRow);
  // Sent after the rebuild, so that listeners read the new view.
  m_ds.dataEvent(deDataSetChange);
}

void KvDataSetRowAccess::clearRows() { m_ds.clearRows(); }

void KvDataSetRowAccess::refreshCalcFields(int row) { m_ds.calculateRow(row); }
