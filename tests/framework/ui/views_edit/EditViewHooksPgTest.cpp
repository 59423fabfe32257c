// Edit views on the test server: the page-script hooks an item installs only
// when the page script has them (hyperlink start click, formatted-label link,
// calendar day states) and the image's double click; how editors look on
// the form (no frame while disabled, hot tracking while focused, transparent
// labels and check boxes, labels that do not grow with their text); push
// buttons that follow their editor or open a popup menu of the page.

#include "EditViewPgFixture.h"

#include "framework/ui/actions/TKvAction.h"
#include "platform/widgets/bars/KvPopupMenu.h"
#include "platform/widgets/editors/KvOtherEdits.h"
#include "platform/widgets/editors/KvSpinDateEdits.h"
#include "platform/widgets/editors/KvTextEdits.h"

#include <QtCore/QMetaEnum>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace {

// Adds one helper to the shared fixture. These tests mostly swap the editor kind of a column,
// compose the view and act on the resulting widgets, then read the recorded script calls and the
// scripted UI service to see who handled the action.
class EditViewHooksPg : public EditViewPgFixture {
 protected:
  // The city's column edited by another editor kind.
  static QList<Column> cityAs(const char* editProperties) {
    // Index 2 is "miasto" in defaultColumns(); reordering that list would put the editor on
    // another column.
    QList<Column> columns = defaultColumns();
    columns[2].editProperties = editProperties;
    return columns;
  }
};

