#pragma once
// The live group of a filter view ("Filtr zaawansowany"): a plain layout
// group; the filter view keeps what it puts there.

#include "platform/widgets/layout/KvLayoutGroup.h"

class TKvFilterLayoutGroup : public KvLayoutGroup {
  Q_OBJECT
 public:
  Q_INVOKABLE TKvFilterLayoutGroup() = default;
};
