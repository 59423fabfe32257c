#pragma once
// Writes a definition document as compact UTF-8 XML. CR and the other
// control characters are written as character references so that they
// survive a round trip; a document that needs references to characters
// XML 1.0 forbids declares version 1.1, which allows them.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <vector>

class KvXmlWriter {
 public:
  KvXmlWriter();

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
};
