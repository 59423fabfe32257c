#pragma once
// The live group of an identification region on its page: a layout group
// that knows its view (IKvView). The view is held weakly: a view that goes
// first leaves the group without one.

#include "framework/core/KvIntf.h"
#include "platform/widgets/layout/KvLayoutGroup.h"

#include <QtCore/QPointer>

class TKvUICustomView;

class TKvIdentificationRegionView : public KvLayoutGroup, public IKvView {
  Q_OBJECT
  Q_INTERFACES(IKvView)
 public:
  Q_INVOKABLE TKvIdentificationRegionView();
  ~TKvIdentificationRegionView() override;
  TKvUICustomView* GetView() override;
  void SetView(TKvUICustomView* view) override;

 private:
  QPointer<TKvUICustomView> view_;
};
