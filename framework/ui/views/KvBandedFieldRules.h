#pragma once
// Band placement shared by the banded grid columns and the tree-list
// columns: a column names its band (BandIndex), its position in the band
// (ColIndex) and its row. While the schema is being designed the positions
// are recounted after every move.

#include "framework/ui/views/KvViewDesign.h"
#include "framework/ui/views/TKvCustomViewField.h"

// Position state; the field class forwards its setters here.
struct KvBandPlacement {
  int bandIndex = -1;
  int colIndex = -1;
  int rowIndex = 0;
};

// Every column with a band gets, as its position, the number of columns of
// the same band before it in the collection (an invisible column gets 0).
// Only while designing, not loading, not releasing. Field must offer
// Placement() returning KvBandPlacement&.
template <class Field>
void KvRecalcColIndexes(TKvCustomViewFields* fields) {
  if (!fields || !KvViewDesign::DesigningNotLoading(fields->View()) || KvViewDesign::SchemaDestroying()) return;
  const auto& items = fields->ItemList();
  for (int i = 0; i < items.size(); ++i) {
    auto* f = qobject_cast<Field*>(items.at(i));
    if (!f || f->Placement().bandIndex == -1) continue;
    int position = 0;
    if (f->Visible()) {
      for (int j = 0; j < i; ++j) {
        auto* g = qobject_cast<Field*>(items.at(j));
        if (g && g->Placement().bandIndex == f->Placement().bandIndex) ++position;
      }
    }
    f->Placement().colIndex = position;
  }
}
