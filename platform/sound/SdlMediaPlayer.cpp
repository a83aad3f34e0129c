#include "platform/sound/SdlMediaPlayer.h"

#include "platform/sound/SdlLibrary.h"

#include "text/AsciiCase.h"
#include "text/ShownName.h"

#include <QFileInfo>
#include <QMetaObject>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class SoundKind { Unknown, Wave, Midi, Ogg, Flac, Mp3 };

// Debian's freepats package installs its instrument set here.
constexpr char TimidityConfig[] = "/etc/timidity/freepats.cfg";

constexpr int SampleRate = 44100;
constexpr int Channels = 2;
constexpr int ChunkFrames = 2048;

SoundKind kindOf(std::string_view name)
{
    static const struct
    {
        std::string_view suffix;
        SoundKind kind;
    } kinds[] = {
        {".wav", SoundKind::Wave},
        {".mid", SoundKind::Midi},
        {".ogg", SoundKind::Ogg},
        {".flac", SoundKind::Flac},
        {".mp3", SoundKind::Mp3},
    };
    for (const auto &[suffix, kind] : kinds) {
        if (name.size() > suffix.size()
            && equalsIgnoringAsciiCase(name.substr(name.size() - suffix.size()), suffix))
            return kind;
    }
    return SoundKind::Unknown;
}

// The path of a name relative to the working folder.
std::string absolutePath(const std::string &name)
{
    if (name.starts_with('/'))
        return name;
    char *folder = ::getcwd(nullptr, 0);
    if (!folder)
        return name;
    std::string path = std::string(folder) + "/" + name;
    std::free(folder);
    return path;
}

// The first bytes of a file of each kind; a file whose start does not fit its name is refused
// before the mixer sees it, since some decoders take any bytes and play them as noise or silence.
bool headerFits(const QByteArray &header, SoundKind kind)
{
    switch (kind) {
    case SoundKind::Wave:
        return header.size() >= 12 && header.startsWith("RIFF") && header.mid(8, 4) == "WAVE";
    case SoundKind::Midi:
        return header.startsWith("MThd");
    case SoundKind::Ogg:
        return header.startsWith("OggS");
    case SoundKind::Flac:
        return header.startsWith("fLaC");
    case SoundKind::Mp3:
        // A tag, or straight away the sync bits of an MPEG audio frame.
        return header.startsWith("ID3")
               || (header.size() >= 2 && static_cast<quint8>(header[0]) == 0xFF
                   && (static_cast<quint8>(header[1]) & 0xE0) == 0xE0);
    case SoundKind::Unknown:
        break;
    }
    return false;
}

Mix_MusicType musicTypeOf(SoundKind kind)
{
    switch (kind) {
    case SoundKind::Wave:
        return MUS_WAV;
    case SoundKind::Midi:
        return MUS_MID;
    case SoundKind::Ogg:
        return MUS_OGG;
    case SoundKind::Flac:
        return MUS_FLAC;
    case SoundKind::Mp3:
        return MUS_MP3;
    case SoundKind::Unknown:
        break;
    }
    return MUS_NONE;
}

// The mixer's finished hook carries no context, so the player that holds the device is kept here.
std::atomic<SdlMediaPlayer *> devicePlayer{nullptr};
std::atomic<quint64> hookGeneration{0};

} // namespace

SdlMediaPlayer::SdlMediaPlayer(QObject *parent)
    : MediaPlayer(parent)
{}

SdlMediaPlayer::~SdlMediaPlayer()
{
    close();
}

void SdlMediaPlayer::setFileName(const std::string &name)
{
    m_fileName = name;
}

const std::string &SdlMediaPlayer::fileName() const
{
    return m_fileName;
}

