#pragma once
// The write half of one dataset. Installed as the dataset's update handler, it
// writes what Post and Delete ask for, either at once (immediate mode) or into
// the change cache that ApplyUpdates writes later (cached updates).
//
// Statements: the update SQL object's when given, else generated from the
// update options (KvSqlGenerator). Rows a statement returns are copied into
// the fields of the same names. With CountUpdatedRecords a statement that
// does not change exactly one row is an error.
//
// Locks: with lmPessimistic, Edit and Delete lock the row on the server
// (FOR UPDATE NOWAIT, or the lock statement) and keep the lock until the row
// is written or the edit cancelled. The lock's transaction lives on a
// connection of the adapter's own (same definition), so it never holds or
// rolls back what other datasets write on the shared connection; the locked
// row is written on that connection, inside the lock's transaction. When the
// shared connection is already inside a caller's transaction the lock joins
// that transaction instead. A lock whose connection was lost is said lost
// before the row is written. In cached mode Edit only checks that nobody
// holds the row, and the apply locks it. With lmOptimistic the row is written
// only if it still holds the values as read: the check (the whole row as
// read, FOR UPDATE NOWAIT) and the write run in one transaction, also in
// immediate mode; a changed row is refused with a clear message.
//
// Cached updates: the dataset keeps each row's status and the values as read;
// this adapter keeps the order of the changes (UndoLastChange) and the error of
// every row that failed to apply (kept until the row is applied, reverted or
// cancelled). ApplyUpdates runs in one transaction of the connection (a
// savepoint per row when errors are tolerated); when the errors exceed
// maxErrors everything is rolled back and the rows keep their changes, else
// the applied rows become unchanged. Values the server returned during a
// rolled-back apply are put back. Inside a caller's transaction the apply's
// own commit is only a savepoint: the rows become unchanged when the
// outermost transaction commits, and stay pending (with their temporary keys
// and link values back) when it is rolled back, fails to commit or the
// connection is lost; until then they are not applied again. A lost
// connection ends an apply at once, with every row pending (the error
// handler is not asked).
//
// Master-detail: a detail adapter follows a master adapter's dataset: the
// detail's statement parameters named like the master fields take their
// values, the detail is fetched again a delay after the master moves, and new
// detail rows get the master values in their link fields. Within a schema
// adapter (KvSchemaAdapter) the rows of every master row stay cached, new
// master keys the server returns go to the details' link fields, and a master
// row deleted deletes its detail rows (unless the server cascades).

#include "platform/db/update/KvSchemaAdapter.h"
#include "platform/db/update/KvSqlGenerator.h"
#include "platform/db/update/KvUpdateSQL.h"
#include "platform/db/update/KvUpdateTypes.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvDataSet.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class KvConnection;
class KvCommand;
class KvDataSource;
class KvFunctionDataLink;
class QTimer;

struct KvRowError {
  QString message;
  QString sqlState;
  TFDUpdateRequest request = KvUpd::arNone;
};

// How a detail follows its master.
struct KvMasterLink {
  QString masterFields;  // "a;b": master fields
  QString detailFields;  // "a;b": detail fields filled from them (default: same names as masterFields)
  int detailDelay = 400;  // ms after the master moved before the detail is fetched again
  bool serverCascade = false;  // the server deletes the details of a deleted master
};

class KvTableAdapter : public QObject, public KvUpdateHandler {
  Q_OBJECT
 public:
  using TUpdateRecordEvent =
      std::function<void(KvDataSet*, TFDUpdateRequest, TFDErrorAction& action, TFDUpdateRowOptions options)>;
  using TUpdateErrorEvent =
      std::function<void(KvDataSet*, const std::exception_ptr& error, TFDUpdateRequest, TFDErrorAction& action)>;
  using TReconcileErrorEvent =
      std::function<void(KvDataSet*, const KvRowError& error, TFDDAptReconcileAction& action)>;
  using TApplyEvent = std::function<void(KvDataSet*)>;
  using TAfterApplyEvent = std::function<void(KvDataSet*, int errors)>;

  // Installs itself as the dataset's update handler (and removes itself when destroyed).
  explicit KvTableAdapter(KvDataSet* dataSet, KvConnection* connection, QObject* parent = nullptr);
  ~KvTableAdapter() override;

  KvDataSet* dataSet() const { return m_ds; }
  KvConnection* connection() const { return m_conn; }
  void setConnection(KvConnection* c) { m_conn = c; }
  KvUpdateOptions& options() { return m_options; }
  const KvUpdateOptions& options() const { return m_options; }
  KvUpdateSQL& updateSQL() { return m_sql; }

  bool cachedUpdates() const { return m_cached; }
  // Switching off with pending changes is refused.
  void setCachedUpdates(bool cached);

