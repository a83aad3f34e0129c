#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

// The few SDL and SDL_mixer functions the sound player calls, taken from the mixer when a sound
// is first opened. Loading the mixer (and the sixty-odd libraries behind it) only then keeps it
// off the start-up path.
namespace SdlLibrary {

struct Functions
{
    decltype(&::SDL_SetHintWithPriority) SDL_SetHintWithPriority = nullptr;
    decltype(&::SDL_InitSubSystem) SDL_InitSubSystem = nullptr;
    decltype(&::SDL_QuitSubSystem) SDL_QuitSubSystem = nullptr;
    decltype(&::SDL_GetError) SDL_GetError = nullptr;
    decltype(&::SDL_RWFromFile) SDL_RWFromFile = nullptr;
    decltype(&::SDL_RWclose) SDL_RWclose = nullptr;
    decltype(&::Mix_SetTimidityCfg) Mix_SetTimidityCfg = nullptr;
    decltype(&::Mix_OpenAudio) Mix_OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) Mix_CloseAudio = nullptr;
    decltype(&::Mix_LoadMUSType_RW) Mix_LoadMUSType_RW = nullptr;
    decltype(&::Mix_FreeMusic) Mix_FreeMusic = nullptr;
    decltype(&::Mix_HookMusicFinished) Mix_HookMusicFinished = nullptr;
    decltype(&::Mix_PlayMusic) Mix_PlayMusic = nullptr;
    decltype(&::Mix_HaltMusic) Mix_HaltMusic = nullptr;

    template<typename Bind>
    void bind(Bind &&resolve)
    {
        resolve(SDL_SetHintWithPriority, "SDL_SetHintWithPriority");
        resolve(SDL_InitSubSystem, "SDL_InitSubSystem");
        resolve(SDL_QuitSubSystem, "SDL_QuitSubSystem");
        resolve(SDL_GetError, "SDL_GetError");
        resolve(SDL_RWFromFile, "SDL_RWFromFile");
        resolve(SDL_RWclose, "SDL_RWclose");
        resolve(Mix_SetTimidityCfg, "Mix_SetTimidityCfg");
        resolve(Mix_OpenAudio, "Mix_OpenAudio");
        resolve(Mix_CloseAudio, "Mix_CloseAudio");
        resolve(Mix_LoadMUSType_RW, "Mix_LoadMUSType_RW");
        resolve(Mix_FreeMusic, "Mix_FreeMusic");
        resolve(Mix_HookMusicFinished, "Mix_HookMusicFinished");
        resolve(Mix_PlayMusic, "Mix_PlayMusic");
        resolve(Mix_HaltMusic, "Mix_HaltMusic");
    }
};

// The functions, loaded by the first call; null when the mixer or one of them is missing.
const Functions *functions();
// Why functions() returned null.
std::string error();

} // namespace SdlLibrary
