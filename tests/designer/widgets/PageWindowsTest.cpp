/*
 * Tests two designer windows: the page script window and the properties editor form. The script
 * tests put text into the code memo, then compile, save or close, and look at the page, the
 * actions and the scripted UI messages; the page's script changes only through Save. The form
 * tests name an editor class, change the properties object built for it, and feed the XML obtained
 * after Accept into a second form. Editor classes are registered before a form is made.
 */
#include "designer/TKvSchemaEditorPagesPagePropertiesFrm.h"
#include "designer/TKvSchemaEditorPropertiesEditorForm.h"
#include "designer/widgets/KvScriptEditor.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/editors/KvSystemEditorClasses.h"
#include "platform/widgets/editors/KvEditorClasses.h"
#include "platform/widgets/propertygrid/KvPropertyGrid.h"
#include "platform/widgets/editors/KvLookupEdits.h"
#include "platform/widgets/editors/KvOtherEditProperties.h"
#include "scripting/KvScripting.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvUIPage.h"

#include "KvShellTestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QTextBlock>
#include <QtWidgets/QApplication>

namespace {

// scope is declared before page, so it is set up first and torn down last. SetUp runs once both
// members exist, and each test gets a fresh page.
class PageScriptWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KvScripting::install();
    KvRegisterPageClasses();
    page.SetName(QStringLiteral("KONTRAHENCI"));
    page.SetScript(QStringLiteral("begin\nend."));
    // Comes after the two setters, so the page starts out unmodified whatever they did to the
    // flag.
    page.SetModified(false);
  }
  KvShellTestScope scope;
  TKvUIPage page;
};

}  // namespace

TEST_F(PageScriptWindowTest, ASetVisibleScriptCompilesWithoutAForm) {
  TKvSchemaEditorPagesPagePropertiesFrm w(nullptr, &page);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("TKvUIPage - właściwości"));
  // Nothing has been typed yet, so there is nothing to save.
  EXPECT_FALSE(w.actSave()->Enabled());
  // No form with a GridView1 exists in this test; the script still has to compile, since the name
  // is only a string argument.
  w.CodeMemo()->setPlainText(
      QStringLiteral("procedure Hide;\nbegin\n  SetVisible('GridView1', False);\nend;\n\nbegin\n  Hide;\nend."));
  w.Compile();
  EXPECT_EQ(scope.ui().texts(), QStringList({"Skompilowane prawidłowo"}));
  // The compile action goes off after a success and stays on after an error, as the next test
  // shows.
  EXPECT_FALSE(w.actCompile()->Enabled());
  // Line numbers count from 1, so 0 means that no line is marked.
  EXPECT_EQ(w.CodeMemo()->ErrorLine(), 0);
  // Compiling never runs it and never stores it.
  EXPECT_EQ(page.Script(), QStringLiteral("begin\nend."));
}

TEST_F(PageScriptWindowTest, AnErrorIsShownWithItsPlaceAndTheLineMarked) {
  TKvSchemaEditorPagesPagePropertiesFrm w(nullptr, &page);
  w.resize(600, 400);
  w.show();
  w.CodeMemo()->setPlainText(QStringLiteral("begin\n  x := 1;\n  SetVisible('A', True)\n  y := ;\nend."));
  QApplication::processEvents();
  w.Compile();
  ASSERT_EQ(scope.ui().texts().size(), 1);
  const QString text = scope.ui().texts().first();
  // The message ends with the place in square brackets, the line number first and followed by a
  // colon.
  EXPECT_TRUE(text.contains(QStringLiteral(" [")) && text.endsWith(QLatin1Char(']'))) << text.toStdString();
  const int line = w.CodeMemo()->ErrorLine();
  EXPECT_GE(line, 2);
  EXPECT_TRUE(text.contains(QStringLiteral("[%1:").arg(line))) << text.toStdString();
  // Block numbers count from 0 and error lines from 1, hence the + 1: the cursor has moved to the
  // reported line.
  EXPECT_EQ(w.CodeMemo()->textCursor().blockNumber() + 1, line);
  EXPECT_TRUE(w.actCompile()->Enabled());
  // The marked line shows on screen, in the gutter and the text.
  KvScriptEditor* memo = w.CodeMemo();
  // Lets pending layout and paint work finish, so the positions measured below match the grabbed
  // picture.
  QApplication::processEvents();
  const QImage shot = memo->grab().toImage();
  // cursorRect is relative to the viewport while the picture covers the whole editor, so the next
  // line adds the viewport's top to get a row in the picture.
  const QRect r = memo->cursorRect(QTextCursor(memo->document()->findBlockByNumber(line - 1)));
  const int y = r.center().y() + memo->viewport()->geometry().top();
  EXPECT_EQ(shot.pixelColor(memo->Gutter()->geometry().left() + 1, y), KvScriptEditor::ErrorLineColor());
  // Sampled at the far right, beyond the end of the short script lines, so no letter covers the
  // background.
  EXPECT_EQ(shot.pixelColor(memo->viewport()->geometry().right() - 2, y), KvScriptEditor::ErrorLineColor());
  w.setModalResult(mrCancel);
}

