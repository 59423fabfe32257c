/*
 * Writes a TDateTime by walking a picture string, and reads date and time text back. For output
 * the value is split once into Parts, and format expands the pattern letter by letter, calling
 * itself for letters that stand for a pattern held in the settings. For input the text is cut into
 * halves for parseDate and parseTime, and the target is written only once whatever is present has
 * parsed. The settings supply separators, names, field order and nested patterns.
 */
#include "platform/base/KvError.h"
#include "platform/base/KvFormat.h"

#include <QtCore/QDate>

namespace {

struct Parts {
  QDate date;
  QTime time;
  int dow = 1;  // 1 = Sunday
};

// Scans the whole pattern ahead, because the marker usually follows the hour it changes; quoted
// text is skipped so that a literal does not switch the clock.
bool hasAmPm(const QString& p) {
  QChar quote;
  for (int i = 0; i < p.size(); ++i) {
    const QChar c = p[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
      continue;
    }
    if (c.toUpper() == QLatin1Char('A')) {
      const QStringView rest = QStringView(p).mid(i);
      if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
          rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive) ||
          rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive))
        return true;
    }
  }
  return false;
}

// Pads but does not cut: 5 at width 2 gives 05, 123 stays 123.
QString num(int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); }

// Appends the expansion of p to out. Nested patterns are run by the same function with depth one
// higher, and the 12-hour choice and the last letter start afresh in each call.
void format(QString& out, const QString& p, const Parts& t, const KvFormatSettings& fs, int depth) {
  // The caller's pattern is depth 0; at depth 3 nothing is written, which ends the recursion.
  if (depth > 2) return;  // a format that names itself
  const bool twelve = hasAmPm(p);
  // Last specifier letter. Separators and literals leave it alone, so the mm in hh:mm still sees H
  // and means minutes, while after yyyy- it means the month.
  QChar last;
  int i = 0;
  const int n = p.size();
  auto run = [&](QChar up) {
    int c = 0;
    while (i + c < n && p[i + c].toUpper() == up) ++c;
    return c;
  };
  while (i < n) {
    const QChar c = p[i];
    const QChar up = c.toUpper();
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      // An unclosed quote runs to the end of the pattern.
      int j = i + 1;
      while (j < n && p[j] != c) ++j;
      out.append(QStringView(p).mid(i + 1, j - i - 1));
      i = j < n ? j + 1 : n;
      continue;
    }
    switch (up.unicode()) {
      case 'Y': {
        const int k = run(up);
        out.append(k <= 2 ? num(t.date.year() % 100, 2) : num(t.date.year(), 4));
        i += k;
        last = up;
        continue;
      }
      case 'M': {
        const int k = run(up);
        // Three or more letters name the month even after an hour.
        if (last == QLatin1Char('H') && k <= 2) {
          out.append(num(t.time.minute(), k));
        } else if (k <= 2) {
          out.append(num(t.date.month(), k));
        } else {
          out.append(k == 3 ? fs.shortMonthNames.value(t.date.month() - 1) : fs.longMonthNames.value(t.date.month() - 1));
        }
        i += k;
        last = up;
        continue;
      }
      case 'D': {
        const int k = run(up);
        switch (k) {
          case 1: case 2: out.append(num(t.date.day(), k)); break;
          case 3: out.append(fs.shortDayNames.value(t.dow - 1)); break;
          case 4: out.append(fs.longDayNames.value(t.dow - 1)); break;
          case 5: format(out, fs.shortDateFormat, t, fs, depth + 1); break;
          default: format(out, fs.longDateFormat, t, fs, depth + 1); break;
        }
        i += k;
        last = up;
        continue;
      }
      case 'H': {
        const int k = run(up);
        int h = t.time.hour();
        if (twelve) {
          // Hours 0 and 12 both show as 12, and 13 as 1.
          h %= 12;
          if (h == 0) h = 12;
        }
        out.append(num(h, k >= 2 ? 2 : 1));
        i += k;
        last = up;
        continue;
      }
      case 'N': {
        const int k = run(up);
        out.append(num(t.time.minute(), k >= 2 ? 2 : 1));
        i += k;
        last = up;
        continue;
      }
      case 'S': {
        const int k = run(up);
        out.append(num(t.time.second(), k >= 2 ? 2 : 1));
        i += k;
        last = up;
        continue;
      }
      case 'Z': {
        const int k = run(up);
        out.append(num(t.time.msec(), k >= 2 ? 3 : 1));
        i += k;
        last = up;
        continue;
      }
      case 'T': {
        const int k = run(up);
        format(out, k == 1 ? fs.shortTimeFormat : fs.longTimeFormat, t, fs, depth + 1);
        i += k;
        last = up;
        continue;
      }
      case 'C': {
        format(out, fs.shortDateFormat, t, fs, depth + 1);
        if (t.time.msecsSinceStartOfDay() != 0) {
          out.append(QLatin1Char(' '));
          format(out, fs.longTimeFormat, t, fs, depth + 1);
        }
        ++i;
        last = up;
        continue;
      }
      case 'A': {
        const QStringView rest = QStringView(p).mid(i);
        const bool pm = t.time.hour() >= 12;
        if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
          out.append(rest.mid(pm ? 3 : 0, 2));  // as written: "am", "PM", ...
          i += 5;
        } else if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
          out.append(rest.mid(pm ? 2 : 0, 1));
          i += 3;
        } else if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
          out.append(pm ? fs.timePMString : fs.timeAMString);
          i += 4;
        } else {
          // An a that starts no marker is ordinary text.
          out.append(c);
          ++i;
        }
        continue;
      }
      case '/':
        out.append(fs.dateSeparator);
        ++i;
        continue;
      case ':':
        out.append(fs.timeSeparator);
        ++i;
        continue;
      default:
        out.append(c);
        ++i;
        continue;
    }
  }
}

