#include "framework/core/persistence/KvSchemaRows.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/persistence/KvBlob.h"
#include "framework/core/persistence/KvKeptPayload.h"
#include "framework/core/persistence/KvPersistenceContext.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "platform/base/KvUiService.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvParam.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QObject>
#include <QtCore/QSaveFile>

namespace {

// Stands in for a module not installed: keeps the payload it was loaded with.
QObject* standIn(const char* name) {
  static QObject holder;
  QObject* o = holder.findChild<KvKeptPayload*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
  if (!o) {
    o = new KvKeptPayload(&holder);
    o->setObjectName(QLatin1String(name));
  }
  return o;
}

// The payload of a part: a stand-in's kept bytes unchanged, else the part's
// document compressed.
void partToParam(KvParam& param, const QObject* part) {
  const auto* kept = qobject_cast<const KvKeptPayload*>(part);
  if (kept && kept->HasPayload())
    param.setAsBlob(kept->Payload());
  else
    ObjectToParam(param, part, true, kpmBlob);
}

void loadPart(const QVariant& field, QObject* part) {
  if (auto* kept = qobject_cast<KvKeptPayload*>(part))
    kept->Keep(field);
  else
    LoadObjectFromBlobField(field, part);
}

QObject* partOr(const std::function<QObject*()>& f, const char* name) {
  QObject* o = f ? f() : nullptr;
  return o ? o : standIn(name);
}

}  // namespace

KvSchemaParts& KvSchemaParts::Installed() {
  // One shared set for the process, returned by mutable reference so that modules can assign their
  // functions. These are asked at each use, so a part installed late takes effect from the next
  // save or load.
  static KvSchemaParts parts;
  return parts;
}

QObject* KvSchemaParts::MenuRoot() const { return partOr(menuRoot, "GUIMenuApp"); }
QObject* KvSchemaParts::GlobalScript() const { return partOr(globalScript, "GlobalScript"); }
QObject* KvSchemaParts::StyleManager() const {
  QObject* o = styleManager ? styleManager() : nullptr;
  // The leading :: calls the global function; without it the member would call itself.
  return o ? o : ::StyleManager();
}
QObject* KvSchemaParts::ReportManager() const { return partOr(reportManager, "ReportManager"); }
QObject* KvSchemaParts::DataDictionary() const {
  QObject* o = dataDictionary ? dataDictionary() : nullptr;
  if (!o) o = SchemaInstance()->DataDictionary();
  return o ? o : standIn("DataDictionary");
}
QObject* KvSchemaParts::Schema() const {
  QObject* o = schema ? schema() : nullptr;
  return o ? o : SchemaInstance();
}

// Each save inserts and leaves the earlier rows alone; the load then picks the newest by id.
bool SaveSchemaToDatabase() {
  const auto& ctx = KvPersistenceContext::Current();
  const auto& parts = KvSchemaParts::Installed();
  KvCommand cmd(&ctx.Connection(),
                ctx.Choose(QStringLiteral("INSERT INTO schemat (sesja_id, gui, dd, schm, styles, global_script, "
                                          "history, kavrin_klient_id) VALUES (:param_sesja_id, :param_gui, "
                                          ":param_dd, :param_schm, :param_style, :PARAM_GLOBAL_SCRIPT, "
                                          ":PARAM_HISTORIA, :PARAM_KAVRIN_KLIENT_ID)"),
                           QStringLiteral("INSERT INTO _kavrin.kavrin_schemat (sesja_id, gui, slownik, schemat, style, "
                                          "skrypt, historia, kavrin_klient_id) VALUES (:param_sesja_id, :param_gui, "
                                          ":param_dd, :param_schm, :param_style, :PARAM_GLOBAL_SCRIPT, "
                                          ":PARAM_HISTORIA, :PARAM_KAVRIN_KLIENT_ID)")));
  // Payloads first: their errors reach the caller.
  partToParam(cmd.paramByName(QStringLiteral("PARAM_GLOBAL_SCRIPT")), parts.GlobalScript());
  partToParam(cmd.paramByName(QStringLiteral("PARAM_GUI")), parts.MenuRoot());
  partToParam(cmd.paramByName(QStringLiteral("PARAM_SCHM")), parts.Schema());
  partToParam(cmd.paramByName(QStringLiteral("PARAM_DD")), parts.DataDictionary());
  partToParam(cmd.paramByName(QStringLiteral("PARAM_STYLE")), parts.StyleManager());
  const TKvSchema* schema = SchemaInstance();
  cmd.paramByName(QStringLiteral("PARAM_HISTORIA")).setAsString(schema->History());
  cmd.paramByName(QStringLiteral("PARAM_SESJA_ID")).setAsInteger(ctx.sessionId);
  cmd.paramByName(QStringLiteral("PARAM_KAVRIN_KLIENT_ID")).setAsInteger(ctx.clientId);
  cmd.setExecMode(amCancelDialog);
  // The try block holds the statement alone: a database error ends in a message and false, while
  // an error from building a payload has already left the function.
  try {
    cmd.execute();
  } catch (const EKvError& e) {
    KvUiService::instance().showInfo(QStringLiteral("Nie zapisano schematu do bazy!\r\n") + e.message());
    return false;
  }
  return true;
}

