#pragma once
// The bars of one form: named toolbars shown in dock controls, popup menus
// and the items they link. Between beginUpdate and endUpdate the shown bars
// are not rebuilt; endUpdate rebuilds what changed meanwhile.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtGui/QIcon>

class KvBar;
class KvPopupMenu;
class QWidget;

class KvBarManager : public QObject {
  Q_OBJECT
public:
  // The manager of mainForm, owned by it.
  explicit KvBarManager(QWidget *mainForm);
  ~KvBarManager() override;

  QWidget *mainForm() const { return m_form; }

  void beginUpdate() { ++m_updating; }
  void endUpdate();
  bool isUpdating() const { return m_updating > 0; }
  // A bar asks to be rebuilt (now, or at the end of the update).
  void requestRebuild(KvBar *bar);

  QList<KvBar *> bars() const;
  // The bar of that name (exact), or nullptr.
  KvBar *barByName(const QString &name) const;
  KvBar *addToolBar(const QString &name = {});
  QList<KvPopupMenu *> popupMenus() const;

  void setImages(const QList<QIcon> &small, const QList<QIcon> &large = {});

  // The font of the shown bars and menus (unset: the form's own).
  QFont font() const { return m_font; }
  bool hasFont() const { return m_fontSet; }
  void setFont(const QFont &font);
  // Whether the bars scale their font with the form's.
  bool scaled() const { return m_scaled; }
  void setScaled(bool on) { m_scaled = on; }
  QIcon image(int index, bool large = false) const;

private:
  friend class KvBar;
  friend class KvPopupMenu;
  QPointer<QWidget> m_form;
  QList<QPointer<KvBar>> m_bars;
  QList<QPointer<KvPopupMenu>> m_menus;
  QList<QPointer<KvBar>> m_dirty;
  QList<QIcon> m_small;
  QList<QIcon> m_large;
  int m_updating = 0;
  QFont m_font;
  bool m_fontSet = false;
  bool m_scaled = true;
};
