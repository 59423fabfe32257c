// Delphi's Format: a checked printf of its own. Every conversion checks the
// kind of its argument; a bad pattern or argument raises EKvConvertError.

#include "platform/base/KvDecimal.h"
#include "platform/base/KvError.h"
#include "platform/base/KvFloatDecimal.h"
#include "platform/base/KvFormat.h"

#include <cmath>

namespace {

// Shared exit for a malformed pattern, an argument of the wrong kind and a number out of range.
// Being noreturn, it can end a lambda or a switch branch that would otherwise have to produce a
// value.
[[noreturn]] void invalid(const QString& pattern) {
  throw EKvConvertError(QStringLiteral("Format '%1' jest nieprawidłowy lub niezgodny z argumentem").arg(pattern));
}

[[noreturn]] void noArgument(const QString& pattern) {
  throw EKvConvertError(QStringLiteral("Brak argumentu dla formatu '%1'").arg(pattern));
}

// The groups that conversions are checked against. Other is accepted by no conversion, so such an
// argument raises an error.
enum class ArgKind { Int, Float, String, Pointer, Other };

// Sorts by the stored type and never tries a conversion: a string holding "12" is still String and
// fails for %d. An invalid QVariant and a bool both end up as Other.
ArgKind argKind(const QVariant& v) {
  if (!v.isValid()) return ArgKind::Other;
  const int id = v.metaType().id();
  switch (id) {
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
      return ArgKind::Int;
    case QMetaType::Double: case QMetaType::Float:
    case QMetaType::QDateTime: case QMetaType::QDate: case QMetaType::QTime:
      return ArgKind::Float;
    case QMetaType::QString: case QMetaType::QChar: case QMetaType::QByteArray:
      return ArgKind::String;
    default: break;
  }
  // The id of a custom type is assigned at run time, so it cannot be a case label in the switch
  // above.
  if (id == qMetaTypeId<KvDecimal>()) return ArgKind::Float;  // Currency and exact decimals
  if (v.metaType().flags() & (QMetaType::IsPointer | QMetaType::PointerToQObject)) return ArgKind::Pointer;
  return ArgKind::Other;
}

bool isUnsignedType(int id) {
  return id == QMetaType::UShort || id == QMetaType::UInt || id == QMetaType::ULong || id == QMetaType::ULongLong ||
         id == QMetaType::UChar;
}
bool is64(int id) {
  return id == QMetaType::Long || id == QMetaType::ULong || id == QMetaType::LongLong || id == QMetaType::ULongLong;
}

double floatOf(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::QDateTime: return kvDateTimeFromQt(v.toDateTime());
    case QMetaType::QDate: return kvDateFromQt(v.toDate());
    case QMetaType::QTime: return kvTimeFromQt(v.toTime());
    default: break;
  }
  if (v.metaType().id() == qMetaTypeId<KvDecimal>()) return v.value<KvDecimal>().toDouble();
  return v.toDouble();
}

// ffExponent: one digit, the point, precision-1 digits, 'E', sign, at least
// three exponent digits.
QString exponentText(double value, int precision, const KvFormatSettings& fs) {
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  const KvFloatDecimal d = kvFloatToDecimal(value, precision);
  if (d.special) return d.text;
  QByteArray digits = d.digits.toByteArray();
  // The decimal reads as 0.digits times ten to the exponent, so with one digit before the point
  // the printed exponent is one less: 123.45 has exponent 3 and prints E+002.
  int exp = d.isZero() ? 0 : d.exponent - 1;
  // Guarantees that digits[0] exists below. The padding then fills up to the precision, so 1.5
  // with precision 4 gives 1.500E+000 in invariant settings.
  if (digits.isEmpty()) digits = "0";
  while (digits.size() < precision) digits.append('0');
  QString out;
  if (d.negative) out.append(QLatin1Char('-'));
  out.append(QLatin1Char(digits[0]));
  if (precision > 1) {
    out.append(fs.decimalSeparator);
    out.append(QString::fromLatin1(digits.mid(1)));
  }
  out.append(QLatin1Char('E'));
  out.append(exp < 0 ? QLatin1Char('-') : QLatin1Char('+'));
  out.append(QString::number(std::abs(exp)).rightJustified(3, QLatin1Char('0')));
  return out;
}

