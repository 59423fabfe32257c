/*
 * Formats the message first, then throws it as EKvException; neither function returns.
 */
#include "framework/core/KvExceptions.h"

#include "platform/base/KvFormat.h"

void RaiseKvError(const QString& format, const QVariantList& args) { throw EKvException(kvFormat(format, args)); }

void RaiseKvErrorMsg(const QString& message) { RaiseKvError(message, {}); }
