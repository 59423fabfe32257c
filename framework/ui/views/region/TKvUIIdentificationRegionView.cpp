/*
 * Builds a horizontal row showing the current record's title and up to four icon buttons, and
 * keeps it in step with the data. Compose creates the group, links the provider, checks the
 * business object's setup, then adds the title and the enabled buttons. After that the data event
 * handlers rebuild the title and, where the record itself may have changed, query the marks again;
 * a set mark shows as a coloured icon, an unset one as grey. A click on the flag or favourites
 * button switches the mark in the database, then reads it back to redraw the icon.
 */
#include "framework/ui/views/region/TKvUIIdentificationRegionView.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/KvDataSetOptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/session/TUser.h"
#include "framework/ui/gui/KvEventBoundary.h"
#include "framework/ui/gui/KvGuiImageList.h"
#include "framework/ui/gui/TkvGUIDataModule.h"
#include "framework/ui/views/region/KvRegionTitle.h"
#include "framework/ui/views/region/TKvIdentificationRegionView.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtCore/QMetaProperty>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

namespace {

// The result is a reference, so the fallback list is static: a local one would be gone before the
// caller could ask it for a pixmap.
const KvGuiImageList& images() {
  if (TkvGUIDataModule* m = kvGUIDataModule()) return m->Images();
  static const KvGuiImageList own;
  return own;
}

// The image in grey, its transparency kept.
QPixmap greyed(const QPixmap& source) {
  // Format_ARGB32 stores each pixel as one QRgb with alpha not multiplied in, which both the cast
  // of the scan line and the separate writing of grey and alpha rely on. Pure red gives grey 87
  // (255 * 11 / 32). A null pixmap has no rows to visit and comes back null.
  QImage img = source.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const int g = qGray(line[x]);
      line[x] = qRgba(g, g, g, qAlpha(line[x]));
    }
  }
  return QPixmap::fromImage(img);
}

}  // namespace

void TKvUIIdentificationRegionViewExtInfoOptions::Assign(const QObject* source) {
  // A null source or one of another class changes nothing.
  if (auto* s = qobject_cast<const TKvUIIdentificationRegionViewExtInfoOptions*>(source)) SetVisible(s->Visible());
}

TKvUIIdentificationRegionView::TKvUIIdentificationRegionView(QObject* owner)
    : TKvUICustomView(owner), extendedInfoOptions_(new TKvUIIdentificationRegionViewExtInfoOptions(this)) {}

TKvUIIdentificationRegionView::~TKvUIIdentificationRegionView() {
  // The group's weak pointer would clear itself only when destruction reaches QObject; clearing it
  // here keeps the group from reaching a view that is already partly destroyed. The comparison
  // leaves a group alone if it now belongs to another view.
  if (auto* region = qobject_cast<TKvIdentificationRegionView*>(WrappedObject()); region && region->GetView() == this)
    region->SetView(nullptr);
}

TKvIdentificationRegionView* TKvUIIdentificationRegionView::Region() const {
  return qobject_cast<TKvIdentificationRegionView*>(WrappedObject());
}

// Null until Compose has made the label; the button accessors below also stay null for a button
// whose option was off.
QLabel* TKvUIIdentificationRegionView::TitleLabel() const { return titleLabel_.data(); }
QToolButton* TKvUIIdentificationRegionView::FavoritesButton() const { return favoritesButton_.data(); }
QToolButton* TKvUIIdentificationRegionView::FlagButton() const { return flagButton_.data(); }
QToolButton* TKvUIIdentificationRegionView::TagButton() const { return tagButton_.data(); }
QToolButton* TKvUIIdentificationRegionView::NotesButton() const { return notesButton_.data(); }

TKvUIContainerValidatorClass TKvUIIdentificationRegionView::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUIIdentificationRegionViewValidator>();
}

bool TKvUIIdentificationRegionView::IsStored(const QMetaProperty& property) const {
  // TitleString is kept out of the stored form whatever its value; other properties follow the
  // base class's rule.
  if (qstrcmp(property.name(), "TitleString") == 0) return false;
  return TKvUICustomView::IsStored(property);
}

