/*
 * Streams a stored XML document into a properties object, looking up its update methods and
 * ImmediatePost at run time so that objects without them are accepted too.
 */
#include "framework/core/xml/KvEditPropertiesXml.h"

#include "framework/core/xml/TKvXMLStreamer.h"

#include <QtCore/QMetaObject>

namespace {

void invokeIfPresent(QObject* o, const char* method) {
  // The lookup needs the full signature, so only an overload without arguments matches.
  if (o->metaObject()->indexOfMethod(QByteArray(method) + "()") >= 0) QMetaObject::invokeMethod(o, method);
}

}  // namespace

const QStringList& KvEditPropertiesIgnored() {
  static const QStringList names = {"ListSource", "PasswordChar", "Images",      "LargeImages",
                                    "ListFieldNames", "ListFieldItem", "View", "RepositoryItem"};
  return names;
}

void LoadEditPropertiesXML(const QString& xml, QObject* properties) {
  if (!properties) return;
  invokeIfPresent(properties, "BeginUpdate");
  try {
    if (!xml.trimmed().isEmpty()) {
      TKvXMLStreamer streamer(nullptr, KvEditPropertiesIgnored());
      streamer.FromXml(properties, xml.toUtf8());
    }
    // Set after reading, so a value stored in the document cannot override it, and set for a blank
    // document too.
    if (properties->metaObject()->indexOfProperty("ImmediatePost") >= 0) properties->setProperty("ImmediatePost", true);
  } catch (...) {
    invokeIfPresent(properties, "EndUpdate");
    throw;
  }
  invokeIfPresent(properties, "EndUpdate");
}