// ffGeneral with a precision: fixed when it fits, else scientific.
QString generalText(double value, int precision, const KvFormatSettings& fs) {
  // Unlike exponentText, a precision out of range falls back to 15 instead of the nearest limit.
  if (precision < 1 || precision > 18) precision = 15;
  const KvFloatDecimal d = kvFloatToDecimal(value, precision);
  if (d.special) return d.text;
  if (d.isZero()) return QStringLiteral("0");
  QString out;
  if (d.negative) out.append(QLatin1Char('-'));
  const QString digits = d.digits.toString();
  // Exponent -3 is the last small one shown in fixed form: 0.0001 stays as it is, while 0.00001
  // becomes 1E-5. On the large side, 123456 with precision 3 has exponent 6 and gives 1.23E5.
  if (d.exponent > precision || d.exponent < -3) {
    out.append(digits[0]);
    if (digits.size() > 1) {
      out.append(fs.decimalSeparator);
      out.append(digits.mid(1));
    }
    out.append(QLatin1Char('E'));
    out.append(QString::number(d.exponent - 1));
    return out;
  }
  if (d.exponent <= 0) {
    out.append(QLatin1Char('0'));
    out.append(fs.decimalSeparator);
    out.append(QString(-d.exponent, QLatin1Char('0')));
    out.append(digits);
    return out;
  }
  // The digit string can be shorter than the integer part: digits "12" with exponent 4 are filled
  // up to 1200.
  out.append(digits.left(d.exponent).leftJustified(d.exponent, QLatin1Char('0')));
  if (digits.size() > d.exponent) {
    out.append(fs.decimalSeparator);
    out.append(digits.mid(d.exponent));
  }
  return out;
}

// The amount is built from the absolute value, because the place of the minus or the brackets
// comes from the currency pattern.
QString currencyText(double value, int decimals, const KvFormatSettings& fs) {
  const QString amount = kvFloatToStrNumber(std::fabs(value), decimals, fs);
  // Digits cannot start with these letters, so this is a text such as infinity or NaN. It is
  // redone from the signed value, to keep the sign, and gets no currency.
  if (amount.startsWith(QLatin1Char('I')) || amount.startsWith(QLatin1Char('N'))) return kvFloatToStr(value, fs);
  // Rounded to the shown decimals so that the sign is judged on what is displayed: -0.004 with two
  // decimals is zero and takes the positive layout.
  const KvFloatDecimal d = kvFloatToDecimal(value, 17, decimals);
  const QString& c = fs.currencyString;
  if (!d.negative || d.isZero()) {
    switch (fs.currencyFormat) {
      case 1: return amount + c;
      case 2: return c + QLatin1Char(' ') + amount;
      case 3: return amount + QLatin1Char(' ') + c;
      default: return c + amount;
    }
  }
  const QString a = amount;
  // With format 8, -5 gives "-5,00 zł" in Polish settings. Format 15 and values outside the range
  // share the default.
  switch (fs.negCurrFormat) {
    case 0: return QLatin1Char('(') + c + a + QLatin1Char(')');
    case 1: return QLatin1Char('-') + c + a;
    case 2: return c + QLatin1Char('-') + a;
    case 3: return c + a + QLatin1Char('-');
    case 4: return QLatin1Char('(') + a + c + QLatin1Char(')');
    case 5: return QLatin1Char('-') + a + c;
    case 6: return a + QLatin1Char('-') + c;
    case 7: return a + c + QLatin1Char('-');
    case 8: return QLatin1Char('-') + a + QLatin1Char(' ') + c;
    case 9: return QLatin1Char('-') + c + QLatin1Char(' ') + a;
    case 10: return a + QLatin1Char(' ') + c + QLatin1Char('-');
    case 11: return c + QLatin1Char(' ') + a + QLatin1Char('-');
    case 12: return c + QLatin1Char(' ') + QLatin1Char('-') + a;
    case 13: return a + QLatin1Char('-') + QLatin1Char(' ') + c;
    case 14: return QLatin1Char('(') + c + QLatin1Char(' ') + a + QLatin1Char(')');
    default: return QLatin1Char('(') + a + QLatin1Char(' ') + c + QLatin1Char(')');
  }
}

