/*
 * Holds the option values of these editors and declares how an edit value becomes the text or
 * picture shown. Two bases carry what the kinds share: one for drop-down style, row count and
 * width, the other for turning a value into check states and back. Kinds whose entries have data
 * of their own reach them through a collection that is read but not replaced. Where a property
 * macro gives a default as text, the member's initial value or a class info says the same thing
 * again, so change them together.
 */
#pragma once
// Settings of the editors that choose from a list: combo box, MRU, font name,
// colour, shell and image combo boxes, check combo box, radio group, check
// group and check list box.

#include "platform/widgets/editors/KvTextEditProperties.h"

#include <QtGui/QPixmap>

class TcxCustomDropDownEditProperties : public TcxTextEditProperties {
  Q_OBJECT
  KV_EP(KvEd::TcxEditDropDownListStyle, DropDownListStyle, "lsEditList")
  KV_EP(int, DropDownRows, "8")
  KV_EP(int, DropDownWidth, "0")
  KV_EP(bool, ImmediateDropDown, "True")
  KV_EP(bool, Revertable, "False")

 public:
  // Not Q_INVOKABLE, unlike the constructors of the concrete kinds below: QMetaObject::newInstance
  // can create those, but not this shared base.
  explicit TcxCustomDropDownEditProperties(QObject* owner = nullptr);
  // The lookup combo box reads this style twice: lsFixedList makes its line edit read-only, and
  // lsEditList is a condition of its pick mode.
  KvEd::TcxEditDropDownListStyle m_DropDownListStyle = KvEd::lsEditList;
  // The lookup combo box raises a row count of 0 or less to 1 before it uses it.
  int m_DropDownRows = 8, m_DropDownWidth = 0;
  bool m_ImmediateDropDown = true, m_Revertable = false;
};

class TcxComboBoxProperties : public TcxCustomDropDownEditProperties {
  Q_OBJECT
  KV_EPL(Items)
  KV_EP(bool, Sorted, "False")

 public:
  Q_INVOKABLE explicit TcxComboBoxProperties(QObject* owner = nullptr);
  QStringList m_Items;
  bool m_Sorted = false;
};

class TcxMRUEditProperties : public TcxCustomDropDownEditProperties {
  Q_OBJECT
  KV_EPL(LookupItems)
  KV_EP(int, MaxItemCount, "0")
  KV_EP(bool, ShowEllipsis, "True")

 public:
  Q_INVOKABLE explicit TcxMRUEditProperties(QObject* owner = nullptr);
  // Puts the text first in LookupItems (moving it when it is there already,
  // case-insensitively) and keeps at most MaxItemCount entries (0: no limit).
  void AddItem(const QString& text);
  QStringList m_LookupItems;
  int m_MaxItemCount = 0;
  bool m_ShowEllipsis = true;
};

class TcxFontNameComboBoxProperties : public TcxCustomDropDownEditProperties {
  Q_OBJECT
  KV_EP(bool, UseOwnFont, "False")

 public:
  Q_INVOKABLE explicit TcxFontNameComboBoxProperties(QObject* owner = nullptr);
  bool m_UseOwnFont = false;
};

class TcxColorComboBoxProperties : public TcxCustomDropDownEditProperties {
  Q_OBJECT
  KV_EP(int, DefaultColor, "clWindow")
  Q_CLASSINFO("kvt:DefaultColor", "TColor")
  KV_EPN(QString, DefaultDescription)
  Q_PROPERTY(TCollection* Items READ Items)
  Q_CLASSINFO("kvt:Items", "TcxColorComboBoxItems")
  KV_EP(bool, ShowDescriptions, "True")

 public:
  Q_INVOKABLE explicit TcxColorComboBoxProperties(QObject* owner = nullptr);
  // The property has no WRITE, so code working through the meta-object can change the entries but
  // cannot put another collection in place.
  TCollection* Items() const { return items_; }
  QString GetDisplayText(const QVariant& value) const override;
  void PaintValue(QPainter* painter, const QRect& rect, const QVariant& value, const QPalette& palette,
                  bool selected) const override;
  // Answers true whatever the value is, so PaintValue has to cope with values that match no item
  // as well.
  bool PaintsValue() const override { return true; }
  // The cast keeps the bit pattern: 0xFF000005 does not fit a signed int and is stored as
  // -16777211. Compare it as an int, not with the unsigned literal.
  int m_DefaultColor = int(0xFF000005u);  // clWindow
  QString m_DefaultDescription;
  bool m_ShowDescriptions = true;

 private:
  // Has no initial value here, so the constructor must set it before Items() is read; the getter
  // returns it untested.
  TCollection* items_;
};

class TcxShellComboBoxProperties : public TcxCustomDropDownEditProperties {
  Q_OBJECT
  KV_EPN(QString, RootPath)
  KV_EP(bool, ShowFullPath, "True")

 public:
  Q_INVOKABLE explicit TcxShellComboBoxProperties(QObject* owner = nullptr);
  QString m_RootPath;
  bool m_ShowFullPath = true;
};

