#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScratchFolder.h"

// Fixture tables for the engine tests.
namespace testsupport {

// Every real table, relative to the fixtures' folder.
const std::vector<std::string>& RealTables();

// Writes the engine's alias file into `folder` and points MENDORA_ALIASES at it.
void UseAliasFile(const ScratchFolder& folder, const std::string& text);

// Changes a file's bytes in place; with no change given, deletes the file.
void Damage(const std::string& path, const std::function<void(std::vector<uint8_t>&)>& change);

}  // namespace testsupport
