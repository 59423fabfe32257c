/*
 * Turns the notifications of an owned data link into virtual calls and then into events for an
 * object that is no control. The link calls its handlers, the handlers call the reflector's
 * methods, and some of these run a routine of the data set's script before raising the event.
 * SetDataSource decides whether a new source is bound, and the destroyed signal of the bound
 * source undoes the binding. The script owner is cached for the current data set.
 */
#include "framework/ui/views/TDataLinkReflector.h"

#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/KvExceptions.h"
#include "framework/core/KvIntf.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"

// ---- the link ---------------------------------------------------------------

TReflectorDataLink::TReflectorDataLink(TCustomDataLinkReflector*) { setVisualControl(true); }

// Each override tests its handler first, so a link with no handlers attached stays silent.
void TReflectorDataLink::activeChanged() {
  if (OnActiveChanged) OnActiveChanged();
}
void TReflectorDataLink::checkBrowseMode() {
  if (OnCheckBrowseMode) OnCheckBrowseMode();
}
void TReflectorDataLink::dataSetChanged() {
  if (OnDataSetChanged) OnDataSetChanged();
}
void TReflectorDataLink::dataSetScrolled(int distance) {
  if (OnDataSetScrolled) OnDataSetScrolled(distance);
}
void TReflectorDataLink::editingChanged() {
  if (OnEditingChanged) OnEditingChanged();
}
void TReflectorDataLink::focusControl(KvField* field) {
  if (OnFocusControl) OnFocusControl(field);
}
void TReflectorDataLink::layoutChanged() {
  if (OnLayoutChanged) OnLayoutChanged();
}
void TReflectorDataLink::recordChanged(KvField* field) {
  if (OnRecordChanged) OnRecordChanged(field);
}
void TReflectorDataLink::updateData() {
  if (OnUpdateData) OnUpdateData();
}

// ---- the reflector ----------------------------------------------------------

TCustomDataLinkReflector::TCustomDataLinkReflector(QObject* owner)
    : QObject(owner), dataLink_(std::make_unique<TReflectorDataLink>(this)) {
  CheckDataLink();
  TReflectorDataLink* l = dataLink_.get();
  // The handlers call virtual methods, so an override in a derived reflector receives the
  // notification. They hold a plain this, which stays valid because the reflector owns the link
  // and destroys it first.
  l->OnActiveChanged = [this] { ActiveChanged(); };
  l->OnCheckBrowseMode = [this] { CheckBrowseMode(); };
  l->OnDataSetChanged = [this] { DataSetChanged(); };
  l->OnDataSetScrolled = [this](int d) { DataSetScrolled(d); };
  l->OnEditingChanged = [this] { EditingChanged(); };
  l->OnFocusControl = [this](KvField* f) { FocusControl(f); };
  l->OnLayoutChanged = [this] { LayoutChanged(); };
  l->OnRecordChanged = [this](KvField* f) { RecordChanged(f); };
  l->OnUpdateData = [this] { UpdateData(); };
}

TCustomDataLinkReflector::~TCustomDataLinkReflector() {
  // Must come before the link is dropped: sourceDestroyed uses dataLink_ and must not run on a
  // reflector that is going away.
  QObject::disconnect(sourceConnection_);
  // The link leaves its source without telling anybody.
  dataLink_.reset();
}

void TCustomDataLinkReflector::CheckDataLink() const {
  if (!dataLink_) throw EKvError(QStringLiteral("A DataLink is required for this operation"));
}

KvDataSource* TCustomDataLinkReflector::DataSource() const {
  CheckDataLink();
  return dataLink_->dataSource();
}

void TCustomDataLinkReflector::SetDataSource(KvDataSource* value) {
  CheckDataLink();
  KvDataSource* previous = dataLink_->dataSource();
  // If source A is bound and B leads to the same data set, A stays. A fixed source is kept only
  // during loading; afterwards it can be replaced through this method.
  const bool keep = (dataLink_->dataSourceFixed() && loading_) || value == previous ||
                    (previous && value && previous->isLinkedTo(value));
  if (!keep) {
    // The old source's destroyed signal is dropped before the new one is connected, so at most one
    // connection exists at a time.
    QObject::disconnect(sourceConnection_);
    boundSource_ = value;
    dataLink_->setDataSource(value);
    if (value)
      sourceConnection_ = QObject::connect(value, &QObject::destroyed, this,
                                           [this](QObject* source) { sourceDestroyed(source); });
  }
  // Compares the value asked for, not the one bound. When B is refused in favour of A the event is
  // still raised, and DataSource() keeps returning A.
  if (value != previous) DataSourceChanged();
}

void TCustomDataLinkReflector::sourceDestroyed(QObject* source) {
  // Only addresses are compared: when destroyed is emitted the object is no more than a QObject,
  // so it must not be cast or used as a data source.
  if (source != boundSource_) return;
  // The source has already let go of the link; only the binding is left.
  boundSource_ = nullptr;
  sourceConnection_ = {};
  dataLink_->setDataSource(nullptr);
  // Raised after the binding is fully cleared, so a handler can bind another source at once.
  DataSourceChanged();
}

void TCustomDataLinkReflector::DataSourceChanged() {
  if (OnDataSourceChanged) OnDataSourceChanged(this);
}

