#pragma once
// One change cache for a master and its details: the table adapters of the
// datasets registered here apply together, masters' inserts and updates before
// their details' and details' deletes before their masters', inside one
// transaction that commits all or nothing (ApplyUpdates(0) stops at the first
// error). A detail registered here keeps the rows of every master row it saw.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class KvTableAdapter;

class KvSchemaAdapter : public QObject {
  Q_OBJECT
 public:
  explicit KvSchemaAdapter(QObject* parent = nullptr) : QObject(parent) {}
  ~KvSchemaAdapter() override;

  void add(KvTableAdapter* adapter);
  void remove(KvTableAdapter* adapter);
  // Masters before their details (depth first), in the order they were added.
  QList<KvTableAdapter*> adapters() const;

  bool updatesPending() const;
  int changeCount() const;
  // The number of rows that failed; maxErrors < 0 tolerates any number, and
  // when the errors exceed maxErrors nothing is written.
  int applyUpdates(int maxErrors = -1);
  void commitUpdates();
  void cancelUpdates();
  // "\r\n" and the message of each failed row of every dataset.
  QString lastErrors() const;

 private:
  QList<QPointer<KvTableAdapter>> m_adapters;
};
