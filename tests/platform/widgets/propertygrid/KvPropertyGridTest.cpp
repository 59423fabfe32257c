// A definition-like object with a property of every kind the inspector edits.

#include "platform/base/KvError.h"
#include "platform/base/meta/IKvObjectList.h"
#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TFont.h"
#include "platform/base/meta/TPersistent.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace PropertyGridEnums {
// Gives the namespace its own meta-object, which Q_ENUM_NS and Q_FLAG_NS need. The grid tests
// depend on it: they expect enumerator names such as "saLeft", not numbers.
Q_NAMESPACE
enum TSampleAlign { saLeft, saCenter, saRight };
Q_ENUM_NS(TSampleAlign)
enum TSampleOption { soFirst = 1 << 0, soSecond = 1 << 1, soThird = 1 << 2 };
// A value is an OR of the bits above, so soFirst | soThird is 1 | 4 = 5, which the grid is
// expected to show as "[soFirst,soThird]".
Q_DECLARE_FLAGS(TSampleOptions, TSampleOption)
Q_FLAG_NS(TSampleOptions)
}  // namespace PropertyGridEnums
// Makes soFirst | soThird yield a TSampleOptions instead of a plain int, as the comparison with
// Picks() below needs.
Q_DECLARE_OPERATORS_FOR_FLAGS(PropertyGridEnums::TSampleOptions)

class TSampleChildList : public QObject, public IKvObjectList {
  Q_OBJECT
  Q_INTERFACES(IKvObjectList)
 public:
  using QObject::QObject;
  // Reports one element on purpose: the Elements row must stay a leaf even when the list is not
  // empty.
  int ObjectCount() const override { return 1; }
  // The index is ignored and the list hands out itself. The const_cast is needed because a const
  // method has to return a mutable QObject.
  QObject* ObjectAt(int) const override { return const_cast<TSampleChildList*>(this); }
  void ClearObjects() override {}
  QObject* AddStreamedObject(const QString&) override { return nullptr; }
  bool OffersContinueQuestion() const override { return false; }
};

// The nested object behind the Options row. Visible is declared before Hint, yet the tests expect
// the rows as Hint, Visible, so the row order does not follow the order of declaration.
class TSampleOptionsObject : public TPersistent {
  Q_OBJECT
  KV_PROP_D(bool, Visible, "True", "", "Czy widoczny")
  KV_PROP(QString, Hint, "", "Podpowiedź")
 public:
  using TPersistent::TPersistent;
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  QString Hint() const { return hint_; }
  void SetHint(const QString& v) { hint_ = v; }

 private:
  // Has to agree with the "True" declared as the default of Visible, or a new object would already
  // differ from its default.
  bool visible_ = true;
  QString hint_;
};

// The object shown in most grid tests. A default is declared as text in the form the grid
// displays, such as "saLeft" or "[soFirst]", and the member initialisers must match it: a value
// that differs is drawn in bold and can be reverted. Ratio declares no default, which the revert
// test uses. Adding or renaming a property also changes the caption list and the text table
// expected below.
class TSampleDefinition : public TPersistent {
  Q_OBJECT
  KV_PROP_D(PropertyGridEnums::TSampleAlign, Align, "saLeft", "", "Wyrównanie")
  KV_PROP_D(int, Color, "clWindow", "TColor", "Kolor tła")
  KV_PROP_D(int, Count, "0", "", "Liczba (nieujemna)")
  KV_PROP(TSampleChildList*, Elements, "", "")
  KV_PROP_D(bool, Flag, "False", "", "Flaga")
  KV_PROP(TFont*, Font, "", "Czcionka")
  KV_PROP(QStringList, Lines, "", "Wiersze")
  KV_PROP_RO(TSampleOptionsObject*, Options, "", "Opcje")
  KV_PROP_D(PropertyGridEnums::TSampleOptions, Picks, "[soFirst]", "", "Części")
  KV_PROP(double, Ratio, "", "Współczynnik")
  KV_PROP_RO(int, Serial, "", "Numer (tylko do odczytu)")
  KV_PROP(double, Since, "TDateTime", "Data")
  KV_PROP(QString, Text, "", "Tekst")
  KV_PROP_URL(Text, "https://example.org/text")
  KV_PROP(QVariant, Value, "", "Wartość")

