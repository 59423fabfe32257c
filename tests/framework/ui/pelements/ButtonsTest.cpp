/*
 * Tests page buttons at three levels: bare elements whose setters are read straight back, elements
 * composed into widgets on a test form, and the KvButton widget alone. The composed tests share
 * one path: a row and its buttons are added to a page, compose() builds their layout items,
 * widgets and actions and shows the form, and then Button(), Action() and LayoutItem() are
 * inspected. Where the enabled state depends on a handler, link or provider, UpdateActions() on
 * the form's action list comes before the check. The glyph root and the touch mode are static
 * settings, so tests that change them put them back at the end.
 */
#include "PageElementsSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/ui/actions/KvProviderActions.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/elements/KvGlyphFiles.h"
#include "framework/ui/elements/TKvUIActionButton.h"
#include "framework/ui/elements/TKvUIButton.h"
#include "framework/ui/elements/TKvUIButtonRow.h"
#include "framework/ui/gui/KvGuiImageList.h"
#include "platform/base/KvShortCut.h"
#include "platform/widgets/buttons/KvButton.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using Page = KvElementsTestPage;

TEST(ActionButtonTest, ActionTypeFillsCaptionHintAndShortcut) {
  struct Case {
    TKvActionType type;
    const char* caption;
    const char* hint;
    const char* shortcut;
  };
  // The atRefresh row expects an empty caption but still a hint and F5, so a type may fill only
  // some of the three properties.
  const Case cases[] = {
      {atInsert, "Nowy", "Nowy rekord w tabeli", "Ctrl+Ins"},
      {atEdit, "Modyfikuj", "Edycja tabeli", "F2"},
      {atDelete, "Usuń", "Usuń rekord z tabeli", "Ctrl+Del"},
      {atPost, "Zapisz", "Zapisz zmiany do bazy danych", "F9"},
      {atFormClose, "Zamknij", "Zamknij bieżące okno", "Esc"},
      {atPostAndFormClose, "Zapisz i zamknij", "Zapisz zmiany do bazy danych i zamknij bieżące okno", "Ctrl+Enter"},
      {atRefresh, "", "Odśwież bieżącą tabelę", "F5"},
  };
  for (const Case& c : cases) {
    TKvUIActionButton b;
    b.SetActionType(atNext);  // a type without defaults first
    b.SetActionType(c.type);
    // Captions and hints hold Polish letters and are decoded as UTF-8; the shortcut names are
    // plain ASCII, so Latin-1 is enough for them.
    EXPECT_EQ(b.Caption(), QString::fromUtf8(c.caption)) << c.caption;
    EXPECT_EQ(b.Hint(), QString::fromUtf8(c.hint)) << c.caption;
    EXPECT_EQ(kvShortCutToText(TShortCut(b.ShortCut())), QString::fromLatin1(c.shortcut)) << c.caption;
  }
  // A copy keeps the copied caption.
  TKvUIActionButton a, copy;
  a.SetActionType(atDelete);
  a.SetCaption("Skasuj");
  // Assign has to carry over both the type and the changed caption. If the defaults of atDelete
  // won over the copied text, the caption would read "Usuń" and not "Skasuj".
  copy.Assign(&a);
  EXPECT_EQ(copy.Caption(), "Skasuj");
  EXPECT_EQ(copy.ActionType(), atDelete);
}

TEST(ActionButtonTest, ReadingAStoredTypeKeepsTheStoredCaption) {
  TKvUIActionButton b;
  b.SetCaption("Własny");
  {
    // While this scope lives the element counts as being read, so setting the type brings in no
    // defaults. Outside it atPost would give the shortcut F9; here the shortcut stays 0, which
    // means none.
    KvElementReadScope reading(&b);
    b.SetActionType(atPost);
  }
  EXPECT_EQ(b.Caption(), "Własny");
  EXPECT_EQ(b.ShortCut(), 0);
}

