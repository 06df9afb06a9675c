#pragma once
#include <cstdint>
#include <filesystem>

// The version of the levels a run was played on: CRC-32 over the level table and every
// template file that lays a level out (resources/Level.json, Prefab/ and Scenes/, by
// relative path in byte order, each path followed by its bytes). Two builds with the same
// number lay out every level alike; any change to a cell, a part or the table changes it.
// 0 when the level table cannot be read.
uint32_t ContentVersion(const std::filesystem::path& resources);