Parts partsOf(TDateTime value) {
  Parts t;
  kvDecodeDateTime(value, &t.date, &t.time);
  // Qt counts Monday as 1 to Sunday as 7; this gives Sunday 1, Monday 2 and Saturday 7, so dow - 1
  // indexes name lists that begin with Sunday.
  t.dow = t.date.dayOfWeek() % 7 + 1;
  return t;
}

// ---------------------------------------------------------------- parsing

bool parseNumber(QStringView s, int* v, int* digits = nullptr) {
  // Nine digits at most keep r within int; signs and blanks are refused as non-digits.
  if (s.isEmpty() || s.size() > 9) return false;
  int r = 0;
  for (QChar c : s) {
    if (c.unicode() < '0' || c.unicode() > '9') return false;
    r = r * 10 + (c.unicode() - '0');
  }
  *v = r;
  // The length lets a caller tell 24 from 0024, or .5 from .005.
  if (digits) *digits = static_cast<int>(s.size());
  return true;
}

// A two-digit year falls in the hundred years that start `window` years
// before the current one (Delphi's TwoDigitYearCenturyWindow).
int expandYear(int yy, int window) {
  const int now = QDate::currentDate().year();
  const int base = now - (window > 0 ? window : 50);
  // With the current year 2025 and window 50, base is 1975: 80 gives 1980, while 30 gives 1930,
  // below base, and moves to 2030.
  int y = (base / 100) * 100 + yy;
  if (y < base) y += 100;
  return y;
}

// Splits into exactly three numbers, then picks their order from the digit counts and the
// settings; separators may be mixed. out is written only for a real calendar date.
bool parseDate(QStringView s, const KvFormatSettings& fs, QDate* out) {
  QList<QStringView> parts;
  int start = 0;
  for (int i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == QLatin1Char('-') || s[i] == QLatin1Char('/') || s[i] == QLatin1Char('.') ||
        s[i] == fs.dateSeparator) {
      parts.append(s.mid(start, i - start).trimmed());
      start = i + 1;
    }
  }
  if (parts.size() != 3) return false;
  int v[3], d[3];
  for (int i = 0; i < 3; ++i)
    if (!parseNumber(parts[i], &v[i], &d[i])) return false;
  // Order of the short date format: the first of y, m, d found in it.
  const QString f = fs.shortDateFormat.toLower();
  const int py = f.indexOf(QLatin1Char('y')), pm = f.indexOf(QLatin1Char('m')), pd = f.indexOf(QLatin1Char('d'));
  const bool settingsYmd = py >= 0 && py < pm && py < pd;
  const bool settingsMdy = !settingsYmd && pm >= 0 && (pd < 0 || pm < pd);
  int year, month, day, yearDigits;
  // A first number of three or more digits is the year. Under year-first settings 24-05-06 is read
  // that way too, but 06-05-2024 has a long last number and falls through to day first.
  if (d[0] >= 3 || (settingsYmd && d[2] < 3)) {
    year = v[0], month = v[1], day = v[2], yearDigits = d[0];  // y m d, ISO text whatever the settings
  } else if (settingsMdy) {
    month = v[0], day = v[1], year = v[2], yearDigits = d[2];
  } else {
    day = v[0], month = v[1], year = v[2], yearDigits = d[2];  // year last: day first
  }
  // Goes by length, not value: 0024 stays the year 24.
  if (yearDigits <= 2) year = expandYear(year, fs.twoDigitYearCenturyWindow);
  const QDate r(year, month, day);
  if (!r.isValid() || year < 1 || year > 9999) return false;
  *out = r;
  return true;
}