 public:
  // The three helper objects are children of this one, so Qt deletes them together with it. The
  // constructor is the one place where these pointers are set.
  explicit TSampleDefinition(QObject* owner = nullptr) : TPersistent(owner) {
    font_ = new TFont(this);
    options_ = new TSampleOptionsObject(this);
    elements_ = new TSampleChildList(this);
  }
  PropertyGridEnums::TSampleAlign Align() const { return align_; }
  void SetAlign(PropertyGridEnums::TSampleAlign v) { align_ = v; }
  int Color() const { return color_; }
  void SetColor(int v) { color_ = v; }
  int Count() const { return count_; }
  // Throws before the assignment, so a refused value leaves the old count in place: with count_ at
  // 0, SetCount(-5) throws and Count() is still 0. Zero itself is accepted.
  void SetCount(int v) {
    if (v < 0) throw EKvError(QStringLiteral("Liczba nie może być ujemna"));
    count_ = v;
  }
  TSampleChildList* Elements() const { return elements_; }
  // Ignores its argument, so the list made in the constructor stays in place whatever is assigned.
  void SetElements(TSampleChildList*) {}
  bool Flag() const { return flag_; }
  void SetFlag(bool v) { flag_ = v; }
  TFont* Font() const { return font_; }
  // Hands the value to Assign on the owned font instead of taking over the pointer, so Font()
  // keeps returning the same object. A null argument changes nothing.
  void SetFont(TFont* v) {
    if (v) font_->Assign(v);
  }
  QStringList Lines() const { return lines_; }
  void SetLines(const QStringList& v) { lines_ = v; }
  // Returns null once the nested object has been deleted, so callers must be ready for that.
  TSampleOptionsObject* Options() const { return options_.data(); }
  PropertyGridEnums::TSampleOptions Picks() const { return picks_; }
  void SetPicks(PropertyGridEnums::TSampleOptions v) { picks_ = v; }
  double Ratio() const { return ratio_; }
  void SetRatio(double v) { ratio_ = v; }
  // A constant without a setter, matching the read-only declaration of Serial.
  int Serial() const { return 7; }
  double Since() const { return since_; }
  void SetSince(double v) { since_ = v; }
  QString Text() const { return text_; }
  void SetText(const QString& v) { text_ = v; }
  QVariant Value() const { return value_; }
  void SetValue(const QVariant& v) { value_ = v; }

 private:
  PropertyGridEnums::TSampleAlign align_ = PropertyGridEnums::saLeft;
  // The literal is too large for a signed 32-bit int and wraps to -16777211, so colours of this
  // kind are negative when compared as int.
  int color_ = 0xFF000005;  // clWindow
  int count_ = 0;
  TSampleChildList* elements_;
  bool flag_ = false;
  TFont* font_;
  QStringList lines_;
  // A QPointer, unlike the other two helpers, because a test deletes this object while its owner
  // lives on. The pointer then clears itself instead of dangling.
  QPointer<TSampleOptionsObject> options_;
  PropertyGridEnums::TSampleOptions picks_ = PropertyGridEnums::soFirst;
  double ratio_ = 1.5;
  // Zero stands for no date here: the Since row is expected to be empty at the start.
  double since_ = 0;
  QString text_ = QStringLiteral("abc");
  QVariant value_;
};

#include "platform/base/KvColor.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/widgets/propertygrid/KvPropertyEditorRegistry.h"
#include "platform/widgets/propertygrid/KvPropertyGrid.h"
#include "platform/widgets/propertygrid/KvPropertyGridDelegate.h"
#include "support/KvQStringPrinter.h"

#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QAbstractItemView>

#include <gtest/gtest.h>

using namespace PropertyGridEnums;

namespace {

// Collects the first-column texts of the direct children of parent, without going deeper. The
// default parent, an invalid index, stands for the top level.
QStringList captions(KvPropertyGridModel* m, const QModelIndex& parent = {}) {
  QStringList r;
  for (int i = 0; i < m->rowCount(parent); ++i) r << m->index(i, 0, parent).data().toString();
  return r;
}

// Column 1 holds the value text and column 0 the caption. The path lists captions from the top
// level down, such as {"Font", "Name"}.
QString shown(KvPropertyGridModel* m, const QStringList& path) {
  return m->FindIndex(path, 1).data().toString();
}

// Shows one fresh TSampleDefinition in a real, visible grid for each test. Tests that change the
// object directly, past the grid, call RefreshRows() before they look at the rows again.
class PropertyGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid = std::make_unique<KvPropertyGrid>();
    grid->resize(400, 600);
    grid->show();
    // The editors are looked up by visibility and driven by key events, so the window has to be on
    // screen first. If it never appears, the assertion ends SetUp and the test body is not run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    grid->SetShownObject(&object);
  }

  // Focuses the row and answers its open in-place editor.
  KvInplaceEditor* open(const QStringList& path) {
    // A non-fatal check, because the fatal ASSERT macros can be used only in functions that return
    // void.
    EXPECT_TRUE(grid->FocusRow(path));
    grid->EditFocusedRow();
    // Lets posted events run, so that the editor is in place before it is searched for.
    QApplication::processEvents();
    KvPropertyRow* row = grid->FocusedRow();
    // The viewport may also hold editors of other rows, so a match needs both the focused row and
    // visibility.
    for (auto* e : grid->viewport()->findChildren<KvInplaceEditor*>())
      if (e->Row() == row && e->isVisible()) return e;
    ADD_FAILURE() << "no editor for " << path.join('.').toStdString();
    return nullptr;
  }

  // Members are destroyed in reverse order: the grid goes first, while the object it shows and the
  // message service still exist. Keep this order.
  KvScopedUiService ui;
  TSampleDefinition object;
  std::unique_ptr<KvPropertyGrid> grid;
};

