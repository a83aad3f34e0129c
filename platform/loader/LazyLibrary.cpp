/*
 * Wraps dlopen and dlsym so that a failure comes back as null with a readable message, while
 * success leaves error untouched.
 */
#include "platform/loader/LazyLibrary.h"

#include <dlfcn.h>

namespace {

std::string lastError()
{
    // dlerror forgets its message once read, so it is called a single time and the result kept.
    const char *reason = dlerror();
    return reason ? reason : "";
}

} // namespace

void *LazyLoading::openLibrary(const char *fileName, std::string &error)
{
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call.
    void *handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        error = std::string(fileName) + " cannot be loaded: " + lastError();
    return handle;
}

void *LazyLoading::findFunction(void *handle,
                                const char *fileName,
                                const char *symbol,
                                std::string &error)
{
    // A function's address is never null, so null alone says that the symbol is missing.
    dlerror();
    void *address = dlsym(handle, symbol);
    if (!address)
        error = std::string(fileName) + " has no function " + symbol + ": " + lastError();
    return address;
}
