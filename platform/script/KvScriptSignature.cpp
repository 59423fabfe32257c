/*
 * Turns the text of a routine registration into a KvScriptSignature, and builds the types and
 * converts the values that signatures and variables rely on. parse() drives a SigReader over the
 * text, typeFor() maps a type name to a KvTypeP, and a default value goes through KvTypes::coerce
 * so that it is stored in the type of its parameter. Conversions enter at the inline coerce, drop
 * into coerceSlow when no shortcut applies, and return to coerce for the elements of sets and
 * arrays. The only state kept between calls is two lookup tables, filled on first use.
 */
#include "platform/script/KvScriptSignature.h"

#include "platform/base/KvFormat.h"
#include "platform/script/KvScriptErrors.h"

#include <QtCore/QHash>

namespace KvTypes {

KvTypeP basic(KvTk kind) {
  // Indexed by the numeric value of KvTk, so the rows must stay in the order of that enumeration,
  // and a new kind needs its row at the same position. The Set row has no element type, which
  // makes it the bit-mask kind of set.
  static const KvTypeP types[] = {
      std::make_shared<KvScriptType>(KvScriptType{KvTk::Variant, QStringLiteral("Variant"), false, 0, -1, {}}),
      std::make_shared<KvScriptType>(KvScriptType{KvTk::Int, QStringLiteral("Integer"), false, 0, -1, {}}),
      std::make_shared<KvScriptType>(KvScriptType{KvTk::Double, QStringLiteral("Double"), false, 0, -1, {}}),
      std::make_shared<KvScriptType>(KvScriptType{KvTk::Currency, QStringLiteral("Currency"), false, 0, -1, {}}),
      std::make_shared<KvScriptType>(KvScriptType{KvTk::Date, QStringLiteral("TDateTime"), false, 0, -1, {}}),
      std::make_shared<KvScriptType>(KvScriptType{KvTk::Bool, QStringLiteral("Boolean"), false, 0, -1, {}}),
      std::make_shared<KvScriptType>(KvScriptType{KvTk::String, QStringLiteral("String"), false, 0, -1, {}}),
      std::make_shared<KvScriptType>(KvScriptType{KvTk::Char, QStringLiteral("Char"), false, 0, -1, {}}),
      std::make_shared<KvScriptType>(KvScriptType{KvTk::Object, QStringLiteral("TObject"), false, 0, -1, {}}),
      std::make_shared<KvScriptType>(KvScriptType{KvTk::Enum, QStringLiteral("Integer"), false, 0, -1, {}}),
      std::make_shared<KvScriptType>(KvScriptType{KvTk::Set, QStringLiteral("Integer"), false, 0, -1, {}}),
      std::make_shared<KvScriptType>(KvScriptType{KvTk::Array, QStringLiteral("array of Variant"), false, 0, -1, {}}),
      std::make_shared<KvScriptType>(KvScriptType{KvTk::Void, QString(), false, 0, -1, {}}),
  };
  return types[int(kind)];
}

KvTypeP variant() { return basic(KvTk::Variant); }

KvTypeP builtin(const QString& name) {
  // Keys are upper case because the lookup below upper-cases the name it is given; a key with a
  // small letter would not be found.
  static const QHash<QString, KvTk> names = [] {
    QHash<QString, KvTk> h;
    for (const char* n : {"INTEGER", "CARDINAL", "INT64", "WORD", "BYTE", "SHORTINT", "SMALLINT", "LONGINT",
                          "LONGWORD", "NATIVEINT", "NATIVEUINT", "UINT64", "DWORD", "HINST", "THANDLE", "HWND"})
      h.insert(QLatin1String(n), KvTk::Int);
    for (const char* n : {"DOUBLE", "EXTENDED", "SINGLE", "REAL", "FLOAT"}) h.insert(QLatin1String(n), KvTk::Double);
    h.insert(QStringLiteral("CURRENCY"), KvTk::Currency);
    for (const char* n : {"TDATETIME", "TDATE", "TTIME"}) h.insert(QLatin1String(n), KvTk::Date);
    for (const char* n : {"BOOLEAN", "BYTEBOOL", "WORDBOOL", "LONGBOOL", "BOOL"})
      h.insert(QLatin1String(n), KvTk::Bool);
    for (const char* n : {"STRING", "ANSISTRING", "WIDESTRING", "UNICODESTRING", "SHORTSTRING", "PCHAR", "PANSICHAR",
                          "PWIDECHAR"})
      h.insert(QLatin1String(n), KvTk::String);
    for (const char* n : {"CHAR", "WIDECHAR", "ANSICHAR"}) h.insert(QLatin1String(n), KvTk::Char);
    for (const char* n : {"VARIANT", "OLEVARIANT", "TVARREC", "POINTER"}) h.insert(QLatin1String(n), KvTk::Variant);
    return h;
  }();
  auto it = names.constFind(name.toUpper());
  if (it == names.constEnd()) return nullptr;
  // Integer types get an object of their own so that the name survives as written: "Word" stays
  // "Word". The other kinds share the row of basic(), so "Extended" comes back named "Double".
  if (*it == KvTk::Int) {
    auto t = std::make_shared<KvScriptType>();
    t->kind = KvTk::Int;
    t->name = name;
    return t;
  }
  return basic(*it);
}

// Builds a new object at each call, so two types of the same class differ as pointers; compare
// kind and name instead.
KvTypeP objectOf(const QString& className) {
  auto t = std::make_shared<KvScriptType>();
  t->kind = KvTk::Object;
  t->name = className;
  return t;
}

// The result is a dynamic array: isStatic stays false, so initial() gives it no elements and a
// lower bound of 0. With a null elem, coerce leaves the elements as they are.
KvTypeP arrayOf(KvTypeP elem) {
  auto t = std::make_shared<KvScriptType>();
  t->kind = KvTk::Array;
  t->name = QStringLiteral("array");
  t->elem = std::move(elem);
  return t;
}

KvScriptValue initial(const KvTypeP& t) {
  if (!t) return {};
  switch (t->kind) {
    case KvTk::Set:
      // The two forms of a set start differently: a sorted array without members when the element
      // type is known, a mask of 0 when it is not.
      if (t->elem) return KvScriptValue::fromArray({});
      return KvScriptValue::fromInt(0);
    case KvTk::Int:
    case KvTk::Enum: return KvScriptValue::fromInt(0);
    case KvTk::Double: return KvScriptValue::fromDouble(0);
    case KvTk::Currency: return KvScriptValue::fromCurrency(0);
    case KvTk::Date: return KvScriptValue::fromDate(0);
    case KvTk::Bool: return KvScriptValue::fromBool(false);
    case KvTk::String:
    case KvTk::Char: return KvScriptValue::fromString(QString());
    case KvTk::Object: return KvScriptValue::fromObject(nullptr);
    case KvTk::Array: {
      std::vector<KvScriptValue> items;
      // array[1..3] gets 3 - 1 + 1 = 3 elements, each with the start value of the element type,
      // and keeps 1 as its lower bound. Bounds with high below low give an empty array.
      if (t->isStatic && t->high >= t->low) items.assign(size_t(t->high - t->low + 1), initial(t->elem));
      return KvScriptValue::fromArray(std::move(items), t->isStatic ? t->low : 0);
    }
    default: return {};
  }
}

KvTypeP setOf(KvTypeP elem) {
  auto t = std::make_shared<KvScriptType>();
  t->kind = KvTk::Set;
  // The name has to be built before elem is moved from on the next line.
  t->name = QStringLiteral("set of ") + (elem ? elem->name : QString());
  t->elem = std::move(elem);
  return t;
}

// Brings a value into the sorted, duplicate-free form of a script set: [3, 1, 3] becomes [1, 3].
// An integer is read as a mask and not as a single member, so 5 (bits 0 and 2) gives the members 0
// and 2. Empty and Null give an empty set. t must not be null.
KvScriptValue setOfMembers(const KvTypeP& t, const KvScriptValue& v) {
  std::vector<KvScriptValue> out;
  auto add = [&](KvScriptValue e) {
    // Converting comes before searching, so that two values which become equal in the element type
    // count as one member.
    e = coerce(t->elem, std::move(e));
    // The binary search relies on out being sorted already, which inserting at the found position
    // preserves.
    auto pos = std::lower_bound(out.begin(), out.end(), e,
                                [](const KvScriptValue& a, const KvScriptValue& b) { return KvSv::compare(a, b) < 0; });
    if (pos == out.end() || !KvSv::equals(*pos, e)) out.insert(pos, std::move(e));
  };
  if (v.t == KvVt::Array) {
    if (v.a)
      for (const auto& e : v.a->items) add(e);
  } else if (v.t == KvVt::Int) {
    // A host set value: bit k stands for the member of ordinal k.
    for (int k = 0; k < 64; ++k)
      if (quint64(v.i) & (quint64(1) << k)) add(KvScriptValue::fromInt(k));
  } else if (!v.isEmpty() && !v.isNull()) {
    add(v);
  }
  return KvScriptValue::fromArray(std::move(out));
}

KvScriptValue coerceSlow(const KvTypeP& t, KvScriptValue v) {
  if (!t) return v;
  switch (t->kind) {
    case KvTk::Variant:
    case KvTk::Void: return v;
    case KvTk::Int:
    case KvTk::Enum:
      if (v.t == KvVt::Int) return v;
      return KvScriptValue::fromInt(KvSv::toInt(v));
    case KvTk::Set:
      if (t->elem) return setOfMembers(t, v);
      if (v.t == KvVt::Array) {
        qint64 bits = 0;
        // Here the elements are mask values themselves, not ordinals, and are joined with OR: [1,
        // 2] gives 3.
        if (v.a)
          for (const auto& e : v.a->items) bits |= KvSv::toInt(e);
        return KvScriptValue::fromInt(bits);
      }
      return KvScriptValue::fromInt(KvSv::toInt(v));
    case KvTk::Double:
      if (v.t == KvVt::Double) return v;
      return KvScriptValue::fromDouble(KvSv::toDouble(v));
    case KvTk::Currency: return KvScriptValue::fromCurrency(KvSv::toCurrency(v));
    case KvTk::Date:
      if (v.t == KvVt::Date) return v;
      // A text is tried as a date first; one that does not read as a date falls through to the
      // numeric conversion below.
      if (v.t == KvVt::String) {
        TDateTime dt = 0;
        if (kvTryStrToDateTime(v.s, &dt)) return KvScriptValue::fromDate(dt);
      }
      return KvScriptValue::fromDate(KvSv::toDouble(v));
    case KvTk::Bool:
      if (v.t == KvVt::Bool) return v;
      return KvScriptValue::fromBool(KvSv::toBool(v));
    case KvTk::String:
    case KvTk::Char:
      if (v.t == KvVt::String) return v;
      return KvScriptValue::fromString(KvSv::toStr(v));
    case KvTk::Object:
      if (v.t == KvVt::Object) return v;
      return KvScriptValue::fromObject(KvSv::toObject(v));
    case KvTk::Array:
      if (v.t == KvVt::Array) {
        // Elements need converting only when the element type is known and is not Variant. With no
        // conversion and no rebasing the value goes on with the same array object.
        const bool typed = t->elem && t->elem->kind != KvTk::Variant;
        const bool rebase = t->openArray && v.a && v.a->low != 0;
        if ((typed || rebase) && v.a) {
          // Work on a copy, because other values may hold the same array and must not see its
          // elements or lower bound change. Rebasing moves just the lower bound: an array counted
          // 1..3 is then counted 0..2.
          auto copy = std::make_shared<KvScriptArray>(*v.a);
          if (typed)
            for (auto& e : copy->items) e = coerce(t->elem, std::move(e));
          if (rebase) copy->low = 0;
          v.a = std::move(copy);
        }
        return v;
      }
      // nil empties a dynamic array.
      if (v.isEmpty() || (v.t == KvVt::Object && !v.objSet)) return initial(t);
      // A number or a text is refused here, whereas setOfMembers would take a single value as a
      // one-member set.
      throw KvScriptError(QStringLiteral("Niezgodne typy: oczekiwano tablicy"), QStringLiteral("EVariantTypeCastError"));
  }
  return v;
}

}  // namespace KvTypes