TEST_F(PropertyGridTest, ShowsThePublishedPropertiesInStoredOrderWithTheirTexts) {
  KvPropertyGridModel* m = grid->Model();
  EXPECT_EQ(captions(m), QStringList({"Align", "Color", "Count", "Elements", "Flag", "Font", "Lines", "Options", "Picks",
                                      "Ratio", "Serial", "Since", "Text", "Value"}));
  // Object values read as their class name in brackets, while the QStringList reads "(TStrings)".
  // The double 1.5 appears with a decimal comma as "1,5", and both a zero date and an unset
  // variant appear as empty text.
  const std::pair<const char*, const char*> texts[] = {
      {"Align", "saLeft"}, {"Color", "clWindow"}, {"Count", "0"}, {"Elements", "(TSampleChildList)"},
      {"Flag", "False"},   {"Font", "(TFont)"},   {"Lines", "(TStrings)"}, {"Options", "(TSampleOptionsObject)"},
      {"Picks", "[soFirst]"}, {"Ratio", "1,5"},  {"Serial", "7"}, {"Since", ""}, {"Text", "abc"}, {"Value", ""}};
  for (const auto& [name, text] : texts) EXPECT_EQ(shown(m, {name}), QString::fromUtf8(text)) << name;

  // Object values unfold, object lists never do; read-only rows are greyed.
  EXPECT_TRUE(m->hasChildren(m->FindIndex({"Font"})));
  EXPECT_TRUE(m->hasChildren(m->FindIndex({"Options"})));
  // Stays without children although ObjectCount() returns 1.
  EXPECT_FALSE(m->hasChildren(m->FindIndex({"Elements"})));
  EXPECT_EQ(captions(m, m->FindIndex({"Options"})), QStringList({"Hint", "Visible"}));
  // A set unfolds into one row per flag, whether or not the flag is set: only soFirst is in the
  // value here.
  EXPECT_EQ(captions(m, m->FindIndex({"Picks"})), QStringList({"soFirst", "soSecond", "soThird"}));
  EXPECT_TRUE(m->FindIndex({"Serial"}, 1).data(KvPropertyGridModel::ReadOnlyRole).toBool());
  EXPECT_FALSE(m->flags(m->FindIndex({"Serial"}, 1)).testFlag(Qt::ItemIsEditable));
  // The foreground colour is what greys a row. The next check on Text makes sure an editable row
  // does not get one.
  EXPECT_TRUE(m->FindIndex({"Serial"}, 1).data(Qt::ForegroundRole).isValid());
  EXPECT_FALSE(m->FindIndex({"Text"}, 1).data(Qt::ForegroundRole).isValid());

  // A value that differs from its declared default is shown in bold.
  EXPECT_FALSE(m->FindIndex({"Flag"}, 1).data(Qt::FontRole).isValid());
  // The setter is called behind the grid's back, so the rows must be refreshed. Flag is then true
  // against a declared "False", which turns the bold font on.
  object.SetFlag(true);
  grid->RefreshRows();
  EXPECT_TRUE(m->FindIndex({"Flag"}, 1).data(Qt::FontRole).value<QFont>().bold());
}

