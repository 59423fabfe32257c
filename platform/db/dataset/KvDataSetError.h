#pragma once
// Errors of datasets and fields. EKvDatabaseError is a real error (a wrong
// state, a missing value, a failed constraint): error handlers see it and the
// user gets its message. EKvAbort is the silent abort: an operation refused on
// purpose (a handler said no, the user declined). It is no EKvError, so code
// that reports errors lets it pass; callers catch it where the action ends.

#include "platform/base/KvError.h"

#include <exception>

class EKvDatabaseError : public EKvError {
 public:
  using EKvError::EKvError;
};

class EKvAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

// Raises the silent abort (Delphi's Abort).
[[noreturn]] inline void kvAbort() { throw EKvAbort(); }
// The message of an error (EKvError, a database error or any std::exception).
QString kvErrorMessage(const std::exception_ptr& error);
// Raises EKvDatabaseError with the message.
[[noreturn]] void kvDatabaseError(const QString& message);
