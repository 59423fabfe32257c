#pragma once
// A parsed database alert "object:pid:ignored:session:kind:keyfields:keys".
// Nothing registers alerts yet; providers consume such events.

#include <QtCore/QString>
#include <QtCore/QVariant>

enum TKvEventKind { ekNone, ekInsert, ekUpdate, ekDelete, ekRefresh };

class TKvCustomEvent {
 public:
  // Any error while parsing leaves the event not Valid.
  explicit TKvCustomEvent(const QString& event);

  const QString& KeyFields() const { return m_keyFields; }
  int PID() const { return m_pid; }
  TKvEventKind Kind() const { return m_kind; }
  const QVariant& Keys() const { return m_keys; }
  const QString& ObjectName() const { return m_objectName; }
  int SessionID() const { return m_sessionID; }
  bool Valid() const { return m_valid; }

 private:
  QString m_keyFields, m_objectName;
  QVariant m_keys;
  int m_pid = 0, m_sessionID = 0;
  TKvEventKind m_kind = ekNone;
  bool m_valid = false;
};
