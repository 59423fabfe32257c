#pragma once
// Name rules of definition items.

#include <QtCore/QString>

// Equal when both are empty, or of the same length and equal after folding
// the ASCII letters A-Z to a-z; no other letter is folded (ą and Ą differ).
bool KvSameName(QStringView a, QStringView b);

// Not empty; parts separated by single dots; each part begins with a letter
// or "_" and goes on with letters, digits or "_" (non-ASCII letters count).
bool KvIsValidIdent(QStringView name);
