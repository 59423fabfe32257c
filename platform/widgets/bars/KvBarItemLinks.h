#pragma once
// The ordered links of a bar, popup menu or sub item to bar items. A link
// carries what belongs to one place: the separator before it, whether it
// begins a new row or column, its paint style, width and visibility.

#include "platform/widgets/bars/KvBarTypes.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <vector>

class KvBarItem;

struct KvBarItemLink {
  QPointer<KvBarItem> item;
  bool beginGroup = false;
  KvBarItemPosition position = KvBarItemPosition::ContinuesRow;
  KvBarPaintStyle userPaintStyle = KvBarPaintStyle::Standard;
  int userWidth = 0;  // 0: the item's own
  bool visible = true;
  int imageIndex = -1;
};

class KvBarItemLinks : public QObject {
  Q_OBJECT
public:
  explicit KvBarItemLinks(QObject *owner) : QObject(owner) {}
  int count() const { return int(m_links.size()); }
  KvBarItemLink *at(int index) const { return m_links.at(size_t(index)).get(); }
  // Appends a link to item; the caller sets the link's settings, then calls changed().
  KvBarItemLink *add(KvBarItem *item);
  void notifyChanged() { emit changed(); }

signals:
  void changed();

private:
  std::vector<std::unique_ptr<KvBarItemLink>> m_links;
};
