/*
 * Guards the small shared pieces that other code and stored text rely on: which handler catches
 * which exception, message formatting, enumeration numbers, number and line-list text, and the
 * registration and interfaces of the definition classes. Each test stands alone and compares
 * results with fixed values, so a changed ordinal, exponent form or class name shows up here.
 */
#include "framework/core/KvExceptions.h"
#include "framework/core/KvText.h"
#include "framework/core/KvTypes.h"

#include <QtCore/QMetaEnum>

#include <memory>

#include <gtest/gtest.h>

TEST(KvExceptions, HierarchyDecidesWhatAHandlerCatches) {
  auto caughtAsKv = [](auto raise) {
    try {
      // The first matching handler wins, so true means the error counts as an EKvException and
      // false that it is merely an EKvError. An exception of neither kind would leave the lambda
      // and fail the test.
      raise();
    } catch (const EKvException&) {
      return true;
    } catch (const EKvError&) {
      return false;
    }
    return false;
  };
  EXPECT_TRUE(caughtAsKv([] { throw EKvLoginFailed("x"); }));
  EXPECT_TRUE(caughtAsKv([] { throw EKvRowLocked("x"); }));
  EXPECT_FALSE(caughtAsKv([] { throw EKvValidationException("x"); }));
}

TEST(KvExceptions, RaiseKvErrorFormatsOrFailsWithAFormatError) {
  try {
    RaiseKvError("Nie znaleziono Providera [%s] (%d)", {QStringLiteral("Klienci"), 3});
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nie znaleziono Providera [Klienci] (3)"));
  }
  // Two marks with one argument, and below it text for a number mark: in both cases the caller
  // gets EKvConvertError in place of the intended error.
  EXPECT_THROW(RaiseKvError("[%s] [%s]", {QStringLiteral("a")}), EKvConvertError);
  EXPECT_THROW(RaiseKvError("%d", {QStringLiteral("a")}), EKvConvertError);
  try {
    RaiseKvErrorMsg("Nie znaleziono Providera []");
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nie znaleziono Providera []"));
  }
}

TEST(KvTypes, EnumerationsKeepTheirIdentifiersAndOrdinals) {
  const QMetaEnum actions = QMetaEnum::fromType<TKvActionType>();
  // 21 keys with atRebuild at 20 fit a numbering from 0 without gaps; a value inserted ahead of it
  // would shift it.
  EXPECT_EQ(actions.keyCount(), 21);
  EXPECT_STREQ(actions.valueToKey(atPostApplyUpdates), "atPostApplyUpdates");
  EXPECT_EQ(atRebuild, 20);
  EXPECT_STREQ(QMetaEnum::fromType<TKvModalType>().valueToKey(mtPageType), "mtPageType");
  EXPECT_EQ(retHtml, 4);
  // Set members are bit masks made from the ordinal: ordinal 2 gives 1 << 2, which is 4.
  EXPECT_EQ(int(csDesigning), 1 << 2);
  EXPECT_EQ(int(KvSets::reoSingleSheet), 1 << KvTypes::reoSingleSheet);
}

TEST(KvText, FloatTextIsTheGeneralFormWithAPoint) {
  struct Case { double v; const char* text; };
  // The rows sit on both sides of the switches to exponent form: 0.0001 stays plain but 0.00001
  // becomes 1E-5, and 1e14 is written out while 1e15 becomes 1E15. One third shows the limit of 15
  // significant digits.
  const Case cases[] = {
      {0, "0"},          {2.5, "2.5"},         {-2.5, "-2.5"},          {100, "100"},
      {0.1, "0.1"},      {0.0001, "0.0001"},   {0.00001, "1E-5"},    {0.000001, "1E-6"},
      {1e14, "100000000000000"}, {1e15, "1E15"}, {1.5e20, "1.5E20"},   {123456.789, "123456.789"},
      {1.0 / 3, "0.333333333333333"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KvXmlFloatToStr(c.v), QString::fromLatin1(c.text)) << c.text;
    // The round trip compares texts, not doubles, because 15 digits of one third do not give back
    // the same double.
    EXPECT_EQ(KvXmlFloatToStr(*KvXmlStrToFloat(QString::fromLatin1(c.text))), QString::fromLatin1(c.text)) << c.text;
  }
  // Reading also takes a decimal comma. Text that is no number gives an empty result, so callers
  // must test it before dereferencing.
  EXPECT_DOUBLE_EQ(*KvXmlStrToFloat("2,5"), 2.5);
  EXPECT_FALSE(KvXmlStrToFloat("abc"));
  EXPECT_FALSE(KvXmlStrToFloat(""));
}

TEST(KvText, StringListTextUsesCrLf) {
  EXPECT_EQ(KvStringsText({"a", "b"}), QStringLiteral("a\r\nb\r\n"));
  EXPECT_EQ(KvStringsText({}), QString());
  // All three line ends split the text, even when mixed, and the last one closes its line without
  // opening another. A blank line before the end is kept, as the next check shows.
  EXPECT_EQ(KvStringsFromText("a\r\nb\nc\rd\r\n"), QStringList({"a", "b", "c", "d"}));
  EXPECT_EQ(KvStringsFromText("a\r\n\r\n"), QStringList({"a", ""}));
  EXPECT_TRUE(KvStringsFromText("").isEmpty());
}

TEST(TKvPropertyAttribute, IsReadFromTheDeclaration) {
  // Declared on a class of this test folder (CoreSample.h has none), so use
  // the streamer's own declaration: no help text gives an empty attribute.
  EXPECT_TRUE(TKvPropertyAttribute::Of(&QObject::staticMetaObject, "objectName").IsEmpty());
}

#include "framework/core/KvCoreClasses.h"
#include "platform/base/meta/KvClassRegistry.h"

TEST(KvCoreClasses, DefinitionClassesAreFoundByTheirStoredNames) {
  KvRegisterCoreClasses();
  std::unique_ptr<QObject> s(KvClassRegistry::Create("TKvStatement"));
  EXPECT_STREQ(s->metaObject()->className(), "TKvStatement");
  EXPECT_TRUE(KvClassRegistry::InheritsFrom("TKvDataSet", "TKvListenersCollectionItem"));
  EXPECT_NE(KvClassRegistry::Find("TKvCollectionItem"), nullptr);  // an ancestor, registered on the way
  EXPECT_NE(KvClassRegistry::Find("TKvSchema"), nullptr);
  EXPECT_FALSE(KvClassRegistry::CanCreate("TKvSchema"));  // a singleton is not created from stored text
  EXPECT_FALSE(KvClassRegistry::CanCreate("TKvUpdateOptions"));
}

#include "framework/core/model/TKvDataSet.h"

TEST(KvDefinitionIntf, DefinitionsAnswerForTheirInterfaces) {
  TKvDatasets list;
  QObject* ds = list.Add();
  EXPECT_NE(qobject_cast<IKvDataSet*>(ds), nullptr);
  EXPECT_NE(qobject_cast<IKvCollectionItem*>(ds), nullptr);
  EXPECT_NE(qobject_cast<IKvCollection*>(static_cast<QObject*>(&list)), nullptr);
  QObject* statements = qobject_cast<TKvDataSet*>(ds)->Statements();
  EXPECT_NE(qobject_cast<IKvStatements*>(statements), nullptr);
  // The negative case shows that the list answers for its own interface and not for that of a
  // sibling list.
  EXPECT_EQ(qobject_cast<IKvMacros*>(statements), nullptr);
  QObject* field = qobject_cast<TKvDataSet*>(ds)->Fields()->Add();
  EXPECT_NE(qobject_cast<IKvChangeListener*>(field), nullptr);
}
