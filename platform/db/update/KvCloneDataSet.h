#pragma once
// A dataset showing the rows of another one with its own cursor, filter and
// sort order (lookup editors use it). It takes the source's fields and data
// rows (deleted ones left out) when opened and follows the source: whenever
// the source's rows change (post, delete, refresh, apply; not a mere move of
// the source's cursor) the clone reads them again and keeps its position. The rows are read only here; changes go
// through the source. Refreshing the clone refreshes the source.

#include "platform/db/dataset/KvDataSet.h"

#include <memory>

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

 private:
  void copyRows();
  void sourceChanged();

  QPointer<KvDataSet> m_source;
  std::unique_ptr<KvDataSource> m_sourceDs;
  std::unique_ptr<KvFunctionDataLink> m_link;
  bool m_following = false;
  quint64 m_copiedVersion = 0;  // the source's rowsVersion the rows were read at
};