TEST(ActionButtonTest, TheTypeIsStoredByNameAndReadBack) {
  TKvUIActionButton b;
  b.SetName("Zapisz");
  b.SetActionType(atPostApplyUpdates);
  b.SetDataset("ZAMOWIENIA");
  TKvXMLStreamer streamer;
  const QByteArray xml = streamer.ToXml(&b);
  EXPECT_TRUE(xml.contains("atPostApplyUpdates")) << xml.toStdString();
  TKvUIActionButton read;
  {
    // The reading scope lets the stored values stand as they come from the XML, whatever order the
    // properties arrive in.
    KvElementReadScope reading(&read);
    TKvXMLStreamer().FromXml(&read, xml);
  }
  EXPECT_EQ(read.ActionType(), atPostApplyUpdates);
  EXPECT_EQ(read.Dataset(), "ZAMOWIENIA");
  EXPECT_EQ(read.Caption(), b.Caption());
}

TEST(ActionTypeTest, UnknownTypeIsRefused) {
  EXPECT_NE(GetActionClass(atRebuild), nullptr);
  try {
    // FAIL() leaves the test by returning and not by throwing an EKvException, so the catch below
    // cannot hide a missing error.
    GetActionClass(21);
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), "Nie zaimplementowana akcja typu [21]");
  }
}

TEST(CustomButtonTest, WidthAbove100IsRefusedWithAWarning) {
  // Replaces the UI service for this test, so it must exist before SetWidth() raises the warning
  // that it records.
  KvRecordingUi ui;
  TKvUIButton b;
  b.SetWidth(101);
  // The refused 101 is not cut down to 100: the button keeps its default width of 75. The limit
  // itself is allowed, so 100 is stored later and the number of warnings stays at 1.
  EXPECT_EQ(b.Width(), 75);
  // An assertion and not an expectation, because the next lines read the first call and an empty
  // list has none.
  ASSERT_EQ(ui.service->calls().size(), 1);
  EXPECT_EQ(ui.service->calls()[0].text, "Przekroczona maksymalna szerokość przycisku (100 px)");
  EXPECT_EQ(ui.service->calls()[0].caption, "Kavrin");
  b.SetWidth(100);
  EXPECT_EQ(b.Width(), 100);
  EXPECT_EQ(ui.service->calls().size(), 1);
}

// The setter called last wins: the glyph resets index 4 to -1, and then index 3 empties the glyph.
TEST(CustomButtonTest, GlyphAndImageIndexExcludeEachOther) {
  TKvUIButton b;
  b.SetImageIndex(4);
  b.SetGlyph("img/a.png");
  EXPECT_EQ(b.ImageIndex(), -1);
  b.SetImageIndex(3);
  EXPECT_EQ(b.Glyph(), "");
}

TEST(CustomButtonTest, GlyphPathsStayInTheProgramFolder) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("img");
  QPixmap red(8, 8);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(dir.filePath("img/ok.png")));
  // Glyph names are resolved against this static root, which is cleared at the end so that later
  // tests do not look in the deleted temporary folder.
  KvGlyphFiles::SetRoot(dir.path());
  {
    // In the designing state a bad path is an error at once, unlike the reading state used further
    // down, where the same kind of path is tolerated.
    KvSchemaStates designing(true, false);
    TKvUIButton b;
    // The bad paths climb out directly, are absolute, climb out after a valid start, or name a
    // drive. For "img/../../x.png" the first ".." only returns to the root and the second one
    // leaves it.
    for (const char* bad : {"../etc/passwd", "/etc/passwd", "img/../../x.png", "C:\\x.png"}) {
      EXPECT_THROW(b.SetGlyph(bad), EKvException) << bad;
      // A throwing setter must leave the former value, here the empty one.
      EXPECT_EQ(b.Glyph(), "");
    }
    b.SetGlyph("img/ok.png");
    EXPECT_EQ(b.Glyph(), "img/ok.png");
  }
  // Stored names compose: a bad or missing one without a picture.
  struct Case {
    const char* glyph;
    bool picture;
  };
  // Each case gets its own page. "img/missing.png" lies inside the root but has no file, while the
  // two other failing names point outside it; all three end as a button without a picture.
  for (const Case& c : {Case{"img/ok.png", true}, Case{"../ok.png", false}, Case{"img/missing.png", false},
                        Case{"/etc/hostname", false}}) {
    Page p;
    auto* row = p.add<TKvUIButtonRow>(&p.page, "Row");
    auto* b = p.add<TKvUIButton>(row, "B");
    {
      KvElementReadScope reading(b);
      b->SetGlyph(c.glyph);
    }
    p.compose();
    // The button must exist even when its glyph was rejected, so that one bad name does not stop
    // the whole page.
    ASSERT_TRUE(b->Button());
    EXPECT_EQ(!b->Button()->glyph().isNull(), c.picture) << c.glyph;
  }
  KvGlyphFiles::SetRoot({});
}

