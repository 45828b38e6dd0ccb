#pragma once

#include <filesystem>

namespace kit {

/// Shows a file in the desktop's file manager (org.freedesktop.FileManager1 on the session bus); without
/// one nothing opens and the log says so.
void revealInFileManager(const std::filesystem::path& file);

} // namespace kit
