/*
 * An in-memory IBStream: a byte vector plus one cursor shared by read, write, seek and tell.
 * Writes grow the vector as needed, reads stop at its end and seek refuses targets outside it, so
 * the cursor stays within 0 and the size.
 */
#include "Vst3MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace Vst3Fixture
{
using namespace Steinberg;

tresult PLUGIN_API MemoryStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (buffer == nullptr || numBytes < 0)
        return kInvalidArgument;

    // A short read is not an error. With 10 bytes and the cursor at 8, asking for 5 copies 2 and
    // reports 2; at the end it copies 0.
    const auto count = std::min ((size_t) numBytes, bytes.size() - position);
    std::memcpy (buffer, bytes.data() + position, count);
    position += count;

    if (numBytesRead != nullptr)
        *numBytesRead = (int32) count;

    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (buffer == nullptr || numBytes < 0)
        return kInvalidArgument;

    const auto* from = static_cast<const char*> (buffer);
    // Writing overwrites in place and grows only past the end: writing 4 bytes at position 2 of a
    // 3-byte stream leaves 6 bytes.
    bytes.resize (std::max (bytes.size(), position + (size_t) numBytes));
    std::copy (from, from + numBytes, bytes.begin() + (std::ptrdiff_t) position);
    position += (size_t) numBytes;

    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;

    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek (int64 pos, int32 mode, int64* result)
{
    int64 base = 0;

    if (mode == kIBSeekCur)
        base = (int64) position;
    else if (mode == kIBSeekEnd)
        base = (int64) bytes.size();
    else if (mode != kIBSeekSet)
        return kInvalidArgument;

    const auto target = base + pos;

    // Seeking past the end is refused rather than growing the stream; seeking exactly to the end
    // is allowed.
    if (target < 0 || target > (int64) bytes.size())
        return kInvalidArgument;

    position = (size_t) target;

    if (result != nullptr)
        *result = target;

    return kResultTrue;
}

tresult PLUGIN_API MemoryStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;

    *pos = (int64) position;
    return kResultTrue;
}

tresult PLUGIN_API MemoryStream::queryInterface (const TUID iid, void** object)
{
    if (FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        *object = static_cast<IBStream*> (this);
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}
} // namespace Vst3Fixture
