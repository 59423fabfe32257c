// A lookup column of a grid view edited in its cells on the test server:
// in pick mode a typed text is the value, or the key of the row it names,
// whichever way the cell's edit ends (Enter, Tab, a click on another row,
// a post of the record).

#include "GridPgSupport.h"

#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStatement.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/editors/KvSystemEditorClasses.h"
#include "framework/ui/views/TKvGridViewField.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/editors/TcxCustomEdit.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

namespace {

class GridCellLookupPg : public GridEditorsPg {
 protected:
  void SetUp() override {
    GridEditorsPg::SetUp();
    if (IsSkipped()) return;
    KvRegisterSystemEditorClasses();
    // The groups: a text key and a longer name the cells show.
    groups = table + QStringLiteral("_grupy");
    admin->execSQL(QStringLiteral("CREATE TABLE public.%1 (grupa text PRIMARY KEY, opis text NOT NULL)").arg(groups));
    admin->execSQL(QStringLiteral("INSERT INTO public.%1 VALUES ('parzyste', 'Towary parzyste'), "
                                  "('nieparzyste', 'Towary nieparzyste')")
                       .arg(groups));
    TKvDataSet* g = SchemaInstance()->Datasets()->Add();
    g->SetName(QStringLiteral("Grupy"));
    g->SetCacheable(true);
    g->Statements()->Add(QStringLiteral("SELECT * FROM public.%1 ORDER BY grupa").arg(groups), true)->SetCommandType(arSelect);
    for (const char* name : {"grupa", "opis"}) {
      TKvField* f = g->Fields()->Add();
      f->SetName(QString::fromLatin1(name));
      f->SetDataType(KvDef::ftWideString);
      f->SetSize(100);
    }
    field("grupa")->SetProviderFlags(field("grupa")->ProviderFlags() | KvDef::pfInUpdate);
    field("grupa")->SetEditorPropertiesClassName(QStringLiteral("TKvExtRLookupComboBoxProperties"));
    field("grupa")->SetEditPropertiesXML(QStringLiteral(
        "<Root><DatasetName>Grupy</DatasetName><KeyFieldNames>grupa</KeyFieldNames>"
        "<ListFieldName>opis</ListFieldName><DropDownListStyle>lsEditList</DropDownListStyle></Root>"));
  }
  void TearDown() override {
    if (admin && !groups.isEmpty()) admin->execSQL(QStringLiteral("DROP TABLE IF EXISTS public.%1").arg(groups));
    GridEditorsPg::TearDown();
  }
  QString serverGroup(int id) {
    return admin->execSQLScalar(QStringLiteral("SELECT grupa FROM public.%1 WHERE id = %2").arg(table).arg(id)).toString();
  }
  QString groups;
};

TEST_F(GridCellLookupPg, PickModeTakesTheTypedTextOrTheKeyOfTheRowItNames) {
  TKvGridDBTableView* rt = editable();
  ASSERT_NE(rt, nullptr);
  KvDataSet* ds = provider->DataSet();
  const int grupa = columnOf(rt, QStringLiteral("grupa"));
  // The cells show the name of the group a key names.
  EXPECT_EQ(rt->controller()->displayText(0, grupa), QStringLiteral("Towary nieparzyste"));

  enum class End { Enter, Tab, ClickOnAnotherRow, Post };
  const struct {
    End end;
    const char* typed;
    const char* stored;  // the key written into the record and to the server
    const char* shown;
  } cases[] = {
      {End::Enter, "nowa grupa", "nowa grupa", "nowa grupa"},
      {End::Tab, "Towary parzyste", "parzyste", "Towary parzyste"},
      {End::ClickOnAnotherRow, "Zła grupa", "Zła grupa", "Zła grupa"},
      {End::Post, "Towary nieparzyste", "nieparzyste", "Towary nieparzyste"},
  };
  int row = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.typed);
    rt->setFocusedCell(row, grupa);
    provider->Edit();
    ASSERT_TRUE(rt->startEditing(row, grupa));
    auto* editor = qobject_cast<TcxCustomEdit*>(rt->editor());
    ASSERT_NE(editor, nullptr);
    auto* combo = editor->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    combo->lineEdit()->selectAll();
    for (const QChar ch : QString::fromUtf8(k.typed))
      QTest::sendKeyEvent(QTest::Click, combo->lineEdit(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    switch (k.end) {
      case End::Enter: QTest::keyClick(combo->lineEdit(), Qt::Key_Return); break;
      case End::Tab: QTest::keyClick(combo->lineEdit(), Qt::Key_Tab); break;
      case End::ClickOnAnotherRow:
        QTest::mouseClick(rt->viewport(), Qt::LeftButton, {}, rt->cellRect(row + 1, grupa).center());
        break;
      case End::Post: provider->Post(); break;
    }
    EXPECT_EQ(rt->editor(), nullptr) << "the cell's edit ended";
    if (ds->state() != dsBrowse) ds->post();
    EXPECT_EQ(serverGroup(row + 1), QString::fromUtf8(k.stored));
    EXPECT_EQ(rt->controller()->displayText(row, grupa), QString::fromUtf8(k.shown));
    ++row;
  }
  EXPECT_TRUE(ui.scripted().texts().isEmpty()) << ui.scripted().texts().join('\n').toStdString();
}

// The multi-key lookup on a text field of the record: the field holds the
// chosen group's name, the key goes into the record's key field "grupa".
TEST_F(GridCellLookupPg, AMultiKeyColumnOnATextFieldWritesTheKeyFieldsAndShowsItsTextUnchanged) {
  admin->execSQL(QStringLiteral("ALTER TABLE public.%1 ADD COLUMN opis_grupy text").arg(table));
  admin->execSQL(QStringLiteral("UPDATE public.%1 SET opis_grupy = CASE id WHEN 1 THEN 'stary opis' WHEN 2 THEN 'parzyste' END")
                     .arg(table));
  TKvField* opis = def->Fields()->Add();
  opis->SetName(QStringLiteral("opis_grupy"));
  opis->SetDataType(KvDef::ftWideString);
  opis->SetSize(100);
  opis->SetProviderFlags(opis->ProviderFlags() | KvDef::pfInUpdate);
  opis->SetEditorPropertiesClassName(QStringLiteral("TKvExtRLookupComboBoxProperties"));
  opis->SetEditPropertiesXML(QStringLiteral("<Root><DatasetName>Grupy</DatasetName><KeyFieldNames>grupa</KeyFieldNames>"
                                            "<ListFieldName>opis</ListFieldName></Root>"));
  field("grupa")->SetEditorPropertiesClassName(QString());
  TKvGridDBTableView* rt = editable();
  ASSERT_NE(rt, nullptr);
  const int column = columnOf(rt, QStringLiteral("opis_grupy"));
  // The stored text shows as it is, also a text that happens to be a key.
  EXPECT_EQ(rt->controller()->displayText(0, column), QStringLiteral("stary opis"));
  EXPECT_EQ(rt->controller()->displayText(1, column), QStringLiteral("parzyste"));

  const struct {
    const char* typed;
    const char* editorShows;  // what the editor starts with: the text of the record's key
    const char* key;          // written into grupa (empty: Null)
    const char* text;         // written into opis_grupy
  } cases[] = {
      {"Towary parzyste", "Towary nieparzyste", "parzyste", "Towary parzyste"},
      {"", "Towary parzyste", "", ""},  // cleared: Null in both
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.typed);
    rt->setFocusedCell(0, column);
    provider->Edit();
    ASSERT_TRUE(rt->startEditing(0, column));
    auto* combo = rt->editor()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QString::fromUtf8(k.editorShows));
    combo->lineEdit()->selectAll();
    if (*k.typed) QTest::keyClicks(combo->lineEdit(), k.typed);
    else QTest::keyClick(combo->lineEdit(), Qt::Key_Delete);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    provider->Post();
    const QVariantList row = {
        admin->execSQLScalar(QStringLiteral("SELECT grupa FROM public.%1 WHERE id = 1").arg(table)),
        admin->execSQLScalar(QStringLiteral("SELECT opis_grupy FROM public.%1 WHERE id = 1").arg(table))};
    EXPECT_EQ(row[0].toString(), QString::fromUtf8(k.key));
    EXPECT_EQ(row[1].toString(), QString::fromUtf8(k.text));
    EXPECT_EQ(rt->controller()->displayText(0, column), QString::fromUtf8(k.text));
  }
  EXPECT_TRUE(ui.scripted().texts().isEmpty()) << ui.scripted().texts().join('\n').toStdString();
}

}  // namespace
