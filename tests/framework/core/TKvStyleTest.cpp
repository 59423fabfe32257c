/*
 * Checks which attributes of a style take effect and how the style manager's list is stored. A
 * style keeps a set of assigned values; the font can be set and is written only while it is in
 * that set, whereas setting a colour adds that colour to it. The manager is a singleton, so its
 * list is shared state that the test has to empty again.
 */
#include "framework/core/model/TKvStyle.h"
#include "framework/core/xml/TKvXMLStreamer.h"

#include <gtest/gtest.h>

namespace {

struct StylesCleared {
  // Runs on leaving the scope, also when an ASSERT ends the test early, so styles do not leak into
  // later tests through the shared manager.
  ~StylesCleared() { StyleManager()->Styles()->Clear(); }
};

}  // namespace

TEST(TKvStyle, FontOnlyWhileAssigned) {
  TKvStyles styles;
  TKvStyle* s = styles.Add();
  TFont bold;
  bold.SetStyle(KvFontEnums::fsBold);
  // The style has not assigned a font yet, so this call is ignored without an error. The same call
  // takes effect once svFont is set.
  s->SetFont(&bold);
  EXPECT_FALSE(s->Font()->Style().testFlag(KvFontEnums::fsBold));
  TKvXMLStreamer streamer;
  EXPECT_FALSE(streamer.ToXml(s).contains("<Font"));
  s->SetAssignedValues(KvDef::svFont);
  s->SetFont(&bold);
  EXPECT_TRUE(s->Font()->Style().testFlag(KvFontEnums::fsBold));
  EXPECT_TRUE(streamer.ToXml(s).contains("<Font Type=\"TFont\">"));
}

TEST(TKvStyleManager, DocumentOfTheStyles) {
  StylesCleared cleared;
  TKvStyleManager* m = StyleManager();
  EXPECT_EQ(TKvSingleton::Instance<TKvStyleManager>(), m);
  TKvXMLStreamer streamer;
  EXPECT_EQ(streamer.ToXml(m).toStdString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root/>");

  TKvStyle* s = m->Styles()->Add();
  s->SetName("Czerwony");
  s->SetColor(clRed);
  s->SetTextColor(0x123456);
  // Only svFont is added by hand. The document below also lists svColor and svTextColor, which the
  // two colour setters put in themselves. Without the OR those would be lost.
  s->SetAssignedValues(s->AssignedValues() | KvDef::svFont);
  s->Font()->SetName("Arial");
  s->Font()->SetSize(10);
  s->Font()->SetStyle(KvFontEnums::fsBold | KvFontEnums::fsItalic);
  const QByteArray xml = streamer.ToXml(m);
  EXPECT_EQ(xml.toStdString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><Styles Type=\"TKvStyles\"><Item0>"
            "<AssignedValues>[svColor,svFont,svTextColor]</AssignedValues><Color>clRed</Color>"
            "<Font Type=\"TFont\"><Charset>1</Charset><Color>clWindowText</Color><Height>-13</Height>"
            "<Name>Arial</Name><Size>10</Size><Style>[fsBold,fsItalic]</Style></Font>"
            "<Name>Czerwony</Name><TextColor>1193046</TextColor></Item0></Styles></Root>");

  // Read back: the font lands in the style's own font object, and both
  // colours end assigned because both are always written.
  m->Styles()->Clear();
  // Reading fills the manager's existing list. The repeated write must give the same bytes, which
  // also covers attributes not checked one by one.
  streamer.FromXml(m, xml);
  ASSERT_EQ(m->Styles()->Count(), 1);
  TKvStyle* r = m->Styles()->Items(0);
  EXPECT_EQ(r->Color(), clRed);
  EXPECT_EQ(r->Font()->Name(), QStringLiteral("Arial"));
  EXPECT_EQ(r->Font()->Size(), 10);
  EXPECT_EQ(streamer.ToXml(m), xml);

  TKvStyles plain;
  TKvStyle* p = plain.Add();
  p->SetName("Zwykly");
  TKvStyles target;
  TKvStyle* t = target.Add();
  // The source has no colour assigned, but the target ends with both flags, because reading goes
  // through the setters. Assigned values are therefore not preserved for such a style.
  streamer.FromXml(t, streamer.ToXml(p));
  EXPECT_EQ(t->AssignedValues(), KvDef::svColor | KvDef::svTextColor);

  // A document without styles leaves the list as it is.
  streamer.FromXml(m, "<Root/>");
  EXPECT_EQ(m->Styles()->Count(), 1);
}
