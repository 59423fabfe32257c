#pragma once
// The runtime chart view of a grid level: a KvChartWidget over the chart
// data of the view's provider, set up from its TKvUIChartView. A detail
// level shows the rows of its master's focused record. When the user drills
// in or back, the table view named by SyncWithView follows the chart.

#include "framework/core/KvIntf.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class KvChartData;
class KvChartWidget;
class KvGridDataController;
class TKvCustomProvider;
class TKvUIChartView;
class TKvUICustomView;
struct KvGridChartDescription;

class TKvGridDBChartView : public QWidget, public IKvView {
  Q_OBJECT
  Q_INTERFACES(IKvView)
 public:
  explicit TKvGridDBChartView(QWidget* parent = nullptr);
  ~TKvGridDBChartView() override;

  TKvUICustomView* GetView() override;
  void SetView(TKvUICustomView* view) override;
  TKvUIChartView* Definition() const { return m_view.data(); }

  KvChartData* data() const { return m_data; }
  KvChartWidget* chart() const { return m_chart; }
  TKvCustomProvider* Provider() const { return m_provider.data(); }
  void SetProvider(TKvCustomProvider* provider);
  // A detail level: its rows are those whose detail fields equal the master
  // controller's focused record's master fields ("a;b" each).
  void SetMaster(KvGridDataController* master, const QString& masterFields, const QString& detailFields);

  // Categories, series, data groups, diagram, legend and title from the element.
  void InitializeElement(TKvUIChartView* view);
  void InitializeEditors();
  // What a table view needs to follow the chart.
  KvGridChartDescription Description() const;

 private:
  void activeLevelChanged();

  QPointer<TKvUIChartView> m_view;
  QPointer<TKvCustomProvider> m_provider;
  KvChartData* m_data;
  KvChartWidget* m_chart;
  QPointer<KvGridDataController> m_master;
  QStringList m_masterFields, m_detailFields;
};