TEST(ButtonRowTest, RowIsALockedStripWithoutCaptionOrBorder) {
  Page p;
  auto* row = p.add<TKvUIButtonRow>(&p.page, "Row");
  row->SetColor(KvUiEl::pclGreen);
  auto* b1 = p.add<TKvUIButton>(row, "B1");
  b1->SetCaption("Pierwszy");
  auto* sep = p.add<TKvUIButtonRowSeparator>(row, "S");
  sep->SetAlign(KvUiEl::alignRight);
  EXPECT_EQ(sep->AlignHorz(), KvUi::ahRight);
  auto* b2 = p.add<TKvUIButton>(row, "B2");
  b2->SetCaption("Drugi");
  b2->SetHint("Podpowiedź");
  p.compose();
  auto* group = qobject_cast<KvLayoutGroup*>(row->LayoutItem());
  ASSERT_TRUE(group);
  // The group still has a caption text; it is only hidden, as the visible flag below shows.
  EXPECT_EQ(group->caption(), "Pasek menu");
  EXPECT_EQ(group->direction(), KvLayoutDirection::Horizontal);
  EXPECT_TRUE(group->isLocked());
  EXPECT_FALSE(group->showBorder());
  EXPECT_FALSE(group->captionOptions().visible);
  EXPECT_EQ(group->height(), 37);
  EXPECT_EQ(group->offsets().bottom(), 1);
  // The separator counts as a layout item of its own, so two buttons and one separator make three.
  ASSERT_EQ(group->count(), 3);
  KvButton* w1 = b1->Button();
  ASSERT_TRUE(w1);
  EXPECT_EQ(w1->text(), "Pierwszy");
  EXPECT_GE(w1->height(), 35);
  EXPECT_TRUE(w1->isVisible());
  EXPECT_EQ(w1->normalColor(), QColor(248, 238, 180));
  EXPECT_EQ(w1->hotColor(), QColor(255, 208, 100));
  EXPECT_EQ(b1->LayoutItem()->alignVert(), KvAlignVert::Center);
  // The second button sits right of the first.
  EXPECT_GT(b2->Button()->mapTo(&p.form, QPoint()).x(), w1->mapTo(&p.form, QPoint()).x() + w1->width() - 1);
  EXPECT_TRUE(b2->Button()->toolTip().contains("Podpowiedź"));
}

TEST(ButtonTest, PlainButtonRunsItsScriptAndFollowsEnabled) {
  Page p;
  auto* row = p.add<TKvUIButtonRow>(&p.page, "Row");
  auto* b = p.add<TKvUIButton>(row, "Zapisz");
  b->SetCaption("Zapisz");
  int runs = 0;
  // The routine is found by the element's name plus "_OnExecute", so renaming the button would
  // detach its script.
  p.form.provider.routines["Zapisz_OnExecute"] = [&](QVariantList& args) {
    ++runs;
    // The action is looked up when the routine runs, which is why the routine can be registered
    // before compose() has created it.
    EXPECT_EQ(args.value(0).value<QObject*>(), b->Action());
  };
  p.compose();
  TKvAction* action = b->Action();
  ASSERT_TRUE(action);
  // Only the button brings an action; the row adds none to the list.
  EXPECT_EQ(p.form.actions->Count(), 1);
  p.form.actions->UpdateActions();
  EXPECT_TRUE(b->Button()->isEnabled());
  QTest::mouseClick(b->Button(), Qt::LeftButton);
  EXPECT_EQ(runs, 1);
  // Disabling the element reaches the widget without another UpdateActions(), and the click that
  // follows leaves the counter at 1.
  b->SetEnabled(false);
  EXPECT_FALSE(b->Button()->isEnabled());
  QTest::mouseClick(b->Button(), Qt::LeftButton);
  EXPECT_EQ(runs, 1);
  b->SetVisible(false);
  EXPECT_FALSE(action->isVisible());
}

