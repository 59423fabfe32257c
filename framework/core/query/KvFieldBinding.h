#pragma once
// Field definitions of a data source made into the fields of a dataset:
// fields by type, each attribute copied from the definition, lookup fields
// connected to a dataset of their lookup source, and the definition script's
// field procedures ("<Field>_OnChange", "_OnValidate", "_OnGetText",
// "_OnSetText") hooked to the fields' events.

#include <QtCore/QString>

#include <functional>

class KvDataSet;
class KvField;
class TKvField;
class TKvFields;

// Clears the dataset's fields and creates one per definition with
// InFieldDefs; a definition whose type has no field class is skipped (while
// designing, with a warning).
void KvCreateFields(TKvFields* fields, KvDataSet* dataSet);
// Copies the definition onto the field (EKvError for a nil field).
void KvBindField(TKvField* definition, KvField* field);
// Marks the columns the server changes after insert or update (the field
// options coAfterInsChanged and coAfterUpdChanged) so that the write half
// reads them back.
void KvApplyFieldOptions(TKvFields* fields, KvDataSet* dataSet);

// The dataset a lookup field takes its values from, for the lookup source
// (a data-source name). The provider factory installs it; without one a
// lookup field cannot be bound. Returns the previous one.
using KvLookupDataSetSource = std::function<KvDataSet*(const QString& lookupSource)>;
KvLookupDataSetSource KvSetLookupDataSetSource(KvLookupDataSetSource source);
