#pragma once
// Items of a bar manager: a button, a sub item (a menu of further links) and
// an edit item (a caption and an editor). An item is shown through links in
// toolbars, popup menus and sub items; every link makes its own widget or menu
// entry from the item, so one item may show in several places.
//
// A button does its work through a QAction: its own, or one it is bound to
// (setAction), whose caption, enabled and visible state it then follows.

#include "platform/widgets/bars/KvBarTypes.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtGui/QKeySequence>
#include <QtWidgets/QWidget>

class KvBarItemLinks;
class KvBarManager;
class QAction;
class QMenu;
class QToolButton;

class KvBarItem : public QObject {
  Q_OBJECT
public:
  explicit KvBarItem(KvBarManager *manager, QObject *owner);
  ~KvBarItem() override;

  KvBarManager *manager() const { return m_manager; }
  QString caption() const { return m_caption; }
  virtual void setCaption(const QString &text);
  QString hint() const { return m_hint; }
  void setHint(const QString &text);
  QString description() const { return m_description; }
  void setDescription(const QString &text);
  KvBarItemAlign align() const { return m_align; }
  void setAlign(KvBarItemAlign a);
  bool isVisible() const { return m_visible; }
  void setVisible(bool v);
  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool e);
  int imageIndex() const { return m_imageIndex; }
  void setImageIndex(int index);
  QPixmap glyph() const { return m_glyph; }
  void setGlyph(const QPixmap &pixmap);
  QSize glyphSourceSize() const { return m_glyphSize; }
  void setGlyphSourceSize(const QSize &s);
  KvBarPaintStyle paintStyle() const { return m_paintStyle; }
  void setPaintStyle(KvBarPaintStyle s);
  QKeySequence shortcut() const { return m_shortcut; }
  virtual void setShortcut(const QKeySequence &k);
  // The icon shown: the glyph, else the image of the manager's list (large or small).
  QIcon icon(bool large = false) const;

  // Made for a link in a toolbar; the toolbar owns it.
  virtual QWidget *createBarWidget(QWidget *parent, KvBarPaintStyle linkStyle) = 0;
  // Adds the item to a menu of the given look.
  virtual void addToMenu(QMenu *menu, bool large, bool descriptions) = 0;

signals:
  void changed();

protected:
  void notify() { emit changed(); }

private:
  KvBarManager *m_manager;
  QString m_caption;
  QString m_hint;
  QString m_description;
  KvBarItemAlign m_align = KvBarItemAlign::Left;
  bool m_visible = true;
  bool m_enabled = true;
  int m_imageIndex = -1;
  QPixmap m_glyph;
  QSize m_glyphSize{16, 16};
  KvBarPaintStyle m_paintStyle = KvBarPaintStyle::Standard;
  QKeySequence m_shortcut;
};

class KvBarButton : public KvBarItem {
  Q_OBJECT
public:
  KvBarButton(KvBarManager *manager, QObject *owner);
  ~KvBarButton() override;
  // The action a click triggers: the bound one, else the button's own.
  QAction *action() const;
  void setAction(QAction *action);
  void setCaption(const QString &text) override;
  void setShortcut(const QKeySequence &k) override;
  // What a click does (triggers the action).
  void click();
  QWidget *createBarWidget(QWidget *parent, KvBarPaintStyle linkStyle) override;
  void addToMenu(QMenu *menu, bool large, bool descriptions) override;

private:
  void syncAction();
  QAction *m_own;
  QPointer<QAction> m_bound;
  QMetaObject::Connection m_boundChanged;
};

class KvBarSubItem : public KvBarItem {
  Q_OBJECT
public:
  KvBarSubItem(KvBarManager *manager, QObject *owner);
  KvBarItemLinks *itemLinks() const { return m_links; }
  // The menu of the sub item's links (made again after a change).
  QMenu *menu(bool large = false, bool descriptions = false);
  QWidget *createBarWidget(QWidget *parent, KvBarPaintStyle linkStyle) override;
  void addToMenu(QMenu *menu, bool large, bool descriptions) override;

private:
  KvBarItemLinks *m_links;
  QPointer<QMenu> m_menu;
};

class KvBarEditItem : public KvBarItem {
  Q_OBJECT
public:
  KvBarEditItem(KvBarManager *manager, QObject *owner);
  ~KvBarEditItem() override;
  // The editor (owned by the item until a bar shows it; freed with the item).
  QWidget *editor() const { return m_editor; }
  void setEditor(QWidget *editor);
  // Takes the editor out of the bar or menu that shows it (before that goes).
  void releaseEditor();
  bool showCaption() const { return m_showCaption; }
  void setShowCaption(bool on);
  int width() const { return m_width; }
  void setWidth(int w);
  QWidget *createBarWidget(QWidget *parent, KvBarPaintStyle linkStyle) override;
  void addToMenu(QMenu *menu, bool large, bool descriptions) override;

private:
  QPointer<QWidget> m_editor;
  bool m_showCaption = true;
  int m_width = 100;
};
