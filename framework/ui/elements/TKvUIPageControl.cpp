/*
 * Puts page controls, their tab sheets and group boxes onto a form. Compose makes the widget,
 * records it with SetWrappedObject, and then composes the children inside it; a tab sheet accepts
 * nothing but a page control as its owner. Later calls find the widget again through Control() or
 * Sheet(), which give null when it is gone, so setters then change only the stored value. Scripts
 * take part by routine name: a page change can be refused, and a sheet bound to a dataset follows
 * the state of an action.
 */
#include "framework/ui/elements/TKvUIPageControl.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/KvIntf.h"
#include "framework/ui/actions/KvProviderActions.h"
#include "framework/ui/elements/KvComposeHelpers.h"
#include "framework/ui/elements/KvPageAction.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/gui/KvEventBoundary.h"
#include "platform/widgets/layout/KvGroupBox.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "platform/widgets/layout/KvPageControl.h"

#include <QtWidgets/QVBoxLayout>

// ---- page control -----------------------------------------------------------

TKvUIContainerValidatorClass TKvUIPageControl::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUIPageControlValidator>();
}

KvPageControl* TKvUIPageControl::Control() const { return qobject_cast<KvPageControl*>(WrappedObject()); }

void TKvUIPageControl::SetActivePageIndex(int v) {
  // Before composing there is no control and the index is just kept; Compose applies it once the
  // pages exist.
  if (KvPageControl* pc = Control()) pc->setCurrentIndex(v);
  activePageIndex_ = v;
}

QObject* TKvUIPageControl::Compose(QObject* owner) {
  auto* pc = new KvPageControl(KvCompose::WindowedOwner(owner));
  pc->setAttribute(Qt::WA_OpaquePaintEvent);
  SetWrappedObject(pc);
  pc->setContentsMargins(0, 0, 0, 0);
  // The item is null when the control did not get a layout item. Visibility is then set on the
  // control itself further down.
  KvLayoutControlItem* item = KvCompose::PlaceWindowed(pc, owner);
  if (item) {
    SetLayoutItem(item);
    // Sets one axis at most: alTop leaves the horizontal alignment alone, and alClient leaves
    // both.
    switch (align_) {
      case KvUiEl::alTop: item->setAlignVert(KvAlignVert::Top); break;
      case KvUiEl::alBottom: item->setAlignVert(KvAlignVert::Bottom); break;
      case KvUiEl::alLeft: item->setAlignHorz(KvAlignHorz::Left); break;
      case KvUiEl::alRight: item->setAlignHorz(KvAlignHorz::Right); break;
      default: break;
    }
    item->setEnabled(Enabled());
  }
  pc->setEnabled(Enabled());
  pc->setFocusPolicy(Qt::NoFocus);
  // Any alignment but alClient fixes the height, alLeft and alRight included.
  if (align_ != KvUiEl::alClient) pc->setFixedHeight(height_);
  pc->tabBar()->setMultiLine(true);
  ComposeChildren(pc);
  if (item) item->setVisible(Visible());
  else pc->setVisible(Visible());
  if (pc->count() > 0) {
    // Goes to the last page first: with three pages and a stored index of 0, the calls are 2 and
    // then 0. An empty control skips both.
    pc->setCurrentIndex(pc->count() - 1);
    pc->setCurrentIndex(activePageIndex_);
  }
  // Bound last: composing raises no script event.
  pc->setChangeVeto([this](int index) { return KvEventBoundary::Allowed([&] { return PageChanging(index); }); });
  return pc;
}

// Asks the script routine named after the element, such as Pages_OnPageChanging for an element
// called Pages, whether the page may change. Without a name, control, provider or routine the
// change is allowed.
bool TKvUIPageControl::PageChanging(int index) {
  KvPageControl* pc = Control();
  if (Name().isEmpty() || !pc) return true;
  IKvScriptingProvider* provider = KvUiScripting::ProviderOf(KvUiScripting::FormOf(pc));
  const QString routine = Name() + QStringLiteral("_OnPageChanging");
  if (!provider || !provider->FindLocal(routine)) return true;
  QObject* sheet = nullptr;
  // Finds the element behind the page. The test for a null Sheet() keeps a sheet not yet composed
  // from matching a null page.
  for (int i = 0; i < Count(); ++i)
    if (auto* s = qobject_cast<TKvUITabSheet*>(GetItem(i)); s && s->Sheet() && s->Sheet() == pc->page(index)) sheet = s;
  // The third value is the permission, true at first. The list is read back after the call, so a
  // routine that leaves false there keeps the current page; a list shorter than three counts as
  // consent.
  QVariant params = QVariantList{QVariant::fromValue<QObject*>(this), QVariant::fromValue(sheet), true};
  provider->CallFunction1(routine, params);
  const QVariantList back = params.toList();
  return back.size() < 3 || back.at(2).toBool();
}

void TKvUIPageControl::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUIPageControl*>(source)) {
    SetActivePageIndex(s->ActivePageIndex());
    // Alignment and height are only stored; a control already composed keeps its old ones, while
    // the page index above reaches it at once.
    align_ = s->Align();
    height_ = s->Height();
  }
  TKvUIContainer::Assign(source);
}

// ---- tab sheet --------------------------------------------------------------

TKvUIContainerValidatorClass TKvUITabSheet::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUITabSheetValidator>();
}

QWidget* TKvUITabSheet::Sheet() const { return qobject_cast<QWidget*>(WrappedObject()); }
TKvProviderAction* TKvUITabSheet::Action() const { return action_.data(); }

