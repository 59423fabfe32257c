#pragma once
// The script library's global functions: each group is a library module of
// its own, added at the global-function stage.

#include <QtCore/QStringList>

class KvGlobalFunctions {
 public:
  // Adds the modules (once).
  static void install();
  // The module names, in the order they are added.
  static QStringList moduleNames();
};
