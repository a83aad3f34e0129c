#pragma once

#include <mutex>
#include <string>
#include <type_traits>

namespace LazyLoading {

// Opens a shared library for good; null with error set when it cannot be opened.
void *openLibrary(const char *fileName, std::string &error);
// The address of a function in an open library; null with error naming both when it is missing.
void *findFunction(void *handle, const char *fileName, const char *symbol, std::string &error);

} // namespace LazyLoading

// A shared library opened by the first call that needs it rather than at start-up, and the table
// of functions taken from it. Table is a struct of function pointers with a member
//     template<typename Bind> void bind(Bind &&resolve)
// that calls resolve(pointer, "symbol") for each of them. The table is all or nothing: either every
// function was found, or none is usable and error() names the library and what was missing.
// The library stays loaded until the process ends, as its own threads may still run its code.
template<typename Table>
class LazyLibrary final
{
public:
    explicit LazyLibrary(const char *fileName)
        : m_fileName(fileName)
    {}
    LazyLibrary(const LazyLibrary &) = delete;
    LazyLibrary &operator=(const LazyLibrary &) = delete;

    // Loads the library and resolves the table on the first call only, from whichever thread;
    // null when either failed.
    const Table *functions()
    {
        std::call_once(m_once, [this] { load(); });
        return m_complete ? &m_table : nullptr;
    }
    // Why functions() returned null.
    const std::string &error() const { return m_error; }

private:
    void load()
    {
        void *handle = LazyLoading::openLibrary(m_fileName, m_error);
        if (!handle)
            return;
        bool complete = true;
        m_table.bind([&](auto &pointer, const char *symbol) {
            if (!complete)
                return;
            void *address = LazyLoading::findFunction(handle, m_fileName, symbol, m_error);
            complete = address != nullptr;
            pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(address);
        });
        m_complete = complete;
    }

    const char *m_fileName;
    std::once_flag m_once;
    Table m_table{};
    bool m_complete = false;
    std::string m_error;
};
