#pragma once
// The scheduler views: the records of a data set as events in a calendar
// (TKvScheduler over a KvSchedulerStorage named "SchedulerDBStorage").
// The definition names the data-set field of each event part
// (SchedulerFields), the calendar view shown (SchedulerViewType), what the
// user may do (EventOperations, applied read-only as the view's ReadOnly)
// and whether the date navigator shows (DateNavigator.Visible; its Date and
// FirstDate are stored and copied, not applied). TKvUISchedulerView is the
// element used on pages; TKvUIGanttSchedulerView is the same for the
// designer. The holidays are read once per run, at the first link, and all
// schedulers share the GUI data module's list.

#include "framework/ui/views/KvViewPublish.h"
#include "framework/ui/views/TKvUICustomView.h"
#include "platform/base/KvDateTime.h"

#include "platform/widgets/scheduler/KvScheduler.h"

#include <QtCore/QPointer>

class TKvScheduler;
class TKvUICustomSchedulerView;

namespace KvSchedulerDef {
Q_NAMESPACE
enum TKvSchedulerViewType { svtGantt, svtDay, svtWeek, svtYear, svtWeeks, svtTimeGrid };
Q_ENUM_NS(TKvSchedulerViewType)
}  // namespace KvSchedulerDef

class TKvDateNavigator : public TKvUICustomViewOptions {
  Q_OBJECT
  KV_PROP_D(bool, Visible, "True", "", "Pokaż kalendarz")
  KV_PROP_D(double, Date, "0", "", "")
  KV_PROP_D(double, FirstDate, "0", "", "")
 public:
  explicit TKvDateNavigator(TKvUICustomView* view) : TKvUICustomViewOptions(view) {}
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  double Date() const { return date_; }
  void SetDate(double v) { date_ = v; }
  double FirstDate() const { return firstDate_; }
  void SetFirstDate(double v) { firstDate_ = v; }
  void Assign(const QObject* source) override;

 private:
  bool visible_ = true;
  double date_ = 0, firstDate_ = 0;
};

class TKvEventOperations : public TKvUICustomViewOptions {
  Q_OBJECT
  KV_PROP_D(bool, Creating, "False", "", "")
  KV_PROP_D(bool, Deleting, "False", "", "")
  KV_PROP_D(bool, DialogEditing, "False", "", "")
  KV_PROP_D(bool, DialogShowing, "False", "", "")
  KV_PROP_D(bool, InplaceEditing, "False", "", "")
  KV_PROP_D(bool, Intersection, "False", "", "")
  KV_PROP_D(bool, Moving, "False", "", "")
  KV_PROP_D(bool, MovingBetweenResources, "False", "", "")
  KV_PROP_D(bool, Recurrence, "False", "", "")
  KV_PROP_D(bool, SharingBetweenResources, "False", "", "")
  KV_PROP_D(bool, Sizing, "False", "", "")
 public:
  explicit TKvEventOperations(TKvUICustomView* view) : TKvUICustomViewOptions(view) {}
#define KV_OP(Name, field)                              \
  bool Name() const { return field; }                   \
  void Set##Name(bool v) { setReporting(field, v); }
  KV_OP(Creating, creating_)
  KV_OP(Deleting, deleting_)
  KV_OP(DialogEditing, dialogEditing_)
  KV_OP(DialogShowing, dialogShowing_)
  KV_OP(InplaceEditing, inplaceEditing_)
  KV_OP(Intersection, intersection_)
  KV_OP(Moving, moving_)
  KV_OP(MovingBetweenResources, movingBetweenResources_)
  KV_OP(Recurrence, recurrence_)
  KV_OP(SharingBetweenResources, sharingBetweenResources_)
  KV_OP(Sizing, sizing_)
#undef KV_OP
  void Assign(const QObject* source) override;

 private:
  bool creating_ = false, deleting_ = false, dialogEditing_ = false, dialogShowing_ = false, inplaceEditing_ = false,
       intersection_ = false, moving_ = false, movingBetweenResources_ = false, recurrence_ = false,
       sharingBetweenResources_ = false, sizing_ = false;
};

