#pragma once

#include <pluginterfaces/base/ibstream.h>

#include <vector>

namespace Vst3Fixture
{
/** A host's stream over bytes in memory, as hosts hand states to plug-ins and take them back.
    It lives on the host's stack: counting references is moot. */
class MemoryStream final : public Steinberg::IBStream
{
public:
    MemoryStream() = default;
    explicit MemoryStream (std::vector<char> bytesToRead) : bytes (std::move (bytesToRead)) {}

    const std::vector<char>& getBytes() const { return bytes; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes,
                                         Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

private:
    std::vector<char> bytes;
    size_t position = 0;
};
} // namespace Vst3Fixture
