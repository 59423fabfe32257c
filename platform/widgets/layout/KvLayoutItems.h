#pragma once

// Leaf items of a layout: a hosted control, a label, a separator and a splitter.

#include "platform/widgets/layout/KvLayoutItem.h"

// Hosts a widget with a caption beside it. The layout owns the widget.
class KvLayoutControlItem : public KvLayoutItem {
  Q_OBJECT
public:
  explicit KvLayoutControlItem(QWidget *control = nullptr);
  ~KvLayoutControlItem() override;

  QWidget *hostedWidget() const { return m_control; }
  // Replaces the hosted widget; the former one is handed back to the caller.
  QWidget *setHostedWidget(QWidget *control);
  QWidget *widget() const override { return m_control; }

protected:
  void realize(QWidget *host) override;
  void place(const KvItemPlacement &p) override;
  void applyCaption() override;

private:
  QPointer<QWidget> m_control;
};

// A caption on its own.
class KvLayoutLabelItem : public KvLayoutItem {
  Q_OBJECT
public:
  explicit KvLayoutLabelItem(const QString &caption = {});
  QWidget *widget() const override;

protected:
  void realize(QWidget *host) override;
  void place(const KvItemPlacement &p) override;
  QList<QWidget *> ownWidgets() const override;
  void applyCaption() override;
  void applyVisible() override;
};

class KvLayoutSeparatorLine;

// A line across the group with an optional caption.
class KvLayoutSeparatorItem : public KvLayoutItem {
  Q_OBJECT
public:
  explicit KvLayoutSeparatorItem(const QString &caption = {});
  QWidget *widget() const override;

protected:
  void realize(QWidget *host) override;
  void place(const KvItemPlacement &p) override;
  QList<QWidget *> ownWidgets() const override;
  void applyCaption() override;
  void applyVisible() override;

private:
  QPointer<KvLayoutSeparatorLine> m_line;
};

class KvLayoutSplitterHandle;

// A handle between two siblings: dragging it resizes the sibling before it (or, when that
// one fills its room, the one after it); the size is kept on that item and stored.
class KvLayoutSplitterItem : public KvLayoutItem {
  Q_OBJECT
public:
  KvLayoutSplitterItem();
  QWidget *widget() const override;
  // The sibling the splitter resizes (null when it has none).
  KvLayoutItem *resizedItem() const;
  // Drags the handle by delta pixels along the parent's direction (what the mouse does).
  void dragBy(int delta);

protected:
  void realize(QWidget *host) override;
  void place(const KvItemPlacement &p) override;
  QList<QWidget *> ownWidgets() const override;
  void applyVisible() override;

private:
  friend class KvLayoutSplitterHandle;
  void beginDrag();
  void dragTo(int delta);
  void endDrag();
  QPointer<KvLayoutSplitterHandle> m_handle;
  int m_startSize = 0;
};
