/*
 * Builds the dataset that the dataset tests start from and turns callbacks into text that can be
 * compared. A test fills rows through kvPeople(), with bcd() for exact amounts, and hooks a
 * KvRecorder to the dataset or to a link before the action it wants to watch. The handlers append
 * to one shared log, so events and link notifications keep their relative order, and take() hands
 * over what came since the last call.
 */
#pragma once
// A small in-memory dataset for the tests: id (integer, key), name (text),
// amount (numeric), born (date); and a recorder of events and data-link
// notifications in the order they come.

#include "platform/base/KvVariant.h"
#include "platform/base/KvDecimal.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <memory>

// Returns an open dataset, also when no rows are given. Each row lists its values in the order of
// the field definitions below.
inline std::unique_ptr<KvMemDataSet> kvPeople(const QList<QVariantList>& rows = {}) {
  auto ds = std::make_unique<KvMemDataSet>();
  ds->addFieldDef(QStringLiteral("id"), ftInteger);
  ds->addFieldDef(QStringLiteral("name"), ftWideString, 40);
  ds->addFieldDef(QStringLiteral("amount"), ftFMTBcd, 2);
  ds->addFieldDef(QStringLiteral("born"), ftDate);
  ds->open();
  for (const QVariantList& r : rows) ds->appendRecord(r);
  ds->commitUpdates();  // the rows count as read, not as inserted
  // Appending leaves the cursor on the last row added; tests count on starting at the first.
  if (!rows.isEmpty()) ds->first();
  return ds;
}

// The parsed result is used without a test, so the text must be a valid decimal.
inline QVariant bcd(const char* text) { return QVariant::fromValue(*KvDecimal::fromString(QString::fromLatin1(text))); }

// Records dataset events and link notifications as short names.
struct KvRecorder {
  QStringList log;
  // The handlers keep the address of this recorder, so it must stay in place while events can
  // come. Hooking replaces handlers set earlier on the same dataset.
  void hook(KvDataSet& ds) {
    // Keeps just the pointer to the name, which is enough because the names passed are string
    // literals.
    auto add = [this](const char* n) { return [this, n](KvDataSet*) { log << QString::fromLatin1(n); }; };
    ds.BeforeOpen = add("BeforeOpen");
    ds.AfterOpen = add("AfterOpen");
    ds.BeforeClose = add("BeforeClose");
    ds.AfterClose = add("AfterClose");
    ds.BeforeInsert = add("BeforeInsert");
    ds.AfterInsert = add("AfterInsert");
    ds.BeforeEdit = add("BeforeEdit");
    ds.AfterEdit = add("AfterEdit");
    ds.BeforePost = add("BeforePost");
    ds.AfterPost = add("AfterPost");
    ds.BeforeCancel = add("BeforeCancel");
    ds.AfterCancel = add("AfterCancel");
    ds.BeforeDelete = add("BeforeDelete");
    ds.AfterDelete = add("AfterDelete");
    ds.BeforeScroll = add("BeforeScroll");
    ds.AfterScroll = add("AfterScroll");
    ds.BeforeRefresh = add("BeforeRefresh");
    ds.AfterRefresh = add("AfterRefresh");
    ds.OnNewRecord = add("OnNewRecord");
  }
  void hook(KvFunctionDataLink& l) {
    l.OnActiveChanged = [this] { log << QStringLiteral("link:ActiveChanged"); };
    l.OnCheckBrowseMode = [this] { log << QStringLiteral("link:CheckBrowseMode"); };
    l.OnDataSetChanged = [this] { log << QStringLiteral("link:DataSetChanged"); };
    // The distance is signed, negative towards the first row.
    l.OnDataSetScrolled = [this](int d) { log << QStringLiteral("link:DataSetScrolled(%1)").arg(d); };
    l.OnEditingChanged = [this] { log << QStringLiteral("link:EditingChanged"); };
    l.OnLayoutChanged = [this] { log << QStringLiteral("link:LayoutChanged"); };
    l.OnUpdateData = [this] { log << QStringLiteral("link:UpdateData"); };
    // A null field stands for the whole record and is logged as nil.
    l.OnRecordChanged = [this](KvField* f) {
      log << QStringLiteral("link:RecordChanged(%1)").arg(f ? f->fieldName() : QStringLiteral("nil"));
    };
    l.OnFocusControl = [this](KvField* f) { log << QStringLiteral("link:FocusControl(%1)").arg(f ? f->fieldName() : QString()); };
  }
  // Empties the log as well, so each check sees just the entries since the one before.
  QStringList take() {
    QStringList out = log;
    log.clear();
    return out;
  }
};
