/*
 * Checks the way of a definition object from memory to storage and back: its properties become
 * XML, which is packed into a zlib stream for a blob field, written as text to a file, or stored
 * as part of a schema row. The round trips save, wipe the object or take a fresh one, load, and
 * compare. The Blob tests do not touch the fixture's connection, while the SchemaRows tests run on
 * both database flavours. The installed KvSchemaParts, the schema, the style manager and the UI
 * service are shared by the whole process, so a test that changes them has to clean up before the
 * next one starts.
 */
#include "PersistenceFixture.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvLookup.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/core/persistence/KvBlob.h"
#include "framework/core/persistence/KvKeptPayload.h"
#include "framework/core/persistence/KvSchemaRows.h"
#include "framework/core/variables/TKvVariable.h"
#include "platform/base/KvHeadlessUiService.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvParam.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace {

// Records what the code under test shows and answers file dialogs.
class RecordingUiService : public KvHeadlessUiService {
 public:
  QStringList messages;
  QStringList fileNames;  // answers of saveFileName, in order ("" cancels)
  QStringList filters;
  // Answers with the default button, so code that asks a question goes on without a user. The text
  // is kept for the test to check.
  TModalResult messageDialog(const QString& text, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn def, const QString&) override {
    messages << text;
    return KvModalResultOf(def);
  }
  QString saveFileName(const QString&, const QString& filter, const QString&) override {
    filters << filter;
    // With no answers left the dialog counts as cancelled, so a test has to queue one answer for
    // each dialog it expects, in the order they open.
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
  }
  int waitBegin(const QString&, bool) override { return 1; }
  // False lets the wait go on, so nothing is aborted under this service.
  bool waitPump(int, int) override { return false; }
};

// Puts a RecordingUiService in place for one scope and brings the earlier service back at its end,
// also when an assertion leaves the test early.
class ScopedUi {
 public:
  ScopedUi() {
    auto ui = std::make_unique<RecordingUiService>();
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards. It
    // stays valid as long as the service remains installed.
    ui_ = ui.get();
    // The old service is taken out first and kept here, so that the destructor can hand it back.
    previous_ = KvUiService::uninstall();
    KvUiService::install(std::move(ui));
  }
  ~ScopedUi() {
    KvUiService::uninstall();
    // There may have been no service before; then none is installed again.
    if (previous_) KvUiService::install(std::move(previous_));
  }
  RecordingUiService* operator->() const { return ui_; }

 private:
  RecordingUiService* ui_;
  std::unique_ptr<KvUiService> previous_;
};

// A part whose document cannot be built: reading one of its properties fails
// (as a dictionary read failing would).
class TKvFailingPart : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Broken READ Broken)
 public:
  // The exception leaves from inside the property read, so it strikes while the document is being
  // built and not before the save has started.
  QString Broken() const { throw EKvException(QStringLiteral("Nie udało się odczytać słownika")); }
};

// A stand-in part with one stored property, so a load can be seen.
struct Parts {
  // The lists own the items below. Members are initialised in the order of declaration, so the
  // lists have to stay above the pointers that call Add() on them.
  TKvVariables menu, script, styles;
  TKvVariable* menuItem = menu.Add();
  TKvVariable* scriptItem = script.Add();
  TKvVariable* styleItem = styles.Add();
  Parts() {
    // The hooks capture this, so they are valid just as long as the Parts object lives.
    auto& p = KvSchemaParts::Installed();
    p.menuRoot = [this] { return menuItem; };
    p.globalScript = [this] { return scriptItem; };
    p.styleManager = [this] { return styleItem; };
  }
  // A default-constructed value clears all three hooks at once. Without it the next test would
  // call into a destroyed object.
  ~Parts() { KvSchemaParts::Installed() = KvSchemaParts{}; }
};

