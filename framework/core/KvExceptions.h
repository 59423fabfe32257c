#pragma once
// Exceptions of the framework. A handler of EKvException also takes
// EKvLoginFailed and EKvRowLocked; EKvValidationException is a sibling, as
// are the platform's own errors. The plain exception is EKvError, the
// root of them all.

#include "platform/base/KvError.h"

#include <QtCore/QVariantList>

class EKvException : public EKvError {
 public:
  using EKvError::EKvError;
};

class EKvLoginFailed : public EKvException {
 public:
  using EKvException::EKvException;
};

class EKvRowLocked : public EKvException {
 public:
  using EKvException::EKvException;
};

class EKvValidationException : public EKvError {
 public:
  using EKvError::EKvError;
};

// Raises EKvException with the format (Delphi Format) filled with the
// arguments. A format that does not fit its arguments raises EKvConvertError.
[[noreturn]] void RaiseKvError(const QString& format, const QVariantList& args);
[[noreturn]] void RaiseKvErrorMsg(const QString& message);