  // What the options allow (read-only, enable insert/update/delete).
  bool canInsert() const { return !m_options.readOnly && m_options.enableInsert; }
  bool canUpdate() const { return !m_options.readOnly && m_options.enableUpdate; }
  bool canDelete() const { return !m_options.readOnly && m_options.enableDelete; }

  // Asks the server about the query's columns (nothing runs) and sets the
  // fields' origin, key and auto-generated kind; an empty update table becomes
  // the one table the columns come from.
  void describeFields();

  // The statement a request runs for the current row, after parameters (for
  // callers that show it); generated ones depend on the row.
  QString statementText(TFDUpdateRequest request);

  // --- cached updates
  bool updatesPending();
  int changeCount();
  // Applies the changes; the number of rows that failed. maxErrors < 0: any
  // number of errors is tolerated; 0: the first error stops and rolls back.
  int applyUpdates(int maxErrors = -1);
  // Applies the changes of several adapters of one connection in one
  // transaction, as one change cache does: inserts and updates in list order
  // (masters first), deletes in reverse order. The transaction ends before
  // the reconcile and after-apply handlers run.
  static int applyTogether(const QList<KvTableAdapter*>& adapters, int maxErrors);
  // Forgets the change log: rows stay as they are now, unchanged.
  void commitUpdates();
  // Puts every changed row back as read.
  void cancelUpdates();
  // Takes back the last change; `followChange` moves the cursor to its row.
  bool undoLastChange(bool followChange = true);
  // Puts the current row back as read.
  void revertRecord();
  // Whether the store row's change still waits to be on the server for good:
  // changed, or applied inside a caller's transaction that has not ended.
  bool isPending(int row) const;
  // Errors of the rows that failed to apply, by store row.
  const QHash<int, KvRowError>& rowErrors() const { return m_errors; }
  // The error of the current row (nullptr when none).
  const KvRowError* currentRowError();
  // "\r\n" and the message of each failed row.
  QString lastErrors() const;

  // --- single rows
  // Locks the current row on the server (FOR UPDATE NOWAIT, or the lock
  // statement); with lmPessimistic in immediate mode a transaction is started
  // and kept until the row is written or unlockRow.
  void lockRow();
  void unlockRow();
  // Reads the current row again through the fetch-row statement (or the dataset).
  bool refreshRecord();
  // A new row with the current row's values, except fields that cannot be
  // modified, auto-increment and server-default fields and memos (they keep
  // the new row's defaults); a plain insert on an empty dataset.
  void duplicateRow();
  // Removes every row from memory (nothing is written).
  void emptyDataSet();
  // Offline: every row is fetched and the dataset keeps working without the
  // connection (cached updates collect changes); online gives it back.
  void offline();
  void online();
  bool isOffline() const { return m_offline; }

  // --- master-detail
  void setMaster(KvTableAdapter* master, const KvMasterLink& link);
  KvTableAdapter* master() const { return m_master; }
  const KvMasterLink& masterLink() const { return m_link; }
  // The data source on the master dataset the detail listens to.
  KvDataSource* masterSource() const;
  QList<KvTableAdapter*> details() const;
  // Fetches the detail for the master's current row now (the delay skipped).
  void refreshDetail();
  KvSchemaAdapter* schemaAdapter() const { return m_schema; }

  // --- events
  TUpdateRecordEvent OnUpdateRecord;
  // Whether OnUpdateRecord wants to see the rows now (unset: it does). A
  // handler that would only take the default action lets the rows go as one
  // pipeline.
  std::function<bool()> OnUpdateRecordWanted;
  TUpdateErrorEvent OnUpdateError;
  TReconcileErrorEvent OnReconcileError;
  TApplyEvent BeforeApplyUpdates;
  TAfterApplyEvent AfterApplyUpdates;

  // KvUpdateHandler
  void applyRow(KvDataSet& dataSet, KvRowRequest request, int row) override;
  void startEdit(KvDataSet& dataSet, int row) override;
  void cancelEdit(KvDataSet& dataSet) override;

  // What the user reads when a row's lock went with a lost connection before
  // the row was written (every kind of row lock says the same).
  static QString lockLostMessage();

  // Whether the current row is locked by this adapter (lmPessimistic).
  bool rowLocked() const { return m_locked; }
  // The connection of the adapter's own that holds pessimistic locks (nullptr until one is needed).
  KvConnection* lockConnection() const { return m_lockConn; }

 signals:
  // Rows stopped being pending: applied for good (the outermost transaction
  // committed), reverted or cancelled.
  void changesSettled();

 private:
  friend class KvSchemaAdapter;
  class EditRow;
  class StoreRow;
  struct Journal;

