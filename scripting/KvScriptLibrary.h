#pragma once
// The library engine: the system's vocabulary (types, constants,
// enumerations, sets, classes, global functions) that every script sees
// through the global engine. It is built on first use by running the library
// modules in their order; a module added after that runs at once. Names
// registered here hide the standard library's routines of the same names.
//
// Order: the vocabulary and the class table of the scripting layer, then the
// global functions, then the modules that higher layers add at start-up for
// their own classes (one module each).

#include <QtCore/QString>

#include <functional>
#include <memory>

class KvScriptEngine;

class KvScriptLibrary {
 public:
  enum class Stage { Vocabulary = 0, Classes = 1, GlobalFunctions = 2, Owners = 3 };
  using Module = std::function<void(KvScriptEngine& library)>;

  // The library engine (built on first use).
  static KvScriptEngine& engine();
  // Whether the engine has been built.
  static bool isBuilt();

  // Adds a module; a module whose name is already listed is not added again
  // (false). After the engine is built the module runs at once.
  static bool addModule(Stage stage, const QString& name, Module module);
  static bool hasModule(const QString& name);

  // A library of its own while the scope lasts (a test that adds a module or
  // replaces a name): built anew from the modules listed so far, and the
  // global engine's parent meanwhile. When the scope ends, the process-wide
  // library, its module list and the global engine's parent are as before.
  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
  };
};
