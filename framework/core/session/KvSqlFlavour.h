#pragma once
// The two SQL flavours of the system, chosen by the database name in lower
// case: "vdq" is the vdq flavour (site tables prc, ses, opc, ... and schema
// kavrin), a name beginning with "kavrin" the kavrin flavour (schema _kavrin).
// Any other name is neither: a statement chosen by independent tests is then
// not run at all; one chosen with fallback takes the kavrin form.

#include <QtCore/QString>

enum class KvSqlFlavour { None, Vdq, Kavrin };

KvSqlFlavour kvSqlFlavourOf(const QString& databaseName);
// The flavour with fallback: vdq for "vdq", kavrin otherwise.
KvSqlFlavour kvSqlFlavourWithFallback(const QString& databaseName);
// "vdq", "kavrin" or "" (for messages).
QString kvSqlFlavourName(KvSqlFlavour flavour);