void TKvUIIdentificationRegionView::Assign(const QObject* source) {
  // The region's own settings are copied only from a view of this class, while the base call below
  // runs for any source.
  if (auto* s = qobject_cast<const TKvUIIdentificationRegionView*>(source)) {
    SetShowFavorites(s->ShowFavorites());
    SetShowFlag(s->ShowFlag());
    SetShowNotes(s->ShowNotes());
    SetShowTag(s->ShowTag());
    extendedInfoOptions_->Assign(s->ExtendedInfoOptions());
    SetTitle(s->Title());
  }
  TKvUICustomView::Assign(source);
}

// ---- composing --------------------------------------------------------------

QObject* TKvUIIdentificationRegionView::Compose(QObject* owner) {
  // This check and the one on the owner come before anything is created, so a failure in either
  // leaves nothing behind.
  if (Dataset().isEmpty()) RaiseKvError(QStringLiteral("Niezdefiniowana właściwość Dataset [%s]"), {Name()});
  auto* parent = qobject_cast<KvLayoutGroup*>(owner);
  if (!parent) throw EKvException(QStringLiteral("Nie można stworzyć obiektu TKvUIIdentificationRegionView [%1]").arg(Name()));
  BeforeCompose(owner);
  auto* group = new TKvIdentificationRegionView();
  group->setCaption(QStringLiteral("Identyfikator rekordu"));
  group->setCaptionVisible(false);
  group->setDirection(KvLayoutDirection::Horizontal);
  group->setLocked(true);
  group->setShowBorder(false);
  group->setOffsets(QMargins(0, 10, 0, 0));
  group->setVisible(Visible());
  group->setCanDragDrop(false);
  parent->addItem(group);
  SetLayoutItem(group);
  // Together with SetView this joins the two objects both ways: Region() finds the group, and the
  // group finds its view. addButton depends on Region() later.
  SetWrappedObject(group);
  group->SetView(this);
  ApplyToLayoutItem();
  // Linking comes before the schema checks because they reach the schema through the current
  // provider. A data event raised during this call finds no label or buttons yet, which
  // refreshTitle and the glyph updates allow for.
  Link();

  TKvCustomProvider* p = CurrentProvider();
  TKvDataSet* def = p ? p->SchemaDataSet() : nullptr;
  TKvBusinessObjectOptions* bo = def ? def->BusinessObjectOptions() : nullptr;
  // A missing provider, schema or options object all end as a null bo and give the same message as
  // an empty name. Past this point def and bo are not null, which the identifier check and
  // requireOid count on.
  if (!bo || bo->BusinessObjectName().isEmpty())
    throw EKvException(
        QStringLiteral("Zdefiniuj właściwość BusinessObjectName dla obiektu biznesowego (źródła danych) [%1]").arg(Dataset()));
  if (bo->BusinessObjectIdentifier().isEmpty())
    throw EKvException(
        QStringLiteral("Zdefiniuj właściwość BusinessObjectIdentifier dla obiektu biznesowego (źródła danych) [%1]")
            .arg(Dataset()));

  auto* label = new QLabel();
  label->setObjectName(Name() + QStringLiteral("Title"));
  // Plain text keeps Qt from reading a field value such as "<b>" as markup, and leaves unknown
  // tokens visible as typed.
  label->setTextFormat(Qt::PlainText);
  label->setAttribute(Qt::WA_TranslucentBackground);
  QFont font = label->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() + 1);
  label->setFont(font);
  titleLabel_ = label;
  FTitleItem = group->addControl(label, QString(), Name() + QStringLiteral("TitleItem"));
  FTitleItem->setCaptionVisible(false);
  FTitleItem->setAlignHorz(KvAlignHorz::Left);
  // Fills the new label even when the data are closed; the business object tokens are then
  // replaced, while field tokens stay as written.
  refreshTitle();

  // Run only for an enabled button, so a region showing just the title works without an oid
  // column.
  const auto requireOid = [&] {
    if (!def->Fields()->FindByName(QStringLiteral("oid")))
      throw EKvException(QStringLiteral("Zdefiniuj kolumnę OID w obiekcie biznesowym (źródle danych) [%1]").arg(Dataset()));
  };
  if (showFlag_) {
    requireOid();
    flagButton_ = addButton(kFlagImage, QStringLiteral("Dodaj / usuń z obiektów oflagowanych"));
    // addButton returns the button, not its layout item, so the item is taken as the group's last
    // one. This must happen before another control is added.
    FFlagItem = qobject_cast<KvLayoutControlItem*>(group->items().last());
    // The button is also the context object, so the connection ends with it.
    QObject::connect(flagButton_, &QToolButton::clicked, flagButton_, [this] { KvEventBoundary::Run([this] { ToggleFlag(); }); });
  }
  if (showFavorites_) {
    requireOid();
    favoritesButton_ = addButton(kFavoritesImage, QStringLiteral("Dodaj / usuń z obiektów ulubionych"));
    FFavoritesItem = qobject_cast<KvLayoutControlItem*>(group->items().last());
    QObject::connect(favoritesButton_, &QToolButton::clicked, favoritesButton_,
                     [this] { KvEventBoundary::Run([this] { ToggleFavorite(); }); });
  }
  if (showTag_) {
    requireOid();
    tagButton_ = addButton(kTagImage, QString());
  }
  if (showNotes_) {
    requireOid();
    notesButton_ = addButton(kNotesImage, QString());
  }
  AfterCompose(owner);
  // The data may be open already: no later data event would give the glyphs
  // their state.
  if (TKvCustomProvider* linked = CurrentProvider(); linked && linked->DataSet() && linked->DataSet()->active()) {
    if (showFavorites_) UpdateFavoriteGlyph();
    if (showFlag_) UpdateFlagGlyph();
  }
  return group;
}