TEST(Blob, LevelOneZlibStreamOfTheWholeDocument) {
  TKvVariables list;
  TKvVariable* v = list.Add();
  v->SetName(QStringLiteral("Zmienna"));
  v->SetDescription(QStringLiteral("Zażółć gęślą jaźń"));
  KvParam param(QStringLiteral("P3"));
  ObjectToParam(param, v, true, kpmBlob);
  const QByteArray blob = param.value().toByteArray();
  ASSERT_GT(blob.size(), 2);
  // 0x78 says deflate with a 32 KiB window, and 0x01 marks the fastest level. The pair read as one
  // number, 0x7801 = 30721 = 31 * 991, is a multiple of 31, as a zlib header must be.
  EXPECT_EQ(static_cast<unsigned char>(blob[0]), 0x78);
  EXPECT_EQ(static_cast<unsigned char>(blob[1]), 0x01);
  EXPECT_EQ(param.dataType(), ftBlob);
  const QByteArray xml = KvDecompressStream(blob);
  EXPECT_TRUE(xml.contains("<Root")) << xml.constData();
  // The stream holds UTF-8 bytes, so they are decoded before the Polish letters are compared.
  EXPECT_TRUE(QString::fromUtf8(xml).contains(QStringLiteral("Zażółć gęślą jaźń")));

  // The copy starts in a list of its own with no description, so equality can come from the blob
  // alone.
  TKvVariables other;
  TKvVariable* copy = other.Add();
  LoadObjectFromBlobField(blob, copy);
  EXPECT_EQ(copy->Description(), v->Description());

  // A large document crosses many 4 KiB steps.
  const QByteArray big(200000, 'x');
  // 200000 bytes make 48 full steps of 4096 and a last one of 3392, so a partly filled final step
  // is covered too.
  EXPECT_EQ(KvDecompressStream(KvCompressStream(big)), big);
}

// A broken stream has to end in an EKvException with a readable text, never in a shorter document
// that looks complete.
TEST(Blob, DamagedPayloadsAreClearErrors) {
  TKvVariables list;
  TKvVariable* v = list.Add();
  v->SetDescription(QString(5000, QLatin1Char('a')) + QStringLiteral("koniec"));
  const QByteArray blob = KvObjectPayload(v);
  // Four kinds of damage: the end cut off, the bare two-byte header, nothing at all, and text with
  // no zlib header. A zlib stream ends in a 4-byte checksum, so losing 5 bytes takes the checksum
  // and the last byte of the packed data.
  for (const QByteArray& bad : {blob.left(blob.size() - 5), blob.left(2), QByteArray(), QByteArray("not zlib at all")}) {
    try {
      KvDecompressStream(bad);
      // ADD_FAILURE lets the loop go on to the other inputs, where FAIL would leave the test at
      // the first one.
      ADD_FAILURE() << "accepted a damaged stream of " << bad.size() << " bytes";
    } catch (const EKvException& e) {
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("Błąd dekompresji definicji"))) << e.message().toStdString();
    }
  }
  EXPECT_THROW(KvDecompressStream(blob.left(blob.size() - 5)), EKvException);
}

TEST(Blob, NullFieldLeavesObjectAndModeTwoFails) {
  TKvVariables list;
  TKvVariable* v = list.Add();
  v->SetDescription(QStringLiteral("zostaje"));
  LoadObjectFromBlobField(kvNull(), v);
  // An invalid QVariant has to behave like the database null above: no property is reset and
  // nothing is thrown.
  LoadObjectFromBlobField(QVariant(), v);
  EXPECT_EQ(v->Description(), "zostaje");

  KvParam param(QStringLiteral("P"));
  try {
    ObjectToParam(param, v, true, kpmOther);
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), "Niezaimplementowane");
  }
  // The refused mode must not leave half a value in the parameter. The same parameter is then used
  // again for the XML mode.
  EXPECT_FALSE(param.value().isValid());

  ObjectToParam(param, v, false, kpmXml);
  // In this mode the value is readable text that starts with a tag, not a packed stream.
  EXPECT_TRUE(param.value().toString().startsWith(QLatin1Char('<')));
  EXPECT_EQ(param.serverType(), 142u);
}

TEST(Blob, DefinitionFilesRoundTrip) {
  QTemporaryDir dir;
  ScopedUi ui;
  TKvVariables list;
  TKvVariable* v = list.Add();
  v->SetDescription(QStringLiteral("plik"));
  // The answers follow the order of the dialogs: menu, schema, dictionary, styles, global script.
  // The first name has no extension and the third has one, so both ways of naming are tried; the
  // empty answers cancel.
  ui->fileNames = {dir.filePath(QStringLiteral("gui")), QString(), dir.filePath(QStringLiteral("dd.xml")),
                   QString(), QString()};
  KvSchemaParts::Installed().menuRoot = [v] { return v; };
  SaveSchemaToFiles();
  // The hook holds a pointer to a local list's item, so it is removed as soon as the export is
  // done.
  KvSchemaParts::Installed() = KvSchemaParts{};
  // Every dialog was shown, the cancelled ones included.
  EXPECT_EQ(ui->filters, (QStringList{"gui (*.xml)|*.XML", "schema (*.xml)|*.XML", "dd (*.xml)|*.XML",
                                      "styles (*.xml)|*.XML", "global script (*.xml)|*.XML"}));
  // The name "gui" was given without an extension and the export added it, while "dd.xml" below
  // must not become "dd.xml.xml".
  ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("gui.xml"))));
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("dd.xml"))));

  TKvVariables other;
  TKvVariable* copy = other.Add();
  LoadObjectFromFile(copy, dir.filePath(QStringLiteral("gui.xml")));
  EXPECT_EQ(copy->Description(), "plik");
  // A missing file raises an error instead of leaving the object silently unchanged.
  EXPECT_THROW(LoadObjectFromFile(copy, dir.filePath(QStringLiteral("brak.xml"))), EKvError);
}

