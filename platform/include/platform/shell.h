#pragma once

#include <string>

namespace platform {

/// Asks the desktop's file manager to show the file selected in its folder; when that fails
/// the folder is opened instead. Returns at once (the helpers run detached); false only when
/// neither helper program could be found.
bool showInFolder(const std::string& filePath);

/// The file:// URI of an absolute path, every byte outside the unreserved set percent-encoded.
std::string fileUri(const std::string& absolutePath);

}  // namespace platform
