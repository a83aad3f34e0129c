#pragma once

// Whether an X display answers: DISPLAY names one and its server takes a connection. Connects
// once and lets go, before the application object exists, since Qt's X11 platform aborts the
// process when it finds no display.
bool XDisplayAnswers();
