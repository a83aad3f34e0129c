// Saves one set of settings into a folder, as the program does at its end:
//   settings_saver FOLDER NUMBER
// Exit code 0 when saved, 1 when the save was refused, 2 for a wrong call.
#include "settings/IniFile.h"
#include "tests/settings/SettingsSaver.h"

#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    try {
        SaveSettings(argv[1], SaverValues(std::atoi(argv[2])));
    } catch (const EIniFileException &) {
        return 1;
    }
    return 0;
}
