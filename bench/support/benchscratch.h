#pragma once
// A benchmark's scratch folder: bench-scratch/<name> beside the program,
// emptied first, in a parent only the user may enter. The player's
// settings, downloads and state of this process and its children are
// pointed into it, so a run never touches the user's own.
#include <filesystem>
#include <string>

std::filesystem::path BenchScratch(const std::string& name);
