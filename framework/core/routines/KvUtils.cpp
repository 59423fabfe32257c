/*
 * Helper routines for running SQL with positional values, wording database errors for the user,
 * casting variants, and handling files, identifiers and stored string lists. GetTable and ExecSQL
 * share one path: the values are matched to the statement's parameters, then a connection is
 * chosen by definition name and the statement runs on it. Wording a constraint error may itself
 * query the database, so that lookup keeps out of a transaction in progress. The printer name
 * provider and the main form are process-wide values that other code sets and these routines hand
 * out.
 */
#include "framework/core/routines/KvUtils.h"
#include "platform/base/KvErrorText.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/persistence/KvPersistenceContext.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/os/KvOs.h"
#include "platform/os/KvSettings.h"
#include "platform/script/KvScriptLists.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

#include <memory>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A unique constraint has an index of the same name in pg_class, while a foreign key is found only
// in pg_constraint; COALESCE moves on to the second when the first has no comment. An empty schema
// matches any schema, and the result is null when neither has a comment.
QVariant commentOf(KvConnection& c, const QString& name, const QString& schema) {
  // The comment of the relation (a unique index) of that name, else of the
  // constraint of that name; the schema narrows both when the server gave it.
  KvCommand cmd(&c,
                QStringLiteral("SELECT COALESCE("
                               "obj_description((SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = "
                               "c.relnamespace WHERE c.relname = :P1 AND (:P3 = '' OR n.nspname = :P3) LIMIT 1), :P2), "
                               "(SELECT obj_description(k.oid, 'pg_constraint') FROM pg_constraint k JOIN pg_namespace "
                               "n ON n.oid = k.connamespace WHERE k.conname = :P1 AND (:P3 = '' OR n.nspname = :P3) "
                               "LIMIT 1))"));
  // The comment goes straight into the message being built, so the call has to wait for the
  // result.
  cmd.setExecMode(amBlocking);
  cmd.paramByName(QStringLiteral("P1")).setAsString(name);
  cmd.paramByName(QStringLiteral("P2")).setAsString(QStringLiteral("pg_class"));
  cmd.paramByName(QStringLiteral("P3")).setAsString(schema);
  return cmd.executeScalar();
}

// Outside the failed transaction: on the main connection when it is not in
// one, else on a short connection of its own to the same database.
QString describe(const KvDbError& e) {
  // This runs while another error is being reported, so a failed lookup ends as "(brak)" and does
  // not replace the original error.
  try {
    KvPersistenceContext* ctx = KvPersistenceContext::CurrentOrNull();
    if (!ctx || !ctx->connection->connected()) return QStringLiteral("(brak)");
    KvConnection& main = *ctx->connection;
    QVariant v;
    // PostgreSQL refuses further statements in a transaction that has failed until it is rolled
    // back, so a query on the main connection would fail there.
    if (!main.inTransaction()) {
      v = commentOf(main, e.constraint(), e.schema());
    } else {
      KvConnection side;
      // The definition has to be copied before open, as it tells the side connection which
      // database to reach.
      side.params() = main.activeDefinition();
      side.setSilent(true);
      side.open();
      v = commentOf(side, e.constraint(), e.schema());
    }
    return kvIsEmptyOrNull(v) ? QStringLiteral("(brak)") : v.toString();
  } catch (const std::exception&) {
    return QStringLiteral("(brak)");
  }
}

// An empty name means the main connection of the current persistence context. Any other name, say
// "Archive", is looked up in the manager as "TABLE_Archive", acquired under that name if it is not
// there, and opened if closed. The caller gets a reference and does not own the connection.
KvConnection& connectionFor(const QString& defName) {
  if (defName.isEmpty()) return KvPersistenceContext::Current().Connection();
  const QString name = QStringLiteral("TABLE_") + defName;
  auto& manager = KvConnectionManager::instance();
  KvConnection* c = manager.find(name);
  if (!c) c = manager.acquire(name, defName);
  if (!c->connected()) c->open();
  return *c;
}