// Each block opens the editor of one row, finds its input widget by object name ("edit", "list" or
// "button") and drives it with keys or check marks. In nearly all of them the result is then read
// from the object, which proves that the setter ran. The blocks share one object but touch
// different properties.
TEST_F(PropertyGridTest, TypingIntoEachEditorReachesTheSetter) {
  {
    KvInplaceEditor* e = open({"Text"});
    auto* edit = e->findChild<QLineEdit*>("edit");
    ASSERT_TRUE(edit);
    // Selecting everything makes the typed text replace "abc" instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, "nowy tekst");
    // Line edits hand over their text on Return. The fixed lists further down write as soon as the
    // choice changes.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(object.Text(), "nowy tekst");
  }
  {
    KvInplaceEditor* e = open({"Count"});
    auto* edit = e->findChild<QLineEdit*>("edit");
    edit->selectAll();
    QTest::keyClicks(edit, "42");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(object.Count(), 42);
  }
  {
    KvInplaceEditor* e = open({"Ratio"});
    auto* edit = e->findChild<QLineEdit*>("edit");
    edit->selectAll();
    // Typed with a decimal comma, the same form in which the grid shows numbers; it has to arrive
    // as 2.25.
    QTest::keyClicks(edit, "2,25");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(object.Ratio(), 2.25);
  }
  {
    KvInplaceEditor* e = open({"Align"});
    auto* list = e->findChild<QComboBox*>("list");
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->isEditable());
    EXPECT_EQ(list->count(), 3);
    // A list that is not editable selects by keyboard search. All three names begin with "sa", so
    // the third letter decides, and "saR" fits saRight alone.
    QTest::keyClicks(list, "saR");
    EXPECT_EQ(object.Align(), saRight);
  }
  {
    KvInplaceEditor* e = open({"Flag"});
    auto* list = e->findChild<QComboBox*>("list");
    QTest::keyClicks(list, "T");
    EXPECT_TRUE(object.Flag());
  }
  {
    KvInplaceEditor* e = open({"Color"});
    auto* list = e->findChild<QComboBox*>("list");
    // The colour list takes free typing, so the keys go to its inner line edit and need Return,
    // unlike the plain lists above.
    ASSERT_TRUE(list && list->isEditable());
    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), "clRed");
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(object.Color(), clRed);
    EXPECT_TRUE(e->findChild<QToolButton*>("button"));  // the colour dialog
  }
  {
    KvInplaceEditor* e = open({"Picks"});
    auto* list = e->findChild<QComboBox*>("list");
    ASSERT_TRUE(list);
    auto* items = qobject_cast<QStandardItemModel*>(list->model());
    ASSERT_TRUE(items);
    // Item 2 is soThird. soFirst is already set, so ticking it gives 1 | 4 = 5, and the tick is
    // written without Return.
    items->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(object.Picks(), soFirst | soThird);
    EXPECT_EQ(shown(grid->Model(), {"Picks"}), "[soFirst,soThird]");
  }
  {
    KvInplaceEditor* e = open({"Options", "Hint"});
    auto* edit = e->findChild<QLineEdit*>("edit");
    // Hint starts empty, so there is nothing to select before typing.
    QTest::keyClicks(edit, "pomoc");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(object.Options()->Hint(), "pomoc");
  }
  {
    KvInplaceEditor* e = open({"Font", "Name"});
    auto* edit = e->findChild<QLineEdit*>("edit");
    edit->selectAll();
    QTest::keyClicks(edit, "Arial");
    QTest::keyClick(edit, Qt::Key_Return);
    // The edit goes through to the nested font, so the owner's SetFont is not what is being
    // checked here.
    EXPECT_EQ(object.Font()->Name(), "Arial");
  }
  {
    KvInplaceEditor* e = open({"Value"});
    auto* edit = e->findChild<QLineEdit*>("edit");
    QTest::keyClicks(edit, "x1");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(object.Value().toString(), "x1");
  }
  {
    KvInplaceEditor* e = open({"Since"});
    auto* edit = e->findChild<QLineEdit*>("edit");
    QTest::keyClicks(edit, "2026-03-01");
    QTest::keyClick(edit, Qt::Key_Return);
    // Compared as shown text, so the test does not depend on the number that stands for this date.
    EXPECT_EQ(shown(grid->Model(), {"Since"}), "2026-03-01");
  }
  {
    // A string list shows its memo button only.
    KvInplaceEditor* e = open({"Lines"});
    EXPECT_TRUE(e->findChild<QToolButton*>("button"));
    EXPECT_TRUE(e->findChild<QLineEdit*>("edit")->isReadOnly());
  }
  // No message may have appeared during any of the edits above. If one did, the texts are joined
  // into the failure output.
  EXPECT_TRUE(ui.scripted().texts().isEmpty()) << ui.scripted().texts().join('|').toStdString();
}

// Covers two kinds of refusal: a number the setter rejects, and text that cannot be converted to a
// number.
TEST_F(PropertyGridTest, ARefusingSetterShowsItsTextAndTheRowShowsWhatTheObjectKept) {
  int changes = 0;
  // Counts the change signals; a refused edit must not send one.
  QObject::connect(grid.get(), &KvPropertyGrid::PropertyChanged, [&] { ++changes; });
  KvInplaceEditor* e = open({"Count"});
  auto* edit = e->findChild<QLineEdit*>("edit");
  edit->selectAll();
  // "-5" is a valid integer, so it gets as far as SetCount, whose exception text becomes the
  // message checked below.
  QTest::keyClicks(edit, "-5");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(object.Count(), 0);
  EXPECT_EQ(ui.scripted().texts(), QStringList({"Liczba nie może być ujemna"}));
  // The open editor falls back to the kept value as well, not just the row. The same edit widget
  // is used again for the second attempt.
  EXPECT_EQ(edit->text(), "0");
  EXPECT_EQ(shown(grid->Model(), {"Count"}), "0");
  EXPECT_EQ(changes, 0);

  // Text that is no number at all.
  edit->selectAll();
  QTest::keyClicks(edit, "abc");
  QTest::keyClick(edit, Qt::Key_Return);
  // This message comes from the conversion, not from SetCount. last() is used because the text of
  // the first refusal is still in the list.
  EXPECT_EQ(ui.scripted().texts().last(), "'abc' nie jest prawidłową wartością całkowitą");
  EXPECT_EQ(object.Count(), 0);
}

TEST_F(PropertyGridTest, RevertsToTheDeclaredDefault) {
  object.SetAlign(saCenter);
  object.SetColor(clRed);
  // Both values were set directly on the object, so the rows have to be refreshed before their
  // revert state is asked.
  grid->RefreshRows();
  KvPropertyGridModel* m = grid->Model();
  EXPECT_TRUE(m->FindRow({"Align"})->CanRevert());
  EXPECT_FALSE(m->FindRow({"Count"})->CanRevert());  // already the default
  EXPECT_FALSE(m->FindRow({"Ratio"})->CanRevert());  // none declared
  ASSERT_TRUE(grid->FocusRow({"Align"}));
  // Reverting is tried in two ways: through the focused row of the grid here, and through the
  // model with a given row for Color below.
  EXPECT_TRUE(grid->RevertFocusedRow());
  EXPECT_EQ(object.Align(), saLeft);
  EXPECT_TRUE(m->RevertRow(m->FindRow({"Color"})));
  // The default is declared as the text "clWindow" and has to come back as the matching integer.
  EXPECT_EQ(object.Color(), clWindow);
  EXPECT_EQ(shown(m, {"Color"}), "clWindow");
}