// A button needs something to do to be enabled. "Plain" has neither a routine nor a link and goes
// grey, while a page link alone is enough for "Linked".
TEST(ButtonTest, ButtonWithoutHandlerOrLinkIsDisabledAndLinkedOneWorks) {
  Page p;
  auto* row = p.add<TKvUIButtonRow>(&p.page, "Row");
  auto* plain = p.add<TKvUIButton>(row, "Plain");
  auto* linked = p.add<TKvUIButton>(row, "Linked");
  // Setting the class name creates the link object, so it must come before any use of PageLink().
  linked->SetLinkClassName("TKvDockedPageLink");
  ASSERT_TRUE(linked->PageLink());
  linked->PageLink()->SetPage("Faktury");
  p.compose();
  p.form.actions->UpdateActions();
  EXPECT_FALSE(plain->Button()->isEnabled());
  EXPECT_TRUE(linked->Button()->isEnabled());
  EXPECT_TRUE(linked->Action()->Execute());
  EXPECT_EQ(linked->PageLink()->SourceForm(), &p.form);
}

TEST(ActionButtonTest, PostButtonShowsImage6OnOrange) {
  Page p;
  auto* row = p.add<TKvUIButtonRow>(&p.page, "Row");
  auto* post = p.add<TKvUIActionButton>(row, "Post");
  post->SetActionType(atPost);
  // Both buttons need a dataset name, since composing a data action without one throws.
  post->SetDataset("KLIENCI");
  auto* del = p.add<TKvUIActionButton>(row, "Del");
  del->SetActionType(atDelete);
  del->SetDataset("KLIENCI");
  p.compose();
  // A separate image list supplies the expected pictures. They are compared as QImage because
  // QPixmap has no equality operator.
  KvGuiImageList list;
  EXPECT_EQ(post->Button()->glyph().toImage(), list.Pixmap(6).toImage());
  EXPECT_EQ(post->Button()->normalColor(), QColor(248, 135, 29));
  // Only the normal colour of the post button is special: when disabled it falls back to the
  // colour that the delete button has normally.
  EXPECT_EQ(post->Button()->disabledColor(), QColor(248, 238, 180));
  EXPECT_EQ(del->Button()->glyph().toImage(), list.Pixmap(8).toImage());
  EXPECT_EQ(del->Button()->normalColor(), QColor(248, 238, 180));
  EXPECT_EQ(post->Action()->text(), "Zapisz");
  auto* pa = qobject_cast<TKvProviderAction*>(post->Action());
  ASSERT_TRUE(pa);
  EXPECT_EQ(pa->Dataset(), "KLIENCI");
  // Without a provider the data actions are disabled.
  p.form.actions->UpdateActions();
  EXPECT_FALSE(post->Button()->isEnabled());
}

TEST(ActionButtonTest, ActionButtonWithoutDatasetIsRefused) {
  Page p;
  auto* row = p.add<TKvUIButtonRow>(&p.page, "Row");
  auto* b = p.add<TKvUIActionButton>(row, "B");
  b->SetActionType(atEdit);
  try {
    p.compose();
    FAIL();
  } catch (const EKvException& e) {
    // The message names the button by its caption, which the atEdit type filled in, and not by its
    // element name "B".
    EXPECT_EQ(e.message(), "brak źródła danych dla przycisku [Modyfikuj]");
  }
}

// A page that also names a business object, so that elements below it can take their dataset from
// it.
class TKvTestOwnerPage : public TKvUITestPage, public IKvBusinessObjectGetter {
 public:
  QString GetBusinessObjectNameIntf() override { return QStringLiteral("ZAMOWIENIA"); }
};

TEST(ActionButtonTest, DatasetComesFromABusinessObjectAncestor) {
  TKvTestOwnerPage page;
  auto* row = new TKvUIButtonRow();
  page.AddElement(row);
  auto* b = new TKvUIActionButton();
  row->AddElement(b);
  // No dataset was set on the button. The name is found by going up from the button through the
  // row to the page.
  EXPECT_EQ(b->Dataset(), "ZAMOWIENIA");
}

