/*
 * Checks the property descriptions that KvMetaInfo derives from Qt meta-objects, and the class
 * registry that finds and creates classes by name. Tests look a property up in the static
 * meta-object of a sample class and compare its kind, type name and default, or use the found
 * description to read and write a live object. The registry and the identifier maps are reached
 * through static functions, so no test object owns what is registered there.
 */
#include "MetaSample.h"

#include "platform/base/meta/KvMetaErrors.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/base/meta/KvMetaInfo.h"

#include <QtCore/QMetaEnum>

#include <gtest/gtest.h>

namespace {

QStringList names(const QMetaObject* mo) {
  QStringList r;
  for (const auto& p : KvMetaInfo::Properties(mo)) r << QString::fromLatin1(p.name);
  return r;
}

}  // namespace

TEST(KvMetaInfo, PropertiesAreInheritedSortedAndWithoutObjectName) {
  // Digits before letters, the underscore after them, case folded, prefixes first.
  EXPECT_EQ(names(&TMetaSample::staticMetaObject),
            QStringList({"A1", "Active", "Alignment", "AssignedValues", "Big", "Child", "Color", "Count", "Dataset",
                         "Lines", "Name", "Ratio", "Tag", "Value", "Visible", "Width", "_Hidden"}));
  EXPECT_EQ(names(&TMetaSampleBase::staticMetaObject), QStringList({"Name", "Tag"}));
}

