#pragma once

// The wire format of a posted window message, shared by the program and the
// hook library (which has no Qt): 24 bytes, little-endian.
//   offset 0  uint32  magic "PELO" (0x50454C4F)
//   offset 4  uint32  message number
//   offset 8  uint64  wParam
//   offset 16 int64   lParam

#include <cstdint>

namespace WindowMessageRecord {

constexpr std::uint32_t Magic = 0x50454C4F;
constexpr unsigned Size = 24;

struct Fields
{
    std::uint32_t msg = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
};

inline void PutLittleEndian(unsigned char *out, std::uint64_t value, unsigned byteCount)
{
    for (unsigned i = 0; i < byteCount; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline std::uint64_t GetLittleEndian(const unsigned char *in, unsigned byteCount)
{
    std::uint64_t value = 0;
    for (unsigned i = 0; i < byteCount; ++i)
        value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

inline void Encode(const Fields &fields, unsigned char (&out)[Size])
{
    PutLittleEndian(out, Magic, 4);
    PutLittleEndian(out + 4, fields.msg, 4);
    PutLittleEndian(out + 8, fields.wParam, 8);
    PutLittleEndian(out + 16, static_cast<std::uint64_t>(fields.lParam), 8);
}

// False (and nothing decoded) when the record does not start with the magic.
inline bool Decode(const unsigned char *record, Fields &fields)
{
    if (GetLittleEndian(record, 4) != Magic)
        return false;
    fields.msg = static_cast<std::uint32_t>(GetLittleEndian(record + 4, 4));
    fields.wParam = GetLittleEndian(record + 8, 8);
    fields.lParam = static_cast<std::int64_t>(GetLittleEndian(record + 16, 8));
    return true;
}

} // namespace WindowMessageRecord
