#pragma once

#include "platform/sound/MediaPlayer.h"

struct SDL_RWops;
namespace SdlLibrary {
struct Functions;
}

// Plays ".wav", ".mid", ".ogg" (Vorbis), ".flac" and ".mp3" files through SDL2_mixer, MIDI with
// its built-in Timidity synthesiser; Debian's mixer package brings in the decoders.
// The sound device is open only between open() and close(), and only one player can hold it.
class SdlMediaPlayer final : public MediaPlayer
{
    Q_OBJECT

public:
    explicit SdlMediaPlayer(QObject *parent = nullptr);
    ~SdlMediaPlayer() override;

    void setFileName(const std::string &name) override;
    const std::string &fileName() const;
    // Opening an open player closes it first.
    bool open() override;
    // A new play while one is running restarts the file; only the new play ends with a notice.
    // When the play cannot start, false is returned and a notice follows as for any failed play.
    bool play() override;
    void close() override;
    bool isOpen() const override;

    // Why the last open() or play() failed.
    QString errorString() const;

private:
    static void musicFinished();
    bool fail(const QString &reason);
    void releaseDevice();
    void finishPlay(quint64 generation);

    // The mixer's functions, from the first open that found them.
    const SdlLibrary::Functions *m_sdl = nullptr;
    std::string m_fileName;
    QString m_errorString;
    bool m_audioSubsystem = false;
    bool m_audioOpen = false;
    SDL_RWops *m_source = nullptr;
    // The mixer's Mix_Music, whose declaration differs between the mixer's versions (a struct of
    // another name before 2.8), so that only SdlMediaPlayer.cpp names it.
    void *m_music = nullptr;
    // Counts plays and closes, so that a notice posted for an earlier play is recognised and
    // dropped.
    quint64 m_generation = 0;
    bool m_playing = false;
};
