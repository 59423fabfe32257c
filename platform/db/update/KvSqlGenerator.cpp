/*
 * Composes the SQL text for one row together with a list of bindings and, where rows come back,
 * the fields to fill from them. Values are never put into the text: each binding names a
 * parameter, its field and whether the old or the new value belongs there, and the caller binds
 * them afterwards. isBaseField() decides which fields belong to the update table, and the column
 * lists and non-key conditions rest on it. addWhere() and addReturning() append to the text, so
 * they must run after the statement's head is written and in that order.
 */
#include "platform/db/update/KvSqlGenerator.h"

#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvSqlQuote.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"


namespace {

// Accepts ASCII letters, digits and underscore, with no digit in front: item_2 passes, 2item and
// any name with an accented letter do not.
bool plainName(const QString& s) {
  if (s.isEmpty()) return false;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && (i == 0 || c < '0' || c > '9')) return false;
  }
  return true;
}

// A part of a name as the server reads it: "x" keeps its case, a plain name folds.
QString serverName(const QString& part) {
  const QString p = part.trimmed();
  // The outer quotes go and doubled ones inside become single, because the identifier quoting done
  // later adds its own.
  if (p.size() >= 2 && p.startsWith(QLatin1Char('"')) && p.endsWith(QLatin1Char('"')))
    return p.mid(1, p.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
  // Orders becomes orders, while a name such as Order Items is left exactly as written.
  return plainName(p) ? p.toLower() : p;
}

// Binary values are not compared in WHERE (texts are: the server compares them cheaply).
bool isBlob(TFieldType t) {
  switch (t) {
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob: return true;
    default: return false;
  }
}

}  // namespace

// An invalid variant counts as null here. Built-in values of one type are compared directly, and
// anything else by its text, so an integer 5 and a 64-bit 5 are the same and do not produce a
// needless SET.
bool kvSameValue(const QVariant& a, const QVariant& b) {
  const bool na = kvIsNull(a) || !a.isValid(), nb = kvIsNull(b) || !b.isValid();
  if (na || nb) return na == nb;
  if (a.metaType() == b.metaType() && a.metaType().id() < QMetaType::User) return a == b;
  return a.toString() == b.toString();
}

KvSqlGenerator::KvSqlGenerator(const KvDataSet& dataSet, const KvUpdateOptions& options, pg_conn* conn)
    : m_ds(dataSet), m_options(options), m_conn(conn) {
  // One data field with an origin is enough: from then on isBaseField() takes fields without one
  // for computed columns.
  for (const KvField* f : dataSet.fields())
    if (f->fieldKind() == fkData && !f->origin().trimmed().isEmpty()) m_described = true;
  // Found once, here. A generator kept while field flags or options change would go on returning
  // the old field.
  m_autoInc = findAutoIncField();
}

