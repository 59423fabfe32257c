// A typecast that lies: a member registered on a class is not called with an
// object of another class.

#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptErrors.h"

#include <QtCore/QObject>

#include <gtest/gtest.h>

namespace {

// Compiles one script function that casts its TObject argument to TFoo and calls Bar on it, then
// passes in three plain QObjects. An object carries its script class in the dynamic property
// kvScriptClass, so the first two are TFoo and its descendant TFooChild, while the third has no
// such property. The two related objects must reach the native handler and return its 1. The third
// must end in a KvScriptError raised before the handler runs.
TEST(KvScriptWrongClass, ARegisteredMemberRefusesAnObjectOfAnotherClass) {
  KvScriptEngine e;
  int calls = 0;
  KvScriptClass* foo = e.addClass(QStringLiteral("TFoo"), QStringLiteral("TObject"));
  foo->addMethod(QStringLiteral("function Bar: Integer"),
                 [&calls](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs&) -> QVariant {
                   ++calls;
                   return 1;
                 });
  // Registers no Bar of its own, so the call on a child object has to find the method through the
  // parent class.
  e.addClass(QStringLiteral("TFooChild"), QStringLiteral("TFoo"));
  QObject good, child, other;
  good.setProperty("kvScriptClass", QStringLiteral("TFoo"));
  child.setProperty("kvScriptClass", QStringLiteral("TFooChild"));
  e.addObject(QStringLiteral("GOOD"), &good);
  e.addObject(QStringLiteral("CHILD"), &child);
  e.addObject(QStringLiteral("OTHER"), &other);
  e.setText(QStringLiteral(
      "function A(const O: TObject): Integer; begin Result := TFoo(O).Bar; end;\n"
      "begin end."));
  ASSERT_TRUE(e.compile()) << e.errorMessage().toStdString();
  EXPECT_EQ(e.callFunction(QStringLiteral("A"), QVariantList{QVariant::fromValue<QObject*>(&good)}).toInt(), 1);
  EXPECT_EQ(e.callFunction(QStringLiteral("A"), QVariantList{QVariant::fromValue<QObject*>(&child)}).toInt(), 1);
  try {
    e.callFunction(QStringLiteral("A"), QVariantList{QVariant::fromValue<QObject*>(&other)});
    FAIL() << "the lying typecast reached the handler";
  } catch (const KvScriptError& err) {
    EXPECT_EQ(err.className(), QStringLiteral("EInvalidCast"));
    EXPECT_TRUE(err.message().contains(QStringLiteral("TFoo"))) << err.message().toStdString();
  }
  // Two runs, from the good and the child object; the refused call must not have added a third.
  EXPECT_EQ(calls, 2);
  // The same node with a right object again works (nothing wrong was cached).
  EXPECT_EQ(e.callFunction(QStringLiteral("A"), QVariantList{QVariant::fromValue<QObject*>(&good)}).toInt(), 1);
}

}  // namespace
