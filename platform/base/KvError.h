#pragma once
// Root of the exceptions the platform layers raise. Each carries its Polish
// message as QString; what() gives the same text in UTF-8.
// framework/core's EKvException and its kin derive from EKvError.

#include <QtCore/QString>

#include <stdexcept>

class EKvError : public std::runtime_error {
 public:
  explicit EKvError(const QString& message);
  const QString& message() const noexcept { return m_message; }

 private:
  QString m_message;
};

// A variant that cannot be converted to the requested type, or an operation
// the variant rules do not allow ("Nie można przekształcić wariantu typu ...").
class EKvVariantError : public EKvError {
 public:
  using EKvError::EKvError;
};

// Text that is not a valid number or date, or a Format pattern that is bad or
// does not fit its argument (Delphi's EConvertError).
class EKvConvertError : public EKvError {
 public:
  using EKvError::EKvError;
};

// Division of variants or numbers by zero.
class EKvDivByZero : public EKvVariantError {
 public:
  using EKvVariantError::EKvVariantError;
};