QString KvSqlGenerator::tableName() const {
  const QString t = m_options.updateTableName.trimmed();
  if (t.isEmpty()) kvDatabaseError(QStringLiteral("Uzupełnij UpdateTableName"));
  // Split at dots outside quotes.
  QStringList parts;
  QString cur;
  bool quoted = false;
  for (QChar c : t) {
    // A doubled quote inside a quoted name flips the flag twice and so leaves it unchanged.
    // Sales."Order.Items" gives two parts, which reach the quoting as sales and Order.Items.
    if (c == QLatin1Char('"')) quoted = !quoted;
    if (c == QLatin1Char('.') && !quoted) {
      parts << cur;
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts << cur;
  QStringList out;
  for (const QString& p : parts) out << KvSqlQuote::identifier(serverName(p), m_conn);
  return out.join(QLatin1Char('.'));
}

QString KvSqlGenerator::quoteColumn(const QString& name) const {
  return KvSqlQuote::identifier(serverName(name), m_conn);
}

QString KvSqlGenerator::columnName(const KvField* f) const {
  const QString origin = f->origin().trimmed();
  if (!origin.isEmpty()) {
    // The last part of the origin is the column: public.orders.id gives id. This is what makes a
    // field renamed by an alias still write to its real column.
    const int dot = origin.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? origin.mid(dot + 1) : origin;
  }
  return f->fieldName();
}

bool KvSqlGenerator::isBaseField(const KvField* f) const {
  // A field without a column in the row store has no value to write or compare, whatever the
  // options say.
  if (f->fieldKind() != fkData || f->storeColumn() < 0) return false;
  if (m_options.updateNonBaseFields) return true;
  const QString origin = f->origin().trimmed();
  // Without an origin: a computed column when the others' origins are known,
  // else (nothing known) a column of the table by the field's name.
  if (origin.isEmpty()) return !m_described;
  const int dot = origin.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return true;
  // Compare the origin's table (and schema when both give one) with the update table.
  const QStringList o = origin.left(dot).split(QLatin1Char('.'));
  const QStringList t = m_options.updateTableName.trimmed().split(QLatin1Char('.'));
  if (serverName(o.last()) != serverName(t.last())) return false;
  // The schema decides only when both names have one: public.orders.id belongs to the update table
  // orders, but not to sales.orders.
  if (o.size() > 1 && t.size() > 1 && serverName(o[o.size() - 2]) != serverName(t[t.size() - 2])) return false;
  return true;
}

QList<KvField*> KvSqlGenerator::keyFields() const {
  // A key list in the options replaces the fields' own flags altogether; the two are not merged.
  if (!m_options.keyFields.trimmed().isEmpty()) return m_ds.fieldsByNames(m_options.keyFields);
  QList<KvField*> keys;
  for (KvField* f : m_ds.fields())
    if (f->isKey() && f->fieldKind() == fkData && f->storeColumn() >= 0) keys << f;
  return keys;
}

KvField* KvSqlGenerator::findAutoIncField() const {
  for (KvField* f : m_ds.fields())
    if (f->fieldKind() == fkData && (f->autoGenerateValue() == arAutoInc || f->dataType() == ftAutoInc)) return f;
  // With a generator named but no field marked as numbered, the key is taken, provided it is a
  // single field. With a composite key there is no telling which part the generator numbers.
  if (!m_options.generatorName.trimmed().isEmpty()) {
    const QList<KvField*> keys = keyFields();
    if (keys.size() == 1) return keys.first();
  }
  return nullptr;
}

QString KvSqlGenerator::paramName(const KvField* f, bool old) const {
  const QString prefix = old ? QStringLiteral("OLD_") : QStringLiteral("NEW_");
  // A parameter name has to be readable after the colon in the SQL text, so a field called Order
  // No with index 4 becomes NEW_F4.
  if (plainName(f->fieldName())) return prefix + f->fieldName();
  return prefix + QStringLiteral("F%1").arg(f->index());
}

QList<KvField*> KvSqlGenerator::writableFields() const {
  QList<KvField*> out;
  for (KvField* f : m_ds.fields())
    if (isBaseField(f) && (f->providerFlags() & pfInUpdate)) out << f;
  return out;
}

void KvSqlGenerator::refuseUnwrittenChanges(const KvUpdateRow& row, bool insert) const {
  // A value typed into a field of the table that the statement leaves out
  // would be lost while the post reports success: refuse the write instead.
  QStringList lost;
  for (const KvField* f : m_ds.fields()) {
    // Read-only fields and fields outside the update table are passed over, since leaving them out
    // of the statement is expected.
    if ((f->providerFlags() & pfInUpdate) || f->readOnly() || !isBaseField(f)) continue;
    const QVariant now = row.newValue(f);
    // An inserted row has no earlier state to compare with, so any value that is not null counts
    // as a change.
    const bool changed = insert ? !(kvIsNull(now) || !now.isValid()) : !kvSameValue(now, row.oldValue(f));
    if (changed) lost << f->fieldName();
  }
  if (lost.isEmpty()) return;
  kvDatabaseError(QStringLiteral("Nie można zapisać zmian w tabeli [%1]: pola [%2] nie są zapisywane "
                                 "(ich ProviderFlags nie zawierają pfInUpdate)")
                      .arg(m_options.updateTableName, lost.join(QStringLiteral(", "))));
}

// Binary columns stay out of the extra conditions. Key fields do not pass through this test in
// addWhere().
bool KvSqlGenerator::comparable(const KvField* f) const {
  return isBaseField(f) && (f->providerFlags() & pfInWhere) && !isBlob(f->dataType());
}

void KvSqlGenerator::addWhere(KvGeneratedSql& g, const KvUpdateRow& row, TUpdateMode mode) const {
  QList<KvField*> fields = keyFields();
  // Checked before the block below, which would otherwise answer a missing key by comparing
  // ordinary fields, something key-only mode must not do.
  if (mode == upWhereKeyOnly && fields.isEmpty())
    kvDatabaseError(QStringLiteral("Brak pól klucza dla zapisu do tabeli [%1]").arg(m_options.updateTableName));
  // With a key present, upWhereAll adds the other comparable fields and upWhereChanged only those
  // the user altered, so a concurrent change to one of them makes the statement match no row.
  if (mode == upWhereAll || mode == upWhereChanged || fields.isEmpty()) {
    for (KvField* f : m_ds.fields()) {
      if (fields.contains(f) || !comparable(f)) continue;
      if (mode == upWhereChanged && !fields.isEmpty() && kvSameValue(row.newValue(f), row.oldValue(f))) continue;
      fields << f;
    }
  }
  // Without this stop the WHERE would have no condition to narrow the statement to one row.
  if (fields.isEmpty())
    kvDatabaseError(QStringLiteral("Brak pól klucza dla zapisu do tabeli [%1]").arg(m_options.updateTableName));
  QStringList conds;
  for (KvField* f : std::as_const(fields)) {
    const QVariant old = row.oldValue(f);
    // In SQL a comparison with = NULL is never true, so a null needs its own form and takes no
    // binding.
    if (kvIsNull(old) || !old.isValid()) {
      conds << quoteColumn(columnName(f)) + QStringLiteral(" IS NULL");
    } else {
      const QString p = paramName(f, true);
      conds << quoteColumn(columnName(f)) + QStringLiteral(" = :") + p;
      // The old value is bound even when the key itself was edited: changing id from 5 to 7 must
      // look for the row under 5.
      g.bindings.push_back({p, f, true});
    }
  }
  g.sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
}

void KvSqlGenerator::addReturning(KvGeneratedSql& g, bool insert) const {
  for (KvField* f : m_ds.fields()) {
    if (!isBaseField(f)) continue;
    bool want = false;
    switch (m_options.refreshMode) {
      case rmAll: want = true; break;
      // On demand, an insert reads back what the server may have filled in, and an update only the
      // fields marked as changed by the server after updates.
      case rmOnDemand:
        want = insert ? f->autoGenerateValue() != arNone || f->serverChangedAfter(KvField::AfterInsert)
                      : f->serverChangedAfter(KvField::AfterUpdate);
        break;
      case rmManual: want = insert && (f->autoGenerateValue() == arAutoInc || f->dataType() == ftAutoInc); break;
    }
    // The numbered key always comes back: details and the cursor need it.
    if (!want && insert && f == autoIncField()) want = true;
    if (want && !g.returning.contains(f)) g.returning << f;
  }
  // With no field to read back the clause is left off, and the statement returns no row.
  if (g.returning.isEmpty()) return;
  QStringList cols;
  for (KvField* f : std::as_const(g.returning)) cols << quoteColumn(columnName(f));
  g.sql += QStringLiteral(" RETURNING ") + cols.join(QStringLiteral(", "));
}

KvGeneratedSql KvSqlGenerator::insert(const KvUpdateRow& row) const {
  refuseUnwrittenChanges(row, true);
  KvGeneratedSql g;
  QStringList cols, vals;
  for (KvField* f : writableFields()) {
    // A field the server fills (identity, serial, default) is left out while it has no value.
    if (f->autoGenerateValue() != arNone || f->dataType() == ftAutoInc) {
      // A value that was supplied, for example a key already fetched from the generator, is still
      // written.
      const QVariant v = row.newValue(f);
      if (kvIsNull(v) || !v.isValid()) continue;
    }
    const QString p = paramName(f, false);
    cols << quoteColumn(columnName(f));
    vals << QStringLiteral(":") + p;
    g.bindings.push_back({p, f, false});
  }
  g.sql = QStringLiteral("INSERT INTO ") + tableName();
  // Happens when each writable field was left to the server; an empty column list is not valid
  // SQL, so the row is requested this way.
  if (cols.isEmpty())
    g.sql += QStringLiteral(" DEFAULT VALUES");
  else
    g.sql += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
             vals.join(QStringLiteral(", ")) + QLatin1Char(')');
  addReturning(g, true);
  return g;
}

KvGeneratedSql KvSqlGenerator::update(const KvUpdateRow& row) const {
  refuseUnwrittenChanges(row, false);
  KvGeneratedSql g;
  QStringList sets;
  for (KvField* f : writableFields()) {
    if (kvSameValue(row.newValue(f), row.oldValue(f))) continue;
    const QString p = paramName(f, false);
    sets << quoteColumn(columnName(f)) + QStringLiteral(" = :") + p;
    g.bindings.push_back({p, f, false});
  }
  // Returns before addWhere(), so an unchanged row does not fail for lack of a key. Callers have
  // to test isEmpty() before running the result.
  if (sets.isEmpty()) return {};
  g.sql = QStringLiteral("UPDATE ") + tableName() + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
  addWhere(g, row, m_options.updateMode);
  addReturning(g, false);
  return g;
}

KvGeneratedSql KvSqlGenerator::remove(const KvUpdateRow& row) const {
  KvGeneratedSql g;
  g.sql = QStringLiteral("DELETE FROM ") + tableName();
  // A deleted row has no new values worth comparing, so the changed-fields mode falls back to the
  // key alone.
  addWhere(g, row, m_options.updateMode == upWhereChanged ? upWhereKeyOnly : m_options.updateMode);
  return g;
}

KvGeneratedSql KvSqlGenerator::fetchRow(const KvUpdateRow& row, bool byNew) const {
  KvGeneratedSql g;
  QStringList cols;
  for (KvField* f : m_ds.fields())
    if (isBaseField(f)) {
      cols << quoteColumn(columnName(f));
      // Filled in step with the select list, so column n of the result belongs to returning[n].
      g.returning << f;
    }
  const QList<KvField*> keys = keyFields();
  if (keys.isEmpty())
    kvDatabaseError(QStringLiteral("Brak pól klucza dla zapisu do tabeli [%1]").arg(m_options.updateTableName));
  QStringList conds;
  for (KvField* f : keys) {
    const QString p = paramName(f, !byNew);
    conds << quoteColumn(columnName(f)) + QStringLiteral(" = :") + p;
    // Only the choice between old and new is recorded; the row's values are not read here, which
    // is why the row argument goes unused.
    g.bindings.push_back({p, f, !byNew});
  }
  (void)row;
  g.sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + tableName() +
          QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
  return g;
}

KvGeneratedSql KvSqlGenerator::lock(const KvUpdateRow& row, bool wholeRow) const {
  KvGeneratedSql g;
  g.sql = QStringLiteral("SELECT 1 FROM ") + tableName();
  // The short form compares just the key, whatever the update mode. The whole-row form finds
  // nothing when a compared column has changed since it was read.
  addWhere(g, row, wholeRow ? upWhereAll : upWhereKeyOnly);
  // NOWAIT makes the server report an error at once if another transaction holds the row, where a
  // plain FOR UPDATE would wait for it.
  g.sql += QStringLiteral(" FOR UPDATE NOWAIT");
  return g;
}
