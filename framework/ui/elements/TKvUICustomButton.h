#pragma once
// The base of the page's buttons. Composing makes a KvButton in a layout
// group, gives it an action in the page form's action list (which opens the
// button's page link, if any, and runs the page script's "<Name>_OnExecute"
// and "<Name>_OnUpdate") and dresses it by ButtonType. A button has a
// picture from a file (Glyph, relative to the program's folder) or an image
// of the image list (ImageIndex), never both.

#include "framework/ui/elements/KvUiElementTypes.h"
#include "framework/ui/elements/TKvUIElement.h"
#include "framework/ui/elements/TKvUISpeedButtonOptions.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"

#include <QtCore/QPointer>

class KvButton;
class TKvAction;

class TKvUICustomButton : public TKvUIElement {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_CLASSINFO("kvt:Caption", "")
  Q_CLASSINFO("kvh:Caption", "")
  KV_PROP(QString, LinkClassName, "TKvPageLinkClassName", "")
  KV_PROP_RO(TKvCustomPageLink*, PageLink, "", "")

 public:
  // The widest button a definition may ask for.
  static constexpr int kMaxWidth = 100;

  Q_INVOKABLE explicit TKvUICustomButton(QObject* owner = nullptr);
  ~TKvUICustomButton() override;

  bool AutoWidth() const { return autoWidth_; }
  void SetAutoWidth(bool v) { autoWidth_ = v; }
  int Width() const { return width_; }
  // Above 100 is refused with a warning; the width stays.
  void SetWidth(int v);
  KvUiEl::TKvUIButtonType ButtonType() const { return buttonType_; }
  void SetButtonType(KvUiEl::TKvUIButtonType v);
  QString Glyph() const { return glyph_; }
  // While designing, a name outside the program's folder is refused.
  void SetGlyph(const QString& v);
  QString Hint() const { return hint_; }
  void SetHint(const QString& v);
  KvUiEl::TcxButtonKind Kind() const { return kind_; }
  void SetKind(KvUiEl::TcxButtonKind v);
  int ShortCut() const { return shortCut_; }
  void SetShortCut(int v);
  QString PopupMenuElement() const { return popupMenuElement_; }
  void SetPopupMenuElement(const QString& v);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  bool Default() const { return default_; }
  void SetDefault(bool v) { default_ = v; }
  TKvUISpeedButtonOptions* SpeedButtonOptions() const { return options_; }
  void SetSpeedButtonOptions(TKvUISpeedButtonOptions* v) { options_->Assign(v); }

  TKvCustomPageLink* PageLink() const { return pageLink_; }
  const QMetaObject* PageLinkClass() const { return pageLinkClass_; }
  void SetPageLinkClass(const QMetaObject* cls);
  QString LinkClassName() const;
  void SetLinkClassName(const QString& name);

  TKvAction* Action() const;
  KvButton* Button() const;

  void SetEnabled(bool value) override;
  void SetVisible(bool value) override;
  QObject* Compose(QObject* owner) override;
  void Assign(const QObject* source) override;

  virtual void SetupControl();
  virtual void CreateAction();
  virtual void ActionExecute(QObject* sender);
  virtual void ActionUpdate(QObject* sender);
  // The form that hosts the composed control.
  virtual QObject* GetHostForm() const;

 protected:
  void SetAction(TKvAction* action);
  // The control the action is bound to (the button, or a bar item).
  virtual void BindActionToControl();
  // Hooks the execute and update handlers the script defines; a page link
  // alone also hooks the execute handler when linkHooks.
  void HookHandlers(QObject* form, bool linkHooks);
  // Images of the shared 24 x 24 list.
  static QPixmap SvgImage(int index);
  // The image of the page's own image list (empty without one).
  QIcon PageImage(int index) const;
  // Standard colours of a button.
  static void StandardColours(KvButton* b);

 private:
  bool autoWidth_ = true;
  int width_ = 75;
  KvUiEl::TKvUIButtonType buttonType_ = KvUiEl::bkStandard;
  QString glyph_;
  QString hint_;
  KvUiEl::TcxButtonKind kind_ = KvUiEl::cxbkStandard;
  int shortCut_ = 0;
  QString popupMenuElement_;
  TKvCustomPageLink* pageLink_ = nullptr;
  const QMetaObject* pageLinkClass_ = nullptr;
  int imageIndex_ = -1;
  QPointer<TKvAction> action_;
  TKvUISpeedButtonOptions* options_;
  bool default_ = false;
};
