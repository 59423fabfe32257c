#pragma once
// The page kinds of the pages table: the ordinary page and two floorplans.
// Each publishes the part of the page's state that makes up its stored form.

#include "framework/core/KvIntf.h"
#include "framework/core/variables/TKvVariable.h"  // before TKvParam.h, which needs it complete
#include "framework/core/model/TKvParam.h"
#include "shell/pages/TKvUICustomPage.h"

// The published page properties every kind shares beyond the base ones.
#define KV_PAGE_CLOSE_PROPS                                  \
  KV_PROP_D(bool, CheckApplyUpdatesOnClose, "True", "", "") \
  KV_PROP_D(bool, CheckPostOnClose, "True", "", "")         \
  KV_PROP_D(bool, Customizable, "False", "", "")            \
  KV_PROP(QString, GUID, "", "")

class TKvUIPage : public TKvUICustomPage {
  Q_OBJECT
  KV_PROP_D(KvUi::TdxLayoutAlignHorz, AlignHorz, "ahClient", "", "")
  KV_PROP_D(KvUi::TdxLayoutAlignVert, AlignVert, "avTop", "", "")
  KV_PROP(QString, Caption, "", "")
  KV_PAGE_CLOSE_PROPS
  KV_PROP_D(bool, Docked, "True", "", "")
  KV_PROP_D(bool, Hidden, "True", "", "")
  Q_PROPERTY(bool ShowBorder READ BorderFlag WRITE SetShowBorder)
  Q_CLASSINFO("kvt:ShowBorder", "")
  Q_CLASSINFO("kvh:ShowBorder", "")
  Q_CLASSINFO("kvd:ShowBorder", "False")
  KV_PROP_D(bool, UseIndent, "False", "", "")
  KV_PROP_D(int, Height, "-1", "", "")
  KV_PROP_D(int, ImageIndex, "-1", "", "")
  KV_PROP_D(bool, IsTemplate, "False", "", "")
  KV_PROP(TKvPageParams*, Params, "", "")
  KV_PROP_D(int, Width, "-1", "", "")
  KV_PROP(TKvUILayoutGroupButtonOptions*, ButtonOptions, "", "")
  KV_PROP(TKvUILayoutGroupCaptionOptions*, CaptionOptions, "", "")
  KV_PROP(TKvUILayoutGroupSizeOptions*, SizeOptions, "", "")
  KV_PROP(TKvUILayoutGroupTabbedOptions*, TabbedOptions, "", "")
  KV_PROP_D(bool, Expanded, "True", "", "")
  KV_PROP_D(KvUi::TdxLayoutDirection, LayoutDirection, "ldVertical", "", "")
 public:
  Q_INVOKABLE explicit TKvUIPage(QObject* owner = nullptr) : TKvUICustomPage(owner) {}
  TKvUICustomPageClass GetCustomPageClass() const override { return &staticMetaObject; }
};

class TKvUIQuickActivityFloorplan : public TKvUICustomPage {
  Q_OBJECT
  KV_PAGE_CLOSE_PROPS
 public:
  Q_INVOKABLE explicit TKvUIQuickActivityFloorplan(QObject* owner = nullptr);
  TKvUICustomPageClass GetCustomPageClass() const override { return &staticMetaObject; }
  TKvUIContainerValidatorClass GetValidatorClass() const override;
};

class TKvUIObjectInstanceFloorplan : public TKvUICustomPage, public IKvBusinessObjectGetter {
  Q_OBJECT
  Q_INTERFACES(IKvBusinessObjectGetter)
  KV_PROP(QString, BusinessObjectName, "TDatasetName", "")
  KV_PROP(QString, BusinessObjectGUID, "", "")
  KV_PAGE_CLOSE_PROPS
  KV_PROP_D(int, ImageIndex, "-1", "", "")
 public:
  Q_INVOKABLE explicit TKvUIObjectInstanceFloorplan(QObject* owner = nullptr);
  TKvUICustomPageClass GetCustomPageClass() const override { return &staticMetaObject; }
  TKvUIContainerValidatorClass GetValidatorClass() const override;

  QString BusinessObjectGUID() const { return boGuid_; }
  // A different text: stored, then the name follows from the dataset found by it.
  void SetBusinessObjectGUID(const QString& v);
  // The name of the dataset found by the GUID; empty without a GUID.
  QString BusinessObjectName() const;
  // Looks the dataset up by name and takes its business-object GUID (an empty
  // name clears it). A failed lookup shows "Nieprawidłowa nazwa obiektu
  // biznesowego (źródła danych) [name]" and changes nothing.
  void SetBusinessObjectName(const QString& v);
  // The business-object name (BOName) of the dataset; empty without a GUID.
  QString GetCaption() const override;
  QString GetBusinessObjectNameIntf() override { return BusinessObjectName(); }
  void Assign(const QObject* source) override;

 private:
  QString boGuid_;
  QString boName_;
};

#undef KV_PAGE_CLOSE_PROPS