// The dataset runs its statement in the connection's own execution mode: set
// it for the open and put the previous one back, whatever happens.
class ExecModeScope {
 public:
  // The previous mode is read in the initializer list, before the body changes it.
  ExecModeScope(KvConnection& c, TFDStanAsyncMode mode) : m_c(c), m_previous(c.execMode()) { c.setExecMode(mode); }
  ~ExecModeScope() { m_c.setExecMode(m_previous); }
  // A copy would put the mode back a second time, possibly over a mode set since.
  ExecModeScope(const ExecModeScope&) = delete;
  ExecModeScope& operator=(const ExecModeScope&) = delete;

 private:
  KvConnection& m_c;
  TFDStanAsyncMode m_previous;
};

// The values by position: an array as it is, Null or nothing as no value, any
// other value as an array of that one value. Fewer values than the statement
// has parameters is an error; extra ones are ignored.
void fillParams(KvCommand& cmd, const QVariant& params, const char* routine) {
  // The count comes from the command, so its SQL has to be set before this call. With two
  // parameters the list [1, 2, 3] fills in 1 and 2, while a single 5 raises the error.
  const int count = cmd.params().count();
  QVariantList values;
  // Only a QVariantList is spread over the parameters; another list type, such as QStringList,
  // counts as one value.
  if (params.metaType().id() == QMetaType::QVariantList) values = params.toList();
  else if (params.isValid() && !kvIsNull(params)) values.append(params);
  if (values.size() < count)
    throw EKvError(QStringLiteral("[KvUtils] Błędna ilość parametrów w wywołaniu funkcji %1").arg(QLatin1String(routine)));
  for (int i = 0; i < count; ++i) cmd.params()[i].setValue(values.at(i));
}

// A static inside a function is built on the first call, so it does not depend on the order in
// which source files are initialized.
std::function<QString()>& printerProvider() {
  static std::function<QString()> f;
  return f;
}
// QPointer turns null when the form is destroyed, so no dangling pointer is handed out.
QPointer<QObject>& mainForm() {
  static QPointer<QObject> p;
  return p;
}

}  // namespace

QString CleanDBErrorText(const QString& message) {
  // The long entries have to come before the short ones: if "[FireDAC]" went first,
  // "[FireDAC][DatS]-5. " would no longer match and "-5. " would stay in the text.
  static const char* const prefixes[] = {"[FireDAC][DatS]-5. ", "[FireDAC][Phys][PG]-310. ", "[FireDAC][Stan][Eval]-118. ",
                                         "[FireDAC]", "[DatS]", "[Phys]", "[Stan]", "[PG]", "[libpq]", "ERROR: "};
  QString text = message;
  for (const char* p : prefixes) text.remove(QString::fromUtf8(p), Qt::CaseSensitive);
  // The severity word as a server with Polish messages writes it.
  text.remove(QStringLiteral("BŁĄD: "), Qt::CaseSensitive);
  qsizetype i = 0;
  while (i < text.size() && text.at(i).isSpace()) ++i;
  // Removing the markers can leave spaces in front: "[FireDAC][Phys][PG][libpq] ERROR: duplicate"
  // becomes " duplicate" and, after the skip, "duplicate".
  return text.mid(i);
}

QString DBErrorMessage(const std::exception& error) {
  QString text = CleanDBErrorText(kvErrorText(error));
  const auto* db = dynamic_cast<const KvDbError*>(&error);
  // Errors that are not database errors, and database errors of other kinds, return with just the
  // cleaned text; no lookup is made for them.
  if (!db || !(db->isUniqueViolation() || db->isForeignKeyViolation())) return text;
  text += db->isUniqueViolation() ? QStringLiteral("Obiekt narusza więzy unikalności.")
                                  : QStringLiteral("Obiekt wykorzystywany jest w innych tabelach.");
  text += kCrLf + kCrLf;
  text += kCrLf + QStringLiteral("Opis błędu : ") + kCrLf + describe(*db) + kCrLf;
  return text;
}

