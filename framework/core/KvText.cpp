#include "framework/core/KvText.h"

#include "platform/base/meta/Exception.h"

#include <QtCore/QLocale>

#include <cmath>

namespace {

[[noreturn]] void formatError(const QString& format) {
  throw EConvertError(QStringLiteral("Format '%1' jest nieprawidłowy lub niezgodny z argumentem").arg(format));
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

}  // namespace

QString KvFormat(const QString& format, const QVariantList& args) {
  QString out;
  out.reserve(format.size() + 16);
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
      out += KvVarToStr(a);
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

QString KvFloatToStr(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (value == 0) return QStringLiteral("0");
  // 15 significant digits, then trailing zeros dropped.
  const QString e = QString::number(std::fabs(value), 'e', 14);  // d.dddddddddddddde[+-]XX
  const qsizetype ePos = e.indexOf(QLatin1Char('e'));
  QString digits = e.left(1) + e.mid(2, ePos - 2);
  const int exp = e.mid(ePos + 1).toInt();
  while (digits.size() > 1 && digits.endsWith(QLatin1Char('0'))) digits.chop(1);
  QString r = value < 0 ? QStringLiteral("-") : QString();
  if (exp >= 15 || exp < -5) {
    r += digits.left(1);
    if (digits.size() > 1) r += QLatin1Char('.') + digits.mid(1);
    r += QLatin1Char('E') + QString::number(exp);
  } else if (exp >= 0) {
    QString ip = digits.left(exp + 1);
    while (ip.size() < exp + 1) ip += QLatin1Char('0');
    r += ip;
    if (digits.size() > exp + 1) r += QLatin1Char('.') + digits.mid(exp + 1);
  } else {
    r += QStringLiteral("0.") + QString(-exp - 1, QLatin1Char('0')) + digits;
  }
  return r;
}

std::optional<double> KvStrToFloat(const QString& text) {
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  const double v = QLocale::c().toDouble(t, &ok);
  if (ok) return v;
  if (t.compare(QLatin1String("NAN"), Qt::CaseInsensitive) == 0) return std::nan("");
  if (t.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0) return HUGE_VAL;
  if (t.compare(QLatin1String("-INF"), Qt::CaseInsensitive) == 0) return -HUGE_VAL;
  return std::nullopt;
}

QVariant KvNull() { return QVariant::fromValue(nullptr); }

bool KvIsNull(const QVariant& v) { return v.metaType().id() == QMetaType::Nullptr; }

bool KvIsUnassigned(const QVariant& v) { return !v.isValid(); }

QString KvVarToStr(const QVariant& v) {
  if (!v.isValid() || KvIsNull(v)) return {};
  switch (v.metaType().id()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: return KvFloatToStr(v.toDouble());
    default: return v.toString();
  }
}

QString KvStringsText(const QStringList& lines) {
  QString r;
  for (const QString& l : lines) {
    r += l;
    r += QLatin1String("\r\n");
  }
  return r;
}

QStringList KvStringsFromText(const QString& text) {
  QStringList r;
  qsizetype start = 0;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      r << text.mid(start, i - start);
      if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < n) r << text.mid(start);
  return r;
}
