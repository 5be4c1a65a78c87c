// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "timercore.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace ulmetra::core::testing {

// Every control write, in order, as "Control=value" lines.
using OperationLog = std::vector<std::string>;

class FakeTextBox : public TextBox
{
public:
    FakeTextBox(std::string name, OperationLog &log)
        : m_name(std::move(name))
        , m_log(log)
    { }
    std::string text() const override { return m_text; }
    void setText(const std::string &text) override
    {
        m_text = text;
        m_log.push_back(m_name + "='" + text + "'");
    }
    // What the user typed: changes the text without logging a program write.
    void type(const std::string &text) { m_text = text; }

private:
    std::string m_name;
    OperationLog &m_log;
    std::string m_text = "unset";
};

class FakeLabel : public Label
{
public:
    FakeLabel(std::string name, OperationLog &log)
        : m_name(std::move(name))
        , m_log(log)
    { }
    void setCaption(const std::string &caption) override
    {
        m_caption = caption;
        m_log.push_back(m_name + "='" + caption + "'");
    }
    const std::string &caption() const { return m_caption; }

private:
    std::string m_name;
    OperationLog &m_log;
    std::string m_caption = "unset";
};

class FakeProgressBar : public ProgressBar
{
public:
    explicit FakeProgressBar(OperationLog &log)
        : m_log(log)
    { }
    void setMaximum(int maximum) override
    {
        m_maximum = maximum;
        m_position = std::clamp(m_position, 0, std::max(m_maximum, 0));
        m_log.push_back("ProgressBar1.max=" + std::to_string(maximum));
    }
    int position() const override { return m_position; }
    void setPosition(int position) override
    {
        m_position = std::clamp(position, 0, std::max(m_maximum, 0));
        m_log.push_back("ProgressBar1.pos=" + std::to_string(m_position));
    }
    int maximum() const { return m_maximum; }

private:
    OperationLog &m_log;
    int m_maximum = 100;
    int m_position = 0;
};

class FakeRadioGroup : public RadioGroup
{
public:
    int itemIndex() const override { return index; }
    int index = 0;
};

class FakeCheckBox : public CheckBox
{
public:
    bool isChecked() const override { return checked; }
    bool checked = true;
};

// Follows the window's Timer1: switching it on while it is on changes nothing, and a start that
// fails still counts as on (no ticks come) until it is switched off; the next start tries again.
class FakeTicker : public Ticker
{
public:
    explicit FakeTicker(OperationLog &log)
        : m_log(log)
    { }
    void setEnabled(bool enabled) override
    {
        m_log.push_back(enabled ? "Timer1=on" : "Timer1=off");
        if (enabled == this->enabled)
            return;
        this->enabled = enabled;
        running = enabled && !failToStart;
        if (enabled && failToStart)
            throw Error("タイマーを取得できません");
    }
    bool enabled = true;  // the platform creates the timer enabled
    bool running = true;  // enabled, and a timer really runs: ticks come
    bool failToStart = false;

private:
    OperationLog &m_log;
};

class FakeSoundPlayer : public SoundPlayer
{
public:
    explicit FakeSoundPlayer(OperationLog &log)
        : m_log(log)
    { }
    void play() override
    {
        m_log.push_back("MediaPlayer1.play");
        ++playCount;
        if (failToOpen)
            throw Error("timeup.wav cannot be opened");
    }
    int playCount = 0;
    bool failToOpen = false;

private:
    OperationLog &m_log;
};

// A main window without Qt: the core's handlers on one side, recorded controls on the other.
// The handlers are public here, called directly, with no error box around them.
class FakeForm : public TimerCore, public Controls
{
public:
    using TimerCore::Button1Click;
    using TimerCore::Button2Click;
    using TimerCore::Button3Click;
    using TimerCore::Button4Click;
    using TimerCore::Button5Click;
    using TimerCore::Edit1Click;
    using TimerCore::Edit1Exit;
    using TimerCore::Edit2Click;
    using TimerCore::Edit2Exit;
    using TimerCore::Edit3Click;
    using TimerCore::Edit3Exit;
    using TimerCore::elapse;
    using TimerCore::FormCreate;
    using TimerCore::LAPBUTTONClick;
    using TimerCore::RESETClick;
    using TimerCore::StartClick;
    using TimerCore::StopClick;
    using TimerCore::SYURUIEnter;

    Controls &controls() override { return *this; }

    TextBox &Edit1() override { return edit1; }
    TextBox &Edit2() override { return edit2; }
    TextBox &Edit3() override { return edit3; }
    TextBox &Edit4() override { return edit4; }
    TextBox &Edit5() override { return edit5; }
    TextBox &Edit6() override { return edit6; }
    ProgressBar &ProgressBar1() override { return bar; }
    Label &Label6() override { return label6; }
    Label &Label7() override { return label7; }
    RadioGroup &SYURUI() override { return radio; }
    CheckBox &CheckBox1() override { return checkBox; }
    Ticker &Timer1() override { return ticker; }
    SoundPlayer &MediaPlayer1() override { return sound; }
    void closeWindow() override { log.push_back("close"); }
    void notifyTimeUp() override
    {
        log.push_back("time-up");
        ++timeUpCount;
    }

    // Sets the counters through the same path a user takes: typing into each field and leaving it.
    void enterTime(const std::string &hours, const std::string &minutes, const std::string &seconds)
    {
        edit1.type(hours);
        Edit1Exit();
        edit2.type(minutes);
        Edit2Exit();
        edit3.type(seconds);
        Edit3Exit();
    }

    std::vector<std::string> fields() const { return {edit1.text(), edit2.text(), edit3.text()}; }

    OperationLog log;
    FakeTextBox edit1 {"Edit1", log}, edit2 {"Edit2", log}, edit3 {"Edit3", log};
    FakeTextBox edit4 {"Edit4", log}, edit5 {"Edit5", log}, edit6 {"Edit6", log};
    FakeProgressBar bar {log};
    FakeLabel label6 {"Label6", log}, label7 {"Label7", log};
    FakeRadioGroup radio;
    FakeCheckBox checkBox;
    FakeTicker ticker {log};
    FakeSoundPlayer sound {log};
    int timeUpCount = 0;
};

}  // namespace ulmetra::core::testing
