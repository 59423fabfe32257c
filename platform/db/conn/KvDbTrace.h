#pragma once
// Tracing of the data-access layer. A connection with tracing on writes its
// connects, statements (text, parameter names and types) and timings to the
// sink. Parameter values and passwords are never written.

#include <QtCore/QString>

#include <functional>

namespace KvDbTrace {

using Sink = std::function<void(const QString& line)>;
// The sink receives every trace line; none installed writes to qDebug.
void setSink(Sink sink);
void write(const QString& connectionName, const QString& text);

}  // namespace KvDbTrace
