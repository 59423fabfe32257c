#pragma once
// Bands of the banded views: a caption, a width, a fixed side and two
// positions (among sibling bands, and the band nested in). Banded view fields
// name their band by number; moving a band while designing takes its
// columns along.

#include "framework/core/model/TKvCollection.h"
#include "framework/core/model/TKvCollectionItem.h"
#include "framework/ui/views/KvViewTypes.h"

#include <QtCore/QPointer>

class TKvBands;
class TKvUIElement;

class TKvBand : public TKvCollectionItem {
  Q_OBJECT
  KV_PROP(QString, Caption, "", "")
  // Written always: 0 is a position like any other, and a band without a
  // stored position reads -1 (at its place in the collection).
  KV_PROP(int, ColIndex, "", "")
  KV_PROP_D(int, BandIndex, "-1", "", "")
  KV_PROP_D(KvView::TcxGridColumnFixedKind, FixedKind, "fkNone", "", "")
  KV_PROP_D(int, Width, "200", "", "")

 public:
  Q_INVOKABLE TKvBand();

  QString Caption() const { return caption_; }
  void SetCaption(const QString& value);
  // While designing (not loading) the position is clamped to the bands there
  // are and the columns of the band move with it; otherwise it is stored as
  // given.
  int ColIndex() const { return colIndex_; }
  void SetColIndex(int value);
  // Stores the position with no rule and no report.
  void StoreColIndex(int value) { colIndex_ = value; }
  int BandIndex() const { return bandIndex_; }
  void SetBandIndex(int value);
  KvView::TcxGridColumnFixedKind FixedKind() const { return fixedKind_; }
  void SetFixedKind(KvView::TcxGridColumnFixedKind value);
  int Width() const { return width_; }
  void SetWidth(int value);

  void Assign(const QObject* source) override;
  TKvBands* Bands() const;

 private:
  void viewChanged();

  int colIndex_ = -1;
  QString caption_;
  int bandIndex_ = -1;
  int width_ = 200;
  KvView::TcxGridColumnFixedKind fixedKind_ = KvView::fkNone;
};

class TKvBands : public TKvCollection {
  Q_OBJECT
 public:
  // The view owns the collection.
  explicit TKvBands(TKvUIElement* view);
  TKvUIElement* View() const;
  // A new band; while designing (not loading) it takes the last position.
  TKvBand* Add();
  TKvBand* Items(int index) const { return static_cast<TKvBand*>(TCollection::Items(index)); }
  void SetItems(int index, TKvBand* value) { Items(index)->Assign(value); }

 protected:
  // A band added, removed, moved or changed through the collection.
  void Update(TCollectionItem* item) override;

 private:
  QPointer<TKvUIElement> view_;
};
