#pragma once

#include <QIcon>

// The door under an exit sign, with its own greyed look for a disabled button.
QIcon doorIcon();
