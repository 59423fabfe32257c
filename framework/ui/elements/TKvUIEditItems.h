/*
 * Declares what the two edit elements store between loading and composing, and publishes it as Qt
 * properties with a type name and, for some, a default written as text. The live control is built
 * from these stored values in Compose. Editor and BarItem are typed views of the wrapped object
 * kept by the base, and give null until Compose has set it. A button-row item wraps the edit
 * control itself, while a bar item wraps the bar's item and reaches the edit box through that.
 */
#pragma once
// Edit items bound to schema variables: one in a button row (an edit control
// of a registered class) and one in a bar (an edit box of the bar). Every edit
// is written into the variable (which runs its change handling) and raises
// the page script's "<Name>_OnChange" and "<Name>_OnEditValueChanged".

#include "framework/ui/elements/TKvUIVariableElement.h"
#include "framework/ui/elements/KvUiElementTypes.h"

class KvBarEditItem;

// Edit control inside a KvLayoutGroup. Its caption is hidden on the layout item, and its width is
// fixed when it is composed.
class TKvUIBRItem : public TKvUIVariableElement {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_CLASSINFO("kvt:Caption", "")
  Q_CLASSINFO("kvh:Caption", "")
  KV_PROP_D(KvUi::TdxLayoutAlignVert, AlignVert, "avClient", "", "")
  KV_PROP(QString, EditPropertiesClass, "TKvEditControlClassName", "")
  KV_PROP(QString, EditProperties, "TXMLDocument", "")
  Q_PROPERTY(int ShortCut READ ShortCut WRITE SetShortCut)
  Q_CLASSINFO("kvt:ShortCut", "TShortCut")
  Q_CLASSINFO("kvh:ShortCut", "")
  KV_PROP(QString, Variable, "TVariableName", "")
  KV_PROP_D(int, Width, "100", "", "")
 public:
  // Q_INVOKABLE lets the class be created through its meta-object, without naming the type in
  // code.
  Q_INVOKABLE explicit TKvUIBRItem(QObject* owner = nullptr);
  QString EditPropertiesClass() const { return editPropertiesClass_; }
  // Stored without a report. The class decides which editor Compose creates, so a new value does
  // not alter an editor that already exists.
  void SetEditPropertiesClass(const QString& v) { editPropertiesClass_ = v; }
  QString EditProperties() const { return editProperties_; }
  void SetEditProperties(const QString& v);
  int ShortCut() const { return shortCut_; }
  void SetShortCut(int v) { shortCut_ = v; }
  int Width() const { return width_; }
  void SetWidth(int v);
  // Null before Compose, or when the wrapped object is not a widget.
  QWidget* Editor() const;

  // Reaches the live editor as well as the stored flag.
  void SetEnabled(bool value) override;
  QObject* Compose(QObject* owner) override;
  void Assign(const QObject* source) override;
  bool IsStored(const QMetaProperty& property) const override;

 protected:
  QString KindWord() const override { return QStringLiteral("BRItem"); }
  QObject* EditControl() const override { return Editor(); }

 private:
  // Runs once for each change the editor reports, inside the event boundary set up by Compose.
  void valueChanged();
  QString editPropertiesClass_;
  QString editProperties_;
  int shortCut_ = 0;
  // Repeats the default "100" of the Width property above; the two must agree.
  int width_ = 100;
};

// Edit box in a bar, a popup menu or a sub item. Once composed it is spread over two objects: the
// bar item has the caption, editor and shortcut, and the link has the group start, position and
// visibility.
class TKvUIBarItem : public TKvUIVariableElement {
  Q_OBJECT
  KV_PROP_D(KvUiEl::TdxBarItemAlign, Align, "iaLeft", "", "")
  KV_PROP_D(bool, BeginGroup, "False", "", "")
  KV_PROP_D(KvUiEl::TdxBarButtonStyle, ButtonStyle, "bsDefault", "", "")
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_CLASSINFO("kvt:Caption", "")
  Q_CLASSINFO("kvh:Caption", "")
  KV_PROP(QString, EditPropertiesClass, "TKvEditControlClassName", "")
  KV_PROP(QString, EditProperties, "TXMLDocument", "")
  KV_PROP_D(KvUiEl::TdxBarItemPosition, Position, "ipBeginsNewRow", "", "")
  KV_PROP(int, ShortCut, "TShortCut", "")
  KV_PROP_D(bool, ShowCaption, "True", "", "")
  KV_PROP(QString, Variable, "TVariableName", "")
  KV_PROP(QString, VariableName, "TVariableName", "")
  KV_PROP_D(int, Width, "100", "", "")
 public:
  Q_INVOKABLE explicit TKvUIBarItem(QObject* owner = nullptr) : TKvUIVariableElement(owner) {}
  KvUiEl::TdxBarItemAlign Align() const { return align_; }
  void SetAlign(KvUiEl::TdxBarItemAlign v);
  bool BeginGroup() const { return beginGroup_; }
  void SetBeginGroup(bool v);
  KvUiEl::TdxBarButtonStyle ButtonStyle() const { return buttonStyle_; }
  void SetButtonStyle(KvUiEl::TdxBarButtonStyle v);
  QString EditPropertiesClass() const { return editPropertiesClass_; }
  void SetEditPropertiesClass(const QString& v) { editPropertiesClass_ = v; }
  QString EditProperties() const { return editProperties_; }
  void SetEditProperties(const QString& v);
  KvUiEl::TdxBarItemPosition Position() const { return position_; }
  // Takes effect at the next Compose, where KvBarMap translates it into the link's position.
  void SetPosition(KvUiEl::TdxBarItemPosition v) { position_ = v; }
  int ShortCut() const { return shortCut_; }
  void SetShortCut(int v) { shortCut_ = v; }
  bool ShowCaption() const { return showCaption_; }
  void SetShowCaption(bool v) { showCaption_ = v; }
  // Only a positive width is taken.
  int Width() const { return width_; }
  void SetWidth(int v);
  // The same stored name, written without moving the listening.
  QString VariableName() const { return Variable(); }
  void SetVariableName(const QString& v) { SetVariableNameOnly(v); }

  // Null before Compose, or when the wrapped object is of another kind.
  KvBarEditItem* BarItem() const;
  QObject* Compose(QObject* owner) override;
  void Assign(const QObject* source) override;

 protected:
  QString KindWord() const override { return QStringLiteral("BarItem"); }
  bool StrictVariable() const override { return true; }
  QObject* EditControl() const override;

 private:
  // sender is the editor that changed; it is handed on to both script routines.
  void valueChanged(QObject* sender);
  // The initial values from here on repeat the defaults given as text in the property list, for
  // example iaLeft and "iaLeft". Keep each pair in step.
  KvUiEl::TdxBarItemAlign align_ = KvUiEl::iaLeft;
  bool beginGroup_ = false;
  KvUiEl::TdxBarButtonStyle buttonStyle_ = KvUiEl::bsDefault;
  QString editPropertiesClass_;
  // XML text that Compose loads into the editor's properties after the item has been placed in the
  // bar.
  QString editProperties_;
  KvUiEl::TdxBarItemPosition position_ = KvUiEl::ipBeginsNewRow;
  // Kept as a TShortCut number and turned into a key sequence only in Compose.
  int shortCut_ = 0;
  bool showCaption_ = true;
  // Used twice in Compose: as the item's width and as the link's user width.
  int width_ = 100;
};
