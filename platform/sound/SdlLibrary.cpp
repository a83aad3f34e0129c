/*
 * Hands out the mixer's functions and load error from one shared LazyLibrary.
 */
#include "platform/sound/SdlLibrary.h"

#include "platform/loader/LazyLibrary.h"

namespace {

LazyLibrary<SdlLibrary::Functions> &mixer()
{
    // A local static, so it is constructed at the first call, not at start-up.
    static LazyLibrary<SdlLibrary::Functions> library("libSDL2_mixer-2.0.so.0");
    return library;
}

} // namespace

const SdlLibrary::Functions *SdlLibrary::functions()
{
    return mixer().functions();
}

std::string SdlLibrary::error()
{
    return mixer().error();
}
