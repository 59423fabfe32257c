#pragma once
// A page: the definition of one window of the application, the root of an
// element tree. It is a layout group that also carries the page's identity
// (name, row id, GUID, version), its script, its images, its parameters and
// how its window is shown and closed. Pages are stored one per row of the
// pages table (the compressed XML of the object) and in XML files.
//
// The page kinds publish different parts of this state (their stored form);
// what a kind does not publish is kept in memory only.

#include "framework/ui/elements/IKvUIPageRoot.h"
#include "framework/ui/elements/TKvUICustomLayoutGroup.h"
#include "shell/pages/KvPageImageList.h"

#include <QtCore/QUuid>

class TKvPageParams;
class TKvUICustomPage;

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

using TKvUICustomPageClass = const QMetaObject*;

class TKvUICustomPage : public TKvUICustomLayoutGroup, public IKvUIPageRoot {
  Q_OBJECT
  Q_INTERFACES(IKvUIPageRoot)
  KV_PROP_D(bool, Active, "True", "", "")
  KV_PROP_D(int, ID, "-1", "", "")
  KV_PROP(QString, ImagesString, "", "")
  KV_PROP(QString, LargeImagesString, "", "")
  KV_PROP_D(bool, Production, "True", "", "")
  KV_PROP_D(bool, RedirectMouseWheelMessagesToGrid, "False", "", "")
  KV_PROP_D(bool, RegisterComponentsInScript, "False", "", "")
  KV_PROP_D(bool, ShowPagePopupMenu, "True", "", "")
  KV_PROP(QString, Script, "", "")
  KV_PROP(int, PageVersion, "", "")

 public:
  static const QString& DefaultScript();

  explicit TKvUICustomPage(QObject* owner = nullptr);
  ~TKvUICustomPage() override;

  bool Active() const { return active_; }
  void SetActive(bool v);
  int ID() const { return id_; }
  void SetID(int v) { id_ = v; }
  QString ImagesString() const { return images_.Text(); }
  void SetImagesString(const QString& v);
  QString LargeImagesString() const { return largeImages_.Text(); }
  void SetLargeImagesString(const QString& v);
  bool Production() const { return production_; }
  void SetProduction(bool v);
  bool RedirectMouseWheelMessagesToGrid() const { return redirectWheel_; }
  void SetRedirectMouseWheelMessagesToGrid(bool v);
  bool RegisterComponentsInScript() const { return registerComponents_; }
  void SetRegisterComponentsInScript(bool v) { registerComponents_ = v; }
  bool ShowPagePopupMenu() const { return showPopup_; }
  void SetShowPagePopupMenu(bool v);
  QString Script() const { return script_; }
  void SetScript(const QString& v);
  int PageVersion() const { return pageVersion_; }
  void SetPageVersion(int v) { pageVersion_ = v; }

  bool CheckApplyUpdatesOnClose() const { return checkApplyUpdates_; }
  void SetCheckApplyUpdatesOnClose(bool v) { checkApplyUpdates_ = v; }
  bool CheckPostOnClose() const { return checkPost_; }
  void SetCheckPostOnClose(bool v) { checkPost_ = v; }
  bool Customizable() const { return customizable_; }
  void SetCustomizable(bool v);
  bool Docked() const { return docked_; }
  void SetDocked(bool v);
  // Braced upper-case text.
  QString GUID() const;
  QString GetGUID() const { return GUID(); }
  // Parses a braced GUID when the text differs (EKvConvertError when it is none).
  void SetGUID(const QString& v);
  int Height() const { return height_; }
  void SetHeight(int v) { height_ = v; }
  int Width() const { return width_; }
  void SetWidth(int v) { width_ = v; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v) { imageIndex_ = v; }
  bool IsTemplate() const { return isTemplate_; }
  void SetIsTemplate(bool v) { isTemplate_ = v; }
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState v) { windowState_ = v; }
  TKvPageParams* Params() const { return params_; }
  void SetParams(TKvPageParams* v);
  bool Modified() const { return modified_; }
  void SetModified(bool v) { modified_ = v; }
  KvPageImageList& ImageList() { return images_; }
  KvPageImageList& LargeImageList() { return largeImages_; }
  const KvPageImageList& GetImageList() const { return images_; }
  // Inserts (ID -1) or updates the page row of the current client behind
  // the wait window; ID takes the new row id and Modified becomes false.
  // An update that matches no row (deleted, another client's) raises and,
  // like any error or a cancel, leaves ID and Modified as they were.
  bool SaveToRDBMS();
  // The page as an XML file chosen in a save dialog (UI service).
  void SaveToFile();
  // Reads the page from an XML file chosen in an open dialog.
  void LoadFromFile();

  // Changes of the image lists made in code report through this.
  void ImagesChanged() { Changed(ectLight); }

  // The class a copy of the page is made of (each kind names itself).
  virtual TKvUICustomPageClass GetCustomPageClass() const = 0;
  // A new page of the same kind, not yet a copy.
  TKvUICustomPage* NewOfSameClass(QObject* owner = nullptr) const;

  void Assign(const QObject* source) override;
  TKvUIContainerValidatorClass GetValidatorClass() const override;
  bool IsStored(const QMetaProperty& property) const override;
  // Composes the page into its page form (providers, elements, layout) and
  // returns the form. The form is reached through the page-form hooks
  // (KvPageComposer), which the page-form layer installs.
  QObject* Compose(QObject* owner) override;

  // IKvUIPageRoot
  QString GetPageGUID() const override { return GUID(); }
  void SetPageGUID(const QString& guid) override { SetGUID(guid); }
  bool GetPageModified() const override { return modified_; }
  void SetPageModified(bool m) override { modified_ = m; }

 protected:
  // Copies the page part of Assign (without the layout group's part).
  void AssignPage(const TKvUICustomPage& source);

 private:
  bool active_ = true;
  int id_ = -1;
  KvPageImageList images_{24};
  KvPageImageList largeImages_{32};
  bool production_ = false;
  bool redirectWheel_ = false;
  bool registerComponents_ = false;
  bool showPopup_ = true;
  QString script_;
  int pageVersion_ = 0;
  bool checkApplyUpdates_ = true;
  bool checkPost_ = true;
  bool customizable_ = false;
  bool docked_ = true;
  QUuid guid_;
  int height_ = -1;
  int width_ = -1;
  int imageIndex_ = -1;
  bool isTemplate_ = false;
  TWindowState windowState_ = wsMaximized;
  TKvPageParams* params_;
  bool modified_ = false;
};