// Each editor kind runs twice, without and with the script routine. Without it the editor's own
// behaviour must show, and with it the routine must be called in its place.
TEST_F(EditViewHooksPg, ScriptHooksAreInstalledOnlyWhenThePageScriptHasThem) {
  // One editor kind with the hook that belongs to it. The action returns a short word for what the
  // editor did by itself, so that one set of checks serves all kinds.
  struct Case {
    const char* what;
    const char* editProperties;
    const char* routine;
    // Does what the user does; returns what the editor did without a script.
    std::function<QString(TcxCustomEdit*)> act;
    QString scriptCall;  // what the script was called with, when defined
  };
  // A fixed day, so its ISO form "2031-05-01" can be part of the expected call whatever the date
  // of the run.
  const QDate shown(2031, 5, 1);
  const Case cases[] = {
      {"hyperlink", "TcxHyperLinkEditProperties", "evKontrahent_miasto_OnStartClick",
       [&](TcxCustomEdit* e) {
         QTest::mouseDClick(e->Control(), Qt::LeftButton);
         // Exactly one request to the desktop counts as opened; none, or more than one, gives an
         // empty string.
         return ui.scripted().count(KvScriptedUiService::CallKind::OpenWithDesktop) == 1 ? QStringLiteral("opened")
                                                                                          : QString();
       },
       QStringLiteral("evKontrahent_miasto_OnStartClick(TcxDBHyperLinkEdit)")},
      {"formatted label", "TdxFormattedLabelProperties", "evKontrahent_miasto_OnHyperlinkClick",
       [&](TcxCustomEdit* e) {
         // Emits the label's signal directly, so the test does not depend on where the link is
         // drawn.
         emit qobject_cast<QLabel*>(e->Control())->linkActivated(QStringLiteral("https://example.org/"));
         return ui.scripted().count(KvScriptedUiService::CallKind::OpenWithDesktop) == 1 ? QStringLiteral("opened")
                                                                                          : QString();
       },
       QStringLiteral("evKontrahent_miasto_OnHyperlinkClick(TdxDBFormattedLabel)")},
      {"day state", "TcxDateEditProperties", "evKontrahent_miasto_OnGetDayState",
       [&](TcxCustomEdit* e) {
         QCalendarWidget* calendar = qobject_cast<QDateTimeEdit*>(e->Control())->calendarWidget();
         // Turning to May 2031 makes the calendar ask for the state of its days, so this has to
         // come before the format of the day is read.
         calendar->setCurrentPage(shown.year(), shown.month());
         return calendar->dateTextFormat(shown).background().color() == QColor(255, 0, 0) ? QStringLiteral("red")
                                                                                        : QStringLiteral("plain");
       },
       QStringLiteral("evKontrahent_miasto_OnGetDayState(TcxDBDateEdit,%1,").arg(shown.toString(Qt::ISODate))},
  };
  for (const Case& c : cases) {
    for (bool defined : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (defined ? " with the routine" : " without it"));
      // The definition is made anew in each pass, because the editor kind is part of its columns.
      define(cityAs(c.editProperties));
      makeView();
      // The script has to know the routine before compose(), since the hook is installed only if
      // the routine is found then.
      if (defined) {
        form->script.defined << QString::fromLatin1(c.routine);
        // Red as a TColor ($00BBGGRR) comes back by reference.
        form->script.routines[QStringLiteral("evKontrahent_miasto_OnGetDayState")] = [](QVariantList& a) {
          // Red is the lowest byte of a TColor, so 0x0000FF means red 255, green 0 and blue 0, the
          // QColor(255, 0, 0) that the day-state action looks for.
          a[3] = qint64(0x0000FF);
        };
      }
      compose();
      // Calls and messages from composing do not count; what is recorded from here on comes from
      // the action.
      form->script.calls.clear();
      ui.scripted().clear();
      const QString platform = c.act(editor(QStringLiteral("miasto")));
      QStringList made;
      // Other routines of the page may be called too, so only calls whose text begins with this
      // one's name are kept.
      for (const QString& call : form->script.calls)
        if (call.startsWith(QString::fromLatin1(c.routine))) made << call;
      if (defined) {
        ASSERT_FALSE(made.isEmpty());
        // Only the start is compared, because the day-state call has further arguments after the
        // date.
        EXPECT_TRUE(made.first().startsWith(c.scriptCall)) << made.first().toStdString();
        // The script took the click: the desktop opened nothing.
        EXPECT_NE(platform, QStringLiteral("opened"));
        if (QLatin1String(c.what) == QLatin1String("day state")) EXPECT_EQ(platform, QStringLiteral("red"));
      } else {
        EXPECT_TRUE(made.isEmpty()) << made.join(" ").toStdString();
        EXPECT_NE(platform, QStringLiteral("red"));
        // A calendar opens nothing, so only the two link editors are expected to have reached the
        // desktop.
        if (QLatin1String(c.what) != QLatin1String("day state")) EXPECT_EQ(platform, QStringLiteral("opened"));
      }
      ui.scripted().clear();
      view.reset();
      // The next pass adds its routines to the form before composing, so a new form has to be
      // there already, without this pass's routines and calls.
      form = std::make_unique<KvEditViewPageForm>();
      KvFreeProviderFactory();
      SchemaInstance()->Datasets()->Clear();
      // Would otherwise point at the definition just cleared from the schema, and makeView() would
      // take it for a usable one.
      def = nullptr;
    }
  }
}

TEST_F(EditViewHooksPg, AnImageCallsItsDoubleClickRoutineOnceShownReadOnly) {
  QList<Column> columns = defaultColumns();
  columns.append({"zdjecie", KvDef::ftBlob, "Zdjęcie", false, "TcxImageProperties"});
  // The table has no "zdjecie" column, so the SELECT supplies it as a NULL of type bytea, which is
  // enough to get an image editor.
  define(columns, QStringLiteral("*, NULL::bytea AS zdjecie"));
  makeView({"nazwa", "zdjecie"});
  compose();
  TcxCustomEdit* image = editor(QStringLiteral("zdjecie"));
  ASSERT_TRUE(image->inherits("TcxDBImage"));
  form->script.calls.clear();
  QTest::mouseDClick(image->Control(), Qt::LeftButton);
  // No routine was declared to the script here, yet the call is made: the image's double click
  // does not depend on that check as the hooks above do.
  EXPECT_EQ(form->script.calls, QStringList{QStringLiteral("evKontrahent_zdjecie_OnDblClick(TcxDBImage)")});
  // It stays installed while the record is edited.
  provider->Edit();
  QTest::mouseDClick(image->Control(), Qt::LeftButton);
  // Counted without clearing the list: one call from browsing and one from editing. A second hook
  // added on entering the edit would give three.
  EXPECT_EQ(form->script.calls.size(), 2);
  provider->Cancel();
}

