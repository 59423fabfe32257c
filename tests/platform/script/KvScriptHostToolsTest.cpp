// Identifier aliases and replacing a registered object in place.

#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptHostTools.h"
#include "platform/script/KvScriptLists.h"

#include <QtCore/QObject>

#include <gtest/gtest.h>

namespace {

TEST(KvScriptHostTools, AliasesRenameWholeIdentifiersOnly) {
  KvScriptEngine e;
  e.addType(QStringLiteral("TNewName"), KvScriptEngine::BaseKind::Integer);
  kvScriptSetIdentifierAliases(e, {{QStringLiteral("TOldName"), QStringLiteral("TNewName")}});
  // The lower-case toldname must still match the alias, while TOldNameX, the string literal and
  // the brace comment stay as written. A plain text replacement would turn the literal into
  // 'TNewName', and S would then return the wrong text.
  const QString text = QStringLiteral(
      "var A: toldname;\n"
      "    TOldNameX: Integer;\n"
      "function S: string;\n"
      "begin\n"
      "  Result := 'TOldName'; { TOldName }\n"
      "end;\n"
      "begin\n"
      "end.");
  e.setText(text);
  ASSERT_TRUE(e.compile()) << e.errorMessage().toStdString();
  // The engine gives back the text the host set, with toldname still in it, even though A was
  // compiled with the type TNewName.
  EXPECT_EQ(e.text(), text);
  EXPECT_EQ(e.findLocal(QStringLiteral("A"))->typeName, QStringLiteral("TNewName"));
  EXPECT_TRUE(e.findLocal(QStringLiteral("TOldNameX")));
  EXPECT_EQ(e.callFunction(QStringLiteral("S")).toString(), QStringLiteral("TOldName"));

  // Positions are those of the text as written, even where an alias differs
  // in length from its name.
  kvScriptSetIdentifierAliases(e, {{QStringLiteral("Ab"), QStringLiteral("LongerName")}});
  // The semicolon is at column 13 of the third line as written. Counted after Ab had grown into
  // the ten-letter LongerName it would be 21. LongerName is declared so that the missing operand
  // is the only error left to report.
  e.setText(QStringLiteral("var X, LongerName: Integer;\nbegin\n  X := Ab + ;\nend."));
  ASSERT_FALSE(e.compile());
  EXPECT_EQ(e.errorLine(), 3);
  EXPECT_EQ(e.errorCol(), 13);
}

TEST(KvScriptHostTools, ReplacingAnObjectKeepsCompiledCodeCurrent) {
  KvScriptEngine parent;
  // Scripts see published properties only (objectName is not one).
  KvScriptStringList first, second;
  first.setCommaText(QStringLiteral("first"));
  second.setCommaText(QStringLiteral("second"));
  parent.addObject(QStringLiteral("CURRENT"), &first);
  KvScriptEngine child;
  // CURRENT is registered with the parent alone, so the child can compile N only by finding the
  // name through this link.
  child.setParent(&parent);
  child.setText(QStringLiteral("function N: string; begin Result := CURRENT.CommaText; end; begin end."));
  ASSERT_TRUE(child.compile()) << child.errorMessage().toStdString();
  EXPECT_EQ(child.callFunction(QStringLiteral("N")).toString(), QStringLiteral("first"));
  const int itemsBefore = parent.items().size();
  EXPECT_TRUE(kvScriptReplaceObject(parent, QStringLiteral("current"), &second));
  // The child is not compiled again between the two calls. Compiled code that had kept a pointer
  // to the first list would still answer 'first' here.
  EXPECT_EQ(child.callFunction(QStringLiteral("N")).toString(), QStringLiteral("second"));
  // The new object takes over the existing entry, so the parent's item count must not grow.
  EXPECT_EQ(parent.items().size(), itemsBefore);

  // A name not registered yet is added; a constant is left alone.
  EXPECT_TRUE(kvScriptReplaceObject(parent, QStringLiteral("OTHER"), &first));
  EXPECT_TRUE(parent.find(QStringLiteral("OTHER")));
  parent.addConst(QStringLiteral("K"), QStringLiteral("Integer"), 1);
  EXPECT_FALSE(kvScriptReplaceObject(parent, QStringLiteral("K"), &first));
  EXPECT_EQ(parent.variable(QStringLiteral("K")).toInt(), 1);
}

}  // namespace
