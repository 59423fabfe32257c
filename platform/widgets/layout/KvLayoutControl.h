#pragma once

#include "platform/widgets/layout/KvLayoutCustomizeWindow.h"
#include "platform/widgets/layout/KvLayoutGroup.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtWidgets/QScrollArea>

#include <memory>

class KvLayoutStorage;

// The layout control of a page: a tree of groups and items under one root group,
// realized as widgets. Changes made between beginUpdate and endUpdate are realized
// together by one relayout; outside a batch every structural change relayouts at once.
class KvLayoutControl : public QScrollArea {
  Q_OBJECT
public:
  explicit KvLayoutControl(QWidget *parent = nullptr);
  ~KvLayoutControl() override;

  KvLayoutGroup *root() const { return m_root.get(); }

  void beginUpdate();
  void endUpdate();
  bool isUpdating() const { return m_updateCount > 0; }
  // Number of relayouts done so far (each realizes and rebuilds what changed).
  int relayoutCount() const { return m_relayoutCount; }
  // Realizes and rebuilds now, unless a batch is open.
  void relayout();

  KvLayoutLook *defaultLook() const { return m_defaultLook; }
  void setDefaultLook(KvLayoutLook *look);

  // Images that caption image indexes refer to.
  void setImages(const QList<QIcon> &images);
  QIcon image(int index) const { return m_images.value(index); }

  // Visibility hook of items that have none of their own.
  void setVisibilityHook(KvVisibilityHook hook) { m_visibilityHook = std::move(hook); }
  const KvVisibilityHook &visibilityHook() const { return m_visibilityHook; }

  KvLayoutItem *findItem(const QString &name) const;
  bool containsSplitter() const;

  // Stored layout: placement (parent, index), sizes, visibility, expanded state and
  // active tabs of every item, keyed by the items' store names below storeKey().
  QString storeKey() const;
  void setStoreKey(const QString &key) { m_storeKey = key; }
  QVariantMap storeLayout() const;
  // Applies a stored layout inside one batch; items the layout does not know keep their
  // place, entries of items that no longer exist are ignored. False when the data is not a layout.
  bool restoreLayout(const QVariantMap &values);
  QByteArray saveLayoutBytes() const;
  bool restoreLayoutBytes(const QByteArray &bytes);
  void storeTo(KvLayoutStorage &storage) const;
  bool restoreFrom(const KvLayoutStorage &storage);

  // Customization mode: the customization window is open while it is on.
  bool isCustomizing() const { return m_customizing; }
  void setCustomizing(bool on);
  KvLayoutCustomizeWindow *customizeWindow() const { return m_customizeWindow; }
  // Set when the user changed the arrangement (customization or a splitter).
  bool isModified() const { return m_modified; }
  void setModified(bool m);

  // Moves item under parent so that it ends at index (-1: last), the way customization
  // does; false when the move is not allowed (into its own subtree, out of or into a
  // locked group, the root).
  bool moveItem(KvLayoutItem *item, KvLayoutGroup *parent, int index);

  // Hidden parent of the widgets of items that are between two places.
  QWidget *limbo() const { return m_limbo; }

signals:
  void customizingChanged(bool on);
  void modifiedChanged(bool modified);
  void layoutChanged();

protected:
  friend class KvLayoutItem;
  friend class KvLayoutGroup;
  void requestRelayout();
  void applyRootPlacement();
  void lookChanged();

private:
  std::unique_ptr<KvLayoutGroup> m_root;
  QWidget *m_area = nullptr;
  QWidget *m_limbo = nullptr;
  int m_updateCount = 0;
  int m_relayoutCount = 0;
  bool m_relayoutPending = false;
  bool m_inRelayout = false;
  QPointer<KvLayoutLook> m_defaultLook;
  QList<QIcon> m_images;
  KvVisibilityHook m_visibilityHook;
  QString m_storeKey;
  bool m_customizing = false;
  bool m_modified = false;
  QPointer<KvLayoutCustomizeWindow> m_customizeWindow;
};
