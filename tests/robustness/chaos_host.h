#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fake_host.h"

// A host that keeps none of the rules a plug-in relies on. It decodes a stream
// of bytes into calls of the five entry points in any order and with any
// arguments: frames before the callback table or before init, init twice, a new
// table (with null slots, or from a new host that has no controls registered)
// in the middle of a run, any model ids, clocks that rewind, jump, stand still,
// go negative or are not finite, and control values in and far out of range.
// The byte format is described at the top of chaos_host.cpp.
//
// Around every call it checks what a host can see: no exception comes out,
// callbacks are called only where they belong (controls registered in init,
// values and the clock read in a frame with that frame's model id, only from
// the current table, never an unused slot), init answers and registers as it
// should, the model name is written in its 7 bytes and no further, and a frame
// leaves no OpenGL error and the model-view stack as deep as it was. With
// linkedState the plug-in is the code linked into this process, and every frame
// is also checked against its state object: the simulation advances exactly when
// the clock says so, and a frame whose clock is not finite leaves the ball and
// its clock as they were.
//
// An OpenGL context must be current, and the plug-in fresh from a load (for
// the linked code: resetPluginState()).
class ChaosHost {
  public:
    ChaosHost(const PluginEntryPoints& entry, bool linkedState);
    ~ChaosHost();
    ChaosHost(const ChaosHost&) = delete;
    ChaosHost& operator=(const ChaosHost&) = delete;

    // Plays what the bytes decode to, at most maxOperations operations. Stops
    // at the first broken rule and describes it, followed by the last
    // operations played; an empty result means that every rule held.
    std::string play(const std::uint8_t* data, std::size_t size, int maxOperations);

    // Also prints every operation to stderr as it is played, so that the last
    // lines before a crash name what caused it.
    void echo(bool on) { echo_ = on; }

    long long calls() const { return calls_; }              // entry point calls made
    long long framesDrawn() const { return framesDrawn_; }  // frames that ran

  private:
    class Bytes;
    enum class Phase { Outside, Init, Frame };
    struct Registration {
        int id;
        const char* label;
        float minimum, maximum, step, defaultValue;
    };

    template <typename Call>
    void call(const char* entry, Call&& body);
    void violate(const std::string& what);
    void note(const char* format, ...);

    void frame(Bytes& in);
    void patch(Bytes& in);
    void initialise();
    void assign(Bytes& in);
    void modelName(Bytes& in);
    void setControl(Bytes& in);
    void restoreDefaults();

    double decodeClock(Bytes& in);
    double decodeValue(Bytes& in, int controlId);
    void checkRegistrations();
    void checkGlAfterFrame(int depthBefore, int modeBefore, bool ran);
    void checkLinkedFrame(double t, bool ran, double previousTime,
                          const std::vector<unsigned char>& stateBefore, double blockBefore);

    template <int Table>
    static void addControlOf(int id, const char* label, float minimum, float maximum, float step,
                             float defaultValue);
    template <int Table>
    static double controlValueOf(int model, int control);
    template <int Table>
    static double timeOf();
    static void unusedSlot(int, int);

    PluginEntryPoints plugin_;
    bool linked_;

    // The host's side: control values it holds (ids 1..19), what it answers
    // for any id it holds none for, its clock and the id it assigned.
    double values_[20] = {};
    bool holds_[20] = {};
    double unheldAnswer_ = 0.0;
    double clock_ = 0.0;
    int assignedId_ = 0;

    // The table last handed over, and what the plug-in should have made of it.
    int table_ = 0;
    bool hasAddControl_ = false;
    bool hasControlValue_ = false;
    bool hasTime_ = false;
    bool sceneBuilt_ = false;
    double simulationTime_ = 0.0;  // the clock of the last frame that ran with a finite clock
    const void* linkedScene_ = nullptr;

    // The call in progress, as the callbacks see it.
    Phase phase_ = Phase::Outside;
    int frameId_ = 0;
    double frameClock_ = 0.0;
    int frameTimeReads_ = 0;
    std::vector<Registration> registrations_;

    std::string failure_;
    int operation_ = 0;               // number of the operation being played, from 0
    std::vector<std::string> trace_;  // the last operations, oldest first
    bool echo_ = false;
    long long calls_ = 0;
    long long framesDrawn_ = 0;
};
