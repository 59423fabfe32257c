#pragma once
// The rows of a dataset: the column store and, per store row, its update
// status, the hidden row holding its values as read (OldValue) and whether
// it is hidden (an old-value copy, an edit buffer or a forgotten row).
//
// A dataset holds its rows by shared ownership. A clone reads the rows of
// its source through a row set linked to the source's (linkedTo): the
// source's columns are linked into its store, it adds columns of its own
// (calculated and lookup fields of the clone) and reads the status, hidden
// and old-value marks of the source's rows. Nothing is copied, and the
// linked set keeps the source's set alive, so whatever the source does with
// its own (close, refresh, free) the clone still reads rows that exist.
// Rows are only ever added to a set and never removed; a dataset that clears
// its rows while a clone reads them takes a new set instead.

#include "platform/db/dataset/KvDataSetTypes.h"
#include "platform/db/dataset/KvRowStore.h"

#include <cstdint>
#include <memory>
#include <vector>

class KvRowSet {
 public:
  KvRowSet();
  KvRowSet(const KvRowSet&) = delete;
  KvRowSet& operator=(const KvRowSet&) = delete;

  // A set reading `base`'s rows. Its store has no columns yet: the caller
  // links base's columns (store().linkColumn) and adds its own, then calls
  // followBase.
  static std::shared_ptr<KvRowSet> linkedTo(std::shared_ptr<const KvRowSet> base);
  // An empty set with columns of the same kinds as this one's (own ones).
  std::shared_ptr<KvRowSet> emptyLike() const;

  KvRowStore& store() { return m_store; }
  const KvRowStore& store() const { return m_store; }
  int rowCount() const { return m_store.rowCount(); }
  // The set whose rows this one reads (nullptr: its own rows).
  const std::shared_ptr<const KvRowSet>& base() const { return m_base; }
  bool linked() const { return m_base != nullptr; }
  // Extends a linked set to the rows its base holds now; the first new row.
  int followBase();

  TUpdateStatus status(int row) const { return static_cast<TUpdateStatus>(m_marks->status[static_cast<size_t>(row)]); }
  int original(int row) const { return m_marks->original[static_cast<size_t>(row)]; }
  bool hidden(int row) const { return m_marks->hidden[static_cast<size_t>(row)] != 0; }
  // Rows whose status is not usUnmodified (kept as a count).
  int changedRows() const { return m_marks->changed; }

  // The marks of a set's own rows (EKvError on a linked set: they are its base's).
  void setStatus(int row, TUpdateStatus s);
  void setOriginal(int row, int original);
  void setHidden(int row, bool hidden);
  // A new row of Nulls (unmodified, shown unless `hidden`); its index.
  int appendRow(bool hidden = false);
  // `count` such rows; the index of the first.
  int appendRows(int count);
  // Forgets every row, keeps the columns.
  void clearRows();
  // Bytes the set takes beyond what it shares: own columns and marks.
  qint64 bytesUsed() const;

 private:
  struct Marks {
    std::vector<std::uint8_t> status;  // TUpdateStatus
    std::vector<int> original;         // -1: the row holds its values as read
    std::vector<std::uint8_t> hidden;
    int changed = 0;
  };
  Marks& ownMarks();
  KvRowStore m_store;
  std::shared_ptr<const KvRowSet> m_base;
  std::shared_ptr<Marks> m_marks;  // own marks, or the base's (shared like the columns)
};
