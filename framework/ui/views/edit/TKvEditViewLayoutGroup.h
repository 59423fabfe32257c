#pragma once
// The live group an edit view composes on its page: a layout group that
// knows its view (IKvView). The view is held weakly: a view that goes first
// leaves the group without one.

#include "framework/core/KvIntf.h"
#include "platform/widgets/layout/KvLayoutGroup.h"

#include <QtCore/QPointer>

class TKvUICustomView;

class TKvEditViewLayoutGroup : public KvLayoutGroup, public IKvView, public IKvProviderGetter {
  Q_OBJECT
  Q_INTERFACES(IKvView IKvProviderGetter)
 public:
  Q_INVOKABLE TKvEditViewLayoutGroup();
  ~TKvEditViewLayoutGroup() override;

  // IKvView: the view is also kept in the item's data (as a QObject*), and
  // both are cleared when the view is destroyed.
  TKvUICustomView* GetView() override;
  void SetView(TKvUICustomView* view) override;
  // IKvProviderGetter: the view's provider (nullptr without a view).
  QObject* GetProvider() override;

 private:
  QPointer<QObject> view_;
  QMetaObject::Connection viewGone_;
};