std::unique_ptr<KvQueryDataSet> GetTable(const QString& sql, const QVariant& params, TFDStanAsyncMode mode,
                                         const QString& connectionDefName) {
  auto query = std::make_unique<KvQueryDataSet>();
  query->setSQL(sql);
  // Done before a connection is chosen, so a wrong number of values raises without opening one.
  fillParams(query->command(), params, "GetTable");
  KvConnection& c = connectionFor(connectionDefName);
  // The dataset goes to the caller but the connection does not, so the connection has to outlive
  // the dataset.
  query->setConnection(&c);
  query->setReadOnly(true);
  query->fetchOptions().mode = fmAll;
  query->command().setExecMode(mode);
  // The scope has to stand before open and lasts until the function returns or throws, so the
  // shared connection gets its own mode back either way.
  ExecModeScope scope(c, mode);
  query->open();
  return query;
}

// The command starts without a connection so that its values are checked first. No transaction is
// begun or committed here; that is up to the caller.
qint64 ExecSQL(const QString& sql, const QVariant& params, const QString& connectionDefName) {
  KvCommand cmd(nullptr, sql);
  fillParams(cmd, params, "ExecSQL");
  cmd.setConnection(&connectionFor(connectionDefName));
  return cmd.execute();
}

// Names may be parted by any run of spaces, commas and semicolons, and the labels follow in the
// same order. With ',' as separator the result reads like "Name, City".
QString FieldDisplayLabels(const KvDataSet* dataset, const QString& fieldNames, QChar separator) {
  if (!dataset) throw EKvError(QStringLiteral("FieldDisplayLabels: brak zbioru danych"));
  static const QRegularExpression splitter(QStringLiteral("[ ,;]+"));
  QStringList labels;
  for (const QString& name : fieldNames.split(splitter, Qt::SkipEmptyParts))
    labels << dataset->fieldByName(name)->displayLabel();
  return labels.join(QString(separator) + QLatin1Char(' '));
}

// Type names are matched exactly, case included. A null value comes back unchanged before the name
// is looked at, and an unknown name gives an invalid QVariant, not an error.
QVariant CastVariant(const QVariant& value, const QString& typeName) {
  if (kvIsNull(value)) return value;
  static const struct {
    const char* name;
    int code;
  } types[] = {{"varEmpty", varEmpty},       {"varNULL", varNull},       {"varSmallint", varSmallint},
               {"varInteger", varInteger},   {"varSingle", varSingle},   {"varDouble", varDouble},
               {"varCurrency", varCurrency}, {"varDate", varDate},       {"varOleStr", varOleStr},
               {"varDispatch", varDispatch}, {"varError", varError},     {"varBoolean", varBoolean},
               {"varVariant", varVariant},   {"varUnknown", varUnknown}, {"varShortInt", varShortInt},
               {"varByte", varByte},         {"varWord", varWord},       {"varLongWord", varLongWord},
               {"varInt64", varInt64},       {"varStrArg", varStrArg},   {"varString", varString},
               {"varAny", varAny}};
  int code = -1;
  for (const auto& t : types)
    if (typeName == QLatin1String(t.name)) code = t.code;
  switch (code) {
    case -1:
      return QVariant();
    case varEmpty:
      return QVariant();
    case varNull:
      return kvNull();
    // These types can hold a value of any kind, so there is nothing to convert.
    case varVariant:
    case varAny:
    case varDispatch:
    case varUnknown:
      return value;
    // Converted as varString, since both stand for text.
    case varStrArg:
      code = varString;
      break;
    default:
      break;
  }
  try {
    return kvVarAsType(value, code);
  } catch (const EKvError&) {
    // The conversion error is replaced by one that names the requested type.
    throw EKvException(QStringLiteral("Błędna wartość zmiennej dla typu ") + typeName);
  }
}