bool TCustomDataLinkReflector::Active() const {
  CheckDataLink();
  return dataLink_->active();
}
int TCustomDataLinkReflector::ActiveRecord() const {
  CheckDataLink();
  return dataLink_->activeRecord();
}
// The platform link buffers one record: there is no other to make active.
void TCustomDataLinkReflector::SetActiveRecord(int) { CheckDataLink(); }
bool TCustomDataLinkReflector::BOF() const {
  CheckDataLink();
  return dataLink_->bof();
}
int TCustomDataLinkReflector::BufferCount() const {
  CheckDataLink();
  return dataLink_->bufferCount();
}
// The count is ignored here too, so BufferCount() goes on giving the link's own number.
void TCustomDataLinkReflector::SetBufferCount(int) { CheckDataLink(); }
KvDataSet* TCustomDataLinkReflector::DataSet() const {
  CheckDataLink();
  return dataLink_->dataSet();
}
bool TCustomDataLinkReflector::DataSourceFixed() const {
  CheckDataLink();
  return dataLink_->dataSourceFixed();
}
void TCustomDataLinkReflector::SetDataSourceFixed(bool value) {
  CheckDataLink();
  dataLink_->setDataSourceFixed(value);
}
bool TCustomDataLinkReflector::Editing() const {
  CheckDataLink();
  return dataLink_->editing();
}
bool TCustomDataLinkReflector::Eof() const {
  CheckDataLink();
  return dataLink_->eof();
}
bool TCustomDataLinkReflector::ReadOnly() const {
  CheckDataLink();
  return dataLink_->readOnly();
}
void TCustomDataLinkReflector::SetReadOnly(bool value) {
  CheckDataLink();
  dataLink_->setReadOnly(value);
}
int TCustomDataLinkReflector::RecordCount() const {
  CheckDataLink();
  return dataLink_->recordCount();
}

IKvScriptedObject* TCustomDataLinkReflector::scriptedDataSet() {
  KvDataSet* ds = dataLink_->dataSet();
  if (!ds) return nullptr;
  // Asked once per data set: notifications come once per row while scrolling.
  if (scriptedFor_.data() != ds) {
    // The QPointer becomes null when its data set is freed, so a new data set at the same address
    // is asked again instead of getting the stale interface.
    scriptedFor_ = ds;
    scripted_ = qobject_cast<IKvScriptedObject*>(ds);
  }
  return scripted_;
}

void TCustomDataLinkReflector::callScript(const QString& name, const QVariant& params, bool create) {
  IKvScriptedObject* scripted = scriptedDataSet();
  if (!scripted) return;
  // This test has to precede GetScriptingProvider, which would otherwise make the script just to
  // deliver a notification.
  if (!create && !scripted->IsScriptingProviderExists()) return;
  if (IKvScriptingProvider* provider = scripted->GetScriptingProvider()) provider->CallFunction(name, params);
}

// Activation, browse check, focus, layout and update notifications go straight to their events;
// the other four try the script first.
void TCustomDataLinkReflector::ActiveChanged() {
  if (OnActiveChanged) OnActiveChanged(this);
}

void TCustomDataLinkReflector::CheckBrowseMode() {
  if (OnCheckBrowseMode) OnCheckBrowseMode(this);
}

void TCustomDataLinkReflector::DataSetChanged() {
  static const QString name = QStringLiteral("OnDataSetChanged");
  callScript(name, kvNull(), false);
  if (OnDataSetChanged) OnDataSetChanged(this);
}

void TCustomDataLinkReflector::DataSetScrolled(int distance) {
  static const QString name = QStringLiteral("OnDataSetScrolled");
  // The list is made only when there is a script to take it.
  IKvScriptedObject* scripted = scriptedDataSet();
  // When this test fails the script step is skipped, but the event below is still raised.
  if (scripted && scripted->IsScriptingProviderExists()) callScript(name, QVariantList{distance}, false);
  if (OnDataSetScrolled) OnDataSetScrolled(this, distance);
}

void TCustomDataLinkReflector::EditingChanged() {
  static const QString name = QStringLiteral("OnStateChange");
  // The routine is called OnStateChange although the event is OnEditingChanged. Passing true makes
  // this the one notification that can bring the script into being.
  callScript(name, kvNull(), true);
  if (OnEditingChanged) OnEditingChanged(this);
}

void TCustomDataLinkReflector::FocusControl(KvField* field) {
  if (OnFocusControl) OnFocusControl(this, field);
}

void TCustomDataLinkReflector::LayoutChanged() {
  if (OnLayoutChanged) OnLayoutChanged(this);
}

void TCustomDataLinkReflector::RecordChanged(KvField* field) {
  static const QString name = QStringLiteral("OnRecordChanged");
  IKvScriptedObject* scripted = scriptedDataSet();
  // The field travels as a QObject pointer in a list of one. For a whole-record change the list
  // still has its one entry, a null pointer, so the routine gets the same number of arguments.
  if (scripted && scripted->IsScriptingProviderExists())
    callScript(name, QVariantList{QVariant::fromValue<QObject*>(field)}, false);
  if (OnRecordChanged) OnRecordChanged(this, field);
}

void TCustomDataLinkReflector::UpdateData() {
  if (OnUpdateData) OnUpdateData(this);
}
