#include "framework/core/KvExceptions.h"

#include "framework/core/KvText.h"

void RaiseKvError(const QString& format, const QVariantList& args) { throw EKvException(KvFormat(format, args)); }

void RaiseKvErrorMsg(const QString& message) { RaiseKvError(message, {}); }
