/*
 * Checks the settings objects behind the editors: their XML form, change notices, copying, the
 * editors they make and the texts they show for values. Several tests walk through the registered
 * class names ending in "Properties" and create each by name, so a class added to those lists is
 * covered without a new test. Settings go out through TKvXMLStreamer::ToXml and come back through
 * LoadEditPropertiesXML, which also turns ImmediatePost on; comparisons of the two texts have to
 * allow for that.
 */
#include "framework/core/xml/KvEditPropertiesXml.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/editors/KvSystemEditorClasses.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/base/meta/KvMetaInfo.h"
#include "platform/widgets/editors/KvEditItems.h"
#include "platform/widgets/editors/KvEditorClasses.h"
#include "platform/widgets/editors/KvListEditProperties.h"
#include "platform/widgets/editors/KvOtherEditProperties.h"
#include "platform/widgets/editors/KvTextEditProperties.h"
#include "platform/widgets/editors/TcxCustomEdit.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Registration comes first because make() creates objects by name from the registry.
QStringList propertiesClasses() {
  KvRegisterUIClasses();
  QStringList out;
  for (const QString& n : KvEditorClassNames() + KvSystemEditorClassNames())
    if (n.endsWith("Properties")) out.append(n);
  return out;
}

// The cast gives null for an object that is not a settings class, so callers can assert on the
// result.
std::unique_ptr<TcxCustomEditProperties> make(const QString& name) {
  return std::unique_ptr<TcxCustomEditProperties>(
      qobject_cast<TcxCustomEditProperties*>(KvClassRegistry::Create(name)));
}

}  // namespace

TEST(EditPropertiesTest, EverySettingsClassReadsItsOwnDocumentBack) {
  const QStringList names = propertiesClasses();
  // A floor on the count, since an empty list would let the loop below pass without testing
  // anything.
  ASSERT_GE(names.size(), 35);
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    auto a = make(name);
    ASSERT_TRUE(a);
    // Change every published Boolean and integer so the document says something.
    for (const KvPropInfo& p : KvMetaInfo::Properties(a->metaObject())) {
      // Object references are never read from a document (ListFieldNames, ...).
      if (!p.property.isWritable() || KvEditPropertiesIgnored().contains(QString::fromLatin1(p.name))) continue;
      // Booleans are flipped instead of set, so each differs from its default. Integers tagged as
      // colours are left alone, strings get non-ASCII letters to test the encoding, and
      // ImagesString is skipped because it accepts only its own format.
      const int t = p.property.metaType().id();
      if (t == QMetaType::Bool) p.property.write(a.get(), !p.property.read(a.get()).toBool());
      else if (t == QMetaType::Int && !p.tag.contains("Color")) p.property.write(a.get(), 7);
      else if (t == QMetaType::QString && p.name != "ImagesString") p.property.write(a.get(), QStringLiteral("żółć"));
    }
    TKvXMLStreamer streamer;
    const QByteArray xml = streamer.ToXml(a.get());
    auto b = make(name);
    LoadEditPropertiesXML(QString::fromUtf8(xml), b.get());
    // Loading has turned ImmediatePost on in b, while the loop may have left it off in a. Setting
    // it in a keeps that one expected difference out of the comparison below.
    if (b->metaObject()->indexOfProperty("ImmediatePost") >= 0) {
      EXPECT_TRUE(b->ImmediatePost());
      a->setProperty("ImmediatePost", true);
    }
    EXPECT_EQ(QString::fromUtf8(streamer.ToXml(b.get())), QString::fromUtf8(streamer.ToXml(a.get())));
    // True because the loop flipped it in a, so a value really crossed over; two untouched objects
    // would also have given equal texts.
    EXPECT_TRUE(b->ReadOnly());
  }
}