TEST_F(PageScriptWindowTest, SavingStoresTheScriptAndAFurtherEditAsksOnClose) {
  TKvSchemaEditorPagesPagePropertiesFrm w(nullptr, &page);
  w.show();
  const QString script = QStringLiteral("begin\n  SetVisible('A', True);\nend.");
  w.CodeMemo()->setPlainText(script);
  EXPECT_TRUE(w.actSave()->Enabled());
  w.Save();
  EXPECT_EQ(page.Script(), script);
  // Changed stays true after saving although the save action is off again: it tells that the page
  // was changed, not that an edit is pending.
  EXPECT_TRUE(w.Changed());
  EXPECT_FALSE(w.actSave()->Enabled());
  w.CodeMemo()->insertPlainText(QStringLiteral("// more"));
  // The answer is queued first because close asks its question at once. No keeps the window open.
  scope.ui().answer(mbNo);
  w.close();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(scope.ui().texts(), QStringList({"Niezapisane dane\r\nczy zamknąć okno?"}));
  scope.ui().answer(mbYes);
  w.close();
  EXPECT_FALSE(w.isVisible());
  // Yes drops the edit made after Save, so the page keeps the script as it was saved.
  EXPECT_EQ(page.Script(), script);
}

TEST_F(PageScriptWindowTest, AfterSaveAloneItClosesWithoutAsking) {
  TKvSchemaEditorPagesPagePropertiesFrm w(nullptr, &page);
  w.show();
  w.CodeMemo()->setPlainText(QStringLiteral("begin end."));
  w.Save();
  w.close();
  EXPECT_FALSE(w.isVisible());
  // No answer was queued and no text was shown, so closing asked nothing once the edit had been
  // saved.
  EXPECT_TRUE(scope.ui().texts().isEmpty());
}

TEST(PropertiesEditorFormTest, CheckBoxSettingsRoundTrip) {
  KvShellTestScope scope;
  KvRegisterEditorClasses();
  // Declared outside the block so the text outlives the first form; the second form has only this
  // XML to restore the settings from.
  QString xml;
  {
    TKvSchemaEditorPropertiesEditorForm w(nullptr, QStringLiteral("TcxCheckBox"), QString());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Properties Editor"));
    EXPECT_EQ(w.EditItem()->geometry().topLeft(), QPoint(8, 30));
    EXPECT_EQ(w.EditItem()->width(), 100);
    auto* p = qobject_cast<TcxCheckBoxProperties*>(w.ActiveProperties());
    ASSERT_NE(p, nullptr);
    p->setProperty("AllowGrayed", true);
    p->setProperty("Caption", QStringLiteral("Tylko aktywne"));
    w.show();
    // The form has to be shown and laid out before the inspector's geometry means anything.
    QApplication::processEvents();
    EXPECT_EQ(w.Inspector()->width(), 276);
    // QRect::right() is the last pixel inside the rectangle, so touching the right edge of the
    // form means width minus 1.
    EXPECT_EQ(w.Inspector()->geometry().right(), w.width() - 1);
    w.Accept();
    xml = w.EditProperties();
  }
  // Bar items name the settings class itself.
  TKvSchemaEditorPropertiesEditorForm again(nullptr, QStringLiteral("TcxCheckBoxProperties"), xml);
  auto* p = qobject_cast<TcxCheckBoxProperties*>(again.ActiveProperties());
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->property("AllowGrayed").toBool());
  EXPECT_EQ(p->property("Caption").toString(), QStringLiteral("Tylko aktywne"));
}

