/*
 * Turns a stored scheduler definition into a live calendar widget bound to a data set. Compose
 * creates the TKvScheduler, places it in a layout group, pushes the options into it, links its
 * storage to the provider's data source and then hands over the field names. Assign copies one
 * definition into another, option object by option object. Widget and definition refer to each
 * other, so the destructor cuts both the data source and the back reference.
 */
#include "framework/ui/views/scheduler/TKvUISchedulerView.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/gui/TkvGUIDataModule.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "platform/widgets/scheduler/KvSchedulerStorage.h"

using KvSchedulerUi::ViewType;

// ---- options ----------------------------------------------------------------

void TKvDateNavigator::Assign(const QObject* source) {
  // A null source or one of another class fails the cast and leaves the values as they are. The
  // fields are written directly, so copying reports no change.
  if (auto* s = qobject_cast<const TKvDateNavigator*>(source)) {
    visible_ = s->visible_;
    date_ = s->date_;
    firstDate_ = s->firstDate_;
  }
}

// Copies through the setters, so each option passes through setReporting, unlike the navigator's
// direct copy.
void TKvEventOperations::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvEventOperations*>(source)) {
    SetCreating(s->creating_);
    SetDeleting(s->deleting_);
    SetDialogEditing(s->dialogEditing_);
    SetDialogShowing(s->dialogShowing_);
    SetInplaceEditing(s->inplaceEditing_);
    SetIntersection(s->intersection_);
    SetMoving(s->moving_);
    SetMovingBetweenResources(s->movingBetweenResources_);
    SetRecurrence(s->recurrence_);
    SetSharingBetweenResources(s->sharingBetweenResources_);
    SetSizing(s->sizing_);
  }
}

// The position of the name in FieldNames() is also its slot in names_: the name at position 2 is
// kept in names_[2]. The list must therefore not grow past the 23 slots of the array.
QString TKvSchedulerFields::Get(const QString& storageName) const {
  const int i = int(KvSchedulerStorage::FieldNames().indexOf(storageName));
  return i < 0 ? QString() : names_[i];
}

// An unknown storage name is ignored.
void TKvSchedulerFields::Set(const QString& storageName, const QString& value) {
  const int i = int(KvSchedulerStorage::FieldNames().indexOf(storageName));
  if (i < 0) return;
  // Only the caption and location fields report their change.
  if (storageName == QLatin1String("Caption") || storageName == QLatin1String("Location")) setReporting(names_[i], value);
  else names_[i] = value;
}

// Copies by storage name through Set, so the caption and location still report while the others
// are stored silently.
void TKvSchedulerFields::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvSchedulerFields*>(source))
    for (const QString& name : KvSchedulerStorage::FieldNames()) Set(name, s->Get(name));
}

// ---- the definition -----------------------------------------------------------

TKvUICustomSchedulerView::TKvUICustomSchedulerView(QObject* owner)
    : TKvUICustomView(owner), navigator_(new TKvDateNavigator(this)), operations_(new TKvEventOperations(this)),
      fields_(new TKvSchedulerFields(this)) {}

// The widget may still exist when its definition goes, so its storage is detached from the data
// source first. The back reference is cleared only if it still points here, which leaves a widget
// taken over by another definition alone.
TKvUICustomSchedulerView::~TKvUICustomSchedulerView() {
  TKvScheduler* s = Scheduler();
  MarkDestroying();
  if (s) {
    s->storage()->setDataSource(nullptr);
    if (s->GetView() == this) s->SetView(nullptr);
  }
  delete navigator_;
  delete operations_;
  delete fields_;
}

// Setting the current value again returns early, so Changed is raised only for a real change.
void TKvUICustomSchedulerView::SetSchedulerViewType(KvSchedulerDef::TKvSchedulerViewType v) {
  if (v == viewType_) return;
  viewType_ = v;
  Changed(ectLight);
}

TKvScheduler* TKvUICustomSchedulerView::Scheduler() const { return qobject_cast<TKvScheduler*>(WrappedObject()); }

// The option objects stay this view's own; only their contents are copied. The base class copy
// runs last, and also when the source is no scheduler view.
void TKvUICustomSchedulerView::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUICustomSchedulerView*>(source)) {
    SetSchedulerViewType(s->SchedulerViewType());
    operations_->Assign(s->EventOperations());
    fields_->Assign(s->SchedulerFields());
    navigator_->Assign(s->DateNavigator());
  }
  TKvUICustomView::Assign(source);
}

