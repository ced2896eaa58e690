#pragma once

namespace bg {

/// The process-wide exit flag of all channels, raised by the manager's exitAll.
bool channelsExiting();
void setChannelsExiting(bool exiting);

}  // namespace bg
