#pragma once

#include <QtCore/QObject>
#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtGui/QFont>

// A font a look asks for. Parts left unset follow the control's (the page's) font.
struct KvLookFont {
  QString family;       // empty: the base font's family
  int pixelSize = 0;    // 0: the base font's size
  bool bold = false;

  QFont resolve(const QFont &base) const;
};

// A named set of spacing, colour and caption-font settings for layout items and groups.
// Items take the look set on them, else their parent group's, else the control's default.
class KvLayoutLook : public QObject {
  Q_OBJECT
public:
  enum class Kind { Standard, Toolkit };

  explicit KvLayoutLook(const QString &name, Kind kind = Kind::Standard, QObject *parent = nullptr);

  QString name() const { return objectName(); }
  Kind kind() const { return m_kind; }

  // Offsets: caption to control (horizontal, vertical), between items, around the root area.
  int captionControlHorz = 2;
  int captionControlVert = 2;
  int itemOffset = 1;
  int rootAreaHorz = 0;
  int rootAreaVert = 0;

  // Room inside a group around its items (used when the group uses its indent).
  int groupPaddingLeft = 4;
  int groupPaddingTop = 4;
  int groupPaddingRight = 4;
  int groupPaddingBottom = 4;
  QColor groupColor;  // invalid: the group paints no background of its own

  // Room around each item.
  int itemPaddingLeft = 0;
  int itemPaddingTop = 1;
  int itemPaddingRight = 0;
  int itemPaddingBottom = 1;

  KvLookFont itemCaptionFont;
  QColor itemCaptionColor;             // invalid: the palette's text colour
  bool itemCaptionColorWhenDisabled = false;  // keep the caption colour on a disabled item
  KvLookFont groupCaptionFont;
  QColor groupCaptionColor;

  // Tells the controls that use the look to apply it again.
  void notifyChanged() { emit changed(); }

signals:
  void changed();

private:
  Kind m_kind;
};

// The page's list of looks: the eight named looks every page form offers its views.
class KvLayoutLookList : public QObject {
  Q_OBJECT
public:
  explicit KvLayoutLookList(QObject *parent = nullptr);

  static inline const char *kRowGroup = "dxlslaf_dxlslafRow";
  static inline const char *kBoldCaption = "dxlslafEditViewItemBoldCaption";
  static inline const char *kRedCaption = "dxlslafEditViewItemRedCaption";
  static inline const char *kLinkCaption = "dxlslafEditViewItemLinkCaption";
  static inline const char *kCaption = "dxlslafEditViewItemCaption";
  static inline const char *kDefault = "dxlslafDefault";
  static inline const char *kEditView = "dxlslafEditView";
  static inline const char *kRow = "dxlslafRow";

  const QList<KvLayoutLook *> &looks() const { return m_looks; }
  KvLayoutLook *find(const QString &name) const;
  KvLayoutLook *defaultLook() const { return find(kDefault); }
  KvLayoutLook *editView() const { return find(kEditView); }
  KvLayoutLook *boldCaption() const { return find(kBoldCaption); }
  KvLayoutLook *redCaption() const { return find(kRedCaption); }
  KvLayoutLook *linkCaption() const { return find(kLinkCaption); }
  KvLayoutLook *caption() const { return find(kCaption); }
  KvLayoutLook *row() const { return find(kRow); }

  // The edit-view group caption font and the bold item caption font take the
  // family and size of the page's font (what the page properties dialog sets).
  void followFont(const QFont &pageFont);

private:
  KvLayoutLook *add(const QString &name, KvLayoutLook::Kind kind);
  QList<KvLayoutLook *> m_looks;
};
