#pragma once
// Registers the classes stored page definitions name that live in the shell:
// the page cache, the page kinds and the page-form classes. Calls
// KvRegisterUIClasses first. Repeats do nothing.
void KvRegisterPageClasses();
