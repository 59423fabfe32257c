#pragma once
// The query base of a data source: a dataset over a statement whose write half
// is a table adapter (the update object), with the dataset events of the
// system: the standard data-change permissions, master-state refusals, the
// cancel and delete questions, the post and delete error boxes, the row locks
// and version check, and the calls of the definition's script. TKvQuery adds
// the definition, Initialize and the script.

#include "framework/core/KvIntf.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/query/KvRowLockRegistry.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvQueryDataSet.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class KvTableAdapter;
class TKvDataSet;

class TKvCustomQuery : public KvQueryDataSet, public IKvCustomQuery {
  Q_OBJECT
  Q_INTERFACES(IKvCustomQuery)

 public:
  explicit TKvCustomQuery(QObject* parent = nullptr);
  ~TKvCustomQuery() override;

  // The connection of the statement and of the update object.
  void setConnection(KvConnection* connection);
  // The update object (the table adapter that writes the rows).
  KvTableAdapter* updateAdapter() const { return m_adapter; }
  bool cachedUpdates() const;
  // Switching releases the prepared statement and clears the SQL text.
  void setCachedUpdates(bool cached);
  bool updatesPending() const;

  // The ";"-separated names of the key fields (pfInKey).
  QString GetKeyFields() const;
  // Posts without the post-error box.
  void SilentPost();

  // The definition the query was initialized from (nullptr before).
  TKvDataSet* SchemaDataSet() const { return m_schemaDataSet; }
  // The master dataset of a detail (nullptr for none) and the detail datasets.
  KvDataSet* masterDataSet() const;
  QList<KvDataSet*> detailDataSets() const;

  bool DetailsBusy() override;
  bool canModify() const override;
  bool canRefresh() const override;

  // Row locks and version check (advisory locks of the definition).
  void LockRow();
  void UnlockRow();
  void UnlockRowAfterPost();
  void CheckRowLock();
  QString GetRowLockHolderName();
  QString GetRowLockHolderAddress();

  // Whether the user holds a permission. Default: the session's user;
  // tests install their own. Returns the previous one.
  using PermissionCheck = std::function<bool(const QString& permission)>;
  static PermissionCheck SetPermissionCheck(PermissionCheck check);

 protected:
  void notifyEvent(KvDataSetEvent event, const TDataSetNotifyEvent& handler) override;
  void errorEvent(KvDataSetEvent event, const std::exception_ptr& error, TDataAction& action,
                  const TDataSetErrorEvent& handler) override;
  void dataEvent(TDataEvent event, const QVariant& info = {}) override;

  // The script of the query (TKvQuery): calls S when a provider exists.
  virtual void callScript(const QString& name, bool veto = false);
  // Called by the before-post event: brings the dataset back online and asks
  // the owning provider to validate its views.
  virtual void beforePostChecks() {}
  virtual QString datasetNameForChecks() const { return {}; }
  // After open: the definition's constraints and field options (TKvQuery).
  virtual void afterOpenBind() {}
  // Enables the controls that opening disabled (when it did).
  void restoreOpenControls();
  // Pending holds of the change cache: those of rows whose change is no
  // longer pending (all: every one, as after cancelling the changes).
  void releasePendingHolds(bool all);
  // Before a row is written: holds of the kind whose lock went with a lost
  // connection take it again, and the row must be as read (its version); else
  // the write is refused with the lost-lock message (and the row's own when it
  // changed). The connection is asked first, so a loss is found now.
  void checkLostLocks(KvLockHoldKind kind);

  bool forceCancel() const { return m_forceCancel; }
  void setForceCancel(bool b) { m_forceCancel = b; }
  bool silentPosting() const { return m_silentPost; }
  void setSchemaDataSet(TKvDataSet* ds) { m_schemaDataSet = ds; }
  bool destroying() const { return m_destroying; }
  void setDestroying() { m_destroying = true; }

 private:
  void checkPermission(const QString& suffix, const QString& firstText);
  QString businessObjectName() const;
  QString businessObjectIdentifier() const;
  void beforeInsert();
  void beforeEdit();
  void beforeCancel();
  void beforeDelete();
  void beforeRefresh();
  void beforeScroll();
  void afterOpen();
  bool changesPending() const;
  bool clientCacheKeepsDetails() const;
  bool mastersAllowModify() const;
  void cancelDetails();
  // Lock helpers.
  bool lockOptionsActive() const;
  QString singleKeyField(bool afterPost) const;
  [[noreturn]] static void RaiseKvErrorPlain(const QString& message);
  void lockRowAs(const KvLockHolder& holder);
  void unlockAs(const void* owner, KvLockHoldKind kind, bool afterPost);
  void releaseHold(KvLockHoldKind kind);
  void finishDeleteHold();
  void releaseHolds();
  QString versionColumn() const;
  QString versionType(const QString& version) const;
  // The locked-row text naming the holder by its server process (0: unknown).
  QString lockedMessage(int pid);
  QString holderName(int pid);
  QString holderAddress(int pid);
  [[noreturn]] void askRefresh(const QString& reason);
  int lockHolderPid();
  QString quotedTable() const;
  QString quotedColumn(const QString& name) const;
  qint64 tableOid();

  KvTableAdapter* m_adapter = nullptr;
  QPointer<TKvDataSet> m_schemaDataSet;
  bool m_silentPost = false;
  bool m_forceCancel = false;
  bool m_destroying = false;
  bool m_cancellingDetails = false;
  bool m_openDisabled = false;
  int m_deleteRow = -1;  // the store row a delete is taking out
  friend class KvRowLockHolds;
  std::unique_ptr<class KvRowLockHolds> m_holds;
};
