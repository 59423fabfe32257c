#pragma once
// The connection-information window of the schema designer: one read-only
// memo (cxmInfo) describing a database connection. The description never
// holds a password.

#include "framework/ui/forms/TKvBaseForm.h"

class KvConnection;
class QPlainTextEdit;

class TkvConnectionInfoForm : public TKvBaseForm {
  Q_OBJECT

 public:
  explicit TkvConnectionInfoForm(QWidget* parent = nullptr);

  QPlainTextEdit* cxmInfo() const { return m_info; }
  // Fills the memo with the description of the connection.
  void describe(const KvConnection* connection);

  // "key=value" lines of the connection: its names, state and the
  // parameters of its definition, the password left out.
  static QString Description(const KvConnection* connection);

 private:
  QPlainTextEdit* m_info = nullptr;
};