TEST_F(EditViewHooksPg, DisabledEditorsHaveNoFrameAndFocusedOnesTrackTheMouse) {
  makeView();
  compose();
  provider->Edit();
  EXPECT_TRUE(line("nazwa")->hasFrame());
  // Disabled through the view field and through the view's lock.
  viewField(QStringLiteral("miasto"))->SetEnabled(false);
  // The field's new state reaches the editor through a forced refresh; the same is done below when
  // the field is enabled again.
  view->Refresh(true);
  EXPECT_FALSE(editor("miasto")->isEnabled());
  EXPECT_FALSE(line("miasto")->hasFrame());
  EXPECT_TRUE(line("nazwa")->hasFrame());
  view->Lock();
  // The lock disables the whole group, so "nazwa" loses its frame although its own field is
  // enabled. Unlock() has to bring it back.
  EXPECT_FALSE(line("nazwa")->hasFrame());
  view->Unlock();
  EXPECT_TRUE(line("nazwa")->hasFrame());
  viewField(QStringLiteral("miasto"))->SetEnabled(true);
  view->Refresh(true);
  EXPECT_TRUE(line("miasto")->hasFrame());
  // Hot tracking only on the focused editor.
  line("nazwa")->setFocus(Qt::OtherFocusReason);
  EXPECT_TRUE(line("nazwa")->testAttribute(Qt::WA_Hover));
  EXPECT_FALSE(line("miasto")->testAttribute(Qt::WA_Hover));
  // Moving the focus must switch tracking off on the editor left as well as on for the one
  // entered, so both are checked again.
  line("miasto")->setFocus(Qt::OtherFocusReason);
  EXPECT_FALSE(line("nazwa")->testAttribute(Qt::WA_Hover));
  EXPECT_TRUE(line("miasto")->testAttribute(Qt::WA_Hover));
  provider->Cancel();
}

TEST_F(EditViewHooksPg, LabelsAndCheckBoxesShowTheFormAndLabelsKeepTheirWidth) {
  // Row 2 starts with no remark. Forty times 19 characters make 760, far more than fits in a form
  // 400 wide.
  admin->execSQL(QStringLiteral("UPDATE public.%1 SET uwagi = repeat('bardzo długa uwaga ', 40) WHERE id = 2")
                     .arg(table));
  QList<Column> columns = defaultColumns();
  columns[3].editProperties = "TcxLabelProperties";
  columns.append({"aktywny", KvDef::ftBoolean, "Aktywny", false, "TcxCheckBoxProperties"});
  // The check box column is computed in the SELECT, as the table has no such column.
  define(columns, QStringLiteral("*, true AS aktywny"));
  makeView({"nazwa", "uwagi", "aktywny"});
  // Sized before composing, so the layout works with a known width and any growth of the form
  // shows.
  form->resize(400, 300);
  compose();
  auto* label = qobject_cast<TcxCustomLabel*>(editor(QStringLiteral("uwagi")));
  auto* check = qobject_cast<TcxCustomCheckBox*>(editor(QStringLiteral("aktywny")));
  ASSERT_TRUE(label && check);
  EXPECT_TRUE(label->Transparent());
  EXPECT_FALSE(label->Label()->autoFillBackground());
  EXPECT_FALSE(label->AutoSize());
  EXPECT_TRUE(check->Transparent());
  EXPECT_FALSE(check->autoFillBackground());
  // Measured on the first row with its short remark "stały", before the long one is loaded.
  const int before = label->width();
  const int formWidth = form->width();
  provider->Next();  // the long remark
  // Lets pending layout work run first; otherwise the widths could be read before a resize took
  // effect.
  QCoreApplication::processEvents();
  EXPECT_TRUE(label->Label()->text().startsWith(QStringLiteral("bardzo długa uwaga")));
  EXPECT_EQ(label->width(), before);
  EXPECT_EQ(form->width(), formWidth);
  // The label's right edge in the form's coordinates. An unchanged width would not reveal a label
  // pushed out of the form.
  EXPECT_LE(label->mapTo(form.get(), QPoint(label->width(), 0)).x(), form->width());
}