TEST(KvButtonTest, KindsAndSizes) {
  KvButton b;
  b.setText("Zapisz");
  EXPECT_GE(b.optimalSize().height(), 35);
  // Measured before the kind changes, as the base for the next check: a drop-down button is wider
  // by exactly kDropDownWidth.
  const int plain = b.optimalSize().width();
  b.setKind(KvButton::Kind::DropDownButton);
  EXPECT_EQ(b.optimalSize().width(), plain + KvButton::kDropDownWidth);
  b.setKind(KvButton::Kind::CommandLink);
  b.setDescription("Zapisuje wszystkie zmiany formularza w bazie danych");
  b.resize(b.optimalSize());
  // At its optimal size the content is taller than one line of text, so the description gets room
  // besides the caption.
  EXPECT_GT(b.commandLinkContentHeight(), QFontMetrics(b.font()).height());
  // Touch mode is static and affects every KvButton, so it is switched off again below.
  KvButton::setTouchMode(true);
  KvButton small;
  small.setPaintStyle(KvButton::PaintStyle::GlyphOnly);
  EXPECT_GE(small.optimalSize().width(), 27);
  KvButton::setTouchMode(false);
}

// Exclusion works among buttons with the same parent and the same group index. Pressing b releases
// a, both in group 1, while the button in group 2 stays down.
TEST(KvButtonTest, GroupedButtonsCheckExclusively) {
  QWidget w;
  KvButton a(&w), b(&w), other(&w);
  a.setGroupIndex(1);
  b.setGroupIndex(1);
  other.setGroupIndex(2);
  a.setDown(true);
  other.setDown(true);
  b.setDown(true);
  EXPECT_FALSE(a.isChecked());
  EXPECT_TRUE(b.isChecked());
  EXPECT_TRUE(other.isChecked());
}

TEST(KvButtonTest, DefaultButtonTakesEnter) {
  QWidget w;
  auto* box = new QVBoxLayout(&w);
  auto* edit = new QLineEdit(&w);
  auto* b = new KvButton(&w);
  box->addWidget(edit);
  box->addWidget(b);
  int clicks = 0;
  QObject::connect(b, &QAbstractButton::clicked, [&] { ++clicks; });
  // The window is a plain QWidget and not a QDialog, so Qt itself gives no default-button
  // handling; the button has to pick up Enter from its window.
  b->setDefault(true);
  w.show();
  // The edit can take the keyboard focus only in an active window, so this comes before
  // setFocus().
  QApplication::setActiveWindow(&w);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(clicks, 1);
}

}  // namespace

namespace {

// A page form whose action list is a plain object (as a form may keep it).
class KvPlainListForm : public KvTestPageForm {
 public:
  // The list is a child of the form and is deleted with it.
  KvPlainListForm() : list(new QObject(this)) {}
  QObject* GetPageActionList() override { return list; }
  QObject* list;
};

TEST(ButtonTest, ActionsJoinAPlainActionListObject) {
  // This test builds its page by hand, so it must do the registration that the page fixture does
  // in its constructor.
  KvRegisterElementsTestClasses();
  TKvUITestPage page;
  page.SetName("P");
  auto* row = new TKvUIButtonRow();
  page.AddElement(row);
  auto* b = new TKvUIButton();
  row->AddElement(b);
  b->SetName("B");
  KvPlainListForm form;
  int runs = 0;
  form.provider.routines["B_OnExecute"] = [&](QVariantList&) { ++runs; };
  page.Compose(form.layout->root());
  form.show();
  ASSERT_TRUE(b->Action());
  // With no real action list to join, the action becomes a child of the plain object, and the
  // form's actions() still reports it.
  EXPECT_EQ(b->Action()->parent(), form.list);
  EXPECT_TRUE(form.actions().contains(b->Action()));
  // Updating a plain object gives 0, yet the button is usable and the click below runs its
  // routine.
  EXPECT_EQ(TKvActionList::UpdateListObject(form.list), 0);
  QTest::mouseClick(b->Button(), Qt::LeftButton);
  EXPECT_EQ(runs, 1);
}

}  // namespace
