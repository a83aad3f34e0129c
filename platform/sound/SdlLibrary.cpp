// The few SDL and SDL_mixer calls the sound player makes, bound on first use. Loading the mixer
// (and the sixty-odd libraries behind it) only when an alarm opens the sound keeps it off the
// start-up path; without the library every call fails as a missing sound device would.

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <string>

namespace {

constexpr const char *MixerLibrary = "libSDL2_mixer-2.0.so.0";

struct Library
{
    void *handle = nullptr;
    std::string error;

    Library()
    {
        handle = dlopen(MixerLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char *reason = dlerror();
            error = std::string(MixerLibrary) + " cannot be loaded: " + (reason ? reason : "");
        }
    }
};

Library &library()
{
    static Library lib;
    return lib;
}

template<typename F>
F bind(const char *name)
{
    void *handle = library().handle;
    return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
}

} // namespace

extern "C" {

SDL_bool SDL_SetHintWithPriority(const char *name, const char *value, SDL_HintPriority priority)
{
    static const auto f = bind<SDL_bool (*)(const char *, const char *, SDL_HintPriority)>(
        "SDL_SetHintWithPriority");
    return f ? f(name, value, priority) : SDL_FALSE;
}

int SDL_InitSubSystem(Uint32 flags)
{
    static const auto f = bind<int (*)(Uint32)>("SDL_InitSubSystem");
    return f ? f(flags) : -1;
}

void SDL_QuitSubSystem(Uint32 flags)
{
    static const auto f = bind<void (*)(Uint32)>("SDL_QuitSubSystem");
    if (f)
        f(flags);
}

const char *SDL_GetError(void)
{
    static const auto f = bind<const char *(*)(void)>("SDL_GetError");
    return f ? f() : library().error.c_str();
}

SDL_RWops *SDL_RWFromFile(const char *file, const char *mode)
{
    static const auto f = bind<SDL_RWops *(*)(const char *, const char *)>("SDL_RWFromFile");
    return f ? f(file, mode) : nullptr;
}

int SDL_RWclose(SDL_RWops *context)
{
    static const auto f = bind<int (*)(SDL_RWops *)>("SDL_RWclose");
    return f ? f(context) : -1;
}

int Mix_SetTimidityCfg(const char *path)
{
    static const auto f = bind<int (*)(const char *)>("Mix_SetTimidityCfg");
    return f ? f(path) : -1;
}

int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize)
{
    static const auto f = bind<int (*)(int, Uint16, int, int)>("Mix_OpenAudio");
    return f ? f(frequency, format, channels, chunksize) : -1;
}

void Mix_CloseAudio(void)
{
    static const auto f = bind<void (*)(void)>("Mix_CloseAudio");
    if (f)
        f();
}

Mix_Music *Mix_LoadMUSType_RW(SDL_RWops *src, Mix_MusicType type, int freesrc)
{
    static const auto f
        = bind<Mix_Music *(*)(SDL_RWops *, Mix_MusicType, int)>("Mix_LoadMUSType_RW");
    return f ? f(src, type, freesrc) : nullptr;
}

void Mix_FreeMusic(Mix_Music *music)
{
    static const auto f = bind<void (*)(Mix_Music *)>("Mix_FreeMusic");
    if (f)
        f(music);
}

void Mix_HookMusicFinished(void (*music_finished)(void))
{
    static const auto f = bind<void (*)(void (*)(void))>("Mix_HookMusicFinished");
    if (f)
        f(music_finished);
}

int Mix_PlayMusic(Mix_Music *music, int loops)
{
    static const auto f = bind<int (*)(Mix_Music *, int)>("Mix_PlayMusic");
    return f ? f(music, loops) : -1;
}

int Mix_HaltMusic(void)
{
    static const auto f = bind<int (*)(void)>("Mix_HaltMusic");
    return f ? f() : 0;
}

} // extern "C"