TEST(EditPropertiesTest, BlankTextChangesNothingButTurnsOnImmediatePost) {
  for (const QString& name : propertiesClasses()) {
    SCOPED_TRACE(name.toStdString());
    auto p = make(name);
    TKvXMLStreamer streamer;
    // Not every settings class publishes ImmediatePost. For those without it, the getter is
    // expected to stay false after the load.
    const bool has = p->metaObject()->indexOfProperty("ImmediatePost") >= 0;
    if (has) p->setProperty("ImmediatePost", false);
    const QByteArray before = streamer.ToXml(p.get());
    LoadEditPropertiesXML("  \r\n\t ", p.get());
    EXPECT_EQ(p->ImmediatePost(), has);
    // Undoes the one permitted change, so that any other difference from the text taken before the
    // load shows up.
    if (has) p->setProperty("ImmediatePost", false);
    EXPECT_EQ(streamer.ToXml(p.get()), before);
  }
}

TEST(EditPropertiesTest, ObjectReferencesOfTheDocumentAreIgnored) {
  TcxComboBoxProperties p;
  const QString xml = QStringLiteral(
      "<Root><DropDownRows>12</DropDownRows><ListSource>zrodlo</ListSource><Images Type=\"TcxImageList\"/>"
      "<View>widok</View><RepositoryItem>x</RepositoryItem><NieznanyElement>1</NieznanyElement></Root>");
  LoadEditPropertiesXML(xml, &p);
  // The known element is read although the document also holds object references and an unknown
  // element, which are passed over without an exception.
  EXPECT_EQ(p.m_DropDownRows, 12);
  EXPECT_TRUE(p.m_ImmediatePost);
}

TEST(EditPropertiesTest, PolishLettersInItemsSurvive) {
  TcxComboBoxProperties p;
  const QString xml = QStringLiteral(
      "<Root><Items Type=\"TStrings\">Zażółć\r\ngęślą\r\njaźń</Items>"
      "<DropDownListStyle>lsFixedList</DropDownListStyle></Root>");
  LoadEditPropertiesXML(xml, &p);
  // The line breaks in the element text separate the entries, giving three strings without stray
  // carriage returns.
  EXPECT_EQ(p.m_Items, QStringList({"Zażółć", "gęślą", "jaźń"}));
  EXPECT_EQ(p.m_DropDownListStyle, KvEd::lsFixedList);
}

TEST(EditPropertiesTest, TheUpdateBracketDefersChangeNotification) {
  TcxTextEditProperties p;
  int changes = 0;
  QObject::connect(&p, &TcxCustomEditProperties::PropertiesChanged, [&] { ++changes; });
  p.BeginUpdate();
  p.setProperty("MaxLength", 5);
  p.setProperty("ReadOnly", true);
  EXPECT_EQ(changes, 0);
  p.EndUpdate();
  // Two changes inside the bracket become one notice at its end. Outside a bracket each change is
  // announced at once, so the next one brings the count to 2.
  EXPECT_EQ(changes, 1);
  p.setProperty("MaxLength", 6);
  EXPECT_EQ(changes, 2);
}

TEST(EditPropertiesTest, AssignCopiesSettingsAndItems) {
  TcxRadioGroupProperties a, b;
  a.setProperty("Columns", 3);
  auto* item = static_cast<TcxRadioGroupItem*>(a.Items()->Add());
  item->m_Caption = "Tak";
  item->m_Value = 1;
  b.Assign(&a);
  EXPECT_EQ(b.m_Columns, 3);
  ASSERT_EQ(b.Items()->Count(), 1);
  EXPECT_EQ(static_cast<TcxRadioGroupItem*>(b.Items()->Items(0))->m_Caption, "Tak");
  TcxMemoProperties memo;
  // A radio group's settings are no valid source for a memo, and Assign says so with an exception
  // instead of copying what happens to match.
  EXPECT_ANY_THROW(memo.Assign(&a));
}

