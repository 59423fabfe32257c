#pragma once
// Registers the classes of the definition model with the class registry, so
// that stored definitions can name them. Safe to call more than once.

void KvRegisterCoreClasses();
