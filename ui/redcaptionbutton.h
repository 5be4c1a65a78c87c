// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QPushButton>

namespace ulmetra::ui {

// A push button that draws its caption itself, in red and in its own font, whatever the style's
// idea of button text colour is. The reset button is one.
class RedCaptionButton : public QPushButton
{
public:
    using QPushButton::QPushButton;
    Q_DISABLE_COPY_MOVE(RedCaptionButton)

protected:
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace ulmetra::ui