// The class info names lsFixedList for the inherited style, while the base member starts as
// lsEditList. A change of this kind's default has to keep the class info and the constructor in
// step.
class TcxImageComboBoxProperties : public TcxCustomDropDownEditProperties {
  Q_OBJECT
  Q_CLASSINFO("kvd:DropDownListStyle", "lsFixedList")
  KV_EPN(QString, DefaultDescription)
  KV_EP(int, DefaultImageIndex, "-1")
  KV_EP(KvEd::TcxImageAlign, ImageAlign, "iaLeft")
  Q_PROPERTY(TCollection* Items READ Items)
  Q_CLASSINFO("kvt:Items", "TcxImageComboBoxItems")
  KV_EP(bool, MultiLineText, "False")
  KV_EP(bool, ShowDescriptions, "True")

 public:
  Q_INVOKABLE explicit TcxImageComboBoxProperties(QObject* owner = nullptr);
  TCollection* Items() const { return items_; }
  // The item whose value equals the value, nullptr when none.
  class TcxImageComboBoxItem* FindItemByValue(const QVariant& value) const;
  // The images the items' image indexes refer to; none here.
  virtual QList<QPixmap> Images() const { return {}; }
  QString GetDisplayText(const QVariant& value) const override;
  void PaintValue(QPainter* painter, const QRect& rect, const QVariant& value, const QPalette& palette,
                  bool selected) const override;
  bool PaintsValue() const override { return true; }
  QString m_DefaultDescription;
  // Positions in the list from Images() start at 0, so -1 refers to no picture.
  int m_DefaultImageIndex = -1;
  KvEd::TcxImageAlign m_ImageAlign = KvEd::iaLeft;
  bool m_MultiLineText = false, m_ShowDescriptions = true;

 private:
  TCollection* items_;
};

// Check states as an edit value, in the format the settings name.
class TcxCheckStatesProperties : public TcxCustomEditProperties {
  Q_OBJECT
  KV_EP(KvEd::TcxCheckStatesValueFormat, EditValueFormat, "cvfInteger")
  Q_PROPERTY(TCollection* Items READ Items)
  Q_CLASSINFO("kvt:Items", "TcxCheckItems")
  KV_EP(bool, ImmediatePost, "False")

 public:
  explicit TcxCheckStatesProperties(QObject* owner = nullptr);
  TCollection* Items() const { return items_; }
  // StatesOf and ValueOf are the two directions of one conversion. A format changed in one needs
  // the same change in the other, or a value written by the editor would read back as different
  // check states.
  QList<bool> StatesOf(const QVariant& value) const;
  QVariant ValueOf(const QList<bool>& states) const;
  QString GetDisplayText(const QVariant& value) const override;
  KvEd::TcxCheckStatesValueFormat m_EditValueFormat = KvEd::cvfInteger;
  bool m_ImmediatePost = false;

 private:
  TCollection* items_;
};

// Derives from the check state base, not from the drop-down base, and therefore declares its own
// DropDownRows. A cast to TcxCustomDropDownEditProperties fails for it.
class TcxCheckComboBoxProperties : public TcxCheckStatesProperties {
  Q_OBJECT
  KV_EPN(QString, Delimiter)
  KV_EPN(QString, EmptySelectionText)
  KV_EP(int, DropDownRows, "8")

 public:
  Q_INVOKABLE explicit TcxCheckComboBoxProperties(QObject* owner = nullptr);
  QString GetDisplayText(const QVariant& value) const override;
  // The macro for Delimiter carries no default text, so the semicolon is set by this initialiser
  // alone.
  QString m_Delimiter = QStringLiteral(";"), m_EmptySelectionText;
  int m_DropDownRows = 8;
};

class TcxCheckGroupProperties : public TcxCheckStatesProperties {
  Q_OBJECT
  KV_EP(int, Columns, "1")

 public:
  Q_INVOKABLE explicit TcxCheckGroupProperties(QObject* owner = nullptr);
  int m_Columns = 1;
};

// Adds no settings to the check state base; the separate type gives it its own meta-object and an
// invokable constructor.
class TcxCheckListBoxProperties : public TcxCheckStatesProperties {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxCheckListBoxProperties(QObject* owner = nullptr);
};

class TcxRadioGroupProperties : public TcxCustomEditProperties {
  Q_OBJECT
  KV_EP(int, Columns, "1")
  KV_EPN(QString, DefaultCaption)
  KV_EPN(QVariant, DefaultValue)
  KV_EP(bool, ImmediatePost, "False")
  Q_PROPERTY(TCollection* Items READ Items)
  Q_CLASSINFO("kvt:Items", "TcxRadioGroupItems")
  KV_EP(bool, WordWrap, "False")

 public:
  Q_INVOKABLE explicit TcxRadioGroupProperties(QObject* owner = nullptr);
  TCollection* Items() const { return items_; }
  // The index of the item whose value equals the value, -1 when none.
  int IndexOfValue(const QVariant& value) const;
  QString GetDisplayText(const QVariant& value) const override;
  int m_Columns = 1;
  QString m_DefaultCaption;
  // Starts as an invalid QVariant, which differs from a valid 0 or an empty string.
  QVariant m_DefaultValue;
  bool m_ImmediatePost = false, m_WordWrap = false;

 private:
  TCollection* items_;
};