// The expected order is that of upper-case folding, which decides where the underscore lands: for
// "Z_" against "Za", 0x5F is compared with 'A' at 0x41, so "Z_" is not less. With lower-case
// folding 'a' would be 0x61 and the answer would flip. "a" and "A" are not less in either
// direction, so they count as equal.
TEST(KvMetaInfo, NameOrderFoldsAsciiOnly) {
  struct Case { const char* a; const char* b; bool less; };
  const Case cases[] = {
      {"abc", "ABD", true}, {"ABD", "abc", false}, {"Name", "NameX", true}, {"NameX", "Name", false},
      {"Z9", "Za", true},   {"Z_", "Za", false},   {"a", "A", false},       {"A", "a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(KvMetaInfo::NameLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(KvMetaInfo, KindsTypeNamesAndDefaults) {
  const auto* mo = &TMetaSample::staticMetaObject;
  // def is 0 where hasDefault is false, so the table also fixes defaultOrdinal for properties
  // without a declared default.
  struct Case { const char* name; KvPropKind kind; const char* type; bool hasDefault; qint64 def; };
  // Declared default texts arrive as ordinals: "True" gives 1, "[]" gives 0, and "clWindow" gives
  // -16777211, which is 0xFF000005 read as a signed 32-bit number. A tag replaces the type name,
  // as TDatasetName does for a plain QString and TColor for an int.
  const Case cases[] = {
      {"Active", KvPropKind::Enumeration, "Boolean", false, 0},
      {"Visible", KvPropKind::Enumeration, "Boolean", true, 1},
      {"Width", KvPropKind::Integer, "Integer", true, -1},
      {"Count", KvPropKind::Integer, "Integer", false, 0},
      {"Tag", KvPropKind::Integer, "Integer", true, 0},
      {"Alignment", KvPropKind::Enumeration, "TSampleAlign", true, MetaSampleEnums::taLeftJustify},
      {"AssignedValues", KvPropKind::Set, "TSampleValues", true, 0},
      {"Dataset", KvPropKind::String, "TDatasetName", false, 0},
      {"Ratio", KvPropKind::Float, "Double", false, 0},
      {"Value", KvPropKind::Variant, "Variant", false, 0},
      {"Lines", KvPropKind::StringList, "TStrings", false, 0},
      {"Color", KvPropKind::Integer, "TColor", true, -16777211},
      {"Big", KvPropKind::Int64, "Int64", false, 0},
      {"Child", KvPropKind::Class, "TMetaSampleBase", false, 0},
  };
  for (const auto& c : cases) {
    const KvPropInfo* p = KvMetaInfo::Find(mo, c.name);
    // Stops the test on an unknown name, before p is dereferenced below.
    ASSERT_TRUE(p) << c.name;
    EXPECT_EQ(p->kind, c.kind) << c.name;
    EXPECT_EQ(p->typeName, QString::fromLatin1(c.type)) << c.name;
    EXPECT_EQ(p->hasDefault, c.hasDefault) << c.name;
    EXPECT_EQ(p->defaultOrdinal, c.def) << c.name;
  }
  EXPECT_EQ(KvMetaInfo::Find(mo, "Dataset")->tag, QStringLiteral("TDatasetName"));
  EXPECT_EQ(KvMetaInfo::Find(mo, "Dataset")->help, QStringLiteral("Źródło danych"));
  EXPECT_EQ(KvMetaInfo::Find(mo, "Alignment")->url, QStringLiteral("https://example.invalid/align"));
  EXPECT_TRUE(KvMetaInfo::Find(mo, "Count")->help.isEmpty());
  EXPECT_EQ(KvMetaInfo::KindName(KvPropKind::String), QStringLiteral("tkUString"));
}

TEST(KvMetaInfo, DefaultTestAndStoredHook) {
  TMetaSample s;
  const auto* mo = s.metaObject();
  // A new sample holds -1 and true, the same values its declarations give as defaults.
  EXPECT_FALSE(KvMetaInfo::DiffersFromDefault(*KvMetaInfo::Find(mo, "Width"), &s));
  EXPECT_FALSE(KvMetaInfo::DiffersFromDefault(*KvMetaInfo::Find(mo, "Visible"), &s));
  // No declared default: always differs, 0 and false included.
  EXPECT_TRUE(KvMetaInfo::DiffersFromDefault(*KvMetaInfo::Find(mo, "Count"), &s));
  EXPECT_TRUE(KvMetaInfo::DiffersFromDefault(*KvMetaInfo::Find(mo, "Active"), &s));
  s.SetWidth(3);
  s.SetVisible(false);
  EXPECT_TRUE(KvMetaInfo::DiffersFromDefault(*KvMetaInfo::Find(mo, "Width"), &s));
  EXPECT_TRUE(KvMetaInfo::DiffersFromDefault(*KvMetaInfo::Find(mo, "Visible"), &s));
  EXPECT_TRUE(KvMetaInfo::IsStored(&s, *KvMetaInfo::Find(mo, "Width")));
  // IsStored asks the object's own override, so flipping the flag changes the answer while the
  // value still differs from its default.
  s.storeWidth = false;
  EXPECT_FALSE(KvMetaInfo::IsStored(&s, *KvMetaInfo::Find(mo, "Width")));
}

TEST(KvMetaInfo, OrdinalsRoundTripThroughVariants) {
  TMetaSample s;
  const auto* mo = s.metaObject();
  const auto& align = *KvMetaInfo::Find(mo, "Alignment");
  // write returns false when Qt cannot convert the variant to the property's type, so
  // VariantOfOrdinal has to produce one that fits the enum.
  ASSERT_TRUE(align.property.write(&s, KvMetaInfo::VariantOfOrdinal(align, MetaSampleEnums::taCenter)));
  EXPECT_EQ(s.Alignment(), MetaSampleEnums::taCenter);
  EXPECT_EQ(KvMetaInfo::OrdinalOf(align, align.property.read(&s)), MetaSampleEnums::taCenter);
  const auto& values = *KvMetaInfo::Find(mo, "AssignedValues");
  // 5 is 1 + 4, the bits of svColor and svTextColor.
  ASSERT_TRUE(values.property.write(&s, KvMetaInfo::VariantOfOrdinal(values, 5)));
  EXPECT_EQ(s.AssignedValues(), MetaSampleEnums::svColor | MetaSampleEnums::svTextColor);
  const auto& visible = *KvMetaInfo::Find(mo, "Visible");
  ASSERT_TRUE(visible.property.write(&s, KvMetaInfo::VariantOfOrdinal(visible, 0)));
  EXPECT_FALSE(s.Visible());
}

// An empty set is 0 and unreadable text is nullopt, so callers can tell the two apart. 3 is 1 + 2
// and is written in declaration order without blanks, while reading accepts another order and a
// blank after the comma.
TEST(KvMetaInfo, SetText) {
  const QMetaEnum e = QMetaEnum::fromType<MetaSampleEnums::TSampleValues>();
  EXPECT_EQ(KvMetaInfo::SetToText(e, 0), QStringLiteral("[]"));
  EXPECT_EQ(KvMetaInfo::SetToText(e, 3), QStringLiteral("[svColor,svFont]"));
  EXPECT_EQ(KvMetaInfo::SetFromText(e, "[svFont, svColor]"), 3);
  EXPECT_EQ(KvMetaInfo::SetFromText(e, "[]"), 0);
  EXPECT_EQ(KvMetaInfo::SetFromText(e, "[svNope]"), std::nullopt);
  EXPECT_EQ(KvMetaInfo::SetFromText(e, "svFont"), std::nullopt);
}

TEST(KvClassRegistry, RegistersAncestorsAndCreatesByName) {
  KvClassRegistry::Register<TMetaSample>();
  EXPECT_EQ(KvClassRegistry::Find("TMetaSample"), &TMetaSample::staticMetaObject);
  // Ancestors are findable although nobody registered them by hand.
  EXPECT_EQ(KvClassRegistry::Find("TMetaSampleBase"), &TMetaSampleBase::staticMetaObject);
  EXPECT_EQ(KvClassRegistry::Find("TPersistent"), &TPersistent::staticMetaObject);
  // The walk up the ancestors leaves QObject out.
  EXPECT_EQ(KvClassRegistry::Find("QObject"), nullptr);
  EXPECT_TRUE(KvClassRegistry::InheritsFrom("TMetaSample", "TPersistent"));
  EXPECT_FALSE(KvClassRegistry::InheritsFrom("TMetaSampleBase", "TMetaSample"));
  EXPECT_FALSE(KvClassRegistry::InheritsFrom("TNobody", "TPersistent"));

  // The parent on the stack deletes the created object at the end of the test.
  QObject owner;
  QObject* o = KvClassRegistry::Create("TMetaSample", &owner);
  EXPECT_EQ(o->parent(), &owner);
  EXPECT_STREQ(o->metaObject()->className(), "TMetaSample");
  // An ancestor met on the way has no factory until registered itself.
  EXPECT_FALSE(KvClassRegistry::CanCreate("TMetaSampleBase"));
  // A known class without a factory raises a different error than an unknown name does below.
  EXPECT_THROW(KvClassRegistry::Create("TMetaSampleBase"), EKvConvertError);
  KvClassRegistry::Register<TMetaSampleBase>();
  EXPECT_TRUE(KvClassRegistry::CanCreate("TMetaSampleBase"));
  try {
    KvClassRegistry::Create("TKvNieMa");
    FAIL();
  } catch (const EKvClassNotFound& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nie znaleziono klasy TKvNieMa"));
  }
}

// TMetaSample does not override Assign, so even a source of the same class is refused, and null is
// refused in the same way.
TEST(TPersistent, AssignWithoutSupportFails) {
  TMetaSample a, b;
  EXPECT_THROW(a.Assign(&b), EKvConvertError);
  EXPECT_THROW(a.Assign(nullptr), EKvConvertError);
}

TEST(KvMetaInfo, ADescendantMayDeclareAPropertyAgain) {
  const auto& props = KvMetaInfo::Properties(&TMetaSampleRedeclared::staticMetaObject);
  // Qt lists a redeclared property twice, once per declaring class, so Properties has to merge the
  // entries by name.
  ASSERT_EQ(props.size(), 2);  // Name and Tag once each
  const KvPropInfo* tag = KvMetaInfo::Find(&TMetaSampleRedeclared::staticMetaObject, "Tag");
  EXPECT_EQ(tag->defaultOrdinal, 5);
  EXPECT_EQ(tag->help, QStringLiteral("Znacznik"));
  TMetaSampleRedeclared o;
  // Tag starts at 0, which differs from the redeclared default, so it is set to 5 first.
  o.SetTag(5);
  EXPECT_FALSE(KvMetaInfo::DiffersFromDefault(*tag, &o));
}

TEST(KvMetaInfo, ColourIdentifiersComeWithThePlatform) {
  const KvIdentMap* m = KvMetaInfo::IdentMap("TColor");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->toIdent(0x0000FF), QStringLiteral("clRed"));
  EXPECT_EQ(m->fromIdent("clWindow"), -16777211);
  EXPECT_EQ(m->toIdent(0x123456), std::nullopt);
  EXPECT_EQ(KvMetaInfo::IdentMap("TNoSuchType"), nullptr);
}

TEST(KvMetaInfo, IdentMapsCanBeRegisteredAndReplaced) {
  auto map = [](const char* ident, qint64 value) {
    // The return type is spelled out because QString and nullopt would not deduce to one type. The
    // closures copy only the pointer ident, which is enough for string literals.
    return KvIdentMap{[=](qint64 v) -> std::optional<QString> {
                        if (v == value) return QString::fromLatin1(ident);
                        return std::nullopt;
                      },
                      [=](const QString& s) -> std::optional<qint64> {
                        if (s == QLatin1String(ident)) return value;
                        return std::nullopt;
                      }};
  };
  KvMetaInfo::RegisterIdentMap("TSampleCursor", map("crHourGlass", -11));
  const KvIdentMap* first = KvMetaInfo::IdentMap("TSampleCursor");
  EXPECT_EQ(first->fromIdent("crHourGlass"), -11);
  KvMetaInfo::RegisterIdentMap("TSampleCursor", map("crDefault", 0));
  EXPECT_EQ(KvMetaInfo::IdentMap("TSampleCursor")->toIdent(0), QStringLiteral("crDefault"));
  EXPECT_EQ(first->toIdent(-11), QStringLiteral("crHourGlass"));  // a replaced map stays usable
}
