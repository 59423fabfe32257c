#pragma once
// The title text of the identification region for the current record, made
// in one pass over the template: "<bo>" becomes the business object's name,
// "<boid>" its identifier (whose field tokens are expanded in turn), and
// "<field>" the field's value as text (the field's exact name; the first
// field of that name). Inserted values are never scanned again, and a token
// that names nothing stays as it is.

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

namespace KvRegionTitle {

using FieldValues = QList<QPair<QString, QString>>;  // field name, value as text

// The template: "Nowy obiekt: <bo>" while a record is being inserted, else
// the view's Title.
QString Template(const QString& title, bool inserting);

QString Build(const QString& titleTemplate, const QString& businessObjectName, const QString& businessObjectIdentifier,
              const FieldValues& fields);

}  // namespace KvRegionTitle
