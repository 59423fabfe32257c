#pragma once
// The process's menu root: created on first use with the caption "Kavrin",
// installed as the menu part of the whole-schema row, freed at shut-down.

class TKvGUIMenuApp;

TKvGUIMenuApp* GUIMenuApp();
// Installs the root as the schema row's menu part (the node classes are
// registered with the other stored classes, KvRegisterUIClasses).
void KvInstallGUIMenuApp();
// Frees the root (shut-down); GUIMenuApp() creates a new one afterwards.
void KvFreeGUIMenuApp();
