/*
 * Holds the editable settings of a layout group, split by topic into option objects that are tied
 * to their element. Published properties give the names and default texts, private fields hold the
 * values, and setters sit between them: some write through setReporting, while the plain tab
 * settings and the button items just store. The group caption also reaches outward, to the live
 * group and to the element's own caption. A property's default text and the start value of its
 * field must agree, because a value left out of the stored form leaves a new object at the field's
 * start value.
 */
#pragma once
// The option objects of a layout-group element: caption, group buttons, tabs,
// size, customization and offsets. They are stored with the page and copied
// to the live group when the page is composed.

#include "framework/ui/elements/KvUiTypes.h"
#include "framework/ui/elements/TKvUICustomOptions.h"
#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TCollection.h"

class TKvUICustomLayoutGroup;

// Caption settings of a layout item shown by an element.
class TKvUICustomLayoutItemCaptionOptions : public TKvUICustomOptions {
  Q_OBJECT
 public:
  explicit TKvUICustomLayoutItemCaptionOptions(TKvUIElement* element);

  KvDb::TAlignment AlignHorz() const { return alignHorz_; }
  // Passes the field itself along with the new value, so storing and reporting stay together in
  // one call. A new setting that must mark the page as changed needs the same route.
  void SetAlignHorz(KvDb::TAlignment v) { setReporting(alignHorz_, v); }
  KvUi::TdxAlignmentVert AlignVert() const { return alignVert_; }
  void SetAlignVert(KvUi::TdxAlignmentVert v) { setReporting(alignVert_, v); }
  int ImageIndex() const { return imageIndex_; }
  // Virtual so that a group can also hand the index to its live counterpart; this version knows
  // only the stored value.
  virtual void SetImageIndex(int v) { setReporting(imageIndex_, v); }
  KvUi::TdxCaptionLayout Layout() const { return layout_; }
  void SetLayout(KvUi::TdxCaptionLayout v) { setReporting(layout_, v); }
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v) { setReporting(showAccelChar_, v); }
  QString Text() const { return GetText(); }
  // Fixed entry point for the property and for Assign. The work is in the virtual SetTextValue, so
  // a derived class changes that one and both routes follow.
  void SetText(const QString& v) { SetTextValue(v); }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { setReporting(visible_, v); }
  KvUi::TdxCaptionOptionsVisibleElements VisibleElements() const { return visibleElements_; }
  // Replaces the whole set of flags; a caller who wants to add one must combine it with the
  // current value first.
  void SetVisibleElements(KvUi::TdxCaptionOptionsVisibleElements v) { setReporting(visibleElements_, v); }

  // Read and write hooks behind Text and SetText. An override of one should keep the pair
  // consistent, since the group's setter compares the new text with GetText() to detect a change.
  virtual QString GetText() const { return text_; }
  virtual void SetTextValue(const QString& v) { setReporting(text_, v); }
  void Assign(const QObject* source) override;

 protected:
  // Lets a derived class, which cannot reach the private field, store the text without a report
  // and make its own report once its other work is done.
  void storeText(const QString& v) { text_ = v; }
  // Constructor defaults of a kind (no report).
  void initDefaults(KvUi::TdxAlignmentVert alignVert, KvUi::TdxCaptionLayout layout) {
    // Writes the fields directly because the element that owns the options may still be under
    // construction when this runs, too early for a report.
    alignVert_ = alignVert;
    layout_ = layout;
  }

 private:
  KvDb::TAlignment alignHorz_ = KvDb::taLeftJustify;
  // Start values of the base kind. A group caption overwrites this one and layout_ in its
  // constructor, so changing them here does not affect groups.
  KvUi::TdxAlignmentVert alignVert_ = KvUi::tavCenter;
  int imageIndex_ = -1;
  KvUi::TdxCaptionLayout layout_ = KvUi::clLeft;
  bool showAccelChar_ = true;
  QString text_;
  // Both flags are set, matching the declared default "[cveImage,cveText]".
  KvUi::TdxCaptionOptionsVisibleElements visibleElements_ = KvUi::cveImage | KvUi::cveText;
  bool visible_ = true;
};

