#pragma once
// One-line publications of the view base's properties for view kinds. A kind
// publishes the subset it stores, each Boolean with the default its
// constructor leaves (the stored page omits a property at its default):
//
//   class TKvUIGridView : public TKvUICustomView {
//     Q_OBJECT
//     KV_VIEW_ACTIVE("True")
//     KV_VIEW_CAN_VALIDATE("True")
//     KV_VIEW_CAPTION
//     KV_VIEW_DATASET
//     KV_VIEW_FIELDS("TKvGridViewFields")
//     ...

#include "platform/base/meta/KvMeta.h"

#define KV_VIEW_ACTIVE(Default) KV_PROP_D(bool, Active, Default, "", "Widok aktywny")
#define KV_VIEW_CAN_VALIDATE(Default) KV_PROP_D(bool, CanValidate, Default, "", "Walidacja edytorów widoku")
#define KV_VIEW_CAPTION KV_PROP(QString, Caption, "", "Tytuł")
#define KV_VIEW_DATASET KV_PROP(QString, Dataset, "TDatasetName", "Źródło danych widoku")
#define KV_VIEW_DISCONNECT_INVISIBLE(Default) \
  KV_PROP_D(bool, DisconnectInvisible, Default, "", "Zamykaj dane, gdy widok jest niewidoczny")
#define KV_VIEW_FIELDS(TypeName) KV_PROP_RO(TKvCustomViewFields*, Fields, TypeName, "Pola widoku")
#define KV_VIEW_FOCUS_ON_EDIT(Default) KV_PROP_D(bool, FocusOnEdit, Default, "", "Fokus na widoku przy edycji")
#define KV_VIEW_GUID KV_PROP(QString, GUID, "", "Identyfikator ustawień użytkownika")
#define KV_VIEW_READ_ONLY(Default) KV_PROP_D(bool, ReadOnly, Default, "", "Tylko do odczytu")
#define KV_VIEW_ALIGN_HORZ(Default) KV_PROP_D(KvUi::TdxLayoutAlignHorz, AlignHorz, Default, "", "")
#define KV_VIEW_ALIGN_VERT(Default) KV_PROP_D(KvUi::TdxLayoutAlignVert, AlignVert, Default, "", "")