TEST(PropertiesEditorFormTest, EmptyGivesDefaultsAndCancelKeepsTheText) {
  KvShellTestScope scope;
  KvRegisterEditorClasses();
  TKvSchemaEditorPropertiesEditorForm w(nullptr, QStringLiteral("TcxCheckBox"), QString());
  TcxCheckBoxProperties defaults;
  auto* p = qobject_cast<TcxCheckBoxProperties*>(w.ActiveProperties());
  ASSERT_NE(p, nullptr);
  // Compares with a freshly built object and not with fixed values, so the check follows the class
  // if its defaults change.
  for (const char* name : {"AllowGrayed", "DisplayChecked", "DisplayUnchecked", "NullStyle", "ValueChecked"})
    EXPECT_EQ(p->property(name), defaults.property(name)) << name;
  w.Accept();
  // The defaults' document reads back as the defaults.
  TKvSchemaEditorPropertiesEditorForm back(nullptr, QStringLiteral("TcxCheckBox"), w.EditProperties());
  auto* q = qobject_cast<TcxCheckBoxProperties*>(back.ActiveProperties());
  ASSERT_NE(q, nullptr);
  for (const char* name : {"AllowGrayed", "DisplayChecked", "DisplayUnchecked", "NullStyle"})
    EXPECT_EQ(q->property(name), defaults.property(name)) << name;
  // Two blanks stand for text that a rewrite would alter. After cancel they must come back
  // unchanged, neither trimmed nor replaced by a document of defaults.
  TKvSchemaEditorPropertiesEditorForm cancelled(nullptr, QStringLiteral("TcxCheckBox"), QStringLiteral("  "));
  cancelled.setModalResult(mrCancel);
  EXPECT_EQ(cancelled.EditProperties(), QStringLiteral("  "));
}

TEST(PropertiesEditorFormTest, IgnoredNamesAreNeverWritten) {
  KvShellTestScope scope;
  KvRegisterEditorClasses();
  KvRegisterSystemEditorClasses();
  TKvSchemaEditorPropertiesEditorForm w(nullptr, QStringLiteral("TKvLookupComboBox"), QString());
  QObject* p = w.ActiveProperties();
  ASSERT_NE(qobject_cast<TcxLookupComboBoxProperties*>(p), nullptr);
  p->setProperty("ListFieldNames", QStringLiteral("NAZWA"));
  p->setProperty("KeyFieldNames", QStringLiteral("ID"));
  w.Accept();
  const QString xml = w.EditProperties();
  // Shows first that the document holds properties at all; an empty one would pass the loop below
  // without proving anything.
  EXPECT_TRUE(xml.contains(QStringLiteral("KeyFieldNames"))) << xml.toStdString();
  // The opening bracket ties the search to the start of an element name, so an ignored name inside
  // a value doesn't count. Longer element names that begin with an ignored one do count.
  for (const QString& name : TKvSchemaEditorPropertiesEditorForm::WriteIgnored())
    EXPECT_FALSE(xml.contains(QLatin1Char('<') + name, Qt::CaseInsensitive)) << name.toStdString();
}

TEST(PropertiesEditorFormTest, AnUnknownClassGivesATextEditorAndBadXmlStopsTheWindow) {
  KvShellTestScope scope;
  KvRegisterEditorClasses();
  TKvSchemaEditorPropertiesEditorForm w(nullptr, QStringLiteral("TNoSuchEdit"), QString());
  // Compares the exact class name, since qobject_cast would also accept a class derived from it.
  EXPECT_EQ(w.ActiveProperties()->metaObject()->className(), QByteArray("TcxTextEditProperties"));
  // Neither AllowGrayed nor Root is closed. The constructor itself throws, so no half-filled form
  // comes into being.
  EXPECT_ANY_THROW(TKvSchemaEditorPropertiesEditorForm(nullptr, QStringLiteral("TcxCheckBox"),
                                                       QStringLiteral("<Root><AllowGrayed>")));
}
