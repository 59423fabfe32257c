#pragma once

#include "platform/widgets/layout/KvLayoutLook.h"
#include "platform/widgets/layout/KvLayoutTypes.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtGui/QIcon>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <functional>

class KvLayoutControl;
class KvLayoutGroup;
class KvLayoutItem;
class QWidget;

// Caption settings of an item or a group.
struct KvLayoutCaptionOptions {
  QString text;
  bool visible = true;
  QIcon icon;                 // shown when set; otherwise the control's image at imageIndex
  int imageIndex = -1;
  bool showImage = true;      // the visible elements of the caption
  bool showText = true;
  bool showAccelChar = true;  // "&" marks the accelerator; off: shown as written
  KvCaptionLayout layout = KvCaptionLayout::Left;
  KvTextAlign alignHorz = KvTextAlign::Left;
  KvTextAlignVert alignVert = KvTextAlignVert::Center;
};

// Decides an item's visibility: gets the requested value in `visible` and may change it;
// setting `handled` keeps the item as it is.
using KvVisibilityHook = std::function<void(KvLayoutItem &item, bool &visible, bool &handled)>;

// Where a parent puts an item while it builds its layout.
struct KvItemPlacement {
  QBoxLayout *box = nullptr;
  Qt::Orientation main = Qt::Vertical;  // the direction in which siblings follow each other
  QWidget *host = nullptr;              // the widget that parents the item's widgets
};

// One node of a layout: a hosted control, a label, a separator, a splitter or a group.
// The model lives on its own; the control realizes it as widgets in batches.
class KvLayoutItem : public QObject {
  Q_OBJECT
public:
  enum class Kind { Control, Label, Separator, Splitter, Group };

  ~KvLayoutItem() override;

  Kind kind() const { return m_kind; }
  bool isGroup() const { return m_kind == Kind::Group; }

  QString name() const { return objectName(); }
  void setName(const QString &name) { setObjectName(name); }
  // The name under which the stored layout knows the item: its name, or for an unnamed
  // item a name from its place in the tree when it was first realized.
  QString storeName() const;

  KvLayoutGroup *parentGroup() const;
  KvLayoutControl *control() const;
  int index() const;
  // Moves the item inside its parent; false (nothing changes) without parent or out of range.
  bool setIndex(int index);

  KvAlignHorz alignHorz() const { return m_alignHorz; }
  void setAlignHorz(KvAlignHorz a);
  KvAlignVert alignVert() const { return m_alignVert; }
  void setAlignVert(KvAlignVert a);
  // Parent-managed resolved: across its parent's direction an item takes the parent's
  // alignment, along it the start (left or top); the root's parent is client/top.
  KvAlignHorz effectiveAlignHorz() const;
  KvAlignVert effectiveAlignVert() const;

  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled);

  bool isVisible() const { return m_visible; }
  // Runs the visibility hook (the item's own, else the control's), then applies the outcome.
  void setVisible(bool visible);
  // Visible with all its parents, expanded parents, on the active tab of a tabbed parent,
  // and inside a control; does not depend on the window being shown.
  bool isActuallyVisible() const;
  void setVisibilityHook(KvVisibilityHook hook) { m_visibilityHook = std::move(hook); }

  // Sizes in pixels, 0: none. A size fixes the item along an axis where it is not client
  // aligned; where it is client aligned the size is a minimum.
  int width() const { return m_width; }
  void setWidth(int w);
  int height() const { return m_height; }
  void setHeight(int h);
  int maxWidth() const { return m_maxWidth; }
  void setMaxWidth(int w);

  KvLayoutLook *look() const { return m_look; }
  void setLook(KvLayoutLook *look);
  // The item's look, else its parent's, else the control's default (may be null).
  KvLayoutLook *effectiveLook() const;

  const KvLayoutCaptionOptions &captionOptions() const { return m_caption; }
  QString caption() const { return m_caption.text; }
  void setCaption(const QString &text);
  void setCaptionVisible(bool visible);
  void setCaptionIcon(const QIcon &icon);
  void setCaptionImageIndex(int index);
  void setCaptionVisibleElements(bool image, bool text);
  void setCaptionShowAccelChar(bool show);
  void setCaptionLayout(KvCaptionLayout layout);
  void setCaptionAlignHorz(KvTextAlign align);
  void setCaptionAlignVert(KvTextAlignVert align);

  // Caller's own value (the definition element an item shows, for example).
  QVariant data() const { return m_data; }
  void setData(const QVariant &d) { m_data = d; }

  // Realized widgets (null before the first relayout).
  bool isRealized() const { return m_realized; }
  virtual QWidget *widget() const = 0;
  QLabel *captionLabel() const { return m_captionLabel; }

signals:
  void visibleChanged(bool visible);
  void captionChanged(const QString &text);

protected:
  explicit KvLayoutItem(Kind kind);
  KvLayoutCaptionOptions &captionRef() { return m_caption; }

  friend class KvLayoutGroup;
  friend class KvLayoutControl;
  friend class KvLayoutSplitterItem;

  // Creates the item's widgets under host (first relayout only).
  virtual void realize(QWidget *host) = 0;
  // Puts the realized item into its parent's box layout.
  virtual void place(const KvItemPlacement &p) = 0;
  // Widgets the item shows and hides as one (caption label included).
  virtual QList<QWidget *> ownWidgets() const;
  // Applies the look, caption, enabled and visible state to realized widgets.
  virtual void applyLook();
  virtual void applyCaption();
  virtual void applyEnabled();
  virtual void applyVisible();
  void applyAll();

  // The caption label, made on demand under host.
  QLabel *ensureCaptionLabel(QWidget *host);
  bool captionShown() const;
  QString captionDisplayText() const;
  QIcon captionDisplayIcon() const;
  Qt::Alignment captionTextAlignment() const;
  // Alignment flags of the item across and along its parent's direction.
  Qt::Alignment crossAlignment(Qt::Orientation main) const;
  int mainStretch(Qt::Orientation main) const;
  // The item's sizes on its widget; the parent's relayout calls it for every child.
  void applySizeTo(QWidget *w) const;
  // Asks the control to rebuild the parent's layout (now, or at the end of the batch).
  void structureChanged();
  void reparentWidgets(QWidget *host);

  void setAutoName(const QString &n) { m_autoName = n; }
  const QString &autoName() const { return m_autoName; }

  bool m_realized = false;
  QPointer<QLabel> m_captionLabel;
  QPointer<QBoxLayout> m_row;   // the row layout of the last placement, owned by the parent's layout

private:
  Kind m_kind;
  KvAlignHorz m_alignHorz = KvAlignHorz::ParentManaged;
  KvAlignVert m_alignVert = KvAlignVert::ParentManaged;
  bool m_enabled = true;
  bool m_visible = true;
  int m_width = 0;
  int m_height = 0;
  int m_maxWidth = 0;
  QPointer<KvLayoutLook> m_look;
  KvLayoutCaptionOptions m_caption;
  KvVisibilityHook m_visibilityHook;
  QVariant m_data;
  QString m_autoName;
  // Whether applySizeTo constrained the widget along an axis (to undo it at size 0).
  mutable bool m_widthApplied = false;
  mutable bool m_heightApplied = false;
};