// Publishes the inherited settings with a group's own defaults. If the constructor did not set
// clTop, a group saved at the default Layout would be read back as clLeft, because the stored form
// would not mention it.
class TKvUILayoutGroupCaptionOptions : public TKvUICustomLayoutItemCaptionOptions {
  Q_OBJECT
  KV_PROP_D(KvDb::TAlignment, AlignHorz, "taLeftJustify", "", "")
  KV_PROP_D(KvUi::TdxAlignmentVert, AlignVert, "tavTop", "", "")
  KV_PROP_D(int, ImageIndex, "-1", "", "")
  KV_PROP_D(KvUi::TdxCaptionLayout, Layout, "clTop", "", "")
  KV_PROP_D(bool, ShowAccelChar, "True", "", "")
  KV_PROP(QString, Text, "", "")
  KV_PROP_D(bool, Visible, "True", "", "")
  KV_PROP_D(KvUi::TdxCaptionOptionsVisibleElements, VisibleElements, "[cveImage,cveText]", "", "")
 public:
  explicit TKvUILayoutGroupCaptionOptions(TKvUIElement* element);
  // Reaches the live group at once when the element is composed.
  void SetImageIndex(int v) override;
  // Keeps the element's Caption equal to the text.
  void SetTextValue(const QString& v) override;
};

