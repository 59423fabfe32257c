/*
 * Turns script values into text by Delphi-style format strings and reads date texts back into day
 * numbers. kvScriptFormat walks its format string once, takes arguments in order unless an index
 * moves the cursor, and pads a specifier's text after building it. kvScriptFormatFloat picks a
 * section by the sign of the value and derives its digit counts from the placeholders.
 * kvScriptFormatDateTime calls itself for the compound codes, and kvScriptParseDateTime tries a
 * list of layouts until one fits. The number formatters share the separators and the grouping
 * helper.
 */
#include "platform/script/KvScriptFormat.h"

#include "platform/script/KvScriptErrors.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

#include <cmath>

namespace {

// Qt writes a point whatever this constant holds, so the code either swaps the point for it or
// splits at the point and joins with it. While both are a point, the swaps are skipped.
const QChar kDecimal = u'.';
const QChar kThousands = u' ';

[[noreturn]] void badFormat(const QString& fmt) {
  throw KvScriptError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt),
                      QStringLiteral("EConvertError"));
}

// A separator goes before a digit when the count of digits from there to the end is a multiple of
// three: 1234567 has 6 left at i = 1 and 3 left at i = 4, giving 1 234 567. The text must be bare
// digits, because a sign or a point would be counted as one.
QString groupThousands(const QString& digits) {
  QString out;
  int n = int(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += kThousands;
    out += digits[i];
  }
  return out;
}

// Works on the absolute value and adds the sign last, so grouping sees digits alone. The sign
// depends on the rounded text: -0.001 with two decimals becomes 0.00 without a minus, as no digit
// from 1 to 9 is left.
QString fixed(double v, int prec, bool thousands) {
  QString s = QString::number(std::fabs(v), 'f', prec);
  int dot = int(s.indexOf(u'.'));
  QString intPart = dot < 0 ? s : s.left(dot);
  QString frac = dot < 0 ? QString() : s.mid(dot + 1);
  if (thousands) intPart = groupThousands(intPart);
  QString r = intPart;
  if (!frac.isEmpty()) r += kDecimal + frac;
  bool negative = v < 0 && r.contains(QRegularExpression(QStringLiteral("[1-9]")));
  return negative ? QLatin1Char('-') + r : r;
}

}  // namespace

QString kvScriptFloatToStr(double d) {
  QString s = KvSv::floatToStr(d);
  if (kDecimal != u'.') s.replace(u'.', kDecimal);
  return s;
}

