/*
 * Declares two QObject list classes whose state scripts can reach through Qt properties. The
 * string list keeps its entries private, so callers go through methods that check indexes and
 * apply the ordering rules. The value list instead hands out its vector, and its public check is
 * the companion to call before indexing it. Neither class owns the objects its entries refer to.
 */
#pragma once
// The list classes of the standard library as scripts create them:
// TStringList (texts with optional objects) and TList (values).

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <vector>

#include "platform/script/KvScriptValue.h"

class KvScriptStringList : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Count READ count)
  Q_PROPERTY(QString Text READ text WRITE setText)
  Q_PROPERTY(QString CommaText READ commaText WRITE setCommaText)
  Q_PROPERTY(QString DelimitedText READ delimitedText WRITE setDelimitedText)
  Q_PROPERTY(QString Delimiter READ delimiter WRITE setDelimiter)
  Q_PROPERTY(QString NameValueSeparator READ nameValueSeparator WRITE setNameValueSeparator)
  Q_PROPERTY(bool Sorted READ sorted WRITE setSorted)
  Q_PROPERTY(bool CaseSensitive READ caseSensitive WRITE setCaseSensitive)
  Q_PROPERTY(int Duplicates READ duplicates WRITE setDuplicates)
 public:
  struct Entry {
    QString text;
    // A weak reference: it turns null when the object is destroyed, so object() may return null
    // for an entry that was given one.
    QPointer<QObject> object;
  };
  // TDuplicates
  enum { dupIgnore = 0, dupAccept = 1, dupError = 2 };

  int count() const { return int(m_items.size()); }
  QString text() const;
  void setText(const QString& t);
  QString commaText() const;
  void setCommaText(const QString& t);
  QString delimitedText() const;
  void setDelimitedText(const QString& t);
  QString delimiter() const { return m_delimiter; }
  // Keeps the first character and turns an empty string into a comma, so m_delimiter has exactly
  // one character and m_delimiter[0] can be read without a test.
  void setDelimiter(const QString& d) { m_delimiter = d.isEmpty() ? QStringLiteral(",") : d.left(1); }
  QString nameValueSeparator() const { return m_nameSep; }
  // Cut to one character as well; valueFromIndex depends on this when it skips a single position
  // past the separator.
  void setNameValueSeparator(const QString& s) { m_nameSep = s.isEmpty() ? QStringLiteral("=") : s.left(1); }
  bool sorted() const { return m_sorted; }
  void setSorted(bool s);
  bool caseSensitive() const { return m_caseSensitive; }
  void setCaseSensitive(bool c) { m_caseSensitive = c; }
  int duplicates() const { return m_duplicates; }
  // Takes one of the dup values. Changing it does not touch present entries; add consults it for a
  // sorted list.
  void setDuplicates(int d) { m_duplicates = d; }

  // Index of the new entry (-1 when a sorted list ignores a duplicate).
  int add(const QString& s, QObject* obj = nullptr);
  void insert(int index, const QString& s, QObject* obj = nullptr);
  void remove(int index);
  // Drops the entries but leaves the sort, case, separator and duplicate settings as they were.
  void clear() { m_items.clear(); }
  int indexOf(const QString& s) const;
  int indexOfName(const QString& name) const;
  QString name(int index) const;
  QString value(const QString& name) const;
  void setValue(const QString& name, const QString& value);
  QString valueFromIndex(int index) const;
  QString at(int index) const;
  void set(int index, const QString& s);
  QObject* object(int index) const;
  void setObject(int index, QObject* obj);
  // Orders the entries once, without switching on the Sorted mode.
  void sort();
  void exchange(int a, int b);
  QStringList toStringList() const;

 private:
  void check(int index) const;
  // Negative, zero or positive like QString::compare, with case handled according to
  // m_caseSensitive.
  int compare(const QString& a, const QString& b) const;
  std::vector<Entry> m_items;
  QString m_delimiter = QStringLiteral(",");
  QString m_nameSep = QStringLiteral("=");
  // While true, add picks the position itself and insert refuses to work.
  bool m_sorted = false;
  bool m_caseSensitive = false;
  int m_duplicates = dupIgnore;
};

class KvScriptList : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Count READ count)
 public:
  int count() const { return int(m_items.size()); }
  // Objects are held weakly, like every object value of the engine.
  std::vector<KvScriptValue>& items() { return m_items; }
  // Throws EListError, where the string list's check throws EStringListError; scripts can catch
  // the two separately.
  void check(int index) const;

 private:
  std::vector<KvScriptValue> m_items;
};
