#pragma once
// A data-link reflector attaches a data link to a data source and raises each
// of the link's nine notifications as an event, so that an object that is no
// data-aware control (a view definition) can follow a data set. The link is a
// control's link: while the data set's controls are disabled it hears nothing.
//
// On the way the reflector runs the data set's own script: "OnDataSetChanged",
// "OnDataSetScrolled" (the distance) and "OnRecordChanged" (the changed field,
// nil for the whole record) when the data set's script is already made, and
// "OnStateChange" always (making the script when needed). Each event is
// raised after its script call.

#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSource.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

class IKvScriptedObject;

using TKvNotifyEvent = std::function<void(QObject* sender)>;
using TKvDataSetScrolledEvent = std::function<void(QObject* sender, int distance)>;
using TKvFieldEvent = std::function<void(QObject* sender, KvField* field)>;

class TCustomDataLinkReflector;

// The link: each notification calls the event of its name with the link's
// reflector as the sender.
class TReflectorDataLink : public KvDataLink {
 public:
  explicit TReflectorDataLink(TCustomDataLinkReflector* reflector);

  std::function<void()> OnEditingChanged, OnActiveChanged, OnUpdateData, OnLayoutChanged, OnDataSetChanged,
      OnCheckBrowseMode;
  std::function<void(int)> OnDataSetScrolled;
  std::function<void(KvField*)> OnRecordChanged, OnFocusControl;

 protected:
  void activeChanged() override;
  void checkBrowseMode() override;
  void dataSetChanged() override;
  void dataSetScrolled(int distance) override;
  void editingChanged() override;
  void focusControl(KvField* field) override;
  void layoutChanged() override;
  void recordChanged(KvField* field) override;
  void updateData() override;
};

class TCustomDataLinkReflector : public QObject {
  Q_OBJECT
 public:
  explicit TCustomDataLinkReflector(QObject* owner = nullptr);
  ~TCustomDataLinkReflector() override;

  // Binding rules: nothing changes while the link's source is fixed and the
  // reflector is being loaded, for the same source, or for a second source of
  // the data set already bound (the first one stays). OnDataSourceChanged
  // follows every change of the value asked for; a freed source unbinds.
  virtual KvDataSource* DataSource() const;
  virtual void SetDataSource(KvDataSource* value);

  virtual bool Active() const;
  virtual int ActiveRecord() const;
  virtual void SetActiveRecord(int value);
  virtual bool BOF() const;
  virtual int BufferCount() const;
  virtual void SetBufferCount(int value);
  virtual KvDataSet* DataSet() const;
  virtual bool DataSourceFixed() const;
  virtual void SetDataSourceFixed(bool value);
  virtual bool Editing() const;
  virtual bool Eof() const;
  virtual bool ReadOnly() const;
  virtual void SetReadOnly(bool value);
  virtual int RecordCount() const;

  // The reflector is being read from a stored form.
  bool Loading() const { return loading_; }
  void SetLoading(bool value) { loading_ = value; }

  TReflectorDataLink* DataLink() const { return dataLink_.get(); }

  TKvNotifyEvent OnDataSourceChanged;
  TKvNotifyEvent OnActiveChanged, OnCheckBrowseMode, OnDataSetChanged, OnEditingChanged, OnLayoutChanged,
      OnUpdateData;
  TKvDataSetScrolledEvent OnDataSetScrolled;
  TKvFieldEvent OnFocusControl, OnRecordChanged;

 protected:
  virtual void DataSourceChanged();
  // "A DataLink is required for this operation" without a link.
  void CheckDataLink() const;
  virtual void ActiveChanged();
  virtual void CheckBrowseMode();
  virtual void DataSetChanged();
  virtual void DataSetScrolled(int distance);
  virtual void EditingChanged();
  virtual void FocusControl(KvField* field);
  virtual void LayoutChanged();
  virtual void RecordChanged(KvField* field);
  virtual void UpdateData();

 private:
  // The data set's script owner, or nullptr.
  IKvScriptedObject* scriptedDataSet();
  // Calls the routine of the data set's script; `create` makes the script
  // when it does not exist yet.
  void callScript(const QString& name, const QVariant& params, bool create);
  void sourceDestroyed(QObject* source);

  std::unique_ptr<TReflectorDataLink> dataLink_;
  QObject* boundSource_ = nullptr;  // compared only, for the free notification
  QMetaObject::Connection sourceConnection_;
  QPointer<KvDataSet> scriptedFor_;
  IKvScriptedObject* scripted_ = nullptr;
  bool loading_ = false;
};

// The reflector as views own it.
class TDataLinkReflector : public TCustomDataLinkReflector {
  Q_OBJECT
 public:
  explicit TDataLinkReflector(QObject* owner = nullptr) : TCustomDataLinkReflector(owner) {}
};