QString kvScriptFormat(const QString& fmt, const std::vector<KvScriptValue>& args) {
  QString out;
  size_t argi = 0;
  const int n = int(fmt.size());
  int p = 0;
  auto number = [&](int& pos) {
    int v = 0;
    if (pos < n && fmt[pos] == u'*') {
      ++pos;
      if (argi >= args.size()) badFormat(fmt);
      return int(KvSv::toInt(args[argi++]));
    }
    while (pos < n && fmt[pos].isDigit()) v = v * 10 + fmt[pos++].digitValue();
    return v;
  };
  while (p < n) {
    QChar c = fmt[p];
    if (c != u'%') {
      out += c;
      ++p;
      continue;
    }
    ++p;
    if (p < n && fmt[p] == u'%') {
      out += u'%';
      ++p;
      continue;
    }
    // [index:] [-] [width] [.prec] type
    int save = p;
    // Leading digits may be an argument index or a width, and the colon after them decides. In
    // '%1:5d' the index 1 selects the second argument and later specifiers go on from there; in
    // '%5d' the position goes back and the 5 is read again as the width.
    int idx = number(p);
    if (p < n && fmt[p] == u':') {
      argi = size_t(idx);
      ++p;
    } else {
      p = save;
    }
    bool left = false;
    if (p < n && fmt[p] == u'-') {
      left = true;
      ++p;
    }
    int width = (p < n && (fmt[p].isDigit() || fmt[p] == u'*')) ? number(p) : -1;
    // -1 means that no precision was given, which differs from 0: '%f' of 2.6 gives 2.60, but
    // '%.f' gives 3, since a point without digits reads as 0.
    int prec = -1;
    if (p < n && fmt[p] == u'.') {
      ++p;
      prec = number(p);
    }
    if (p >= n) badFormat(fmt);
    QChar type = fmt[p++].toLower();
    // Checked after an index may have moved the cursor, so an index past the last argument ends as
    // a format error, not as a read outside the vector.
    if (argi >= args.size()) badFormat(fmt);
    const KvScriptValue& a = args[argi++];
    QString text;
    switch (type.unicode()) {
      case 'd':
      case 'u': {
        // A float is refused here, not rounded.
        if (a.t != KvVt::Int && a.t != KvVt::Bool) badFormat(fmt);
        qint64 v = KvSv::toInt(a);
        // Keeps the low 32 bits of a negative number, so -1 prints as 4294967295.
        if (type == u'u' && v < 0) v = qint64(quint32(v));
        text = QString::number(v < 0 ? -v : v);
        // Zeros are added before the sign, so '%.3d' of -5 gives -005.
        if (prec > 0) text = text.rightJustified(prec, u'0');
        if (v < 0) text.prepend(u'-');
        break;
      }
      case 'x':
        if (a.t != KvVt::Int) badFormat(fmt);
        // The unsigned cast shows a negative number in two's complement: -1 gives sixteen F
        // digits.
        text = QString::number(quint64(a.i), 16).toUpper();
        if (prec > 0) text = text.rightJustified(prec, u'0');
        break;
      case 'f':
      case 'n':
      case 'm': {
        if (!a.isNumeric() || a.t == KvVt::Bool) badFormat(fmt);
        // 'n' and 'm' group thousands and 'f' does not: 1234.5 gives 1 234.50 or 1234.50.
        text = fixed(KvSv::toDouble(a), prec < 0 ? 2 : prec, type != u'f');
        break;
      }
      case 'e': {
        if (!a.isNumeric() || a.t == KvVt::Bool) badFormat(fmt);
        // The precision counts significant digits, while Qt counts those after the point, hence
        // the minus one: '%.3e' of 1234 gives 1.23E+03. For 'g' Qt counts significant digits too,
        // so there it is passed on unchanged.
        text = QString::number(KvSv::toDouble(a), 'E', prec < 0 ? 14 : std::max(0, prec - 1));
        if (kDecimal != u'.') text.replace(u'.', kDecimal);
        break;
      }
      case 'g': {
        if (!a.isNumeric() || a.t == KvVt::Bool) badFormat(fmt);
        text = QString::number(KvSv::toDouble(a), 'g', prec < 0 ? 15 : prec);
        if (kDecimal != u'.') text.replace(u'.', kDecimal);
        break;
      }
      case 's':
        text = a.isNull() || a.isEmpty() ? QString() : KvSv::toStr(a);
        // For text the precision is a maximum length: '%.3s' of abcdef gives abc.
        if (prec >= 0) text = text.left(prec);
        break;
      case 'p': text = QString::number(quint64(KvSv::toInt(a)), 16).toUpper().rightJustified(8, u'0'); break;
      default: badFormat(fmt);
    }
    // The width is a minimum: longer text is not cut.
    if (width > text.size()) text = left ? text.leftJustified(width) : text.rightJustified(width);
    out += text;
  }
  return out;
}