TEST_F(PropertyGridTest, TheFilterIsAskedAtEveryLevel) {
  QStringList asked;
  // Returning false leaves a property out. The filter notes each question as "Class.Property",
  // which later proves that it was asked about nested objects with the nested object as owner.
  grid->SetPropertyFilter([&](const QObject* owner, const KvPropInfo& info) {
    asked << QString::fromLatin1(owner->metaObject()->className()) + "." + QString::fromLatin1(info.name);
    return info.name != "Size" && info.name != "Elements" && info.name != "Hint";
  });
  KvPropertyGridModel* m = grid->Model();
  EXPECT_FALSE(captions(m).contains("Elements"));
  EXPECT_FALSE(captions(m, m->FindIndex({"Font"})).contains("Size"));
  // A cross-check: Font still has its other rows, so Size is missing because of the filter and not
  // because nothing unfolded.
  EXPECT_TRUE(captions(m, m->FindIndex({"Font"})).contains("Name"));
  EXPECT_EQ(captions(m, m->FindIndex({"Options"})), QStringList({"Visible"}));
  EXPECT_TRUE(asked.contains("TFont.Size"));
  EXPECT_TRUE(asked.contains("TSampleOptionsObject.Hint"));
}

TEST_F(PropertyGridTest, ExpandAllUnfoldsEveryObjectRow) {
  grid->ExpandAllRows();
  KvPropertyGridModel* m = grid->Model();
  EXPECT_TRUE(grid->isExpanded(m->FindIndex({"Font"})));
  EXPECT_TRUE(grid->isExpanded(m->FindIndex({"Options"})));
  // Style lies one level deeper than Font, so this shows that expanding does not stop at the first
  // level.
  EXPECT_TRUE(grid->isExpanded(m->FindIndex({"Font", "Style"})));
  // The rows below an unfolded object are laid out under it.
  const QRect font = grid->visualRect(m->FindIndex({"Font"}));
  const QRect name = grid->visualRect(m->FindIndex({"Font", "Name"}));
  // Coordinates grow downwards and to the right, so the child row must lie lower than its parent
  // and be indented.
  EXPECT_GT(name.top(), font.top());
  EXPECT_GT(name.left(), font.left());
}

TEST_F(PropertyGridTest, AnObjectDeletedWhileShownEmptiesTheGrid) {
  auto* other = new TSampleDefinition;
  grid->SetShownObject(other);
  // An editor is left open on a nested row, so the deletion has to cope with a live editor as well
  // as with the rows.
  open({"Font", "Name"});
  int changed = 0;
  // Connected after SetShownObject(), so the switch to this object is not counted and the single
  // signal expected below comes from the deletion.
  QObject::connect(grid.get(), &KvPropertyGrid::InspectedChanged, [&] { ++changed; });
  delete other;
  QApplication::processEvents();
  EXPECT_EQ(grid->Model()->rowCount(), 0);
  EXPECT_EQ(grid->ShownObject(), nullptr);
  EXPECT_EQ(changed, 1);

  // A nested object that goes: its rows read empty and are not editable.
  TSampleDefinition owner;
  grid->SetShownObject(&owner);
  KvPropertyGridModel* m = grid->Model();
  // The row is looked up while the nested object still exists; the result is not needed.
  m->FindRow({"Options", "Hint"});
  // Deleting a QObject also removes it from its parent's children, so the owner will not delete it
  // a second time. options_ becomes null at the same moment.
  delete owner.Options();
  grid->RefreshRows();
  EXPECT_EQ(shown(m, {"Options"}), "");
  EXPECT_FALSE(m->hasChildren(m->FindIndex({"Options"})));
}

TEST_F(PropertyGridTest, FocusedRowNamesItsOwnerTypeAndProperty) {
  int focusChanges = 0;
  QObject::connect(grid.get(), &KvPropertyGrid::FocusedRowChanged, [&] { ++focusChanges; });
  ASSERT_TRUE(grid->FocusRow({"Text"}));
  EXPECT_EQ(grid->FocusedOwnerType(), "TSampleDefinition");
  EXPECT_EQ(grid->FocusedPropertyName(), "Text");
  // The help text and the address come from the property declaration: the last argument of
  // KV_PROP, and KV_PROP_URL.
  EXPECT_EQ(grid->FocusedRow()->HelpText(), "Tekst");
  EXPECT_EQ(grid->FocusedRow()->HelpUrl(), "https://example.org/text");
  ASSERT_TRUE(grid->FocusRow({"Font", "Size"}));
  // For a nested row the owner is the object that holds the property, not the object shown at the
  // top.
  EXPECT_EQ(grid->FocusedOwnerType(), "TFont");
  EXPECT_EQ(grid->FocusedPropertyName(), "Size");
  // A lower bound, because two focus moves were made and further signals in between are allowed.
  EXPECT_GE(focusChanges, 2);
}

