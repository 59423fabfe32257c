#pragma once
// The engine's standard library: the everyday RTL routines and the base
// classes (TObject, Exception and its kin, TStringList, TList). The whole list
// is in KvScriptStdLib.cpp and frozen there.

class KvScriptEngine;

void kvInstallStandardLibrary(KvScriptEngine& engine);
