#pragma once
// The base of every error the runtime raises on purpose and its two platform
// kin: a failed conversion of stored text and a class name nobody registered.
// Handlers that offer "continue?" catch Exception and let anything else pass.

#include <QtCore/QString>

#include <exception>

class Exception : public std::exception {
 public:
  explicit Exception(QString message);
  ~Exception() override;

  const QString& Message() const { return message_; }
  const char* what() const noexcept override { return utf8_.constData(); }
  // Class name as scripts and messages see it.
  virtual const char* ClassName() const { return "Exception"; }

 private:
  QString message_;
  QByteArray utf8_;
};

// Text that does not convert to the type it is read as.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EConvertError"; }
};

// A stored class name that is not in the class registry.
class EClassNotFound : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EClassNotFound"; }
};
