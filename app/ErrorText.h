#pragma once

#include <QString>

#include <exception>

// The text of an error that escaped a handler, in the language the program speaks. The errors
// of the code without Qt carry Japanese texts; they are looked up in the catalog here.
QString ErrorText(const std::exception &error);