TEST(EditPropertiesTest, EachSettingsClassMakesItsOwnEditor) {
  QWidget parent;
  for (const QString& name : propertiesClasses()) {
    SCOPED_TRACE(name.toStdString());
    auto p = make(name);
    // Set before the editor is made, so the checks below show that the new editor starts out with
    // these settings.
    p->SetReadOnly(true);
    TcxCustomEdit* e = p->CreateEditor(&parent);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->Properties()->ReadOnly());
    EXPECT_FALSE(e->IsEditable());
  }
}

TEST(EditPropertiesTest, DisplayTexts) {
  TcxCheckBoxProperties check;
  EXPECT_EQ(check.GetDisplayText(true), "True");
  EXPECT_EQ(check.StateOf(1), Qt::Checked);
  EXPECT_EQ(check.StateOf(0), Qt::Unchecked);
  // An empty value matches neither the checked nor the unchecked value, which gives the third
  // state.
  EXPECT_EQ(check.StateOf(QVariant()), Qt::PartiallyChecked);
  check.setProperty("ValueChecked", "T");
  check.setProperty("ValueUnchecked", "N");
  EXPECT_EQ(check.StateOf("T"), Qt::Checked);
  EXPECT_EQ(check.ValueOf(Qt::Unchecked).toString(), "N");

  TcxRadioGroupProperties radio;
  auto* r = static_cast<TcxRadioGroupItem*>(radio.Items()->Add());
  r->m_Caption = "Kobieta";
  r->m_Value = "K";
  EXPECT_EQ(radio.GetDisplayText("K"), "Kobieta");

  TdxTokenEditProperties token;
  // Blanks around a token are trimmed, and the empty piece between ";;" and the second "a" are
  // dropped.
  EXPECT_EQ(token.Tokens(" a; b ;a;;c"), QStringList({"a", "b", "c"}));

  TcxCheckGroupProperties group;
  for (const char* c : {"A", "B", "C"}) static_cast<TcxCheckItem*>(group.Items()->Add())->m_Description = c;
  // 5 is binary 101, so with three items the first and the last are checked.
  EXPECT_EQ(group.StatesOf(5), QList<bool>({true, false, true}));
  group.setProperty("EditValueFormat", QVariant::fromValue(KvEd::cvfStatesString));
  // One digit per item in item order: A off, B and C on.
  EXPECT_EQ(group.ValueOf({false, true, true}).toString(), "011");
  group.setProperty("EditValueFormat", QVariant::fromValue(KvEd::cvfCaptions));
  // The states follow the items, not the text: "C;A" checks A and C just as "A;C" would.
  EXPECT_EQ(group.StatesOf("C;A"), QList<bool>({true, false, true}));
  group.setProperty("EditValueFormat", QVariant::fromValue(KvEd::cvfIndices));
  // Item positions count from zero, so A and C give "0;2".
  EXPECT_EQ(group.ValueOf({true, false, true}).toString(), "0;2");

  TcxProgressBarProperties bar;
  EXPECT_EQ(bar.GetDisplayText(25), "25%");
  EXPECT_EQ(TdxFormattedLabelProperties::ToPlain("[b]Ala[/b] ma [color=red]kota[/color]"), "Ala ma kota");
  // The tags become HTML, while a bare "<" in the text is escaped so it cannot be taken for a tag.
  EXPECT_EQ(TdxFormattedLabelProperties::ToHtml("[b]a<b[/b]"), "<b>a&lt;b</b>");
  // Semicolons separate the points; "2,5" is one point, so the comma does not split it.
  EXPECT_EQ(TdxSparklineProperties::PointsOf("1;2,5;3").size(), 3);
}

TEST(EditPropertiesTest, MRUKeepsTheNewestFirst) {
  TcxMRUEditProperties p;
  p.setProperty("MaxItemCount", 3);
  for (const char* s : {"a", "b", "c", "A", "d"}) p.AddItem(s);
  // After a, b and c the list is c, b, a. Adding "A" leaves A, c, b, and "d" then pushes b out,
  // because the limit is 3.
  EXPECT_EQ(p.m_LookupItems, QStringList({"d", "A", "c"}));
}
