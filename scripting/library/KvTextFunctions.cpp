/*
 * Text functions for scripts are registered here over a few plain string helpers, which hold the
 * rules and can be called without an engine. Handlers read their arguments with the KvLibrary
 * readers, call a helper and return its result, or write it back into an argument or a script
 * list. Abort and RaiseError do their work by throwing, so control leaves the handler through an
 * exception. StrPos needs a second step after registration, which changes its declared result
 * type.
 */
#include "scripting/library/KvTextFunctions.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/routines/KvCrypt.h"
#include "framework/core/routines/KvUtils.h"
#include "platform/base/KvFormat.h"
#include "platform/base/KvVariant.h"
#include "platform/script/KvScriptCore.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptSignature.h"
#include "platform/script/KvScriptErrors.h"
#include "platform/script/KvScriptLists.h"
#include "scripting/library/KvLibraryArgs.h"

#include <QtCore/QStringList>
#include <QtCore/QUuid>

using namespace KvLibrary;

namespace {

// Blank means any code up to 32, so tabs, line breaks and other control characters go too. A
// non-breaking space (160) stays, unlike with QString::trimmed().
bool isTrimmed(QChar c) { return c.unicode() <= 32; }

QString trimLeft(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && isTrimmed(s.at(i))) ++i;
  return s.mid(i);
}

QString trimRight(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && isTrimmed(s.at(n - 1))) --n;
  return s.left(n);
}

// Only a to z are changed, so sameText treats "ą" and "Ą" as different letters.
QChar asciiUpper(QChar c) {
  return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 32) : c;
}

}  // namespace

namespace KvTextFunctions {

bool sameText(const QString& a, const QString& b) {
  // Besides being quick, this keeps b.at(i) within range in the loop below.
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (asciiUpper(a.at(i)) != asciiUpper(b.at(i))) return false;
  return true;
}

// Cuts content into pieces at separators and line ends, and returns how many there are; out may be
// null when just the count is wanted. Separators inside quotes do not cut, the quotes stay in the
// piece, and empty pieces are dropped. With separator "," and white space " ", the text a, "b,c"
// gives a and "b,c" with its quotes, so the result is 2.
int extractStrings(const QString& separators, const QString& whiteSpace, const QString& content, QStringList* out) {
  if (content.isEmpty()) return 0;
  const qsizetype n = content.size();
  auto at = [&](qsizetype i) { return i < n ? content.at(i) : QChar(); };
  auto isEol = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
  auto isQuote = [](QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('"'); };
  int count = 0;
  qsizetype tail = 0;
  // Null means outside quotes; otherwise it holds the mark that opened the quoted part, and the
  // other kind of mark is then ordinary text.
  QChar quote;
  bool end = false;
  do {
    while (tail < n && (whiteSpace.contains(at(tail)) || isEol(at(tail)))) ++tail;
    // White space was skipped just before the piece, so a blank ahead of the next separator stays
    // in it: "a ,b" gives "a " and "b".
    const qsizetype head = tail;
    for (;;) {
      while (tail < n && (quote.isNull() ? !(separators.contains(at(tail)) || isEol(at(tail)) || isQuote(at(tail)))
                                         : at(tail) != quote))
        ++tail;
      // A quote mark opens or closes a quoted part and the scan goes on in the same piece;
      // anything else that stopped it ends the piece. An unclosed quote runs to the end of the
      // content.
      if (tail < n && isQuote(at(tail))) {
        if (quote.isNull()) quote = at(tail);
        else if (quote == at(tail)) quote = QChar();
        ++tail;
      } else {
        break;
      }
    }
    // Must be read before the step over the separator below: for "a," it is still false after "a",
    // and the next round finds an empty piece and ends.
    end = tail >= n;
    if (tail > head) {
      if (out) out->append(content.mid(head, tail - head));
      ++count;
    }
    ++tail;
  } while (!end);
  return count;
}

QString stringReplace(const QString& s, const QString& oldPattern, const QString& newPattern, unsigned flags) {
  // An empty pattern would match at every position without moving forward, so the loop would not
  // end.
  if (oldPattern.isEmpty()) return s;
  // Bit 2 ignores case; bit 1, tested below, replaces all matches instead of the first.
  const Qt::CaseSensitivity cs = (flags & 2u) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  QString out;
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = s.indexOf(oldPattern, from, cs);
    if (at < 0) break;
    out += QStringView(s).mid(from, at - from);
    out += newPattern;
    // The search goes on in the source after the match, so inserted text is never searched again:
    // "aaa" with "aa" to "b" gives "ba".
    from = at + oldPattern.size();
    if (!(flags & 1u)) break;
  }
  out += QStringView(s).mid(from);
  return out;
}

