// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// A sound module whose every playback reports a failure as it ends, so that a test sees whether
// what the report goes through still lives then.

#include "soundmodule.h"

#include <QtGlobal>

#include <memory>
#include <utility>

namespace {

using ulmetra::sound::LateFailure;
using ulmetra::sound::Playback;
using ulmetra::sound::PlaybackStart;
using ulmetra::sound::SoundModule;

class ReportingPlayback final : public Playback
{
public:
    explicit ReportingPlayback(LateFailure failed)
        : m_failed(std::move(failed))
    { }
    ~ReportingPlayback() override { m_failed("ended"); }
    ReportingPlayback(const ReportingPlayback &) = delete;
    ReportingPlayback &operator=(const ReportingPlayback &) = delete;

private:
    LateFailure m_failed;
};

class ReportingModule final : public SoundModule
{
public:
    PlaybackStart start(const std::string &, const std::string &, LateFailure failed) override
    {
        return {std::make_unique<ReportingPlayback>(std::move(failed)), {}};
    }
};

}  // namespace

extern "C" Q_DECL_EXPORT SoundModule *ULMETRA_SOUND_MODULE_ENTRY()
{
    static ReportingModule module;
    return &module;
}
