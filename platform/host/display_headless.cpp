// display_headless.cpp -- the null display: nothing is shown, no host input arrives.
#include "platform/host/host_io.h"

namespace {

bool StartHeadless(std::string&) {
    return true;
}
void Nothing() {}

}  // namespace

const DisplayBackend HeadlessDisplay = {
    .name = "headless",
    .interactive = false,
    .start = StartHeadless,
    .stop = Nothing,
    .present = Nothing,
    .pump = Nothing,
};
