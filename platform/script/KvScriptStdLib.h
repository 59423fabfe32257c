#pragma once
// The engine's standard library: the everyday RTL routines and the base
// classes (TObject, Exception and its kin, TStringList, TList). The whole list
// is in KvScriptStdLib.cpp and frozen there.

#include <QtCore/QString>

class KvScriptEngine;

void kvInstallStandardLibrary(KvScriptEngine& engine);

// The dialect's case rules for UpperCase, LowerCase, SameText and CompareText:
// only the letters A to Z have a case; every other character stays as it is
// and compares exactly.
QString kvAsciiUpperCase(QString s);
QString kvAsciiLowerCase(QString s);
// < 0, 0 or > 0 as CompareText: A to Z without case, everything else by code.
int kvCompareTextAscii(const QString& a, const QString& b);