void install(KvScriptEngine& e) {
  const QString none;
  addFunction(e, QStringLiteral("procedure Abort"), none, [](KvScriptCallArgs&) -> QVariant { throw KvScriptAbort(); });
  addFunction(e, QStringLiteral("function ADFormatErrorMessage(S : string) : string"), none,
              [](KvScriptCallArgs& a) -> QVariant { return CleanDBErrorText(text(a, 0)); });
  addFunction(e, QStringLiteral("function NewGUID : String"), none, [](KvScriptCallArgs&) -> QVariant {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
  });
  addFunction(e, QStringLiteral("procedure RaiseError(const AErr : string; const AErrParams : array of const)"), none,
              [](KvScriptCallArgs& a) -> QVariant {
                const QVariant params = a.value(1);
                QVariantList list;
                // An array is used as it is, and a single value becomes a list of one. Null or a
                // missing value leaves the list empty, for a pattern without placeholders.
                if (params.typeId() == QMetaType::QVariantList) list = params.toList();
                else if (params.isValid() && !kvIsNull(params)) list << params;
                // kvFormat refuses a pattern that does not fit its arguments.
                throw EKvException(kvFormat(text(a, 0), list));
              });
  addFunction(e, QStringLiteral("function SameText(const S1, S2: string): Boolean"), none,
              [](KvScriptCallArgs& a) -> QVariant { return sameText(text(a, 0), text(a, 1)); });
  addFunction(e,
              QStringLiteral("procedure ExtractStrings(Separators, WhiteSpace: TSysCharSet; Content: string; "
                             "Strings: TStrings): Integer"),
              none, [](KvScriptCallArgs& a) -> QVariant {
                QString separators, whiteSpace;
                // Each member counts by its first character. A plain text is split by textItems,
                // so ",;" means two separators.
                for (const QString& t : textItems(a.value(0)))
                  if (!t.isEmpty()) separators += t.at(0);
                for (const QString& t : textItems(a.value(1)))
                  if (!t.isEmpty()) whiteSpace += t.at(0);
                QObject* target = a.object(3);
                auto* list = qobject_cast<KvScriptStringList*>(target);
                // A nil target is allowed and the script gets just the count; an object that is no
                // string list is an error, raised before any parsing.
                if (target && !list)
                  throw KvScriptError(QStringLiteral("ExtractStrings: Strings nie jest listą tekstów (%1)")
                                          .arg(QString::fromLatin1(target->metaObject()->className())));
                QStringList pieces;
                const int n = extractStrings(separators, whiteSpace, text(a, 2), &pieces);
                // Pieces are added after whatever the list already holds.
                if (list)
                  for (const QString& p : pieces) list->add(p);
                return n;
              });
  addFunction(e, QStringLiteral("function QuotedStr(const S: string): string"), none,
              [](KvScriptCallArgs& a) -> QVariant {
                QString s = text(a, 0);
                // Inner quotes are doubled before the outer ones are put on, so O'Neil becomes
                // 'O''Neil'.
                s.replace(QLatin1Char('\''), QStringLiteral("''"));
                return QLatin1Char('\'') + s + QLatin1Char('\'');
              });
  addFunction(e, QStringLiteral("function StrPos(const S1, S2: string): PAnsiChar"), none,
              [](KvScriptCallArgs& a) -> QVariant {
                const QString s1 = text(a, 0), s2 = text(a, 1);
                if (s2.isEmpty()) return 0;
                const qsizetype at = s1.indexOf(s2);
                // Positions count from 1, leaving 0 free for "not found": "c" in "abc" is at index
                // 2 and gives 3.
                return at < 0 ? qint64(0) : qint64(at + 1);
              });
  // The result is a position that scripts compare with 0 or with nil: it
  // travels as a number, not as the text its declared type would make of it.
  if (KvItemP item = e.data().registered.find(QStringLiteral("STRPOS")); item && item->sig) {
    // Changes the entry that the addFunction call above has registered, so this block has to stay
    // after it.
    item->sig->resultType = KvTypes::variant();
    item->sig->resultTypeName = QStringLiteral("Variant");
  }
  addFunction(e, QStringLiteral("function StrToIntDef(const S : string, Default : Integer): Integer"), none,
              [](KvScriptCallArgs& a) -> QVariant {
                qint64 v = 0;
                // The text is parsed as 64 bits and then held to the 32-bit range, so "3000000000"
                // gives the default instead of a wrapped number.
                if (kvTryStrToInt64(text(a, 0), &v) && v >= INT32_MIN && v <= INT32_MAX) return v;
                return integer(a, 1);
              });
  addFunction(e,
              QStringLiteral("function TryStrToDate(const S: string; out Value: TDateTime; const AFormatSettings : "
                             "TFormatSettings)"),
              none, [](KvScriptCallArgs& a) -> QVariant {
                TDateTime v = 0;
                // On failure Value keeps what the script had in it, as it is written only after a
                // successful parse.
                if (!kvTryStrToDateTime(text(a, 0).trimmed(), &v)) return false;
                a.setValue(1, dateValue(v));
                return true;
              });
  addFunction(e,
              QStringLiteral("function StringReplace(const S: string; const OldPattern: string; const NewPattern: "
                             "string; Flags: TReplaceFlags): string"),
              none, [](KvScriptCallArgs& a) -> QVariant {
                // The flags may come as an array of members or as one number; setBits turns both
                // into the bits stringReplace tests.
                return stringReplace(text(a, 0), text(a, 1), text(a, 2), unsigned(setBits(a.value(3))));
              });
  addFunction(e, QStringLiteral("function StringToMD5(const AValue : string) : string"), none,
              [](KvScriptCallArgs& a) -> QVariant { return MD5Hex(text(a, 0)); });
  addFunction(e, QStringLiteral("function Trim(const S: string): string"), none,
              [](KvScriptCallArgs& a) -> QVariant { return trimRight(trimLeft(text(a, 0))); });
  addFunction(e, QStringLiteral("function TrimLeft(const S: string): string"), none,
              [](KvScriptCallArgs& a) -> QVariant { return trimLeft(text(a, 0)); });
  addFunction(e, QStringLiteral("function TrimRight(const S: string): string"), none,
              [](KvScriptCallArgs& a) -> QVariant { return trimRight(text(a, 0)); });
  // The cast reads the value as unsigned 32 bits, so -1 gives "4294967295".
  addFunction(e, QStringLiteral("function UIntToStr(Value : Cardinal): string"), none,
              [](KvScriptCallArgs& a) -> QVariant { return QString::number(quint32(integer(a, 0))); });
}

}  // namespace KvTextFunctions
