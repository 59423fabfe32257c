#pragma once
// What the program wires at start-up, before the splash: the services the
// lower layers call up to (UI service, clipboard, page opener, providers of
// the page forms), the classes registered for streaming and the hooks the
// shell's windows give each other. One table in KvShellWiring.cpp, run in
// its order; nothing else installs a hook as a side effect.

#include <functional>
#include <vector>

namespace KvShellWiring {

struct Step {
  const char* what;
  std::function<void()> wire;
  // Page forms need it: tests that open real page forms wire these steps.
  bool pages = false;
};

// The table, in the order the program runs it.
const std::vector<Step>& Steps();
// Runs every step (the program).
void Wire();
// Runs the steps page forms need (tests that open real pages; they replace
// the UI service and the clipboard themselves).
void WirePages();

}  // namespace KvShellWiring
