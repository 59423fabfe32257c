#include "framework/core/KvExceptions.h"

#include "platform/base/KvVariant.h"

namespace {

[[noreturn]] void formatError(const QString& format) {
  throw EKvConvertError(QStringLiteral("Format '%1' jest nieprawidłowy lub niezgodny z argumentem").arg(format));
}

bool isIntegral(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return true;
    default: return false;
  }
}

// The placeholders the framework's messages use: %s, %d, %u, %x and %%.
QString formatMessage(const QString& format, const QVariantList& args) {
  QString out;
  qsizetype next = 0;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    if (c != QLatin1Char('%')) {
      out += c;
      continue;
    }
    if (++i >= format.size()) formatError(format);
    const QChar t = format.at(i).toLower();
    if (t == QLatin1Char('%')) {
      out += t;
      continue;
    }
    if (next >= args.size()) formatError(format);
    const QVariant& a = args.at(next++);
    if (t == QLatin1Char('s')) {
      if (isIntegral(a)) formatError(format);
      out += kvVarToStr(a);
    } else if (t == QLatin1Char('d') || t == QLatin1Char('u')) {
      if (!isIntegral(a)) formatError(format);
      out += QString::number(a.toLongLong());
    } else if (t == QLatin1Char('x')) {
      if (!isIntegral(a)) formatError(format);
      out += QString::number(a.toLongLong(), 16).toUpper();
    } else {
      formatError(format);
    }
  }
  return out;
}

}  // namespace

void RaiseKvError(const QString& format, const QVariantList& args) { throw EKvException(formatMessage(format, args)); }

void RaiseKvErrorMsg(const QString& message) { RaiseKvError(message, {}); }