QObject* TKvUICustomSchedulerView::Compose(QObject* owner) {
  // Both checks come before the widget is created, so a refused composition leaves no parentless
  // scheduler behind.
  if (Dataset().isEmpty())
    throw EKvException(QStringLiteral("Niezdefiniowana właściwość Dataset dla widoku [%1]").arg(Name()));
  BeforeCompose(owner);
  auto* group = qobject_cast<KvLayoutGroup*>(owner);
  if (!group) throw EKvException(QStringLiteral("Widok [%1] można umieścić tylko w grupie układu").arg(Name()));
  auto* scheduler = new TKvScheduler();
  KvLayoutControlItem* item = group->addControl(scheduler, QString(), Name());
  item->setCaptionVisible(false);
  SetLayoutItem(item);
  // This must precede applyToScheduler and Link: both find the widget through Scheduler() and do
  // nothing while it returns null.
  SetWrappedObject(scheduler);
  ApplyToLayoutItem();
  ComposeChildren(owner);
  // Painting is suspended so that the separate option changes are not drawn one by one.
  scheduler->setUpdatesEnabled(false);
  applyToScheduler();
  scheduler->setUpdatesEnabled(true);
  Link();
  // Every storage field is passed, also those without a name in the definition, which arrive as
  // empty strings.
  for (const QString& name : KvSchedulerStorage::FieldNames())
    scheduler->storage()->setFieldName(name, fields_->Get(name));
  AfterCompose(owner);
  return scheduler;
}

void TKvUICustomSchedulerView::applyToScheduler() {
  TKvScheduler* s = Scheduler();
  if (!s) return;
  s->setNavigatorVisible(navigator_->Visible());
  // Indexed by TKvSchedulerViewType, so the order must match that enum: svtWeeks is 4 and picks
  // ViewType::Weeks.
  static const ViewType types[] = {ViewType::Gantt, ViewType::Day, ViewType::Week,
                                   ViewType::Year, ViewType::Weeks, ViewType::TimeGrid};
  s->setViewType(types[viewType_]);
  if (viewType_ == KvSchedulerDef::svtGantt) {
    KvSchedulerUi::GanttScales g;
    g.majorSeparatorWidth = 0;
    g.minorUnitWidth = 30;
    g.timeStep = 60;
    s->setGanttScales(g);
  }
  // The operations are gathered in one structure and set in a single call. The read-only flag
  // comes from the view itself, not from EventOperations.
  KvSchedulerUi::Operations o;
  o.creating = operations_->Creating();
  o.deleting = operations_->Deleting();
  o.dialogEditing = operations_->DialogEditing();
  o.dialogShowing = operations_->DialogShowing();
  o.inplaceEditing = operations_->InplaceEditing();
  o.intersection = operations_->Intersection();
  o.moving = operations_->Moving();
  o.movingBetweenResources = operations_->MovingBetweenResources();
  o.recurrence = operations_->Recurrence();
  o.sharingBetweenResources = operations_->SharingBetweenResources();
  o.sizing = operations_->Sizing();
  o.readOnly = ReadOnly();
  s->setOperations(o);
}

// Without a provider the data source is left as it was, but the holidays are still attached.
void TKvUICustomSchedulerView::Link() {
  TKvScheduler* s = Scheduler();
  TKvCustomProvider* p = LinkProvider();
  if (!s) return;
  if (p) s->storage()->setDataSource(p->DataSource());
  if (TkvGUIDataModule* gui = kvGUIDataModule()) {
    // Once per run, shared by every scheduler.
    if (!gui->SchedulerHolidaysInitialized()) gui->SchedulerHolidaysInitialize();
    s->storage()->setHolidays(&gui->SchedulerHolidays());
  }
}

// Drops only the data source; field names and holidays are not touched here, so a later Link can
// restore the data.
void TKvUICustomSchedulerView::Unlink() {
  if (TKvScheduler* s = Scheduler()) s->storage()->setDataSource(nullptr);
}

// ---- runtime -----------------------------------------------------------------

TKvScheduler::TKvScheduler(QWidget* parent) : KvScheduler(parent) {
  storage()->setObjectName(QStringLiteral("SchedulerDBStorage"));
}

// The GUID is copied and survives SetView(nullptr), so the scheduler can still report it after its
// definition has gone.
void TKvScheduler::SetView(TKvUICustomView* view) {
  view_ = view;
  if (view) guid_ = view->GetGUID();
}