TEST_F(EditViewHooksPg, ButtonsFollowTheirEditorOrOpenThePagesMenu) {
  makeView();
  TKvEditButtons* buttons = viewField(QStringLiteral("miasto"))->Buttons();
  TKvEditButton* follows = buttons->Add();
  follows->SetKind(KvView::bkEllipsis);
  // Ties the button to the state of its editor: usable while the record is edited, disabled while
  // it is only browsed. The second button lacks this setting and stays enabled throughout.
  follows->SetDisableWithControl(true);
  TKvEditButton* always = buttons->Add();
  always->SetKind(KvView::bkText);
  always->SetCaption(QStringLiteral("Zawsze"));
  TKvEditButton* menuButton = buttons->Add();
  menuButton->SetKind(KvView::bkDown);
  menuButton->SetPopupMenu(QStringLiteral("pmMiasta"));
  // The page's popup menu, as the page composes it on its form.
  auto* menu = new KvPopupMenu(nullptr, form.get());
  // Written in capitals while the button says "pmMiasta", so the menu has to be found whatever the
  // case of its name.
  menu->setObjectName(QStringLiteral("PMMIASTA"));
  compose();
  const QList<QPushButton*> pushed = item(QStringLiteral("miasto"))->PushButtons();
  ASSERT_EQ(pushed.size(), 3);
  // The steps build on each other, since cancelling needs the edit begun before it. The push
  // buttons were fetched once and have to follow in place, without being created again.
  struct Step {
    const char* what;
    std::function<void()> act;
    bool followsEnabled;
  } steps[] = {
      {"browsing", [] {}, false},
      {"editing", [&] { provider->Edit(); }, true},
      {"cancelled", [&] { provider->Cancel(); }, false},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(pushed[0]->isEnabled(), s.followsEnabled) << s.what;
    EXPECT_TRUE(pushed[1]->isEnabled()) << s.what;
  }
  // A click on the menu's button opens the menu under it and runs no action.
  form->script.calls.clear();
  QTest::mouseClick(pushed[2], Qt::LeftButton);
  ASSERT_NE(menu->menu(), nullptr);
  EXPECT_TRUE(menu->menu()->isVisible());
  // One pixel of tolerance: if the button's lower edge is at y = 300 on the screen, the menu may
  // start at 299 or below.
  EXPECT_GE(menu->menu()->y(), pushed[2]->mapToGlobal(QPoint(0, pushed[2]->height())).y() - 1);
  menu->menu()->close();
  EXPECT_TRUE(form->script.calls.isEmpty()) << form->script.calls.join(" ").toStdString();
  // The other buttons still run their actions.
  QTest::mouseClick(pushed[1], Qt::LeftButton);
  // The index 1 counts all buttons of the field, so "Zawsze" keeps it although its neighbours
  // behave differently.
  EXPECT_EQ(form->script.calls, QStringList{QStringLiteral("evKontrahent_miasto_OnButtonExecute(TKvAction,1)")});
}

}  // namespace

