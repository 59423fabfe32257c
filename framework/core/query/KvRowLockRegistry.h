#pragma once
// The row locks one connection holds on the server (advisory locks of the
// two-integer form: table oid, key) and who holds each on the client: the
// edit or delete of a query, a detail's hold on its master row, a changed row
// waiting in the change cache. The server lock is taken with the first hold
// and released with the last, so every lock taken is released exactly once
// however the holds come and go. A restored connection is a new server
// session that holds none of them: the holds are kept as lost until their
// owner takes the lock again (and checks the row) or lets the hold go.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>

class KvConnection;

enum class KvLockHoldKind { Edit, Delete, Master, Pending };

struct KvLockHolder {
  const void* owner = nullptr;  // the query that holds
  KvLockHoldKind kind = KvLockHoldKind::Edit;
  int row = -1;                 // Pending: the store row of the change
  bool operator==(const KvLockHolder& o) const { return owner == o.owner && kind == o.kind && row == o.row; }
};

class KvRowLockRegistry : public QObject {
  Q_OBJECT
 public:
  using RowId = QPair<qint64, qint64>;  // table oid, key

  // The registry of a connection (created on first use, freed with it).
  static KvRowLockRegistry* of(KvConnection* connection);

  // Adds a hold; the first hold of a row takes the server lock. False when
  // the server refused the lock (another session holds it); nothing is held
  // then. Database errors propagate.
  bool acquire(const RowId& row, const KvLockHolder& holder);
  // Removes the holds that match (owner and kind; a Pending hold also by its
  // row unless row is -1); a row left without holders is unlocked on the
  // server. A hold that is not there is no error.
  void release(const void* owner, KvLockHoldKind kind, int row = -1);
  // Every hold of the owner.
  void releaseAll(const void* owner);
  // Turns the owner's holds of one kind into Pending holds of a store row.
  void transfer(const void* owner, KvLockHoldKind from, int row);
  // Store rows of the owner's Pending holds.
  QList<int> pendingRows(const void* owner) const;
  int holdCount(const RowId& row) const { return m_holds.value(row).size(); }
  // Whether the owner has any hold, held or lost.
  bool hasHolds(const void* owner) const;
  bool isLocked(const RowId& row) const { return m_holds.contains(row); }
  // The rows of the owner's holds of a kind whose lock went with a lost
  // connection, each with the store row of its hold (-1 for none).
  QList<QPair<RowId, int>> lostRows(const void* owner, KvLockHoldKind kind) const;
  // Takes a lost row's lock again on the server; its holds are held again.
  // False when another session holds it now (the holds stay lost).
  bool retake(const RowId& row);
  // The server session was replaced: every hold becomes lost.
  void sessionLost();

 private:
  explicit KvRowLockRegistry(KvConnection* connection);
  void unlockOnServer(const RowId& row);
  template <class Pred>
  void releaseWhere(Pred pred);

  KvConnection* m_connection;
  QHash<RowId, QList<KvLockHolder>> m_holds;
  QHash<RowId, QList<KvLockHolder>> m_lost;  // holds whose server lock went with the old session
};