namespace {

// Character-level reader for registration texts.
class SigReader {
 public:
  // Keeps a reference, so the text must outlive the reader.
  explicit SigReader(const QString& t) : s(t) {}
  const QString& s;
  int p = 0;

  // Skips blanks, { } comments and // comments in any mixture. A comment that is not closed runs
  // to the end of the text, which ends the loop.
  void skipWs() {
    while (p < s.size()) {
      QChar c = s[p];
      if (c.isSpace()) { ++p; continue; }
      if (c == u'{') { int e = s.indexOf(u'}', p); p = e < 0 ? int(s.size()) : e + 1; continue; }
      if (c == u'/' && p + 1 < s.size() && s[p + 1] == u'/') { int e = s.indexOf(u'\n', p); p = e < 0 ? int(s.size()) : e + 1; continue; }
      break;
    }
  }
  bool atEnd() { skipWs(); return p >= s.size(); }
  // At the end of the text this gives a null character, which matches no separator, so eat() fails
  // there without a bounds check of its own.
  QChar peek() { skipWs(); return p < s.size() ? s[p] : QChar(); }
  bool eat(QChar c) {
    if (peek() == c) { ++p; return true; }
    return false;
  }
  // Dots belong to a name, so a qualified "Unit.Name" is read as one. An empty result means that
  // no name starts here; parse() uses that to detect text it cannot read.
  QString ident() {
    skipWs();
    int b = p;
    while (p < s.size() && (s[p].isLetterOrNumber() || s[p] == u'_' || s[p] == u'.')) ++p;
    return s.mid(b, p - b);
  }
  // Compares a whole identifier, so a parameter called "variable" is not mistaken for "var". On a
  // mismatch the position goes back to the start of the word.
  bool eatWord(const char* w) {
    skipWs();
    int save = p;
    QString id = ident();
    if (id.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) return true;
    p = save;
    return false;
  }
  // A type: a name, "array of X" or "array of const".
  QString typeName() {
    if (eatWord("array")) {
      if (eatWord("of")) {
        // Must be tried before the recursion below, which would take "const" for the name of an
        // element type.
        if (eatWord("const")) return QStringLiteral("array of const");
        return QStringLiteral("array of ") + typeName();
      }
      return QStringLiteral("array");
    }
    return ident();
  }
  // A default value after '='. A quote without its closing quote before the
  // next separator is the truncated '' of some registration texts.
  KvScriptValue defaultValue() {
    skipWs();
    if (p < s.size() && s[p] == u'\'') {
      if (p + 1 < s.size() && (s[p + 1] == u';' || s[p + 1] == u')')) {
        int close = s.indexOf(u'\'', p + 1);
        QString inner = close < 0 ? QString() : s.mid(p + 1, close - p - 1);
        // Tells a lone quote from a quoted separator. In "= '; B: string = '')" the text up to the
        // next quote contains a colon, so it is the following parameter and the default is empty.
        // In "= ';')" the text between the quotes is just ";", and the normal reading below
        // returns it.
        if (close < 0 || inner.contains(u':')) {
          ++p;  // the lone quote of a truncated '' default
          return KvScriptValue::fromString(QString());
        }
      }
      int q = p + 1;
      QString text;
      bool closed = false;
      while (q < s.size()) {
        if (s[q] == u'\'') {
          // A doubled quote stands for one quote inside the text: 'it''s' reads as it's.
          if (q + 1 < s.size() && s[q + 1] == u'\'') { text += u'\''; q += 2; continue; }
          closed = true;
          break;
        }
        text += s[q++];
      }
      if (closed) {
        // The closing quote counts only when a separator or the end follows; otherwise the first
        // quote is treated as a lone one.
        int after = q + 1;
        while (after < s.size() && s[after].isSpace()) ++after;
        if (after >= s.size() || s[after] == u';' || s[after] == u')' || s[after] == u',') {
          p = q + 1;
          return KvScriptValue::fromString(text);
        }
      }
      ++p;  // the lone quote: an empty text, the rest goes on as written
      return KvScriptValue::fromString(QString());
    }
    int b = p;
    while (p < s.size() && s[p] != u';' && s[p] != u')' && s[p] != u',') ++p;
    QString raw = s.mid(b, p - b).trimmed();
    if (raw.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return KvScriptValue::fromBool(true);
    if (raw.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return KvScriptValue::fromBool(false);
    if (raw.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0) return KvScriptValue::fromObject(nullptr);
    if (raw.compare(QLatin1String("INFINITE"), Qt::CaseInsensitive) == 0) return KvScriptValue::fromInt(0xFFFFFFFFLL);
    if (raw.compare(QLatin1String("Unassigned"), Qt::CaseInsensitive) == 0) return KvScriptValue();
    if (raw.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0) return KvScriptValue::null();
    bool ok = false;
    // Integer before double, so that "3" stays an Int and "1.5" becomes a Double. Text that is
    // neither, such as the name of a constant, is kept as a string.
    qint64 i = raw.toLongLong(&ok);
    if (ok) return KvScriptValue::fromInt(i);
    double d = raw.toDouble(&ok);
    if (ok) return KvScriptValue::fromDouble(d);
    return KvScriptValue::fromString(raw);
  }
};

KvTypeP typeFor(const QString& name) {
  if (name.isEmpty()) return KvTypes::variant();
  // The element type in the text is dropped: "array of Integer" also becomes an array of Variant.
  // The full wording remains in the typeName of the parameter.
  if (name.startsWith(QLatin1String("array"), Qt::CaseInsensitive)) return KvTypes::arrayOf(KvTypes::variant());
  if (KvTypeP t = KvTypes::builtin(name)) return t;
  return KvTypes::variant();  // host types are looked up by the compiler when it needs them
}

}  // namespace

std::shared_ptr<KvScriptSignature> KvScriptSignature::parse(const QString& text) {
  auto sig = std::make_shared<KvScriptSignature>();
  SigReader r(text);
  if (r.eatWord("function")) sig->isFunction = true;
  else if (r.eatWord("constructor")) { sig->isConstructor = true; sig->isFunction = true; }
  else r.eatWord("procedure");
  sig->name = r.ident();
  if (sig->name.isEmpty())
    throw KvScriptError(QStringLiteral("Nieprawidłowy tekst rejestracji: %1").arg(text), QStringLiteral("Exception"));
  if (r.eat(u'(')) {
    while (!r.atEnd() && !r.eat(u')')) {
      KvScriptParam::Mode mode = KvScriptParam::Mode::Value;
      if (r.eatWord("const")) mode = KvScriptParam::Mode::Const;
      else if (r.eatWord("var")) mode = KvScriptParam::Mode::Var;
      else if (r.eatWord("out")) mode = KvScriptParam::Mode::Out;
      QStringList names;
      // Collects the names that share one mode, type and default, as in "const A, B: string".
      for (;;) {
        QString n = r.ident();
        if (n.isEmpty()) break;
        names << n;
        if (r.peek() == u',') { ++r.p; continue; }
        break;
      }
      // Without this step the loop would stay at the same character forever.
      if (names.isEmpty()) { ++r.p; continue; }  // skip a character we cannot read
      QString tname;
      KvScriptValue def;
      bool hasDef = false;
      if (r.eat(u':')) tname = r.typeName();
      if (r.eat(u'=')) { def = r.defaultValue(); hasDef = true; }
      for (const QString& n : names) {
        KvScriptParam prm;
        prm.name = n;
        prm.mode = mode;
        prm.typeName = tname;
        prm.type = typeFor(tname);
        prm.hasDefault = hasDef;
        // Converting now means that "Value: Extended = 1" holds the Double 1 and not the Int 1.
        prm.defaultValue = hasDef ? KvTypes::coerce(prm.type, def) : KvScriptValue();
        sig->params.push_back(std::move(prm));
      }
      if (r.peek() == u';' || r.peek() == u',') ++r.p;
    }
  }
  // Reading stops after the result type, so directives such as "overload" are left unread.
  if (r.eat(u':')) {
    sig->resultTypeName = r.typeName();
    sig->isFunction = true;
  }
  // A function without a written result type gets Variant, since typeFor maps an empty name to it.
  // A constructor keeps a null resultType.
  if (sig->isFunction && !sig->isConstructor) sig->resultType = typeFor(sig->resultTypeName);
  // Has to follow the parameter loop, because it works out hasByRef from the finished list.
  sig->finish();
  return sig;
}
