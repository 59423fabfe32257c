/*
 * Turns GUIDs into text and back; the null GUID can be printed but is refused when parsed.
 */
#include "framework/core/model/KvGuid.h"

#include "platform/base/KvError.h"

QString KvGUIDToString(const QUuid& guid) { return guid.toString(QUuid::WithBraces).toUpper(); }

QUuid KvStringToGUID(const QString& text) {
  const QString t = text.trimmed();
  const QUuid parsed = QUuid::fromString(t);
  // 38 is 32 digits, 4 hyphens and 2 braces.
  if (t.size() != 38 || !t.startsWith(QLatin1Char('{')) || parsed.isNull())
    throw EKvConvertError(QStringLiteral("'%1' nie jest poprawnym identyfikatorem GUID").arg(text));
  return parsed;
}
