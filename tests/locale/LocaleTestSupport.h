// Helpers of the label-store tests.
#pragma once

#include <string>

// The label store emptied and filled with the built-in table, as a window
// does before it applies a dictionary.
void ResetStore();

// The folder of the language store ("_LP_x-vnd.Lx" in the settings folder).
std::string StoreFolder();
// Makes or removes that folder.
void MakeStoreFolder();
void RemoveStoreFolder();

// A dictionary file in a fresh folder of the temporary root; returns its path.
std::string WriteDictionary(const std::string& name, const std::string& content);