// --- registry ----------------------------------------------------------------

class NamedEditor : public KvPropertyEditor {
 public:
  // An editor that carries just a tag, so that a test can tell which registered factory made it.
  explicit NamedEditor(QString n) : name(std::move(n)) {}
  QString name;
};

// Registers overlapping entries by type, owner class and property name, then asks for an editor
// for eight properties to see which entry is chosen.
TEST(PropertyEditorRegistryTest, TheMostSpecificEntryWins) {
  struct Case {
    const char* type;
    const char* owner;
    const char* property;
    const char* tag;  // or nullptr for hidden
  };
  const Case entries[] = {
      {"string", "", "", "any string"},
      {"string", "TSampleDefinition", "", "owner string"},
      {"string", "TSampleDefinition", "Text", nullptr},
      {"TColor", "", "", "colour"},
      {"TPersistent", "", "", "persistent object"},
      {"TFont", "", "", "font object"},
      {"Boolean", "TPersistent", "", "far owner bool"},
      {"Boolean", "TSampleOptionsObject", "", "near owner bool"},
  };
  for (const Case& c : entries) {
    // Stays empty when there is no tag; registering an empty factory hides the property.
    KvPropertyEditorFactory f;
    if (c.tag) {
      const QString tag = QString::fromUtf8(c.tag);
      // The tag is captured by value because the factory runs later, when this loop's variables
      // are gone.
      f = [tag] { return std::make_unique<NamedEditor>(tag); };
    }
    KvPropertyEditorRegistry::Register(c.type, c.owner, c.property, f);
  }
  TSampleDefinition d;
  TSampleOptionsObject o;
  struct Ask {
    const QObject* owner;
    const char* property;
    const char* expected;  // "" = hidden, "-" = standard editor
  };
  // Text matches three string entries, and the one naming the property wins, so it is hidden.
  // Visible matches two owner classes and takes the nearer one, while Flag has only TPersistent to
  // fall back on. Color is found by its declared type "TColor"; Count is a plain int with no entry
  // and gets the standard editor.
  const Ask asks[] = {
      {&o, "Hint", "any string"},       {&d, "Text", ""},
      {&d, "Color", "colour"},          {&d, "Font", "font object"},
      {&d, "Options", "persistent object"}, {&o, "Visible", "near owner bool"},
      {&d, "Flag", "far owner bool"},   {&d, "Count", "-"},
  };
  for (const Ask& a : asks) {
    const KvPropInfo* info = KvMetaInfo::Find(a.owner->metaObject(), a.property);
    ASSERT_TRUE(info) << a.property;
    // Only class properties have an object to pass along; for the others value is null.
    const QObject* value = info->kind == KvPropKind::Class ? info->property.read(a.owner).value<QObject*>() : nullptr;
    auto e = KvPropertyEditorRegistry::CreateEditor(*info, a.owner->metaObject(), value);
    const QString expected = QString::fromUtf8(a.expected);
    if (expected.isEmpty()) {
      EXPECT_FALSE(e) << a.property;
    } else if (expected == "-") {
      ASSERT_TRUE(e);
      // A standard editor must exist but must not be one of the tagged ones.
      EXPECT_FALSE(dynamic_cast<NamedEditor*>(e.get())) << a.property;
    } else {
      auto* n = dynamic_cast<NamedEditor*>(e.get());
      ASSERT_TRUE(n) << a.property;
      EXPECT_EQ(n->name, expected) << a.property;
    }
  }
  // The registry is shared by the whole process, so entries left behind would change the rows that
  // other tests expect.
  for (const Case& c : entries) KvPropertyEditorRegistry::Unregister(c.type, c.owner, c.property);
  const KvPropInfo* text = KvMetaInfo::Find(d.metaObject(), "Text");
  // Both the entry for Text and the wider string entries are gone, so the lookup finds nothing at
  // all.
  EXPECT_FALSE(KvPropertyEditorRegistry::Find(*text, d.metaObject(), nullptr).found);
}

TEST(PropertyEditorRegistryTest, AHiddenPropertyDoesNotShowInTheGrid) {
  // A null factory hides the property. It is registered before the object is shown, so that the
  // rows are built with it in force.
  KvPropertyEditorRegistry::Register("string", "TSampleDefinition", "Text", nullptr);
  TSampleDefinition d;
  KvPropertyGrid grid;
  grid.SetShownObject(&d);
  EXPECT_FALSE(captions(grid.Model()).contains("Text"));
  KvPropertyEditorRegistry::Unregister("string", "TSampleDefinition", "Text");
}