// A save that fails halfway must not damage the file it was going to replace. The bytes are
// compared before and after, first for a direct save and then for one through the dialog.
TEST(Blob, FailedExportLeavesThePreviousFileWhole) {
  QTemporaryDir dir;
  ScopedUi ui;
  const QString file = dir.filePath(QStringLiteral("gui.xml"));
  TKvVariables list;
  TKvVariable* v = list.Add();
  v->SetDescription(QStringLiteral("poprzednia wersja"));
  SaveObjectToFile(v, file);
  QFile before(file);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray previous = before.readAll();
  before.close();
  // Guards the later comparisons: two empty contents would be equal and prove nothing.
  ASSERT_FALSE(previous.isEmpty());

  TKvFailingPart broken;
  EXPECT_THROW(SaveObjectToFile(&broken, file), EKvException);
  QFile after(file);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), previous);
  // No temporary file is left behind either.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"gui.xml"});

  // Through the export dialog as well.
  ui->fileNames = {file};
  // The hook refers to a local object, so it has to be cleared before the test ends.
  KvSchemaParts::Installed().menuRoot = [&broken] { return &broken; };
  EXPECT_THROW(SaveObjectToXMLFile(KvSchemaParts::Installed().MenuRoot(), QStringLiteral("gui (*.xml)|*.XML")),
               EKvException);
  KvSchemaParts::Installed() = KvSchemaParts{};
  QFile still(file);
  ASSERT_TRUE(still.open(QIODevice::ReadOnly));
  EXPECT_EQ(still.readAll(), previous);
}

// The schema, dictionary and style exports read back into the same state.
TEST(Blob, SchemaExportsRoundTrip) {
  QTemporaryDir dir;
  ScopedUi ui;
  // The schema is a single shared object. What is added here stays in it until it is cleared at
  // the end of the test.
  TKvSchema* schema = SchemaInstance();
  TKvDataSet* ds = schema->Datasets()->Add();
  ds->SetName(QStringLiteral("Eksport"));
  ds->SetUpdateTableName(QStringLiteral("public.eksport"));
  ds->Fields()->Add()->SetName(QStringLiteral("ID"));
  ds->Statements()->Add(QStringLiteral("SELECT * FROM eksport"), true);
  schema->Lookups()->Add()->SetName(QStringLiteral("Waluty"));
  TKvDDField* entry = schema->DataDictionary()->Fields()->Add();
  entry->SetName(QStringLiteral("NIP"));
  entry->SetSize(13);
  TKvStyle* style = StyleManager()->Styles()->Add();
  style->SetName(QStringLiteral("Czerwony"));
  style->SetColor(0x0000FF);
  style->SetTextColor(0x000000);  // a read assigns both colours

  // The expected documents are taken before the export, while the objects are still filled. They
  // are compared with the state after the load.
  TKvXMLStreamer streamer;
  const QByteArray schemaXml = streamer.ToXml(schema), ddXml = streamer.ToXml(schema->DataDictionary()),
                   stylesXml = streamer.ToXml(StyleManager());
  // The menu and the global script are cancelled. Two names lack the extension and one has it, and
  // the loads below rely on all three files ending in ".xml".
  ui->fileNames = {QString(), dir.filePath("schema"), dir.filePath("dd"), dir.filePath("styles.xml"), QString()};
  SaveSchemaToFiles();
  // Emptied before loading, so that the comparison cannot pass on what was left in memory.
  schema->Datasets()->Clear();
  schema->Lookups()->Clear();
  schema->DataDictionary()->Fields()->Clear();
  StyleManager()->Styles()->Clear();

  LoadObjectFromFile(schema, dir.filePath("schema.xml"));
  LoadObjectFromFile(schema->DataDictionary(), dir.filePath("dd.xml"));
  LoadObjectFromFile(StyleManager(), dir.filePath("styles.xml"));
  // Comparing the whole documents also catches a property that this test does not name.
  EXPECT_EQ(streamer.ToXml(schema).toStdString(), schemaXml.toStdString());
  EXPECT_EQ(streamer.ToXml(schema->DataDictionary()).toStdString(), ddXml.toStdString());
  EXPECT_EQ(streamer.ToXml(StyleManager()).toStdString(), stylesXml.toStdString());
  // Exactly one dataset: the load neither lost the item nor added it twice.
  ASSERT_EQ(schema->Datasets()->Count(), 1);
  EXPECT_EQ(schema->Datasets()->Items(0)->Statements()->Items(0)->SQL(), QStringList{"SELECT * FROM eksport"});
  // The loading mark has to be off again once a load is over, or later changes would still count
  // as part of it.
  EXPECT_FALSE(schema->IsLoading());

  schema->Datasets()->Clear();
  schema->Lookups()->Clear();
  schema->DataDictionary()->Fields()->Clear();
  StyleManager()->Styles()->Clear();
}

