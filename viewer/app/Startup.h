#pragma once

/// The viewer's entry: starts the bridge, publishes the product's identity, then either
/// starts Fileward for a maintenance switch ("--register", "--unregister") and ends, or shows
/// the main window with the picture named by the first argument (with none, a missing file
/// association starts Fileward in the background). Returns the process's exit status.
int qMain(int argc, char** argv);