QToolButton* TKvUIIdentificationRegionView::addButton(int image, const QString& hint) {
  auto* b = new QToolButton();
  b->setAutoRaise(true);
  // Without this, a click could take the keyboard focus from the editor in use.
  b->setFocusPolicy(Qt::NoFocus);
  b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  b->setAttribute(Qt::WA_TranslucentBackground);
  const QPixmap glyph = images().Pixmap(image);
  b->setIcon(QIcon(glyph));
  // A null pixmap has no usable size, so the image list's standard size stands in and the button
  // keeps its width.
  const QSize size = glyph.isNull() ? QSize(KvGuiImageList::kSize, KvGuiImageList::kSize) : glyph.size();
  b->setIconSize(size);
  b->setFixedWidth(size.width() + 6);
  if (!hint.isEmpty()) b->setToolTip(hint);
  // Not tested for null: Compose must have set the wrapped object before the first button is
  // added.
  auto* region = Region();
  KvLayoutControlItem* item = region->addControl(b);
  item->setCaptionVisible(false);
  item->setAlignHorz(KvAlignHorz::Right);
  item->setWidth(24);
  return b;
}

// ---- provider ---------------------------------------------------------------

void TKvUIIdentificationRegionView::Link() { LinkProvider(); }

void TKvUIIdentificationRegionView::Unlink() { SetProvider(nullptr); }

// Each glyph update runs at most one query, so a full refresh costs up to two, and none for marks
// that are switched off.
void TKvUIIdentificationRegionView::refreshAll() {
  refreshTitle();
  if (showFavorites_) UpdateFavoriteGlyph();
  if (showFlag_) UpdateFlagGlyph();
}

void TKvUIIdentificationRegionView::UpdateItems(bool) { refreshAll(); }

void TKvUIIdentificationRegionView::DataActiveChanged(QObject* sender) {
  TKvUICustomView::DataActiveChanged(sender);
  TKvCustomProvider* p = CurrentProvider();
  // Acts only when the data are open; closing gets the base handling alone. The glyph updates need
  // no option test here, as they return at once when their button is missing.
  if (p && p->DataSet() && p->DataSet()->active()) {
    refreshTitle();
    UpdateFavoriteGlyph();
    UpdateFlagGlyph();
  }
}

void TKvUIIdentificationRegionView::DataSetChanged(QObject* sender) {
  TKvUICustomView::DataSetChanged(sender);
  refreshAll();
}

void TKvUIIdentificationRegionView::DataSetScrolled(QObject* sender, int distance) {
  TKvUICustomView::DataSetScrolled(sender, distance);
  refreshAll();
}

void TKvUIIdentificationRegionView::RecordChanged(QObject* sender, KvField* field) {
  TKvUICustomView::RecordChanged(sender, field);
  // Marks are keyed by oid, user and business object, so an edit to another field can't alter
  // them, and no query is spent on each change.
  refreshTitle();
}

// ---- title ------------------------------------------------------------------