bool parseTime(QStringView s, const KvFormatSettings& fs, QTime* out) {
  s = s.trimmed();
  int ampm = 0;  // 1 am, 2 pm
  // Cuts a matching word off the end of s and records which half of the day it meant; an empty
  // settings word is skipped, since every text ends with it.
  auto strip = [&](const QString& word, int which) {
    if (!word.isEmpty() && s.endsWith(word, Qt::CaseInsensitive)) {
      s = s.chopped(word.size()).trimmed();
      ampm = which;
    }
  };
  // Settings words come first; once one matches, the later tries are skipped.
  strip(fs.timeAMString, 1);
  if (!ampm) strip(fs.timePMString, 2);
  if (!ampm) strip(QStringLiteral("am"), 1);
  if (!ampm) strip(QStringLiteral("pm"), 2);
  QList<QStringView> parts;
  int start = 0;
  for (int i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == QLatin1Char(':') || s[i] == fs.timeSeparator) {
      parts.append(s.mid(start, i - start));
      start = i + 1;
    }
  }
  if (parts.size() < 2 || parts.size() > 3) return false;
  int h = 0, m = 0, sec = 0, ms = 0;
  if (!parseNumber(parts[0], &h) || !parseNumber(parts[1], &m)) return false;
  if (parts.size() == 3) {
    QStringView secText = parts[2];
    int dot = -1;
    // The last mark wins; an earlier one stays in the seconds and makes parseNumber refuse them.
    for (int i = 0; i < secText.size(); ++i)
      if (secText[i] == QLatin1Char('.') || secText[i] == QLatin1Char(',')) dot = i;
    if (dot >= 0) {
      QStringView frac = secText.mid(dot + 1);
      int digits = 0;
      if (!parseNumber(frac, &ms, &digits) || digits > 3) return false;
      // Scales to milliseconds: .5 has one digit and becomes 500, .05 becomes 50.
      for (; digits < 3; ++digits) ms *= 10;
      secText = secText.left(dot);
    }
    if (!parseNumber(secText, &sec)) return false;
  }
  if (ampm) {
    // With a marker only 1..12 is an hour: 12 am becomes 0, 12 pm 12 and 1 pm 13.
    if (h < 1 || h > 12) return false;
    h %= 12;
    if (ampm == 2) h += 12;
  }
  if (!QTime::isValid(h, m, sec, ms)) return false;
  *out = QTime(h, m, sec, ms);
  return true;
}

}  // namespace

QString kvFormatDateTime(const QString& pattern, TDateTime value, const KvFormatSettings& fs) {
  const Parts t = partsOf(value);
  QString out;
  // An empty pattern means c, the short date plus any time other than midnight.
  format(out, pattern.isEmpty() ? QStringLiteral("c") : pattern, t, fs, 0);
  return out;
}

QString kvDateTimeToStr(TDateTime value, const KvFormatSettings& fs) {
  return kvFormatDateTime(QStringLiteral("c"), value, fs);
}

QString kvDateToStr(TDateTime value, const KvFormatSettings& fs) {
  return kvFormatDateTime(QStringLiteral("ddddd"), value, fs);
}

QString kvTimeToStr(TDateTime value, const KvFormatSettings& fs) {
  return kvFormatDateTime(QStringLiteral("tt"), value, fs);
}

bool kvTryStrToDateTime(const QString& text, TDateTime* value, const KvFormatSettings& fs) {
  QStringView s = QStringView(text).trimmed();
  if (s.isEmpty()) return false;
  QStringView datePart, timePart;
  int split = -1;
  for (int i = 0; i < s.size(); ++i) {
    // T counts only right after a digit, as in 2024-05-06T10:30.
    if (s[i] == QLatin1Char(' ') || (s[i] == QLatin1Char('T') && i > 0 && s[i - 1].isDigit())) {
      split = i;
      break;
    }
  }
  if (split >= 0) {
    datePart = s.left(split);
    timePart = s.mid(split + 1).trimmed();
  } else {
    datePart = s;
  }
  // A time alone: day zero.
  if (split < 0 && (s.contains(QLatin1Char(':')) || s.contains(fs.timeSeparator))) {
    QTime t;
    if (!parseTime(s, fs, &t)) return false;
    if (value) *value = kvTimeFromQt(t);
    return true;
  }
  QDate d;
  if (!parseDate(datePart, fs, &d)) return false;
  QTime t(0, 0);
  if (!timePart.isEmpty()) {
    // A zone suffix ("Z", "+01:00") is refused: a TDateTime cannot keep it.
    if (!parseTime(timePart, fs, &t)) return false;
  }
  // Reached only when the date and any time parsed, so a failure leaves value unchanged.
  if (value) *value = kvEncodeDateTime(d, t);
  return true;
}

TDateTime kvStrToDateTime(const QString& text, const KvFormatSettings& fs) {
  TDateTime r = 0;
  if (!kvTryStrToDateTime(text, &r, fs))
    throw EKvConvertError(QStringLiteral("'%1' nie jest prawidłową datą i czasem").arg(text));
  return r;
}
