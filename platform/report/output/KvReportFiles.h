#pragma once
// Writing an output file safely: into a temporary name beside the target,
// renamed over the target at the end. A failure leaves no file (neither the
// temporary one nor a partial target) and raises "Nie zapisano pliku %s: %s".

#include <QtCore/QString>

#include <functional>

// write(tempPath) produces the file; raises on failure.
void kvWriteFileSafely(const QString& target, const std::function<void(const QString& tempPath)>& write);
[[noreturn]] void kvFileNotWritten(const QString& target, const QString& why);
