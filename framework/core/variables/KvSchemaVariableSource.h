#pragma once
// The schema's variables as the value source of dataset parameters and macros
// (IKvVariableSource): a variable not in memory is read from the database.

class IKvVariableSource;

IKvVariableSource* KvSchemaVariableSource();
