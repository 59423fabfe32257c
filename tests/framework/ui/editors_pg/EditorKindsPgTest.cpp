// Every editor kind a field definition names, on the test server: edited in
// a grid cell, in the data-aware editor chosen for the field and stand-alone,
// the record posted and the server's row holding the value; and a lookup's
// drop-down opened in a cell offering the page script its field's hook.

#include "../grid_pg/GridPgSupport.h"

#include "framework/core/model/TKvField.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/xml/KvEditPropertiesXml.h"
#include "framework/ui/editors/KvEditorChooser.h"
#include "framework/ui/editors/KvSystemEditorClasses.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "platform/base/KvVariant.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/editors/KvEditDataBinding.h"
#include "platform/widgets/editors/KvLookupEdits.h"
#include "platform/widgets/editors/KvSpinDateEdits.h"
#include "platform/widgets/editors/TcxCustomEdit.h"
#include "platform/widgets/editors/TcxCustomEditProperties.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>

#include <memory>

namespace {

// Adds to the base fixture's table one column for each value type the editors write, and gives
// each a field definition whose flags let the provider write it back. The tests compare two views
// of a row: what the grid or an editor shows, and what server() reads with a query of its own.
class EditorKindsPg : public GridEditorsPg {
 protected:
  void SetUp() override {
    GridEditorsPg::SetUp();
    // A skip raised in the base SetUp ends that function alone, so it has to be asked for here;
    // otherwise the statements below would run on a fixture that was not set up.
    if (IsSkipped()) return;
    KvRegisterUIClasses();
    KvRegisterSystemEditorClasses();
    // A column of each kind of value the editors write, and rows enough for
    // every kind to write two of its own.
    admin->execSQL(QStringLiteral("ALTER TABLE public.%1 ADD COLUMN ilosc integer, ADD COLUMN flaga boolean, "
                                  "ADD COLUMN data timestamp, ADD COLUMN notatka text, ADD COLUMN zdjecie bytea")
                       .arg(table));
    // Row r of the grid is checked against id r + 1. The first test has 28 kinds and takes two
    // rows for each, rows 0 to 55, so it reaches id 56.
    admin->execSQL(QStringLiteral("INSERT INTO public.%1 (id, nazwa) SELECT g, 'towar ' || g FROM generate_series(21, 80) g")
                       .arg(table));
    // The same date and time goes into each row, so the time editor finds a date to keep whichever
    // row it gets: 10:30 entered over 2026-12-17 08:00 must be stored as 2026-12-17 10:30:00.
    admin->execSQL(QStringLiteral("UPDATE public.%1 SET data = '2026-12-17 08:00'").arg(table));
    const std::pair<const char*, KvDef::TFieldType> columns[] = {{"ilosc", KvDef::ftInteger},
                                                                 {"flaga", KvDef::ftBoolean},
                                                                 {"data", KvDef::ftDateTime},
                                                                 {"notatka", KvDef::ftWideMemo},
                                                                 {"zdjecie", KvDef::ftBlob}};
    for (const auto& [name, type] : columns) {
      TKvField* f = def->Fields()->Add();
      f->SetName(QString::fromLatin1(name));
      f->SetDataType(type);
      // The flag is or-ed in, so the provider flags the field already has stay set.
      f->SetProviderFlags(f->ProviderFlags() | KvDef::pfInUpdate);
    }
    // These three columns come from the base table and their definitions exist already, so they
    // get the update flag alone.
    for (const char* name : {"nazwa", "cena", "grupa"}) field(name)->SetProviderFlags(field(name)->ProviderFlags() | KvDef::pfInUpdate);
  }
  // The server's text of a column of a row ("-" for Null).
  QString server(const char* column, int id) {
    // The column name goes in as text, since an identifier can't be a bound parameter. The first
    // arg() fills %1 and %2 together and the second fills %3. Reading the PostgreSQL text form
    // lets one string comparison serve each type: a boolean gives "true", a bytea gives "\x" and
    // hex digits. The "-" tells a Null from an empty string.
    return admin
        ->execSQLScalar(QStringLiteral("SELECT coalesce(%1::text, '-') FROM public.%2 WHERE id = %3")
                            .arg(QString::fromLatin1(column), table)
                            .arg(id))
        .toString();
  }
  // Composes an editable view over the list. The loops call it once a pass, after changing the
  // field definition, and take the last entry off views at the end of the pass.
  TKvUIGridView* editableGrid() {
    return compose(QStringLiteral("Towary"), [](TKvUIGridView* v) {
      v->SetReadOnly(false);
      v->OptionsData()->SetEditing(true);
    });
  }
};

// Builds the picture in memory. The test uses these bytes both as the input and, in hex, as the
// expected server text, so it doesn't depend on how the PNG encoder packs them.
QByteArray redPng() {
  QImage img(4, 4, QImage::Format_ARGB32);
  img.fill(Qt::red);
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return bytes;
}

// Two items, A and B, of a collection whose items carry the given settings.
QString items(const char* type, const char* item1, const char* item2) {
  // For kCheckItems the result is <Items
  // Type="TcxCheckItems"><Item0><Description>A</Description></Item0> and so on. The three texts
  // are filled in by one arg() call, so a percent sign in one of them would not be taken for a
  // placeholder.
  return QStringLiteral("<Items Type=\"%1\"><Item0>%2</Item0><Item1>%3</Item1></Items>")
      .arg(QString::fromLatin1(type), QString::fromLatin1(item1), QString::fromLatin1(item2));
}
// The values matter to the test: entering "2" picks item B, and the value 2, not the caption, is
// what the server must hold.
const QString kRadioItems = items("TcxRadioGroupItems", "<Caption>A</Caption><Value>1</Value>",
                                  "<Caption>B</Caption><Value>2</Value>");
const QString kImageItems = items("TcxImageComboBoxItems", "<Description>A</Description><Value>1</Value>",
                                  "<Description>B</Description><Value>2</Value>");
const QString kCheckItems = items("TcxCheckItems", "<Description>A</Description>", "<Description>B</Description>");

// Takes each kind through three editors in turn: the one the grid opens over a cell, the
// data-aware one bound to the same field, and one made from the properties class with no data
// behind it. The first two write to different rows and are checked on the server; the third is
// checked by its own value.
TEST_F(EditorKindsPg, EveryKindEditsAndPostsInACellBoundToItsFieldAndStandAlone) {
  const QByteArray png = redPng();
  // The properties name is used twice: it is set on the field, and it is the class name expected
  // of the cell's editor. The stored text is the server's form, not the input's, so 12.5 entered
  // in cena is expected back as "12.50".
  const struct {
    const char* properties;
    const char* field;
    QVariant input;
    QString stored;  // the server's text after the post
    // The default lets the kinds without stored items leave this out.
    QString xml = {};  // stored settings of the field
  } cases[] = {
      {"TcxTextEditProperties", "nazwa", "Kraków", "Kraków"},
      {"TcxHyperLinkEditProperties", "nazwa", "www.example.org", "www.example.org"},
      {"TcxMaskEditProperties", "nazwa", "12-345", "12-345"},
      {"TcxButtonEditProperties", "nazwa", "przycisk", "przycisk"},
      {"TcxPopupEditProperties", "nazwa", "okienko", "okienko"},
      {"TcxBlobEditProperties", "notatka", "długa notatka", "długa notatka"},
      {"TcxMemoProperties", "notatka", "wiersz 1\nwiersz 2", "wiersz 1\nwiersz 2"},
      {"TcxRichEditProperties", "notatka", "tekst", "tekst"},
      {"TcxComboBoxProperties", "grupa", "wybór", "wybór"},
      {"TcxMRUEditProperties", "grupa", "ostatni", "ostatni"},
      {"TcxShellComboBoxProperties", "grupa", "/tmp", "/tmp"},
      {"TcxFontNameComboBoxProperties", "grupa", "Serif", "Serif"},
      {"TdxTokenEditProperties", "grupa", "x;y", "x;y"},
      {"TcxRadioGroupProperties", "grupa", "2", "2", kRadioItems},
      {"TcxCalcEditProperties", "cena", 7.25, "7.25"},
      {"TcxCurrencyEditProperties", "cena", 12.5, "12.50"},
      {"TcxSpinEditProperties", "ilosc", 42, "42"},
      {"TcxTrackBarProperties", "ilosc", 7, "7"},
      {"TcxColorComboBoxProperties", "ilosc", 255, "255"},
      {"TcxImageComboBoxProperties", "ilosc", 2, "2", kImageItems},
      {"TKvImageComboBoxProperties", "ilosc", 2, "2", kImageItems},
      {"TcxCheckGroupProperties", "ilosc", 3, "3", kCheckItems},
      {"TcxCheckComboBoxProperties", "ilosc", 2, "2", kCheckItems},
      {"TcxCheckBoxProperties", "flaga", true, "true"},
      {"TdxToggleSwitchProperties", "flaga", true, "true"},
      {"TcxDateEditProperties", "data", QDateTime(QDate(2026, 12, 18), QTime(0, 0)), "2026-12-18 00:00:00"},
      // The time of the record's date-time: its date is kept.
      {"TcxTimeEditProperties", "data", QTime(10, 30), "2026-12-17 10:30:00"},
      {"TcxImageProperties", "zdjecie", png, QString::fromLatin1(png.toHex()).prepend("\\x")},
  };
  // Counts grid rows from 0, and the server id is one more. The first kind writes rows 0 and 1,
  // ids 1 and 2; the second rows 2 and 3, ids 3 and 4.
  int id = 0;
  for (const auto& k : cases) {
    // The value entered as the user would: a time is typed into the time control.
    auto enter = [&k](TcxCustomEdit* e) {
      if (auto* t = qobject_cast<TcxTimeEdit*>(e)) {
        // Setting a time from code also works on a read-only time control, so whether the editor
        // accepts input has to be asked first. The false then fails the caller's assertion, as a
        // refusal by EditByUser does.
        if (!e->IsEditable()) return false;
        t->TimeEdit()->setTime(k.input.toTime());
        return true;
      }
      return e->EditByUser(k.input);
    };
    SCOPED_TRACE(k.properties);
    // The definition is changed before the grid is composed, so the cell and the bound editor work
    // from the same settings.
    field(k.field)->SetEditorPropertiesClassName(QString::fromLatin1(k.properties));
    // An empty text is written too, so the items of an earlier kind on the same column can't stay
    // behind, whatever the order of the table.
    field(k.field)->SetEditPropertiesXML(k.xml.isEmpty() ? QString() : QStringLiteral("<Root>%1</Root>").arg(k.xml));
    TKvUIGridView* view = editableGrid();
    showForm();
    // A failed ASSERT returns from the function it stands in. Inside this lambda it leaves the
    // current kind alone, so the clean-up below still runs and the next kind is tested.
    [&] {
      TKvGridDBTableView* rt = view->RuntimeView();
      ASSERT_NE(rt, nullptr);
      TKvCustomProvider* provider = view->CurrentProvider();
      const int column = columnOf(rt, QString::fromLatin1(k.field));
      ASSERT_GE(column, 0);

      // In a grid cell: the kind's editor over the cell (the text kind is the grid's own line).
      const int cellRow = id;
      rt->setFocusedCell(cellRow, column);
      provider->Edit();
      ASSERT_TRUE(rt->startEditing(cellRow, column));
      // The editor has to cover exactly the cell it edits.
      EXPECT_EQ(rt->editor()->geometry(), rt->cellRect(cellRow, column));
      if (auto* line = qobject_cast<QLineEdit*>(rt->editor())) {
        line->setText(k.input.toString());
      } else {
        auto* cell = qobject_cast<TcxCustomEdit*>(rt->editor());
        ASSERT_NE(cell, nullptr);
        // Compares the exact class name, because a cast would also accept a derived class:
        // TKvImageComboBoxProperties and TcxImageComboBoxProperties are separate cases and must
        // not stand in for each other.
        EXPECT_STREQ(cell->Properties()->metaObject()->className(), k.properties);
        ASSERT_TRUE(enter(cell));
      }
      // Committing ends the cell edit and Post then writes the record, so the value is read from
      // the server after both steps.
      ASSERT_TRUE(rt->commitEditing());
      provider->Post();
      EXPECT_EQ(server(k.field, cellRow + 1), k.stored) << "in a cell";

      // Bound to the field: the data-aware editor the field's definition chooses.
      const int boundRow = id + 1;
      // Moves to a fresh row. The row above already holds the expected value, so a bound editor
      // that wrote nothing would pass there unnoticed.
      rt->setFocusedCell(boundRow, column);
      // The form is the Qt parent, but the pointer deletes the editor first, and a deleted child
      // takes itself off its parent's list, so it isn't deleted twice.
      std::unique_ptr<TcxCustomEdit> bound(
          qobject_cast<TcxCustomEdit*>(KvClassRegistry::Create(DBEditorClassNameForField(field(k.field)), form.get())));
      ASSERT_NE(bound, nullptr);
      // The editor is created from a class name alone, so the field's stored settings, such as the
      // items of a radio group, are loaded into it here.
      LoadEditPropertiesXML(field(k.field)->EditPropertiesXML(), bound->Properties());
      bound->DataBinding()->SetDataSource(provider->DataSource());
      bound->DataBinding()->SetDataField(QString::fromLatin1(k.field));
      bound->show();
      // Unlike the cell part, nothing here calls Edit() on the provider; starting the edit is left
      // to the bound editor.
      ASSERT_TRUE(enter(bound.get()));
      // Hands the entered value to the field; Post then sends the record.
      bound->PostEditValue();
      provider->Post();
      EXPECT_EQ(server(k.field, boundRow + 1), k.stored) << "bound to the field";
      bound.reset();

      // Stand-alone: the kind's own editor holds the value.
      std::unique_ptr<TcxCustomEditProperties> settings(
          qobject_cast<TcxCustomEditProperties*>(KvClassRegistry::Create(QString::fromLatin1(k.properties))));
      ASSERT_NE(settings, nullptr);
      LoadEditPropertiesXML(field(k.field)->EditPropertiesXML(), settings.get());
      // Declared after settings, so it is destroyed before them and the editor doesn't outlive the
      // properties it was made from.
      std::unique_ptr<TcxCustomEdit> alone(settings->CreateEditor(form.get()));
      ASSERT_NE(alone, nullptr);
      EXPECT_EQ(QString::fromLatin1(alone->metaObject()->className()), settings->EditorClassName());
      ASSERT_TRUE(enter(alone.get()));
      // Both sides are compared as text, so an editor may hold the value in another variant type
      // than the one entered.
      EXPECT_EQ(kvVarToStr(alone->EditValue()), kvVarToStr(k.input));
    }();
    // After a failure halfway the record may still be in edit; cancelling drops the change before
    // the view goes.
    if (view->CurrentProvider()->DataSet()->state() != dsBrowse) view->CurrentProvider()->Cancel();
    field(k.field)->SetEditorPropertiesClassName(QString());
    views.pop_back();
    id += 2;
  }
  // Checked once for the whole run: the scripted ui must have collected no texts, and a failure
  // prints those it has.
  EXPECT_TRUE(ui.scripted().texts().isEmpty()) << ui.scripted().texts().join('\n').toStdString();
}

// The kinds that show a value without editing it show the server's value
// in the cell and in the editor bound to the field.
TEST_F(EditorKindsPg, TheShowingKindsShowTheServersValue) {
  // Row 0 of the grid is id 1, the row both checks below look at. The 25 gives the progress bars
  // their "25%".
  admin->execSQL(QStringLiteral("UPDATE public.%1 SET ilosc = 25 WHERE id = 1").arg(table));
  const struct {
    const char* properties;
    const char* field;
    const char* shown;
  } cases[] = {
      {"TcxLabelProperties", "nazwa", "towar 01"},
      {"TdxFormattedLabelProperties", "nazwa", "towar 01"},
      {"TcxProgressBarProperties", "ilosc", "25%"},
      {"TcxProgressBarEditProperties", "ilosc", "25%"},
      {"TdxSparklineProperties", "ilosc", nullptr},  // a line, no text
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.properties);
    field(k.field)->SetEditorPropertiesClassName(QString::fromLatin1(k.properties));
    TKvUIGridView* view = editableGrid();
    showForm();
    TKvGridDBTableView* rt = view->RuntimeView();
    ASSERT_NE(rt, nullptr);
    if (k.shown) {
      // The text comes from the grid's controller, so no cell editor is opened for these kinds.
      EXPECT_EQ(rt->controller()->displayText(0, columnOf(rt, QString::fromLatin1(k.field))), k.shown);
    }
    std::unique_ptr<TcxCustomEdit> bound(
        qobject_cast<TcxCustomEdit*>(KvClassRegistry::Create(DBEditorClassNameForField(field(k.field)), form.get())));
    ASSERT_NE(bound, nullptr);
    // A plain text editor would show the same value for a label, so the class is checked to prove
    // that the field's kind was used.
    EXPECT_NE(QString::fromLatin1(bound->metaObject()->className()), "TcxDBTextEdit");
    bound->DataBinding()->SetDataSource(view->CurrentProvider()->DataSource());
    bound->DataBinding()->SetDataField(QString::fromLatin1(k.field));
    // The value and the shown text are separate: a progress bar holds 25, as the server does, and
    // shows "25%".
    EXPECT_EQ(kvVarToStr(bound->EditValue()), server(k.field, 1));
    if (k.shown) {
      EXPECT_EQ(bound->Text(), k.shown);
    }
    field(k.field)->SetEditorPropertiesClassName(QString());
    // The editor is bound to the data source of this view's provider, so it is released before the
    // view is dropped.
    bound.reset();
    views.pop_back();
  }
}

