// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <stdexcept>
#include <string>

namespace ulmetra::core {

// An error raised by a control operation (no timer available, a sound file that cannot be
// played). Handlers let it pass; the window shows its UTF-8 text in the error box.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The few kinds of control the timer core talks to. Texts cross as UTF-8.

class TextBox
{
public:
    virtual ~TextBox() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string &text) = 0;
};

class Label
{
public:
    virtual ~Label() = default;
    virtual void setCaption(const std::string &caption) = 0;
};

// Minimum is always 0. setPosition clamps the value into 0..maximum, as the bar on screen does.
class ProgressBar
{
public:
    virtual ~ProgressBar() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual int position() const = 0;
    virtual void setPosition(int position) = 0;
};

class RadioGroup
{
public:
    virtual ~RadioGroup() = default;
    virtual int itemIndex() const = 0;
};

class CheckBox
{
public:
    virtual ~CheckBox() = default;
    virtual bool isChecked() const = 0;
};

// The one-second timer. Enabling it may throw Error when no timer can be had.
class Ticker
{
public:
    virtual ~Ticker() = default;
    virtual void setEnabled(bool enabled) = 0;
};

// Plays "timeup.wav" once, asynchronously. Throws Error when the file cannot be opened.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void play() = 0;
};

// Every control of the main window that the timer core reads or writes, one accessor each.
class Controls
{
public:
    virtual ~Controls() = default;

    virtual TextBox &Edit1() = 0;             // hours field
    virtual TextBox &Edit2() = 0;             // minutes field
    virtual TextBox &Edit3() = 0;             // seconds field
    virtual TextBox &Edit4() = 0;             // memory of the hours field, read-only on screen
    virtual TextBox &Edit5() = 0;             // memory of the minutes field, read-only on screen
    virtual TextBox &Edit6() = 0;             // memory of the seconds field, read-only on screen
    virtual ProgressBar &ProgressBar1() = 0;  // drains during a countdown, fills during a count-up
    virtual Label &Label6() = 0;              // mode indicator, "減算" or "積算"
    virtual Label &Label7() = 0;              // count-up end value caption
    virtual RadioGroup &SYURUI() = 0;         // mode switch: item 0 countdown, item 1 count-up
    virtual CheckBox &CheckBox1() = 0;        // "タイムアウト音": play the sound at time-up
    virtual Ticker &Timer1() = 0;             // the 1000 ms tick
    virtual SoundPlayer &MediaPlayer1() = 0;  // the time-up sound

    // Closes the main window, which ends the program.
    virtual void closeWindow() = 0;

    // Time is up: the tick has just switched Timer1 off. Comes before the sound is asked for, so
    // that nothing the sound does can hold it back.
    virtual void notifyTimeUp() = 0;
};

}  // namespace ulmetra::core
