#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Folders and files the GUI tests prepare for the program under test.
namespace guitest {

// Deletes a folder and everything below it, read-only files included.
void RemoveTree(const std::string& folder);

// Copies every file of a fixture table's family (NAME.*) from a folder of the
// shared Paradox fixtures into `targetFolder`, optionally under another base
// name (the extensions kept).
void CopyFamily(const std::string& fixtureFolder, const std::string& table, const std::string& targetFolder,
                const std::string& newBaseName = {});

std::vector<uint8_t> ReadFileBytes(const std::string& path);
std::string ReadFileText(const std::string& path);

}  // namespace guitest
