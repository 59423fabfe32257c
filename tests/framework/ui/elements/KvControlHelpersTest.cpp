/*
 * Runs the control helpers on small local QObject types and checks what ends up in their
 * properties. The helpers cannot know these types, so the values are reached by property name
 * through Qt's meta-object system. The fixture installs a recording UI service before each test
 * and puts the earlier one back afterwards, so a message raised by a helper can be compared as
 * text. The moc include at the end is needed because Q_OBJECT classes are declared in a .cpp file.
 */
#include "UiTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/xml/KvEditPropertiesXml.h"
#include "framework/ui/elements/KvControlHelpers.h"
#include "platform/base/KvHeadlessUiService.h"

#include <gtest/gtest.h>

namespace {

// A button-row item as the controls layer will have it.
class TKvUITestBRItem : public TKvUIElement {
  Q_OBJECT
  Q_PROPERTY(int Width MEMBER width)
  Q_PROPERTY(QString EditProperties MEMBER editProperties)
 public:
  int width = 100;
  QString editProperties;
};

class TestEditProperties : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool ImmediatePost MEMBER immediatePost)
  Q_PROPERTY(int MaxLength MEMBER maxLength)
  Q_PROPERTY(QString ListSource MEMBER listSource)
 public:
  bool immediatePost = false;
  int maxLength = 0;
  QString listSource;
  // updates counts the brackets opened and does not go down; open is begins minus ends, so 0 after
  // a call means the bracket was closed.
  int updates = 0, open = 0;
  Q_INVOKABLE void BeginUpdate() { ++updates, ++open; }
  Q_INVOKABLE void EndUpdate() { --open; }
};

class TestEdit : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Caption MEMBER caption)
  Q_PROPERTY(bool Transparent MEMBER transparent)
  Q_PROPERTY(QObject* Properties READ props)
 public:
  // The object is a member of the edit, so whoever reads Properties must not delete it. The cast
  // is needed because the getter is const while the property hands out a writable QObject.
  QObject* props() const { return const_cast<TestEditProperties*>(&properties); }
  QString caption;
  bool transparent = false;
  TestEditProperties properties;
};

class PlainEdit : public QWidget {
  Q_OBJECT
};

struct RecordingUi : KvHeadlessUiService {
  QStringList texts, captions;
  TModalResult messageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn def,
                             const QString& caption) override {
    texts.append(text);
    captions.append(caption);
    // The answer still comes from the headless service, so recording does not change what the
    // caller sees.
    return KvHeadlessUiService::messageDialog(text, type, buttons, def, caption);
  }
};

class ControlHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<RecordingUi>();
    // Taken before the move empties owned; the pointer stays valid until TearDown uninstalls the
    // service.
    ui = owned.get();
    previous = KvUiService::uninstall();
    KvUiService::install(std::move(owned));
  }
  void TearDown() override {
    // The returned service is dropped here, which frees the RecordingUi. If there was no earlier
    // service, none is installed afterwards.
    KvUiService::uninstall();
    if (previous) KvUiService::install(std::move(previous));
  }
  RecordingUi* ui = nullptr;
  std::unique_ptr<KvUiService> previous;
};

// The ignored ListSource stands before MaxLength, so reading 12 also proves that skipping an entry
// does not end the pass.
const char* kDoc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><ListSource>x</ListSource>"
                   "<MaxLength>12</MaxLength></Root>";

TEST_F(ControlHelpersTest, AWideItemComposesAndIsReported) {
  TKvUITestBRItem item;
  item.SetName("Szukaj");
  item.SetCaption("Szukaj:");
  item.width = 200;
  item.editProperties = QString::fromLatin1(kDoc);
  TestEdit edit;
  ApplyBRItemToControl(&edit, &item);
  // 200 is over the limit of 150 and gets reported, yet it is applied as it is, not cut to 150.
  EXPECT_EQ(edit.width(), 200);
  EXPECT_EQ(edit.caption, "Szukaj:");
  EXPECT_TRUE(edit.transparent);
  EXPECT_EQ(edit.properties.maxLength, 12);
  EXPECT_TRUE(edit.properties.listSource.isEmpty());  // on the ignore list
  EXPECT_TRUE(edit.properties.immediatePost);
  EXPECT_EQ(edit.properties.updates, 1);
  EXPECT_EQ(edit.properties.open, 0);
  ASSERT_EQ(ui->texts.size(), 1);
  EXPECT_EQ(ui->texts[0], QStringLiteral("Błędna szerokość kontrolki (max 150 px) [Szukaj 200]"));
  EXPECT_EQ(ui->captions[0], "Kavrin");
}

TEST_F(ControlHelpersTest, WidthMinusOneKeepsTheControlsWidth) {
  TKvUITestBRItem item;
  item.width = -1;
  PlainEdit edit;  // no Caption, no Transparent, no Properties: left alone
  edit.resize(90, 20);
  ApplyBRItemToControl(&edit, &item);
  EXPECT_EQ(edit.width(), 90);
  EXPECT_TRUE(ui->texts.isEmpty());
}

TEST_F(ControlHelpersTest, LoadEditPropertiesClosesTheBracketOnErrors) {
  TestEditProperties p;
  EXPECT_THROW(LoadEditPropertiesXML("<Root><MaxLength>", &p), EKvError);
  EXPECT_EQ(p.open, 0);
  EXPECT_FALSE(p.immediatePost);
  LoadEditPropertiesXML("   ", &p);  // blank: nothing read, ImmediatePost still set
  EXPECT_TRUE(p.immediatePost);
  // One bracket from the call that threw and one from the blank text, so even a blank document
  // opens and closes the bracket.
  EXPECT_EQ(p.updates, 2);
}

class FakeTableView : public QObject, public IKvGridStyleSlots {
 public:
  std::map<KvGridStyleSlot, QObject*> styles;
  void SetGridStyle(KvGridStyleSlot slot, QObject* style) override { styles[slot] = style; }
};

TEST_F(ControlHelpersTest, StandardGridStylesFillTheSixSlots) {
  std::map<QString, QObject> shared;
  for (const char* n : {"cxsContent", "cxsEven", "cxsOdd", "cxsIncSearch", "cxsSelection", "cxsInactive"})
    shared[QString::fromLatin1(n)].setObjectName(QString::fromLatin1(n));
  // The lambda refers to the local map, so the earlier source must be restored before this test
  // returns. This previous hides the fixture member of the same name.
  auto previous = KvSetGridStyleSource([&](const QString& name) -> QObject* { return &shared[name]; });
  FakeTableView view;
  ApplyStandardGridStyles(&view);
  KvSetGridStyleSource(previous);
  // Must stop the test on failure: indexing a missing slot below would insert a null pointer and
  // then dereference it.
  ASSERT_EQ(view.styles.size(), 6u);
  EXPECT_EQ(view.styles[KvGridStyleSlot::Content]->objectName(), "cxsContent");
  EXPECT_EQ(view.styles[KvGridStyleSlot::ContentEven]->objectName(), "cxsEven");
  EXPECT_EQ(view.styles[KvGridStyleSlot::ContentOdd]->objectName(), "cxsOdd");
  EXPECT_EQ(view.styles[KvGridStyleSlot::IncSearch]->objectName(), "cxsIncSearch");
  EXPECT_EQ(view.styles[KvGridStyleSlot::Selection]->objectName(), "cxsSelection");
  EXPECT_EQ(view.styles[KvGridStyleSlot::Inactive]->objectName(), "cxsInactive");
  QObject plain;
  ApplyStandardGridStyles(&plain);  // a view without the slots: nothing
}

}  // namespace

#include "KvControlHelpersTest.moc"
