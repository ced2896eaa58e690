#pragma once

namespace viewer {

/// Registers the viewer's compiled-in sheets and pictures (":/themes/…", ":/logo.png").
/// The program and every test that shows a viewer form call it once, before any form is made.
void initResources();

}  // namespace viewer
