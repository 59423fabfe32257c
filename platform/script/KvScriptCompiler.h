#pragma once
// Turns the text of a script into compiled routines and variables of one
// engine. Every name is resolved here; nothing is looked up by text at run time
// except members of objects (cached per node on first use).

#include <QtCore/QString>

struct KvScriptEngineData;

struct KvCompileError {
  QString message;
  int line = 0, col = 0;
};

// Compiles d.text into d.script and d.main. Throws KvCompileError.
void kvCompileScript(KvScriptEngineData& d);
