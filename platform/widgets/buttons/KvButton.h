#pragma once
// The push button of pages: a standard button, a button whose whole face
// drops a menu down, a split button (face + arrow part), a command link (bold
// caption over a description) and an office-style drop-down. It paints its
// face in its own colour set (normal, hot under the mouse, disabled), shows a
// glyph and/or its caption, sizes itself from its content (never lower than
// 35 pixels; raised to the touch minimum in touch mode) and can be bound to a
// QAction whose caption, hint, enabled, visible and checked state it follows.
// Buttons with the same group index under the same window are checked
// exclusively; a default button takes Enter anywhere in its window.

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtWidgets/QAbstractButton>

class QAction;
class QMenu;
class QShortcut;

class KvButton : public QAbstractButton {
  Q_OBJECT
public:
  enum class Kind { Standard, DropDown, DropDownButton, CommandLink, OfficeDropDown };
  enum class PaintStyle { CaptionGlyph, GlyphOnly, CaptionOnly };

  // The least height of a composed button and the touch minimum (scale 1).
  static constexpr int kMinHeight = 35;
  static constexpr int kTouchMinimum = 27;
  // The width of the arrow part of the drop-down kinds.
  static constexpr int kDropDownWidth = 16;

  explicit KvButton(QWidget *parent = nullptr);
  ~KvButton() override;

  // Touch mode for every button (the GUI data module sets it).
  static void setTouchMode(bool on);
  static bool touchMode();
  // `size` raised to the touch minimum at the screen's scale in touch mode.
  static int touchAdjusted(int size);

  Kind kind() const { return m_kind; }
  void setKind(Kind k);
  QString description() const { return m_description; }
  void setDescription(const QString &text);
  PaintStyle paintStyle() const { return m_paintStyle; }
  void setPaintStyle(PaintStyle s);
  bool glyphOnLeft() const { return true; }

  // The glyph (a picture); null when it has none.
  QPixmap glyph() const { return m_glyph; }
  void setGlyph(const QPixmap &pixmap);
  void clearGlyph() { setGlyph({}); }
  // The size a glyph is drawn at.
  QSize glyphSourceSize() const { return m_glyphSize; }
  void setGlyphSourceSize(const QSize &s);
  // An image of an image list, shown when there is no glyph (-1: none).
  int imageIndex() const { return m_imageIndex; }
  void setImage(int index, const QIcon &icon);

  QColor normalColor() const { return m_normal; }
  QColor hotColor() const { return m_hot; }
  QColor disabledColor() const { return m_disabled; }
  void setNormalColor(const QColor &c);
  void setHotColor(const QColor &c);
  void setDisabledColor(const QColor &c);
  // The colour the face is painted with now.
  QColor faceColor() const;

  bool isFlat() const { return m_flat; }
  void setFlat(bool on);
  bool isTransparent() const { return m_transparent; }
  void setTransparent(bool on) { m_transparent = on; update(); }
  bool canBeFocused() const { return focusPolicy() != Qt::NoFocus; }
  void setCanBeFocused(bool on) { setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus); }
  int groupIndex() const { return m_groupIndex; }
  void setGroupIndex(int index);
  bool allowAllUp() const { return m_allowAllUp; }
  void setAllowAllUp(bool on) { m_allowAllUp = on; }
  bool isDown() const { return isChecked(); }
  void setDown(bool down);

  QMenu *dropDownMenu() const;
  void setDropDownMenu(QMenu *menu);
  // The rectangle of the arrow part; empty for kinds without one.
  QRect dropDownRect() const;
  // Shows the drop-down menu under the button (what a click on the arrow does).
  void showDropDown();

  bool isDefault() const { return m_default; }
  void setDefault(bool on);

  // Follows the action (caption, tool tip, enabled, visible, checked); a click
  // triggers it. nullptr unbinds.
  QAction *action() const { return m_action; }
  void setAction(QAction *action);

  // What the button needs for its content (the toolkit's "optimal" size).
  QSize optimalSize() const;
  // The height of a command link's content as laid out at the current width.
  int commandLinkContentHeight() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

signals:
  void dropDownShown();

protected:
  void paintEvent(QPaintEvent *) override;
  void enterEvent(QEnterEvent *) override;
  void leaveEvent(QEvent *) override;
  void mousePressEvent(QMouseEvent *e) override;
  void nextCheckState() override;
  void checkStateSet() override;
  void showEvent(QShowEvent *) override;
  bool hitButton(const QPoint &pos) const override;

private:
  void syncFromAction();
  void onClicked();
  void uncheckGroupSiblings();
  void ensureDefaultShortcut();
  bool hasArrowPart() const;
  bool wholeFaceDropsDown() const;
  QPixmap shownPixmap() const;

  Kind m_kind = Kind::Standard;
  PaintStyle m_paintStyle = PaintStyle::CaptionGlyph;
  QString m_description;
  QPixmap m_glyph;
  QIcon m_image;
  int m_imageIndex = -1;
  QSize m_glyphSize{24, 24};
  QColor m_normal{248, 238, 180};
  QColor m_hot{255, 208, 100};
  QColor m_disabled{248, 238, 180};
  bool m_flat = false;
  bool m_transparent = false;
  bool m_hover = false;
  int m_groupIndex = 0;
  bool m_allowAllUp = false;
  bool m_default = false;
  bool m_syncing = false;
  // The action's visibility last followed: a button the user hid in the
  // layout stays hidden when the action changes in other ways.
  int m_actionVisible = -1;
  QPointer<QMenu> m_menu;
  QPointer<QAction> m_action;
  QPointer<QShortcut> m_enter;
  QPointer<QShortcut> m_enterPad;
  QMetaObject::Connection m_actionChanged;
};