namespace {

// The same help text is composed once for each display type. Types with a widget of their own are
// checked by its position relative to the editor, the others through the editor's properties and
// tool tip.
TEST_F(EditViewHooksPg, AHelpTextShowsWhereItsTypeSays) {
  struct Case {
    KvView::TKvHelpTextType type;
    // Checks the shown help against the editor; `help` is its own widget, if any.
    std::function<void(TcxCustomEdit* edit, QWidget* help)> check;
  };
  const QString text = QStringLiteral("Miasto siedziby firmy");
  // Tool tips join the subject and the text with a line break, while help shown under or inside
  // the editor has the text alone.
  const QString titledText = QStringLiteral("Siedziba\nMiasto siedziby firmy");
  // Converts a widget's place to the form's coordinates, because help and editor may have
  // different parents and could not be compared otherwise.
  auto at = [this](QWidget* w) { return QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size()); };
  const Case cases[] = {
      {KvView::httUnderEdit,
       [&](TcxCustomEdit* edit, QWidget* help) {
         // A failed ASSERT leaves just this lambda; the loop goes on to clean up and to try the
         // next type.
         ASSERT_NE(help, nullptr);
         EXPECT_EQ(qobject_cast<QLabel*>(help)->text(), text);
         EXPECT_GE(at(help).top(), at(edit).bottom());
         EXPECT_TRUE(help->isVisible());
       }},
      {KvView::httUnderCaptionAndEdit,
       [&](TcxCustomEdit* edit, QWidget* help) {
         ASSERT_NE(help, nullptr);
         EXPECT_GE(at(help).top(), at(edit).bottom());
       }},
      {KvView::httEditIcon,
       [&](TcxCustomEdit* edit, QWidget* help) {
         ASSERT_NE(help, nullptr);
         EXPECT_EQ(help->toolTip(), titledText);
         EXPECT_GE(at(help).left(), at(edit).right());
         // On the editor's row: the middles differ by less than the editor's height.
         EXPECT_LT(qAbs(at(help).center().y() - at(edit).center().y()), edit->height());
       }},
      {KvView::httCaptionIcon,
       [&](TcxCustomEdit* edit, QWidget* help) {
         ASSERT_NE(help, nullptr);
         EXPECT_EQ(help->toolTip(), titledText);
         EXPECT_LE(at(help).right(), at(edit).left());
       }},
      {KvView::httCaptionLink,
       [&](TcxCustomEdit* edit, QWidget* help) {
         ASSERT_NE(help, nullptr);
         EXPECT_LE(at(help).right(), at(edit).left());
         emit qobject_cast<QLabel*>(help)->linkActivated(QStringLiteral("help"));
         // Following the link shows the help as a message, with the text as its body and the
         // subject as its caption.
         EXPECT_EQ(ui.scripted().texts(), QStringList{text});
         EXPECT_EQ(ui.scripted().lastCall().caption, QStringLiteral("Siedziba"));
         ui.scripted().clear();
       }},
      {KvView::httInsideEdit,
       [&](TcxCustomEdit* edit, QWidget* help) {
         // No separate widget here: the text is the editor's placeholder and is also kept in its
         // properties as "Nullstring".
         EXPECT_EQ(help, nullptr);
         EXPECT_EQ(qobject_cast<QLineEdit*>(edit->Control())->placeholderText(), text);
         EXPECT_EQ(edit->Properties()->property("Nullstring").toString(), text);
       }},
      {KvView::httHint,
       [&](TcxCustomEdit* edit, QWidget* help) {
         EXPECT_EQ(help, nullptr);
         EXPECT_EQ(edit->toolTip(), titledText);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QMetaEnum::fromType<KvView::TKvHelpTextType>().valueToKey(c.type));
    makeView();
    TKvEditViewField* field = viewField(QStringLiteral("miasto"));
    field->SetHelpText(text);
    field->SetHelpTextSubject(QStringLiteral("Siedziba"));
    field->SetHelpTextType(c.type);
    form->resize(500, 400);
    compose();
    TKvEditViewItem* it = item(QStringLiteral("miasto"));
    // The help is a layout item inside the field's own item, named after it with "_Help" added. If
    // none is found, the check gets a null widget, which the last two types expect.
    auto* helpItem = qobject_cast<KvLayoutControlItem*>(it->findItem(it->name() + QStringLiteral("_Help")));
    c.check(editor(QStringLiteral("miasto")), helpItem ? helpItem->hostedWidget() : nullptr);
    // The other fields have no help.
    EXPECT_EQ(item(QStringLiteral("nazwa"))->findItem(item(QStringLiteral("nazwa"))->name() + QStringLiteral("_Help")),
              nullptr);
    view.reset();
    // The next pass resizes the form before composing on it, so the new one has to be made here.
    form = std::make_unique<KvEditViewPageForm>();
    KvFreeProviderFactory();
  }
}

}  // namespace