// Sections are positive;negative;zero, and a missing or empty one falls back to the first. For
// -1234.5 and '#,##0.00;(#,##0.00)' the second section gives prefix "(", suffix ")" and body 1
// 234.50, so the result is (1 234.50).
QString kvScriptFormatFloat(const QString& format, double value) {
  QStringList sections = format.split(u';');
  QString fmt = sections.value(0);
  bool negSection = false;
  if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
    fmt = sections[1];
    negSection = true;
  }
  // Tests the value before rounding, so 0.001 still uses the first section even where it prints as
  // 0.00.
  if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) fmt = sections[2];
  if (fmt.isEmpty()) return kvScriptFloatToStr(value);
  // Literal text around the digit placeholders is kept as written.
  QString prefix, suffix, pattern;
  int first = -1, last = -1;
  for (int i = 0; i < fmt.size(); ++i)
    if (fmt[i] == u'0' || fmt[i] == u'#' || fmt[i] == u'.' || fmt[i] == u',') {
      if (first < 0) first = i;
      last = i;
    }
  auto unquote = [](QString s) { return s.remove(u'"').remove(u'\''); };
  // A section without placeholders is plain text and the value is not shown.
  if (first < 0) return unquote(fmt);
  prefix = unquote(fmt.left(first));
  suffix = unquote(fmt.mid(last + 1));
  pattern = fmt.mid(first, last - first + 1);
  int dot = int(pattern.indexOf(u'.'));
  QString intPat = dot < 0 ? pattern : pattern.left(dot);
  QString fracPat = dot < 0 ? QString() : pattern.mid(dot + 1);
  bool thousands = intPat.contains(u',');
  intPat.remove(u',');
  fracPat.remove(u',');
  int maxDec = int(fracPat.size());
  // The last '0' of the fraction sets the fewest decimals and the pattern's length the most. With
  // '0.0#', 2 prints as 2.0 and 1.25 as 1.25, since trailing zeros are dropped down to the
  // minimum.
  int minDec = 0;
  for (int i = 0; i < fracPat.size(); ++i)
    if (fracPat[i] == u'0') minDec = i + 1;
  int minInt = int(intPat.count(u'0'));
  // In a negative section the literal text stands for the sign, so no minus is added.
  double v = negSection ? std::fabs(value) : value;
  QString s = QString::number(std::fabs(v), 'f', maxDec);
  int sdot = int(s.indexOf(u'.'));
  QString ip = sdot < 0 ? s : s.left(sdot);
  QString fp = sdot < 0 ? QString() : s.mid(sdot + 1);
  while (fp.size() > minDec && fp.endsWith(u'0')) fp.chop(1);
  // Leading zeros go first, so that the count of '0' placeholders alone decides: 0.5 gives .5 with
  // '#.##' and 0.5 with '0.##'.
  ip.remove(QRegularExpression(QStringLiteral("^0+")));
  // Padding comes before grouping, so the added zeros are grouped too: 5 with '0,000' gives 0 005.
  if (ip.size() < minInt) ip = ip.rightJustified(minInt, u'0');
  if (thousands) ip = groupThousands(ip);
  QString body = ip;
  if (!fp.isEmpty()) body += kDecimal + fp;
  bool negative = v < 0 && body.contains(QRegularExpression(QStringLiteral("[1-9]")));
  return prefix + (negative ? QStringLiteral("-") : QString()) + body + suffix;
}

