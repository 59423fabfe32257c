#pragma once
// A parsed XML element: name, attributes, its own character data and its
// child elements, in document order. Enough for definition documents; built
// by KvXmlParse, which may run on a worker thread.

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <utility>
#include <vector>

struct KvXmlElement {
  QString name;
  QString text;  // character data directly inside the element, concatenated
  std::vector<std::pair<QString, QString>> attributes;
  std::vector<KvXmlElement> children;

  const QString* Attribute(QStringView attrName) const {
    for (const auto& a : attributes)
      if (a.first == attrName) return &a.second;
    return nullptr;
  }
};

// Parses a whole document, always as UTF-8 whatever its declaration says.
// Line ends are normalized as XML requires (CR LF and CR become LF); character
// references keep CR and the other control characters, which the writer emits
// as references. Raises EKvError "Błąd w dokumencie XML (wiersz %1): %2".
KvXmlElement KvXmlParse(QByteArrayView utf8);
