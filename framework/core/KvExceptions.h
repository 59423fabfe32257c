#pragma once
// Exceptions of the framework. A handler of EKvException also takes
// EKvLoginFailed and EKvRowLocked; EKvValidationException is a sibling.

#include "platform/base/meta/Exception.h"

#include <QtCore/QVariantList>

class EKvException : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EKvException"; }
};

class EKvLoginFailed : public EKvException {
 public:
  using EKvException::EKvException;
  const char* ClassName() const override { return "EKvLoginFailed"; }
};

class EKvRowLocked : public EKvException {
 public:
  using EKvException::EKvException;
  const char* ClassName() const override { return "EKvRowLocked"; }
};

class EKvValidationException : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EKvValidationException"; }
};

// Raises EKvException with the format filled with the arguments (%s, %d, %%).
// A format that does not fit its arguments raises EConvertError instead.
[[noreturn]] void RaiseKvError(const QString& format, const QVariantList& args);
[[noreturn]] void RaiseKvErrorMsg(const QString& message);
