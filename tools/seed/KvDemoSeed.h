#pragma once
// The demo application's definition, built with the definition classes and
// stored through their own persistence: data sources (contractors, products,
// orders and their lines as the orders' details), lookups, a global variable,
// the global script and the menu (in a new whole-schema row).
//
// Idempotent: a definition found by name is updated in place and written only
// when its stored form changed; the whole-schema row is written only when its
// content differs from the newest one. Needs a logged-in session (the
// persistence context of the demo client).

#include <QtCore/QStringList>

namespace KvDemoSeed {

struct Result {
  QStringList written;     // definitions written (kind:name)
  bool schemaRowWritten = false;
};

Result Run();

// The data source names of the demo application.
QStringList DataSourceNames();

}  // namespace KvDemoSeed