// Climbs through all ancestors because the page may sit in an inner widget of the control instead
// of directly below it.
static KvPageControl* pageControlOf(QWidget* sheet) {
  for (QWidget* w = sheet ? sheet->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto* pc = qobject_cast<KvPageControl*>(w)) return pc;
  return nullptr;
}

void TKvUITabSheet::SetEnabled(bool value) {
  if (QWidget* sheet = Sheet())
    if (KvPageControl* pc = pageControlOf(sheet)) pc->setPageEnabled(pc->indexOf(sheet), value);
  TKvUIContainer::SetEnabled(value);
}

QObject* TKvUITabSheet::Compose(QObject* owner) {
  auto* pc = qobject_cast<KvPageControl*>(owner);
  // Raised before anything is created, so a wrong owner leaves no half-made sheet behind.
  if (!pc) throw EKvError(QStringLiteral("Nieprawidłowe rzutowanie klasy"));
  auto* sheet = new QWidget(pc);
  sheet->setAttribute(Qt::WA_NoSystemBackground, false);
  // Must come before the action is set up, since showAction and ActionUpdate find the sheet
  // through this reference.
  SetWrappedObject(sheet);
  const int index = pc->addPage(sheet, Caption());
  pc->setPageEnabled(index, Enabled());
  ComposeChildren(KvCompose::HostLayout(sheet));
  pc->setPageVisible(index, Visible());
  if (!dataset_.isEmpty()) {
    // A sheet with a dataset needs a form that implements IKvPage, because its action is created
    // there.
    QObject* form = KvUiScripting::FormOf(sheet);
    if (!dynamic_cast<IKvPage*>(form))
      throw EKvException(QStringLiteral("Nie znaleziono nadrzędnej formy implementującej IKvPage"));
    TKvProviderAction* action = nullptr;
    // The factory also keeps the typed pointer in action, which is used right below; Create
    // therefore has to run it before returning.
    KvPageAction::Create(form, [&] { return action = new TKvProviderAction(nullptr, nullptr); },
                         {Caption(), QString(), Enabled(), Visible(), -1, std::nullopt});
    action_ = action;
    action->SetDataset(dataset_);
    IKvScriptingProvider* provider = KvUiScripting::ProviderOf(form);
    // ActionUpdate is bound only if the script has the routine; its return to the first page
    // depends on that too.
    if (provider && provider->FindLocal(Name() + QStringLiteral("_OnUpdate")))
      action->SetOnUpdate([this](QObject* s) { ActionUpdate(s); });
    // The sheet is the context object, so Qt drops the connection when the sheet is destroyed.
    connect(action, &QAction::changed, sheet, [this] { showAction(); });
    // Shows the action's state once by hand, as changes made before the connection were not seen.
    // It overrides the caption and the enabled and visible states set earlier.
    showAction();
  }
  return sheet;
}

void TKvUITabSheet::showAction() {
  QWidget* sheet = Sheet();
  KvPageControl* pc = pageControlOf(sheet);
  if (!pc || !action_) return;
  const int index = pc->indexOf(sheet);
  pc->setPageText(index, action_->text());
  pc->setPageEnabled(index, action_->isEnabled());
  pc->setPageVisible(index, action_->isVisible());
}

void TKvUITabSheet::ActionUpdate(QObject* sender) {
  QWidget* sheet = Sheet();
  if (!sheet) return;
  // The script runs before the enabled test below, so what it does to the action can still count
  // there.
  if (IKvScriptingProvider* p = KvUiScripting::ProviderOf(KvUiScripting::FormOf(sheet)))
    p->CallFunction(Name() + QStringLiteral("_OnUpdate"), QVariantList{QVariant::fromValue(sender)});
  if (!dataset_.isEmpty() && action_ && !action_->EnabledNow())
    if (KvPageControl* pc = pageControlOf(sheet)) pc->setCurrentIndex(0);
}

void TKvUITabSheet::Assign(const QObject* source) {
  // Only the name is copied; an action that already exists keeps its dataset.
  if (auto* s = qobject_cast<const TKvUITabSheet*>(source)) dataset_ = s->Dataset();
  TKvUIContainer::Assign(source);
}

// ---- group box --------------------------------------------------------------

TKvUIContainerValidatorClass TKvUIGroupBox::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUIGroupBoxValidator>();
}

QObject* TKvUIGroupBox::Compose(QObject* owner) {
  auto* box = new KvGroupBox(KvCompose::WindowedOwner(owner));
  box->setFocusPolicy(Qt::NoFocus);
  box->setShowCaption(showCaption_);
  // A hidden caption is also emptied, so its text is not left in the box.
  box->setCaption(showCaption_ ? Caption() : QString());
  box->setEnabled(Enabled());
  SetWrappedObject(box);
  KvLayoutControlItem* item = KvCompose::PlaceWindowed(box, owner);
  if (item) {
    SetLayoutItem(item);
    item->setEnabled(Enabled());
    item->setVisible(Visible());
  } else {
    box->setVisible(Visible());
  }
  box->panel()->setObjectName(QStringLiteral("PANEL"));
  // Children go into the inner panel, not into the box itself.
  ComposeChildren(KvCompose::HostLayout(box->panel()));
  return box;
}

void TKvUIGroupBox::Assign(const QObject* source) {
  // Another kind of source skips the cell position and caption switch, but the base class still
  // gets to copy what it can.
  if (auto* s = qobject_cast<const TKvUIGroupBox*>(source)) {
    SetCol(s->Col());
    SetRow(s->Row());
    SetColSpan(s->ColSpan());
    SetRowSpan(s->RowSpan());
    showCaption_ = s->ShowCaption();
  }
  TKvUIContainer::Assign(source);
}
