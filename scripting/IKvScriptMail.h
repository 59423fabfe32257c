#pragma once
// What SendMail of scripts needs of the SMTP client, which the report layer
// installs at start-up.
//
// The implementation keeps the password out of every log, trace and error
// text, and refuses to send a user name and password over a connection that
// is not encrypted (SMTPS or STARTTLS) with a clear error instead.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

struct KvMailMessage {
  QString server;
  int port = 25;
  QString user;
  QString password;  // never part of a text made from the message
  QString from;
  QString to;
  QString cc;
  QString bcc;
  QString subject;
  QString company;
  QString body;  // line breaks as CR LF
  QStringList attachments;
};

class IKvScriptMail {
 public:
  virtual ~IKvScriptMail() = default;
  // Connects and sends (progress window, time-out 60 s); the errors as text,
  // empty when the mail was sent.
  virtual QString send(const KvMailMessage& message) = 0;

  static IKvScriptMail* instance();
  static std::unique_ptr<IKvScriptMail> install(std::unique_ptr<IKvScriptMail> mail);
};
