#pragma once

#include <string>

// The sound file played at the alarm, chosen once at start-up from the user's folder.
struct SoundFile
{
    bool UseSound = false;
    std::string name; // the bare name of the entry, no folder
};

// The first entry of dPath matching *.wav (ASCII letter case ignored, as on Windows), else the
// first matching *.mid, else the first matching *.ogg, *.flac or *.mp3 (one kind among these
// three); "first" is by name (FileNameOrder.h). An entry counts whatever it is, even a folder.
SoundFile FindSoundFile(const std::string &dPath);
