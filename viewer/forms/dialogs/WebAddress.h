#pragma once

namespace viewer {

/// Opens the web address published on the data bus under `key` in the user's browser. An
/// address that is missing or cannot be opened is ignored.
void openPublishedAddress(const char* key);

}  // namespace viewer
