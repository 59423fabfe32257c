#pragma once
// Readable Qt strings in test failure messages.

#include <QtCore/QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