TEST(PropertyEditorTest, AValueListDialogStepsToTheNextValueAndWraps) {
  TSampleDefinition d;
  KvPropertyGrid grid;
  grid.SetShownObject(&d);
  KvPropertyRow* align = grid.Model()->FindRow({"Align"});
  // The row is also the property editor, which the cast confirms before Edit() is called on it
  // directly.
  auto* editor = dynamic_cast<KvPropertyEditor*>(align);
  ASSERT_TRUE(editor);
  // Steps by sorted name, not by number: from saLeft (0) it goes to saRight (2), although saCenter
  // (1) is next in value.
  editor->Edit(nullptr);
  EXPECT_EQ(d.Align(), saRight);  // sorted: saCenter, saLeft, saRight
  editor->Edit(nullptr);
  EXPECT_EQ(d.Align(), saCenter);  // wraps to the first
}

// While the objects agree, the row shows the shared text; once they differ it is empty. Writing
// the row then sets both objects, whatever each held before.
TEST(PropertyEditorTest, TwoObjectsShowTheirCommonValueOrNothing) {
  TSampleDefinition a, b;
  KvPropertyGrid grid;
  grid.SetShownObjects({&a, &b});
  KvPropertyGridModel* m = grid.Model();
  EXPECT_EQ(shown(m, {"Text"}), "abc");
  b.SetText("inny");
  grid.RefreshRows();
  EXPECT_EQ(shown(m, {"Text"}), "");
  ASSERT_TRUE(m->WriteRow(m->FindRow({"Text"}), QStringLiteral("wspólny")));
  EXPECT_EQ(a.Text(), "wspólny");
  EXPECT_EQ(b.Text(), "wspólny");
}

// --- fixed rows -----------------------------------------------------------------

