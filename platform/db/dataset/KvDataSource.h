#pragma once
// A data source connects one dataset to any number of data links and passes
// the dataset's notifications on; a data link turns them into the nine
// notifications a data-aware object follows. Links that are controls
// (visualControl) hear nothing while the dataset's controls are disabled.

#include "platform/db/dataset/KvDataSetTypes.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <functional>

class KvDataSet;
class KvDataLink;
class KvField;

class KvDataSource : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool Enabled READ enabled WRITE setEnabled)
  Q_PROPERTY(bool AutoEdit READ autoEdit WRITE setAutoEdit)
  Q_PROPERTY(KvDb::TDataSetState State READ state)

 public:
  explicit KvDataSource(QObject* parent = nullptr);
  ~KvDataSource() override;

  KvDataSet* dataSet() const { return m_dataSet; }
  void setDataSet(KvDataSet* ds);
  bool enabled() const { return m_enabled; }
  void setEnabled(bool e);
  bool autoEdit() const { return m_autoEdit; }
  void setAutoEdit(bool a) { m_autoEdit = a; }
  TDataSetState state() const { return m_state; }
  // Starts editing when AutoEdit allows and the dataset browses.
  void edit();
  // Whether both sources serve the same dataset (false when either has none).
  bool isLinkedTo(const KvDataSource* other) const;
  QList<KvDataLink*> dataLinks() const { return m_links; }

  std::function<void(KvDataSource*)> OnStateChange;
  std::function<void(KvDataSource*, KvField*)> OnDataChange;
  std::function<void(KvDataSource*)> OnUpdateData;

  // Called by the dataset.
  void dataEvent(TDataEvent event, const QVariant& info);
  void notifyLinks(TDataEvent event, const QVariant& info, bool visual);
  void datasetDestroyed();
  // Called by data links.
  void addLink(KvDataLink* link);
  void removeLink(KvDataLink* link);

 private:
  void updateState();
  QPointer<KvDataSet> m_dataSet;
  QList<KvDataLink*> m_links;
  TDataSetState m_state = dsInactive;
  bool m_enabled = true;
  bool m_autoEdit = true;
};

class KvDataLink {
 public:
  KvDataLink();
  virtual ~KvDataLink();
  KvDataLink(const KvDataLink&) = delete;
  KvDataLink& operator=(const KvDataLink&) = delete;

  KvDataSource* dataSource() const { return m_dataSource; }
  void setDataSource(KvDataSource* ds);
  KvDataSet* dataSet() const;
  bool dataSourceFixed() const { return m_dataSourceFixed; }
  void setDataSourceFixed(bool f) { m_dataSourceFixed = f; }
  // A control hears nothing while the dataset's controls are disabled.
  bool visualControl() const { return m_visualControl; }
  void setVisualControl(bool v) { m_visualControl = v; }
  bool readOnly() const { return m_readOnly; }
  void setReadOnly(bool r) { m_readOnly = r; }
  bool active() const { return m_active; }
  bool editing() const { return m_editing; }
  int activeRecord() const { return 0; }
  int bufferCount() const { return 1; }
  int recordCount() const;
  bool bof() const;
  bool eof() const;
  // Starts editing through the data source (AutoEdit); true when editing.
  bool edit();
  void updateRecord();

  // Called by the data source.
  void dataEvent(TDataEvent event, const QVariant& info);

 protected:
  // The nine notifications. Defaults as the platform's: a change of the
  // whole data set, a scroll and a layout change end in recordChanged(nullptr).
  virtual void activeChanged() {}
  virtual void checkBrowseMode() {}
  virtual void dataSetChanged() { recordChanged(nullptr); }
  virtual void dataSetScrolled(int distance) {
    (void)distance;
    dataSetChanged();
  }
  virtual void editingChanged() {}
  virtual void focusControl(KvField* field) { (void)field; }
  virtual void layoutChanged() { dataSetChanged(); }
  virtual void recordChanged(KvField* field) { (void)field; }
  virtual void updateData() {}

 private:
  friend class KvDataSource;
  void updateState();
  QPointer<KvDataSource> m_dataSource;
  bool m_active = false, m_editing = false, m_updating = false;
  bool m_dataSourceFixed = false, m_visualControl = false, m_readOnly = false;
};

// A data link that hands each notification to a function, for objects that
// follow a dataset without being a control.
class KvFunctionDataLink : public KvDataLink {
 public:
  std::function<void()> OnActiveChanged, OnCheckBrowseMode, OnDataSetChanged, OnEditingChanged, OnLayoutChanged,
      OnUpdateData;
  std::function<void(int)> OnDataSetScrolled;
  std::function<void(KvField*)> OnRecordChanged, OnFocusControl;

 protected:
  void activeChanged() override { if (OnActiveChanged) OnActiveChanged(); }
  void checkBrowseMode() override { if (OnCheckBrowseMode) OnCheckBrowseMode(); }
  void dataSetChanged() override { if (OnDataSetChanged) OnDataSetChanged(); }
  void dataSetScrolled(int d) override { if (OnDataSetScrolled) OnDataSetScrolled(d); }
  void editingChanged() override { if (OnEditingChanged) OnEditingChanged(); }
  void focusControl(KvField* f) override { if (OnFocusControl) OnFocusControl(f); }
  void layoutChanged() override { if (OnLayoutChanged) OnLayoutChanged(); }
  void recordChanged(KvField* f) override { if (OnRecordChanged) OnRecordChanged(f); }
  void updateData() override { if (OnUpdateData) OnUpdateData(); }
};
