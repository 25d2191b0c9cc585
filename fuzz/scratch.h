// A private folder for the harnesses whose reader takes a file name: each
// input is written there first. The folder lives on /dev/shm when there is
// one (every run writes and syncs a file) and goes when the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel::fuzz {

// The folder, created on first use.
const std::string& scratchFolder();

// Writes `size` bytes as `name` inside the folder and returns its full name.
std::string writeScratch(const std::string& name, const std::uint8_t* data, std::size_t size);

}  // namespace quarvel::fuzz