// The dictionary and the schema body are not among the selected columns, so the objects in memory
// keep theirs.
void LoadSchemaFromDatabase() {
  KvSchemaLoading loading;
  const auto& ctx = KvPersistenceContext::Current();
  const auto& parts = KvSchemaParts::Installed();
  KvCommand cmd(&ctx.Connection(),
                ctx.Choose(QStringLiteral("SELECT schemat_id, history AS historia, global_script AS skrypt, styles AS "
                                          "style, gui, kavrin_klient_id FROM schemat WHERE kavrin_klient_id = :P1 "
                                          "ORDER BY schemat_id DESC LIMIT 1"),
                           QStringLiteral("SELECT schemat_id, historia, skrypt, style, gui, kavrin_klient_id FROM "
                                          "_kavrin.kavrin_schemat WHERE kavrin_klient_id = :P1 ORDER BY schemat_id "
                                          "DESC LIMIT 1")));
  cmd.setExecMode(amCancelDialog);
  cmd.paramByName(QStringLiteral("P1")).setAsInteger(ctx.clientId);
  const KvResult r = cmd.open();
  // LIMIT 1 allows one row at most, so this branch means none. Styles, version and history keep
  // their values.
  if (r.rowCount() != 1) {
    // A client without a row has no menu or global script: a stand-in must
    // not carry another client's payload into this client's next row.
    for (QObject* part : {parts.GlobalScript(), parts.MenuRoot()})
      if (auto* kept = qobject_cast<KvKeptPayload*>(part)) kept->Clear();
    return;
  }
  loadPart(r.value(0, QStringLiteral("SKRYPT")), parts.GlobalScript());
  loadPart(r.value(0, QStringLiteral("STYLE")), parts.StyleManager());
  loadPart(r.value(0, QStringLiteral("GUI")), parts.MenuRoot());
  TKvSchema* schema = SchemaInstance();
  // The version is the id of the loaded row: if the newest row has schemat_id 41, Version becomes
  // 41.
  schema->SetVersion(r.value(0, QStringLiteral("SCHEMAT_ID")).toInt());
  schema->SetHistory(r.text(0, r.columnIndex(QStringLiteral("HISTORIA"))));
}

bool SaveReportsToDatabase() {
  const auto& ctx = KvPersistenceContext::Current();
  KvCommand cmd(&ctx.Connection(),
                QStringLiteral("INSERT INTO raport (sesja_id, rap, kavrin_klient_id) VALUES (:param_sesja_id, "
                               ":param_rap, :P3)"));
  // Built outside the try, as in the schema save, so its errors raise instead of showing the
  // message.
  ObjectToParam(cmd.paramByName(QStringLiteral("PARAM_RAP")), KvSchemaParts::Installed().ReportManager(), true,
                kpmBlob);
  cmd.paramByName(QStringLiteral("PARAM_SESJA_ID")).setAsInteger(ctx.sessionId);
  cmd.paramByName(QStringLiteral("P3")).setAsInteger(ctx.clientId);
  cmd.setExecMode(amCancelDialog);
  try {
    cmd.execute();
  } catch (const EKvError& e) {
    KvUiService::instance().showInfo(QStringLiteral("Nie zapisano raportów do bazy!\r\n") + e.message());
    return false;
  }
  return true;
}

void SaveObjectToFile(const QObject* object, const QString& fileName) {
  // Written aside and renamed on success: a document that fails to build (a
  // getter raising) or to write leaves the previous file whole.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    RaiseKvError(QStringLiteral("Nie można utworzyć pliku %s: %s"), {fileName, file.errorString()});
  const auto* kept = qobject_cast<const KvKeptPayload*>(object);
  if (kept && kept->HasPayload()) {
    const QByteArray document = kept->Document();
    // write returns -1 or a short count on failure; raising here skips the commit, and QSaveFile
    // then drops the temporary file.
    if (file.write(document) != document.size())
      RaiseKvError(QStringLiteral("Nie można zapisać pliku %s: %s"), {fileName, file.errorString()});
  } else {
    TKvXMLStreamer streamer(nullptr, KvFileIgnore());
    // There is no size to compare here: QSaveFile remembers a failed write, and commit then
    // returns false.
    streamer.Serialize(object, &file, KvStreamMode::WaitWindow);
  }
  if (!file.commit()) RaiseKvError(QStringLiteral("Nie można zapisać pliku %s: %s"), {fileName, file.errorString()});
}

void LoadObjectFromFile(QObject* object, const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    RaiseKvError(QStringLiteral("Nie można otworzyć pliku %s: %s"), {fileName, file.errorString()});
  // Opened after the file, so a missing file raises before the loading state is entered or the
  // object is touched.
  KvSchemaLoading loading;
  TKvXMLStreamer streamer(nullptr, KvFileIgnore());
  streamer.Deserialize(object, &file, KvStreamMode::WaitWindow);
}

bool SaveObjectToXMLFile(const QObject* object, const QString& filter) {
  QString name = KvUiService::instance().saveFileName(QString(), filter);
  if (name.isEmpty()) return false;
  // Only the part after the last dot counts: menu becomes menu.xml, while menu.v2 keeps its name.
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".xml");
  SaveObjectToFile(object, name);
  return true;
}

// The answers are ignored, so cancelling one dialog goes on to the next; a write error raises and
// the remaining exports do not run.
void SaveSchemaToFiles() {
  const auto& parts = KvSchemaParts::Installed();
  SaveObjectToXMLFile(parts.MenuRoot(), QStringLiteral("gui (*.xml)|*.XML"));
  SaveObjectToXMLFile(parts.Schema(), QStringLiteral("schema (*.xml)|*.XML"));
  SaveObjectToXMLFile(parts.DataDictionary(), QStringLiteral("dd (*.xml)|*.XML"));
  SaveObjectToXMLFile(parts.StyleManager(), QStringLiteral("styles (*.xml)|*.XML"));
  SaveObjectToXMLFile(parts.GlobalScript(), QStringLiteral("global script (*.xml)|*.XML"));
}

// False means the dialog was cancelled; a failed write raises.
bool SaveReportsToFile() {
  return SaveObjectToXMLFile(KvSchemaParts::Installed().ReportManager(), QStringLiteral("raporty (*.xml)|*.XML"));
}
