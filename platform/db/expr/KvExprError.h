#pragma once
// Errors of the expression engine (platform errors, EKvError). A parse error
// carries the position of the offending text (0-based offset into the
// expression; its message names the 1-based character position); an
// evaluation error has position -1.

#include "platform/base/KvError.h"

#include <QtCore/QString>

class EKvExprError : public EKvError {
public:
  explicit EKvExprError(const QString &message, int position = -1);

  // The message without the "syntax error at" / "error evaluating" prefix.
  QString detail() const { return m_detail; }
  // 0-based offset into the expression text, -1 when not a parse error.
  int position() const { return m_position; }

  // A parse error at `position`: "Błąd składni w wyrażeniu na pozycji N: detail".
  static EKvExprError syntax(const QString &detail, int position);
  // An evaluation error: "Błąd podczas obliczania wyrażenia.|detail".
  static EKvExprError evaluation(const QString &detail);

private:
  QString m_detail;
  int m_position;
};
