/*
 * Keeps the entries that editors offer as lists of small value objects. The item members are
 * public and also published as properties, so editors and settings read them directly while
 * copying goes through the meta-object. The kvd: class infos give a property's default as text and
 * have to agree with the member initialisers; the kvt: one names a type that the C++ type does not
 * show. A list reports its changes to the settings object given as its owner.
 */
#pragma once
// The item lists of the editors' settings (buttons, radio and check items,
// image and colour items). A change of an item counts as a change of the
// settings that own the list.

#include "platform/base/meta/TCollection.h"
#include "platform/widgets/editors/KvEditTypes.h"

#include <QtCore/QVariant>

class TcxCustomEditProperties;

class KvEditItemCollection : public TCollection {
  Q_OBJECT
 public:
  // Takes the meta-object and the factory from the same T, so the declared item class and the
  // objects made for the list cannot differ.
  template <class T>
  static KvEditItemCollection* Of(TcxCustomEditProperties* owner) {
    return new KvEditItemCollection(owner, &T::staticMetaObject, TCollection::FactoryOf<T>());
  }
  KvEditItemCollection(TcxCustomEditProperties* owner, const QMetaObject* itemClass, ItemFactory factory);

 protected:
  void Update(TCollectionItem* item) override;
};

class TcxEditButton : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Caption MEMBER m_Caption)
  Q_PROPERTY(bool Default MEMBER m_Default)
  Q_CLASSINFO("kvd:Default", "False")
  Q_PROPERTY(QString Hint MEMBER m_Hint)
  Q_PROPERTY(int ImageIndex MEMBER m_ImageIndex)
  Q_CLASSINFO("kvd:ImageIndex", "-1")
  Q_PROPERTY(KvEd::TcxEditButtonKind Kind MEMBER m_Kind)
  Q_CLASSINFO("kvd:Kind", "bkDown")
  Q_PROPERTY(bool Visible MEMBER m_Visible)
  Q_CLASSINFO("kvd:Visible", "True")
  Q_PROPERTY(int Width MEMBER m_Width)
  Q_CLASSINFO("kvd:Width", "0")
 public:
  Q_INVOKABLE TcxEditButton() = default;
  QString m_Caption, m_Hint;
  bool m_Default = false, m_Visible = true;
  // Change an initialiser here together with its kvd: text above; the two state the same default
  // in separate places.
  int m_ImageIndex = -1, m_Width = 0;
  KvEd::TcxEditButtonKind m_Kind = KvEd::bkDown;
  void AssignTo(TPersistent* dest) const override;
};

// An item whose Value is invalid or Null stands for its Caption, both when a value is looked up
// and when the checked button is read.
class TcxRadioGroupItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Caption MEMBER m_Caption)
  Q_PROPERTY(int Tag MEMBER m_Tag)
  Q_CLASSINFO("kvd:Tag", "0")
  Q_PROPERTY(QVariant Value MEMBER m_Value)
 public:
  Q_INVOKABLE TcxRadioGroupItem() = default;
  QString m_Caption;
  int m_Tag = 0;
  QVariant m_Value;
  void AssignTo(TPersistent* dest) const override;
};

// An item of a check group, a check combo box or a check list box.
class TcxCheckItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption STORED false)
  Q_PROPERTY(QString Description MEMBER m_Description)
  Q_PROPERTY(bool Enabled MEMBER m_Enabled)
  Q_CLASSINFO("kvd:Enabled", "True")
  Q_PROPERTY(QString ShortDescription MEMBER m_ShortDescription)
  Q_PROPERTY(int Tag MEMBER m_Tag)
  Q_CLASSINFO("kvd:Tag", "0")
 public:
  Q_INVOKABLE TcxCheckItem() = default;
  // Caption has no storage of its own: it reads and writes Description, and STORED false keeps the
  // same text from being copied twice.
  QString Caption() const { return m_Description; }
  void SetCaption(const QString& s) { m_Description = s; }
  // A short description that is not empty replaces the description in the display text of the
  // check combo box.
  QString m_Description, m_ShortDescription;
  // In the check list box a disabled entry cannot be toggled by the user, yet its state still
  // counts in the edit value.
  bool m_Enabled = true;
  int m_Tag = 0;
  void AssignTo(TPersistent* dest) const override;
};

// Items are searched in list order and the first with a matching Value wins, so a later item with
// the same Value is not reached by that search.
class TcxImageComboBoxItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Description MEMBER m_Description)
  Q_PROPERTY(int ImageIndex MEMBER m_ImageIndex)
  Q_CLASSINFO("kvd:ImageIndex", "-1")
  Q_PROPERTY(int Tag MEMBER m_Tag)
  Q_CLASSINFO("kvd:Tag", "0")
  Q_PROPERTY(QVariant Value MEMBER m_Value)
 public:
  Q_INVOKABLE TcxImageComboBoxItem() = default;
  QString m_Description;
  // A negative image index paints no picture and leaves the text its full width.
  int m_ImageIndex = -1, m_Tag = 0;
  QVariant m_Value;
  void AssignTo(TPersistent* dest) const override;
};

class TcxColorComboBoxItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(int Color MEMBER m_Color)
  Q_CLASSINFO("kvt:Color", "TColor")
  Q_PROPERTY(QString Description MEMBER m_Description)
 public:
  Q_INVOKABLE TcxColorComboBoxItem() = default;
  // Held as int, which is why the display text code narrows an edit value to int before comparing
  // it.
  int m_Color = 0;
  QString m_Description;
  void AssignTo(TPersistent* dest) const override;
};
