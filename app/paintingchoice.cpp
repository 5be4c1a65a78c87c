// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "paintingchoice.h"

#include <QByteArray>

#include <array>
#include <cstdlib>

namespace ulmetra::app {

std::vector<std::pair<std::string, std::string>>
paintingVariablesToSet(const std::function<bool(const char *name)> &isSet)
{
    constexpr std::array<const char *, 2> Switches {"QT_XCB_NO_MITSHM", "QT_NO_GUI_THREADPOOL"};
    std::vector<std::pair<std::string, std::string>> toSet;
    for (const char *name : Switches) {
        if (!isSet(name))
            toSet.emplace_back(name, "1");
    }
    return toSet;
}

void applyPaintingChoice()
{
    // Qt tests these for being set at all, whatever their value.
    const auto isSet = [](const char *name) {
        return std::getenv(name) != nullptr;
    };
    for (const auto &[name, value] : paintingVariablesToSet(isSet))
        qputenv(name.c_str(), QByteArray::fromStdString(value));
}

}  // namespace ulmetra::app
