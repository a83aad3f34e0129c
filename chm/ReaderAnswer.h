#pragma once

#include <cstdint>

// What the help file reader program (xqtm-chmread) writes to its standard output: for each stored
// file [u32 path length][path][u64 data length][data], in the machine's byte order, then the u32
// EndMark. A data length of UnreadableMark names a file whose data could not be read back whole;
// no data follows it.
namespace ReaderAnswer {

inline constexpr std::uint32_t EndMark = 0xffffffffu;
inline constexpr std::uint64_t UnreadableMark = ~std::uint64_t{0};

} // namespace ReaderAnswer
