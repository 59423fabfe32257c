// The definitions of the document views (rich text, PDF): their stored
// form, Assign, change reports, children, and where they can be composed.

#include "ViewTestSupport.h"
#include "KvFixturePageForm.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/elements/TKvUISimpleItems.h"
#include "framework/ui/views/pdf/TKvUIPDFView.h"
#include "framework/ui/views/richtext/TKvUIRichEditView.h"

#include <gtest/gtest.h>

// Empty on purpose: the class only carries the type parameter, and each test makes its own views
// of TypeParam.
template <class T>
class DocumentViewDefinition : public ::testing::Test {};
using DocumentViewKinds = ::testing::Types<TKvUIRichEditView, TKvUIPDFView>;
// Runs every TYPED_TEST below once for each listed type, so a check added there applies to both
// kinds of view.
TYPED_TEST_SUITE(DocumentViewDefinition, DocumentViewKinds);

namespace {
// Overloads choose the expected text by the view's static type. A kind added to DocumentViewKinds
// needs its own overload here.
QString descriptionOf(const TKvUIRichEditView&) { return QStringLiteral("RichEditView"); }
QString descriptionOf(const TKvUIPDFView&) { return QStringLiteral("PDFView"); }
}  // namespace

TYPED_TEST(DocumentViewDefinition, DefaultsStoredFormAndAssign) {
  TypeParam view;
  EXPECT_EQ(view.GetClassDescription(), descriptionOf(view));
  EXPECT_EQ(view.AlignVert(), KvUi::avClient);
  EXPECT_TRUE(view.Active());
  EXPECT_TRUE(view.ReadOnly());
  EXPECT_FALSE(view.FocusOnEdit());
  view.SetName(QStringLiteral("dokument"));
  view.SetDataset(QStringLiteral("Produkty"));
  view.SetField(QStringLiteral("karta_pdf"));
  // The default is True, so False is the value that has to be written, read back and copied.
  view.SetReadOnly(false);

  TKvXMLStreamer streamer;
  const QByteArray xml = streamer.ToXml(&view);
  EXPECT_TRUE(xml.contains("<Field>karta_pdf</Field>")) << xml.constData();
  EXPECT_TRUE(xml.contains("<Dataset>Produkty</Dataset>")) << xml.constData();
  EXPECT_TRUE(xml.contains("<ReadOnly>False</ReadOnly>")) << xml.constData();
  // Defaults are not written.
  EXPECT_FALSE(xml.contains("<AlignVert>")) << xml.constData();
  EXPECT_FALSE(xml.contains("<Active>")) << xml.constData();

  TypeParam back;
  streamer.FromXml(&back, xml);
  EXPECT_EQ(back.Field(), QStringLiteral("karta_pdf"));
  // A new view is read-only, so False here can only come from the XML.
  EXPECT_FALSE(back.ReadOnly());

  TypeParam copy;
  copy.Assign(&view);
  EXPECT_EQ(copy.Field(), QStringLiteral("karta_pdf"));
  EXPECT_EQ(copy.StoredDataset(), QStringLiteral("Produkty"));
  EXPECT_FALSE(copy.ReadOnly());
}

TYPED_TEST(DocumentViewDefinition, ADifferentFieldIsALightChangeOfThePage) {
  TKvUITestViewPage page;
  auto* view = new TypeParam(&page);
  page.AddElement(view);
  // Changes are reported while the schema is designed.
  KvViewSchemaStates states(true, false);
  const int before = page.modified;
  view->SetField(QStringLiteral("karta_pdf"));
  // Exactly one report for a change, and none when the same field is set again.
  EXPECT_EQ(page.modified, before + 1);
  view->SetField(QStringLiteral("karta_pdf"));
  EXPECT_EQ(page.modified, before + 1);
}

TYPED_TEST(DocumentViewDefinition, AcceptsNoChildren) {
  TypeParam view;
  TKvUILabel label;
  // The first call gives the validator class and the second makes the validator, which is then
  // asked about a label as a sample child.
  EXPECT_FALSE(view.GetValidatorClass()()->ValidateItem(&view, &label));
}

TYPED_TEST(DocumentViewDefinition, ComposingNeedsADataSourceAndALayoutGroup) {
  TypeParam view;
  view.SetName(QStringLiteral("dokument"));
  KvFixturePageForm form;
  try {
    // The parent is a proper layout group here, so the missing data source is the only thing to
    // complain about.
    view.Compose(form.layout->root());
    FAIL() << "no data source";
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Niezdefiniowana właściwość Dataset dla widoku [dokument]"));
  }
  // With the data source named, the second attempt gets past the first check and fails on the
  // parent, a plain QObject.
  view.SetDataset(QStringLiteral("Produkty"));
  QObject notAGroup;
  try {
    view.Compose(&notAGroup);
    FAIL() << "no layout group";
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Widok [dokument] można umieścić tylko w grupie układu"));
  }
  // Neither failed attempt may leave a control behind.
  EXPECT_EQ(view.Control(), nullptr);
}