QString kvScriptFormatDateTime(const QString& fmt, double value) {
  const QDateTime dt = KvSv::dateTimeToQt(value);
  const QDate d = dt.date();
  const QTime t = dt.time();
  // Fixed locale, so day and month names do not follow the system settings.
  static const QLocale pl(QLocale::Polish, QLocale::Poland);
  QString out;
  const int n = int(fmt.size());
  int p = 0;
  // Lets 'm' mean minutes after an hour code. A run of 'm' clears it and separators do not, so
  // 'hh:mm mm' gives minutes, then the month.
  bool lastWasHour = false;
  auto count = [&](QChar c) {
    int k = 0;
    while (p + k < n && fmt[p + k].toLower() == c) ++k;
    return k;
  };
  // Looked up ahead of the loop because the marker usually follows the hour it affects.
  bool ampm = fmt.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
              fmt.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
  while (p < n) {
    QChar c = fmt[p];
    QChar lc = c.toLower();
    if (c == u'"' || c == u'\'') {
      int e = int(fmt.indexOf(c, p + 1));
      // An unclosed quote takes the rest of the format as literal text.
      if (e < 0) e = n;
      out += fmt.mid(p + 1, e - p - 1);
      p = e + 1;
      continue;
    }
    if (lc == u'c') {
      ++p;
      out += kvScriptFormatDateTime(QStringLiteral("ddddd"), value);
      // Midnight shows the date alone.
      if (t.msecsSinceStartOfDay() != 0) out += u' ' + kvScriptFormatDateTime(QStringLiteral("tt"), value);
      continue;
    }
    if (lc == u'y') {
      int k = count(u'y');
      p += k;
      out += k <= 2 ? QString::number(d.year() % 100).rightJustified(2, u'0') : QString::number(d.year()).rightJustified(4, u'0');
      continue;
    }
    if (lc == u'd') {
      int k = count(u'd');
      p += k;
      switch (k) {
        case 1: out += QString::number(d.day()); break;
        case 2: out += QString::number(d.day()).rightJustified(2, u'0'); break;
        case 3: out += pl.dayName(d.dayOfWeek(), QLocale::ShortFormat); break;
        case 4: out += pl.dayName(d.dayOfWeek(), QLocale::LongFormat); break;
        // The nested call has its own hour flag, so mm is the month here even after an hour code
        // outside.
        case 5: out += kvScriptFormatDateTime(QStringLiteral("dd.mm.yyyy"), value); break;
        default: out += pl.toString(d, QLocale::LongFormat); break;
      }
      continue;
    }
    if (lc == u'm') {
      int k = count(u'm');
      p += k;
      if (lastWasHour && k <= 2) {
        out += k == 1 ? QString::number(t.minute()) : QString::number(t.minute()).rightJustified(2, u'0');
      } else {
        switch (k) {
          case 1: out += QString::number(d.month()); break;
          case 2: out += QString::number(d.month()).rightJustified(2, u'0'); break;
          // The standalone form is the nominative, not the genitive that Polish uses inside a
          // date.
          case 3: out += pl.standaloneMonthName(d.month(), QLocale::ShortFormat); break;
          default: out += pl.standaloneMonthName(d.month(), QLocale::LongFormat); break;
        }
      }
      lastWasHour = false;
      continue;
    }
    if (lc == u'h') {
      int k = count(u'h');
      p += k;
      int h = t.hour();
      // Hours 0 and 12 both show as 12, and 15 as 3.
      if (ampm) h = h % 12 == 0 ? 12 : h % 12;
      out += k == 1 ? QString::number(h) : QString::number(h).rightJustified(2, u'0');
      lastWasHour = true;
      continue;
    }
    if (lc == u'n') {
      int k = count(u'n');
      p += k;
      out += k == 1 ? QString::number(t.minute()) : QString::number(t.minute()).rightJustified(2, u'0');
      continue;
    }
    if (lc == u's') {
      int k = count(u's');
      p += k;
      out += k == 1 ? QString::number(t.second()) : QString::number(t.second()).rightJustified(2, u'0');
      continue;
    }
    if (lc == u'z') {
      int k = count(u'z');
      p += k;
      out += k == 1 ? QString::number(t.msec()) : QString::number(t.msec()).rightJustified(3, u'0');
      continue;
    }
    if (lc == u't') {
      int k = count(u't');
      p += k;
      // The nested format has no am/pm marker, so this time is in 24 hours even if the outer
      // format has one.
      out += kvScriptFormatDateTime(k == 1 ? QStringLiteral("hh:nn") : QStringLiteral("hh:nn:ss"), value);
      continue;
    }
    if (lc == u'a') {
      // An 'a' that starts neither marker falls through and is copied as text.
      if (fmt.mid(p, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
        out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
        p += 5;
        continue;
      }
      if (fmt.mid(p, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
        out += t.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
        p += 3;
        continue;
      }
    }
    if (c == u'/') {
      // The slash stands for the date separator, which is a point here.
      out += u'.';
      ++p;
      continue;
    }
    out += c;
    ++p;
  }
  return out;
}

// The whole trimmed text must fit a layout. On failure out keeps its old value.
bool kvScriptParseDateTime(const QString& text, double& out) {
  const QString s = text.trimmed();
  static const char* forms[] = {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy", "d.M.yyyy H:mm:ss",
                                "d.M.yyyy H:mm",       "d.M.yyyy",         "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
                                "yyyy-MM-dd",          "HH:mm:ss",         "H:mm"};
  for (const char* f : forms) {
    QString form = QLatin1String(f);
    if (!form.contains(u'y')) {
      QTime tm = QTime::fromString(s, form);
      if (tm.isValid()) {
        // A time alone becomes a fraction of a day: 18:00 is 64800000 / 86400000 = 0.75.
        out = tm.msecsSinceStartOfDay() / 86400000.0;
        return true;
      }
      continue;
    }
    QDateTime dt = QDateTime::fromString(s, form);
    if (dt.isValid()) {
      out = KvSv::dateTimeFromQt(dt);
      return true;
    }
  }
  // Takes in ISO texts that the list lacks, such as those with a T between date and time.
  QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
  if (iso.isValid()) {
    out = KvSv::dateTimeFromQt(iso);
    return true;
  }
  return false;
}