// A precision of -1 leaves the digits alone. The caller adds the minus afterwards, so %.5d of -42
// gives -00042.
QString withMinDigits(const QString& digits, int precision) {
  return precision > digits.size() ? digits.rightJustified(precision, QLatin1Char('0')) : digits;
}

}  // namespace

// Reads each specifier as %[index:][-][width][.precision]type. Arguments are taken in order, and
// an index moves the cursor for the later ones too: "%1:s %s" shows arguments 1 and 2. Surplus
// arguments are ignored.
QString kvFormat(const QString& pattern, const QVariantList& args, const KvFormatSettings& fs) {
  QString out;
  out.reserve(pattern.size() + 16);
  const int n = pattern.size();
  int argIndex = 0;
  // The range check also catches a negative index, which can come from '*'. The reference points
  // into args and stays valid for the whole call.
  auto nextArg = [&]() -> const QVariant& {
    if (argIndex < 0 || argIndex >= args.size()) noArgument(pattern);
    return args[argIndex++];
  };
  // A number or '*'; -1 when neither is there.
  auto readNumber = [&](int& i) -> int {
    // Taking '*' uses up an argument, so this must not run on a trial basis. The result may be
    // negative, and then cannot be told from "no number".
    if (i < n && pattern[i] == QLatin1Char('*')) {
      ++i;
      const QVariant& a = nextArg();
      if (argKind(a) != ArgKind::Int) invalid(pattern);
      const qint64 v = a.toLongLong();
      if (v > 100000 || v < -100000) invalid(pattern);
      return static_cast<int>(v);
    }
    if (i >= n || pattern[i].unicode() < '0' || pattern[i].unicode() > '9') return -1;
    qint64 v = 0;
    while (i < n && pattern[i].unicode() >= '0' && pattern[i].unicode() <= '9') {
      v = v * 10 + (pattern[i].unicode() - '0');
      // Checked after each digit, so a long run of digits cannot overflow the sum.
      if (v > 100000) invalid(pattern);  // a width no one means
      ++i;
    }
    return static_cast<int>(v);
  };

  for (int i = 0; i < n;) {
    const QChar ch = pattern[i];
    if (ch != QLatin1Char('%')) {
      out.append(ch);
      ++i;
      continue;
    }
    ++i;
    if (i >= n) invalid(pattern);
    if (pattern[i] == QLatin1Char('%')) {
      out.append(QLatin1Char('%'));
      ++i;
      continue;
    }
    // [index:]
    {
      // Works on a copy of the position: in "%10d" the 10 is not followed by ':', so i stays put
      // and the number is read again as the width. A '*' is tested by looking ahead instead, since
      // reading it would consume an argument.
      int j = i;
      const bool star = j < n && pattern[j] == QLatin1Char('*');
      if (!star) {
        const int idx = readNumber(j);
        if (idx >= 0 && j < n && pattern[j] == QLatin1Char(':')) {
          argIndex = idx;
          i = j + 1;
        }
      } else if (j + 1 < n && pattern[j + 1] == QLatin1Char(':')) {
        int k = j;
        // Fetching the index moves the cursor by one, and the assignment then overwrites it.
        argIndex = readNumber(k);
        i = k + 1;
      }
    }
    bool left = false;
    if (i < n && pattern[i] == QLatin1Char('-')) {
      left = true;
      ++i;
    }
    int width = readNumber(i);
    if (width < 0 && i < n && pattern[i] == QLatin1Char('*')) invalid(pattern);
    // A negative width from '*' also becomes 0; left alignment comes from '-' in the pattern
    // alone.
    if (width < 0) width = 0;
    int precision = -1;
    if (i < n && pattern[i] == QLatin1Char('.')) {
      ++i;
      precision = readNumber(i);
      // A point without a number means precision 0, so "%.f" shows no decimals. Without a point it
      // stays -1 and the conversion picks its own default.
      if (precision < 0) precision = 0;
    }
    if (i >= n) invalid(pattern);
    const QChar type = pattern[i].toLower();
    ++i;
    QString text;
    switch (type.unicode()) {
      case 'd':
      case 'u':
      case 'x': {
        const QVariant& a = nextArg();
        if (argKind(a) != ArgKind::Int) invalid(pattern);
        const int id = a.metaType().id();
        const bool wide = is64(id);
        QString digits;
        bool neg = false;
        if (type == QLatin1Char('d')) {
          if (isUnsignedType(id)) {
            digits = QString::number(a.toULongLong());
          } else {
            const qint64 v = a.toLongLong();
            neg = v < 0;
            // Negated as unsigned, because the lowest 64-bit value has no positive signed
            // counterpart.
            digits = QString::number(neg ? 0ull - static_cast<quint64>(v) : static_cast<quint64>(v));
          }
        } else {
          // Negative values show their two's complement in the argument's width.
          quint64 u = a.toULongLong();
          // The conversion extends the sign to 64 bits, so an Int of -1 is cut back to FFFFFFFF.
          // Shorter signed types also show 32 bits.
          if (!isUnsignedType(id) && a.toLongLong() < 0 && !wide) u = static_cast<quint32>(a.toLongLong());
          digits = type == QLatin1Char('u') ? QString::number(u) : QString::number(u, 16).toUpper();
        }
        text = withMinDigits(digits, precision);
        if (neg) text.prepend(QLatin1Char('-'));
        break;
      }
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm': {
        const QVariant& a = nextArg();
        if (argKind(a) != ArgKind::Float) invalid(pattern);
        const double v = floatOf(a);
        switch (type.unicode()) {
          case 'e': text = exponentText(v, precision < 0 ? 15 : precision, fs); break;
          case 'f': text = kvFloatToStrFixed(v, precision < 0 ? 2 : std::min(precision, 18), fs); break;
          case 'g': text = generalText(v, precision < 0 ? 15 : precision, fs); break;
          case 'n': text = kvFloatToStrNumber(v, precision < 0 ? 2 : std::min(precision, 18), fs); break;
          default: text = currencyText(v, precision < 0 ? fs.currencyDecimals : std::min(precision, 18), fs); break;
        }
        break;
      }
      case 'p': {
        const QVariant& a = nextArg();
        const ArgKind k = argKind(a);
        quintptr p = 0;
        // The variant stores the pointer itself, so constData is the address of that pointer and
        // is read through once.
        if (k == ArgKind::Pointer) p = reinterpret_cast<quintptr>(*static_cast<void* const*>(a.constData()));
        else if (k == ArgKind::Int && isUnsignedType(a.metaType().id())) p = static_cast<quintptr>(a.toULongLong());
        else invalid(pattern);
        text = QString::number(p, 16).toUpper().rightJustified(static_cast<int>(sizeof(void*) * 2), QLatin1Char('0'));
        break;
      }
      case 's': {
        const QVariant& a = nextArg();
        if (argKind(a) != ArgKind::String) invalid(pattern);
        text = a.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(a.toByteArray()) : a.toString();
        // Precision is a maximum length in UTF-16 units: "%.3s" of "abcdef" gives "abc".
        if (precision >= 0 && precision < text.size()) text.truncate(precision);
        break;
      }
      default:
        invalid(pattern);
    }
    // Width is a minimum and never cuts: 42 gives "   42" with %5d and "42   " with %-5d.
    if (text.size() < width) text = left ? text.leftJustified(width) : text.rightJustified(width);
    out.append(text);
  }
  return out;
}
