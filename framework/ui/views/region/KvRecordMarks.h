#pragma once
// The user's marks of records (favourites in kavrin.ulubione, flags in
// kavrin.flagi): one row per record oid, user and business object. Every
// statement names the business object, so objects whose records share an
// oid keep their own marks; adding a mark that is already there does
// nothing (a double click, a second window).

#include <QtCore/QString>
#include <QtCore/QVariant>

class KvConnection;

namespace KvRecordMarks {

enum class Kind { Favorite, Flag };

// "kavrin.ulubione" or "kavrin.flagi".
QString Table(Kind kind);
QString ExistsSql(Kind kind);
QString DeleteSql(Kind kind);
QString InsertSql(Kind kind);

// An oid as the unsigned 32-bit number it is (a value read as a signed
// integer past 2^31 - 1 comes back positive); Null stays Null.
QVariant OidValue(const QVariant& value);

// Whether the user marked the record of the business object (its GUID).
bool IsMarked(KvConnection& connection, Kind kind, const QVariant& oid, int userId, const QString& businessObject);
// Adds the mark when there is none, else removes it; returns the new state.
bool Toggle(KvConnection& connection, Kind kind, const QVariant& oid, int userId, const QString& businessObject);

}  // namespace KvRecordMarks
