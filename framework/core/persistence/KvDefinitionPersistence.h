#pragma once
// The definition classes' rows: SaveToRDBMS of dataset definitions, lookups
// and dictionary entries, and the readers their lists call on a miss.

class QString;
class TKvDataSet;
class TKvDatasets;
class TKvLookup;
class TKvLookups;
class TKvDDField;
class TKvDDFields;

// The readers the schema's lists use on a miss from the start (a fresh
// schema needs nothing installed): each adds and fills the definition read
// from its row and returns it; nullptr when there is no row, and nullptr
// without a database connection (nothing can be read before a login).
TKvDataSet* KvReadDataSetByName(TKvDatasets& list, const QString& name);
TKvDataSet* KvReadDataSetById(TKvDatasets& list, int id);
TKvDataSet* KvReadDataSetByGuid(TKvDatasets& list, const QString& guid);
TKvLookup* KvReadLookupByName(TKvLookups& list, const QString& name);
TKvDDField* KvReadDDFieldByName(TKvDDFields& list, const QString& name);

// Puts the readers above and the schema's variable source back in place
// (after a test replaced them).
void KvInstallDefinitionPersistence();

// Writes the object's row (insert when Idx is -1, else update) behind the wait
// window with a cancel button; Idx takes the new id and Modified becomes
// false. An error or a cancel passes on and leaves both as they were.
bool KvSaveDataSet(TKvDataSet& dataset);
bool KvSaveLookup(TKvLookup& lookup);
bool KvSaveDDField(TKvDDField& field);
