/*
 * Gives the export hooks empty bodies, so derived loaders may override selectively.
 */
#include "data/DataLoader.h"

void DataLoader::writeJson(rapidjson::Value&, rapidjson::Document::AllocatorType&) {}

void DataLoader::exportScriptTable(void*) {}
