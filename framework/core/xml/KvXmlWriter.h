#pragma once
// Writes a definition document as compact UTF-8 XML. CR and the other
// control characters are written as character references so that they
// survive a round trip; a document that needs references to characters
// XML 1.0 forbids declares version 1.1, which allows them.
//
// A copy meant for a consumer that takes XML 1.0 only (the server's xml
// type) is written with KvXmlChars::Xml10: every character XML 1.0 forbids
// becomes U+FFFD there and the document stays version 1.0.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <vector>

enum class KvXmlChars {
  Exact,  // every character kept (version 1.1 declared when needed)
  Xml10   // characters XML 1.0 forbids replaced by U+FFFD
};

class KvXmlWriter {
 public:
  explicit KvXmlWriter(KvXmlChars chars = KvXmlChars::Exact);

  void StartElement(const QByteArray& name);
  void Attribute(QByteArrayView name, QStringView value);
  void Text(QStringView text);
  void EndElement();

  // The finished document (all elements closed).
  QByteArray Finish();

 private:
  void closeStartTag();
  void escaped(QStringView text, bool attribute);

  QByteArray out_;
  std::vector<QByteArray> open_;
  bool startTagOpen_ = false;
  bool needsXml11_ = false;
  KvXmlChars chars_;
};
