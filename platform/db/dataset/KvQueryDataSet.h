#pragma once
// A dataset over a statement on a connection. Fetch options decide how rows
// come: fmAll reads every row at open; fmOnDemand reads RowsetSize rows at
// open and more as the cursor moves past them (a server cursor); fmManual
// reads the first rowset and then only on fetchNext/fetchAll; fmExactRecsMax
// reads every row and fails unless there are exactly RecsMax of them. RecsMax
// (> 0) caps the rows in the other modes. RecordCount by RecordCountMode:
// cmVisible the rows the cursor shows, cmFetched the rows read so far, cmTotal
// the server's count ("SELECT count(*)" over the expanded statement) until
// every row is read.
//
// A server cursor lives in the connection's server session. When the
// connection was restored meanwhile (a new session), the next fetch opens the
// cursor again and skips the rows already read, so the rows and the position
// stay; if that fails, a Polish error asks to refresh.

#include "platform/db/conn/KvCommand.h"
#include "platform/db/dataset/KvDataSet.h"

class KvConnection;
class KvResult;

struct KvFetchOptions {
  TFDFetchMode mode = fmOnDemand;
  int rowsetSize = 50;
  int recsMax = -1;
  TFDRecordCountMode recordCountMode = cmVisible;
};

class KvQueryDataSet : public KvDataSet {
  Q_OBJECT
  // Scripts edit the statement as lines (a string list the script layer gives).
  Q_PROPERTY(QString SQL READ sql WRITE setSQL SCRIPTABLE false)

 public:
  explicit KvQueryDataSet(QObject* parent = nullptr);
  ~KvQueryDataSet() override;

  KvConnection* connection() const { return m_command.connection(); }
  void setConnection(KvConnection* c);
  const QString& sql() const { return m_command.sql(); }
  void setSQL(const QString& sql);
  KvCommand& command() { return m_command; }
  KvParams& params() { return m_command.params(); }
  KvParam& paramByName(const QString& name) { return m_command.paramByName(name); }
  KvMacro& macroByName(const QString& name) { return m_command.macroByName(name); }

  KvFetchOptions& fetchOptions() { return m_fetch; }
  // Reads the next rowset (manual and on-demand modes); the rows read.
  int fetchNext();
  // Rows read from the server so far (deleted and filtered ones included).
  int fetchedCount() const { return m_fetched; }
  // Stops reading from the server and keeps the rows read so far (the
  // server cursor is closed; the source counts as read to the end).
  void offline();
  // "SELECT count(*)" over the expanded statement with the same parameters.
  qint64 serverRecordCount();
  // Reads the row with these key values (one value or a list) that the
  // dataset does not hold yet, adds it and, with setPos, goes to it; false
  // when the server has no such row.
  bool refreshUnknownRecord(const QVariant& keyValues, bool setPos = true);
  // The key fields: those flagged pfInKey, else the primary key the server reports.
  QList<KvField*> keyFields();

 protected:
  void openCursor() override;
  void closeCursor() override;
  int fetchRows(int count) override;
  int fetchBatch() const override { return m_fetch.mode == fmOnDemand ? std::max(1, m_fetch.rowsetSize) : 0; }
  void refreshRows() override;
  bool refreshRow(int row) override;
  int sourceRecordCount() const override;

 private:
  void execute(bool bindDefs);
  int load(const KvResult& r, int limit);
  // Writes the result's rows 0..count-1 into the store's rows from `first`
  // on; whether every column the store keeps reads the binary format.
  bool fillRows(const KvResult& r, int first, int count);
  void closeServerCursor();
  void declareCursor();
  void reopenCursor();
  KvResult fetchFromCursor(int batch);
  QList<KvFieldDef> defsOf(const KvResult& r) const;
  int room(int wanted) const;  // rows that RecsMax still allows
  bool readRow(int row, const QList<KvField*>& keys, const QVariantList& keyValues);

  KvCommand m_command;
  KvFetchOptions m_fetch;
  QString m_cursorName;
  QString m_preparedSql;
  QStringList m_paramNames;
  int m_fetched = 0;
  bool m_binaryFetch = false;  // the cursor's next rows in the binary format
  quint64 m_cursorEpoch = 0;  // the connection's server session the cursor lives in
  mutable qint64 m_totalCount = -1;
  bool m_keysDescribed = false;
};
