#pragma once
// The criteria of a filter view's control: a tree of conditions on the
// control's filter items. Its readable text writes floating-point values
// with "." whatever the user's locale. It saves to and loads from bytes in a
// format of ours: a JSON document {"format":"kavrin-filter","version":1,
// "root":...} whose values carry their type, so a saved query reads back the
// same values.

#include "platform/db/filter/KvGridFilterCriteria.h"

#include <QtCore/QByteArray>

class TKvFilterControlCriteria {
 public:
  KvGridFilterCriteria& criteria() { return m_criteria; }
  const KvGridFilterCriteria& criteria() const { return m_criteria; }
  bool isEmpty() const { return m_criteria.isEmpty(); }
  void clear() { m_criteria.clear(); }

  // The readable text ("" for no conditions). Never run as SQL.
  QString filterText() const;

  QByteArray saveToBytes() const;
  // Raises EKvException "Nieprawidłowe kryteria zapytania [%s]" for bytes that
  // do not read; the criteria are left as they were then.
  void loadFromBytes(const QByteArray& bytes);
  static KvGridFilterCriteria readBytes(const QByteArray& bytes);

 private:
  KvGridFilterCriteria m_criteria;
};