// The path ends in exactly the slash a caller needs to append a file name directly.
QString ExePath() {
  QString path = kvExePath();
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path;
}

QString CurrentUserName(int) { return kvOsUserName(); }

qint64 FileSizeOf(const QString& fileName) {
  QFileInfo info(fileName);
  // A directory is refused just like a missing file.
  if (!info.exists() || !info.isFile()) RaiseKvError(QStringLiteral("Nie można odczytać pliku %s"), {fileName});
  return info.size();
}

// The version is read from the first line of a text file beside the given one, named with
// ".version" added. A missing file, a count of parts other than four or a part that is not a
// number gives 0.0.0.0.
std::array<int, 4> GetFileVersion(const QString& fileName) {
  std::array<int, 4> parts{0, 0, 0, 0};
  QFile file(fileName + QStringLiteral(".version"));
  if (!file.open(QIODevice::ReadOnly)) return parts;
  const QStringList items = QString::fromUtf8(file.readLine(64)).trimmed().split(QLatin1Char('.'));
  if (items.size() != 4) return parts;
  std::array<int, 4> read{};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    read[static_cast<size_t>(i)] = items.at(i).toInt(&ok);
    if (!ok) return parts;
  }
  return read;
}

QString FileVersionString(const QString& fileName) {
  const auto v = GetFileVersion(fileName);
  return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

QString GUIDToPlainString(const QString& guid) {
  QString s = guid;
  s.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('-'));
  return s;
}

// Checking starts at the second character and the first is kept as given: "a-b c" becomes "a_b_c".
// Letters are those of Unicode, so Polish ones stay.
QString ToIdentifier(const QString& text) {
  QString s = text;
  for (qsizetype i = 1; i < s.size(); ++i) {
    const QChar ch = s.at(i);
    // A surrogate pair is judged as one character. If it is no letter or number, both halves
    // become a single "_" and the text gets one shorter; otherwise the second half is skipped, as
    // alone it would be replaced.
    if (ch.isHighSurrogate() && i + 1 < s.size()) {
      const char32_t code = QChar::surrogateToUcs4(ch, s.at(i + 1));
      if (!QChar::isLetterOrNumber(code)) s.replace(i, 2, QStringLiteral("_"));
      else ++i;
      continue;
    }
    if (!ch.isLetterOrNumber() && ch != QLatin1Char('_')) s[i] = QLatin1Char('_');
  }
  return s;
}

// The provider is asked on each call, so the name is not cached here; without a provider the
// result is empty.
QString CurrentPrinterName() { return printerProvider() ? printerProvider()() : QString(); }
void SetCurrentPrinterNameProvider(std::function<QString()> provider) { printerProvider() = std::move(provider); }
QObject* MainFormInstance() { return mainForm().data(); }
void SetMainFormInstance(QObject* form) { mainForm() = form; }

// The list is stored as one comma text value, which LoadStringsFromRegistry reads back through the
// same list class; the two have to change together. If the key cannot be opened, nothing is saved
// and no error is raised.
void SaveStringsToRegistry(const QString& subKey, const QString& valueName, const QStringList& list) {
  auto key = KvSettings::user().openKey(subKey, true);
  if (!key) return;
  KvScriptStringList strings;
  for (const QString& s : list) strings.add(s);
  key->writeString(valueName, strings.commaText());
  KvSettings::user().sync();
}

void LoadStringsFromRegistry(const QString& subKey, const QString& valueName, QStringList& list) {
  // Cleared first, so a missing key or value leaves an empty list and not the caller's old
  // entries.
  list.clear();
  auto key = KvSettings::user().openKey(subKey, true);
  if (!key) return;
  const auto text = key->readString(valueName);
  if (!text) return;
  KvScriptStringList strings;
  strings.setCommaText(*text);
  list = strings.toStringList();
}
