// timing.cpp -- time of day, Delay and picture pacing, on the host or the virtual clock.
#include "platform/machine/timing.h"

#include <time.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/machine/decimal.h"
#include "platform/machine/host_link.h"

namespace {

using HostClock = std::chrono::steady_clock;

struct ClockState {
    HostClock::time_point hostStart = HostClock::now();  // ElapsedMilliseconds 0 on the host clock
    bool virtualOn = false;                              // KUBOLUX_CLOCK given
    uint64_t virtualMs = 0;                              // virtual milliseconds since the start
    uint32_t virtualStartSec = 0;  // second of the day the virtual clock started at
    DateOfDay virtualStartDate;    // host date when the virtual clock started
    int speed = -1;                // pictures per second, -1: the backend's default
    bool pictureShown = false;     // lastPictureMs is valid
    uint64_t lastPictureMs = 0;    // when the previous picture was let through
} Clock;

DateOfDay HostDate(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    DateOfDay d;
    d.year = static_cast<uint16_t>(tm.tm_year + 1900);
    d.month = static_cast<uint16_t>(tm.tm_mon + 1);
    d.day = static_cast<uint16_t>(tm.tm_mday);
    d.dayOfWeek = static_cast<uint16_t>(tm.tm_wday);
    return d;
}

uint64_t HostElapsed() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(HostClock::now() - Clock.hostStart)
            .count());
}

}  // namespace

bool StartVirtualClock(const std::string& text, std::string& error) {
    bool shape = text.size() == 8 && text[2] == ':' && text[5] == ':';
    for (int i : {0, 1, 3, 4, 6, 7})
        if (shape && (text[i] < '0' || text[i] > '9')) shape = false;
    auto field = [&](int i) {
        return shape ? unsigned(text[i] - '0') * 10 + unsigned(text[i + 1] - '0') : 99u;
    };
    unsigned h = field(0), m = field(3), s = field(6);
    if (!shape || h > 23 || m > 59 || s > 59) {
        error = "KUBOLUX_CLOCK: \"" + text + "\" ist keine Uhrzeit der Form HH:MM:SS";
        return false;
    }
    Clock.virtualOn = true;
    Clock.virtualMs = 0;
    Clock.virtualStartSec = h * 3600 + m * 60 + s;
    Clock.virtualStartDate = HostDate(std::time(nullptr));
    Clock.pictureShown = false;
    return true;
}

void StopVirtualClock() {
    Clock.virtualOn = false;
    Clock.virtualMs = 0;
    Clock.pictureShown = false;
}

bool VirtualClockOn() {
    return Clock.virtualOn;
}

void AdvanceVirtualClock(uint64_t ms) {
    if (Clock.virtualOn) Clock.virtualMs += ms;
}

void AdvanceVirtualClockTo(uint64_t elapsedMs) {
    if (Clock.virtualOn && elapsedMs > Clock.virtualMs) Clock.virtualMs = elapsedMs;
}

void SleepHost(uint32_t ms) {
#ifdef __EMSCRIPTEN__
    emscripten_sleep(ms);  // the page runs meanwhile
#else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
#endif
}

bool SetPictureSpeed(const std::string& text, std::string& error) {
    int64_t value = 0;
    if (!ParseDecimal(text, 0, INT32_MAX, false, value)) {
        error = "KUBOLUX_SPEED: \"" + text +
                "\" ist keine Zahl von Bildern je Sekunde (0 = ohne Bremse)";
        return false;
    }
    SetPictureSpeedValue(static_cast<int>(value));
    return true;
}

void SetPictureSpeedValue(int picturesPerSecond) {
    Clock.speed = picturesPerSecond;
    Clock.pictureShown = false;
}

uint64_t ElapsedMilliseconds() {
    return Clock.virtualOn ? Clock.virtualMs : HostElapsed();
}

TimeOfDay GetTime() {
    uint64_t msOfDay;
    if (Clock.virtualOn) {
        ++Clock.virtualMs;  // reading the time is polling too
        msOfDay = (Clock.virtualStartSec * 1000ull + Clock.virtualMs) % 86400000ull;
    } else {
        auto now = std::chrono::system_clock::now();
        std::time_t t = std::chrono::system_clock::to_time_t(now);
        std::tm tm{};
        localtime_r(&t, &tm);
        auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
            1000;
        msOfDay = (tm.tm_hour * 3600ull + tm.tm_min * 60ull + tm.tm_sec) * 1000ull +
                  static_cast<uint64_t>(ms);
    }
    TimeOfDay t;
    t.hour = static_cast<uint16_t>(msOfDay / 3600000);
    t.minute = static_cast<uint16_t>(msOfDay / 60000 % 60);
    t.second = static_cast<uint16_t>(msOfDay / 1000 % 60);
    t.hundredths = static_cast<uint16_t>(msOfDay / 10 % 100);
    return t;
}

DateOfDay GetDate() {
    if (!Clock.virtualOn) return HostDate(std::time(nullptr));
    // the start date plus the midnights the virtual clock has passed
    uint64_t days = (Clock.virtualStartSec * 1000ull + Clock.virtualMs) / 86400000ull;
    std::tm tm{};
    tm.tm_year = Clock.virtualStartDate.year - 1900;
    tm.tm_mon = Clock.virtualStartDate.month - 1;
    tm.tm_mday = Clock.virtualStartDate.day + static_cast<int>(days);
    tm.tm_hour = 12;
    std::time_t t = std::mktime(&tm);
    return HostDate(t);
}

namespace {

// Waits on the host until `end`, a window kept alive meanwhile. The time left is
// kept to the microsecond: whole milliseconds would cut a 2 ms wait to 1.1 ms.
void WaitHostUntil(HostClock::time_point end) {
    for (;;) {
        Host.presentIfDue();
        const auto left = end - HostClock::now();
        if (left <= HostClock::duration::zero()) break;
        std::this_thread::sleep_for(
            std::min<HostClock::duration>(left, std::chrono::milliseconds(5)));
    }
}

}  // namespace

void Delay(uint32_t ms) {
    const auto end = HostClock::now() + std::chrono::milliseconds(ms);
    if (Clock.virtualOn) {
        Clock.virtualMs += ms;
        if (!Host.interactive()) return;
    }
    // in a window, the user sees the wait as it is, on the virtual clock too
    WaitHostUntil(end);
}

void (*PictureShownHook)() = nullptr;

namespace {
bool pictureWaiting = false;  // a picture was shown since the last keyboard-service call
}  // namespace

void TakeShownPicture() {
    if (!pictureWaiting) return;
    pictureWaiting = false;
    if (PictureShownHook) PictureShownHook();
}

void PacePicture() {
    int speed = Clock.speed >= 0 ? Clock.speed : (Host.interactive() ? 30 : 0);
    if (speed > 0) {
        // rounded up, so never more than `speed` pictures in a second
        uint64_t interval =
            (1000 + static_cast<uint64_t>(speed) - 1) / static_cast<uint64_t>(speed);
        uint64_t now = ElapsedMilliseconds();
        if (Clock.pictureShown && now < Clock.lastPictureMs + interval) {
            Delay(static_cast<uint32_t>(Clock.lastPictureMs + interval - now));
            Clock.lastPictureMs += interval;
        } else {
            Clock.lastPictureMs = now;  // first picture, or running behind: no catching up
        }
        Clock.pictureShown = true;
    }
    Host.presentNow();
    pictureWaiting = true;
}