// Adds nothing of its own; the name ties the tests below to one instantiation for both flavours.
class SchemaRows : public FlavourTest {};

TEST_P(SchemaRows, TwoSavesThenTheNewestLoads) {
  Parts parts;
  TKvSchema* schema = SchemaInstance();
  parts.menuItem->SetDescription(QStringLiteral("menu 1"));
  schema->SetHistory(QStringLiteral("pierwsza"));
  // Each save adds a row instead of overwriting the last one, which the count of 2 further down
  // confirms.
  ASSERT_TRUE(SaveSchemaToDatabase());
  parts.menuItem->SetDescription(QStringLiteral("menu 2"));
  parts.scriptItem->SetDescription(QStringLiteral("skrypt 2"));
  parts.styleItem->SetDescription(QStringLiteral("style 2"));
  schema->SetHistory(QStringLiteral("druga"));
  ASSERT_TRUE(SaveSchemaToDatabase());
  // The highest id marks the newest row, and the loaded version is compared with it below.
  const int newest =
      conn->execSQLScalar(QStringLiteral("SELECT max(schemat_id) FROM %1 WHERE kavrin_klient_id = :c").arg(schemaTable()),
                          {kClient})
          .toInt();
  EXPECT_EQ(conn->execSQLScalar(QStringLiteral("SELECT count(*) FROM %1 WHERE kavrin_klient_id = :c").arg(schemaTable()),
                                {kClient})
                .toInt(),
            2);

  // Wiped in memory, so that the values checked after the load can have come from the row alone.
  parts.menuItem->SetDescription(QString());
  parts.scriptItem->SetDescription(QString());
  parts.styleItem->SetDescription(QString());
  schema->SetHistory(QString());
  schema->SetVersion(0);
  LoadSchemaFromDatabase();
  EXPECT_FALSE(schema->IsLoading());
  // The schema takes the id of the loaded row as its version.
  EXPECT_EQ(schema->Version(), newest);
  EXPECT_EQ(schema->History(), "druga");
  EXPECT_EQ(parts.menuItem->Description(), "menu 2");
  EXPECT_EQ(parts.scriptItem->Description(), "skrypt 2");
  EXPECT_EQ(parts.styleItem->Description(), "style 2");

  // The newest row without a menu: the menu keeps what it had, the rest loads.
  conn->execSQL(QStringLiteral("UPDATE %1 SET gui = NULL WHERE schemat_id = :id").arg(schemaTable()), {newest});
  // This text differs from the stored "menu 2", so a load that fell back to the older row would
  // show. The style is emptied to prove that the other parts are still read.
  parts.menuItem->SetDescription(QStringLiteral("w pamięci"));
  parts.styleItem->SetDescription(QString());
  LoadSchemaFromDatabase();
  EXPECT_EQ(parts.menuItem->Description(), "w pamięci");
  EXPECT_EQ(parts.styleItem->Description(), "style 2");
  schema->SetVersion(0);
  schema->SetHistory(QString());
}

