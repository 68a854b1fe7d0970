#pragma once
// A benchmark's scratch folder: bench-scratch/<name> beside the program,
// emptied first, in a parent only the user may enter. The player's
// settings, downloads and state of this process and its children are
// pointed into it, so a run never touches the user's own, and it becomes
// the working folder: the demo station copies its data into the working
// folder, not into wherever the benchmark was started from.
#include <filesystem>
#include <string>

std::filesystem::path BenchScratch(const std::string& name);
