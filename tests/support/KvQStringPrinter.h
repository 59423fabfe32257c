#pragma once
// Qt strings in test failure messages, quoted.

#include <QtCore/QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
