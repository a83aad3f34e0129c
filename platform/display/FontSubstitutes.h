#pragma once

// Maps the Windows font names that message files and the layout ask for to the nearest faces
// Debian installs (the same metrics where a metric-compatible face exists).
void installFontSubstitutes();