// A button of a group's caption row, as stored.
class TKvLayoutGroupButton : public TCollectionItem {
  Q_OBJECT
  KV_PROP(QString, Caption, "", "")
  KV_PROP_D(bool, Enabled, "True", "", "")
  KV_PROP(QString, Hint, "", "")
  KV_PROP_D(int, ImageIndex, "-1", "", "")
  KV_PROP_D(bool, Visible, "True", "", "")
 public:
  // Invokable so that Qt's meta-object system can create an item without knowing its type at
  // compile time.
  Q_INVOKABLE TKvLayoutGroupButton() = default;
  QString Caption() const { return caption_; }
  // The item's setters only write the field. Nothing here tells the page about an edit, so code
  // that needs a report must make it elsewhere.
  void SetCaption(const QString& v) { caption_ = v; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  QString Hint() const { return hint_; }
  void SetHint(const QString& v) { hint_ = v; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v) { imageIndex_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  void Assign(const QObject* source) override;

 private:
  QString caption_;
  bool enabled_ = true;
  QString hint_;
  // Must stay equal to the "-1" declared for ImageIndex, as the other start values must match
  // their declarations.
  int imageIndex_ = -1;
  bool visible_ = true;
};

// A collection whose items are TKvLayoutGroupButton; the constructor gives the base class the
// item's meta-object and a factory for it.
class TKvLayoutGroupButtons : public TCollection {
  Q_OBJECT
 public:
  explicit TKvLayoutGroupButtons(QObject* owner = nullptr);
};

// Settings for the button row of a group together with the buttons themselves. The scalar settings
// report their changes, while the button list is a nested object with its own content.
class TKvUILayoutGroupButtonOptions : public TKvUICustomOptions {
  Q_OBJECT
  KV_PROP_D(KvUi::TdxLayoutGroupButtonsAlignment, Alignment, "gbaRight", "", "")
  KV_PROP(TKvLayoutGroupButtons*, Buttons, "", "")
  KV_PROP_D(uint, DefaultHeight, "16", "", "")
  KV_PROP_D(uint, DefaultWidth, "16", "", "")
  KV_PROP_D(bool, ShowExpandButton, "False", "", "")
  KV_PROP_D(bool, Visible, "True", "", "")
 public:
  explicit TKvUILayoutGroupButtonOptions(TKvUIElement* element);

  KvUi::TdxLayoutGroupButtonsAlignment Alignment() const { return alignment_; }
  void SetAlignment(KvUi::TdxLayoutGroupButtonsAlignment v) { setReporting(alignment_, v); }
  // Gives out the owned collection, not a copy, so edits made through the pointer change the
  // stored buttons directly. It exists from construction on.
  TKvLayoutGroupButtons* Buttons() const { return buttons_; }
  // Copies the given collection into the owned one.
  void SetButtons(TKvLayoutGroupButtons* v);
  uint DefaultHeight() const { return defaultHeight_; }
  // The size is unsigned: a negative int passed in wraps round, so -1 arrives as 4294967295. Check
  // the sign before calling.
  void SetDefaultHeight(uint v) { setReporting(defaultHeight_, v); }
  uint DefaultWidth() const { return defaultWidth_; }
  void SetDefaultWidth(uint v) { setReporting(defaultWidth_, v); }
  bool ShowExpandButton() const { return showExpandButton_; }
  void SetShowExpandButton(bool v) { setReporting(showExpandButton_, v); }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { setReporting(visible_, v); }
  void Assign(const QObject* source) override;

 private:
  KvUi::TdxLayoutGroupButtonsAlignment alignment_ = KvUi::gbaRight;
  // Set once in the constructor and not replaced later; SetButtons copies into it. Keep it so,
  // because Buttons() hands out this pointer.
  TKvLayoutGroupButtons* buttons_;
  uint defaultHeight_ = 16;
  uint defaultWidth_ = 16;
  bool showExpandButton_ = false;
  bool visible_ = true;
};

// Tab settings for a group that shows its children as tabs. Two kinds of setter live side by side,
// and which kind a setting uses decides whether an edit is noticed by the page.
class TKvUILayoutGroupTabbedOptions : public TKvUICustomOptions {
  Q_OBJECT
  KV_PROP_D(KvUi::TcxPCButtonMode, CloseButtonMode, "cbmNone", "", "")
  KV_PROP_D(bool, HideTabs, "False", "", "")
  KV_PROP_D(bool, HotTrack, "False", "", "")
  KV_PROP_D(int, ImageBorder, "0", "", "")
  KV_PROP_D(bool, MultiLine, "False", "", "")
  KV_PROP_D(KvUi::TcxPCNavigatorPosition, NavigatorPosition, "npRightTop", "", "")
  KV_PROP_D(KvUi::TcxPCOptions, Options,
            "[pcoAlwaysShowGoDialogButton,pcoGradient,pcoGradientClientArea,pcoRedrawOnResize]", "", "")
  KV_PROP_D(bool, RaggedRight, "False", "", "")
  KV_PROP_D(bool, Rotate, "False", "", "")
  KV_PROP_D(int, RotatedTabsMaxWidth, "0", "", "")
  KV_PROP_D(bool, ScrollOpposite, "False", "", "")
  KV_PROP_D(bool, ShowFrame, "False", "", "")
  KV_PROP_D(KvDb::TAlignment, TabCaptionAlignment, "taCenter", "", "")
  KV_PROP_D(qint16, TabHeight, "0", "", "")
  KV_PROP_D(KvUi::TcxTabPosition, TabPosition, "tpTop", "", "")
  KV_PROP_D(qint16, TabWidth, "0", "", "")
 public:
  explicit TKvUILayoutGroupTabbedOptions(TKvUIElement* element);

  // Plain settings: stored without a report.
  KvUi::TcxPCButtonMode CloseButtonMode() const { return closeButtonMode_; }
  // Touches the field alone, so a group that is already composed does not follow the change
  // through this call.
  void SetCloseButtonMode(KvUi::TcxPCButtonMode v) { closeButtonMode_ = v; }
  bool HideTabs() const { return hideTabs_; }
  void SetHideTabs(bool v) { hideTabs_ = v; }
  bool HotTrack() const { return hotTrack_; }
  void SetHotTrack(bool v) { hotTrack_ = v; }
  int ImageBorder() const { return imageBorder_; }
  void SetImageBorder(int v) { imageBorder_ = v; }
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool v) { multiLine_ = v; }
  KvUi::TcxPCNavigatorPosition NavigatorPosition() const { return navigatorPosition_; }
  void SetNavigatorPosition(KvUi::TcxPCNavigatorPosition v) { navigatorPosition_ = v; }
  KvUi::TcxPCOptions Options() const { return options_; }
  // The given set takes the place of the old one; flags missing from it are switched off.
  void SetOptions(KvUi::TcxPCOptions v) { options_ = v; }
  bool Rotate() const { return rotate_; }
  void SetRotate(bool v) { rotate_ = v; }
  int RotatedTabsMaxWidth() const { return rotatedTabsMaxWidth_; }
  void SetRotatedTabsMaxWidth(int v) { rotatedTabsMaxWidth_ = v; }
  bool ScrollOpposite() const { return scrollOpposite_; }
  void SetScrollOpposite(bool v) { scrollOpposite_ = v; }
  bool ShowFrame() const { return showFrame_; }
  void SetShowFrame(bool v) { showFrame_ = v; }
  KvDb::TAlignment TabCaptionAlignment() const { return tabCaptionAlignment_; }
  void SetTabCaptionAlignment(KvDb::TAlignment v) { tabCaptionAlignment_ = v; }
  KvUi::TcxTabPosition TabPosition() const { return tabPosition_; }
  void SetTabPosition(KvUi::TcxTabPosition v) { tabPosition_ = v; }
  // Reporting settings.
  bool RaggedRight() const { return raggedRight_; }
  void SetRaggedRight(bool v) { setReporting(raggedRight_, v); }
  qint16 TabHeight() const { return tabHeight_; }
  // The parameter is 16 bits wide, so a larger int is narrowed before the setter sees it: 40000
  // arrives as -25536. The same holds for SetTabWidth.
  void SetTabHeight(qint16 v) { setReporting(tabHeight_, v); }
  qint16 TabWidth() const { return tabWidth_; }
  void SetTabWidth(qint16 v) { setReporting(tabWidth_, v); }
  void Assign(const QObject* source) override;

 private:
  bool multiLine_ = false;
  int imageBorder_ = 0;
  KvUi::TcxPCButtonMode closeButtonMode_ = KvUi::cbmNone;
  bool scrollOpposite_ = false;
  bool hideTabs_ = false;
  bool hotTrack_ = false;
  int rotatedTabsMaxWidth_ = 0;
  KvUi::TcxTabPosition tabPosition_ = KvUi::tpTop;
  bool rotate_ = false;
  KvDb::TAlignment tabCaptionAlignment_ = KvDb::taCenter;
  qint16 tabWidth_ = 0;
  qint16 tabHeight_ = 0;
  KvUi::TcxPCNavigatorPosition navigatorPosition_ = KvUi::npRightTop;
  bool raggedRight_ = false;
  bool showFrame_ = false;
  // Has to contain the same four flags as the text declared for Options, or a page stored at the
  // default would come back with a different set.
  KvUi::TcxPCOptions options_ = KvUi::TcxPCOptions(kvDefaultPCOptions);
};

// Height, width and the two sizing switches of a group. The setters take any int, negative ones
// included, and do no range check.
class TKvUILayoutGroupSizeOptions : public TKvUICustomOptions {
  Q_OBJECT
  KV_PROP_D(int, Height, "0", "", "")
  KV_PROP_D(bool, SizableHorz, "False", "", "")
  KV_PROP_D(bool, SizableVert, "False", "", "")
  KV_PROP_D(int, Width, "0", "", "")
 public:
  explicit TKvUILayoutGroupSizeOptions(TKvUIElement* element) : TKvUICustomOptions(element) {}
  int Height() const { return height_; }
  void SetHeight(int v) { setReporting(height_, v); }
  bool SizableHorz() const { return sizableHorz_; }
  void SetSizableHorz(bool v) { setReporting(sizableHorz_, v); }
  bool SizableVert() const { return sizableVert_; }
  void SetSizableVert(bool v) { setReporting(sizableVert_, v); }
  int Width() const { return width_; }
  void SetWidth(int v) { setReporting(width_, v); }
  void Assign(const QObject* source) override;