TEST(FixedRowsTest, EachKindEditsItsValue) {
  KvScopedUiService ui;
  // The values behind the rows. The read and write functions below refer to this map, so it has to
  // outlive the grid and is declared before it.
  QVariantMap store{{"text", "a"},  {"memo", "x\ny"},   {"check", false},          {"spin", 5},
                    {"list", "b"},  {"free", "b"},      {"bits", 0},               {"image", "jeden"},
                    {"spins", QVariantList{1, 2}},      {"sorted", "b"}};
  auto row = [&](const char* key, KvRowEditorKind kind) {
    KvFixedRowDef s;
    const QString k = QString::fromLatin1(key);
    s.caption = k;
    s.kind = kind;
    // The key is copied into the function, since the lambda's local is gone when the grid calls
    // it; the map is held by reference so that edits become visible to the test.
    s.read = [&store, k] { return store.value(k); };
    s.write = [&store, k](const QVariant& v) { store[k] = v; };
    return s;
  };
  QList<KvFixedRowDef> rows;
  KvFixedRowDef category;
  category.caption = "Ogólne";
  category.category = true;
  category.children << row("text", KvRowEditorKind::Text) << row("memo", KvRowEditorKind::Memo)
                     << row("check", KvRowEditorKind::Check);
  KvFixedRowDef spin = row("spin", KvRowEditorKind::Spin);
  spin.minimum = 1;
  spin.maximum = 10;
  KvFixedRowDef list = row("list", KvRowEditorKind::List);
  // Given out of order on purpose: this row must keep c, a, b, while the sorted row with the same
  // values must start with a.
  list.values = [] { return QStringList{"c", "a", "b"}; };
  list.ctrlCClears = true;
  KvFixedRowDef sorted = row("sorted", KvRowEditorKind::List);
  sorted.values = [] { return QStringList{"c", "a", "b"}; };
  sorted.sorted = true;
  KvFixedRowDef free = row("free", KvRowEditorKind::List);
  free.values = [] { return QStringList{"a", "b"}; };
  free.freeText = true;
  KvFixedRowDef bits = row("bits", KvRowEditorKind::CheckList);
  // Each name stands for the bit at its position: "pierwszy" is 1, "drugi" is 2 and "trzeci" is 4.
  bits.bitNames = {"pierwszy", "drugi", "trzeci"};
  KvFixedRowDef image = row("image", KvRowEditorKind::ImageList);
  image.values = [] { return QStringList{"jeden", "dwa"}; };
  QPixmap red(16, 16);
  red.fill(Qt::red);
  // The icons go with the values by position, so there is one for "jeden" and one for "dwa".
  image.images = {QIcon(red), QIcon(red)};
  KvFixedRowDef spins = row("spins", KvRowEditorKind::Spins);
  spins.spinCaptions = {"X", "Y"};
  // One pair of bounds is declared for a row with two spin boxes.
  spins.minimum = 0;
  spins.maximum = 100;
  KvFixedRowDef hosted;
  hosted.caption = "hosted";
  hosted.kind = KvRowEditorKind::Hosted;
  // The widget is created with the given parent, which therefore owns it. Its object name is how
  // the test finds it again.
  hosted.hosted = [](QWidget* parent) {
    auto* w = new QLineEdit(parent);
    w->setObjectName("live");
    return w;
  };
  rows << category << spin << list << sorted << free << bits << image << spins << hosted;

  KvPropertyGrid grid;
  grid.resize(400, 500);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  grid.SetFixedRows(rows);
  KvPropertyGridModel* m = grid.Model();
  EXPECT_EQ(captions(m), QStringList({"Ogólne", "spin", "list", "sorted", "free", "bits", "image", "spins", "hosted"}));
  EXPECT_TRUE(m->FindIndex({"Ogólne"}).data(KvPropertyGridModel::CategoryRole).toBool());
  EXPECT_EQ(captions(m, m->FindIndex({"Ogólne"})), QStringList({"text", "memo", "check"}));
  // The bit value 0 has no name to list, so a placeholder text is shown.
  EXPECT_EQ(shown(m, {"bits"}), "<brak>");
  EXPECT_EQ(shown(m, {"spins"}), "1; 2");
  // The memo holds two lines, "x" and "y", but the row shows the first one only.
  EXPECT_EQ(shown(m, {"Ogólne", "memo"}), "x");

  // Does for this local grid what the fixture's open() does; this test does not use the fixture.
  auto open = [&](const QStringList& path) -> KvInplaceEditor* {
    EXPECT_TRUE(grid.FocusRow(path));
    grid.EditFocusedRow();
    QApplication::processEvents();
    for (auto* e : grid.viewport()->findChildren<KvInplaceEditor*>())
      if (e->Row() == grid.FocusedRow() && e->isVisible()) return e;
    ADD_FAILURE() << path.join('.').toStdString();
    return nullptr;
  };

  {
    auto* edit = open({"Ogólne", "text"})->findChild<QLineEdit*>("edit");
    edit->selectAll();
    QTest::keyClicks(edit, "zmiana");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(store["text"].toString(), "zmiana");
  }
  {
    auto* check = open({"Ogólne", "check"})->findChild<QCheckBox*>("check");
    ASSERT_TRUE(check);
    // Clicks near the left edge at half height, where the box itself is. A click in the empty part
    // of a wide check box would not toggle it.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
    EXPECT_TRUE(store["check"].toBool());
  }
  {
    auto* s = open({"spin"})->findChild<QSpinBox*>("spin");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->maximum(), 10);
    s->selectAll();
    QTest::keyClicks(s, "7");
    QTest::keyClick(s, Qt::Key_Return);
    EXPECT_EQ(store["spin"].toInt(), 7);
  }
  {
    auto* e = open({"list"});
    auto* c = e->findChild<QComboBox*>("list");
    EXPECT_FALSE(c->isEditable());
    c->showPopup();
    EXPECT_EQ(c->count(), 3);
    EXPECT_EQ(c->itemText(0), "c");  // as given
    c->hidePopup();
    QTest::keyClicks(c, "a");
    EXPECT_EQ(store["list"].toString(), "a");
    // With ctrlCClears set, Ctrl+C empties the value instead of copying it.
    QTest::keyClick(c, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(store["list"].toString(), "");
  }
  {
    auto* c = open({"sorted"})->findChild<QComboBox*>("list");
    c->showPopup();
    EXPECT_EQ(c->itemText(0), "a");
    c->hidePopup();
  }
  {
    auto* c = open({"free"})->findChild<QComboBox*>("list");
    ASSERT_TRUE(c->isEditable());
    c->lineEdit()->selectAll();
    // This text is not among the values; freeText lets it through.
    QTest::keyClicks(c->lineEdit(), "spoza listy");
    QTest::keyClick(c->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(store["free"].toString(), "spoza listy");
  }
  {
    auto* c = open({"bits"})->findChild<QComboBox*>("list");
    auto* items = qobject_cast<QStandardItemModel*>(c->model());
    items->item(1)->setCheckState(Qt::Checked);
    // Item 1 is bit 1, so ticking it alone stores 1 << 1 = 2, and the row shows "drugi".
    EXPECT_EQ(store["bits"].toLongLong(), 2);
    EXPECT_EQ(shown(m, {"bits"}), "drugi");
  }
  {
    auto* c = open({"image"})->findChild<QComboBox*>("list");
    c->showPopup();
    EXPECT_FALSE(c->itemIcon(1).isNull());
    c->hidePopup();
    QTest::keyClicks(c, "d");
    EXPECT_EQ(store["image"].toString(), "dwa");
  }
  {
    auto* e = open({"spins"});
    // The boxes are numbered from zero, so "spin1" is the second one, captioned Y. Changing it
    // must leave the first value alone: {1, 2} becomes {1, 9}.
    auto* y = e->findChild<QSpinBox*>("spin1");
    ASSERT_TRUE(y);
    y->selectAll();
    QTest::keyClicks(y, "9");
    QTest::keyClick(y, Qt::Key_Return);
    EXPECT_EQ(store["spins"].toList(), QVariantList({1, 9}));
  }
  {
    auto* e = open({"hosted"});
    EXPECT_TRUE(e->findChild<QLineEdit*>("live"));
  }
  // A spin value outside its bounds is refused with a message.
  EXPECT_FALSE(m->WriteRow(m->FindRow({"spin"}), 11));
  EXPECT_EQ(ui.scripted().texts().last(), "Wartość musi być z zakresu 1..10");
  EXPECT_EQ(store["spin"].toInt(), 7);
}

}  // namespace

#include "KvPropertyGridTest.moc"
