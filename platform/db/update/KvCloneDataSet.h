#pragma once
// A dataset showing the rows of another one with its own cursor, filter and
// sort order (lookup editors use it). It takes the source's fields and reads
// the source's rows where they are, through a row set linked to the source's
// (KvRowSet): no cell is copied. Fields of its own (calculated, lookup) are
// kept in columns of its own beside the shared ones.
//
// It follows the source: whenever the source's rows change (post, delete,
// refresh, apply, rows fetched; not a mere move of the source's cursor, nor
// its edit buffer) the clone takes up the rows again and keeps its position.
// A source that clears its rows (refresh, close) or goes away leaves the
// clone the rows it read, so the clone never reads a row that is gone; it
// closes when the source closes or is freed. The rows are read only here;
// changes go through the source. Refreshing the clone refreshes the source.

#include "platform/db/dataset/KvDataSet.h"

#include <memory>
#include <utility>
#include <vector>

class KvDataSource;
class KvFunctionDataLink;

class KvCloneDataSet : public KvDataSet {
  Q_OBJECT
 public:
  explicit KvCloneDataSet(QObject* parent = nullptr);
  ~KvCloneDataSet() override;

  KvDataSet* cloneSource() const { return m_source; }
  // Opens the source when it is closed, then the clone on its rows.
  void cloneCursor(KvDataSet* source);
  bool canModify() const override { return false; }

 protected:
  void openCursor() override;
  void refreshRows() override;
  // Fetches the source's remaining rows and shows them.
  int fetchRows(int count) override;
  // The row is the source's and as current as the source holds it.
  bool refreshRow(int row) override;

 private:
  void linkRows();
  void followRows();
  void copyConverted(int firstRow);
  void calcRows(int firstRow);
  void sourceChanged();
  void sourceGone();

  QPointer<KvDataSet> m_source;
  std::unique_ptr<KvDataSource> m_sourceDs;
  std::unique_ptr<KvFunctionDataLink> m_link;
  bool m_following = false;
  quint64 m_copiedVersion = 0;  // the source's rowsVersion the rows were taken up at
  // Fields whose type keeps another kind of value than the source's column:
  // own column, source column (their values are converted, not shared).
  std::vector<std::pair<int, int>> m_converted;
};