 private:
  int height_ = 0;
  bool sizableHorz_ = false;
  bool sizableVert_ = false;
  int width_ = 0;
};

// Two switches for customizing a group, both off at the start and both reported when set.
class TKvUILayoutGroupCustomizationOptions : public TKvUICustomOptions {
  Q_OBJECT
  KV_PROP_D(bool, CanDragDrop, "False", "", "")
  KV_PROP_D(bool, ItemVisibility, "False", "", "")
 public:
  explicit TKvUILayoutGroupCustomizationOptions(TKvUIElement* element) : TKvUICustomOptions(element) {}
  bool CanDragDrop() const { return canDragDrop_; }
  void SetCanDragDrop(bool v) { setReporting(canDragDrop_, v); }
  bool ItemVisibility() const { return itemVisibility_; }
  void SetItemVisibility(bool v) { setReporting(itemVisibility_, v); }
  void Assign(const QObject* source) override;

 private:
  bool canDragDrop_ = false;
  bool itemVisibility_ = false;
};

class TKvUILayoutGroupOffsets : public TKvUICustomOptions {
  Q_OBJECT
  // No declared defaults: an offsets object that is stored stores all four.
  KV_PROP(int, Bottom, "", "")
  KV_PROP(int, Left, "", "")
  KV_PROP(int, Right, "", "")
  KV_PROP(int, Top, "", "")
 public:
  explicit TKvUILayoutGroupOffsets(TKvUIElement* element) : TKvUICustomOptions(element) {}
  int Bottom() const { return bottom_; }
  // Offsets may be negative; nothing here limits them.
  void SetBottom(int v) { setReporting(bottom_, v); }
  int Left() const { return left_; }
  void SetLeft(int v) { setReporting(left_, v); }
  int Right() const { return right_; }
  void SetRight(int v) { setReporting(right_, v); }
  int Top() const { return top_; }
  void SetTop(int v) { setReporting(top_, v); }
  // Tests the sides one by one instead of adding them up, so Left 5 with Right -5 is not zero
  // although the sum is. A newly made object is zero.
  bool IsZero() const { return !bottom_ && !left_ && !right_ && !top_; }
  void Assign(const QObject* source) override;

 private:
  int bottom_ = 0;
  int left_ = 0;
  int right_ = 0;
  int top_ = 0;
};
