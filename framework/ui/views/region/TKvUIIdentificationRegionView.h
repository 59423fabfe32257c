#pragma once
// The identification region: a one-line band at the top of a record page
// with a bold title naming the current record of its data source (a
// template of "<bo>", "<boid>" and field tokens) and glyph buttons with
// which the user marks the record as a favourite or flags it. The marks are
// personal rows of kavrin.ulubione and kavrin.flagi keyed by the record's
// oid, the user and the business object; a glyph is coloured while the
// record is marked and grey otherwise (and while the record is empty,
// edited or inserted). The tag and notes buttons carry no action yet.

#include "framework/ui/elements/TKvUICustomOptions.h"
#include "framework/ui/views/KvViewPublish.h"
#include "framework/ui/views/TKvUICustomView.h"
#include "framework/ui/views/region/KvRecordMarks.h"

#include <QtCore/QPointer>

class KvLayoutControlItem;
class QLabel;
class QToolButton;
class TKvIdentificationRegionView;
class TKvUIIdentificationRegionView;

class TKvUIIdentificationRegionViewExtInfoOptions : public TKvUICustomOptions {
  Q_OBJECT
  KV_PROP_D(bool, Visible, "False", "", "")
 public:
  explicit TKvUIIdentificationRegionViewExtInfoOptions(TKvUIElement* element) : TKvUICustomOptions(element) {}
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { setReporting(visible_, v); }
  void Assign(const QObject* source) override;

 private:
  bool visible_ = false;
};

// The region takes no children.
class TKvUIIdentificationRegionViewValidator : public TKvUIContainerValidator {};

class TKvUIIdentificationRegionView : public TKvUICustomView {
  Q_OBJECT
  KV_VIEW_DATASET
  KV_PROP(QString, Title, "", "Tytuł: <bo>, <boid> i nazwy kolumn w nawiasach <>")
  KV_PROP_D(bool, ShowFavorites, "False", "", "")
  KV_PROP_D(bool, ShowFlag, "False", "", "")
  KV_PROP_D(bool, ShowTag, "False", "", "")
  KV_PROP_D(bool, ShowNotes, "False", "", "")
  KV_PROP(TKvUIIdentificationRegionViewExtInfoOptions*, ExtendedInfoOptions, "", "")
  Q_PROPERTY(QString TitleString READ TitleString)

 public:
  // Image indexes of the shared image list.
  static constexpr int kFlagImage = 5, kFavoritesImage = 4, kTagImage = 149, kNotesImage = 134;

  Q_INVOKABLE explicit TKvUIIdentificationRegionView(QObject* owner = nullptr);
  ~TKvUIIdentificationRegionView() override;

  QString Title() const { return title_; }
  void SetTitle(const QString& v) { setLight(title_, v); }
  bool ShowFavorites() const { return showFavorites_; }
  void SetShowFavorites(bool v) { setLight(showFavorites_, v); }
  bool ShowFlag() const { return showFlag_; }
  void SetShowFlag(bool v) { setLight(showFlag_, v); }
  bool ShowTag() const { return showTag_; }
  void SetShowTag(bool v) { setLight(showTag_, v); }
  bool ShowNotes() const { return showNotes_; }
  void SetShowNotes(bool v) { setLight(showNotes_, v); }
  TKvUIIdentificationRegionViewExtInfoOptions* ExtendedInfoOptions() const { return extendedInfoOptions_; }
  void SetExtendedInfoOptions(TKvUIIdentificationRegionViewExtInfoOptions* v) { extendedInfoOptions_->Assign(v); }

  // The title for the current record (empty without a provider).
  QString TitleString() { return BuildTitleText(); }
  QString BuildTitleText();

  // The composed group (nullptr before composing).
  TKvIdentificationRegionView* Region() const;
  QLabel* TitleLabel() const;
  QToolButton* FavoritesButton() const;
  QToolButton* FlagButton() const;
  QToolButton* TagButton() const;
  QToolButton* NotesButton() const;
  // Whether the glyph shows the mark (coloured) now.
  bool FavoriteShown() const { return favoriteOn_; }
  bool FlagShown() const { return flagOn_; }

  // The button clicks.
  void ToggleFavorite();
  void ToggleFlag();
  void UpdateFavoriteGlyph();
  void UpdateFlagGlyph();

  QObject* Compose(QObject* owner) override;
  void Link() override;
  void Unlink() override;
  void UpdateItems(bool updateFields) override;
  void DataActiveChanged(QObject* sender) override;
  void DataSetChanged(QObject* sender) override;
  void DataSetScrolled(QObject* sender, int distance) override;
  void RecordChanged(QObject* sender, KvField* field) override;

  void Assign(const QObject* source) override;
  QString GetClassDescription() const override { return QStringLiteral("IdentificationRegion"); }
  TKvUIContainerValidatorClass GetValidatorClass() const override;
  bool IsStored(const QMetaProperty& property) const override;

 private:
  template <class T>
  void setLight(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Changed(ectLight);
  }
  QToolButton* addButton(int image, const QString& hint);
  void refreshTitle();
  void refreshAll();
  // Whether the current record can carry a mark now (a record, not edited).
  bool recordMarkable();
  bool marked(KvRecordMarks::Kind kind);
  void toggle(KvRecordMarks::Kind kind);
  void showGlyph(QToolButton* button, int image, bool on);

  QString title_;
  bool showFavorites_ = false, showFlag_ = false, showTag_ = false, showNotes_ = false;
  TKvUIIdentificationRegionViewExtInfoOptions* extendedInfoOptions_;
  QPointer<QLabel> titleLabel_;
  QPointer<QToolButton> favoritesButton_, flagButton_, tagButton_, notesButton_;
  QPointer<KvLayoutControlItem> FTitleItem, FFavoritesItem, FFlagItem;
  bool favoriteOn_ = false, flagOn_ = false;
};
