#pragma once
// The GUID text of definitions: braced, upper case
// ("{290AE95C-E131-43CB-966A-18CB993236F6}").

#include <QtCore/QString>
#include <QtCore/QUuid>

// The braced upper-case text of the GUID.
QString KvGUIDToString(const QUuid& guid);
// Parses a braced GUID (blanks around it allowed); anything else raises
// EKvConvertError "'%1' nie jest poprawnym identyfikatorem GUID".
QUuid KvStringToGUID(const QString& text);