  void flushImmediate();
  void checkCleared();
  void writeRow(KvUpdateRow& row, TFDUpdateRequest request, bool immediate);
  void runStatement(KvUpdateRow& row, TFDUpdateRequest request, bool immediate);
  void fetchGenerator(KvUpdateRow& row);
  void fetchRowAfter(KvUpdateRow& row);
  void bindParams(KvCommand& cmd, const KvUpdateRow& row, const std::vector<KvSqlBinding>* bindings);
  KvCommand& command(const QString& sql, KvConnection* on = nullptr);
  // Where the current row is written: the lock's connection while it holds the row.
  KvConnection* writeConnection() const;
  KvConnection* ensureLockConnection();
  void releaseLockConnection();
  void lockCurrentRow(bool hold);
  void checkLockHeld();
  void endLock(bool commit);
  void writeImmediate(KvUpdateRow& row, TFDUpdateRequest request);
  KvSqlGenerator generator() const;
  void requireConnection() const;
  // Applying: rows of this dataset that want writing, by phase.
  std::vector<int> pendingRows(bool deletes);
  // One row; false when it failed (error kept). Throws to stop the apply.
  bool applyStoreRow(int row, bool savepoint, Journal* journal);
  // Rows applied as one pipeline (see canPipeline); false at the first failed row (error kept).
  bool applyPipelined(const std::vector<int>& rows, Journal* journal, std::vector<int>& done);
  bool canPipeline() const;
  void logChange(int row);
  void dropFromLog(int row);
  void newRecord();
  void masterMoved();
  void fetchDetailRows();
  void cascadeKeys(const QVariantList& oldValues, const QVariantList& newValues, Journal* journal);
  void cascadeDelete(int masterRow);
  bool isTempKey(const KvField* field, const QVariant& value) const;
  bool isTempKeyList(const QVariantList& masterValues) const;
  bool isChanged(int row) const;
  std::vector<int> changedRows() const;
  void revertRows(const std::vector<int>& rows);
  void repark();
  bool belongsToMaster(int row) const;
  static int applyAll(const QList<KvTableAdapter*>& adapters, int maxErrors);
  static void acceptApplied(const QHash<KvTableAdapter*, std::vector<int>>& applied, const QHash<KvTableAdapter*, int>& cursors);
  QList<KvField*> masterFieldList() const;
  QList<KvField*> linkFieldList() const;
  QVariantList masterKeyValues() const;

  QPointer<KvDataSet> m_ds;
  QPointer<KvConnection> m_conn;
  QPointer<KvConnection> m_offlineConn;
  KvUpdateOptions m_options;
  KvUpdateSQL m_sql;
  bool m_cached = false;
  bool m_offline = false;
  std::vector<int> m_log;            // store rows in the order they changed
  QHash<int, KvRowError> m_errors;   // store row -> error of the last apply
  QSet<int> m_serverCascaded;        // detail rows the server deletes with their master
  std::vector<int> m_pendingAccept;  // immediate mode: rows written, to be marked unchanged
  int m_tempKey = 0;                 // negative numbers for new keys before the server numbers them
  QSet<qint64> m_tempKeys;
  QHash<int, int> m_cascadeOf;       // detail row deleted with a master row -> that row
  int m_rowsSeen = 0;                // store rows last seen (fewer: the rows were dropped)
  QSet<int> m_parked;                // schema adapter: detail rows of other master rows, hidden here
  bool m_lockTx = false;             // the lock connection's transaction holds the current row
  bool m_locked = false;
  QPointer<KvConnection> m_lockConn;  // acquired from the connection manager
  QString m_lockConnName;
  quint64 m_lockEpoch = 0;             // the lock connection's session when the lock was taken
  QSet<int> m_inFlight;                // applied inside a caller's transaction that has not ended
  QHash<int, int> m_rebase;            // in flight, then changed again -> copy of the row as applied
  std::vector<std::unique_ptr<KvCommand>> m_commands;
  QHash<QString, KvCommand*> m_commandBySql;
  std::unique_ptr<KvDataSource> m_selfSource;
  std::unique_ptr<KvFunctionDataLink> m_selfLink;
  KvDataSet::TDataSetNotifyEvent m_prevNewRecord;
  KvDataSet::TFilterRecordEvent m_prevFilter;

  QPointer<KvTableAdapter> m_master;
  KvMasterLink m_link;
  std::unique_ptr<KvDataSource> m_masterSource;
  std::unique_ptr<KvFunctionDataLink> m_masterLinkObj;
  QTimer* m_detailTimer = nullptr;
  QList<QPointer<KvTableAdapter>> m_details;
  QSet<QString> m_fetchedMasters;  // schema adapter: master keys whose detail rows are here
  QPointer<KvSchemaAdapter> m_schema;
};
