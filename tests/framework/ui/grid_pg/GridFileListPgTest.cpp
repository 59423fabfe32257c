// The file-list grid view on the server: files dropped on it become records
// (the first file only, with its name, contents and size), a click on a
// stored file's name writes it into the temporary folder under its name
// part and opens it; and the definition's own settings.

#include "GridPgSupport.h"

#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStatement.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/grid/TKvUIFileBrowserGridView.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/os/KvOs.h"
#include "platform/widgets/grid/KvGridEditProperties.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

// Builds a table of stored files beside the goods table, registers a dataset over it and drives
// the file-list view composed on that dataset. Dropped files travel from the disk through the view
// and its provider into the table, and a click on a name takes the contents back out to a file.
// The tests check the first direction with direct counts on the server and the second by reading
// the written file. Messages and desktop opens go to the scripted UI service, so they can be
// counted.
class GridFileListPg : public GridViewPg {
 protected:
  void SetUp() override {
    GridViewPg::SetUp();
    // A skip raised in the base SetUp ends only that function, so this one must stop by itself
    // before it uses admin.
    if (IsSkipped()) return;
    files = table + QStringLiteral("_pliki");
    // The server numbers new records (the provider leaves the key to it).
    admin->execSQL(QStringLiteral("CREATE SEQUENCE public.%1_nr START 100; "
                                  "CREATE TABLE public.%1 (id integer PRIMARY KEY, nazwa text, plik bytea, rozmiar integer); "
                                  "CREATE FUNCTION public.%1_id() RETURNS trigger LANGUAGE plpgsql AS "
                                  "$$BEGIN IF NEW.id IS NULL THEN NEW.id := nextval('public.%1_nr'); END IF; RETURN NEW; END$$; "
                                  "CREATE TRIGGER %1_id BEFORE INSERT ON public.%1 FOR EACH ROW EXECUTE FUNCTION public.%1_id()")
                       .arg(files));
    // The id is given, so the trigger leaves it alone, and the sequence starting at 100 cannot
    // collide with it. The name holds a whole path, which lets the click test show that the
    // folders are dropped.
    admin->execSQL(QStringLiteral("INSERT INTO public.%1 VALUES (1, 'C:\\\\Dokumenty\\\\raport.txt', 'treść'::bytea, 5)").arg(files));
    TKvDataSet* d = SchemaInstance()->Datasets()->Add();
    d->SetName(QStringLiteral("Pliki"));
    d->SetCacheable(false);
    d->Statements()->Add(QStringLiteral("SELECT * FROM public.%1 ORDER BY nazwa").arg(files), true)->SetCommandType(arSelect);
    d->SetUpdateTableName(QStringLiteral("public.") + files);
    const struct {
      const char* name;
      KvDef::TFieldType type;
    } fields[] = {{"id", KvDef::ftInteger}, {"nazwa", KvDef::ftWideString}, {"plik", KvDef::ftBlob}, {"rozmiar", KvDef::ftInteger}};
    for (const auto& [name, type] : fields) {
      TKvField* f = d->Fields()->Add();
      f->SetName(QString::fromLatin1(name));
      f->SetDataType(type);
      // The new flag is added to those the field already has. Only id becomes the key; the other
      // three columns are marked as updatable.
      f->SetProviderFlags(f->ProviderFlags() | (qstrcmp(name, "id") == 0 ? KvDef::pfInKey : KvDef::pfInUpdate));
      if (type == KvDef::ftWideString) {
        f->SetSize(200);
        f->SetEditorPropertiesClassName(QStringLiteral("TcxHyperLinkEditProperties"));
      }
    }
  }
  // Runs after a skipped SetUp too, hence the test of admin. The table goes first because its
  // trigger depends on the function, and the base class follows last because admin is still needed
  // here.
  void TearDown() override {
    if (admin)
      admin->execSQL(QStringLiteral("DROP TABLE IF EXISTS public.%1; DROP FUNCTION IF EXISTS public.%1_id(); "
                                    "DROP SEQUENCE IF EXISTS public.%1_nr").arg(files));
    GridViewPg::TearDown();
  }
  // The view's name matters beyond the layout: the page script's handler is looked up as "Pliki"
  // followed by "GridView_OnDragAndDropFiles".
  TKvUIFileBrowserGridView* composeFiles() {
    auto* v = new TKvUIFileBrowserGridView();
    v->SetName(QStringLiteral("Pliki"));
    v->SetDataset(QStringLiteral("Pliki"));
    views.emplace_back(v);
    v->Compose(form->layout->root());
    return v;
  }
  // Table name without the schema; the trigger, its function and the sequence take their names
  // from it.
  QString files;
};

TEST_F(GridFileListPg, TheDefinitionAcceptsFilesAndKeepsItsSettings) {
  TKvUIFileBrowserGridView a;
  EXPECT_TRUE(a.DragAndDropFiles());
  EXPECT_EQ(a.GetClassDescription(), QStringLiteral("FileBrowserView"));
  a.SetCanScan(true);
  TKvUIFileBrowserGridView b;
  b.Assign(&a);
  EXPECT_TRUE(b.CanScan());
  EXPECT_EQ(b.BrowserType(), TKvUIFileBrowserGridView::fbtGridView);
  // Both slash kinds separate folders and the part after the last one counts. A last part of ".."
  // or an empty one gives an empty name, so "a/.." and "folder/" name no file.
  EXPECT_EQ(KvGridFileList::namePart(QStringLiteral("C:\\Dokumenty\\raport.txt")), QStringLiteral("raport.txt"));
  EXPECT_EQ(KvGridFileList::namePart(QStringLiteral("../../etc/passwd")), QStringLiteral("passwd"));
  EXPECT_EQ(KvGridFileList::namePart(QStringLiteral("a/..")), QString());
  EXPECT_EQ(KvGridFileList::namePart(QStringLiteral("folder/")), QString());
}