TEST_P(SchemaRows, MenuAndGlobalScriptOfNoInstalledModuleSurviveALoadAndSave) {
  // No menu or script module installed: the row's payloads are carried over
  // to the next row byte for byte (never replaced by empty ones).
  KvSchemaParts::Installed() = KvSchemaParts{};
  TKvVariables list;
  TKvVariable* menu = list.Add();
  menu->SetDescription(QStringLiteral("Menu klienta: Faktury, Kontrahenci"));
  TKvVariable* script = list.Add();
  script->SetScript(QStringLiteral("procedure Start; begin end;"));
  // The expected bytes are packed here, independently of the load and save under test.
  const QByteArray gui = KvObjectPayload(menu), skrypt = KvObjectPayload(script);
  // The column of the global script has a different name in each flavour, so the statement is put
  // together at run time.
  conn->execSQL(QStringLiteral("INSERT INTO %1 (sesja_id, gui, %2, kavrin_klient_id) VALUES (:s, :g, :k, :c)")
                    .arg(schemaTable(), vdq() ? QStringLiteral("global_script") : QStringLiteral("skrypt")),
                {session, gui, skrypt, kClient});
  const QString payloads = QStringLiteral("SELECT %1 FROM %2 WHERE kavrin_klient_id = :c ORDER BY schemat_id DESC LIMIT 1");
  const QString scriptColumn = vdq() ? QStringLiteral("global_script") : QStringLiteral("skrypt");

  // The load has to come before the save: it picks up the two payloads that the save writes into
  // the new row.
  LoadSchemaFromDatabase();
  ASSERT_TRUE(SaveSchemaToDatabase());
  EXPECT_EQ(conn->execSQLScalar(QStringLiteral("SELECT count(*) FROM %1 WHERE kavrin_klient_id = :c").arg(schemaTable()),
                                {kClient})
                .toInt(),
            2);
  // The newest row is the one just saved, so equal bytes mean the payload was carried over and not
  // packed anew from an empty object.
  EXPECT_EQ(conn->execSQLScalar(payloads.arg(QStringLiteral("gui"), schemaTable()), {kClient}).toByteArray(), gui);
  EXPECT_EQ(conn->execSQLScalar(payloads.arg(scriptColumn, schemaTable()), {kClient}).toByteArray(), skrypt);

  // The menu export writes the kept document.
  QTemporaryDir dir;
  // With no module installed MenuRoot() still gives something that can be exported.
  SaveObjectToFile(KvSchemaParts::Installed().MenuRoot(), dir.filePath(QStringLiteral("gui.xml")));
  TKvVariables other;
  TKvVariable* copy = other.Add();
  LoadObjectFromFile(copy, dir.filePath(QStringLiteral("gui.xml")));
  EXPECT_EQ(copy->Description(), menu->Description());

  // A client without rows starts without them: nothing of this client's
  // menu reaches the other client's first row.
  useClient(kOtherClient);
  // This load finds no row, and it must also drop the payloads kept from the first client, or the
  // save below would write them for the wrong one.
  LoadSchemaFromDatabase();
  ASSERT_TRUE(SaveSchemaToDatabase());
  EXPECT_NE(conn->execSQLScalar(payloads.arg(QStringLiteral("gui"), schemaTable()), {kOtherClient}).toByteArray(), gui);
  // Takes away the other client's row, since other tests rely on that client having none.
  conn->execSQL(QStringLiteral("DELETE FROM %1 WHERE kavrin_klient_id = :c").arg(schemaTable()), {kOtherClient});
  SchemaInstance()->SetVersion(0);
  SchemaInstance()->SetHistory(QString());
}

TEST_P(SchemaRows, ClientWithoutRowsLoadsNothing) {
  Parts parts;
  parts.menuItem->SetDescription(QStringLiteral("zostaje"));
  // 7 is just a mark: it would change if the load touched the version although it found no row.
  SchemaInstance()->SetVersion(7);
  useClient(kOtherClient);
  LoadSchemaFromDatabase();
  EXPECT_EQ(parts.menuItem->Description(), "zostaje");
  EXPECT_EQ(SchemaInstance()->Version(), 7);
  SchemaInstance()->SetVersion(0);
}

// A refused row gives both a message to the user and a false result to the caller, for the schema
// and for the reports alike.
TEST_P(SchemaRows, FailedSaveIsShownAndReportedToTheCaller) {
  Parts parts;
  ScopedUi ui;
  useClient(31999);  // no such client: the foreign key refuses the row
  EXPECT_FALSE(SaveSchemaToDatabase());
  ASSERT_EQ(ui->messages.size(), 1);
  EXPECT_TRUE(ui->messages[0].startsWith(QStringLiteral("Nie zapisano schematu do bazy!\r\n")));
  EXPECT_FALSE(SaveReportsToDatabase());
  // The list keeps growing, so the second failure brings the count to 2 and its text sits at index
  // 1.
  ASSERT_EQ(ui->messages.size(), 2);
  EXPECT_TRUE(ui->messages[1].startsWith(QStringLiteral("Nie zapisano raportów do bazy!\r\n")));
  useClient(kClient);
  // A save for a valid client succeeds right after the two refusals, so they leave the connection
  // usable.
  EXPECT_TRUE(SaveReportsToDatabase());
}

KV_BOTH_FLAVOURS(SchemaRows);

}  // namespace

#include "BlobAndSchemaTest.moc"
