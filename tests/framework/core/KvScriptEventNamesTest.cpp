/*
 * Pins down the text rules that tie scripts to events: a table entry is completed with an element
 * and a field, the finished name decides whether the event is a veto event, and a separate test
 * tells a real script from a blank or template one. The tests share no state.
 */
#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/KvScriptEventNames.h"

#include <gtest/gtest.h>

TEST(KvScriptEventNames, BuildsTheNamesOfEveryKindOfCaller) {
  struct Case {
    QString table, element, field, expected;
  } cases[] = {
      {"_OnClick", "btnZapisz", "", "btnZapisz_OnClick"},
      {"%s_OnKeyDown", "grid", "", "grid_OnKeyDown"},
      {"%s_%s_OnValidate", "grid", "Kwota", "grid_Kwota_OnValidate"},
      {"%s_%s_OnButtonClick", "v", "f", "v_f_OnButtonClick"},
      {"BeforePost", "ignored", "", "BeforePost"},
      {"GETDEFAULTVALUE", "", "", "GETDEFAULTVALUE"},
      // A placeholder inside a name is not expanded again.
      {"%s_%s_OnDblClick", "a%s", "b", "a%s_b_OnDblClick"},
  };
  // A leading underscore is appended to the element, %s marks are filled in order, and an entry
  // with neither comes back as it is, so "ignored" leaves no trace.
  for (const Case& c : cases) EXPECT_EQ(KvScriptEventName::resolve(c.table, c.element, c.field), c.expected) << c.table.toStdString();
  EXPECT_EQ(KvScriptEventName::element("btnOK", "Click"), "btnOK_OnClick");
  EXPECT_EQ(KvScriptEventName::viewField("grid", "Kwota", "Validate"), "grid_Kwota_OnValidate");
}

TEST(KvScriptEventNames, VetoEvents) {
  for (const char* n : {"BeforePost", "beforedelete", "BeforeEdit", "BeforeInsert", "grid_Kwota_OnValidate", "Kwota_onvalidate"})
    EXPECT_TRUE(KvScriptEventName::isVeto(QString::fromLatin1(n))) << n;
  for (const char* n : {"AfterPost", "BeforeScroll", "btnOK_OnClick", "OnValidateX"})
    EXPECT_FALSE(KvScriptEventName::isVeto(QString::fromLatin1(n))) << n;
}

TEST(KvScriptTemplateRule, TemplateAndBlankAreAbsent) {
  EXPECT_FALSE(KvScriptIsPresent("begin\r\n\r\nend."));
  EXPECT_FALSE(KvScriptIsPresent(""));
  EXPECT_FALSE(KvScriptIsPresent(" \r\n\t"));
  // Near misses of the template count as scripts.
  EXPECT_TRUE(KvScriptIsPresent("begin end."));
  EXPECT_TRUE(KvScriptIsPresent("begin\r\nend."));
  EXPECT_TRUE(KvScriptIsPresent("begin\n\nend."));
}