QString TKvUIIdentificationRegionView::BuildTitleText() {
  TKvCustomProvider* p = CurrentProvider();
  if (!p) return {};
  KvDataSet* ds = p->DataSet();
  TKvDataSet* def = p->SchemaDataSet();
  TKvBusinessObjectOptions* bo = def ? def->BusinessObjectOptions() : nullptr;
  KvRegionTitle::FieldValues values;
  if (ds && ds->active()) {
    // An open data set without records still lists its fields, with empty values: "Nr <numer>"
    // becomes "Nr ", whereas a closed data set lists none and leaves the token standing.
    const bool empty = ds->isEmpty() && ds->state() != dsInsert;
    for (KvField* f : ds->fields()) values.append({f->fieldName(), empty ? QString() : f->asString()});
  }
  return KvRegionTitle::Build(KvRegionTitle::Template(title_, ds && ds->state() == dsInsert),
                              bo ? bo->BusinessObjectName() : QString(), bo ? bo->BusinessObjectIdentifier() : QString(),
                              values);
}

void TKvUIIdentificationRegionView::refreshTitle() {
  if (titleLabel_) titleLabel_->setText(BuildTitleText());
}

// ---- marks ------------------------------------------------------------------

bool TKvUIIdentificationRegionView::recordMarkable() {
  TKvCustomProvider* p = CurrentProvider();
  KvDataSet* ds = p ? p->DataSet() : nullptr;
  if (!ds || !ds->active() || ds->isEmpty()) return false;
  // While a record is being edited or inserted, or a key is being set, it counts as unmarked, so
  // its icons turn grey without a query.
  const TDataSetState s = ds->state();
  return s != dsEdit && s != dsInsert && s != dsSetKey;
}

bool TKvUIIdentificationRegionView::marked(KvRecordMarks::Kind kind) {
  // Passing this test proves that the provider and its data set exist, so both are used below
  // without another check. A missing connection or oid field also reads as unmarked.
  if (!recordMarkable()) return false;
  TKvCustomProvider* p = CurrentProvider();
  KvConnection* c = p->Connection();
  KvField* oid = p->DataSet()->findField(QStringLiteral("oid"));
  if (!c || !oid) return false;
  // The schema and its options are used untested because the buttons that lead here exist only
  // after Compose has checked both.
  return KvRecordMarks::IsMarked(*c, kind, oid->value(), CurrentUser()->UzytkownikID(),
                                 p->SchemaDataSet()->BusinessObjectOptions()->GUID());
}

void TKvUIIdentificationRegionView::toggle(KvRecordMarks::Kind kind) {
  TKvCustomProvider* p = CurrentProvider();
  if (!p || !p->DataSet()) return;
  KvConnection* c = p->Connection();
  if (!c) return;
  // Compose has already required an oid field in the schema before creating either mark button.
  const QVariant oid = p->DataSet()->fieldByName(QStringLiteral("oid"))->value();
  // The new state that Toggle returns is not used; the caller's glyph update reads it from the
  // database, so favoriteOn_ and flagOn_ are set in one place each.
  KvRecordMarks::Toggle(*c, kind, oid, CurrentUser()->UzytkownikID(), p->SchemaDataSet()->BusinessObjectOptions()->GUID());
}

void TKvUIIdentificationRegionView::ToggleFavorite() {
  // The write must come first: the glyph update queries the table and would otherwise redraw the
  // old state.
  toggle(KvRecordMarks::Kind::Favorite);
  UpdateFavoriteGlyph();
}

void TKvUIIdentificationRegionView::ToggleFlag() {
  toggle(KvRecordMarks::Kind::Flag);
  UpdateFlagGlyph();
}

void TKvUIIdentificationRegionView::showGlyph(QToolButton* button, int image, bool on) {
  const QPixmap glyph = images().Pixmap(image);
  // Grey is made from the coloured image on each call, so the list needs just one image per mark.
  button->setIcon(QIcon(on ? glyph : greyed(glyph)));
}

void TKvUIIdentificationRegionView::UpdateFavoriteGlyph() {
  // With no button there is nothing to draw, so the query is skipped and favoriteOn_ keeps its
  // value.
  if (!favoritesButton_) return;
  favoriteOn_ = marked(KvRecordMarks::Kind::Favorite);
  showGlyph(favoritesButton_, kFavoritesImage, favoriteOn_);
}

void TKvUIIdentificationRegionView::UpdateFlagGlyph() {
  if (!flagButton_) return;
  // The stored state is set before drawing, so flagOn_ and the icon agree; a record that can't be
  // marked gives false and a grey flag.
  flagOn_ = marked(KvRecordMarks::Kind::Flag);
  showGlyph(flagButton_, kFlagImage, flagOn_);
}
