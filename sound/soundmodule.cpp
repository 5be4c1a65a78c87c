// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "soundmodule.h"
#include "decodingplayback.h"
#include "soundfile.h"

#include <QtGlobal>

#include <memory>
#include <utility>

namespace ulmetra::sound {

namespace {

// The module's one instance: checks the file at once, then decodes and plays it.
class SinkSoundModule final : public SoundModule
{
public:
    PlaybackStart start(const std::string &path, const std::string &decoderPath,
                        LateFailure failed) override
    {
        // A missing or unreadable file is reported at once, without starting the decoder.
        std::string problem = soundFileProblem(path);
        if (!problem.empty())
            return {nullptr, std::move(problem)};
        auto playback = std::make_unique<DecodingPlayback>(std::move(failed));
        playback->start(path, decoderPath);
        return {std::move(playback), {}};
    }
};

}  // namespace

}  // namespace ulmetra::sound

extern "C" Q_DECL_EXPORT ulmetra::sound::SoundModule *ULMETRA_SOUND_MODULE_ENTRY()
{
    // The module plays sound it decoded itself; Qt Multimedia's FFmpeg backend (Qt 6.8) would
    // otherwise open a hardware video decoder (Vulkan, VA-API) as it starts, at the first time-up:
    // time and memory for nothing, and Mesa's Vulkan driver keeps a block it never frees. An empty
    // list of device types (",") asks for none; a list the user set is kept.
    for (const char *deviceTypes :
         {"QT_FFMPEG_DECODING_HW_DEVICE_TYPES", "QT_FFMPEG_ENCODING_HW_DEVICE_TYPES"}) {
        if (!qEnvironmentVariableIsSet(deviceTypes))
            qputenv(deviceTypes, ",");
    }
    static ulmetra::sound::SinkSoundModule module;
    return &module;
}