class TKvSchedulerFields : public TKvUICustomViewOptions {
  Q_OBJECT
  KV_PROP(QString, ActualFinish, "TFieldName", "")
  KV_PROP(QString, ActualStart, "TFieldName", "")
  KV_PROP(QString, Caption, "TFieldName", "")
  KV_PROP(QString, EventType, "TFieldName", "")
  KV_PROP(QString, Finish, "TFieldName", "")
  KV_PROP(QString, ID, "TFieldName", "")
  KV_PROP(QString, LabelColor, "TFieldName", "")
  KV_PROP(QString, Location, "TFieldName", "")
  KV_PROP(QString, Message, "TFieldName", "")
  KV_PROP(QString, Options, "TFieldName", "")
  KV_PROP(QString, ParentID, "TFieldName", "")
  KV_PROP(QString, RecurrenceIndex, "TFieldName", "")
  KV_PROP(QString, RecurrenceInfo, "TFieldName", "")
  KV_PROP(QString, ReminderDate, "TFieldName", "")
  KV_PROP(QString, ReminderMinutesBeforeStart, "TFieldName", "")
  KV_PROP(QString, ReminderResourcesData, "TFieldName", "")
  KV_PROP(QString, ResourceID, "TFieldName", "")
  KV_PROP(QString, Start, "TFieldName", "")
  KV_PROP(QString, State, "TFieldName", "")
  KV_PROP(QString, TaskCompleteField, "TFieldName", "")
  KV_PROP(QString, TaskIndexField, "TFieldName", "")
  KV_PROP(QString, TaskLinksField, "TFieldName", "")
  KV_PROP(QString, TaskStatusField, "TFieldName", "")
 public:
  explicit TKvSchedulerFields(TKvUICustomView* view) : TKvUICustomViewOptions(view) {}
  // The field name of a storage field ("Start" ...), empty when unknown.
  QString Get(const QString& storageName) const;
  void Set(const QString& storageName, const QString& value);
#define KV_F(Name)                                                        \
  QString Name() const { return Get(QStringLiteral(#Name)); }            \
  void Set##Name(const QString& v) { Set(QStringLiteral(#Name), v); }
  KV_F(ActualFinish) KV_F(ActualStart) KV_F(Caption) KV_F(EventType) KV_F(Finish) KV_F(ID) KV_F(LabelColor)
  KV_F(Location) KV_F(Message) KV_F(Options) KV_F(ParentID) KV_F(RecurrenceIndex) KV_F(RecurrenceInfo)
  KV_F(ReminderDate) KV_F(ReminderMinutesBeforeStart) KV_F(ReminderResourcesData) KV_F(ResourceID) KV_F(Start)
  KV_F(State) KV_F(TaskCompleteField) KV_F(TaskIndexField) KV_F(TaskLinksField) KV_F(TaskStatusField)
#undef KV_F
  void Assign(const QObject* source) override;

 private:
  QString names_[23];
};

class TKvUICustomSchedulerView : public TKvUICustomView {
  Q_OBJECT
  KV_PROP_D(KvSchedulerDef::TKvSchedulerViewType, SchedulerViewType, "svtDay", "", "Widok kalendarza")
  KV_PROP(TKvDateNavigator*, DateNavigator, "", "")
  KV_PROP(TKvEventOperations*, EventOperations, "", "")
  KV_PROP(TKvSchedulerFields*, SchedulerFields, "", "")
 public:
  explicit TKvUICustomSchedulerView(QObject* owner = nullptr);
  ~TKvUICustomSchedulerView() override;

  KvSchedulerDef::TKvSchedulerViewType SchedulerViewType() const { return viewType_; }
  void SetSchedulerViewType(KvSchedulerDef::TKvSchedulerViewType v);
  TKvDateNavigator* DateNavigator() const { return navigator_; }
  void SetDateNavigator(TKvDateNavigator*) {}
  TKvEventOperations* EventOperations() const { return operations_; }
  void SetEventOperations(TKvEventOperations*) {}
  TKvSchedulerFields* SchedulerFields() const { return fields_; }
  void SetSchedulerFields(TKvSchedulerFields*) {}

  // Raises "Niezdefiniowana właściwość Dataset dla widoku [%s]" without a
  // data source, and names the view when the owner is no layout group.
  QObject* Compose(QObject* owner) override;
  void Link() override;
  void Unlink() override;
  void UpdateItems(bool) override {}
  void EditingChanged(QObject*) override {}
  void Assign(const QObject* source) override;

  // The composed scheduler (nullptr before composing or once it is gone).
  TKvScheduler* Scheduler() const;

 private:
  void applyToScheduler();
  KvSchedulerDef::TKvSchedulerViewType viewType_ = KvSchedulerDef::svtDay;
  TKvDateNavigator* navigator_;
  TKvEventOperations* operations_;
  TKvSchedulerFields* fields_;
};

class TKvUISchedulerView : public TKvUICustomSchedulerView {
  Q_OBJECT
  KV_VIEW_ACTIVE("True")
  KV_VIEW_DATASET
  KV_VIEW_READ_ONLY("True")
 public:
  Q_INVOKABLE explicit TKvUISchedulerView(QObject* owner = nullptr) : TKvUICustomSchedulerView(owner) {}
  QString GetClassDescription() const override { return QStringLiteral("SchedulerView"); }
};

class TKvUIGanttSchedulerView : public TKvUISchedulerView {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvUIGanttSchedulerView(QObject* owner = nullptr) : TKvUISchedulerView(owner) {}
};

// The runtime scheduler: keeps its definition and the definition's GUID;
// its storage is named "SchedulerDBStorage".
class TKvScheduler : public KvScheduler, public IKvView {
  Q_OBJECT
  Q_INTERFACES(IKvView)
 public:
  explicit TKvScheduler(QWidget* parent = nullptr);
  QString GUID() const { return guid_; }
  TKvUICustomView* GetView() override { return view_; }
  void SetView(TKvUICustomView* view) override;

 private:
  QPointer<TKvUICustomView> view_;
  QString guid_;
};
