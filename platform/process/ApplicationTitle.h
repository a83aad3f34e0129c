#pragma once

#include <QString>

// The program's name in the language it speaks: the caption of the error report and the sender of
// the desktop notice.
QString ApplicationTitle();