TEST_F(GridFileListPg, TheFirstDroppedFileBecomesARecordWithItsSize) {
  TKvUIFileBrowserGridView* view = composeFiles();
  showForm();
  TKvGridDBTableView* rt = view->RuntimeView();
  ASSERT_NE(rt, nullptr);
  EXPECT_TRUE(rt->AcceptsFiles());
  EXPECT_TRUE(rt->options().cellSelect);
  QTemporaryDir dir;
  const QString first = dir.filePath(QStringLiteral("faktura.pdf")), second = dir.filePath(QStringLiteral("drugi.txt"));
  for (const auto& [path, body] : {std::pair{first, QByteArray("%PDF-1.4 zawartość")}, std::pair{second, QByteArray("x")}}) {
    QFile f(path);
    // The file object goes out of scope with each pass, which flushes and closes the file before
    // it is dropped.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body);
  }
  rt->DropFiles({first, second});
  // One seeded record plus one for the first file; a record for the second file would make it 3.
  EXPECT_EQ(admin->execSQLScalar(QStringLiteral("SELECT count(*) FROM public.%1").arg(files)).toInt(), 2);
  // The grid shows the new record with its size.
  KvGridDataController* c = rt->controller();
  // The dataset sorts by name, so the new record's row is searched for by its text; -1 means it
  // was not found.
  int added = -1;
  for (int r = 0; r < c->rowCount(); ++r)
    if (c->displayText(r, columnOf(rt, QStringLiteral("nazwa"))) == QStringLiteral("faktura.pdf")) added = r;
  ASSERT_GE(added, 0);
  // The size is in bytes, not characters: in UTF-8 the text has 18 characters but 20 bytes, as ś
  // and ć take two each.
  EXPECT_EQ(c->displayText(added, columnOf(rt, QStringLiteral("rozmiar"))), QString::number(QByteArray("%PDF-1.4 zawartość").size()));
  EXPECT_TRUE(ui.scripted().texts().isEmpty());
  // A file that cannot be read is reported and adds nothing.
  rt->DropFiles({dir.filePath(QStringLiteral("nie-ma.txt"))});
  ASSERT_EQ(ui.scripted().texts().size(), 1);
  EXPECT_TRUE(ui.scripted().texts().first().startsWith(QStringLiteral("Nie można otworzyć pliku"))) << ui.scripted().texts().first().toStdString();
  EXPECT_EQ(admin->execSQLScalar(QStringLiteral("SELECT count(*) FROM public.%1").arg(files)).toInt(), 2);
  // The page script's handler has precedence.
  form->script.defined << QStringLiteral("PlikiGridView_OnDragAndDropFiles");
  rt->DropFiles({second});
  EXPECT_EQ(admin->execSQLScalar(QStringLiteral("SELECT count(*) FROM public.%1").arg(files)).toInt(), 2);
  // A total of one also shows that the earlier drops, made before the handler was defined,
  // recorded no script call.
  EXPECT_EQ(form->script.calls.size(), 1);
}

TEST_F(GridFileListPg, AClickOnTheNameWritesTheFileToTheTemporaryFolderAndOpensIt) {
  TKvUIFileBrowserGridView* view = composeFiles();
  showForm();
  TKvGridDBTableView* rt = view->RuntimeView();
  ASSERT_NE(rt, nullptr);
  const int nazwa = columnOf(rt, QStringLiteral("nazwa"));
  ASSERT_TRUE(rt->controller()->column(nazwa)->properties && rt->controller()->column(nazwa)->properties->isHyperlink());
  const QString expected = QDir(kvPrivateTempFolder()).filePath(QStringLiteral("raport.txt"));
  // A file left by an earlier run would satisfy the check below without any click.
  QFile::remove(expected);
  for (int click = 0; click < 2; ++click) {  // the second click writes it again
    ui.scripted().answer(KvScriptedUiService::Answer::desktop(true));
    rt->DoHyperlinkClick(0, nazwa);
    QFile written(expected);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << expected.toStdString();
    EXPECT_EQ(QString::fromUtf8(written.readAll()), QStringLiteral("treść"));
    EXPECT_EQ(ui.scripted().count(KvScriptedUiService::CallKind::OpenWithDesktop), click + 1);
    EXPECT_EQ(ui.scripted().lastCall().text, expected);
  }
  // The folder is not a QTemporaryDir, so nothing here would remove the file by itself.
  QFile::remove(expected);
  // Another column opens nothing.
  rt->DoHyperlinkClick(0, columnOf(rt, QStringLiteral("rozmiar")));
  EXPECT_EQ(ui.scripted().count(KvScriptedUiService::CallKind::OpenWithDesktop), 2);
}

}  // namespace
