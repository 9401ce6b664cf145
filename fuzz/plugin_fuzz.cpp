// One fuzz input is one session of the chaos host against a fresh load of the
// plug-in's code. A broken rule aborts, so that libFuzzer keeps the input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "chaos_host.h"
#include "linked_plugin.h"
#include "render/offscreen_context.h"

namespace {

// Enough for the whole story and more; -max_len bounds the input anyway.
constexpr int kMaxOperations = 4000;

long long sessions = 0;
long long calls = 0;

void reportTotals() {
    std::fprintf(stderr, "chaos host: %lld sessions, %lld entry point calls\n", sessions, calls);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static OffscreenContext context(64, 64);
    static const bool registered = std::atexit(&reportTotals) == 0;
    (void)registered;
    resetPluginState();
    ChaosHost host(linkedPlugin(), true);
    // CHAOS_ECHO set: print every operation, to see what a crashing input does.
    static const bool echo = std::getenv("CHAOS_ECHO") != nullptr;
    host.echo(echo);
    const std::string failure = host.play(data, size, kMaxOperations);
    ++sessions;
    calls += host.calls();
    if (!failure.empty()) {
        std::fprintf(stderr, "chaos host: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
