/*
 * Implements a string list for scripts as a vector of text and object entries, plus the bounds
 * check of a plain value list. The bulk setters (setText, setCommaText, setDelimitedText) empty
 * the vector and pass the pieces through add, where sort order and the duplicate policy take
 * effect. Sorting, searching and duplicate detection share one compare, so a single case setting
 * governs them. Name and value access reads an entry as text cut at its first separator. Bad
 * indexes and refused operations leave as script exceptions.
 */
#include "platform/script/KvScriptLists.h"

#include "platform/script/KvScriptErrors.h"

#include <algorithm>

// Accepts 0 to count() - 1, so an empty list rejects every index. It has to run before the size_t
// casts used for element access, which would turn -1 into a huge position.
void KvScriptStringList::check(int index) const {
  if (index < 0 || index >= count())
    throw KvScriptError(QStringLiteral("Indeks listy poza zakresem (%1)").arg(index), QStringLiteral("EStringListError"));
}

int KvScriptStringList::compare(const QString& a, const QString& b) const {
  return QString::compare(a, b, m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

QString KvScriptStringList::text() const {
  QString out;
  for (const auto& e : m_items) out += e.text + QStringLiteral("\r\n");
  return out;
}

void KvScriptStringList::setText(const QString& t) {
  m_items.clear();
  QString s = t;
  // CR LF must be reduced before the lone CR: in the other order a CR LF would become two line
  // feeds and add an empty entry.
  s.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList parts = s.split(QLatin1Char('\n'));
  // Text written by text() ends in a line break, so "a\nb\n" splits into a, b and an empty tail.
  // One tail is dropped: "a\n\n" still gives a and an empty entry, and an empty text gives no
  // entries.
  if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
  for (const QString& p : parts) add(p);
}

// An item of CommaText or DelimitedText: quoted when it holds the delimiter, a
// quote or a blank. An empty item is nothing between two delimiters; only a
// list of one empty item writes it as "" (else the text would read back as no item).
static QString quoteItem(const QString& s, QChar delim, bool only) {
  bool needs = (s.isEmpty() && only) || s.contains(delim) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char(' ')) ||
               s.contains(QLatin1Char('\t'));
  if (!needs) return s;
  QString q = s;
  // Inner quotes are doubled, so a"b is written as "a""b" and splitDelimited can tell them from
  // the closing quote.
  q.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

// Reads back what quoteItem wrote, and looser input too. With a comma and spaceSeparates, the text
// a, "b c", gives a, then b c, then an empty item for the trailing comma. Text between a closing
// quote and the next separator joins the item, and an unclosed quote runs to the end of the input.
static QStringList splitDelimited(const QString& t, QChar delim, bool spaceSeparates) {
  QStringList out;
  int p = 0;
  const int n = int(t.size());
  auto isSep = [&](QChar c) { return c == delim || (spaceSeparates && (c == u' ' || c == u'\t')); };
  while (p < n) {
    while (p < n && spaceSeparates && (t[p] == u' ' || t[p] == u'\t')) ++p;
    if (p >= n) break;
    QString item;
    if (t[p] == u'"') {
      ++p;
      while (p < n) {
        if (t[p] == u'"') {
          // A doubled quote stands for one literal quote and keeps the quoted part open; a single
          // one ends it.
          if (p + 1 < n && t[p + 1] == u'"') { item += u'"'; p += 2; continue; }
          ++p;
          break;
        }
        item += t[p++];
      }
      while (p < n && !isSep(t[p])) item += t[p++];
    } else {
      while (p < n && !isSep(t[p])) item += t[p++];
    }
    out << item;
    while (p < n && spaceSeparates && (t[p] == u' ' || t[p] == u'\t')) ++p;
    if (p < n && t[p] == delim) {
      ++p;
      // A delimiter at the very end still announces one more item, which the outer loop would miss
      // because no characters remain.
      if (p >= n) out << QString();
    }
  }
  return out;
}

QString KvScriptStringList::commaText() const {
  QStringList parts;
  for (const auto& e : m_items) parts << quoteItem(e.text, u',', m_items.size() == 1);
  return parts.join(QLatin1Char(','));
}

void KvScriptStringList::setCommaText(const QString& t) {
  m_items.clear();
  for (const QString& s : splitDelimited(t, u',', true)) add(s);
}

QString KvScriptStringList::delimitedText() const {
  QStringList parts;
  for (const auto& e : m_items) parts << quoteItem(e.text, m_delimiter[0], m_items.size() == 1);
  return parts.join(m_delimiter);
}

void KvScriptStringList::setDelimitedText(const QString& t) {
  m_items.clear();
  for (const QString& s : splitDelimited(t, m_delimiter[0], true)) add(s);
}

void KvScriptStringList::setSorted(bool s) {
  m_sorted = s;
  if (s) sort();
}

// Unsorted lists append and do not look at the duplicate policy. Sorted lists find the place by
// binary search, which relies on the entries already being in compare order: adding b to a, c
// lands before c and returns 1.
int KvScriptStringList::add(const QString& s, QObject* obj) {
  if (!m_sorted) {
    m_items.push_back(Entry{s, obj});
    return count() - 1;
  }
  auto it = std::lower_bound(m_items.begin(), m_items.end(), s,
                             [this](const Entry& e, const QString& v) { return compare(e.text, v) < 0; });
  if (it != m_items.end() && compare(it->text, s) == 0) {
    if (m_duplicates == dupIgnore) return -1;
    if (m_duplicates == dupError)
      throw KvScriptError(QStringLiteral("Lista nie dopuszcza duplikatów"), QStringLiteral("EStringListError"));
  }
  // The index is taken before the insertion, since inserting into the vector invalidates the
  // iterator.
  int idx = int(it - m_items.begin());
  m_items.insert(it, Entry{s, obj});
  return idx;
}

void KvScriptStringList::insert(int index, const QString& s, QObject* obj) {
  if (m_sorted) throw KvScriptError(QStringLiteral("Operacja niedozwolona na liście posortowanej"), QStringLiteral("EStringListError"));
  // Unlike check, this admits index == count(), which appends.
  if (index < 0 || index > count())
    throw KvScriptError(QStringLiteral("Indeks listy poza zakresem (%1)").arg(index), QStringLiteral("EStringListError"));
  m_items.insert(m_items.begin() + index, Entry{s, obj});
}

void KvScriptStringList::remove(int index) {
  check(index);
  m_items.erase(m_items.begin() + index);
}

int KvScriptStringList::indexOf(const QString& s) const {
  for (int i = 0; i < count(); ++i)
    if (compare(m_items[size_t(i)].text, s) == 0) return i;
  return -1;
}

// name() is empty for an entry without a separator, so the extra contains test stops a search for
// an empty name from matching such an entry.
int KvScriptStringList::indexOfName(const QString& name) const {
  for (int i = 0; i < count(); ++i)
    if (compare(this->name(i), name) == 0 && m_items[size_t(i)].text.contains(m_nameSep)) return i;
  return -1;
}

// Cuts at the first separator: a=b=c has the name a, and valueFromIndex gives b=c.
QString KvScriptStringList::name(int index) const {
  check(index);
  const QString& t = m_items[size_t(index)].text;
  int p = t.indexOf(m_nameSep);
  return p < 0 ? QString() : t.left(p);
}

QString KvScriptStringList::value(const QString& name) const {
  int i = indexOfName(name);
  return i < 0 ? QString() : valueFromIndex(i);
}

// An empty value deletes the entry, or does nothing when the name is absent. A replaced entry
// keeps its object, as just the text is rewritten.
void KvScriptStringList::setValue(const QString& name, const QString& value) {
  int i = indexOfName(name);
  if (value.isEmpty()) {
    if (i >= 0) remove(i);
    return;
  }
  if (i >= 0) m_items[size_t(i)].text = name + m_nameSep + value;
  else add(name + m_nameSep + value);
}

QString KvScriptStringList::valueFromIndex(int index) const {
  check(index);
  const QString& t = m_items[size_t(index)].text;
  int p = t.indexOf(m_nameSep);
  return p < 0 ? QString() : t.mid(p + 1);
}

QString KvScriptStringList::at(int index) const {
  check(index);
  return m_items[size_t(index)].text;
}

void KvScriptStringList::set(int index, const QString& s) {
  check(index);
  m_items[size_t(index)].text = s;
}

QObject* KvScriptStringList::object(int index) const {
  check(index);
  return m_items[size_t(index)].object.data();
}

void KvScriptStringList::setObject(int index, QObject* obj) {
  check(index);
  m_items[size_t(index)].object = obj;
}

// Stable, so texts that compare equal, such as b and B when case is ignored, keep their relative
// order.
void KvScriptStringList::sort() {
  std::stable_sort(m_items.begin(), m_items.end(),
                   [this](const Entry& a, const Entry& b) { return compare(a.text, b.text) < 0; });
}

// Both indexes are checked before anything moves; the objects travel with their texts.
void KvScriptStringList::exchange(int a, int b) {
  check(a);
  check(b);
  std::swap(m_items[size_t(a)], m_items[size_t(b)]);
}

QStringList KvScriptStringList::toStringList() const {
  QStringList out;
  for (const auto& e : m_items) out << e.text;
  return out;
}

void KvScriptList::check(int index) const {
  if (index < 0 || index >= count())
    throw KvScriptError(QStringLiteral("Indeks listy poza zakresem (%1)").arg(index), QStringLiteral("EListError"));
}
