#pragma once
// Start-up of the scripting layer, made once before the login (the shell's
// start-up and the tests): the library modules (vocabulary and class table),
// the provider factories of variables and queries, the global script object
// of the whole-schema row and the session's script host.

class KvScripting {
 public:
  // Idempotent.
  static void install();
  static bool installed();
};