bool SdlMediaPlayer::open()
{
    close();
    m_errorString.clear();
    if (m_fileName.empty())
        return fail(tr("No sound file is set."));

    const std::string path = absolutePath(m_fileName);
    const QString shown = QString::fromStdString(ShownName(path));
    const SoundKind kind = kindOf(path);
    if (kind == SoundKind::Unknown)
        return fail(tr("%1 is not a .wav, .mid, .ogg, .flac or .mp3 file.").arg(shown));
    // Not blocking on a pipe or a device; refused below before anything reads from it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return fail(tr("%1 does not exist.").arg(shown));
        return fail(tr("%1: %2").arg(shown, qt_error_string(error)));
    }
    struct stat status = {};
    char header[12] = {};
    ssize_t headerSize = -1;
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (regular)
        headerSize = ::read(fd, header, sizeof header);
    const int readError = errno;
    ::close(fd);
    if (!regular)
        return fail(tr("%1 is not a regular file.").arg(shown));
    if (headerSize < 0)
        return fail(tr("%1: %2").arg(shown, qt_error_string(readError)));
    if (!headerFits(QByteArray(header, static_cast<qsizetype>(headerSize)), kind))
        return fail(tr("%1 does not hold the sound its extension names.").arg(shown));

    SdlMediaPlayer *noPlayer = nullptr;
    if (!devicePlayer.compare_exchange_strong(noPlayer, this))
        return fail(tr("Another player holds the sound device."));

    // Without the mixer the player fails as it would without a sound device.
    const SdlLibrary::Functions *sdl = SdlLibrary::functions();
    if (!sdl) {
        releaseDevice();
        return fail(tr("No sound device: %1").arg(QString::fromStdString(SdlLibrary::error())));
    }
    m_sdl = sdl;
    // SDL would otherwise take over SIGINT and SIGTERM while the device is open.
    sdl->SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    // Debian's FluidSynth backend takes any file for MIDI and reports the end seconds late.
    sdl->SDL_SetHintWithPriority("SDL_MIXER_DISABLE_FLUIDSYNTH", "1", SDL_HINT_OVERRIDE);
    if (QFileInfo::exists(QLatin1String(TimidityConfig)))
        sdl->Mix_SetTimidityCfg(TimidityConfig);

    if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        const QString reason = QString::fromUtf8(sdl->SDL_GetError());
        releaseDevice();
        return fail(tr("No sound device: %1").arg(reason));
    }
    m_audioSubsystem = true;
    if (sdl->Mix_OpenAudio(SampleRate, AUDIO_S16SYS, Channels, ChunkFrames) != 0) {
        const QString reason = QString::fromUtf8(sdl->SDL_GetError());
        releaseDevice();
        return fail(tr("No sound device: %1").arg(reason));
    }
    m_audioOpen = true;

    // The source stays ours: the decoders read from it while the music plays.
    m_source = sdl->SDL_RWFromFile(path.c_str(), "rb");
    if (m_source)
        m_music = sdl->Mix_LoadMUSType_RW(m_source, musicTypeOf(kind), SDL_FALSE);
    if (!m_music) {
        const QString reason = QString::fromUtf8(sdl->SDL_GetError());
        releaseDevice();
        return fail(tr("%1 cannot be played: %2").arg(shown, reason));
    }
    sdl->Mix_HookMusicFinished(&SdlMediaPlayer::musicFinished);
    return true;
}

bool SdlMediaPlayer::play()
{
    if (!isOpen()) {
        m_errorString = tr("The player is not open.");
        return false;
    }
    // A notice for the play this replaces carries the old generation and is dropped.
    m_sdl->Mix_HaltMusic();
    ++m_generation;
    hookGeneration.store(m_generation);
    m_playing = true;
    if (m_sdl->Mix_PlayMusic(static_cast<Mix_Music *>(m_music), 0) == 0)
        return true;

    m_errorString = QString::fromUtf8(m_sdl->SDL_GetError());
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this, [this, generation] { finishPlay(generation); }, Qt::QueuedConnection);
    return false;
}

void SdlMediaPlayer::close()
{
    ++m_generation;
    m_playing = false;
    releaseDevice();
}

bool SdlMediaPlayer::isOpen() const
{
    return m_music != nullptr;
}

QString SdlMediaPlayer::errorString() const
{
    return m_errorString;
}

// Runs on the audio thread with the mixer locked: it may only post.
void SdlMediaPlayer::musicFinished()
{
    SdlMediaPlayer *player = devicePlayer.load();
    if (!player)
        return;
    const quint64 generation = hookGeneration.load();
    QMetaObject::invokeMethod(
        player, [player, generation] { player->finishPlay(generation); }, Qt::QueuedConnection);
}

bool SdlMediaPlayer::fail(const QString &reason)
{
    m_errorString = reason;
    return false;
}

void SdlMediaPlayer::releaseDevice()
{
    // Each of these was made through the mixer's functions, so m_sdl is set when they are.
    if (m_audioOpen) {
        // Unhooked first: halting would otherwise post a notice for this close.
        m_sdl->Mix_HookMusicFinished(nullptr);
        m_sdl->Mix_HaltMusic();
    }
    if (m_music) {
        m_sdl->Mix_FreeMusic(static_cast<Mix_Music *>(m_music));
        m_music = nullptr;
    }
    if (m_source) {
        m_sdl->SDL_RWclose(m_source);
        m_source = nullptr;
    }
    if (m_audioOpen) {
        m_sdl->Mix_CloseAudio();
        m_audioOpen = false;
    }
    if (m_audioSubsystem) {
        m_sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_audioSubsystem = false;
    }
    SdlMediaPlayer *self = this;
    devicePlayer.compare_exchange_strong(self, nullptr);
}

void SdlMediaPlayer::finishPlay(quint64 generation)
{
    if (generation != m_generation || !m_playing)
        return;
    m_playing = false;
    emit notify();
}