// A lookup opened in a grid cell asks the page script for the hook of the
// cell's field, as the grid view is a host it knows; the plain and the grid
// lookup then write the chosen row's key.
TEST_F(EditorKindsPg, ALookupOpenedInACellCallsItsFieldsHook) {
  // The lookup lists the rows of Towary and writes their id, so ilosc receives a number while the
  // cell shows the name that belongs to it.
  const QString source = QStringLiteral("<DatasetName>Towary</DatasetName><KeyFieldNames>id</KeyFieldNames>");
  const struct {
    const char* properties;
    QString list;
    // False for the kind that is tested for its drop-down alone; its cell edit is cancelled and
    // nothing is posted.
    bool chooses;
  } cases[] = {
      {"TKvLookupComboBoxProperties",
       "<ListColumns Type=\"TcxLookupComboBoxColumns\"><Item0><FieldName>nazwa</FieldName></Item0></ListColumns>", true},
      {"TKvExtLookupComboBoxProperties", "<ListFieldName>nazwa</ListFieldName>", true},
      {"TKvExtRLookupComboBoxProperties", "<ListFieldName>nazwa</ListFieldName>", false},
  };
  // Each kind has its own row: 2, 3 and 4, which are ids 3, 4 and 5.
  int row = 2;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.properties);
    field("ilosc")->SetEditorPropertiesClassName(QString::fromLatin1(k.properties));
    field("ilosc")->SetEditPropertiesXML(QStringLiteral("<Root>%1%2</Root>").arg(source, k.list));
    TKvUIGridView* view = editableGrid();
    showForm();
    [&] {
      TKvGridDBTableView* rt = view->RuntimeView();
      ASSERT_NE(rt, nullptr);
      const int column = columnOf(rt, QStringLiteral("ilosc"));
      rt->setFocusedCell(row, column);
      view->CurrentProvider()->Edit();
      ASSERT_TRUE(rt->startEditing(row, column));
      auto* lookup = qobject_cast<TcxCustomLookupComboBox*>(rt->editor());
      ASSERT_NE(lookup, nullptr);
      // Drops the calls made while the form was composed and shown, so the list below holds what
      // opening the drop-down caused.
      form->script.calls.clear();
      ASSERT_TRUE(lookup->DropDown());
      lookup->CloseUp();
      // Expects exactly one such call, named after the field and not the editor, with the address
      // of the lookup as a decimal number for its argument.
      EXPECT_EQ(form->script.calls.filter(QStringLiteral("_OnInitPopup")),
                QStringList{QStringLiteral("ilosc_OnInitPopup(%1)").arg(qint64(reinterpret_cast<qintptr>(lookup)))});
      EXPECT_TRUE(ui.scripted().texts().isEmpty()) << ui.scripted().texts().join('\n').toStdString();
      if (!k.chooses) {
        rt->cancelEditing();
        return;
      }
      // 5 is the key of the chosen row, not its position or text. The server must then hold 5 in
      // ilosc, while the cell shows "towar 05", the nazwa of id 5.
      ASSERT_TRUE(lookup->EditByUser(5));
      ASSERT_TRUE(rt->commitEditing());
      view->CurrentProvider()->Post();
      EXPECT_EQ(server("ilosc", row + 1), "5");
      EXPECT_EQ(rt->controller()->displayText(row, column), "towar 05");
    }();
    if (view->CurrentProvider()->DataSet()->state() != dsBrowse) view->CurrentProvider()->Cancel();
    views.pop_back();
    ++row;
  }
}

}  // namespace
